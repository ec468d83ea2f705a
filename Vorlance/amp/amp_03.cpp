/*
 * Runs an amplifier with one signal path that switches between a clean and a drive voicing after
 * the input triode. Two more triodes, the tone stack, a phase-splitting pair, the output stage and
 * the transformer follow, and the transformer's feedback returns to the pair one sample later
 * through the presence network. writeDefaults fills the preset record, applyParam maps knobs to
 * coefficients, and OnPrepare sets everything up and settles the supply before processChannels may
 * run. Supply state, feedback samples and gains are kept in the object between calls.
 */
#include "Vorlance/amp/amp_03.h"

#include "Vorlance/amp/AmpShared.h"

#include <new>

#include "Vorlance/amp/AmpPanels.h"
#include "qwxStorage/qwxLevel.h"

template <typename T, int k>
amp_03<T, k>::amp_03(qwxcGenericNative<T, k>* owner) : VlxModule<amp_03<T, k>, PRESET_AMP_03, T, k>(owner) {
    this->OnSetPreset(nullptr, 0);
}

// ---- Record and parameters.

template <typename T, int k>
void amp_03<T, k>::writeDefaults() {
    PRESET_AMP_03& p = this->preset;
    io.loadTemplate(&p.signalIO);
    p.signalIO.level = 1.0f;
    p.gain = 5.0f;
    p.drive = 4.0f;
    p.feedbackAmount = 1.0f;
    // The extra field holds the presence setting: OnPrepare reads it for the presence network,
    // where 5 becomes 0.5.
    p.tonestack.bass = p.tonestack.mid = p.tonestack.treble = p.tonestack.extra = 5.0f;
    p.outputAdjust = 0.0f;
    p.clean = true;
    p.tonestack.model = 0;

    using Tube = qwxcTube3<T, k>;
    // Each tube starts from a template and is then adjusted, so the assignments must stay below
    // their loadTemplate call.
    Tube::loadTemplate(1, p.inputStage);
    TUBE_SET& a = p.inputStage;
    a.sagRatio = 0.75f, a.vpp = 350.0f, a.trebleBoost = 0.1f, a.rk = 1.0f, a.ck = 0.3f, a.attenuationDb = -3.0f;
    Tube::loadTemplate(1, p.secondTriode);
    TUBE_SET& b = p.secondTriode;
    b.sagRatio = 0.75f, b.vpp = 380.0f, b.rk = 1.0f, b.ck = 10.0f, b.rg = 2.0f, b.attenuationDb = -20.0f;
    Tube::loadTemplate(1, p.thirdTriode);
    TUBE_SET& c = p.thirdTriode;
    c.sagRatio = 0.75f, c.vpp = 410.0f, c.trebleBoost = 0.2f, c.clipSoftness = 1.0f, c.rk = 2.0f, c.ck = 0.5f;
    c.plateLoad = 50.0f, c.rg = 120.0f, c.attenuationDb = -0.0f;
    // Both halves of the pair share all settings written in the loop; only the plate load differs,
    // 82 against 100, and is set afterwards.
    for (TUBE_SET* ltp : {&p.ltpPositive, &p.ltpNegative}) {
        Tube::loadTemplate(1, *ltp);
        ltp->sagRatio = 0.75f, ltp->vpp = 380.0f, ltp->clipSoftness = 1.0f, ltp->rk = 1.0f, ltp->rg = 27.0f;
        ltp->cathodeUnbypassed = true;
    }
    p.ltpPositive.plateLoad = 82.0f;
    p.ltpNegative.plateLoad = 100.0f;
    Tube::loadTemplate(14, p.outputStage);
    TUBE_SET& o = p.outputStage;
    // Mode 2 makes the mode == 3 test in OnPrepare false, which is what the transformer's setup is
    // then told.
    o.sagRatio = 0.75f, o.vpp = 380.0f, o.classAB = 0.25f, o.mode = 2, o.rk = 0.0f, o.ck = 0.01f, o.plateLoad = 1.0f;

    vlxSupplyDefaults(p.supply, 2, 0.01f, 0.0002f, 15.0f, 0.1f);
    vlxTransformerDefaults(p.transformer);
}

template <typename T, int k>
void amp_03<T, k>::applyParam(int id, float v) {
    if (ampshared::toneControl(tonestackModel, id, v)) return;
    switch (id) {
        case VLX_PARAM_PRESENCE:
        // Presence has no part in the output gain, so this case returns without the resend below.
        case VLX_PARAM_AMP_PRESENCE: presenceNetwork.setCoeff(T(v * 0.1f)); return;
        case VLX_PARAM_OUTPUT_LEVEL:
        case VLX_PARAM_AMP_OUTPUT_LEVEL: {
            // Half a dB is taken off per step of gain, to offset the loudness it adds: at level 0
            // the result is -40 dB for gain 0, -42.5 dB for gain 5 and -45 dB for gain 10. The
            // gain comes from the record, so a gain change must be stored there before this runs,
            // and the gain case has to end in the resend.
            const double dB = (double(v) - 8 - 32) - 0.5 * double(float(this->preset.gain));
            outputGain = T(qwxDbToGain(float(dB)));
            return;
        }
        case VLX_PARAM_GAIN_1:
            // Both networks follow the knob although only one is in use, so switching between
            // clean and drive finds the right setting.
            cleanBrightNetwork.setCoeff(T(v * 0.1f));
            driveBrightNetwork.setCoeff(T(v * 0.1f));
            break;
        case VLX_PARAM_DRIVE: driveScale = T(v * 0.1f); break;
        case VLX_PARAM_CLEAN: cleanPath = v != 0; break;
        default: return;
    }
    this->resend(VLX_PARAM_AMP_OUTPUT_LEVEL);
}

template <typename T, int k>
float amp_03<T, k>::getPowerSupplyLevel() {
    // Reports the square of a single tap level, so 0.9 reads as 0.81; the other entries do not
    // show up in it.
    const T level = supplyModel.tapLevel[0][0];
    return float(level * level);
}

// ---- Set-up.

template <typename T, int k>
void amp_03<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(io, tonestackModel, inputTube, secondTube, thirdTube, ltpPositiveTube, ltpNegativeTube, outputTube,
                  supplyModel, outputTransformer, cleanHighPass, driveLowShelf, driveHighShelf, presenceNetwork,
                  cleanBrightNetwork, driveBrightNetwork);
    PRESET_AMP_03& p = this->preset;
    const float sr = this->getSampleRate();
    const T rate = T(sr);
    io.samplerate = sr;
    io.refresh(&p.signalIO);

    // The networks get the stored gain at setup, before the resend below calls setCoeff on them.
    // They differ only in the third argument, which is three times larger for the drive voicing.
    const T g = T(float(p.gain) * 0.1f);
    cleanBrightNetwork.setup(rate, T(1.0e6), T(1.0e-10), g, T(-1), true, Split::brightVolume);
    driveBrightNetwork.setup(rate, T(1.0e6), T(3.0e-10), g, T(-1), true, Split::brightVolume);

    this->paramToCore(VLX_PARAM_CLEAN, bool(p.clean));
    for (int id : {VLX_PARAM_GAIN_1, VLX_PARAM_AMP_OUTPUT_LEVEL, VLX_PARAM_DRIVE}) this->resend(id);

    tonestackModel.setup(rate, &p.tonestack);
    // These triodes use the sagRatio stored in the record, so the supply can be set up after them;
    // amp_01 derives it from the supply and needs the reverse order.
    inputTube.setup(sr, &p.inputStage);
    secondTube.setup(sr, &p.secondTriode);
    thirdTube.setup(sr, &p.thirdTriode);
    vlxSetupPushPullTubes(sr, ltpPositiveTube, ltpNegativeTube, outputTube, p.ltpPositive, p.ltpNegative,
                          p.outputStage);
    supplyModel.setup(rate, &p.supply);
    outputTransformer.setup(rate, &p.transformer, p.outputStage.mode == 3, supplyModel.getEffectivness());
    // The 0.25 and the tap number beside each tube repeat what processChannels does: tap 2 for the
    // first two triodes, tap 1 for the third and the pair. A change on one side must be made on
    // the other, or the settled state no longer fits the running chain.
    vlxSettleSingleEndedAtIdle(
        supplyModel, outputTube, T(0.25f), outputTransformer,
        {{&inputTube, 2}, {&secondTube, 2}, {&thirdTube, 1}, {&ltpPositiveTube, 1}, {&ltpNegativeTube, 1}});

    cleanHighPass.setSamplerate(rate);
    cleanHighPass.setType(5);
    cleanHighPass.setQ(T(0.5f));
    cleanHighPass.setFreq(T(321));
    // The drive voicing lowers both ends by 6 dB, below 350 Hz ahead of the second triode and
    // above 2500 Hz after the tone stack, which leaves the mids forward.
    driveLowShelf.setupLS(rate, T(350), T(-6), T(0.5f));
    driveHighShelf.setupHS(rate, T(2500), T(-6), T(0.5f));

    const T presence = T(float(p.tonestack.extra) * 0.1f);
    presenceNetwork.setup(rate, T(25000), T(1.0e-7), presence, T(4700), false, Split::presence);

    // Clears the loop so that the first sample does not take feedback from an earlier run.
    feedbackSample[0] = feedbackSample[1] = 0;
    // Comes last because it works from the output tube and the pair, which must be set up by then.
    feedbackFactor =
        vlxNominalFeedbackGain(outputTube, ltpPositiveTube, ltpNegativeTube, 2.0f, float(p.feedbackAmount));
}

// ---- Signal chain.

template <typename T, int k>
void amp_03<T, k>::processChannels(qwxSafeStorage<T>* channels, int count, int channelCount) {
    if (channelCount > 2) channelCount = 2;
    // The input filters and the input triode's grid filters run over a chunk at a time,
    // and so do the output filters; only the stages on the supply's taps, which the
    // output stage's current moves, run sample by sample. The stages read their tables'
    // ends inline: the cold call would clobber the vector registers around it.
    constexpr int kChunk = 64;
    // The filtered input goes to its own array, so buffer can be overwritten with finished samples
    // while the loop is still reading.
    T grid[kChunk];
    ampshared::GridFilters<T, k> gridFilters(inputTube);
    for (int c = 0; c < channelCount; ++c) {
        T* const samples = channels[c].data();
        for (int at = 0; at < count; at += kChunk) {
            const int m = count - at < kChunk ? count - at : kChunk;
            T* const buffer = samples + at;
            gridFilters.fromInput(io, buffer, grid, m, c);
            for (int n = 0; n < m; ++n) {
                // Read once per sample, before the supply moves, so the tubes and the transformer
                // all work from the same supply state.
                const T L0 = supplyModel.getTap(0, c);
                const T L1 = supplyModel.getTap(1, c);
                const T L2 = supplyModel.getTap(2, c);
                T s = inputTube.template triodeFromGrid<true>(grid[n], L2, c);
                // The clean branch scales by 0.125 and the drive branch by 0.5, so before their
                // filters act the second triode is driven four times harder in drive. Filters of
                // the branch not taken stand still and resume from their old state after a switch.
                if (cleanPath) {
                    s = cleanBrightNetwork.inline_process_treblegain(s, c);
                    s = cleanHighPass.inline_process_1st_denorm(s * T(0.125f), c);
                } else {
                    s = driveBrightNetwork.inline_process_treblegain(s, c);
                    s = driveLowShelf.inline_process_1st_denorm(s * T(0.5f), c);
                }
                s = qwxFlush(s);
                s = secondTube.process_triode(s, L2, c);
                s = thirdTube.template process_triode_os<true>(s, L1, c);
                s = tonestackModel.inline_process(s, c);
                // Tested again because this shelf belongs after the tone stack and cannot join the
                // branch above.
                if (!cleanPath) s = driveHighShelf.inline_process_1st_denorm(s, c);
                // Drive 4 gives 0.4 * 0.33 = 0.132 of the tone stack's output.
                const T A = s * driveScale * T(0.33f);
                // Uses the feedback stored by the previous sample, since this sample's transformer
                // output does not exist yet; that one-sample delay is what makes the loop
                // computable.
                const T fb = presenceNetwork.process_presenceloss(feedbackSample[c], c);
                T P, N;
                ltpPositiveTube.template process_ltp<true>(A, fb, P, N, L1, c);
                const T o = T(0.25f) * outputTube.template process_pentode_os<true>(P, N, L0, c);
                supplyModel.drain(o, c);
                supplyModel.recharge(c);
                // A bypassed transformer writes no feedback: the loop then carries none,
                // rather than the last sample scaled again on every sample.
                T feedback = 0;
                const T y = outputTransformer.process(o, c, L0, feedback);
                // Kept per channel in the object, so the loop runs on unbroken across chunks and
                // calls.
                feedbackSample[c] = qwxFlush(feedback * feedbackFactor);
                buffer[n] = qwxFlush(y);
            }
            io.process_output_block(buffer, m, c);
            // The feedback was taken ahead of this gain, so the output level does not change how
            // the loop behaves.
            for (int i = 0; i < m; ++i) buffer[i] = buffer[i] * outputGain;
        }
    }
}

template <typename T, int k>
void amp_03<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    ampshared::processCloned(*this, channels, count, channelCount);
}

// ---- Components for the tweak dialog.

template <typename T, int k>
int amp_03<T, k>::setupTweakableList(tweakModuleDialog* d) {
    PRESET_AMP_03& p = this->preset;
    ampshared::triodeColumns(d, p.inputStage, inputTube,
                             {{&p.secondTriode, &secondTube}, {&p.thirdTriode, &thirdTube}});
    ampshared::tonestackBetweenArrows(d, &p.tonestack);
    vlxTweakLtpPair(d, p.ltpPositive, &ltpPositiveTube, p.ltpNegative, &ltpNegativeTube);
    vlxTweakOutputStage(d, p.outputStage, &outputTube, p.supply, &supplyModel, p.transformer);
    // The value acts through feedbackFactor, which OnPrepare computes; processChannels does not
    // read the record's amount itself.
    d->addTweak(&p.feedbackAmount);
    d->addTweak(&p.signalIO, &io);
    return 1;
}

template <typename T, int k>
qwxModulePanel* amp_03<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) amp_03_gui(editor, this, this->engine, position);
}

void amp_03_register(qwxModuleCoreList& registry) { vlxRegisterModule<amp_03>(registry); }

// The template bodies are in this source file, so these two lines provide the compiled versions
// that other sources link against.
template class amp_03<float, 0>;
template class amp_03<double, 1>;
