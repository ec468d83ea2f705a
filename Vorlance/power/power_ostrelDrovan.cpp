/*
 * Runs a power stage with a sagging supply and a feedback loop shaped by presence and resonance,
 * between an input and an output filter stage. OnPrepare sets up the supply first, copies its dip
 * voltage into the tube records, and then sets up the tubes from them. processSamples filters in
 * chunks and sends each chunk through loop, which steps the power section one sample at a time.
 * The output level is a gain at the very end, outside the feedback.
 */
#include "Vorlance/power/power_ostrelDrovan.h"

#include <algorithm>
#include <new>

#include "Vorlance/amp/DrovanHead.h"
#include "Vorlance/amp/DrovanPanels.h"

template <typename T, int k>
power_ostrelDrovan<T, k>::power_ostrelDrovan(qwxcGenericNative<T, k>* owner)
    : VlxModule<power_ostrelDrovan<T, k>, PRESET_POWER_OSTRELDROVAN, T, k>(owner) {
    this->OnSetPreset(nullptr, 0);
}

// The preamp's tube records stay as they are; its knobs keep the head's values.
template <typename T, int k>
void power_ostrelDrovan<T, k>::writeDefaults() {
    PRESET_POWER_OSTRELDROVAN& p = this->preset;
    drovan::sharedDefaults(p, signalIOStage, 10.0f);
    drovan::powerStages<T, k>(p, 0.99f);
}

template <typename T, int k>
void power_ostrelDrovan<T, k>::applyParam(int id, float v) {
    switch (id) {
        case VLX_PARAM_OUTPUT_LEVEL:
        case VLX_PARAM_AMP_OUTPUT_LEVEL: outputGain = T(ostrel::outputGain(v, ostrel::POWER_DROVAN_K)); return;
        case VLX_PARAM_AMP_PRESENCE: power.setPresence(v); return;
        case VLX_PARAM_AMP_RESONANCE: power.setResonance(v); return;
        default: return;
    }
}

template <typename T, int k>
void power_ostrelDrovan<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(signalIOStage, power);
    PRESET_POWER_OSTRELDROVAN& p = this->preset;
    const float sr = this->getSampleRate();
    // Has to come first, because the dip voltage read below comes from the supply.
    power.setupSupply(T(sr), p.powerSupply);
    signalIOStage.samplerate = sr;
    signalIOStage.refresh(&p.signalIO);
    const float dip = power.supply.getDipVoltage();
    // Overwrites the sag ratio in the preset itself, so a stored value does not survive a prepare.
    // setupStages reads the records next and must see the new ratio.
    for (TUBE_SET* t : {&p.ltpPositiveInput, &p.ltpNegativeInput, &p.outputStage}) t->sagRatio = dip;
    power.setupStages(sr, p.ltpPositiveInput, p.ltpNegativeInput, p.outputStage, p.transformer, p.feedback,
                      T(0.9 * 4.02));
    power.presenceDefaults(T(sr));
    // Runs after presenceDefaults so that the stored presence and resonance replace the default
    // positions.
    for (int id : {VLX_PARAM_AMP_PRESENCE, VLX_PARAM_AMP_RESONANCE, VLX_PARAM_AMP_OUTPUT_LEVEL}) this->resend(id);
}

template <typename T, int k>
void power_ostrelDrovan<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    if (channelCount > 2) channelCount = 2;
    // The input and output bands over a chunk; the loop on the supply per sample.
    constexpr int kChunk = 64;
    // The loop works in this scratch buffer on the stack, sized for one chunk, so no memory is
    // allocated while audio runs.
    T y[kChunk];
    for (int c = 0; c < channelCount; ++c) {
        T* const samples = channels[c].data();
        for (int at = 0; at < count; at += kChunk) {
            // The last chunk takes what is left: a count of 150 gives 64, 64 and 22.
            const int n = count - at < kChunk ? count - at : kChunk;
            T* const s = samples + at;
            signalIOStage.process_input_block(s, n, c);
            // The factor of 3 is applied after the input filter and before the loop, so it drives
            // the tubes harder; the output filter sees its effect only through them.
            for (int i = 0; i < n; ++i) y[i] = T(3) * s[i];
            loop(y, n, c);
            std::copy(y, y + n, s);
            signalIOStage.process_output_block(s, n, c);
            for (int i = 0; i < n; ++i) s[i] = s[i] * outputGain;
        }
    }
}

template <typename T, int k>
void power_ostrelDrovan<T, k>::loop(T* x, int n, int c) {
    // The taps are read again for each sample because the supply voltage moves with the load. Both
    // are read before the step, so a sample works on the voltages left by the one before it on the
    // same channel.
    for (int i = 0; i < n; ++i) {
        const T t0 = power.supply.getTap(0, c);
        const T t1 = power.supply.getTap(1, c);
        x[i] = qwxFlush(power.template step<true, true>(x[i], t0, t1, c));
    }
}

template <typename T, int k>
int power_ostrelDrovan<T, k>::setupTweakableList(tweakModuleDialog* d) {
    PRESET_POWER_OSTRELDROVAN& p = this->preset;
    power.publish(d, p.ltpPositiveInput, p.ltpNegativeInput, p.outputStage, p.powerSupply, p.transformer,
                  p.feedback, false);
    // The input and output filter stage does not belong to the power loop, so it is added to the
    // dialog separately.
    d->addTweak(&p.signalIO, &signalIOStage);
    return 1;
}

template <typename T, int k>
qwxModulePanel* power_ostrelDrovan<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) power_ostrelDrovan_gui(editor, this, this->engine, position);
}

void power_ostrelDrovan_register(qwxModuleCoreList& registry) { vlxRegisterModule<power_ostrelDrovan>(registry); }

template class power_ostrelDrovan<float, 0>;
// Together with the float version, the combinations for which member bodies are generated; others
// would fail to link.
template class power_ostrelDrovan<double, 1>;
