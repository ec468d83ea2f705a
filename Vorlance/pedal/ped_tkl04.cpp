/*
 * Runs a clipping stage inside a feedback loop, one sample at a time, and clips the result again
 * outside the loop. applyParam keeps plain gains, which processSamples combines with fixed
 * factors. feedbackState carries the loop's output from one sample to the next, and across blocks,
 * for each of two channels. Either gain resends the volume, because the output level is worked out
 * from both.
 */
#include "Vorlance/pedal/ped_tkl04.h"

#include <algorithm>
#include <new>

#include "Vorlance/pedal/PedalPanels.h"

template <typename T, int k>
ped_tkl04<T, k>::ped_tkl04(qwxcGenericNative<T, k>* owner)
    : VlxModule<ped_tkl04<T, k>, PRESET_PED_TKL04, T, k>(owner) {
    this->OnSetPreset(nullptr, 0);
}

// ---- Record and parameters.

template <typename T, int k>
void ped_tkl04<T, k>::writeDefaults() {
    PRESET_PED_TKL04& p = this->preset;
    p.preGain = 3.0f;
    p.postGain = 3.0f;
    p.mix = 100.0f;
    p.level = 0.0f;
    p.feedback = -0.5f;
}

template <typename T, int k>
void ped_tkl04<T, k>::applyParam(int id, float v) {
    const PRESET_PED_TKL04& p = this->preset;
    switch (id) {
        // Held to the control's -1..1: a loop gain past 1 grows without bound. The record keeps what was sent.
        case VLX_PARAM_PEDAL_FEEDBACK: feedbackAmount = T(std::min(std::max(v, -1.0f), 1.0f)); return;
        case VLX_PARAM_PEDAL_GAIN:
            preDrive = T(0.1f * v);
            this->resend(VLX_PARAM_PEDAL_VOLUME);
            return;
        case VLX_PARAM_PEDAL_GAIN_2:
            postDrive = T(0.1f * v);
            this->resend(VLX_PARAM_PEDAL_VOLUME);
            return;
        // With both gains at 3 and v = 0 this gives 4 - 3 + 0 = 1 dB; raising one gain alone by 2
        // takes off 1 dB.
        case VLX_PARAM_PEDAL_VOLUME:
            // The level follows the mean of the two gains the other way.
            levelGain = T(qwxDbToGain(4.0f - (float(p.preGain) + float(p.postGain)) * 0.5f + v));
            return;
        case VLX_PARAM_PEDAL_MIX: pedal::mixShares(v, wetGain, dryGain); return;
        default: return;
    }
}

// ---- Set-up.

template <typename T, int k>
void ped_tkl04<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(inputHighPass, diffint, stageDiode, positiveDiode, negativeDiode, outputLowPass);
    const T r = T(this->getSampleRate());
    diffint.reset(r, 420, 16000);
    pedal::diodeFromTemplate(positiveDiode, 9, r);
    pedal::diodeFromTemplate(negativeDiode, 9, r);
    pedal::diodeFromTemplate(stageDiode, 1, r);
    inputHighPass.setupHP(r, 72, T(0.5f));
    outputLowPass.setupLP(r, 2300, T(0.5f));
    // This array is not among the members passed to rebuild, so it is cleared here; otherwise the
    // first sample after a new set-up would pick up the old loop output.
    feedbackState[0] = feedbackState[1] = 0;
    for (int id : {VLX_PARAM_PEDAL_GAIN, VLX_PARAM_PEDAL_GAIN_2, VLX_PARAM_PEDAL_VOLUME, VLX_PARAM_PEDAL_MIX,
                   VLX_PARAM_PEDAL_FEEDBACK})
        this->resend(id);
}

// ---- Signal chain.

template <typename T, int k>
void ped_tkl04<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    // feedbackState has two entries, so a third channel would index past its end.
    channelCount = std::min(channelCount, 2);
    const T in = preDrive * T(200);
    const T post = postDrive * T(0.25f);
    const T leak = diffint.fastLeak;
    for (int c = 0; c < channelCount; ++c) {
        T* x = channels[c].data();
        for (int n = 0; n < count; ++n) {
            const T s = x[n];
            // Adds what the loop gave on the previous sample, already scaled by the feedback
            // amount; an amount of 0 opens the loop.
            const T w = inputHighPass.inline_process_1st_denorm(s * in, c) + feedbackState[c];
            T d = diffint.differentiate(diffint.lowPass.inline_process_1st_denorm(w, c), c);
            d = pedal::positiveHalf(stageDiode, d);
            const T i = diffint.integrate(d, c, leak);
            const T e = diffint.highPass.inline_process_1st_denorm(i, c) * diffint.rateDown;
            feedbackState[c] = e * feedbackAmount;
            const T p = pedal::positiveHalf(positiveDiode, e * post);
            // The minus sign turns the other half of the wave up for clipping, and the factor -2
            // below turns it back. Together the two factors leave a gain of 0.25 * 2 = 0.5 besides
            // the diode.
            const T r = pedal::positiveHalf(negativeDiode, -p * T(0.25f));
            const T o = outputLowPass.inline_process_1st_denorm(r * T(-2), c);
            x[n] = (T(2) * s * dryGain + o * wetGain) * levelGain;
        }
    }
}

template <typename T, int k>
qwxModulePanel* ped_tkl04<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) ped_tkl04_gui(editor, this, this->engine, position);
}

void ped_tkl04_register(qwxModuleCoreList& registry) { vlxRegisterModule<ped_tkl04>(registry); }

template class ped_tkl04<float, 0>;
template class ped_tkl04<double, 1>;
