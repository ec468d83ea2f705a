#include "qwxConvolver/qwxcDirectConvolve.h"

#include <cstring>

#include "qwxStorage/qwxTargetClones.h"

namespace {

template <typename T>
struct Lanes {
    // 32 bytes: one AVX register, two SSE registers.
    typedef T Vec __attribute__((vector_size(32)));
    enum { N = 32 / sizeof(T) };
};

// Unaligned: memcpy, never a vector-typed pointer (nor a vector by value, whose
// passing differs between the clones).
template <typename V, typename T>
__attribute__((always_inline)) inline V& at(V& v, const T* p) {
    std::memcpy(&v, p, sizeof v);
    return v;
}

// G vectors of outputs side by side: each tap is read once for all of them, and
// with eight the sums are independent enough that the adds wait on the adders,
// not on each other. The loops over the group are unrolled, so that the sums
// stay in registers.
template <int G, typename T>
__attribute__((always_inline)) inline void group(const T* x, const T* taps, int n, T* out) {
    typedef typename Lanes<T>::Vec V;
    enum { L = Lanes<T>::N };
    V a[G] = {}, v;
    for (int j = 0; j < n; ++j) {
        const T t = taps[j];
        const T* p = x + j;
#pragma GCC unroll 8
        for (int q = 0; q < G; ++q) a[q] += at(v, p + q * L) * t;
    }
#pragma GCC unroll 8
    for (int q = 0; q < G; ++q) std::memcpy(out + q * L, &a[q], sizeof(V));
}

// Pairs of output vectors, the second a vector's worth of taps behind the first:
// at a step both take the same input vector, the first with tap s, the second
// with tap s - L. That halves the input loads, half of which cross a cache line;
// the loads, not the adders, were what the plain groups waited on. Each sum still
// takes its taps in order from tap 0. Needs n >= L, and AVX: the empty asm keeps
// each input vector in a register, since GCC otherwise reads it from memory once
// for each product.
template <int G, typename T>
__attribute__((always_inline)) inline void pairs(const T* x, const T* taps, int n, T* out) {
    typedef typename Lanes<T>::Vec V;
    enum { L = Lanes<T>::N, P = G / 2 };
    V a[G] = {}, v;
    int s = 0;
    for (; s < L; ++s) {
        const T t = taps[s];
#pragma GCC unroll 4
        for (int p = 0; p < P; ++p) a[2 * p] += at(v, x + s + 2 * p * L) * t;
    }
    // Two steps a turn: the loop's own count and branch were a tenth of its work.
#pragma GCC unroll 2
    for (; s < n; ++s) {
        const T t = taps[s], behind = taps[s - L];
#pragma GCC unroll 4
        for (int p = 0; p < P; ++p) {
            at(v, x + s + 2 * p * L);
            __asm__("" : "+x"(v));
            a[2 * p] += v * t;
            a[2 * p + 1] += v * behind;
        }
    }
    for (; s < n + L; ++s) {
        const T behind = taps[s - L];
#pragma GCC unroll 4
        for (int p = 0; p < P; ++p) a[2 * p + 1] += at(v, x + s + 2 * p * L) * behind;
    }
#pragma GCC unroll 8
    for (int q = 0; q < G; ++q) std::memcpy(out + q * L, &a[q], sizeof(V));
}

// The last outputs, fewer than a vector.
template <typename T>
__attribute__((always_inline)) inline void tail(const T* x, const T* taps, int n, T* y, int count) {
    enum { L = Lanes<T>::N };
    T out[L];
    group<1>(x, taps, n, out);
    std::memcpy(y, out, sizeof(T) * size_t(count < L ? count : L));
}

// Inlined by force: each clone needs its own copy, not a call to a plain one.
// Groups of eight outputs, then four for a block too short for eight; the pairs
// also take two before the last vectors.
template <bool Pairs = false, typename T>
__attribute__((always_inline)) inline void convolve(const T* x, const T* taps, int n, T* y, int count) {
    enum { L = Lanes<T>::N, WIDE = 8 * L };
    int i = 0;
    if constexpr (Pairs) {
        for (; i + WIDE <= count; i += WIDE) pairs<8>(x + i, taps, n, y + i);
        for (; i + WIDE / 2 <= count; i += WIDE / 2) pairs<4>(x + i, taps, n, y + i);
        for (; i + WIDE / 4 <= count; i += WIDE / 4) pairs<2>(x + i, taps, n, y + i);
    } else {
        for (; i + WIDE <= count; i += WIDE) group<8>(x + i, taps, n, y + i);
        for (; i + WIDE / 2 <= count; i += WIDE / 2) group<4>(x + i, taps, n, y + i);
    }
    for (; i < count; i += L) tail(x + i, taps, n, y + i, count - i);
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QWX_DIRECT_PAIRS 1
__attribute__((target("avx2"))) void convolveAvx2(const float* x, const float* taps, int n, float* y, int count) {
    convolve<true>(x, taps, n, y, count);
}
__attribute__((target("avx2"))) void convolveAvx2(const double* x, const double* taps, int n, double* y, int count) {
    convolve<true>(x, taps, n, y, count);
}
#endif

// With AVX2 and at least a vector of taps, the pairs; otherwise the groups.
template <typename T>
inline bool usePairs(int n) {
#ifdef QWX_DIRECT_PAIRS
    return n >= int(Lanes<T>::N) && __builtin_cpu_supports("avx2");
#else
    (void)n;
    return false;
#endif
}

}  // namespace

VLX_CLONES void qwxDirectConvolve(const float* x, const float* taps, int n, float* y, int count) {
#ifdef QWX_DIRECT_PAIRS
    if (usePairs<float>(n)) return convolveAvx2(x, taps, n, y, count);
#endif
    convolve(x, taps, n, y, count);
}

VLX_CLONES void qwxDirectConvolve(const double* x, const double* taps, int n, double* y, int count) {
#ifdef QWX_DIRECT_PAIRS
    if (usePairs<double>(n)) return convolveAvx2(x, taps, n, y, count);
#endif
    convolve(x, taps, n, y, count);
}
