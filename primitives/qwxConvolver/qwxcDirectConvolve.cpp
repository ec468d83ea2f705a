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

// Inlined by force: each clone needs its own copy, not a call to a plain one.
template <typename T>
__attribute__((always_inline)) inline void convolve(const T* x, const T* taps, int n, T* y, int count) {
    enum { L = Lanes<T>::N, WIDE = 8 * L };
    int i = 0;
    for (; i + WIDE <= count; i += WIDE) group<8>(x + i, taps, n, y + i);
    // Four, for a block too short for eight.
    for (; i + WIDE / 2 <= count; i += WIDE / 2) group<4>(x + i, taps, n, y + i);
    for (; i < count; i += L) {
        T out[L];
        group<1>(x + i, taps, n, out);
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
