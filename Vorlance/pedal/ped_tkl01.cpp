/*
 * Runs the input through three triode stages, a transformer and a tone stack, with filters before,
 * between and after them, and blends the result with the dry signal. writeDefaults fills the
 * record, OnPrepare builds the parts from it and resends the parameters, and applyParam keeps the
 * derived gains and corners up to date. processSamples works in place and relies on those derived
 * values, so a part that is set up again needs its parameters sent again.
 */
#include "Vorlance/pedal/ped_tkl01.h"

#include <algorithm>
#include <new>

#include "Vorlance/amp/AmpShared.h"
#include "Vorlance/pedal/PedalPanels.h"

namespace {

// The template fills the whole set first and the three fields are set after it; the other way
// round the template could overwrite them.
template <typename T, int k>
void tubeDefaults(TUBE_SET& t, int type, float attenuationDb) {
    qwxcTube3<T, k>::loadTemplate(type, t);
    t.vpp = 50.0f;
    t.clipSoftness = 1.0f;
    t.attenuationDb = attenuationDb;
}

void spareDefaults(PED_SPARE_BLOCK& b, float a, float second, int n) {
    b.a = a;
    b.b = second;
    b.n = n;
}

}  // namespace

template <typename T, int k>
ped_tkl01<T, k>::ped_tkl01(qwxcGenericNative<T, k>* owner)
    : VlxModule<ped_tkl01<T, k>, PRESET_PED_TKL01, T, k>(owner) {
    this->OnSetPreset(nullptr, 0);
}

// ---- Record and parameters.

template <typename T, int k>
void ped_tkl01<T, k>::writeDefaults() {
    PRESET_PED_TKL01& p = this->preset;
    pedal::setFilter(p.filterSet1, 723, 0, 0.5f, 0, 5);
    p.gain = 3.0f;
    pedal::setFilter(p.filterSet2, 2323, 0, 0.25f, 0, 1);
    pedal::setFilter(p.filterSet3, 5, 0, 0.5f, 0, 5);
    pedal::setFilter(p.postFilterSet, 2340, 4, 0.25f, 0, 1);
    p.tonestackSet.bass = p.tonestackSet.mid = p.tonestackSet.treble = 5.0f;
    p.tonestackSet.model = 3;
    p.level = 0.0f;
    spareDefaults(p.spareBlockA, 1.5f, 0.5f, 2);
    spareDefaults(p.spareBlockB, 4.5f, 0.5f, 0);
    // Muffler 2 drives the transformer at 0.3 of the signal.
    p.muffler = 2.0f;
    p.cool = 0.5f;
    // The three tubes differ in attenuation, and the last one also in template type.
    tubeDefaults<T, k>(p.inputTubeSet, 2, -6.0f);
    tubeDefaults<T, k>(p.distortionTubeSet1, 2, -3.0f);
    tubeDefaults<T, k>(p.distortionTubeSet2, 1, -7.0f);
    spareDefaults(p.spareBlockC, 0.0f, 0.5f, 1);
    p.mix = 100.0f;
}

// Gain is held to 0..10 and Muffler to 0 or more where they retune: past those the
// drive low passes would fall to 0 Hz and the transformer's make-up grow without
// bound. The record keeps what was sent.
template <typename T, int k>
void ped_tkl01<T, k>::applyParam(int id, float v) {
    switch (id) {
        case VLX_PARAM_PEDAL_GAIN: {
            // Gain 3 puts both low passes at 7750 Hz and Gain 10 at 6000 Hz, so more gain also
            // means a darker sound. Unclamped, a value of 34 would bring the corner to 0 Hz.
            const float g = std::min(std::max(v, 0.0f), 10.0f);
            gainCoeff = T(0.1f * g);
            const float corner = 8500.0f - 250.0f * g;
            driveLowPassA.setFreq(T(corner));
            driveLowPassB.setFreq(T(corner));
            filter2.setDB(T(0.5f * g));
            this->resend(VLX_PARAM_MUFFLER);
            return;
        }
        // Level 0 dB gives a factor of 0.1.
        case VLX_PARAM_PEDAL_VOLUME: levelGain = T(qwxDbToGain(v - 20.0f)); return;
        case VLX_PARAM_MUFFLER: {
            const float m = std::max(v, 0.0f);
            // The two factors multiply to 1, so Muffler changes how hard the transformer is driven
            // and not the plain level: 0 gives 0.1 and 10, 9 gives 1 and 1. Without the lower
            // limit, -1 would divide by zero.
            mufflerDrive = T((m + 1.0f) * 0.1f);
            mufflerMakeup = T(1) / mufflerDrive;
            return;
        }
        case VLX_PARAM_COOL:
            // One knob moves three filters by fixed ratios. Cool 0.5 gives the peak 0.75 dB with a
            // gain of -0.5 dB, the shelf ahead of the tubes +0.25 dB and the shelf after the tone
            // stack -0.125 dB.
            coolPeak.setDB(T(1.5f * v));
            coolPeak.setGain_in_DB(T(-v));
            coolShelfLow.setDB(T(0.5f * v));
            coolShelfHigh.setDB(T(-0.25f * v));
            return;
        case VLX_PARAM_PEDAL_BASS: tonestack.setBassLin10(T(v)); return;
        case VLX_PARAM_PEDAL_MID: tonestack.setMidLin10(T(v)); return;
        case VLX_PARAM_PEDAL_TREBLE: tonestack.setTrebleLin10(T(v)); return;
        case VLX_PARAM_PEDAL_MIX: pedal::mixShares(v, wetGain, dryGain); return;
        default: return;
    }
}

// ---- Set-up.

template <typename T, int k>
void ped_tkl01<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    // A part added to the class has to join this list as well as the set-up below.
    this->rebuild(tonestack, driveLowPassA, interstageLowPass, driveLowPassB, inputTube, distortionTube1,
                  distortionTube2, coolPeak, coolShelfLow, coolShelfHigh, transformer, filter1, filter2, filter3,
                  postFilter);
    PRESET_PED_TKL01& p = this->preset;
    const float sr = this->getSampleRate();
    const std::pair<Filter*, GENFILTER_SET*> unheard[] = {
        {&filter1, &p.filterSet1}, {&filter2, &p.filterSet2}, {&filter3, &p.filterSet3}, {&postFilter, &p.postFilterSet}};
    for (const auto& [f, record] : unheard) {
        f->setSamplerate(T(sr));
        f->setAsPageOffers(record);
    }
    // The 1000 Hz given to both drive low passes lasts only until Gain is resent further down. The
    // interstage low pass stays at 5000 Hz.
    driveLowPassA.setupLP(T(sr), 1000, T(0.5f));
    interstageLowPass.setupLP(T(sr), 5000, T(0.5f));
    driveLowPassB.setupLP(T(sr), 1000, T(0.5f));
    // The tubes take their whole setting from the record; no parameter in applyParam changes them.
    inputTube.setup(sr, &p.inputTubeSet);
    distortionTube1.setup(sr, &p.distortionTubeSet1);
    distortionTube2.setup(sr, &p.distortionTubeSet2);
    coolPeak.setupEQ(T(sr), 550, 0, T(0.35f));
    coolShelfLow.setupHS(T(sr), 850, 0, T(0.5f));
    coolShelfHigh.setupHS(T(sr), 2500, 0, T(0.5f));
    // Sent after the filters are set up, because that puts the Cool filters at 0 dB and the drive
    // low passes at 1000 Hz. The tone knobs are not in the list, as tonestack.setup gets the
    // record that holds them.
    for (int id : {VLX_PARAM_PEDAL_GAIN, VLX_PARAM_PEDAL_VOLUME, VLX_PARAM_MUFFLER, VLX_PARAM_COOL, VLX_PARAM_PEDAL_MIX})
        this->resend(id);
    tonestack.setup(T(sr), &p.tonestackSet);
    TRANSFORMER_SET t;
    qwxcTransformer<T, k>::loadTemplate(1, t);
    transformer.setup(T(sr), &t, false, 1.0f);
}

// ---- Signal chain.

template <typename T, int k>
void ped_tkl01<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    channelCount = std::min(channelCount, 2);
    // Worked out once per block and at most 0.3. At Gain 0 it is 0, so the distortion tubes
    // receive silence and only the dry share carries the input.
    const T drive = gainCoeff * T(0.3f);
    for (int c = 0; c < channelCount; ++c) {
        T* x = channels[c].data();
        for (int n = 0; n < count; ++n) {
            // Kept for the dry share, since x[n] is overwritten at the end.
            const T x0 = x[n];
            T s = driveLowPassA.inline_process_2nd_denorm(x0, c);
            s = coolShelfLow.inline_process_1st_denorm(s, c);
            s = coolPeak.inline_process_2nd_denorm(s, c);
            s = inputTube.process_triode(s, 1, c);
            // Gain acts here, between the input tube and the distortion tubes, so the input tube's
            // own colour does not depend on this factor.
            s = qwxFlush(s * drive);
            s = distortionTube1.process_triode(s, 1, c);
            s = interstageLowPass.inline_process_2nd_denorm(s, c);
            s = distortionTube2.process_triode(s, 1, c);
            s = driveLowPassB.inline_process_2nd_denorm(s, c);
            T unused = 0;
            // Scaled down going in and back up coming out, so that only the transformer's response
            // to level changes.
            s = transformer.process(s * mufflerDrive, c, 1, unused) * mufflerMakeup;
            s = tonestack.inline_process(s, c);
            s = coolShelfHigh.inline_process_1st_denorm(s, c);
            // The dry share is subtracted, where the other two modules add it. The sign matters
            // whenever both paths are heard: turning it, or inverting a stage in the wet path,
            // changes what adds and what cancels. At Mix 50 the sum is 0.15 times the wet signal
            // minus 5 times the input.
            x[n] = (s * wetGain * T(0.3f) - x0 * dryGain * T(10)) * levelGain;
        }
    }
}

// ---- Components for the tweak dialog.

template <typename T, int k>
int ped_tkl01<T, k>::setupTweakableList(tweakModuleDialog* d) {
    PRESET_PED_TKL01& p = this->preset;
    // The page lays the parts out from left to right in signal order, and currentColumn has to be
    // moved on by hand after an entry.
    d->addTweak(&p.inputTubeSet, "Input stage tube", &inputTube, 0, 0);
    d->currentColumn++;
    // Pictures only, with no record behind them; they show where Gain sits between the first two
    // tubes.
    for (const char* picture : {"tweak_arrow_right.png", "tweak_gain.png", "tweak_arrow_right.png"}) {
        d->addTweak(picture, nullptr, -1, -1);
        d->currentColumn++;
    }
    d->addTweak(&p.distortionTubeSet1, "Distortion stage tube", &distortionTube1, 0, 0);
    d->currentColumn++;
    d->addTweak(&p.distortionTubeSet2, "Distortion stage tube", &distortionTube2, 0, 0);
    d->currentColumn++;
    ampshared::tonestackBetweenArrows(d, &p.tonestackSet);
    // The section built from the record the page edits.
    d->addTweak(&p.postFilterSet, &postFilter, 1, "Post filter", 0);
    d->currentColumn++;
    return 1;
}

template <typename T, int k>
qwxModulePanel* ped_tkl01<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    // Gives null when memory runs out, without throwing.
    return new (std::nothrow) ped_tkl01_gui(editor, this, this->engine, position);
}

void ped_tkl01_register(qwxModuleCoreList& registry) { vlxRegisterModule<ped_tkl01>(registry); }

// These must match the extern declarations for the class, or code using another combination will
// not link.
template class ped_tkl01<float, 0>;
template class ped_tkl01<double, 1>;
