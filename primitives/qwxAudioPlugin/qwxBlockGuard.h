// The chain walk's last guard: whether a module's block holds a sample that is
// not finite or beyond +-1e6. One pass over each channel without a branch per
// sample; "not |x| <= limit" is also true for NaN.
#pragma once

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "qwxStorage/qwxSafeStorage.h"

constexpr double QWX_BLOCK_LIMIT = 1e6;

namespace qwxguard {

#if defined(__SSE2__)
inline __m128 outside(__m128 x, __m128 limit) { return _mm_cmpnle_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), x), limit); }
inline __m128d outside(__m128d x, __m128d limit) {
    return _mm_cmpnle_pd(_mm_andnot_pd(_mm_set1_pd(-0.0), x), limit);
}
inline __m128 load(const float* p) { return _mm_loadu_ps(p); }
inline __m128d load(const double* p) { return _mm_loadu_pd(p); }
inline __m128 splat(float v) { return _mm_set1_ps(v); }
inline __m128d splat(double v) { return _mm_set1_pd(v); }
inline __m128 orOf(__m128 a, __m128 b) { return _mm_or_ps(a, b); }
inline __m128d orOf(__m128d a, __m128d b) { return _mm_or_pd(a, b); }
inline int anyOf(__m128 v) { return _mm_movemask_ps(v); }
inline int anyOf(__m128d v) { return _mm_movemask_pd(v); }
#endif

template <typename T>
bool outOfBounds(const T* data, int n) {
    const T limit = T(QWX_BLOCK_LIMIT);
    int i = 0;
    int bad = 0;
#if defined(__SSE2__)
    const int lanes = 16 / int(sizeof(T));
    if (n >= 2 * lanes) {
        // Two accumulators, so that the or chain does not set the pace.
        const auto l = splat(limit);
        auto a = outside(load(data), l), b = outside(load(data + lanes), l);
        for (i = 2 * lanes; i + 2 * lanes <= n; i += 2 * lanes) {
            a = orOf(a, outside(load(data + i), l));
            b = orOf(b, outside(load(data + i + lanes), l));
        }
        bad = anyOf(orOf(a, b));
    }
#endif
    for (; i < n; ++i) bad |= int(!(std::fabs(data[i]) <= limit));
    return bad != 0;
}

}  // namespace qwxguard

// Whether any of the first `channels` channels of the block, `samples` long,
// holds a sample that is not finite or beyond +-1e6.
template <typename T>
bool qwxBlockOutOfBounds(const qwxSafeStorage<T>* buffers, int channels, int samples) {
    bool bad = false;
    for (int c = 0; c < channels; ++c) bad |= qwxguard::outOfBounds(buffers[c].data(), samples);
    return bad;
}
