#include "Vorlance/effect/delay.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <wx/time.h>

#include "Vorlance/effect/DelayPanels.h"
#include "Vorlance/effect/vlxReverbSteps.h"
#include "effects/qwxcFilterLanes.h"
#include "effects/qwxcSkewedLanes.h"
#include "qwxEditor/qwxModulePanel.h"
#include "qwxStorage/qwxTargetClones.h"

namespace {

// 32 bytes: one AVX register, two SSE registers.
typedef float F8 __attribute__((vector_size(32)));
typedef qwxcFilterLanes<float> FloatLanes;

// Two groups of filter lanes as one of eight: the same operations as
// qwxcFilterLanes lane by lane.
typedef qwxcEightLanes<float> Lanes8;

__attribute__((always_inline)) inline void join8(const FloatLanes::V& a, const FloatLanes::V& b, F8& out) {
    std::memcpy(&out, &a, sizeof a);
    std::memcpy(reinterpret_cast<char*>(&out) + sizeof a, &b, sizeof b);
}
__attribute__((always_inline)) inline void split8(const F8& v, FloatLanes::V& a, FloatLanes::V& b) {
    std::memcpy(&a, &v, sizeof a);
    std::memcpy(&b, reinterpret_cast<const char*>(&v) + sizeof a, sizeof b);
}
__attribute__((always_inline)) inline void joinLanes(const FloatLanes* g, Lanes8& out) {
    join8(g[0].b0, g[1].b0, out.b0);
    join8(g[0].b1, g[1].b1, out.b1);
    join8(g[0].b2, g[1].b2, out.b2);
    join8(g[0].a1, g[1].a1, out.a1);
    join8(g[0].a2, g[1].a2, out.a2);
    join8(g[0].x1, g[1].x1, out.x1);
    join8(g[0].x2, g[1].x2, out.x2);
    join8(g[0].y1, g[1].y1, out.y1);
    join8(g[0].y2, g[1].y2, out.y2);
}
__attribute__((always_inline)) inline void splitLanes(const Lanes8& v, FloatLanes* g) {
    split8(v.x1, g[0].x1, g[1].x1);
    split8(v.x2, g[0].x2, g[1].x2);
    split8(v.y1, g[0].y1, g[1].y1);
    split8(v.y2, g[0].y2, g[1].y2);
}

// Five taps' two filters over m samples, two groups of four lanes as one of eight
// (tap i in lane i), the taps summed in their order from the direct one: as the
// four-lane loop in processSamples does, lane by lane.
VLX_CLONES void tapFilters5(FloatLanes* low, FloatLanes* high, const FloatLanes::V* gain, const float* const* tap,
                            int m, float* sum) {
    Lanes8 l, h;
    joinLanes(low, l);
    joinLanes(high, h);
    F8 g;
    join8(gain[0], gain[1], g);
    for (int j = 0; j < m; ++j) {
        const F8 t = {tap[0][j], tap[1][j], tap[2][j], tap[3][j], tap[4][j], 0.0f, 0.0f, 0.0f};
        F8 a, y;
        l.step(t * g, a);
        h.step(a, y);
        float s = 0.0f + y[0];
        for (int i = 1; i < 5; ++i) s += y[i];
        sum[j] = s;
    }
    splitLanes(l, low);
    splitLanes(h, high);
}

int64_t localMillis() { return wxGetLocalTimeMillis().GetValue(); }

// Entry i of the tap table: levels a quarter of the one before, low passes an
// octave lower, high passes half again higher.
void writeTapDefaults(PRESET_DELAY& p, int i) {
    static const float levels[5] = {1.0f, 0.25f, 0.0625f, 0.015625f, 0.00390625f};
    p.tapLevel[i] = levels[i];
    vlxSetFilter(p.tapLowPass[i], GENFILTER_LP, 16000.0f * float(std::pow(0.5, i)), 0.0f, 0.7f);
    vlxSetFilter(p.tapHighPass[i], GENFILTER_HP, 40.0f * float(std::pow(1.5, i)), 0.0f, 0.7f);
}

}  // namespace

int64_t (*g_vlxTapClock)() = &localMillis;

// Every entry starts with its default, so the entries a two-tap delay never uses
// still hold the four-tap values; a reset rewrites only the entries in use.
template <typename T, int k, int Taps>
delay_taps<T, k, Taps>::delay_taps(qwxcGenericNative<T, k>* owner) : Base(owner) {
    for (int i = 0; i < 5; ++i) writeTapDefaults(this->preset, i);
    this->OnSetPreset(nullptr, 0);
}

template <typename T, int k, int Taps>
void delay_taps<T, k, Taps>::writeDefaults() {
    PRESET_DELAY& p = this->preset;
    p.delayMs = 300.0f;
    p.feedback = 3.0f;
    p.depth = 1.5f;
    p.mix = 25.0f;
    for (int i = 0; i <= Taps; ++i) writeTapDefaults(p, i);
}

// A whole number of samples within the line: the time is limited to one second
// before the conversion.
template <typename T, int k, int Taps>
int delay_taps<T, k, Taps>::delaySamples(float ms) {
    return vlxMsToSamples(ms, 1000.0f, this->getSampleRate());
}

template <typename T, int k, int Taps>
void delay_taps<T, k, Taps>::applyParam(int id, float v) {
    switch (id) {
        case VLX_PARAM_MOD_MIX:
            wetGain = T(0.01f * v);
            dryGain = T(1.0f - 0.01f * v);
            break;
        case VLX_PARAM_MOD_FEEDBACK:
            // Beyond the knob's end the loop would only run away to infinity.
            feedbackGain = T(qwxLimit(0.1f * v, -1.0f, 1.0f));
            break;
        case VLX_PARAM_MOD_DEPTH:
            // The same depth the preparation hands the vibratos, so a knob move and a
            // loaded program sound alike.
            for (int l = 0; l < tapCount; ++l) vibratos[l].setDepth(T(v));
            break;
        case VLX_PARAM_DELAY_MS: {
            const int d = delaySamples(v);
            for (int l = 0; l < tapCount; ++l)
                for (int c = 0; c < 2; ++c) delayLines[c * 4 + l].setDelay(d);
            break;
        }
        default: break;
    }
}

template <typename T, int k, int Taps>
int delay_taps<T, k, Taps>::OnParamToCore(int id, float f, int i, bool b) {
    if (id == VLX_PARAM_TAP_TEMPO) {
        tap();
        return 1;
    }
    const int n = id - VLX_PARAM_TAP_DIRECT;
    if (n < 0 || n >= Taps || n > 3) return Base::OnParamToCore(id, f, i, b);
    this->preset.tapLevel[n] = 0.1f * f;
    tapGain[n] = T(qwxfield::sanitizeSilently(0.1f * f));
    return 1;
}

template <typename T, int k, int Taps>
int delay_taps<T, k, Taps>::OnParamFromCore(int id, float& f, int& i, bool& b) {
    if (id == VLX_PARAM_TAP_TEMPO) {
        b = true;
        return 1;
    }
    const int n = id - VLX_PARAM_TAP_DIRECT;
    if (n < 0 || n >= Taps || n > 3) return Base::OnParamFromCore(id, f, i, b);
    f = 10.0f * float(this->preset.tapLevel[n]);
    return 1;
}

// Each tap within a second of the one before moves the delay halfway to the measured
// interval. The first tap, one after a pause of a second or more, and one whose
// interval is not positive (the clock stepped back) only start the clock.
template <typename T, int k, int Taps>
void delay_taps<T, k, Taps>::tap() {
    const int64_t now = g_vlxTapClock();
    const int64_t interval = now - lastTapMillis;
    if (tapClockStarted && interval > 0 && interval < 1000) {
        const float next = (float(this->preset.delayMs) + float(interval)) * 0.5f;
        this->paramToCore(VLX_PARAM_DELAY_MS, next);
        if (this->panel) this->panel->reflectPresetOnGUI(true);
    }
    lastTapMillis = now;
    tapClockStarted = true;
}

template <typename T, int k, int Taps>
void delay_taps<T, k, Taps>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    for (auto& line : delayLines) this->rebuild(line);
    for (auto& v : vibratos) this->rebuild(v);
    for (int i = 0; i < 5; ++i) this->rebuild(lowPass[i], highPass[i]);
    PRESET_DELAY& p = this->preset;
    const float rate = this->getSampleRate();

    tapCount = Taps;
    feedbackSample[0] = feedbackSample[1] = 0;
    lastTapMillis = 0;
    tapClockStarted = false;
    this->resend(VLX_PARAM_MOD_FEEDBACK);
    this->resend(VLX_PARAM_MOD_MIX);

    for (int i = 0; i <= tapCount; ++i) {
        // The last tap has no parameter to bound it: every level keeps to 0..1 here.
        tapGain[i] = T(qwxLimit(float(p.tapLevel[i]), 0.0f, 1.0f));
        lowPass[i].samplerate = T(rate);
        lowPass[i].setAsPageOffers(&p.tapLowPass[i]);
        highPass[i].samplerate = T(rate);
        highPass[i].setAsPageOffers(&p.tapHighPass[i]);
    }
    const int d = delaySamples(float(p.delayMs));
    for (int l = 0; l < tapCount; ++l) {
        for (int c = 0; c < 2; ++c) {
            delayLines[c * 4 + l].setLength(int(rate));
            delayLines[c * 4 + l].setDelay(d);
        }
        VIBRATO_SET set;
        set.speed = 1.2f + 0.071f * float(tapCount);
        set.depth = p.depth.raw();
        set.delay = 0.0f;
        set.tube = false;
        vibratos[l].setup(T(rate), set);
    }
}

template <typename T, int k, int Taps>
void delay_taps<T, k, Taps>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    if (channelCount > 2) channelCount = 2;
    const T spread = T(qwxLimit(float(this->preset.depth) * 0.5f, 0.0f, 1.0f));
    for (int l = 0; l < tapCount; ++l)
        if (vibratos[l].channels != channelCount) vibratos[l].restart(channelCount, spread);

    // Pieces no longer than the shortest line's delay: within one, every line's
    // outputs are known before its inputs, so each stage runs over the whole piece.
    enum { PIECE = 256 };
    typedef qwxcFilterLanes<T> Lanes;
    enum { W = Lanes::N, kGroups = (Taps + W) / W };
    T tap[5][PIECE];
    T sum[PIECE];
    for (int c = 0; c < channelCount; ++c) {
        T* s = channels[c].data();
        int most = PIECE;
        for (int l = 0; l < tapCount; ++l) most = std::min(most, delayLines[c * 4 + l].lag());
        if (most < 1) return;
        for (int at = 0; at < count; at += most) {
            const int m = std::min(most, count - at);
            const T* x = s + at;
            for (int l = 0; l < tapCount; ++l) delayLines[c * 4 + l].readBlock(tap[l + 1], m);
            for (int l = 1; l < tapCount; ++l) delayLines[c * 4 + l].writeBlock(tap[l], m);
            qwxcVibrato<T, k>* vib[Taps];
            T* delayed[Taps];
            for (int l = 0; l < Taps; ++l) {
                vib[l] = &vibratos[l];
                delayed[l] = tap[l + 1];
            }
            qwxcVibrato<T, k>::template processBlocks<Taps>(vib, delayed, m, c);
            T* last = tap[tapCount];
            const T g = feedbackGain;
            T fed = feedbackSample[c];
            for (int i = 0; i < m; ++i) {
                tap[0][i] = x[i] + fed;
                fed = last[i] *= g;
            }
            feedbackSample[c] = fed;
            delayLines[c * 4].writeBlock(tap[0], m);

            // Every tap's two filters side by side, one tap a lane; the taps are
            // summed in their order, the direct one first.
            Lanes low[kGroups], high[kGroups];
            typename Lanes::V gain[kGroups] = {};
            const qwxcGenfilter<T, k>* lows[kGroups * W];
            const qwxcGenfilter<T, k>* highs[kGroups * W];
            for (int i = 0; i <= tapCount; ++i) {
                lows[i] = &lowPass[i];
                highs[i] = &highPass[i];
                gain[i / W][i % W] = tapGain[i];
            }
            for (int q = 0; q < kGroups; ++q) {
                const int lanesHere = std::min(int(W), tapCount + 1 - q * W);
                low[q].loadAll(lows + q * W, lanesHere, c);
                high[q].loadAll(highs + q * W, lanesHere, c);
            }
            if constexpr (std::is_same<T, float>::value && Taps == 4) {
                const float* const rows[5] = {tap[0], tap[1], tap[2], tap[3], tap[4]};
                tapFilters5(low, high, gain, rows, m, sum);
            } else {
                for (int j = 0; j < m; ++j) {
                    typename Lanes::V h[kGroups];
                    for (int q = 0; q < kGroups; ++q) {
                        typename Lanes::V t = {};
                        for (int i = 0; i < W && q * W + i <= Taps; ++i) t[i] = tap[q * W + i][j];
                        h[q] = high[q](low[q](t * gain[q]));
                    }
                    T a = T(0) + h[0][0];
                    for (int i = 1; i <= Taps; ++i) a += h[i / W][i % W];
                    sum[j] = a;
                }
            }
            for (int i = 0; i <= tapCount; ++i) {
                low[i / W].put(i % W, lowPass[i], c);
                high[i / W].put(i % W, highPass[i], c);
            }
            T* y = s + at;
            for (int j = 0; j < m; ++j) y[j] = y[j] * dryGain + sum[j] * wetGain;
        }
    }
}

// The last tap's filters are not listed: that tap is the one fed back.
template <typename T, int k, int Taps>
int delay_taps<T, k, Taps>::setupTweakableList(tweakModuleDialog* d) {
    static const char* const labels[4][2] = {{"Direct tap filter (1st)", "Direct tap filter (2nd)"},
                                             {"Tap 1 filter (1st)", "Tap 1 filter (2nd)"},
                                             {"Tap 2 filter (1st)", "Tap 2 filter (2nd)"},
                                             {"Tap 3 filter (1st)", "Tap 3 filter (2nd)"}};
    for (int i = 0; i < 4 && i < Taps; ++i) {
        d->addTweak(&this->preset.tapLowPass[i], &lowPass[i], 1, labels[i][0], 0);
        d->addTweak(&this->preset.tapHighPass[i], &highPass[i], 1, labels[i][1], 0);
        d->currentColumn++;
    }
    return 1;
}

template <typename T, int k, int Taps>
qwxModulePanel* delay_taps<T, k, Taps>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    if (Taps == 2) return new (std::nothrow) delay2_gui(editor, this, this->engine, position);
    return new (std::nothrow) delay_gui(editor, this, this->engine, position);
}

void delay_register(qwxModuleCoreList& registry) { vlxRegisterModule<delay>(registry); }
void delay2_register(qwxModuleCoreList& registry) { vlxRegisterModule<delay2>(registry); }

template class delay_taps<float, 0, 4>;
template class delay_taps<double, 1, 4>;
template class delay_taps<float, 0, 2>;
template class delay_taps<double, 1, 2>;
