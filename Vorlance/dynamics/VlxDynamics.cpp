// The RMS step's logarithms and exponentials in single precision, four at a time.
// Each is taken in double precision to within a few units in the last place and
// kept only where a value that close to it (as libm's is) rounds to the same
// float; the rare others, and inputs outside the forms' ranges, go to libm. So
// every float is the one that the libm call in the RMS step gives.
#include <emmintrin.h>

#include <cmath>
#include <cstdint>

#include "Vorlance/dynamics/VlxDynamics.h"
#include "qwxStorage/qwxTargetClones.h"

// Four-lane values are passed by reference only: the calling convention of a
// 32-byte vector differs between the AVX2 clone and the plain build.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

typedef double D4 __attribute__((vector_size(32)));
typedef int64_t I4 __attribute__((vector_size(32)));
typedef uint64_t U4 __attribute__((vector_size(32)));
typedef double D2 __attribute__((vector_size(16)));
typedef float F4 __attribute__((vector_size(16)));
typedef int32_t J4 __attribute__((vector_size(16)));

constexpr double kDbPerLog = 8.685889638065037;    // 20 / ln 10
constexpr double kLogPerDb = 0.11512925464970228;  // ln 10 / 20
constexpr double kDc = 1e-25;

#define VLX_SPLAT(v) \
    D4 { v, v, v, v }
#define VLX_SPLAT_I(v) \
    I4 { v, v, v, v }
#define VLX_SPLAT_U(v) \
    U4 { v, v, v, v }

// p to float, and whether p's neighbours 2^-40 of it either side round to the
// same float: then so does every value as close to the true result as ours and
// libm's are (each within a few units of 2^-52 of it).
__attribute__((always_inline)) inline J4 roundSettled(const D4& p, F4& out) {
    const F4 lo = __builtin_convertvector(p * VLX_SPLAT(1.0 - 0x1p-40), F4);
    const F4 hi = __builtin_convertvector(p * VLX_SPLAT(1.0 + 0x1p-40), F4);
    out = __builtin_convertvector(p, F4);
    return (J4)lo == (J4)hi;
}

// ln x for x in [2^-1000, 2^1000]: x = 2^k m with m in [sqrt 1/2, sqrt 2), then
// ln m = 2 atanh(s), s = (m - 1) / (m + 1), its series to s^21 (the next term is
// below 2^-60 of the sum); m - 1 is exact, so the error stays relative near x = 1.
template <int N>
__attribute__((always_inline)) inline void logN(const D4* x, D4* out) {
    // Bit arithmetic unsigned: lanes outside the range (NaN, inf) wrap instead
    // of overflowing, and their results are not kept.
    D4 s[N], z[N], p[N], kd[N];
#pragma GCC unroll 4
    for (int j = 0; j < N; ++j) {
        const U4 ux = (U4)x[j];
        const U4 t = ux - VLX_SPLAT_U(0x3FE6A09E667F3BCDULL) + VLX_SPLAT_U(1024ULL << 52);
        const I4 k = (I4)(t >> 52) - VLX_SPLAT_I(1024LL);
        const D4 m = (D4)(ux - ((U4)k << 52));
        kd[j] = (D4)(k + VLX_SPLAT_I(0x4338000000000000LL)) - VLX_SPLAT(0x1.8p52);
        const D4 f = m - VLX_SPLAT(1.0);
        s[j] = f / (VLX_SPLAT(2.0) + f);
        z[j] = s[j] * s[j];
        p[j] = VLX_SPLAT(1.0 / 21);
    }
    // The groups' series side by side, each step of one beside the same of the others.
    static const double c[] = {1.0 / 19, 1.0 / 17, 1.0 / 15, 1.0 / 13, 1.0 / 11, 1.0 / 9, 1.0 / 7, 1.0 / 5, 1.0 / 3};
#pragma GCC unroll 16
    for (double ci : c)
#pragma GCC unroll 4
        for (int j = 0; j < N; ++j) p[j] = VLX_SPLAT(ci) + z[j] * p[j];
#pragma GCC unroll 4
    for (int j = 0; j < N; ++j) {
        const D4 s2 = s[j] + s[j];
        out[j] = kd[j] * VLX_SPLAT(0.6931471805599453094) + (s2 + s2 * (z[j] * p[j]));
    }
}

// e^y for |y| <= 80: y = k ln 2 + r, |r| <= ln 2 / 2 (ln 2 in two parts, so k ln 2
// is exact), e^r by its series to r^13 (the next term is below 2^-57), times 2^k.
template <int N>
__attribute__((always_inline)) inline void expN(const D4* y, D4* out) {
    D4 r[N], p[N];
    U4 ki[N];
#pragma GCC unroll 4
    for (int j = 0; j < N; ++j) {
        const D4 t = y[j] * VLX_SPLAT(1.4426950408889634074) + VLX_SPLAT(0x1.8p52);
        const D4 kd = t - VLX_SPLAT(0x1.8p52);
        ki[j] = (U4)t - VLX_SPLAT_U(0x4338000000000000ULL);
        r[j] = (y[j] - kd * VLX_SPLAT(6.93147180369123816490e-01)) - kd * VLX_SPLAT(1.90821492927058770002e-10);
        p[j] = VLX_SPLAT(1.0 / 6227020800.0);
    }
    static const double c[] = {1.0 / 479001600.0, 1.0 / 39916800.0, 1.0 / 3628800.0, 1.0 / 362880.0,
                               1.0 / 40320.0,     1.0 / 5040.0,     1.0 / 720.0,     1.0 / 120.0,
                               1.0 / 24.0,        1.0 / 6.0,        0.5,             1.0,
                               1.0};
#pragma GCC unroll 16
    for (double ci : c)
#pragma GCC unroll 4
        for (int j = 0; j < N; ++j) p[j] = VLX_SPLAT(ci) + r[j] * p[j];
#pragma GCC unroll 4
    for (int j = 0; j < N; ++j) out[j] = p[j] * (D4)((ki[j] + VLX_SPLAT_U(1023ULL)) << 52);
}

inline bool allSet(const J4& m) { return (m[0] & m[1] & m[2] & m[3]) == -1; }

inline float levelDbByLibm(float v) { return float(kDbPerLog * std::log(std::fabs(std::sqrt(double(v))) + kDc)); }

inline float gainByLibm(float v) {
    const float e = float(std::exp(kLogPerDb * double(v)));
    return e <= float(VLX_RMS_MAX_GAIN) ? e : float(VLX_RMS_MAX_GAIN);
}


// 4N levels in place, N groups of four side by side.
template <int N>
__attribute__((always_inline)) inline void levelsDb(float* v) {
    D4 x[N], l[N];
#pragma GCC unroll 4
    for (int j = 0; j < N; ++j) {
        F4 f;
        __builtin_memcpy(&f, v + 4 * j, sizeof f);
        const D4 ms = __builtin_convertvector(f, D4);
        D2 lo = {ms[0], ms[1]}, hi = {ms[2], ms[3]};
        lo = (D2)_mm_sqrt_pd((__m128d)lo);
        hi = (D2)_mm_sqrt_pd((__m128d)hi);
        // fabs: the square root of -0 is -0.
        x[j] = (D4)((I4)D4{lo[0], lo[1], hi[0], hi[1]} & VLX_SPLAT_I(0x7fffffffffffffffLL)) + VLX_SPLAT(kDc);
    }
    logN<N>(x, l);
#pragma GCC unroll 4
    for (int j = 0; j < N; ++j) {
        float* w = v + 4 * j;
        F4 out;
        const J4 ok = roundSettled(VLX_SPLAT(kDbPerLog) * l[j], out) &
                      __builtin_convertvector((x[j] >= VLX_SPLAT(0x1p-1000)) & (x[j] <= VLX_SPLAT(0x1p1000)), J4);
        if (allSet(ok)) {
            __builtin_memcpy(w, &out, sizeof out);
        } else {
            for (int q = 0; q < 4; ++q) w[q] = ok[q] ? out[q] : levelDbByLibm(w[q]);
        }
    }
}

// 4N gains, N groups of four side by side.
template <int N>
__attribute__((always_inline)) inline void gainsOfDb(const float* v, float* g) {
    D4 y[N], e[N];
#pragma GCC unroll 4
    for (int j = 0; j < N; ++j) {
        F4 f;
        __builtin_memcpy(&f, v + 4 * j, sizeof f);
        y[j] = VLX_SPLAT(kLogPerDb) * __builtin_convertvector(f, D4);
    }
    expN<N>(y, e);
#pragma GCC unroll 4
    for (int j = 0; j < N; ++j) {
        F4 out;
        const J4 ok =
            roundSettled(e[j], out) & __builtin_convertvector((y[j] >= VLX_SPLAT(-80.0)) & (y[j] <= VLX_SPLAT(80.0)), J4);
        const float top = float(VLX_RMS_MAX_GAIN);
        const J4 under = out <= F4{top, top, top, top};
        out = (F4)(((J4)out & under) | ((J4)F4{top, top, top, top} & ~under));
        if (allSet(ok)) {
            __builtin_memcpy(g + 4 * j, &out, sizeof out);
        } else {
            for (int q = 0; q < 4; ++q) g[4 * j + q] = ok[q] ? out[q] : gainByLibm(v[4 * j + q]);
        }
    }
}

}  // namespace

// Two groups of four at a time: each series is one long chain, and two side by
// side keep the vector units busy while each waits on its last step.
VLX_CLONES void vlxRmsLevelsDb(float* v, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8) levelsDb<2>(v + i);
    for (; i + 4 <= n; i += 4) levelsDb<1>(v + i);
    for (; i < n; ++i) v[i] = levelDbByLibm(v[i]);
}

VLX_CLONES void vlxRmsGainsOfDb(const float* v, float* g, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8) gainsOfDb<2>(v + i, g + i);
    for (; i + 4 <= n; i += 4) gainsOfDb<1>(v + i, g + i);
    for (; i < n; ++i) g[i] = gainByLibm(v[i]);
}
