/*
 * Turns six control values into filter settings and gains, then runs the distortion one sample at
 * a time. applyParam writes the coefficients that processSamples reads, so the audio loop looks at
 * no preset value itself. OnPrepare first sets the circuits up for the sample rate and then
 * resends the parameters, because several of the set-up values are only starting points. Gain and
 * Turbo also resend the output level, whose formula subtracts both.
 */
#include "Vorlance/pedal/ped_tkl03.h"

#include <algorithm>
#include <new>

#include "Vorlance/pedal/PedalPanels.h"

template <typename T, int k>
ped_tkl03<T, k>::ped_tkl03(qwxcGenericNative<T, k>* owner)
    : VlxModule<ped_tkl03<T, k>, PRESET_PED_TKL03, T, k>(owner) {
    this->OnSetPreset(nullptr, 0);
}

// ---- Record and parameters.

template <typename T, int k>
void ped_tkl03<T, k>::writeDefaults() {
    PRESET_PED_TKL03& p = this->preset;
    p.gain = 3.0f;
    p.turbo = 0.0f;
    p.sag = 0.0f;
    p.tone = 5.0f;
    p.mix = 100.0f;
    p.level = 0.0f;
}

// Ids that share a case are bound to the same record field, so either has the same effect; an
// unknown id is ignored.
template <typename T, int k>
void ped_tkl03<T, k>::applyParam(int id, float v) {
    const PRESET_PED_TKL03& p = this->preset;
    switch (id) {
        case VLX_PARAM_PEDAL_GAIN:
        case VLX_PARAM_GAIN_1: {
            // The input split rises from 0.1 and stops at 0.5 from v = 4 on; the drive split holds
            // 0.5 up to v = 5 and then rises, to 1 at v = 10. At v = 3 they get 0.4 and 0.5.
            inputSplit.setCoeff(T(std::min(0.1f * v + 0.1f, 0.5f)));
            driveSplit.setCoeff(T(std::max(0.1f * v, 0.5f)));
            // At v = 3 the high pass sits at 290 Hz, the shelf at about 191 Hz with 4.8 dB, and
            // both low passes at 1700 Hz. More gain thins the bass ahead of the diodes and darkens
            // the later stages.
            const float in = v * 0.1f * 700.0f + 80.0f;
            inputHighPass.setFreq(T(in));
            lowShelf.setFreq(T(0.66f * in));
            lowShelf.setDB(T(6.0f - 0.4f * v));
            const float lp = 2000.0f - v * 1000.0f * 0.1f;
            stage2LowPass.setFreq(T(lp));
            stage3LowPass.setFreq(T(lp));
            this->resend(VLX_PARAM_OUTPUT_LEVEL);
            return;
        }
        case VLX_PARAM_PEDAL_GAIN_2:
        case VLX_PARAM_GAIN_2:
            // Turbo 5 leaves the peak at 3 dB and adds 10 dB to the drive of the third stage.
            turboPeak.setDB(T(8.0f - v));
            turboGain = T(qwxDbToGain(2.0f * v));
            this->resend(VLX_PARAM_OUTPUT_LEVEL);
            return;
        case VLX_PARAM_COOL:
            sagDrive = T(2.5f * v);
            sagMakeup = T(qwxDbToGain(0.67f * v));
            return;
        case VLX_PARAM_PEDAL_TONE:
        case VLX_PARAM_TREBLE:
            toneShelf.setDB(T((v - 5.0f) * 2.0f));
            toneShelf.setFreq(T(2000.0f - v * 100.0f));
            return;
        case VLX_PARAM_PEDAL_VOLUME:
        case VLX_PARAM_OUTPUT_LEVEL: {
            // Reads gain and turbo from the record, hence the resends above. A unit of gain costs
            // 1 dB and a unit of turbo 0.5 dB: gain 3, turbo 0 and v = 0 give -11 dB.
            const float drive = float(0.5 * double(float(p.turbo)) + double(float(p.gain)));
            levelGain = T(qwxDbToGain(v - 8.0f - drive));
            return;
        }
        case VLX_PARAM_PEDAL_MIX:
        case VLX_PARAM_MOD_MIX: pedal::mixShares(v, wetGain, dryGain); return;
        default: return;
    }
}

// ---- Set-up.

template <typename T, int k>
void ped_tkl03<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(diode1, diode2, diode3, inputSplit, driveSplit, stage1LowPass, stage2LowPass, stage3LowPass,
                  stage1HighPass, stage2HighPass, stage3HighPass, inputHighPass, lowShelf, supply, toneShelf,
                  turboPeak);
    const T r = T(this->getSampleRate());
    const T g = T(float(this->preset.gain));
    for (auto* split : {&inputSplit, &driveSplit})
        split->setup(r, 1000000, T(1.2e-10f), T(0.1f) * g, -1, true, qwxcSignalSplit<T, k>::brightVolume);
    pedal::diodeFromTemplate(diode1, 9, r);
    pedal::diodeFromTemplate(diode2, 9, r);
    pedal::diodeFromTemplate(diode3, 10, r);
    RECTIFIER_SET s;
    qwxcPowerSupply<T, k>::loadTemplate(2, s);
    supply.setup(r, &s);
    stage1HighPass.setupHP(r, 20, T(0.5f));
    stage2HighPass.setupHP(r, 20, T(0.5f));
    stage3HighPass.setupHP(r, 60, T(0.5f));
    stage1LowPass.setupLP(r, 1500, T(0.5f));
    stage2LowPass.setupLP(r, 1100, T(0.5f));
    stage3LowPass.setupLP(r, 2650, T(0.5f));
    inputHighPass.setupHP(r, 720, T(0.5f));
    lowShelf.setupLS(r, 100, 6, T(0.5f));
    turboGain = sagDrive = sagMakeup = 1;
    toneShelf.setupHS(r, 1200, 0, T(0.5f));
    turboPeak.setupEQ(r, 1400, 0, T(0.5f));
    // Must follow the set-ups, which would otherwise overwrite the record's values: the input high
    // pass starts at 720 Hz above, for instance, and moves to 290 Hz here when gain is 3.
    for (int id : {VLX_PARAM_GAIN_1, VLX_PARAM_COOL, VLX_PARAM_GAIN_2, VLX_PARAM_TREBLE, VLX_PARAM_OUTPUT_LEVEL,
                   VLX_PARAM_MOD_MIX})
        this->resend(id);
}

// ---- Signal chain.

template <typename T, int k>
void ped_tkl03<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    channelCount = std::min(channelCount, 2);
    const T stage3Drive = T(10) * turboGain * driveSplit.level;
    for (int c = 0; c < channelCount; ++c) {
        T* x = channels[c].data();
        for (int n = 0; n < count; ++n) {
            // The taps are read before this sample's drain, so the sag it causes is first felt by
            // the next sample.
            const T a = supply.getTap(1, c);
            const T b = supply.getTap(2, c);
            const T level = supply.getTap(0, c);
            T v = turboPeak.inline_process_2nd_denorm(inputHighPass.inline_process_1st_denorm(x[n], c), c);
            v = diode1.clip(inputSplit.inline_process_treblegain(T(7) * v, c));
            // The offsets of 5 are taken out again by the high passes; only their onset is heard.
            v = stage1HighPass.inline_process_1st_denorm(stage1LowPass.inline_process_1st_denorm(v, c) + T(5), c);
            v = diode2.clip(T(7) * b * v);
            v = stage2HighPass.inline_process_1st_denorm(stage2LowPass.inline_process_1st_denorm(v, c) + T(5), c);
            v = diode3.clip(v * a * stage3Drive);
            v = stage3HighPass.inline_process_1st_denorm(stage3LowPass.inline_process_1st_denorm(v, c), c);
            const T r = lowShelf.inline_process_1st_denorm(v * level, c);
            supply.drain(sagDrive * r, c);
            supply.recharge(c);
            const T w = toneShelf.inline_process_1st_denorm(r * sagMakeup, c);
            // x[n] still holds the dry input until this assignment.
            x[n] = T(double(x[n] * dryGain * T(10)) + double(w * wetGain) * 0.5) * levelGain;
        }
    }
}

template <typename T, int k>
qwxModulePanel* ped_tkl03<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) ped_tkl03_gui(editor, this, this->engine, position);
}

void ped_tkl03_register(qwxModuleCoreList& registry) { vlxRegisterModule<ped_tkl03>(registry); }

template class ped_tkl03<float, 0>;
template class ped_tkl03<double, 1>;
