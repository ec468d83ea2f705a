#include "Vorlance/amp/amp_04.h"

#include <new>

#include "Vorlance/amp/AmpPanels.h"
#include "qwxStorage/qwxLevel.h"

template <typename T, int k>
amp_04<T, k>::amp_04(qwxcGenericNative<T, k>* owner) : VlxModule<amp_04<T, k>, PRESET_AMP_04, T, k>(owner) {
    this->OnSetPreset(nullptr, 0);
}

// ---- Record and parameters.

template <typename T, int k>
void amp_04<T, k>::writeDefaults() {
    PRESET_AMP_04& p = this->preset;
    io.loadTemplate(&p.signalIO);
    p.signalIO.level = 1.0f;
    p.gain1 = 5.0f;
    p.drive = 4.0f;
    p.tonestack.bass = p.tonestack.mid = p.tonestack.treble = 5.0f;
    p.clean = true;
    p.outputAdjust = 0.0f;
    p.tonestack.extra = 0.0f;
    p.tonestack.model = 1;

    using Tube = qwxcTube3<T, k>;
    const struct {
        TUBE_SET& set;
        float attenuationDb;
        bool softClip;
    } triodes[] = {{p.inputStage, -10.0f, false}, {p.secondTriode, -14.0f, true}, {p.thirdTriode, -11.0f, true}};
    for (const auto& t : triodes) {
        Tube::loadTemplate(4, t.set);
        t.set.sagRatio = 0.85f, t.set.vpp = 410.0f, t.set.attenuationDb = t.attenuationDb;
        if (t.softClip) t.set.clipSoftness = 1.0f;
    }
    Tube::loadTemplate(8, p.outputStage);
    p.outputStage.sagRatio = 0.85f, p.outputStage.plateLoad = 4.0f, p.outputStage.mode = 3;

    vlxSupplyDefaults(p.supply, 1, 0.025f, 0.0002f, 15.0f, 0.1f);
    vlxTransformerDefaults(p.transformer);
}

template <typename T, int k>
void amp_04<T, k>::applyParam(int id, float v) {
    if (ampshared::toneControl(tonestackModel, id, v)) return;
    switch (id) {
        case VLX_PARAM_OUTPUT_LEVEL:
        case VLX_PARAM_AMP_OUTPUT_LEVEL: {
            const double base = this->preset.clean ? -20.0 : -32.0;
            const double dB = base + double(v) - 0.5 * double(float(this->preset.gain1));
            outputGain = T(qwxDbToGain(float(dB)));
            return;
        }
        case VLX_PARAM_GAIN_1: volumeStage.setCoeff(T(v * 0.1f)); break;
        case VLX_PARAM_DRIVE: driveGain = T(v * 0.1f); break;
        case VLX_PARAM_CLEAN: cleanPath = v != 0; break;
        default: return;
    }
    this->resend(VLX_PARAM_AMP_OUTPUT_LEVEL);
}

// ---- Set-up.

template <typename T, int k>
void amp_04<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(io, tonestackModel, inputTube, secondTube, thirdTube, outputTube, supplyModel, outputTransformer,
                  interstageHighPass, volumeStage);
    PRESET_AMP_04& p = this->preset;
    const float sr = this->getSampleRate();
    const T rate = T(sr);
    io.samplerate = sr;
    io.refresh(&p.signalIO);

    volumeStage.setup(rate, T(1.0e6), T(1.0e-10), T(float(p.gain1) * 0.1f), T(-1), true,
                      Split::brightVolume);
    this->paramToCore(VLX_PARAM_CLEAN, bool(p.clean));
    for (int id : {VLX_PARAM_GAIN_1, VLX_PARAM_AMP_OUTPUT_LEVEL, VLX_PARAM_DRIVE}) this->resend(id);

    tonestackModel.setup(rate, &p.tonestack);
    inputTube.setup(sr, &p.inputStage);
    secondTube.setup(sr, &p.secondTriode);
    thirdTube.setup(sr, &p.thirdTriode);
    outputTube.setup(sr, &p.outputStage);
    supplyModel.setup(rate, &p.supply);
    outputTransformer.setup(rate, &p.transformer, p.outputStage.mode == 3, supplyModel.getEffectivness());
    vlxSettleSingleEndedAtIdle(supplyModel, outputTube, T(0.25f), outputTransformer,
                               {{&inputTube, 2}, {&secondTube, 2}, {&thirdTube, 1}});

    interstageHighPass.setSamplerate(rate);
    interstageHighPass.setType(5);
    interstageHighPass.setQ(T(0.5f));
    interstageHighPass.setFreq(T(321));
}

// ---- Signal chain.

template <typename T, int k>
void amp_04<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    // The input stage's grid filters run over a chunk at a time; the transformer runs in
    // the same iteration as the stages, where it runs beside the supply's serial chain.
    ampshared::GridFilters<T, k> gridFilters(inputTube);
    auto step = [&](T grid, int c) __attribute__((always_inline)) {
        const T L0 = supplyModel.getTap(0, c);
        const T T1 = supplyModel.getTap(1, c);
        const T T2 = supplyModel.getTap(2, c);

        T s = inputTube.triodeFromGrid(grid, T2, c);
        if (cleanPath)
            s = T(0.125f) * volumeStage.inline_process_treblegain(s, c);
        else
            s = interstageHighPass.inline_process_1st_denorm(volumeStage.level * s, c);
        s = qwxFlush(s);
        s = secondTube.process_triode(s, T2, c);
        s = thirdTube.process_triode(s, T1, c);
        s = tonestackModel.inline_process(s, c) * driveGain;

        const T o = T(0.25f) * outputTube.process_pentode_os(s, -s, L0, c);
        supplyModel.drain(o, c);
        supplyModel.recharge(c);
        T scratch = 0;
        return qwxFlush(outputTransformer.process(o, c, L0, scratch)) * outputGain * T(8);
    };
    auto output = [&](T* s, int n, int c) __attribute__((always_inline)) { io.process_output_block(s, n, c); };
    ampshared::runChunks<true>(channels, count, channelCount, gridFilters.input(io), step, output);
}

// ---- Components for the tweak dialog.

template <typename T, int k>
int amp_04<T, k>::setupTweakableList(tweakModuleDialog* d) {
    PRESET_AMP_04& p = this->preset;
    ampshared::triodeColumns(d, p.inputStage, inputTube,
                             {{&p.secondTriode, &secondTube}, {&p.thirdTriode, &thirdTube}});
    ampshared::tonestackBetweenArrows(d, &p.tonestack);
    vlxTweakOutputStage(d, p.outputStage, &outputTube, p.supply, &supplyModel, p.transformer);
    d->addTweak(&p.signalIO, &io);
    return 1;
}

template <typename T, int k>
qwxModulePanel* amp_04<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) amp_04_gui(editor, this, this->engine, position);
}

void amp_04_register(qwxModuleCoreList& registry) { vlxRegisterModule<amp_04>(registry); }

template class amp_04<float, 0>;
template class amp_04<double, 1>;
