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

// Eight vectors of outputs side by side, in named locals so that they stay in
// registers: each tap is read once for all of them, and the eight sums are
// independent, enough of them that the adds wait on the adders, not on each other.
template <typename T>
__attribute__((always_inline)) inline void eight(const T* x, const T* taps, int n, T* out) {
    typedef typename Lanes<T>::Vec V;
    enum { L = Lanes<T>::N };
    V a0{}, a1{}, a2{}, a3{}, a4{}, a5{}, a6{}, a7{}, v;
    for (int j = 0; j < n; ++j) {
        const T t = taps[j];
        const T* p = x + j;
        a0 += at(v, p) * t;
        a1 += at(v, p + L) * t;
        a2 += at(v, p + 2 * L) * t;
        a3 += at(v, p + 3 * L) * t;
        a4 += at(v, p + 4 * L) * t;
        a5 += at(v, p + 5 * L) * t;
        a6 += at(v, p + 6 * L) * t;
        a7 += at(v, p + 7 * L) * t;
    }
    const V* const sums[8] = {&a0, &a1, &a2, &a3, &a4, &a5, &a6, &a7};
    for (int q = 0; q < 8; ++q) std::memcpy(out + q * L, sums[q], sizeof(V));
}

// Four, for a block too short for eight.
template <typename T>
__attribute__((always_inline)) inline void four(const T* x, const T* taps, int n, T* out) {
    typedef typename Lanes<T>::Vec V;
    enum { L = Lanes<T>::N };
    V a0{}, a1{}, a2{}, a3{}, v;
    for (int j = 0; j < n; ++j) {
        const T t = taps[j];
        const T* p = x + j;
        a0 += at(v, p) * t;
        a1 += at(v, p + L) * t;
        a2 += at(v, p + 2 * L) * t;
        a3 += at(v, p + 3 * L) * t;
    }
    std::memcpy(out, &a0, sizeof a0);
    std::memcpy(out + L, &a1, sizeof a1);
    std::memcpy(out + 2 * L, &a2, sizeof a2);
    std::memcpy(out + 3 * L, &a3, sizeof a3);
}

template <typename T>
__attribute__((always_inline)) inline void one(const T* x, const T* taps, int n, T* out) {
    typename Lanes<T>::Vec a{}, v;
    for (int j = 0; j < n; ++j) a += at(v, x + j) * taps[j];
    std::memcpy(out, &a, sizeof a);
}

// Inlined by force: each clone needs its own copy, not a call to a plain one.
template <typename T>
__attribute__((always_inline)) inline void convolve(const T* x, const T* taps, int n, T* y, int count) {
    enum { L = Lanes<T>::N, WIDE = 8 * L };
    int i = 0;
    for (; i + WIDE <= count; i += WIDE) eight(x + i, taps, n, y + i);
    for (; i + WIDE / 2 <= count; i += WIDE / 2) four(x + i, taps, n, y + i);
    for (; i < count; i += L) {
        T out[L];
        one(x + i, taps, n, out);
        const int m = count - i < L ? count - i : L;
        std::memcpy(y + i, out, sizeof(T) * size_t(m));
    }
}

}  // namespace

VLX_CLONES void qwxDirectConvolve(const float* x, const float* taps, int n, float* y, int count) {
    convolve(x, taps, n, y, count);
}

VLX_CLONES void qwxDirectConvolve(const double* x, const double* taps, int n, double* y, int count) {
    convolve(x, taps, n, y, count);
}
