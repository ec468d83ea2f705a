/*
 * Runs a preamp whose input triode feeds two parallel paths, one through two more triodes and one
 * through two diode clippers, summed ahead of the tone stack. The preset record holds the
 * settings, and OnPrepare turns them into live filters, tubes and diodes at the current sample
 * rate. applyParam keeps the two gain coefficients in step with their knobs, and processSamples
 * reads only the live objects and coefficients. OnPrepare therefore has to run before audio does,
 * and again after a rate change.
 */
#include "Vorlance/pre/pre_02.h"

#include <new>

#include "Vorlance/pre/PreampPanels.h"

namespace {

// Fills every field it names, with gainDB fixed at 0; the shelf's boost goes into dB instead, as
// in the 8 dB at 245 Hz of postShapeB1.
void shape(GENFILTER_SET& f, float freq, float dB, float Q, int type) {
    f.freq = freq;
    f.dB = dB;
    f.Q = Q;
    f.gainDB = 0.0f;
    f.type = type;
}

// The types whose set-up computes no first-order section.
bool biquadOnly(int type) { return type == GENFILTER_EQ || type == GENFILTER_NOTCH || type == GENFILTER_BP; }

}  // namespace

template <typename T, int k>
pre_02<T, k>::pre_02(qwxcGenericNative<T, k>* owner) : VlxPreamp<pre_02<T, k>, PRESET_PRE_02, T, k>(owner) {
    // Called from this body and not from the base, because only here are the filters, tubes,
    // diodes and coefficients of this class constructed.
    this->OnSetPreset(nullptr, 0);
}

// ---- Record and parameters.

template <typename T, int k>
void pre_02<T, k>::writeDefaults() {
    PRESET_PRE_02& p = this->preset;
    p.gain1 = 6.0f;
    p.gain2 = 0.5f;
    p.outputLevel = 0.0f;
    p.tonestack.bass = p.tonestack.mid = p.tonestack.treble = 5.0f;
    p.tonestack.model = 1;

    using Tube = qwxcTube3<T, k>;
    // Each template is loaded before the single fields are set; the other way round it would
    // overwrite them.
    Tube::loadTemplate(1, p.inputStage);
    p.inputStage.attenuationDb = -12.0f;
    Tube::loadTemplate(5, p.gainStage1);
    TUBE_SET& a = p.gainStage1;
    a.clipLimit = 1.0f, a.clipSoftness = 0.1f, a.rg = 2.0f, a.attenuationDb = -8.0f;
    Tube::loadTemplate(5, p.gainStage2);
    TUBE_SET& b = p.gainStage2;
    b.vpp = 430.0f, b.clipSoftness = 1.0f, b.rg = 2.0f, b.attenuationDb = -24.0f;

    shape(p.preShapeA, 145, 0, 0.7f, GENFILTER_HP);
    shape(p.preShapeB, 445, 0, 0.5f, GENFILTER_HP);
    shape(p.spareFilter, 245, 0, 0.7f, GENFILTER_HP);
    shape(p.postShapeA, 5645, 0, 0.7f, GENFILTER_LP);
    shape(p.postShapeB2, 5745, 0, 0.7f, GENFILTER_LP);
    shape(p.postShapeB1, 245, 8, 0.5f, GENFILTER_LS);
}

// The taper is held to the knob's travel before its logarithm (from 12 on it has
// no value); the compensation keeps the sanitised value.
template <typename T, int k>
void pre_02<T, k>::applyParam(int id, float v) {
    // Ids that the family handles end here; of the rest only the two gains matter to this module.
    if (this->applyFamilyParam(id, v)) return;
    if (id != VLX_PARAM_GAIN_1 && id != VLX_PARAM_GAIN_2) return;
    // A knob at 7 gives 0.7; 12 is held at 10 and gives 1, and -3 gives 0.
    const T position = T(v < 0 ? 0.0f : v > 10 ? 10.0f : v) / T(10);
    (id == VLX_PARAM_GAIN_1 ? gain1Coeff : gain2Coeff) = Filter::getLogA(position);
    // levelDb is computed from both gains, so a change of either one calls for a new level.
    this->levelAgain();
}

// ---- Set-up.

template <typename T, int k>
void pre_02<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    // Comes before every setup call below, so that the settings land in the rebuilt objects and
    // are not lost with the old ones.
    this->rebuild(preShapeAFilter, postShapeAFilter, postShapeB2Filter, preShapeBFilter, postShapeB1Filter, inputTube,
                  gainTube1, gainTube2, secondDiode, firstDiode, this->toneStack);
    PRESET_PRE_02& p = this->preset;
    const float r = this->getSampleRate();
    // Nothing else in this method sets the gain coefficients; they reach applyParam again through
    // these resends.
    for (int id : {VLX_PARAM_GAIN_1, VLX_PARAM_GAIN_2, VLX_PARAM_PREAMP_OUTPUT_LEVEL}) this->resend(id);
    this->toneStack.setup(T(r), &p.tonestack);
    const std::pair<Filter*, GENFILTER_SET*> filters[] = {{&preShapeAFilter, &p.preShapeA},
                                                          {&preShapeBFilter, &p.preShapeB},
                                                          {&postShapeAFilter, &p.postShapeA},
                                                          {&postShapeB2Filter, &p.postShapeB2},
                                                          {&postShapeB1Filter, &p.postShapeB1}};
    // The rate goes in before the record, since filter coefficients depend on both.
    for (const auto& [filter, record] : filters) {
        filter->setSamplerate(T(r));
        filter->setAsPageOffers(record);
    }
    inputTube.setup(r, &p.inputStage);
    gainTube1.setup(r, &p.gainStage1);
    gainTube2.setup(r, &p.gainStage2);
    // One local record serves both clippers, so secondDiode has to be set up from template 7
    // before template 6 replaces it.
    DIODE_SET d;
    qwxcDiode<T, k>::loadTemplate(7, d);
    secondDiode.setup(T(r), &d, true);
    qwxcDiode<T, k>::loadTemplate(6, d);
    firstDiode.setup(T(r), &d, true);
}

// ---- Signal chain.

template <typename T, int k>
void pre_02<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    // Channels past the second are left as they came in.
    if (channelCount > 2) channelCount = 2;
    const T bias = T(0.4f);
    // The gain path's pre-shape filter runs its biquad for the types that have no
    // first-order form, so an edit on its page is heard; read from the live filter,
    // which the page retunes between blocks.
    const bool preShapeABiquad = biquadOnly(preShapeAFilter.type);
    // One channel runs through the whole block before the next begins; c picks the state that
    // belongs to it in the filters and tubes.
    for (int c = 0; c < channelCount; ++c) {
        T* s = channels[c].data();
        for (int n = 0; n < count; ++n) {
            const T t = inputTube.process_triode(qwxFlush(s[n] * T(8)), T(1), c);
            // Both paths start from the same triode output with very different scaling: 0.3 here
            // against 10 on the diode path.
            const T a = gain1Coeff * t * T(0.3f);
            const T b = t * gain2Coeff * T(10);

            T a1 = preShapeABiquad ? preShapeAFilter.inline_process_2nd_denorm(a, c)
                                   : preShapeAFilter.inline_process_1st_denorm(a, c);
            a1 = gainTube2.process_triode(gainTube1.process_triode(a1, T(1), c), T(1), c);
            const T a4 = postShapeAFilter.inline_process_2nd_denorm(a1, c);

            const T b1 = preShapeBFilter.inline_process_2nd_denorm(b, c);
            // The inner clipper runs first. The bias shifts the signal before the clip and is
            // taken off after it, so a clipper limiting at plus and minus L yields L - 0.4 on one
            // side and -L - 0.4 on the other, while the second clipper works without a bias.
            const T b3 = secondDiode.clip(firstDiode.clip(b1 + bias) - bias);
            const T b5 = postShapeB2Filter.inline_process_2nd_denorm(postShapeB1Filter.inline_process_2nd_denorm(b3, c), c);

            // The gain path is scaled by 0.3 once more at the merge, and the output gain comes
            // after the tone stack so that it does not change the tone.
            s[n] = this->toneStack.inline_process(a4 * T(0.3f) + b5, c) * this->outputGain;
        }
    }
}

// ---- Components for the tweak dialog.

template <typename T, int k>
int pre_02<T, k>::setupTweakableList(tweakModuleDialog* d) {
    PRESET_PRE_02& p = this->preset;
    using namespace preamp;
    triode(d, &p.inputStage, "Input stage", &inputTube);
    arrow(d);
    // The first filter of each path shares a column, since the paths run side by side from here to
    // the merge.
    d->addTweak(&p.preShapeA, &preShapeAFilter, 1, "Pre shape filter", 0);
    d->addTweak(&p.preShapeB, &preShapeBFilter, 1, "Pre shape filter", 0);
    nextColumn(d);
    d->addTweak(&p.gainStage1, "Gain stage", &gainTube1, 0, 0);
    d->addTweak("tweak_diode.png", "Diode clipping circuit", -1, -1);
    nextColumn(d);
    d->addTweak(&p.gainStage2, "Gain stage", &gainTube2, 0, 0);
    d->addTweak(&p.postShapeB1, &postShapeB1Filter, 1, "Post shape filter", 0);
    nextColumn(d);
    d->addTweak(&p.postShapeA, &postShapeAFilter, 1, "Post shape filter", 0);
    d->addTweak(&p.postShapeB2, &postShapeB2Filter, 1, "Post shape filter", 0);
    nextColumn(d);
    d->addTweak("tweak_add_2.png", "Signal merge", -1, -1);
    nextColumn(d);
    tonestack(d, &p.tonestack);
    arrow(d);
    return 1;
}

template <typename T, int k>
qwxModulePanel* pre_02<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    // A failed allocation returns null and does not throw, so the caller has to cope with a null
    // panel.
    return new (std::nothrow) pre_02_gui(editor, this, this->engine, position);
}

void pre_02_register(qwxModuleCoreList& registry) { vlxRegisterModule<pre_02>(registry); }

template class pre_02<float, 0>;
template class pre_02<double, 1>;
