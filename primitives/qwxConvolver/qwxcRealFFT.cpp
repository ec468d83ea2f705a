#include "qwxConvolver/qwxcRealFFT.h"

#include <cstring>
#include <mutex>

#include <fftw3.h>

namespace {

// FFTW's planner is not thread-safe; execution of a finished plan is.
std::mutex& plannerLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

template <typename T>
struct Fftw;

template <>
struct Fftw<float> {
    static void* alloc(size_t bytes) { return fftwf_malloc(bytes); }
    static void release(void* p) { fftwf_free(p); }
    static void* planForward(int n, float* in, std::complex<float>* out) {
        return fftwf_plan_dft_r2c_1d(n, in, reinterpret_cast<fftwf_complex*>(out), FFTW_ESTIMATE);
    }
    static void* planInverse(int n, std::complex<float>* in, float* out) {
        return fftwf_plan_dft_c2r_1d(n, reinterpret_cast<fftwf_complex*>(in), out, FFTW_ESTIMATE);
    }
    static void execute(void* plan) { fftwf_execute(static_cast<fftwf_plan>(plan)); }
    static void destroy(void* plan) { fftwf_destroy_plan(static_cast<fftwf_plan>(plan)); }
};

template <>
struct Fftw<double> {
    static void* alloc(size_t bytes) { return fftw_malloc(bytes); }
    static void release(void* p) { fftw_free(p); }
    static void* planForward(int n, double* in, std::complex<double>* out) {
        return fftw_plan_dft_r2c_1d(n, in, reinterpret_cast<fftw_complex*>(out), FFTW_ESTIMATE);
    }
    static void* planInverse(int n, std::complex<double>* in, double* out) {
        return fftw_plan_dft_c2r_1d(n, reinterpret_cast<fftw_complex*>(in), out, FFTW_ESTIMATE);
    }
    static void execute(void* plan) { fftw_execute(static_cast<fftw_plan>(plan)); }
    static void destroy(void* plan) { fftw_destroy_plan(static_cast<fftw_plan>(plan)); }
};

}  // namespace

template <typename T>
qwxcRealFFT<T>::qwxcRealFFT(int n) : m_n(n) {
    if (n < 4 || (n & (n - 1)) != 0) return;
    m_real = static_cast<T*>(Fftw<T>::alloc(sizeof(T) * size_t(n)));
    m_spectrum = static_cast<std::complex<T>*>(Fftw<T>::alloc(sizeof(std::complex<T>) * size_t(n / 2 + 1)));
    if (!m_real || !m_spectrum) return;
    std::lock_guard<std::mutex> guard(plannerLock());
    m_forward = Fftw<T>::planForward(n, m_real, m_spectrum);
    m_inverse = Fftw<T>::planInverse(n, m_spectrum, m_real);
}

template <typename T>
qwxcRealFFT<T>::~qwxcRealFFT() {
    {
        std::lock_guard<std::mutex> guard(plannerLock());
        if (m_forward) Fftw<T>::destroy(m_forward);
        if (m_inverse) Fftw<T>::destroy(m_inverse);
    }
    if (m_real) Fftw<T>::release(m_real);
    if (m_spectrum) Fftw<T>::release(m_spectrum);
}

template <typename T>
void qwxcRealFFT<T>::forward(const T* in, T* packed) {
    const int n = m_n, h = n / 2;
    if (!ok()) {
        std::memset(static_cast<void*>(packed), 0, sizeof(T) * size_t(n));
        return;
    }
    std::memcpy(m_real, in, sizeof(T) * size_t(n));
    Fftw<T>::execute(m_forward);
    const std::complex<T>* s = m_spectrum;
    packed[0] = s[0].real();
    packed[h] = s[h].real();
    for (int b = 1; b < h; ++b) {
        packed[b] = s[b].real();
        packed[h + b] = s[b].imag();
    }
}

template <typename T>
void qwxcRealFFT<T>::inverse(const T* packed, T* out) {
    const int n = m_n, h = n / 2;
    if (!ok()) {
        std::memset(static_cast<void*>(out), 0, sizeof(T) * size_t(n));
        return;
    }
    std::complex<T>* s = m_spectrum;
    s[0] = std::complex<T>(packed[0], T(0));
    s[h] = std::complex<T>(packed[h], T(0));
    for (int b = 1; b < h; ++b) s[b] = std::complex<T>(packed[b], packed[h + b]);
    Fftw<T>::execute(m_inverse);
    std::memcpy(out, m_real, sizeof(T) * size_t(n));
}

template class qwxcRealFFT<float>;
template class qwxcRealFFT<double>;
