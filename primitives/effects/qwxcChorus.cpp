#include "effects/qwxcChorus.h"

#include <cmath>

#include "qwxStorage/qwxMath.h"
#include "qwxStorage/qwxTargetClones.h"

namespace {

// 32 bytes: one AVX register, two SSE registers.
typedef float F8 __attribute__((vector_size(32)));
typedef int32_t I8 __attribute__((vector_size(32)));

// Floor on eight lanes (no vector by value, whose passing differs between the
// clones): lane by lane, so that the AVX2 clone rounds the eight at once. Every
// value floored here is far inside the range of int32_t, where this is
// qwxFloorLanes exactly.
__attribute__((always_inline)) inline void floor8(const F8& v, F8& out) {
    for (int q = 0; q < 8; ++q) out[q] = std::floor(v[q]);
}

// Unchecked, a read more than a line away is left as it is and the return says
// whether there was one; checked, each is wrapped in full.
template <bool checked, typename E>
__attribute__((always_inline)) inline bool planPass(const float* ps, int32_t wp, int m, const E* table,
                                                    float fixedDelay, int32_t length, int32_t* wps, int32_t* js,
                                                    int32_t* j1s, float* gs) {
    enum { SIZE = qwxcChorus<float, 0>::TABLE_SIZE };
    const F8 one = F8() + 1.0f, fixed = F8() + fixedDelay;
    const I8 len = I8() + length;
    // The write positions eight at a time: from a line of eight or more one
    // subtract wraps them.
    const bool shortLine = length < 8;
    I8 anyBad = I8();
    I8 next = I8{0, 1, 2, 3, 4, 5, 6, 7} + wp;
    next = next - ((next >= len) & len);
    for (int i = 0; i < m; i += 8) {
        F8 p;
        I8 wi;
        std::memcpy(&p, ps + i, sizeof p);
        if (shortLine) {
            for (int q = 0; q < 8; ++q) {
                wi[q] = wp;
                if (++wp >= length) wp = 0;
            }
        } else {
            wi = next;
            next = next + 8;
            next = next - ((next >= len) & len);
        }
        std::memcpy(wps + i, &wi, sizeof wi);
        F8 fl, rf;
        floor8(p, fl);
        const F8 f = p - fl;
        const I8 ti = __builtin_convertvector(fl, I8) & (SIZE - 1);
        const I8 ti1 = (ti + 1) & (SIZE - 1);
        // A slow oscillator keeps all eight lanes on one entry: two reads then do.
        F8 t0, t1;
        uint64_t same[4];
        const I8 onFirst = ti == (I8() + ti[0]);
        std::memcpy(same, &onFirst, sizeof same);
        if ((same[0] & same[1] & same[2] & same[3]) == ~uint64_t(0)) {
            const float a = float(table[ti[0]]), b = float(table[ti1[0]]);
            for (int q = 0; q < 8; ++q) {
                t0[q] = a;
                t1[q] = b;
            }
        } else {
            for (int q = 0; q < 8; ++q) {
                t0[q] = float(table[ti[q]]);
                t1[q] = float(table[ti1[q]]);
            }
        }
        const F8 modulation = t0 * (one - f) + t1 * f;
        const F8 w = __builtin_convertvector(wi, F8);
        const F8 r = w - one - modulation - fixed;
        floor8(r, rf);
        const F8 g = r - rf;
        I8 j = __builtin_convertvector(rf, I8);
        const I8 low = j < 0, high = j >= len;
        j = j + (low & len) - (high & len);
        // A read more than a line away (rare): each lane of that group wrapped in full.
        const I8 bad = (j < 0) | (j >= len);
        if (!checked) {
            anyBad = anyBad | bad;
        } else {
            uint64_t outside[4];
            std::memcpy(outside, &bad, sizeof outside);
            if (outside[0] | outside[1] | outside[2] | outside[3])
                for (int q = 0; q < 8; ++q)
                    if (j[q] < 0 || j[q] >= length) j[q] = qwxWrapIndex(int(rf[q]), length);
        }
        I8 j1 = j + 1;
        j1 = j1 & ~(j1 >= len);
        std::memcpy(js + i, &j, sizeof j);
        std::memcpy(j1s + i, &j1, sizeof j1);
        std::memcpy(gs + i, &g, sizeof g);
    }
    uint64_t any[4];
    std::memcpy(any, &anyBad, sizeof any);
    return (any[0] | any[1] | any[2] | any[3]) != 0;
}

// One pass tests the groups' reads together; only a piece with one more than a line
// away goes again, each group tested.
template <typename E>
__attribute__((always_inline)) inline void planReads(const float* ps, int32_t wp, int m, const E* table,
                                                     float fixedDelay, int32_t length, int32_t* wps, int32_t* js,
                                                     int32_t* j1s, float* gs) {
    if (__builtin_expect(planPass<false>(ps, wp, m, table, fixedDelay, length, wps, js, j1s, gs), 0))
        planPass<true>(ps, wp, m, table, fixedDelay, length, wps, js, j1s, gs);
}

}  // namespace

VLX_CLONES void qwxChorusPlanReads(const float* ps, int32_t wp, int m, const float* table, float fixed,
                                   int32_t length, int32_t* wps, int32_t* js, int32_t* j1s, float* gs) {
    planReads(ps, wp, m, table, fixed, length, wps, js, j1s, gs);
}

VLX_CLONES void qwxChorusPlanReads(const float* ps, int32_t wp, int m, const double* table, float fixed,
                                   int32_t length, int32_t* wps, int32_t* js, int32_t* j1s, float* gs) {
    planReads(ps, wp, m, table, fixed, length, wps, js, j1s, gs);
}

template <typename T, int k>
void qwxcChorus<T, k>::fillTable(T amplitude) {
    const float delta = float(QWX_TWO_PI / TABLE_SIZE);
    float angle = 0;
    for (int i = 0; i < TABLE_SIZE; ++i) {
        oscillator.table[i] = amplitude * T(std::sin(T(angle))) + amplitude;
        angle += delta;
    }
}

template <typename T, int k>
void qwxcChorus<T, k>::setDepthLin10(T value) {
    fillTable(T(5) * sampleRate / T(44100) * qwxLimit(value, T(0), T(10)));
}

template <typename T, int k>
void qwxcChorus<T, k>::setup(T rate, CHORUS_SET* source, int channel) {
    sampleRate = rate;
    channelIndex = channel;
    widthApplied = 0;
    phase = 0;
    std::memcpy(static_cast<void*>(&record), source, sizeof(CHORUS_SET));

    const double maxLength = std::min(double(1 << 24), MAX_SECONDS * double(rate));
    double n = std::fabs(std::trunc(double(float(record.lengthMs)) * double(rate) / 1000.0));
    if (n > maxLength) n = maxLength;
    length = int32_t(n);
    buffer.release();
    buffer.enlarge(length < 4 ? 4 : length);
    if (!buffer.data()) length = 0;
    writePosition = 0;

    setDelayMs(T(float(record.delayMs)));
    setMixPercent(T(float(record.mix)));
    setFeedbackLin10(T(float(record.feedback)));
    setSpeedLin10(T(float(record.speed)));
    setDepthLin10(T(float(record.depth)));
    setWidthLin10(T(float(record.width)));
    setColoringLin10(T(float(record.coloring)));
    for (int j = 0; j < 3; ++j) {
        coloringFilters[j].setSamplerate(rate);
        coloringFilters[j].set(&record.filter[j]);
    }
    toneStack.setup(rate, &record.toneStack);
}

// The read position must stay behind the write position within the buffer.
template <typename T, int k>
void qwxcChorus<T, k>::setDelayMs(T ms) {
    fixedDelay = qwxLimit(T(double(ms) * double(sampleRate) / 1000.0), T(0), T(length));
}

template <typename T, int k>
void qwxcChorus<T, k>::setMixPercent(T mix) {
    wetShare = qwxLimit(mix, T(0), T(100)) * T(0.5f) * T(0.01f);
}

template <typename T, int k>
void qwxcChorus<T, k>::setFeedbackLin10(T feedback) {
    feedbackCoef = qwxLimit(feedback * T(0.95f) * T(0.1f), T(-0.95f), T(0.95f));
}

// Half a table period per sample at most, either way.
template <typename T, int k>
void qwxcChorus<T, k>::setSpeedLin10(T speed) {
    increment = qwxLimit(T(double(speed) * 0.0045 * 44100.0 / double(sampleRate)), T(-TABLE_SIZE / 2),
                         T(TABLE_SIZE / 2));
}

template <typename T, int k>
void qwxcChorus<T, k>::setWidthLin10(T width) {
    if (channelIndex == 0) return;
    const T w = qwxLimit(width, T(-1e6), T(1e6)) * T(0.1f);
    phase = qwxWrapPhase(phase + (w - widthApplied) * T(TABLE_SIZE) * T(0.5f), T(TABLE_SIZE));
    widthApplied = w;
}

template class qwxcChorus<float, 0>;
template class qwxcChorus<double, 1>;
