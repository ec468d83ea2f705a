#include "Vorlance/amp/amp_05.h"

#include <algorithm>
#include <new>

#include "Vorlance/amp/AmpPanels.h"
#include "qwxStorage/qwxLevel.h"

template <typename T, int k>
amp_05<T, k>::amp_05(qwxcGenericNative<T, k>* owner) : VlxModule<amp_05<T, k>, PRESET_AMP_05, T, k>(owner) {
    this->OnSetPreset(nullptr, 0);
}

// ---- Record and parameters.

template <typename T, int k>
void amp_05<T, k>::writeDefaults() {
    PRESET_AMP_05& p = this->preset;
    io.loadTemplate(&p.signalIO);
    p.tonestack.model = 1;
    p.signalIO.level = 1.0f;
    p.gain = 5.0f;
    p.drive = 4.0f;
    p.tonestack.bass = p.tonestack.mid = p.tonestack.treble = 5.0f;
    p.outputAdjust = 0.0f;
    p.tonestack.extra = 0.0f;

    using Tube = qwxcTube3<T, k>;
    Tube::loadTemplate(1, p.inputStage);
    TUBE_SET& a = p.inputStage;
    a.character = 5, a.sagRatio = 0.75f, a.vpp = 310.0f, a.clipLimit = 1.0f, a.clipSoftness = 0.0f, a.ck = 0.5f;
    a.attenuationDb = -6.0f;
    Tube::loadTemplate(1, p.secondTriode);
    TUBE_SET& b = p.secondTriode;
    b.character = 5, b.sagRatio = 0.75f, b.vpp = 290.0f, b.clipLimit = 1.0f, b.clipSoftness = 1.0f, b.ck = 0.3f;
    b.rg = 220.0f, b.attenuationDb = -14.0f;
    Tube::loadTemplate(1, p.thirdTriode);
    TUBE_SET& c = p.thirdTriode;
    c.character = 5, c.sagRatio = 0.75f, c.vpp = 283.0f, c.trebleBoost = 2.0f, c.clipLimit = 1.0f;
    c.clipSoftness = 1.0f, c.ck = 0.5f, c.rg = 20.0f, c.attenuationDb = -20.0f, c.cathodeUnbypassed = true;
    Tube::loadTemplate(1, p.fourthTriode);
    TUBE_SET& d = p.fourthTriode;
    d.character = 5, d.sagRatio = 0.75f, d.vpp = 283.0f, d.clipLimit = 1.0f, d.clipSoftness = 1.0f, d.rg = 20.0f;
    d.attenuationDb = -12.0f;
    for (TUBE_SET* ltp : {&p.ltpPositive, &p.ltpNegative}) {
        Tube::loadTemplate(1, *ltp);
        ltp->sagRatio = 0.75f, ltp->vpp = 380.0f, ltp->clipSoftness = 1.0f, ltp->rk = 1.0f, ltp->ck = 0.0f;
        ltp->rg = 27.0f, ltp->attenuationDb = 0.0f, ltp->cathodeUnbypassed = true;
    }
    p.ltpPositive.plateLoad = 82.0f;
    p.ltpNegative.plateLoad = 100.0f;
    Tube::loadTemplate(8, p.outputStage);
    p.outputStage.character = 5, p.outputStage.sagRatio = 0.75f, p.outputStage.mode = 2;

    qwxcPowerSupply<T, k>::loadTemplate(2, p.supply);
    vlxTransformerDefaults(p.transformer);
    p.transformer.type = 5;
}

template <typename T, int k>
void amp_05<T, k>::applyParam(int id, float v) {
    if (ampshared::toneControl(tonestackModel, id, v)) return;
    switch (id) {
        case VLX_PARAM_OUTPUT_LEVEL:
        case VLX_PARAM_AMP_OUTPUT_LEVEL: {
            const double dB = double(v) - 36.0 - 0.5 * double(float(this->preset.gain));
            outputGain = T(qwxDbToGain(float(dB)));
            return;
        }
        case VLX_PARAM_GAIN_1: volumeNetwork.setCoeff(T(v * 0.1f)); break;
        case VLX_PARAM_DRIVE:
            driveScale = T(v * 0.1f);
            outputShelf.setDB(T(12.0f - 0.5f * float(this->preset.drive)));
            break;
        default: return;
    }
    this->resend(VLX_PARAM_AMP_OUTPUT_LEVEL);
}

// ---- Set-up.

template <typename T, int k>
void amp_05<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(io, tonestackModel, inputTube, secondTube, thirdTube, fourthTube, ltpPositiveTube, ltpNegativeTube,
                  outputTube, supplyModel, outputTransformer, feedbackFilter, volumeNetwork, outputShelf);
    PRESET_AMP_05& p = this->preset;
    const float sr = this->getSampleRate();
    const T rate = T(sr);
    io.samplerate = sr;
    io.refresh(&p.signalIO);

    volumeNetwork.setup(rate, T(1.0e6), T(1.7e-10), T(float(p.gain) * 0.1f), T(-1), true, Split::brightVolume);
    outputShelf.setSamplerate(rate);
    outputShelf.setType(2);
    outputShelf.setFreq(T(230));
    outputShelf.setDB(T(12));
    for (int id : {VLX_PARAM_GAIN_1, VLX_PARAM_AMP_OUTPUT_LEVEL, VLX_PARAM_DRIVE}) this->resend(id);

    tonestackModel.setup(rate, &p.tonestack);
    inputTube.setup(sr, &p.inputStage);
    secondTube.setup(sr, &p.secondTriode);
    thirdTube.setup(sr, &p.thirdTriode);
    fourthTube.setup(sr, &p.fourthTriode);
    vlxSetupPushPullTubes(sr, ltpPositiveTube, ltpNegativeTube, outputTube, p.ltpPositive, p.ltpNegative,
                          p.outputStage);
    supplyModel.setup(rate, &p.supply);
    outputTransformer.setup(rate, &p.transformer, p.outputStage.mode == 3, supplyModel.getEffectivness());

    feedbackSample[0] = feedbackSample[1] = 0;
    recalculateFeedbackCoeff();
    settleInSilence();
}

// The Fennick stages meet their own resting plate value as a step, and their bias
// loops take a second to follow it: a second of silence is run through both
// channels here, so the first block after a preparation starts from rest instead
// of a thump of 1.7.
template <typename T, int k>
void amp_05<T, k>::settleInSilence() {
    enum { BLOCK = 512 };
    qwxSafeStorage<T> rest[2];
    for (auto& b : rest) b.enlarge(BLOCK);
    const int blocks = int(std::min(double(this->getSampleRate()), 384000.0) / BLOCK);
    for (int i = 0; i < blocks; ++i) {
        for (auto& b : rest) std::fill(b.data(), b.data() + BLOCK, T(0));
        processSamples(rest, BLOCK, 2);
    }
}

template <typename T, int k>
void amp_05<T, k>::recalculateFeedbackCoeff() {
    T P = T(0.125f);
    for (const qwxcTube3<T, k>* tube : {&inputTube, &secondTube, &thirdTube, &fourthTube, &ltpPositiveTube, &outputTube})
        P *= tube->getFinalStageGain();
    feedbackFilter.setSamplerate(T(this->getSampleRate()));
    feedbackFilter.setType(4);
    feedbackFilter.setFreq(T(400));
    feedbackFilter.setGain(P == T(0) ? T(0) : T(10) / P);
}

// ---- Signal chain.

template <typename T, int k>
void amp_05<T, k>::processChannels(qwxSafeStorage<T>* channels, int count, int channelCount) {
    // The input filters, the feedback filter on its idle input and the input triode's
    // grid filters run over a chunk at a time, and so do the output filters. The stages
    // read their tables' ends inline: the cold call would clobber the vector registers
    // around it.
    ampshared::GridFilters<T, k> gridFilters(inputTube);
    auto input = [&](T* s, T* grid, int n, int c) __attribute__((always_inline)) {
        io.process_input_block(s, n, c);
        for (int i = 0; i < n; ++i) {
            const T x = qwxFlush(s[i]);
            grid[i] = qwxFlush(x + feedbackFilter.inline_process_1st_denorm(feedbackSample[c], c));
        }
        gridFilters.run(grid, n, c);
    };
    auto step = [&](T grid, int c) __attribute__((always_inline)) {
        const T L0 = supplyModel.getTap(0, c);
        const T T1 = supplyModel.getTap(1, c);
        const T T2 = supplyModel.getTap(2, c);

        T s = inputTube.template triodeFromGrid<true>(grid, T2, c);
        s = qwxFlush(volumeNetwork.inline_process_treblegain(s, c));
        s = secondTube.process_triode(s, T2, c) * T(0.03125f);
        s = thirdTube.process_fennick(s, T1, c);
        s = fourthTube.process_fennick(s, T1, c);
        s = tonestackModel.inline_process(s, c);
        const T A = s * driveScale;

        T P, N;
        ltpPositiveTube.template process_ltp<true>(A, T(0), P, N, T1, c);
        const T o = outputTube.template process_pentode_os<true>(P, N, L0, c);
        const T u = qwxFlush(outputShelf.inline_process_1st_denorm(-o, c));
        supplyModel.drain(u, c);
        supplyModel.recharge(c);

        // The loop stays open: the transformer's feedback output would be summed
        // into the input in phase, through every gain stage, with a gain made to
        // cancel their product, which sings instead of taming. It goes to a
        // scratch value and feedbackSample stays 0.
        T scratch = 0;
        return qwxFlush(outputTransformer.process(u * T(0.125f), c, L0, scratch) * T(4));
    };
    auto output = [&](T* s, int n, int c) __attribute__((always_inline)) {
        ampshared::outputAtLevel(io, s, n, c, outputGain);
    };
    ampshared::runChunks(channels, count, channelCount, input, step, output);
}

template <typename T, int k>
void amp_05<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    ampshared::processCloned(*this, channels, count, channelCount);
}

// ---- Components for the tweak dialog.

template <typename T, int k>
int amp_05<T, k>::setupTweakableList(tweakModuleDialog* d) {
    PRESET_AMP_05& p = this->preset;
    ampshared::triodeColumns(
        d, p.inputStage, inputTube,
        {{&p.secondTriode, &secondTube}, {&p.thirdTriode, &thirdTube}, {&p.fourthTriode, &fourthTube}});
    ampshared::tonestackBetweenArrows(d, &p.tonestack);
    vlxTweakLtpPair(d, p.ltpPositive, &ltpPositiveTube, p.ltpNegative, &ltpNegativeTube);
    vlxTweakOutputStage(d, p.outputStage, &outputTube, p.supply, &supplyModel, p.transformer);
    d->addTweak(&p.signalIO, &io);
    return 1;
}

template <typename T, int k>
qwxModulePanel* amp_05<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) amp_05_gui(editor, this, this->engine, position);
}

void amp_05_register(qwxModuleCoreList& registry) { vlxRegisterModule<amp_05>(registry); }

template class amp_05<float, 0>;
template class amp_05<double, 1>;
