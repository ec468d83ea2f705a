/*
 * Clips an amplified, high-passed copy of the input, adds the input back and shapes the sum with
 * four tone filters. The record stores Bass and Mid in dB while the panel speaks in knob
 * positions, so OnParamToCore and OnParamFromCore convert between the two. applyParam turns stored
 * values into gains and filter settings, and OnPrepare resends them after rebuilding the parts.
 * Drive also feeds into the output gain, so a change of Drive leads to Volume being applied again.
 */
#include "Vorlance/pedal/ped_screamer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Vorlance/pedal/PedalPanels.h"

namespace {

// Tone position (a log taper mirrored about the middle) to shelf corner and gain.
const iARRAY toneFreq[11] = {{1.0f, 3200}, {0.95f, 700}, {0.9f, 387}, {0.8f, 224}, {0.65f, 80}, {0.5f, 36},
                             {0.35f, 80},  {0.2f, 224},  {0.1f, 387}, {0.05f, 700}, {0.0f, 3200}};
const iARRAY toneDb[11] = {{1.0f, 14},    {0.95f, 5},     {0.9f, 3},  {0.8f, 1.4f}, {0.65f, 0.25f}, {0.5f, 0},
                           {0.35f, -0.25f}, {0.2f, -1.4f}, {0.1f, -3}, {0.05f, -5},  {0.0f, -14}};

// Maps knob 0..10 to 0..1, steepest at the centre. Knob 5 makes the logarithm 0 and gives 0.5;
// knob 10 gives log(1001) / log(1001), so 1; knob 6 already gives about 0.88.
template <typename T>
float tonePosition(float knob) {
    const T t = T(0.1f * knob - 0.5f);
    const T s = t > T(0) ? T(1) : T(-1);
    return float(T(0.5) + s * T(0.5) * std::log(T(1) + T(1000) * T(2) * std::fabs(t)) / std::log(T(1001)));
}

}  // namespace

template <typename T, int k>
ped_screamer<T, k>::ped_screamer(qwxcGenericNative<T, k>* owner) : Base(owner) {
    // The guard pointers are set before the preset is loaded, so they are valid for whatever runs
    // from there on.
    pedal::placeGuards(*this, guardAfterRecord, guardAtEnd);
    this->OnSetPreset(nullptr, 0);
}

template <typename T, int k>
ped_screamer<T, k>::~ped_screamer() {
    // The destructor body runs before the members are destroyed, so both guard words can still be
    // read.
    pedal::checkGuardsPosted(*this, "removing the module");
}

// ---- Record and parameters.

template <typename T, int k>
void ped_screamer<T, k>::writeDefaults() {
    PRESET_PED_SCREAMER& p = this->preset;
    p.drive = 2.0f;
    // The middle of the knob, where the shelf is at 0 dB.
    p.tone = 5.0f;
    p.volume = 0.0f;
    p.germanium = false;
    p.mix = 100.0f;
    p.bassDb = 0.0f;
    p.midDb = 0.0f;
}

template <typename T, int k>
int ped_screamer<T, k>::OnParamToCore(int id, float f, int i, bool b) {
    // Only the two panel knobs need converting. The equaliser band ids for the same fields go to
    // the base with their value already in dB.
    if (id != VLX_PARAM_PEDAL_BASS && id != VLX_PARAM_PEDAL_MID) return Base::OnParamToCore(id, f, i, b);
    PRESET_PED_SCREAMER& p = this->preset;
    float32le& field = id == VLX_PARAM_PEDAL_BASS ? p.bassDb : p.midDb;
    // Knob 0 gives -8 dB, 5 gives 0 dB and 7.5 gives +4 dB.
    field = 1.6f * f - 8.0f;
    applyParam(id, field);  // reading sanitises
    return 1;
}

template <typename T, int k>
int ped_screamer<T, k>::OnParamFromCore(int id, float& f, int& i, bool& b) {
    if (id == VLX_PARAM_PEDAL_BASS || id == VLX_PARAM_PEDAL_MID) {
        const float dB = id == VLX_PARAM_PEDAL_BASS ? this->preset.bassDb : this->preset.midDb;
        // The inverse of the mapping in OnParamToCore, so +4 dB reads back as 7.5. Change one and
        // the other has to follow.
        f = (dB + 8.0f) / 1.6f;
        return 1;
    }
    return Base::OnParamFromCore(id, f, i, b);
}

template <typename T, int k>
void ped_screamer<T, k>::buildDiode() {
    pedal::diodeFromTemplate(diode, this->preset.germanium ? 2 : 1, T(this->getSampleRate()));
}

template <typename T, int k>
void ped_screamer<T, k>::applyParam(int id, float v) {
    const PRESET_PED_SCREAMER& p = this->preset;
    switch (id) {
        case VLX_PARAM_PEDAL_GAIN:
        case VLX_PARAM_STOMP_DRIVE:
            // Drive 0 still amplifies by 10; Drive 2 gives 30 and Drive 10 gives 110.
            inputGain = T(10.0f * (v + 1.0f));
            // The output gain depends on Drive, so it has to be worked out again.
            this->resend(VLX_PARAM_STOMP_VOLUME);
            return;
        case VLX_PARAM_PEDAL_VOLUME:
        // Takes off a further 0.25 dB per step of Drive: at Volume 0, Drive 2 gives -16.5 dB and
        // Drive 10 gives -18.5 dB. Drive is read from the record, which has to hold the new value
        // by then.
        case VLX_PARAM_STOMP_VOLUME: outputGain = T(qwxDbToGain(v - 16.0f - 0.25f * float(p.drive))); return;
        case VLX_PARAM_PEDAL_TONE:
        case VLX_PARAM_STOMP_TONE: {
            const float position = tonePosition<T>(v);
            toneShelf.setFreq(T(getInterArray(toneFreq, 11, position)));
            toneShelf.setDB(T(getInterArray(toneDb, 11, position)));
            return;
        }
        // The table is rebuilt within the call, under the engine lock, so no block sees half of it.
        case VLX_PARAM_GERMANIUM: buildDiode(); return;
        case VLX_PARAM_PEDAL_MIX:
        case VLX_PARAM_MOD_MIX: pedal::mixShares(v, wetGain, dryGain); return;
        // The value is in dB by now, not a knob position.
        case VLX_PARAM_PEDAL_BASS: bassShelf.setDB(T(v)); return;
        case VLX_PARAM_PEDAL_MID: midPeak.setDB(T(v)); return;
        default:
            if (id == VLX_EQ_BANDS[0].gain) bassShelf.setDB(T(v));
            if (id == VLX_EQ_BANDS[1].gain) midPeak.setDB(T(v));
            return;
    }
}

// ---- Set-up.

template <typename T, int k>
void ped_screamer<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(gainHighPass, toneLowPass, toneShelf, diode, bassShelf, midPeak);
    const T r = T(this->getSampleRate());
    buildDiode();
    // Also brings in Volume, which is why Volume is missing from the list at the end.
    this->resend(VLX_PARAM_STOMP_DRIVE);
    gainHighPass.setupHP(r, T(720.484f), T(0.5f));
    toneLowPass.setupLP(r, T(723.431f), T(0.5f));
    // The shelf gets only its rate and type here; its corner and gain come with the Tone resend
    // below.
    toneShelf.setSamplerate(r);
    toneShelf.setType(GENFILTER_HS);
    bassShelf.setupLS(r, 190, 0, T(0.5f));
    midPeak.setupEQ(r, 450, 0, T(0.5f));
    // The bass shelf and mid peak were just set up at 0 dB, so their stored gains have to be sent
    // after that.
    for (int id : {int(VLX_PARAM_STOMP_TONE), int(VLX_PARAM_MOD_MIX), VLX_EQ_BANDS[0].gain, VLX_EQ_BANDS[1].gain})
        this->resend(id);
}

// ---- Signal chain.

template <typename T, int k>
void ped_screamer<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    channelCount = std::min(channelCount, 2);
    for (int c = 0; c < channelCount; ++c) {
        T* x = channels[c].data();
        for (int n = 0; n < count; ++n) {
            const T in = x[n];
            // The clipped signal rides on the unamplified input.
            T v = diode.clip(gainHighPass.inline_process_1st_denorm(inputGain * in, c)) + in;
            v = toneShelf.inline_process_1st_denorm(toneLowPass.inline_process_1st_denorm(v, c), c);
            v = midPeak.inline_process_2nd_denorm(bassShelf.inline_process_1st_denorm(v, c), c);
            // Even at Mix 100 the clean input is heard, since v already contains it. The dry share
            // adds to that at 10 times its level.
            x[n] = (in * dryGain * T(10) + v * wetGain) * outputGain;
        }
    }
}

template <typename T, int k>
qwxModulePanel* ped_screamer<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) ped_screamer_gui(editor, this, this->engine, position);
}

void ped_screamer_register(qwxModuleCoreList& registry) { vlxRegisterModule<ped_screamer>(registry); }

// Builds the two versions that the header declares extern.
template class ped_screamer<float, 0>;
template class ped_screamer<double, 1>;
