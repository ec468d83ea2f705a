/*
 * Keeps the stages and gains in step with the preset and runs the signal through them one sample
 * at a time. The defaults go into the preset, OnPrepare rebuilds and sets up the stages from it,
 * and applyParam turns knob values into the two gains that processSamples multiplies by. The tubes
 * and the transformer work at one supply level, and the output stage drains the supply after that
 * level is read, so a drain is felt from the next sample on. The gains start at zero, and
 * OnPrepare ends by deriving them.
 */
#include "Vorlance/power/power_01.h"

#include <new>

#include "Vorlance/power/PowerPanels.h"
#include "filters/qwxcSectionRest.h"

template <typename T, int k>
power_01<T, k>::power_01(qwxcGenericNative<T, k>* owner) : VlxModule<power_01<T, k>, PRESET_POWER_01, T, k>(owner) {
    this->OnSetPreset(nullptr, 0);
}

// Each template load has to come before the single fields set after it: it fills the same record
// and would overwrite them.
template <typename T, int k>
void power_01<T, k>::writeDefaults() {
    PRESET_POWER_01& p = this->preset;
    p.drive = 3.0f;
    p.outputAdjust = 0.0f;
    p.spare8 = 0;
    p.spare12 = 10.0f;
    p.spare16 = 0;

    Tube::loadTemplate(1, p.inputStageTube);
    TUBE_SET& a = p.inputStageTube;
    a.character = 5, a.dynBiasAmount = 3.0f, a.rg = 220.0f, a.attenuationDb = -15.0f;
    Tube::loadTemplate(1, p.triodeTube);
    TUBE_SET& b = p.triodeTube;
    b.character = 4, b.dynBiasAmount = 3.0f, b.clipLimit = 3.5f, b.clipSoftness = 1.0f, b.attenuationDb = -5.0f;
    Tube::loadTemplate(8, p.outputStageTube);

    p.compressor.thresholdDb = -48.0f;
    p.compressor.knee = 15.0f;
    p.compressor.speedMs = 250.0f;
    qwxcPowerSupply<T, k>::loadTemplate(1, p.supply);
    qwxcTransformer<T, k>::loadTemplate(5, p.transformer);

    for (GENFILTER_SET* f : {&p.postTransformerCharacter, &p.preTransformerCharacter})
        f->dB = 3.0f, f->Q = 0.5f, f->gainDB = 0.0f, f->type = 2;
    p.postTransformerCharacter.freq = 330.0f;
    p.preTransformerCharacter.freq = 180.0f;
}

template <typename T, int k>
void power_01<T, k>::applyParam(int id, float v) {
    switch (id) {
        // Drive 3 gives u = 0.7 and a gain of 1 - ln 4.5 / ln 6, about 0.16. The output gain
        // depends on the drive too, so it is derived again here. It takes the drive from the
        // preset and not from v, so the preset must hold the new value by then.
        case VLX_PARAM_DRIVE:
            driveGain = T(vlxLogDriveGain(v));
            this->resend(VLX_PARAM_AMP_OUTPUT_LEVEL);
            return;
        case VLX_PARAM_OUTPUT_LEVEL:
        case VLX_PARAM_AMP_OUTPUT_LEVEL:
            // Each step of drive takes 1 dB off the output: an adjustment of 0 at drive 3 gives
            // -35 dB, and 32 at drive 0 gives 0 dB.
            outputGain = T(vlxOutputGain(v - 32.0f - float(this->preset.drive)));
            return;
        default: return;
    }
}

template <typename T, int k>
void power_01<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(inputStage, triode, outputStage, postCharacter, preCharacter, power, compressors[0], compressors[1]);
    PRESET_POWER_01& p = this->preset;
    const float sr = this->getSampleRate();
    const T rate = T(sr);
    power.setupSupplyAndTransformer(rate, p.supply, p.transformer, p.outputStageTube);
    // The supply is set up before the tubes because its dip goes into their records as sagRatio. A
    // tube set up above this loop would be given the old ratio.
    const float dip = power.supply.getDipVoltage();
    for (TUBE_SET* t : {&p.inputStageTube, &p.triodeTube, &p.outputStageTube}) t->sagRatio = dip;
    for (auto& c : compressors) c.setup(rate, &p.compressor, true);
    for (auto [f, record] : {std::pair<Filter*, GENFILTER_SET*>{&postCharacter, &p.postTransformerCharacter},
                             {&preCharacter, &p.preTransformerCharacter}}) {
        f->setSamplerate(rate);
        f->setAsPageOffers(record);
    }
    inputStage.setup(sr, &p.inputStageTube);
    triode.setup(sr, &p.triodeTube);
    outputStage.setup(sr, &p.outputStageTube);
    // The stages read the supply's level squared; the transformer takes the stage's
    // output through the pre-transformer character.
    vlxSettleSingleEndedAtIdle(
        power.supply, outputStage, T(0.25f), power.transformer, {{&inputStage, 0}, {&triode, 0}},
        [](T level) { return level * level; },
        [this](T y) {
            // The shelf is settled for both channels on the same resting input, so one result
            // stands for both. y arrives without the 0.25, which applies to the drain alone, as in
            // processSamples.
            T x = 0;
            for (int c = 0; c < 2; ++c) x = qwxSectionRest::second(preCharacter, y, c);
            return x;
        });
    // This sets both gains, as the drive case of applyParam goes on to the output level.
    this->resend(VLX_PARAM_DRIVE);
}

template <typename T, int k>
void power_01<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    // There are two compressors, indexed by channel; further channels are left as they came.
    if (channelCount > 2) channelCount = 2;
    for (int c = 0; c < channelCount; ++c) {
        T* s = channels[c].data();
        qwxcSimpleCompressor<T, k>& compressor = compressors[c];
        for (int n = 0; n < count; ++n) {
            // One reading serves the whole sample and is taken before its drain: a level of 0.9
            // gives the tubes and the transformer 0.81.
            const T L = power.supply.getTap(0, c);
            const T K = L * L;
            const T x1 = qwxFlush(compressor.process(s[n]));
            const T t1 = inputStage.process_triode(x1, K, c);
            // The factor is about 0.16 x 0.33 = 0.053 at drive 3 and 0.33 at drive 10; at drive 0
            // the signal stops here.
            const T x2 = qwxFlush(t1 * driveGain * T(0.33f));
            const T t2 = triode.process_triode(x2, K, c);
            const T y = outputStage.process_pentode_os(t2, -t2, K, c);
            power.drainAndRecharge(T(0.25f) * y, c);
            // The transformer writes a feedback value to its last argument. No loop is closed
            // here, so the value is dropped.
            T unused = 0;
            const T y2 = power.transformer.process(preCharacter.inline_process_2nd_denorm(y, c), c, K, unused);
            s[n] = qwxFlush(postCharacter.inline_process_2nd_denorm(y2, c) * outputGain);
        }
    }
}

// The pages follow the signal path, and each column advance keeps the next page out of the same
// column. The supply and the transformer share the last one.
template <typename T, int k>
int power_01<T, k>::setupTweakableList(tweakModuleDialog* d) {
    PRESET_POWER_01& p = this->preset;
    d->addTweak(&p.inputStageTube, "Input stage", &inputStage, 0, 0);
    d->currentColumn++;
    d->addTweak("tweak_gain.png", nullptr, -1, -1);
    d->currentColumn++;
    d->addTweak(&p.triodeTube, "Triode", &triode, 0, 0);
    d->currentColumn++;
    d->addTweak(&p.outputStageTube, "Output stage", &outputStage, 0, 0);
    d->currentColumn++;
    d->addTweak(&p.preTransformerCharacter, &preCharacter, 1, "Character", 0);
    d->currentColumn++;
    d->addTweak(&p.postTransformerCharacter, &postCharacter, 1, "Character", 0);
    d->currentColumn++;
    d->addTweak(&p.supply, &power.supply);
    d->addTweak(&p.transformer);
    return 1;
}

template <typename T, int k>
qwxModulePanel* power_01<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    // Without memory for the panel the caller gets a null pointer instead of an exception.
    return new (std::nothrow) power_01_gui(editor, this, this->engine, position);
}

void power_01_register(qwxModuleCoreList& registry) { vlxRegisterModule<power_01>(registry); }

template class power_01<float, 0>;
template class power_01<double, 1>;
