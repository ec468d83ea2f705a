/*
 * Computes real FFTs of power-of-two length through FFTW in two ways that share one packed
 * spectrum layout: qwxcRealFFT uses FFTW's real transforms, qwxcHalfComplexFFT a complex transform
 * of half the length plus a vector pass over mirrored bins. The constructors allocate buffers and
 * plan on them; later calls fill those buffers, execute the plan and copy or repack the result.
 * The buffers belong to the object, so it serves one call at a time. The inverse is not scaled:
 * forward followed by inverse returns the input times n. While ok() is false, results are zeros,
 * or null from inverseOutput.
 */
#include "qwxConvolver/qwxcRealFFT.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <mutex>

#include "qwxStorage/qwxTargetClones.h"

#include <fftw3.h>

namespace {

// FFTW's planner is not thread-safe; execution of a finished plan is.
std::mutex& plannerLock() {
    // Never deleted, so that a transform destroyed during program exit can still lock it. The
    // float and double planners share it.
    static std::mutex* lock = new std::mutex;
    return *lock;
}

// Maps the sample type to FFTW's separate float and double interfaces, with plans passed as void*.
template <typename T>
struct Fftw;

template <>
struct Fftw<float> {
    static void* alloc(size_t bytes) { return fftwf_malloc(bytes); }
    static void release(void* p) { fftwf_free(p); }
    static void* planForward(int n, float* in, std::complex<float>* out) {
        return fftwf_plan_dft_r2c_1d(n, in, reinterpret_cast<fftwf_complex*>(out), FFTW_ESTIMATE);
    }
    // A c2r transform destroys its input by default, so the spectrum must be filled anew before
    // every run.
    static void* planInverse(int n, std::complex<float>* in, float* out) {
        return fftwf_plan_dft_c2r_1d(n, reinterpret_cast<fftwf_complex*>(in), out, FFTW_ESTIMATE);
    }
    static void* planComplex(int n, std::complex<float>* in, std::complex<float>* out, int sign) {
        return fftwf_plan_dft_1d(n, reinterpret_cast<fftwf_complex*>(in), reinterpret_cast<fftwf_complex*>(out), sign,
                                 FFTW_ESTIMATE);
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
    static void* planComplex(int n, std::complex<double>* in, std::complex<double>* out, int sign) {
        return fftw_plan_dft_1d(n, reinterpret_cast<fftw_complex*>(in), reinterpret_cast<fftw_complex*>(out), sign,
                                FFTW_ESTIMATE);
    }
    static void execute(void* plan) { fftw_execute(static_cast<fftw_plan>(plan)); }
    static void destroy(void* plan) { fftw_destroy_plan(static_cast<fftw_plan>(plan)); }
};

}  // namespace

template <typename T>
qwxcRealFFT<T>::qwxcRealFFT(int n) : m_n(n) {
    // A power of two has one bit set, so n & (n - 1) is 0: 16 & 15 is 0, but 12 & 11 is 8. Refused
    // sizes return before anything is planned.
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
        // Destroying a plan needs the planner lock too. The pointers are tested because the
        // constructor can stop part way.
        std::lock_guard<std::mutex> guard(plannerLock());
        if (m_forward) Fftw<T>::destroy(m_forward);
        if (m_inverse) Fftw<T>::destroy(m_inverse);
    }
    if (m_real) Fftw<T>::release(m_real);
    if (m_spectrum) Fftw<T>::release(m_spectrum);
}

// Packs n / 2 + 1 bins into n values. For n = 8, packed[0..4] hold the real parts of bins 0 to 4
// and packed[5..7] the imaginary parts of bins 1 to 3; bins 0 and 4 of a real signal have none.
// The plan is tied to m_real, so the input is copied there, which also lets in and packed be the
// same array.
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

// Reads the layout that forward writes. With n = 8, a constant 1 has packed[0] = 8 and the rest 0,
// and comes back as a constant 8; the caller divides by n where it matters.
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

template <typename T>
qwxcHalfComplexFFT<T>::qwxcHalfComplexFFT(int n) : m_n(n) {
    // Whole vectors of bins: 16 points at least.
    if (n < 16 || (n & (n - 1)) != 0) return;
    const int h = n / 2;
    m_in = static_cast<std::complex<T>*>(Fftw<T>::alloc(sizeof(std::complex<T>) * size_t(h)));
    // One bin more than the transform of h points writes, because forwardInput repeats bin 0 at
    // index h. The inverse plan writes to this buffer as well.
    m_out = static_cast<std::complex<T>*>(Fftw<T>::alloc(sizeof(std::complex<T>) * size_t(h + 1)));
    m_back = static_cast<std::complex<T>*>(Fftw<T>::alloc(sizeof(std::complex<T>) * size_t(h)));
    m_twiddle = new (std::nothrow) T[size_t(2 * h)];
    if (!m_in || !m_out || !m_back || !m_twiddle) return;
    // Running forwardInput before any input is written then gives a zero spectrum.
    std::memset(static_cast<void*>(m_in), 0, sizeof(std::complex<T>) * size_t(h));
    const double pi = 3.14159265358979323846;
    for (int k = 0; k < h; ++k) {
        // W^k is stored as cosines in the first h values and negated sines in the next h. For n =
        // 16, k = 4 is a quarter turn: about 0 and -1.
        m_twiddle[k] = T(std::cos(2 * pi * k / n));
        m_twiddle[h + k] = T(-std::sin(2 * pi * k / n));
    }
    std::lock_guard<std::mutex> guard(plannerLock());
    m_forward = Fftw<T>::planComplex(h, m_in, m_out, FFTW_FORWARD);
    m_inverse = Fftw<T>::planComplex(h, m_back, m_out, FFTW_BACKWARD);
}

template <typename T>
qwxcHalfComplexFFT<T>::~qwxcHalfComplexFFT() {
    {
        std::lock_guard<std::mutex> guard(plannerLock());
        if (m_forward) Fftw<T>::destroy(m_forward);
        if (m_inverse) Fftw<T>::destroy(m_inverse);
    }
    if (m_in) Fftw<T>::release(m_in);
    if (m_out) Fftw<T>::release(m_out);
    if (m_back) Fftw<T>::release(m_back);
    delete[] m_twiddle;
}

// With z the even samples plus i times the odd ones and Z its transform of N/2
// points, bin k of the real transform is E + W^k O with E = (Z[k] + Z*[N/2-k]) / 2
// and O = (Z[k] - Z*[N/2-k]) / 2i; the inverse runs the same steps backwards.
// Both passes run on vectors of bins k and the reversed vector of bins N/2 - k.
namespace {

// The lanes' permutes, results by reference: never a vector by value (below).
#define VLX_LANES __attribute__((always_inline)) inline

// 16-byte vectors, so that every permute stays inside 16 bytes: where 32-byte
// vectors run as two halves anyway (Zen 1), the lane-crossing permutes of a
// 32-byte form cost more than the arithmetic.
template <typename T>
struct HalfLanes;
template <>
struct HalfLanes<float> {
    typedef float V __attribute__((vector_size(16)));
    enum { L = 4 };
    // From r0 i0 r1 i1 and r2 i2 r3 i3, even collects the real parts and odd the imaginary ones;
    // low and high interleave two such vectors again.
    static VLX_LANES void even(V& r, const V& a, const V& b) { r = __builtin_shufflevector(a, b, 0, 2, 4, 6); }
    static VLX_LANES void odd(V& r, const V& a, const V& b) { r = __builtin_shufflevector(a, b, 1, 3, 5, 7); }
    static VLX_LANES void reverse(V& r, const V& a) { r = __builtin_shufflevector(a, a, 3, 2, 1, 0); }
    static VLX_LANES void low(V& r, const V& a, const V& b) { r = __builtin_shufflevector(a, b, 0, 4, 1, 5); }
    static VLX_LANES void high(V& r, const V& a, const V& b) { r = __builtin_shufflevector(a, b, 2, 6, 3, 7); }
};
template <>
struct HalfLanes<double> {
    typedef double V __attribute__((vector_size(16)));
    enum { L = 2 };
    static VLX_LANES void even(V& r, const V& a, const V& b) { r = __builtin_shufflevector(a, b, 0, 2); }
    static VLX_LANES void odd(V& r, const V& a, const V& b) { r = __builtin_shufflevector(a, b, 1, 3); }
    static VLX_LANES void reverse(V& r, const V& a) { r = __builtin_shufflevector(a, a, 1, 0); }
    static VLX_LANES void low(V& r, const V& a, const V& b) { r = __builtin_shufflevector(a, b, 0, 2); }
    static VLX_LANES void high(V& r, const V& a, const V& b) { r = __builtin_shufflevector(a, b, 1, 3); }
};

// Unaligned, and never a vector by value, whose passing differs between the clones.
template <typename V, typename T>
__attribute__((always_inline)) inline const V& load(V& v, const T* p) {
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <typename V, typename T>
__attribute__((always_inline)) inline void store(T* p, const V& v) {
    std::memcpy(p, &v, sizeof v);
}

// z: h + 1 bins, the last a copy of the first; the bin 0 lane writes packed[h],
// which the caller sets after.
template <typename T>
__attribute__((always_inline)) inline void split(const T* z, const T* wr, const T* wi, int h, T* packed) {
    typedef HalfLanes<T> H;
    typedef typename H::V V;
    enum { L = H::L };
    const V half = V{} + T(0.5);
    // h is a power of two and at least 8, so whole vectors cover it and no remainder loop is
    // needed.
    for (int k = 0; k < h; k += L) {
        V a0, a1, b0, b1, cr, ci;
        load(a0, z + 2 * k);
        load(a1, z + 2 * k + L);
        V ar, ai, t, br, bi;
        H::even(ar, a0, a1);
        H::odd(ai, a0, a1);
        // Mirrored bins, loaded ascending and then reversed. With h = 8, four lanes and k = 4, a
        // holds bins 4 to 7 and m gives bins 1 to 4, reversed to 4, 3, 2, 1, so each lane pairs k
        // with h - k.
        const T* m = z + 2 * (h - k - L + 1);
        load(b0, m);
        load(b1, m + L);
        H::even(t, b0, b1);
        H::reverse(br, t);
        H::odd(t, b0, b1);
        H::reverse(bi, t);
        bi = -bi;
        const V er = half * (ar + br), ei = half * (ai + bi);
        // Dividing by 2i swaps the parts: the real part of O comes from the imaginary difference,
        // its imaginary part from the negated real one.
        const V orr = half * (ai - bi), oi = half * (br - ar);
        load(cr, wr + k);
        load(ci, wi + k);
        store(packed + k, er + (cr * orr - ci * oi));
        store(packed + h + k, ei + (cr * oi + ci * orr));
    }
}

// The inverse's first pass; packed is read one element past 2 h (bin 0's lane).
template <typename T>
__attribute__((always_inline)) inline void join(const T* packed, const T* wr, const T* wi, int h, T* z) {
    typedef HalfLanes<T> H;
    typedef typename H::V V;
    enum { L = H::L };
    for (int k = 0; k < h; k += L) {
        V ar, ai, b0, b1, cr, ci;
        load(ar, packed + k);
        load(ai, packed + h + k);
        // With h = 8, k = 0 and four lanes this covers packed[5..8], the real parts of bins 5 to
        // 8. The imaginary load h further on covers packed[13..16]; element 16 is no bin's value
        // and reaches only bin 0, which inverseOutput replaces.
        const T* m = packed + (h - k - L + 1);
        V br, bi;
        H::reverse(br, load(b0, m));
        H::reverse(bi, load(b1, m + h));
        bi = -bi;
        // E and O are left doubled. Together with the unscaled transform of n / 2 points this
        // makes the total factor n, as in qwxcRealFFT.
        const V er = ar + br, ei = ai + bi;
        const V dr = ar - br, di = ai - bi;
        load(cr, wr + k);
        load(ci, wi + k);
        // The conjugate of W^k undoes the rotation that split applied.
        ci = -ci;
        const V orr = dr * cr - di * ci, oi = dr * ci + di * cr;
        const V zr = er - oi, zi = ei + orr;
        V out;
        H::low(out, zr, zi);
        store(z + 2 * k, out);
        H::high(out, zr, zi);
        store(z + 2 * k + L, out);
    }
}

#undef VLX_LANES

}  // namespace

// The kernel is always inlined, so its vector code is compiled as part of this function's own
// body.
VLX_CLONES void qwxHalfComplexSplit(const float* z, const float* wr, const float* wi, int h, float* packed) {
    split(z, wr, wi, h, packed);
}
VLX_CLONES void qwxHalfComplexSplit(const double* z, const double* wr, const double* wi, int h, double* packed) {
    split(z, wr, wi, h, packed);
}
VLX_CLONES void qwxHalfComplexJoin(const float* packed, const float* wr, const float* wi, int h, float* z) {
    join(packed, wr, wi, h, z);
}
VLX_CLONES void qwxHalfComplexJoin(const double* packed, const double* wr, const double* wi, int h, double* z) {
    join(packed, wr, wi, h, z);
}

template <typename T>
void qwxcHalfComplexFFT<T>::forwardInput(T* packed) {
    const int h = m_n / 2;
    if (!ok()) {
        std::memset(static_cast<void*>(packed), 0, sizeof(T) * size_t(m_n));
        return;
    }
    Fftw<T>::execute(m_forward);
    // A transform of h points repeats with period h, so bin h, the mirror of bin 0, equals bin 0.
    m_out[h] = m_out[0];
    const T z0r = m_out[0].real(), z0i = m_out[0].imag();
    qwxHalfComplexSplit(reinterpret_cast<const T*>(m_out), m_twiddle, m_twiddle + h, h, packed);
    // Bin 0 is the even sum plus the odd sum and the top bin is their difference: sums of 3 and 1
    // give 4 and 2. This must follow the split, which writes its own value to packed[h].
    packed[0] = z0r + z0i;
    packed[h] = z0r - z0i;
}

template <typename T>
void qwxcHalfComplexFFT<T>::forward(const T* in, T* packed) {
    // Seen as h complex values, the n samples already have the even ones as real and the odd ones
    // as imaginary parts, so a plain copy is enough. Samples written straight to input() skip it.
    if (m_in && in != input()) std::memcpy(static_cast<void*>(m_in), in, sizeof(T) * size_t(m_n));
    forwardInput(packed);
}

// packed must have n + 1 readable elements, since the join loads one past the spectrum. The result
// lies in m_out and lasts only until the next transform of this object.
template <typename T>
const T* qwxcHalfComplexFFT<T>::inverseOutput(const T* packed) {
    const int h = m_n / 2;
    if (!ok()) return nullptr;
    qwxHalfComplexJoin(packed, m_twiddle, m_twiddle + h, h, reinterpret_cast<T*>(m_back));
    // Bin 0 and the top bin are real: E = X0 + Xh, O = X0 - Xh.
    m_back[0] = std::complex<T>(packed[0] + packed[h], packed[0] - packed[h]);
    Fftw<T>::execute(m_inverse);
    return reinterpret_cast<const T*>(m_out);
}

template <typename T>
void qwxcHalfComplexFFT<T>::inverse(const T* packed, T* out) {
    // packed is fully read before out is written, so the two may be the same array.
    const T* y = inverseOutput(packed);
    if (y)
        std::memcpy(out, y, sizeof(T) * size_t(m_n));
    else
        std::memset(static_cast<void*>(out), 0, sizeof(T) * size_t(m_n));
}

template class qwxcRealFFT<float>;
template class qwxcRealFFT<double>;
template class qwxcHalfComplexFFT<float>;
template class qwxcHalfComplexFFT<double>;
