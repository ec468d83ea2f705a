#include "Vorlance/effect/flanger.h"

#include <new>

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

// A stage at a time over the block: each keeps its state close while it runs.
template <typename T, int k>
void flanger<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    if (channelCount > 2) channelCount = 2;
    for (int c = 0; c < channelCount; ++c) {
        T* s = channels[c].data();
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
