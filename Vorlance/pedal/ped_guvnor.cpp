/*
 * Turns a preset record into an overdrive and runs it in place on up to two channels. OnPrepare
 * rebuilds the parts for the sample rate, sets them from the record and then resends the
 * parameters whose effect is computed. applyParam turns a knob value into gains and filter
 * corners, and processSamples reads those for each sample. Filter state is kept per channel, so
 * the channel index goes into every stage.
 */
#include "Vorlance/pedal/ped_guvnor.h"

#include <algorithm>
#include <new>

#include "Vorlance/amp/AmpShared.h"
#include "Vorlance/pedal/PedalPanels.h"

namespace {

// Gain position to corner, positions descending.
const iARRAY gainToLowPassHz[6] = {{10, 3500}, {9, 3000}, {8, 2500}, {7, 1800}, {5, 1600}, {0, 1300}};
// Both corners rise with Gain, so the band between them moves up: 200 to 1600 Hz at Gain 5, 570 to
// 3500 Hz at Gain 10.
const iARRAY gainToHighPassHz[6] = {{10, 570}, {9, 500}, {8, 400}, {7, 280}, {5, 200}, {0, 150}};

// A stage's output offset and held to the window its supply allows.
template <typename T>
inline T window(T x) {
    // Silence sits at 4.5, the middle of 0..9, so swings beyond 4.5 either way are cut: 6 becomes
    // 10.5 and is held to 9, -5 becomes -0.5 and is held to 0. The offset stays in the result, and
    // a later high pass has to remove it.
    return std::max(T(0), std::min(T(9), x + T(4.5f)));
}

}  // namespace

template <typename T, int k>
ped_guvnor<T, k>::ped_guvnor(qwxcGenericNative<T, k>* owner)
    : VlxModule<ped_guvnor<T, k>, PRESET_PED_GUVNOR, T, k>(owner) {
    this->OnSetPreset(nullptr, 0);
}

// ---- Record and parameters.

template <typename T, int k>
void ped_guvnor<T, k>::writeDefaults() {
    PRESET_PED_GUVNOR& p = this->preset;
    pedal::setFilter(p.preShapeSet, 723, 0, 0.5f, 0, 5);
    p.gain = 3.0f;
    // The frequencies of the two tracking filters are only starting values, since applying Gain
    // replaces them from the tables above.
    pedal::setFilter(p.trackLowPassSet, 1023, 0, 0.5f, 0, 4);
    pedal::setFilter(p.trackHighPassSet, 100, 0, 0.5f, 0, 5);
    pedal::setFilter(p.postSet, 190, 0, 0.5f, 0, 2);
    pedal::setFilter(p.spareSet, 783, 0, 0.5f, 0, 5);
    p.tonestackSet.bass = p.tonestackSet.mid = p.tonestackSet.treble = 5.0f;
    p.tonestackSet.model = 2;
    p.level = 0.0f;
    p.mix = 100.0f;
}

template <typename T, int k>
void ped_guvnor<T, k>::applyParam(int id, float v) {
    // Two ids lead to each setting: the panel sends the first of a pair, while OnPrepare resends
    // Gain, Level and Mix by the second. Both have to stay in the same case.
    switch (id) {
        case VLX_PARAM_PEDAL_GAIN:
        case VLX_PARAM_STOMP_GAIN:
            // Gain 3 gives a drive of 19.2 and Gain 10 gives 64.
            drive = T(6.4f * v);
            trackHighPass.setFreq(T(getInterArray(gainToHighPassHz, 6, v)));
            trackLowPass.setFreq(T(getInterArray(gainToLowPassHz, 6, v)));
            return;
        case VLX_PARAM_PEDAL_BASS:
        case VLX_PARAM_BASS: tonestack.setBassLin10(T(v)); return;
        case VLX_PARAM_PEDAL_MID:
        case VLX_PARAM_MID: tonestack.setMidLin10(T(v)); return;
        case VLX_PARAM_PEDAL_TREBLE:
        case VLX_PARAM_TREBLE: tonestack.setTrebleLin10(T(v)); return;
        case VLX_PARAM_PEDAL_VOLUME:
        // Level 0 dB therefore comes out 19 dB down, a factor of about 0.11.
        case VLX_PARAM_OUTPUT_LEVEL: levelGain = T(qwxDbToGain(v - 19.0f)); return;
        case VLX_PARAM_PEDAL_MIX:
        case VLX_PARAM_MOD_MIX: pedal::mixShares(v, wetGain, dryGain); return;
        default: return;
    }
}

// ---- Set-up.

template <typename T, int k>
void ped_guvnor<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(tonestack, preShapeFilter, trackLowPass, trackHighPass, postFilter, diode, dcBlocker, antiAlias1,
                  antiAlias2, antiAlias3);
    PRESET_PED_GUVNOR& p = this->preset;
    const T r = T(this->getSampleRate());
    tonestack.setup(r, &p.tonestackSet);
    const std::pair<Filter*, GENFILTER_SET*> fromRecord[] = {{&preShapeFilter, &p.preShapeSet},
                                                             {&trackLowPass, &p.trackLowPassSet},
                                                             {&trackHighPass, &p.trackHighPassSet},
                                                             {&postFilter, &p.postSet}};
    for (const auto& [f, record] : fromRecord) {
        f->setSamplerate(r);
        f->setAsPageOffers(record);
    }
    // Takes out the 4.5 offset that the second window leaves, so the clipper works around zero.
    dcBlocker.setupHP(r, 15, T(0.5f));
    pedal::diodeFromTemplate(diode, 8, r);
    for (Filter* f : {&antiAlias1, &antiAlias2, &antiAlias3}) f->setupAA(r);
    // This has to follow the record loop, because Gain overwrites the tracking corners set there.
    // Bass, Mid and Treble are not resent, as tonestack.setup was handed the record that holds
    // them.
    for (int id : {VLX_PARAM_STOMP_GAIN, VLX_PARAM_OUTPUT_LEVEL, VLX_PARAM_MOD_MIX}) this->resend(id);
}

// ---- Signal chain.

template <typename T, int k>
void ped_guvnor<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    // Channels past the second are left as they came in.
    channelCount = std::min(channelCount, 2);
    for (int c = 0; c < channelCount; ++c) {
        T* x = channels[c].data();
        for (int n = 0; n < count; ++n) {
            const T a = x[n];
            T v = window(preShapeFilter.inline_process_1st_denorm(drive * a, c));
            v = antiAlias1.inline_process_2nd_denorm(v, c);
            // The first stage's output with the unprocessed input.
            v = trackLowPass.inline_process_1st_denorm(trackHighPass.inline_process_1st_denorm(v + a, c), c);
            // With a gain of 68, anything beyond about 0.066 (4.5 / 68) reaches the edge of the
            // window.
            v = window(T(68) * v);
            v = antiAlias2.inline_process_2nd_denorm(dcBlocker.inline_process_1st_denorm(v, c), c);
            v = antiAlias3.inline_process_2nd_denorm(diode.clip(-v), c);
            v = postFilter.inline_process_2nd_denorm(tonestack.inline_process(v, c), c);
            // Level scales dry and wet alike. At Mix 50 the sum is 5 times the input plus half the
            // processed signal; at Mix 100 the dry share is 0.
            x[n] = (a * dryGain * T(10) + v * wetGain) * levelGain;
        }
    }
}

// ---- Components for the tweak dialog.

template <typename T, int k>
int ped_guvnor<T, k>::setupTweakableList(tweakModuleDialog* d) {
    // The tracking filters are not offered here; a frequency edited on them would be lost at the
    // next Gain change.
    PRESET_PED_GUVNOR& p = this->preset;
    d->addTweak(&p.preShapeSet, &preShapeFilter, 1, "Stage 1 pre-shape filter", 0);
    d->currentColumn++;
    ampshared::tonestackBetweenArrows(d, &p.tonestackSet);
    d->addTweak(&p.postSet, &postFilter, 1, "Post filter", 0);
    d->currentColumn++;
    return 1;
}

template <typename T, int k>
qwxModulePanel* ped_guvnor<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    // A failed allocation gives a null panel instead of an exception.
    return new (std::nothrow) ped_guvnor_gui(editor, this, this->engine, position);
}

void ped_guvnor_register(qwxModuleCoreList& registry) { vlxRegisterModule<ped_guvnor>(registry); }

// The method bodies live in this file, so another sample type or k needs a line here and a
// matching extern line in the header.
template class ped_guvnor<float, 0>;
template class ped_guvnor<double, 1>;
