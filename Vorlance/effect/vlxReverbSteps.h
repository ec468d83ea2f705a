// Steps the delays and reverbs share: the reverb-length taper, milliseconds to a
// sample count with the range clamped first, a delay line allocated once for its
// longest setting, and the short reverb (four combs, two all-passes) that the
// echo reverb and the stereo widener run on a reverb line's elements.
#pragma once

#include <cmath>
#include <cstdint>

#include "effects/qwxEffectLimits.h"
#include "effects/qwxcDelayline.h"
#include "effects/qwxcFilterLanes.h"
#include "effects/qwxcReverbchannel.h"
#include "filters/qwxcGenfilter.h"

// 3.33 ln(1 + 1000 v / 3000) / ln 1001: 0 at v = 0, 3.33 at v = 3000.
inline float vlxReverbLengthTaper(float v) {
    const float t = v / 3000.0f;
    const float a = 1000.0f * t + 1.0f;
    const float inverse = float(1.0 / std::log(1001.0));
    return 3.33f * float(float(std::log(double(a))) * inverse);
}

// trunc(ms x rate / 1000) with ms limited to 0..maxMs in floating point before the
// conversion, so that no stored value reaches an out-of-range cast (a NaN gives 0).
inline int vlxMsToSamples(float ms, float maxMs, float rate) {
    const float m = qwxLimit(ms, 0.0f, maxMs);
    return int(m * rate / 1000.0f);
}

// A line allocated at preparation for its longest delay: a new delay clears it and
// sets the read position, with no allocation. Delay 0 passes the input through.
template <typename T, int k>
class VlxClearedDelay {
public:
    void allocate(int capacity) {
        line.setLength(capacity);
        delay = 0;
    }
    void release() {
        line.setLength(0);
        delay = 0;
    }
    bool allocated() const { return line.length > 0; }
    void restart(int samples) {
        if (!allocated()) return;
        const int n = samples < 0 ? 0 : samples > line.length ? line.length : samples;
        for (int i = 0; i < line.length; ++i) line.buffer[i] = T(0);
        line.writePosition = 0;
        delay = n;
        line.setDelay(n);
    }
    inline T process(T x) { return delay > 0 ? line.inline_process(x) : x; }

    qwxcDelayline<T, k> line;
    int32_t delay = 0;
};

// The damping filter, the first four combs summed and the first two all-passes in
// series: the short, dense reverb of a reverb line, over n <= VLX_REVERB_PIECE samples
// in place. It runs a stage at a time (each comb keeps its state close while it runs)
// with the sums in the same order as sample by sample: the shortest comb is longer
// than a piece, so no comb reads what the piece writes.
enum { VLX_REVERB_PIECE = 256 };

template <typename T, int k>
inline void vlxShortReverb(qwxcReverbchannel<T, k>& line, T* x, int n) {
    T a[VLX_REVERB_PIECE];
    auto damping = line.damping.section(0);
    for (int i = 0; i < n; ++i) {
        a[i] = damping(x[i]);
        x[i] = 0;
    }
    line.damping.put(damping, 0);
    for (int j = 0; j < 4; ++j) line.combs[j]->addCombBlock(a, x, n);
    for (int j = 0; j < 2; ++j) line.allpasses[j]->allpassBlock(x, n);
}

// vlxShortReverb on two lines, one block each, their damping filters side by side
// in vector lanes.
template <typename T, int k>
inline void vlxShortReverbBoth(qwxcReverbchannel<T, k> (&lines)[2], T* left, T* right, int n) {
    T a[2][VLX_REVERB_PIECE];
    qwxcFilterLanes<T> damping;
    damping.load(0, lines[0].damping, 0);
    damping.load(1, lines[1].damping, 0);
    for (int i = 0; i < n; ++i) {
        const typename qwxcFilterLanes<T>::V in = {left[i], right[i]};
        const typename qwxcFilterLanes<T>::V d = damping(in);
        a[0][i] = d[0];
        a[1][i] = d[1];
        left[i] = right[i] = 0;
    }
    damping.put(0, lines[0].damping, 0);
    damping.put(1, lines[1].damping, 0);
    T* const x[2] = {left, right};
    for (int c = 0; c < 2; ++c) {
        for (int j = 0; j < 4; ++j) lines[c].combs[j]->addCombBlock(a[c], x[c], n);
        for (int j = 0; j < 2; ++j) lines[c].allpasses[j]->allpassBlock(x[c], n);
    }
}

// Three filters in series over a block in place, their sections held in registers
// and interleaved per sample.
template <typename T, int k>
inline void vlxThreeFilters(qwxcGenfilter<T, k> (&filters)[3], T* x, int n, int c) {
    auto a = filters[0].section(c);
    auto b = filters[1].section(c);
    auto d = filters[2].section(c);
    for (int i = 0; i < n; ++i) x[i] = d(b(a(x[i])));
    filters[0].put(a, c);
    filters[1].put(b, c);
    filters[2].put(d, c);
}

// The three character filters and then a damping filter over a block in place.
template <typename T, int k>
inline void vlxCharacterAndDamping(qwxcGenfilter<T, k> (&filters)[3], qwxcGenfilter<T, k>& damping, T* x, int n,
                                   int c) {
    auto a = filters[0].section(c);
    auto b = filters[1].section(c);
    auto d = filters[2].section(c);
    auto e = damping.section(c);
    for (int i = 0; i < n; ++i) x[i] = e(d(b(a(x[i]))));
    filters[0].put(a, c);
    filters[1].put(b, c);
    filters[2].put(d, c);
    damping.put(e, c);
}

// Filters in series over both channels' blocks in place, the two channels side by
// side in vector lanes (each lane gives its channel's bits).
template <typename T, int k, int F>
inline void vlxFiltersBothChannels(qwxcGenfilter<T, k>* const (&filters)[F], T* left, T* right, int n) {
    typedef qwxcFilterLanes<T> Lanes;
    Lanes bank[F];
    for (int j = 0; j < F; ++j)
        for (int c = 0; c < 2; ++c) bank[j].load(c, *filters[j], c);
    for (int i = 0; i < n; ++i) {
        typename Lanes::V v = {left[i], right[i]};
        for (int j = 0; j < F; ++j) v = bank[j](v);
        left[i] = v[0];
        right[i] = v[1];
    }
    for (int j = 0; j < F; ++j)
        for (int c = 0; c < 2; ++c) bank[j].put(c, *filters[j], c);
}

// A filter record's type, corner, band gain and Q, with a flat output gain; its
// reserved words keep what they hold.
inline void vlxSetFilter(GENFILTER_SET& f, int type, float freq, float dB, float Q) {
    f.type = type;
    f.freq = freq;
    f.dB = dB;
    f.Q = Q;
    f.gainDB = 0.0f;
}
