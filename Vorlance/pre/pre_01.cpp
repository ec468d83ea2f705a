#include "Vorlance/pre/pre_01.h"

#include <new>

#include "Vorlance/pre/PreampPanels.h"

template <typename T, int k>
pre_01<T, k>::pre_01(qwxcGenericNative<T, k>* owner) : VlxPreamp<pre_01<T, k>, PRESET_PRE_01, T, k>(owner) {
    this->OnSetPreset(nullptr, 0);
}

// ---- Record and parameters.

template <typename T, int k>
void pre_01<T, k>::writeDefaults() {
    PRESET_PRE_01& p = this->preset;
    p.gain = 3.0f;
    p.outputLevel = 0.0f;
    for (GENFILTER_SET* f : {&p.preShape, &p.post}) {
        *f = GENFILTER_SET();
        f->type = GENFILTER_EQ;
        f->freq = 1445.0f;
        f->Q = 0.7f;
        f->gainDB = 0.0f;
    }
    p.preShape.dB = 6.0f;
    p.post.dB = -6.0f;
    std::memset(static_cast<void*>(&p.tonestack), 0, sizeof p.tonestack);
    p.tonestack.bass = p.tonestack.mid = p.tonestack.treble = 5.0f;
    p.tonestack.model = 0;

    using Tube = qwxcTube3<T, k>;
    for (TUBE_SET* t : {&p.triode1, &p.triode2, &p.triode3}) {
        Tube::loadTemplate(1, *t);
        t->clipSoftness = 1.0f;
    }
    TUBE_SET& a = p.triode1;
    a.vpp = 175.0f, a.clipLimit = 1.0f, a.rk = 4.0f, a.ck = 25.0f, a.plateLoad = 47.0f, a.attenuationDb = -9.0f;
    TUBE_SET& b = p.triode2;
    b.vpp = 375.0f, b.clipLimit = 5.0f, b.ck = 10.0f, b.plateLoad = 67.0f, b.rg = 2.0f, b.attenuationDb = -8.0f;
    TUBE_SET& c = p.triode3;
    c.vpp = 375.0f, c.clipLimit = 1.0f, c.plateLoad = 68.0f, c.rg = 2.0f, c.cathodeUnbypassed = true;
}

template <typename T, int k>
void pre_01<T, k>::applyParam(int id, float v) {
    if (this->applyFamilyParam(id, v)) return;
    if (id != VLX_PARAM_PREAMP_GAIN) return;
    gainSplit.setCoeff(T(v) * T(0.1f));
    this->levelAgain();
}

// ---- Set-up.

template <typename T, int k>
void pre_01<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(preShapeFilter, postFilter, this->toneStack, tube1, tube2, tube3, gainSplit);
    PRESET_PRE_01& p = this->preset;
    const float r = this->getSampleRate();
    preamp::brightVolume(gainSplit, r, 1e-10f, float(p.gain));
    this->resend(VLX_PARAM_PREAMP_GAIN);
    this->resend(VLX_PARAM_PREAMP_OUTPUT_LEVEL);
    this->toneStack.setup(T(r), &p.tonestack);
    tube1.setup(r, &p.triode1);
    tube2.setup(r, &p.triode2);
    tube3.setup(r, &p.triode3);
    preShapeFilter.setSamplerate(T(r));
    preShapeFilter.setAsPageOffers(&p.preShape);
    postFilter.setSamplerate(T(r));
    postFilter.setAsPageOffers(&p.post);
}

// ---- Signal chain.

template <typename T, int k>
void pre_01<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    if (channelCount > 2) channelCount = 2;
    for (int c = 0; c < channelCount; ++c) {
        T* s = channels[c].data();
        for (int n = 0; n < count; ++n) {
            const T b = preShapeFilter.inline_process_2nd_denorm(T(0.25f) * s[n], c);
            const T t1 = tube1.process_triode(b, T(1), c);
            const T g = qwxFlush(gainSplit.inline_process_treblegain(t1, c));
            const T t3 = tube3.process_triode(tube2.process_triode(g, T(1), c), T(1), c);
            const T y = postFilter.inline_process_2nd_denorm(this->toneStack.inline_process(t3, c), c);
            s[n] = y * this->outputGain;
        }
    }
}

// ---- Components for the tweak dialog.

template <typename T, int k>
int pre_01<T, k>::setupTweakableList(tweakModuleDialog* d) {
    PRESET_PRE_01& p = this->preset;
    using namespace preamp;
    d->addTweak(&p.preShape, &preShapeFilter, 1, "Pre-shape filter", 22);
    nextColumn(d);
    arrow(d);
    triode(d, &p.triode1, "Triode", &tube1);
    arrow(d);
    picture(d, "tweak_gain.png");
    arrow(d);
    triode(d, &p.triode2, "Triode", &tube2);
    triode(d, &p.triode3, "Triode", &tube3);
    arrow(d);
    tonestack(d, &p.tonestack);
    d->addTweak(&p.post, &postFilter, 1, "Post filter", 0);
    nextColumn(d);
    arrow(d);
    return 1;
}

template <typename T, int k>
qwxModulePanel* pre_01<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) pre_01_gui(editor, this, this->engine, position);
}

void pre_01_register(qwxModuleCoreList& registry) { vlxRegisterModule<pre_01>(registry); }

template class pre_01<float, 0>;
template class pre_01<double, 1>;
