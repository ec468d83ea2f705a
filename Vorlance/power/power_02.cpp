/*
 * Runs each sample through one of two ways into the output stage and keeps the choice and the
 * gains in step with the preset. cleanPath makes the choice: OnPrepare copies it from the preset,
 * applyParam changes it afterwards, and processSamples tests it at each sample. The drive and
 * output gains are derived in applyParam and read in the same loop. OnPrepare settles the stages
 * at idle last, because that step needs them set up and uses the scale of the chosen path.
 */
#include "Vorlance/power/power_02.h"

#include <new>

#include "Vorlance/power/PowerPanels.h"

template <typename T, int k>
power_02<T, k>::power_02(qwxcGenericNative<T, k>* owner) : VlxModule<power_02<T, k>, PRESET_POWER_02, T, k>(owner) {
    this->OnSetPreset(nullptr, 0);
}

template <typename T, int k>
void power_02<T, k>::writeDefaults() {
    PRESET_POWER_02& p = this->preset;
    p.drive = 2.0f;
    p.outputAdjust = 0.0f;
    // The fields set after each load adjust the template just loaded; in the other order the load
    // would overwrite them.
    Tube::loadTemplate(1, p.inputTriodeTube);
    TUBE_SET& a = p.inputTriodeTube;
    a.attenuationDb = -6.0f, a.clipLimit = 5.0f, a.dynBiasAmount = 3.0f;
    Tube::loadTemplate(2, p.triodeTube);
    TUBE_SET& b = p.triodeTube;
    b.attenuationDb = -3.0f, b.clipLimit = 4.5f, b.dynBiasAmount = 3.0f;
    Tube::loadTemplate(15, p.pentodeTube);
    p.pentodeTube.ck = 0.01f, p.pentodeTube.cathodeUnbypassed = true;

    p.compressor.thresholdDb = 15.0f;
    p.compressor.knee = 20.0f;
    p.compressor.speedMs = 250.0f;
    // The rows follow the struct's field order: the normal filter gets freq 375, dB -6, Q 0.7,
    // gainDB 16 and type 2.
    const struct {
        GENFILTER_SET* record;
        float freq, dB, Q, gainDB;
        int type;
    } filters[] = {{&p.shapeFilter, 80, 5, 0.5f, 0, 2}, {&p.cleanFilter, 2350, 0, 0.4f, 0, 1},
                   {&p.normalFilter, 375, -6, 0.7f, 16, 2}};
    for (const auto& f : filters)
        f.record->freq = f.freq, f.record->dB = f.dB, f.record->Q = f.Q, f.record->gainDB = f.gainDB,
        f.record->type = f.type;
    p.clean = true;
    qwxcTransformer<T, k>::loadTemplate(3, p.transformer);
    qwxcPowerSupply<T, k>::loadTemplate(4, p.supply);
}

template <typename T, int k>
void power_02<T, k>::applyParam(int id, float v) {
    switch (id) {
        // Drive 2 gives u = 0.8 and a gain of 1 - ln 5 / ln 6, about 0.10. The output level
        // follows because its gain contains the preset's drive, which must already hold the new
        // value.
        case VLX_PARAM_DRIVE:
            driveGain = T(vlxLogDriveGain(v));
            this->resend(VLX_PARAM_AMP_OUTPUT_LEVEL);
            return;
        case VLX_PARAM_OUTPUT_LEVEL:
        case VLX_PARAM_AMP_OUTPUT_LEVEL:
            // Each step of drive takes half a dB off: an adjustment of 0 at drive 2 gives 0 - 34 -
            // 1 = -35 dB, and 32 at drive 10 gives -7 dB.
            outputGain = T(vlxOutputGain(v - 34.0f - 0.5f * float(this->preset.drive)));
            return;
        // The switch arrives as a float, and any value other than zero selects the clean path.
        case VLX_PARAM_CLEAN_UNLISTED: cleanPath = v != 0.0f; return;
        default: return;
    }
}

template <typename T, int k>
void power_02<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(inputTriode, triode, pentode, cleanFilter, normalFilter, shapeFilter, power, compressors[0],
                  compressors[1]);
    PRESET_POWER_02& p = this->preset;
    const float sr = this->getSampleRate();
    const T rate = T(sr);
    // The gains depend on the preset alone, so they can be derived before the stages are set up.
    this->resend(VLX_PARAM_DRIVE);
    this->resend(VLX_PARAM_AMP_OUTPUT_LEVEL);
    // This has to be set before the idle settling below, which takes its scale from it.
    cleanPath = p.clean;
    inputTriode.setup(sr, &p.inputTriodeTube);
    triode.setup(sr, &p.triodeTube);
    pentode.setup(sr, &p.pentodeTube);
    for (auto [f, record] : {std::pair<Filter*, GENFILTER_SET*>{&cleanFilter, &p.cleanFilter},
                             {&normalFilter, &p.normalFilter}, {&shapeFilter, &p.shapeFilter}}) {
        f->setSamplerate(rate);
        f->setAsPageOffers(record);
    }
    for (auto& c : compressors) c.setup(rate, &p.compressor, true);
    power.setupSupplyAndTransformer(rate, p.supply, p.transformer, p.pentodeTube);
    // The stages read the supply's level squared; the clean path takes the pentode's
    // output 32 times over.
    const T scale = cleanPath ? T(32) : T(1);
    // The same scale goes to the drain and to the transformer, because processSamples puts the
    // factor of 32 into y before either of them sees it.
    vlxSettleSingleEndedAtIdle(
        power.supply, pentode, scale, power.transformer, {{&inputTriode, 0}, {&triode, 0}},
        [](T level) { return level * level; }, [scale](T y) { return scale * y; });
}

template <typename T, int k>
void power_02<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    // Each channel needs a compressor of its own and there are two; further channels pass
    // unchanged.
    if (channelCount > 2) channelCount = 2;
    for (int c = 0; c < channelCount; ++c) {
        T* s = channels[c].data();
        qwxcSimpleCompressor<T, k>& compressor = compressors[c];
        for (int n = 0; n < count; ++n) {
            // The level is read once, before this sample's drain, so every stage below works at
            // the same K: a level of 0.8 gives 0.64.
            const T L = power.supply.getTap(0, c);
            const T K = L * L;
            const T t1 = inputTriode.process_triode(qwxFlush(s[n]), K, c);
            const T t2 = triode.process_triode(qwxFlush(t1 * driveGain), K, c);
            const T x3 = compressor.process(t2);
            T y;
            if (cleanPath) {
                // The clean path drives the pentodes at an eighth of the filter's output and makes
                // up for it after them: 0.8 goes in as 0.1 and the result is taken 32 times. While
                // the stage acts linearly, the two factors together give 4.
                const T f = T(0.125f) * cleanFilter.inline_process_2nd_denorm(x3, c);
                y = T(32) * pentode.process_pentode_os(f, -f, K, c);
            } else {
                const T f = normalFilter.inline_process_2nd_denorm(x3, c);
                // The stage gets the signal and its negative as opposite drives, so a single tube
                // object covers both sides without inverter stages.
                y = pentode.process_pentode_os(f, -f, K, c);
            }
            // y already carries the path's factor, so the clean path drains the supply with the
            // enlarged value.
            power.drainAndRecharge(y, c);
            T unused = 0;
            const T z = power.transformer.process(y, c, K, unused);
            s[n] = qwxFlush(shapeFilter.inline_process_2nd_denorm(z, c) * outputGain);
        }
    }
}

template <typename T, int k>
int power_02<T, k>::setupTweakableList(tweakModuleDialog* d) {
    PRESET_POWER_02& p = this->preset;
    d->addTweak(&p.cleanFilter, &cleanFilter, 1, "\"Clean\" filter", 0);
    d->addTweak(&p.normalFilter, &normalFilter, 1, "\"Normal\" filter", 0);
    d->currentColumn++;
    d->addTweak(&p.inputTriodeTube, "Input Triode", &inputTriode, 0, 0);
    d->currentColumn++;
    // The pictures mark the place of the drive gain between the two triodes. Each one takes a
    // column, so the loop advances after each.
    for (const char* picture : {"tweak_arrow_right.png", "tweak_gain.png", "tweak_arrow_right.png"}) {
        d->addTweak(picture, nullptr, -1, -1);
        d->currentColumn++;
    }
    d->addTweak(&p.triodeTube, "Triode", &triode, 0, 0);
    d->currentColumn++;
    d->addTweak(&p.pentodeTube, "Push-Pull Pentodes", &pentode, 0, 0);
    d->currentColumn++;
    d->addTweak(&p.shapeFilter, &shapeFilter, 1, "Shape", 0);
    d->currentColumn++;
    d->addTweak(&p.supply, &power.supply);
    d->addTweak(&p.transformer);
    return 1;
}

template <typename T, int k>
qwxModulePanel* power_02<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    // If there is no memory for the panel, the result is a null pointer and no exception is thrown
    // for it.
    return new (std::nothrow) power_02_gui(editor, this, this->engine, position);
}

void power_02_register(qwxModuleCoreList& registry) { vlxRegisterModule<power_02>(registry); }

template class power_02<float, 0>;
template class power_02<double, 1>;
