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

// Eight lanes of one value: lane 0 shuffled out, which the AVX2 clone makes one
// broadcast (a list of eight was built by lane inserts).
__attribute__((always_inline)) inline void splat8(float a, F8& out) {
    const F8 v = {a};
    out = __builtin_shufflevector(v, v, 0, 0, 0, 0, 0, 0, 0, 0);
}

// Eight reads' positions and weights from their phases p and write positions wi:
// each read index j (brought up into the line where it is at most a line behind),
// the floor rf it came from and the weight g of the entry after it. The sign bits
// of bad mark the lanes whose j is still outside the line, left as they are: a
// read more than a line behind, or one ahead of the write (no table makes those).
template <typename E>
__attribute__((always_inline)) inline void planEight(const F8& p, const I8& wi, const E* table, const F8& fixed,
                                                     const I8& len, I8& j, F8& rf, F8& g, I8& bad) {
    enum { SIZE = qwxcChorus<float, 0>::TABLE_SIZE };
    const F8 one = F8() + 1.0f;
    F8 fl;
    floor8(p, fl);
    const F8 f = p - fl;
    const I8 ti = __builtin_convertvector(fl, I8) & (SIZE - 1);
    // A slow oscillator keeps all eight lanes on one entry: two reads then do. Each
    // way works out its own sum, so the two entries stay broadcasts, not lane inserts.
    F8 modulation;
    const int32_t first = ti[0];
    uint64_t same[4];
    const I8 onFirst = ti == (I8() + first);
    std::memcpy(same, &onFirst, sizeof same);
    if ((same[0] & same[1] & same[2] & same[3]) == ~uint64_t(0)) {
        F8 t0, t1;
        splat8(float(table[first]), t0);
        splat8(float(table[(first + 1) & (SIZE - 1)]), t1);
        modulation = t0 * (one - f) + t1 * f;
    } else {
        const I8 ti1 = (ti + 1) & (SIZE - 1);
        F8 t0, t1;
        for (int q = 0; q < 8; ++q) {
            t0[q] = float(table[ti[q]]);
            t1[q] = float(table[ti1[q]]);
        }
        modulation = t0 * (one - f) + t1 * f;
    }
    const F8 w = __builtin_convertvector(wi, F8);
    const F8 r = w - one - modulation - fixed;
    floor8(r, rf);
    g = r - rf;
    j = __builtin_convertvector(rf, I8);
    j = j + ((j < 0) & len);
    typedef uint32_t U8 __attribute__((vector_size(32)));
    bad = j | (I8)((U8)len - 1u - (U8)j);
}

// Whether any lane's sign bit is set.
__attribute__((always_inline)) inline bool anySign(const I8& v) {
    uint64_t u[4];
    std::memcpy(u, &v, sizeof u);
    return ((u[0] | u[1] | u[2] | u[3]) & 0x8000000080000000ull) != 0;
}

__attribute__((always_inline)) inline bool anyLane(const I8& v) {
    uint64_t u[4];
    std::memcpy(u, &v, sizeof u);
    return (u[0] | u[1] | u[2] | u[3]) != 0;
}

// The write positions eight at a time, from wp on: from a line of eight or more
// one subtract wraps them.
struct WritePositions {
    int32_t wp, length;
    I8 next, len;
    __attribute__((always_inline)) inline WritePositions(int32_t from, int32_t n) : wp(from), length(n) {
        len = I8() + n;
        next = I8{0, 1, 2, 3, 4, 5, 6, 7} + from;
        next = next - ((next >= len) & len);
    }
    // shortLine: the line is shorter than eight (a test the caller makes once).
    template <bool shortLine>
    __attribute__((always_inline)) inline void take(I8& wi) {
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
    }
};

// Unchecked, a read still outside the line is left as it is and the return says
// whether there was one; checked, each is wrapped in full.
template <bool checked, bool shortLine, typename E>
__attribute__((always_inline)) inline bool planPass(const float* ps, int32_t wp, int m, const E* table,
                                                    float fixedDelay, int32_t length, int32_t* wps, int32_t* js,
                                                    int32_t* j1s, float* gs) {
    const F8 fixed = F8() + fixedDelay;
    WritePositions at(wp, length);
    const I8 len = at.len;
    I8 anyBad = I8();
    for (int i = 0; i < m; i += 8) {
        F8 p;
        I8 wi;
        std::memcpy(&p, ps + i, sizeof p);
        at.take<shortLine>(wi);
        std::memcpy(wps + i, &wi, sizeof wi);
        I8 j, bad;
        F8 rf, g;
        planEight(p, wi, table, fixed, len, j, rf, g, bad);
        // A read still outside the line (rare): each lane of that group wrapped in full.
        if (!checked) {
            anyBad = anyBad | bad;
        } else if (anySign(bad)) {
            for (int q = 0; q < 8; ++q)
                if (j[q] < 0 || j[q] >= length) j[q] = qwxWrapIndex(int(rf[q]), length);
        }
        I8 j1 = j + 1;
        j1 = j1 & ~(j1 >= len);
        std::memcpy(js + i, &j, sizeof j);
        std::memcpy(j1s + i, &j1, sizeof j1);
        std::memcpy(gs + i, &g, sizeof g);
    }
    return anySign(anyBad);
}

// One pass tests the groups' reads together; only a piece with one more than a line
// away goes again, each group tested.
template <typename E>
__attribute__((always_inline)) inline void planReads(const float* ps, int32_t wp, int m, const E* table,
                                                     float fixedDelay, int32_t length, int32_t* wps, int32_t* js,
                                                     int32_t* j1s, float* gs) {
    if (length < 8) {
        if (planPass<false, true>(ps, wp, m, table, fixedDelay, length, wps, js, j1s, gs))
            planPass<true, true>(ps, wp, m, table, fixedDelay, length, wps, js, j1s, gs);
    } else if (__builtin_expect(planPass<false, false>(ps, wp, m, table, fixedDelay, length, wps, js, j1s, gs), 0)) {
        planPass<true, false>(ps, wp, m, table, fixedDelay, length, wps, js, j1s, gs);
    }
}

// The reads and writes of planned reads, eight at a time where the eight read
// entries sit in a run that each lane steps along by one, give or take one, and
// every one of them was written before the eight (or is not written by them):
// their entries then come from four overlapping loads and the writes go out as one.
template <bool shortLine>
__attribute__((always_inline)) inline void readWritePass(const float* ps, int32_t wp, int m, const float* table,
                                                         float fixedDelay, int32_t length, float* b, const float* x,
                                                         float fb, float* y) {
    const F8 one = F8() + 1.0f, fixed = F8() + fixedDelay, fbs = F8() + fb;
    const I8 lane = I8{0, 1, 2, 3, 4, 5, 6, 7};
    WritePositions at(wp, length);
    const I8 len = at.len;
    for (int i = 0; i < m; i += 8) {
        F8 p;
        I8 wi;
        std::memcpy(&p, ps + i, sizeof p);
        at.take<shortLine>(wi);
        I8 j, bad;
        F8 rf, g;
        planEight(p, wi, table, fixed, len, j, rf, g, bad);
        if (__builtin_expect(anySign(bad), 0))
            for (int q = 0; q < 8; ++q)
                if (j[q] < 0 || j[q] >= length) j[q] = qwxWrapIndex(int(rf[q]), length);
        const int n = m - i < 8 ? m - i : 8;
        const int32_t j0 = j[0], w0 = wi[0];
        // Each lane's step off the run, and how far back its entry was written.
        const I8 off = j - (lane + j0);
        I8 back = wi - j;
        back = back + ((back <= 0) & len);
        const I8 apart = (off < -1) | (off > 1) | (back < 10);
        if (__builtin_expect(n == 8 && j0 >= 1 && j0 <= length - 10 && w0 <= length - 8 && !anyLane(apart), 1)) {
            F8 e0, e1, e2, e3;
            std::memcpy(&e0, b + j0 - 1, sizeof e0);
            std::memcpy(&e1, b + j0, sizeof e1);
            std::memcpy(&e2, b + j0 + 1, sizeof e2);
            std::memcpy(&e3, b + j0 + 2, sizeof e3);
            const I8 before = off == -1, after = off == 1, on = ~(before | after);
            const F8 at0 = (F8)((before & (I8)e0) | (after & (I8)e2) | (on & (I8)e1));
            const F8 at1 = (F8)((before & (I8)e1) | (after & (I8)e3) | (on & (I8)e2));
            const F8 v = at0 * (one - g) + at1 * g;
            F8 in;
            std::memcpy(&in, x + i, sizeof in);
            const F8 out = in - fbs * v;
            std::memcpy(b + w0, &out, sizeof out);
            std::memcpy(y + i, &v, sizeof v);
        } else {
            I8 j1 = j + 1;
            j1 = j1 & ~(j1 >= len);
            for (int q = 0; q < n; ++q) {
                const float v = b[j[q]] * (1.0f - g[q]) + b[j1[q]] * g[q];
                b[wi[q]] = x[i + q] - fb * v;
                y[i + q] = v;
            }
        }
    }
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

VLX_CLONES void qwxChorusReadWrite(const float* ps, int32_t wp, int m, const float* table, float fixed,
                                   int32_t length, float* b, const float* x, float fb, float* y) {
    if (length < 8) readWritePass<true>(ps, wp, m, table, fixed, length, b, x, fb, y);
    else readWritePass<false>(ps, wp, m, table, fixed, length, b, x, fb, y);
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
        coloringFilters[j].setAsPageOffers(&record.filter[j]);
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
