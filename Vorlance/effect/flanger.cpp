#include "Vorlance/effect/flanger.h"

#include <new>
#include <type_traits>

#include "Vorlance/effect/ModulationPanels.h"
#include "qwxStorage/qwxMath.h"

// The second stage follows the first at these ratios.
static const float kSpeed2 = 2.71f, kDepth2 = 0.67f, kDelay2 = 0.39f, kFeedback2 = -0.85f;

template <typename T, int k>
flanger<T, k>::flanger(qwxcGenericNative<T, k>* owner) : Base(owner) {
    this->OnSetPreset(nullptr, 0);
}

template <typename T, int k>
void flanger<T, k>::writeDefaults() {
    CHORUS_SET& a = this->preset.chorusSet;
    a.speed = 0.1f;
    a.depth = 6.0f;
    a.feedback = 6.0f;
    a.delayMs = 5.0f;
    a.lengthMs = 200.0f;
    a.width = 9.0f;
    a.mix = 100.0f;
    a.coloring = 5.0f;
    const struct {
        float freq, Q;
        int type;
    } filters[3] = {{278.0f, 0.5f, GENFILTER_LS}, {1678.0f, 0.5f, GENFILTER_HS}, {5678.0f, 0.7f, GENFILTER_HS}};
    for (int j = 0; j < 3; ++j) {
        a.filter[j].freq = filters[j].freq;
        a.filter[j].dB = 0.0f;
        a.filter[j].Q = filters[j].Q;
        a.filter[j].gainDB = 0.0f;
        a.filter[j].type = filters[j].type;
    }
    a.toneStack.bass = 7.0f;
    a.toneStack.mid = 4.0f;
    a.toneStack.treble = 8.0f;
    a.toneStack.extra = 5.0f;
    a.toneStack.model = 1;
    this->preset.outputLevel = 0.0f;

    CHORUS_SET& b = this->preset.chorusSet2;
    b = a;
    b.speed = kSpeed2 * float(a.speed);
    b.depth = kDepth2 * float(a.depth);
    b.delayMs = kDelay2 * float(a.delayMs);
    b.feedback = kFeedback2 * float(a.feedback);
    b.mix = 45.0f;
    b.toneStack.bass = 2.0f;
    b.toneStack.mid = 10.0f;
    b.toneStack.treble = 5.0f;
    b.toneStack.model = 0;
}

// Both sets' fields are written first; every stage then reads its own set.
template <typename T, int k>
void flanger<T, k>::applyParam(int id, float v) {
    PRESET_FLANGER& p = this->preset;
    switch (id) {
        case VLX_PARAM_EFFECT_OUTPUT_LEVEL: outputGain = T(qwxDbToGain(v - 3.0f)); return;
        case VLX_PARAM_MOD_DELAY: p.chorusSet2.delayMs = kDelay2 * v; break;
        case VLX_PARAM_MOD_DEPTH: p.chorusSet2.depth = kDepth2 * v; break;
        default: break;
    }
    for (int c = 0; c < 2; ++c) {
        qwxcChorus<T, k>& a = stage1[c];
        qwxcChorus<T, k>& b = stage2[c];
        switch (id) {
            case VLX_PARAM_MOD_DELAY:
                a.setDelayMs(T(float(p.chorusSet.delayMs)));
                b.setDelayMs(T(float(p.chorusSet2.delayMs)));
                break;
            case VLX_PARAM_MOD_MIX: a.setMixPercent(T(float(p.chorusSet.mix))); break;
            case VLX_PARAM_MOD_MIX_2: b.setMixPercent(T(float(p.chorusSet2.mix))); break;
            case VLX_PARAM_MOD_FEEDBACK:
                a.setFeedbackLin10(T(float(p.chorusSet.feedback)));
                b.setFeedbackLin10(T(float(p.chorusSet2.feedback)));
                break;
            case VLX_PARAM_MOD_SPEED:
                a.setSpeedLin10(T(float(p.chorusSet.speed)));
                b.setSpeedLin10(T(float(p.chorusSet2.speed)));
                break;
            case VLX_PARAM_MOD_DEPTH:
                a.setDepthLin10(T(float(p.chorusSet.depth)));
                b.setDepthLin10(T(float(p.chorusSet2.depth)));
                break;
            case VLX_PARAM_MOD_WIDTH: a.setWidthLin10(T(float(p.chorusSet.width))); break;
            case VLX_PARAM_MOD_COLORING: a.setColoringLin10(T(float(p.chorusSet.coloring))); break;
            default: break;
        }
    }
}

// 142 and 143 keep the first stage's scaled values; a value written reads back as written.
template <typename T, int k>
int flanger<T, k>::OnParamToCore(int id, float f, int i, bool b) {
    CHORUS_SET& a = this->preset.chorusSet;
    CHORUS_SET& s = this->preset.chorusSet2;
    if (id == VLX_PARAM_MOD_FEEDBACK) {
        a.feedback = 0.9f * f;
        s.feedback = kFeedback2 * float(a.feedback);
    } else if (id == VLX_PARAM_MOD_SPEED) {
        a.speed = 0.2f * f;
        s.speed = kSpeed2 * float(a.speed);
    } else {
        return Base::OnParamToCore(id, f, i, b);
    }
    applyParam(id, 0.0f);
    return 1;
}

template <typename T, int k>
int flanger<T, k>::OnParamFromCore(int id, float& f, int& i, bool& b) {
    if (id == VLX_PARAM_MOD_FEEDBACK)
        f = float(this->preset.chorusSet.feedback) / 0.9f;
    else if (id == VLX_PARAM_MOD_SPEED)
        f = float(this->preset.chorusSet.speed) * 5.0f;
    else
        return Base::OnParamFromCore(id, f, i, b);
    return 1;
}

template <typename T, int k>
void flanger<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(stage1[0], stage1[1], stage2[0], stage2[1], lowPass);
    this->resend(VLX_PARAM_EFFECT_OUTPUT_LEVEL);
    const T rate = T(this->getSampleRate());
    for (int c = 0; c < 2; ++c) {
        stage1[c].setup(rate, &this->preset.chorusSet, c);
        stage2[c].setup(rate, &this->preset.chorusSet2, c);
    }
    lowPass.setupLP(rate, T(5500), T(0.5f));
}

// Single precision, tone stacks in vector lanes: the first stage's line over a
// piece, the second's read positions, then one pass in which the first tone stack,
// the second line and tone stack and the low pass each run a group of four samples
// behind the one before, so their chains overlap. Every value is worked out as the
// stage-at-a-time form does and in its order, so the bits are the same.
template <typename T, int k>
bool flanger<T, k>::runPipelined(T* x, int n, int c) {
    if constexpr (!std::is_same<T, float>::value) {
        return false;
    } else {
        typedef qwxcChorus<T, k> Stage;
        typedef typename Stage::ToneLanes Tone;
        typedef typename Tone::L L;
        typedef typename Tone::V V;
        Stage& a = stage1[c];
        Stage& b = stage2[c];
        if (a.length <= 0 || b.length <= 0 || !Tone::usable(a.toneStack) || !Tone::usable(b.toneStack)) return false;
        Tone tone1(a.toneStack), tone2(b.toneStack);
        enum { PIECE = Stage::Line::PIECE };
        float y1[PIECE];
        typename Stage::Line::Plan plan2;
        const float w1 = float(a.wetShare), w2 = float(b.wetShare), fb2 = float(b.feedbackCoef);
        const V keep1 = L::splat(1.0f - w1), wet1 = L::splat(w1), keep2 = L::splat(1.0f - w2), wet2 = L::splat(w2);
        const int count1 = tone1.count, count2 = tone2.count;
        auto low = lowPass.section(c);
        const T gain = outputGain;
        for (int at = 0; at < n; at += PIECE) {
            const int m = n - at < PIECE ? n - at : PIECE;
            T* s = x + at;
            typename Stage::Line l1 = a.line(), l2 = b.line();
            l1.run(s, y1, m);
            a.put(l1);
            l2.plan(m, plan2);
            b.put(l2);
            // Group g's first tone stack, group g-1's second line and tone stack and
            // group g-2's low pass in one turn: three chains that do not wait on each other.
            const int groups = m / 4;
            for (int g = 0; g < groups + 2; ++g) {
                if (g < groups) {
                    const int i = 4 * g;
                    V v[4];
                    for (int q = 0; q < 4; ++q) v[q] = tone1.firstLanes(L::splat(T(10) * T(y1[i + q])));
                    L::storeTo(s + i, L::loadFrom(s + i) * keep1 + Tone::sumLanes(v, count1) * wet1);
                }
                if (g >= 1 && g <= groups) {
                    const int i = 4 * (g - 1);
                    const V s1 = L::loadFrom(s + i);
                    float y2[4];
                    for (int q = 0; q < 4; ++q) y2[q] = l2.readWrite(plan2, i + q, s1[q], fb2);
                    V v[4];
                    for (int q = 0; q < 4; ++q) v[q] = tone2.firstLanes(L::splat(T(10) * T(y2[q])));
                    L::storeTo(s + i, s1 * keep2 + Tone::sumLanes(v, count2) * wet2);
                }
                if (g >= 2) {
                    const int i = 4 * (g - 2);
                    for (int q = 0; q < 4; ++q) s[i + q] = low(s[i + q]) * gain;
                }
            }
            for (int i = 4 * groups; i < m; ++i) {
                V v[4] = {tone1.firstLanes(L::splat(T(10) * T(y1[i])))};
                const float s1 = float(s[i]) * (1.0f - w1) + Tone::sumLanes(v, count1)[0] * w1;
                const float y2 = l2.readWrite(plan2, i, s1, fb2);
                v[0] = tone2.firstLanes(L::splat(T(10) * T(y2)));
                const float s2 = s1 * (1.0f - w2) + Tone::sumLanes(v, count2)[0] * w2;
                s[i] = low(s2) * gain;
            }
        }
        tone1.put(a.toneStack);
        tone2.put(b.toneStack);
        lowPass.put(low, c);
        return true;
    }
}

// A stage at a time over the block: each keeps its state close while it runs.
template <typename T, int k>
void flanger<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    if (channelCount > 2) channelCount = 2;
    for (int c = 0; c < channelCount; ++c) {
        T* s = channels[c].data();
        if (runPipelined(s, count, c)) continue;
        stage1[c].processBlock(s, count);
        stage2[c].processBlock(s, count);
        auto low = lowPass.section(c);
        const T gain = outputGain;
        for (int i = 0; i < count; ++i) s[i] = low(s[i]) * gain;
        lowPass.put(low, c);
    }
}

template <typename T, int k>
qwxModulePanel* flanger<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) flanger_gui(editor, this, this->engine, position);
}

void flanger_register(qwxModuleCoreList& registry) { vlxRegisterModule<flanger>(registry); }

template class flanger<float, 0>;
template class flanger<double, 1>;
