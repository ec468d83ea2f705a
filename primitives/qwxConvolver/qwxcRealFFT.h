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

extern template class qwxcRealFFT<float>;
extern template class qwxcRealFFT<double>;
