/*
 * Feeds one input to two parallel triode channels, the second modulated by a table-driven tremolo,
 * then mixes them into a shared triode, tone stack, phase inverter, output stage and transformer,
 * whose feedback reaches the inverter one sample later. writeDefaults fills the preset, OnPrepare
 * turns it into component state for the current sample rate, and applyParam changes single
 * coefficients afterwards. processSamples passes each block to processChannels, which depends on
 * OnPrepare having set up the tubes, filters, supply and gains. The tubes are coupled through one
 * supply model: the output stage drains it and the stages read their voltages from its taps.
 */
#include "Vorlance/amp/amp_06.h"

#include <new>

#include "Vorlance/amp/AmpPanels.h"
#include <algorithm>
#include <cmath>

#include "qwxStorage/qwxLevel.h"

template <typename T, int k>
amp_06<T, k>::amp_06(qwxcGenericNative<T, k>* owner) : VlxModule<amp_06<T, k>, PRESET_AMP_06, T, k>(owner) {
    this->OnSetPreset(nullptr, 0);
}

// ---- Record and parameters.

template <typename T, int k>
void amp_06<T, k>::writeDefaults() {
    PRESET_AMP_06& p = this->preset;
    io.loadTemplate(&p.signalIO);
    p.signalIO.level = 1.0f;
    p.gain1 = p.gain2 = 5.0f;
    p.drive = 10.0f;
    p.tonestack.bass = p.tonestack.mid = p.tonestack.treble = 5.0f;
    p.feedbackAmount = 1.0f;
    p.tonestack.model = 4;
    p.outputAdjust = 0.0f;
    p.tonestack.extra = 0.0f;

    using Tube = qwxcTube3<T, k>;
    Tube::loadTemplate(1, p.inputStage2);
    TUBE_SET& a = p.inputStage2;
    a.vpp = 360.0f, a.rk = 1.6f, a.ck = 10.0f, a.plateLoad = 150.0f, a.rg = 68.0f;
    // Copied only after the shared values are in place, so channel 1 inherits vpp 360, rk 1.6 and
    // ck 10 from channel 2. The next line then changes its plate load from 150 to 100 and adds 2
    // dB of attenuation.
    p.inputStage1 = p.inputStage2;
    p.inputStage1.plateLoad = 100.0f, p.inputStage1.attenuationDb = -2.0f, p.inputStage1.rg = 68.0f;

    Tube::loadTemplate(1, p.triodeStage);
    TUBE_SET& t = p.triodeStage;
    t.vpp = 380.0f, t.rk = 1.0f, t.rg = 170.0f, t.ck = 0.0f, t.cathodeUnbypassed = true;
    for (TUBE_SET* ltp : {&p.ltpPositive, &p.ltpNegative}) {
        Tube::loadTemplate(1, *ltp);
        ltp->vpp = 380.0f, ltp->rk = 1.0f, ltp->rg = 27.0f, ltp->ck = 0.0f, ltp->cathodeUnbypassed = true;
    }
    p.ltpPositive.plateLoad = 82.0f;
    // The halves differ in plate load, 82 against 100. Only this half has its attenuation forced
    // to 0 dB; the other keeps the one from the template.
    p.ltpNegative.plateLoad = 100.0f, p.ltpNegative.attenuationDb = 0.0f;
    Tube::loadTemplate(13, p.outputStage);
    p.outputStage.vpp = 440.0f, p.outputStage.mode = 2;

    vlxSupplyDefaults(p.supply, 2, 0.01f, 0.0002f, 15.0f, 0.1f);
    vlxTransformerDefaults(p.transformer);
    p.transformer.type = 5;
    p.tremolo.rateHz = 6.0f;
    p.tremolo.depth = 0.0f;
    p.tremolo.tubeMode = true;
}

// Fills the table with gains between 1 - d and 1 that follow a sine, so the tremolo can only lower
// the level. Depth 0 gives 1 throughout; depth 10 gives d = 0.75 and gains from 0.25 to 1, with
// entry 0, where the sine is 0, at 0.625.
template <typename T, int k>
void amp_06<T, k>::buildTremoloTable(float depth) {
    const float d = 0.75f * 0.1f * depth;
    for (int j = 0; j < qwxcTremolo<T, k>::TABLE_SIZE; ++j) {
        // The step is 2*pi/256, so 256 entries hold exactly one cycle and the last one leads
        // smoothly back to the first.
        const T e = T(std::sin(T(j) * T(0.024543693f)));
        tremoloCell.gains.table[j] = T(1) - (T(1) - (e + T(1)) * T(0.5f)) * T(d);
    }
}

// Turns one control value into a coefficient of a running component. The tone stack gets the first
// look at each id; an id that neither it nor the switch knows is ignored.
template <typename T, int k>
void amp_06<T, k>::applyParam(int id, float v) {
    if (ampshared::toneControl(tonestackModel, id, v)) return;
    switch (id) {
        case VLX_PARAM_PRESENCE:
        case VLX_PARAM_AMP_PRESENCE: presenceNetwork.setCoeff(T(v * 0.1f)); return;
        case VLX_PARAM_OUTPUT_LEVEL:
        case VLX_PARAM_AMP_OUTPUT_LEVEL: {
            // The louder channel's gain is partly compensated, by half a decibel per knob step.
            // With both gains at 5 and the level at 0 the result is 0 - 40 - 2.5 = -42.5 dB. The
            // gains come from the preset, so it must already hold their new values.
            const double m = std::max(float(this->preset.gain1), float(this->preset.gain2));
            outputGain = T(qwxDbToGain(float(double(v) - 40.0 - 0.5 * m)));
            return;
        }
        case VLX_PARAM_TREMOLO_DEPTH: buildTremoloTable(v); return;
        // The increment counts table entries per sample: 6 Hz at 48000 Hz gives 1536 / 48000 =
        // 0.032, so 256 entries take 8000 samples, a sixth of a second.
        case VLX_PARAM_TREMOLO_SPEED: tremoloCell.increment = T(v * 256.0f) / tremoloCell.sampleRate; return;
        case VLX_PARAM_GAIN_1: gainNetwork1.setCoeff(T(v * 0.1f)); break;
        case VLX_PARAM_GAIN_2: gainNetwork2.setCoeff(T(v * 0.1f)); break;
        case VLX_PARAM_DRIVE: driveGain = T(v * 0.1f); break;
        default: return;
    }
    // Reached only by the cases that break. A gain change moves the compensation in the output
    // level, so that level is worked out again; its own case returns, which keeps this from
    // repeating.
    this->resend(VLX_PARAM_AMP_OUTPUT_LEVEL);
}

// ---- Set-up.

template <typename T, int k>
void amp_06<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(io, tonestackModel, inputTube2, inputTube1, triodeTube, ltpPositiveTube, ltpNegativeTube, outputTube,
                  supplyModel, gainNetwork1, gainNetwork2, tremoloCell, outputTransformer, presenceNetwork,
                  inputShelf, channel1Shelf);
    PRESET_AMP_06& p = this->preset;
    const float sr = this->getSampleRate();
    const T rate = T(sr);
    io.samplerate = sr;
    io.refresh(&p.signalIO);
    // The supply comes before the tubes because its dip voltage goes into their records below, and
    // their setup calls are given those records.
    supplyModel.setup(rate, &p.supply);
    for (int id : {VLX_PARAM_DRIVE, VLX_PARAM_AMP_OUTPUT_LEVEL}) this->resend(id);
    tonestackModel.setup(rate, &p.tonestack);

    const float dip = supplyModel.getDipVoltage();
    for (TUBE_SET* t : {&p.inputStage2, &p.inputStage1, &p.triodeStage, &p.ltpPositive, &p.ltpNegative, &p.outputStage})
        t->sagRatio = dip;
    inputTube2.setup(sr, &p.inputStage2);
    inputTube1.setup(sr, &p.inputStage1);
    triodeTube.setup(sr, &p.triodeStage);
    vlxSetupPushPullTubes(sr, ltpPositiveTube, ltpNegativeTube, outputTube, p.ltpPositive, p.ltpNegative,
                          p.outputStage);
    outputTransformer.setup(rate, &p.transformer, p.outputStage.mode == 3, supplyModel.getEffectivness());
    // The numbers are supply taps and must match those read in processChannels: tap 2 for the
    // input triodes, tap 1 for the triode and the phase inverter. The tubes, supply and
    // transformer must be set up by now.
    vlxSettleSingleEndedAtIdle(
        supplyModel, outputTube, T(1), outputTransformer,
        {{&inputTube2, 2}, {&inputTube1, 2}, {&triodeTube, 1}, {&ltpPositiveTube, 1}, {&ltpNegativeTube, 1}});

    // The cell builds its table at a depth scale of its own; the depth control's
    // scale is put back so that a preparation never deepens the tremolo.
    tremoloCell.setup(rate, &p.tremolo);
    this->resend(VLX_PARAM_TREMOLO_DEPTH);
    // Clears the loop so that the first sample does not receive feedback from an earlier run.
    feedbackSample[0] = feedbackSample[1] = 0;

    gainNetwork1.setup(rate, T(1.0e6), T(1.0e-10), T(float(p.gain1) * 0.1f), T(-1), true, Split::brightVolume);
    gainNetwork2.setup(rate, T(1.0e6), T(1.0e-10), T(float(p.gain2) * 0.1f), T(-1), true, Split::brightVolume);
    presenceNetwork.setup(rate, T(4700), T(1.0e-7), T(float(p.tonestack.extra) * 0.1f), T(4700), true,
                          Split::presence);

    // Derived from the output and inverter tubes, so it has to follow their set-up.
    feedbackFactor =
        vlxNominalFeedbackGain(outputTube, ltpPositiveTube, ltpNegativeTube, 2.0f, float(p.feedbackAmount));

    inputShelf.setupHS(rate, T(500), T(6), T(0.5f));
    // Set up here, at the rate the module runs at, not once with the defaults.
    channel1Shelf.setupLS(rate, T(1540), T(-6), T(0.5f));
}

// ---- Signal chain.

template <typename T, int k>
void amp_06<T, k>::processChannels(qwxSafeStorage<T>* channels, int count, int channelCount) {
    // A second channel starts with the tremolo in phase with the first.
    tremoloCell.followChannels(channelCount);
    // The feedback state has room for two channels; further buffers are left as they came.
    if (channelCount > 2) channelCount = 2;
    const int size = qwxcTremolo<T, k>::TABLE_SIZE;
    const T* table = tremoloCell.gains.table;
    for (int c = 0; c < channelCount; ++c) {
        T* buffer = channels[c].data();
        for (int n = 0; n < count; ++n) {
            const T x = qwxFlush(io.process_input(buffer[n], c));
            // Taps are read before this sample's drain, so the stages see the supply as the
            // previous sample left it.
            const T s = supplyModel.getTap(0, c);
            const T g = supplyModel.getTap(1, c);
            const T h = supplyModel.getTap(2, c);
            const T u = qwxFlush(inputShelf.inline_process_2nd_denorm(x, c));

            // The two input triodes share nothing: their steps run side by side.
            T y1;
            const T y2 = inputTube2.process_triode_pair(inputTube1, u, u, h, c, y1);
            // Both channels are negated, here and at the shelf below. Negating just one would make
            // them work against each other in the mix.
            const T b = gainNetwork2.inline_process_treblegain(-y2, c);
            const T p = tremoloCell.readPhase[c] + tremoloCell.increment;
            const T fl = std::floor(p);
            const T f = p - fl;
            tremoloCell.readPhase[c] = qwxWrapPhase(p, T(size));
            // The mask replaces a modulo and needs a table size that is a power of two. With 256
            // entries, p = 255.25 gives i = 255 and f = 0.25, and the neighbour wraps to entry 0:
            // 0.75 * table[255] + 0.25 * table[0].
            const int i = int(int64_t(fl) & (size - 1));
            const T lfo = table[i] * (T(1) - f) + table[(i + 1) & (size - 1)] * f;
            const T t2 = b * lfo;

            const T d = qwxFlush(channel1Shelf.inline_process_1st_denorm(-y1, c));
            const T t1 = gainNetwork1.inline_process_treblegain(d, c);

            T r = triodeTube.process_triode_os(t1 + t2, g, c);
            r = tonestackModel.inline_process(r, c);
            const T drive = r * T(0.15f) * driveGain;

            // Uses the value stored at the end of the previous sample, since this sample's output
            // does not exist yet. That one-sample delay is what lets the loop be computed step by
            // step.
            const T fb = qwxFlush(presenceNetwork.process_presenceloss(feedbackSample[c], c));
            T pos, neg;
            // One call yields both phases, so ltpNegativeTube has no call of its own in this loop
            // although OnPrepare sets it up and settles it.
            ltpPositiveTube.process_ltp(drive, fb, pos, neg, g, c);
            const T o = outputTube.process_pentode(pos, neg, s, c);
            supplyModel.drain(o, c);
            supplyModel.recharge(c);

            // A bypassed transformer writes no feedback: the loop then carries none,
            // rather than the last sample scaled by the factor again on every sample.
            T feedback = 0;
            const T y = qwxFlush(outputTransformer.process(o, c, s, feedback));
            feedbackSample[c] = qwxFlush(feedback * feedbackFactor);
            buffer[n] = io.process_output(y, c) * outputGain;
        }
    }
}

// Hands this object to the shared helper, which leads back to processChannels.
template <typename T, int k>
void amp_06<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    ampshared::processCloned(*this, channels, count, channelCount);
}

// ---- Components for the tweak dialog.

template <typename T, int k>
int amp_06<T, k>::setupTweakableList(tweakModuleDialog* dlg) {
    // Each entry pairs a preset record with the live component it describes, where there is one.
    // Raising currentColumn puts the entries that follow in the next column.
    PRESET_AMP_06& p = this->preset;
    dlg->addTweak(&p.inputStage1, "Input stage (Channel I)", &inputTube1, 0, 0);
    dlg->addTweak(&p.inputStage2, "Input stage (Channel II)", &inputTube2, 0, 0);
    dlg->currentColumn++;
    dlg->addTweak(&p.triodeStage, "Triode", &triodeTube, 0, 0);
    dlg->currentColumn++;
    ampshared::tonestackBetweenArrows(dlg, &p.tonestack);
    dlg->addTweak(&p.ltpPositive, "LTP (Positive input)", &ltpPositiveTube, 0, 0);
    dlg->addTweak(&p.ltpNegative, "LTP (Negative input)", &ltpNegativeTube, 0, 0);
    dlg->currentColumn++;
    dlg->addTweak(&p.outputStage, "Output stage", &outputTube, 0, 0);
    dlg->currentColumn++;
    dlg->addTweak(&p.supply, &supplyModel);
    dlg->addTweak(&p.transformer);
    dlg->addTweak(&p.feedbackAmount);
    dlg->addTweak(&p.signalIO, &io);
    return 1;
}

template <typename T, int k>
qwxModulePanel* amp_06<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    // A failed allocation gives a null panel instead of an exception.
    return new (std::nothrow) amp_06_gui(editor, this, this->engine, position);
}

void amp_06_register(qwxModuleCoreList& registry) { vlxRegisterModule<amp_06>(registry); }

// The member definitions live in this file, so these two instantiations are what the header's
// extern declarations link to. Another combination of T and k needs a line in both places.
template class amp_06<float, 0>;
template class amp_06<double, 1>;
