#include "Vorlance/pedal/treblebooster.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <type_traits>

#include "Vorlance/pedal/PedalPanels.h"
#include "filters/qwxcSectionCascade.h"

namespace {

// The four second-order sections in the lanes of one vector, two samples apart:
// at step i lane j works on sample i - 2j and takes lane j - 1's output of two
// steps before. One sample apart, each step would wait on the whole sum of the
// step before; two apart, only on each lane's own feedback. Every lane rounds as
// the section's own step does (the same sum order, the same flush): the same bits.
class FourSectionLanes {
public:
    typedef float V __attribute__((vector_size(16)));
    typedef int32_t M __attribute__((vector_size(16)));
    typedef qwxcGenfilter<float, 0> Filter;

    FourSectionLanes(Filter* const (&f)[4], int channel) : sections(f), ch(channel) {
        auto lanes = [&f](auto get) { return V{get(*f[0]), get(*f[1]), get(*f[2]), get(*f[3])}; };
        b0 = lanes([](const Filter& s) { return s.nb0; });
        b1 = lanes([](const Filter& s) { return s.nb1; });
        b2 = lanes([](const Filter& s) { return s.nb2; });
        a1 = lanes([](const Filter& s) { return s.na1; });
        a2 = lanes([](const Filter& s) { return s.na2; });
        const int c = ch;
        h.x1 = lanes([c](const Filter& s) { return s.x1[c]; });
        h.x2 = lanes([c](const Filter& s) { return s.x2[c]; });
        h.y1 = lanes([c](const Filter& s) { return s.y1[c]; });
        h.y2 = lanes([c](const Filter& s) { return s.y2[c]; });
    }
    ~FourSectionLanes() {
        for (int j = 0; j < 4; ++j) {
            Filter& f = *sections[j];
            f.x1[ch] = h.x1[j], f.x2[ch] = h.x2[j], f.y1[ch] = h.y1[j], f.y2[ch] = h.y2[j];
        }
    }

    // In place; step i reads sample i and gives sample i - 6 from the last lane.
    void process(float* x, int n) {
        constexpr int lag = 6;
        History s = h;
        V y1 = {0, 0, 0, 0}, y2 = {0, 0, 0, 0};  // every lane's output one and two steps back
        int i = 0;
        for (; i < lag; ++i) masked(i < n ? x[i] : 0.0f, i, n, s, y1, y2);
        for (; i < n; ++i) {
            V y;
            compute(x[i], s, y2, y);
            s.x2 = s.x1, s.x1 = inputs(x[i], y2), s.y2 = s.y1, s.y1 = y;
            y2 = y1, y1 = y;
            x[i - lag] = y[3];
        }
        for (; i < n + lag; ++i) {
            masked(0.0f, i, n, s, y1, y2);
            x[i - lag] = y1[3];
        }
        h = s;
    }

private:
    struct History {
        V x1, x2, y1, y2;
    };

    static inline V inputs(float sample, const V& y2) {
        const V in = {sample, 0, 0, 0};
#if defined(__clang__)
        return __builtin_shufflevector(y2, in, 4, 0, 1, 2);
#else
        return __builtin_shuffle(y2, in, M{4, 0, 1, 2});
#endif
    }

    inline void compute(float sample, const History& s, const V& y2, V& y) const {
        const V x = inputs(sample, y2);
        const V v = (((b0 * x + b1 * s.x1) + b2 * s.x2) - a1 * s.y1) - a2 * s.y2;
        // qwxFlush per lane: magnitudes below the limit (and zeros) become +0, NaN passes.
        const M bits = (M)v;
        const V magnitude = (V)(bits & M{0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff});
        const float l = qwxFlushLimit<float>::value;
        y = (V)(bits & ~(M)(magnitude < V{l, l, l, l}));
    }

    // A step at the ends of a block: lane j advances its history only while
    // 0 <= i - 2j < n; the other lanes' outputs are never read.
    inline void masked(float sample, int i, int n, History& s, V& y1, V& y2) const {
        V y;
        compute(sample, s, y2, y);
        M on;
        for (int j = 0; j < 4; ++j) on[j] = i - 2 * j >= 0 && i - 2 * j < n ? -1 : 0;
        const M off = ~on;
        const V x = inputs(sample, y2);
        s.x2 = (V)(((M)s.x1 & on) | ((M)s.x2 & off));
        s.x1 = (V)(((M)x & on) | ((M)s.x1 & off));
        s.y2 = (V)(((M)s.y1 & on) | ((M)s.y2 & off));
        s.y1 = (V)(((M)y & on) | ((M)s.y1 & off));
        y2 = y1, y1 = y;
    }

    Filter* const (&sections)[4];
    const int ch;
    V b0 = V(), b1 = V(), b2 = V(), a1 = V(), a2 = V();
    History h = {V(), V(), V(), V()};
};

}  // namespace

template <typename T, int k>
treblebooster<T, k>::treblebooster(qwxcGenericNative<T, k>* owner)
    : VlxModule<treblebooster<T, k>, PRESET_TREBLEBOOSTER, T, k>(owner) {
    this->OnSetPreset(nullptr, 0);
}

template <typename T, int k>
void treblebooster<T, k>::writeDefaults() {
    PRESET_TREBLEBOOSTER& p = this->preset;
    p.gain = p.cool = p.noiseControl = 5.0f;
}

template <typename T, int k>
void treblebooster<T, k>::applyParam(int id, float v) {
    switch (id) {
        case VLX_PARAM_STOMP_GAIN: {
            const float c = this->preset.cool;
            boostHighPass.setGain_in_DB(T(((16.0f + v) + v) + c));
            return;
        }
        // Cool moves the boost as well: 1 dB per unit.
        case VLX_PARAM_COOL:
            boostHighPass.setFreq(T(40.0f * v + 300.0f));
            coolShelf1.setDB(T((0.0f - v) * 0.75f));
            coolShelf2.setDB(T((0.0f - v) * 0.75f));
            this->resend(VLX_PARAM_STOMP_GAIN);
            return;
        case VLX_PARAM_NOISE_CONTROL: {
            const float e = (1.0f - 0.1f * v) * 3.0f;
            noiseLowPass.setFreq(T(float(400.0 * std::exp(double(e)))));
            return;
        }
        default: return;
    }
}

template <typename T, int k>
void treblebooster<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(boostHighPass, coolShelf1, coolShelf2, noiseLowPass);
    const T r = T(this->getSampleRate());
    boostHighPass.setupHP(r, 1000, T(0.5f));
    coolShelf1.setupHS(r, 10000, -8, T(0.7f));
    coolShelf2.setupHS(r, 10000, -8, T(0.7f));
    noiseLowPass.setupLP(r, 1000, T(0.7f));
    for (int id : {VLX_PARAM_STOMP_GAIN, VLX_PARAM_COOL, VLX_PARAM_NOISE_CONTROL}) this->resend(id);
}

template <typename T, int k>
void treblebooster<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    channelCount = std::min(channelCount, 2);
    if constexpr (std::is_same<Filter, FourSectionLanes::Filter>::value) {
        Filter* const sections[4] = {&boostHighPass, &coolShelf1, &coolShelf2, &noiseLowPass};
        for (int c = 0; c < channelCount; ++c) {
            FourSectionLanes lanes(sections, c);
            lanes.process(channels[c].data(), count);
        }
        return;
    }
    // Four doubles fill two registers of the base instruction set: the section cascade
    // runs them one after the other.
    for (int c = 0; c < channelCount; ++c) {
        T* x = channels[c].data();
        // The four sections in a pipeline of vector lanes.
        typedef typename qwxcSectionCascade<T, k>::Stage Stage;
        const Stage chain[4] = {{&boostHighPass, true}, {&coolShelf1, true}, {&coolShelf2, true}, {&noiseLowPass, true}};
        qwxcSectionCascade<T, k> cascade;
        cascade.load(chain, c);
        cascade.process(x, x, count);
        cascade.store(chain, c);
    }
}

template <typename T, int k>
qwxModulePanel* treblebooster<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) treblebooster_gui(editor, this, this->engine, position);
}

void treblebooster_register(qwxModuleCoreList& registry) { vlxRegisterModule<treblebooster>(registry); }

template class treblebooster<float, 0>;
template class treblebooster<double, 1>;
