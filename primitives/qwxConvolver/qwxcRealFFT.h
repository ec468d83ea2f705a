// Real FFT of length N on FFTW, in the packed spectrum layout the convolvers keep:
// real parts of bins 0..N/2 at 0..N/2, imaginary parts of bins 1..N/2-1 at
// N/2+1..N-1. The inverse is unscaled (it returns N times the signal).
#pragma once

#include <complex>

template <typename T>
class qwxcRealFFT {
public:
    // Plans are made here, once: never construct on the audio thread.
    explicit qwxcRealFFT(int n);
    ~qwxcRealFFT();
    qwxcRealFFT(const qwxcRealFFT&) = delete;
    qwxcRealFFT& operator=(const qwxcRealFFT&) = delete;

    bool ok() const { return m_forward && m_inverse; }
    int size() const { return m_n; }

    // in and out may be the same block; neither allocates.
    void forward(const T* in, T* packed);
    void inverse(const T* packed, T* out);

private:
    int m_n;
    T* m_real = nullptr;
    std::complex<T>* m_spectrum = nullptr;
    void* m_forward = nullptr;
    void* m_inverse = nullptr;
};

// The same packed transforms through a complex FFT of N/2 points on the even
// and odd samples as real and imaginary parts, and a pass that parts them: about
// half the time of qwxcRealFFT for short transforms, with its own rounding.
template <typename T>
class qwxcHalfComplexFFT {
public:
    // Plans and twiddles are made here, once: never construct on the audio thread.
    explicit qwxcHalfComplexFFT(int n);
    ~qwxcHalfComplexFFT();
    qwxcHalfComplexFFT(const qwxcHalfComplexFFT&) = delete;
    qwxcHalfComplexFFT& operator=(const qwxcHalfComplexFFT&) = delete;

    bool ok() const { return m_forward && m_inverse && m_twiddle; }
    int size() const { return m_n; }

    // in and out may be the same block; neither allocates. The inverse reads
    // packed one element past its N.
    void forward(const T* in, T* packed);
    void inverse(const T* packed, T* out);
    // The same without copies: forward of the N samples at input(), which it
    // leaves as they are, and an inverse whose N samples stay valid until the
    // next call.
    T* input() { return reinterpret_cast<T*>(m_in); }
    void forwardInput(T* packed);
    const T* inverseOutput(const T* packed);

private:
    int m_n;
    std::complex<T>* m_in = nullptr;
    std::complex<T>* m_out = nullptr;  // N/2 + 1 bins, the last a copy of the first
    std::complex<T>* m_back = nullptr;  // the inverse's input
    T* m_twiddle = nullptr;            // exp(-2 pi i k / N), k < N/2: real parts, then imaginary
    void* m_forward = nullptr;
    void* m_inverse = nullptr;
};

extern template class qwxcRealFFT<float>;
extern template class qwxcRealFFT<double>;
extern template class qwxcHalfComplexFFT<float>;
extern template class qwxcHalfComplexFFT<double>;
