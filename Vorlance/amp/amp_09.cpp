/*
 * Runs three preamp channels side by side from one input, normal, tremolo and brilliant, and joins
 * them at the phase inverter of a push-pull power section. The normal and brilliant signals are
 * added at one inverter input and the tremolo signal takes the other; each inverter output then
 * passes its own tone cut filter on the way to the output stage. The stages share a supply that is
 * drained after each sample, so a loud sample lowers the voltages the next one sees. A preparation
 * sets the supply up before the tubes, and resends controls only once the stages they act on are
 * set up.
 */
#include "Vorlance/amp/amp_09.h"

#include <algorithm>
#include <new>

#include "Vorlance/amp/Amp710Panels.h"

template <typename T, int k>
amp_09<T, k>::amp_09(qwxcGenericNative<T, k>* owner) : VlxModule<amp_09<T, k>, PRESET_AMP_09, T, k>(owner) {
    this->OnSetPreset(nullptr, 0);
}

// ---- Record and parameters.

template <typename T, int k>
void amp_09<T, k>::writeDefaults() {
    PRESET_AMP_09& p = this->preset;
    p.gainNormal = 3.0f;
    p.gainTremolo = 7.0f;
    p.gainBrilliant = 10.0f;
    // Loads the template and then replaces the fields that vary from tube to tube. Anything
    // particular to one tube, such as couplingFreq below, has to follow the call, since the
    // template is loaded into the whole record.
    auto triode = [](TUBE_SET& t, float plateLoad, float rk, float ck, float rg) {
        Tube::loadTemplate(1, t);
        t.vpp = 320.0f, t.plateLoad = plateLoad, t.clipSoftness = 1.0f, t.rk = rk, t.ck = ck, t.rg = rg;
        t.attenuationDb = 0.0f;
    };
    triode(p.normalTube, 220, 3, 22, 68);
    triode(p.brilliantTube1, 220, 3, 22, 68);
    p.brilliantTube1.couplingFreq = 720.0f;
    triode(p.brilliantTube2, 100, 1.5f, 22, 1);
    p.brilliantTube2.character = 3;
    triode(p.tremoloTube1, 150, 2.2f, 25, 68);
    triode(p.tremoloTube2, 22, 1.5f, 0.01f, 20);
    // This replaces the attenuation of 0 that the helper has just written.
    p.tremoloTube2.attenuationDb = -20.0f, p.tremoloTube2.dynBiasAmount = 3.0f;
    // These two tubes run in parallel on differently filtered copies of one signal and start from
    // the same values.
    for (TUBE_SET* t : {&p.tremoloTube3, &p.tremoloTube4}) {
        Tube::loadTemplate(1, *t);
        t->vpp = 320.0f, t->plateLoad = 70.0f, t->clipSoftness = 1.0f, t->attenuationDb = -12.0f, t->rk = 3.6f;
        t->rg = 20.0f, t->dynBiasAmount = 3.0f, t->cathodeUnbypassed = true;
    }
    for (TUBE_SET* t : {&p.ltpPositiveTube, &p.ltpNegativeTube}) {
        Tube::loadTemplate(1, *t);
        t->vpp = 340.0f, t->plateLoad = 100.0f, t->clipSoftness = 1.0f, t->attenuationDb = -3.0f, t->rk = 1.0f;
        t->rg = 2.0f, t->cathodeUnbypassed = true;
    }
    Tube::loadTemplate(8, p.outputStageTube);
    TUBE_SET& o = p.outputStageTube;
    o.vpp = 350.0f, o.ck = 25.0f, o.rk = 0.26f, o.rg = 2.0f, o.classAB = 0.75f, o.mode = 2, o.character = 5;
    qwxcPowerSupply<T, k>::loadTemplate(5, p.supply);
    p.outputAdjust = 0.0f;
    qwxcTransformer<T, k>::loadTemplate(5, p.transformer);
    TONESTACK_SET& s = p.tonestack;
    s.bass = s.mid = s.treble = 5.0f, s.extra = 5.0f, s.model = 8;
    // A toneCut of 0 leaves both tone cut shelves flat at 0 dB.
    p.toneCut = p.tremoloSpeed = p.tremoloDepth = 0.0f;
    io.loadTemplate(&p.signalIO);
    p.signalIO.level = 0.125f;
}

template <typename T, int k>
void amp_09<T, k>::applyParam(int id, float v) {
    // Tone controls end here and leave the output gain alone. The stack they set lies in the
    // brilliant channel only, so they do not colour the other two.
    if (ampshared::toneControl(tonestackModel, id, v)) return;
    PRESET_AMP_09& p = this->preset;
    switch (id) {
        case VLX_PARAM_OUTPUT_LEVEL:
        case VLX_PARAM_AMP_OUTPUT_LEVEL: {
            // The highest of the three stored gains sets the compensation, whichever channel is
            // being turned. With the default gains 3, 7 and 10 and an adjustment of 0 the sum is 0
            // - 42 - 5 = -47. The gains come from the record, so a new gain must be stored there
            // before the level is worked out.
            const double loudest = std::max({float(p.gainNormal), float(p.gainTremolo), float(p.gainBrilliant)});
            outputGain = T(vlxOutputGain(float(double(v) - 42.0 - 0.5 * loudest)));
            return;
        }
        // A gain of 7 becomes a coefficient of 0.7. The signal chain leaves out a channel whose
        // volume reports atZero.
        case VLX_PARAM_GAIN_1: normalVolume.setCoeff(T(0.1f * v)); break;
        case VLX_PARAM_GAIN_2: tremoloVolume.setCoeff(T(0.1f * v)); break;
        case VLX_PARAM_GAIN_3: brilliantVolume.setCoeff(T(0.1f * v)); break;
        // The cell holds its depth to 0..10 and its rate to half a table per sample,
        // so no stored speed can stall the phase wrap.
        case VLX_PARAM_TREMOLO_DEPTH: tremoloCell.setDepthLin10(T(v)); return;
        case VLX_PARAM_TREMOLO_SPEED: tremoloCell.setSpeedHz(T(speedHz(v))); return;
        case VLX_PARAM_PRESENCE:
        case VLX_PARAM_AMP_PRESENCE:
            // The control only cuts: 0 gives 0 dB and 10 gives -6 dB. One shelf takes the value
            // passed in and the other the stored one, so the two halves match when the record
            // already holds the new value.
            toneCutA.setDB(T(-0.6f * v));
            toneCutB.setDB(T(-0.6f * float(p.toneCut)));
            return;
        default: return;
    }
    // Only the gain cases get here, because the level depends on the highest gain. The level case
    // itself returns, which keeps this from repeating without end.
    this->resend(VLX_PARAM_AMP_OUTPUT_LEVEL);
}

// ---- Set-up.

template <typename T, int k>
void amp_09<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(io, normalTube, brilliantTube1, brilliantTube2, tremoloTube1, tremoloTube2, tremoloTube3,
                  tremoloTube4, normalVolume, tremoloVolume, brilliantVolume, tonestackModel, branchLowpass,
                  branchPeak8500, branchPeak800, branchPeak9000, toneCutA, toneCutB, tremoloCell, loop);
    // The output filters are an array, so they are rebuilt one at a time, before their setup at
    // the end of this method.
    for (Filter& f : tremoloOutputFilters) this->rebuild(f);
    PRESET_AMP_09& p = this->preset;
    const float sr = this->getSampleRate();
    const T fs = T(sr);
    io.samplerate = sr;
    io.refresh(&p.signalIO);
    loop.supply.setup(fs, &p.supply);
    // The dip is read once the supply is set up and is written into all ten tube records before
    // any tube takes its record. The output stage's own ratio is replaced as well.
    const float dip = loop.supply.getDipVoltage();
    for (TUBE_SET* t : {&p.normalTube, &p.brilliantTube1, &p.brilliantTube2, &p.tremoloTube1, &p.tremoloTube2,
                        &p.tremoloTube3, &p.tremoloTube4, &p.ltpPositiveTube, &p.ltpNegativeTube, &p.outputStageTube})
        t->sagRatio = dip;
    normalTube.setup(sr, &p.normalTube);
    brilliantTube1.setup(sr, &p.brilliantTube1);
    brilliantTube2.setup(sr, &p.brilliantTube2);
    // The cell sanitises the stored speed and depth itself; the speed is then
    // mapped onto this amplifier's 2..7 Hz.
    TREMOLO_SET cell;
    cell.rateHz = p.tremoloSpeed.raw();
    cell.depth = p.tremoloDepth.raw();
    cell.tubeMode = true;
    tremoloCell.setup(fs, &cell);
    // This has to follow the cell's setup, which was given the stored knob position as if it were
    // a rate in Hz.
    this->resend(VLX_PARAM_TREMOLO_SPEED);
    tremoloTube1.setup(sr, &p.tremoloTube1);
    tremoloTube2.setup(sr, &p.tremoloTube2);
    tremoloTube3.setup(sr, &p.tremoloTube3);
    tremoloTube4.setup(sr, &p.tremoloTube4);
    loop.setupTubes(sr, p.ltpPositiveTube, p.ltpNegativeTube, p.outputStageTube);
    loop.transformer.setup(fs, &p.transformer, int32_t(p.outputStageTube.mode) == 3, loop.supply.getEffectivness());
    // Settling needs tubes and supply already set up. The 2 beside each preamp triode is the tap
    // its stage reads in the signal chain.
    loop.settleSingleEndedAtIdle(T(1), T(1),
                                 {{&normalTube, 2},
                                  {&brilliantTube1, 2},
                                  {&brilliantTube2, 2},
                                  {&tremoloTube1, 2},
                                  {&tremoloTube2, 2},
                                  {&tremoloTube3, 2},
                                  {&tremoloTube4, 2}});
    tonestackModel.setup(fs, &p.tonestack);
    // Both shelves start flat; the resend of the presence control below gives them the stored cut.
    toneCutA.setupHS(fs, T(400), T(0), T(0.5f));
    toneCutB.setupHS(fs, T(400), T(0), T(0.5f));
    normalVolume.setup(fs, T(1000000), T(1e-10), T(0.1f * float(p.gainNormal)), T(-1), true, Split::brightVolume);
    brilliantVolume.setup(fs, T(470000), T(1.2e-10), T(0.1f * float(p.gainBrilliant)), T(-1), true,
                          Split::brightVolume);
    tremoloVolume.setup(fs, T(1000000), T(1e-10), T(0.1f * float(p.gainTremolo)), T(-1), true, Split::brightVolume);
    // The resends come after the volumes and shelves exist in their new form. They also refresh
    // outputGain, since a gain case ends by asking for the level again.
    for (int id : {VLX_PARAM_GAIN_1, VLX_PARAM_GAIN_2, VLX_PARAM_AMP_PRESENCE}) this->resend(id);
    const T Q = T(0.5f);
    // The signal chain runs these five in array order on the tremolo cell's output.
    tremoloOutputFilters[0].setupHP(fs, T(340), Q);
    tremoloOutputFilters[1].setupLS(fs, T(300), T(0), Q);
    tremoloOutputFilters[2].setupLS(fs, T(270), T(0), Q);
    tremoloOutputFilters[3].setupLS(fs, T(190), T(0), Q);
    tremoloOutputFilters[4].setupHP(fs, T(100), Q);
    // The next four filters shape the two branches that leave the second tremolo triode: the
    // lowpass and the 8500 Hz peak lead to the third tube, the 800 Hz dip and the 9000 Hz peak to
    // the fourth.
    branchLowpass.setupLP(fs, T(3700), Q);
    branchPeak8500.setupEQ(fs, T(8500), T(3), T(0.7f));
    branchPeak800.setupEQ(fs, T(800), T(-3), Q);
    branchPeak9000.setupEQ(fs, T(9000), T(3), Q);
}

// ---- Signal chain.

template <typename T, int k>
void amp_09<T, k>::processChannels(qwxSafeStorage<T>* channels, int count, int channelCount) {
    // With no channel the tremolo's channel count stays as it was. Channels past the second are
    // left untouched in the caller's buffers.
    if (channelCount < 1) return;
    if (channelCount > 2) channelCount = 2;
    // A second channel joining starts its LFO in step with the first.
    tremoloCell.followChannels(channelCount);
    // Both helpers flush a filter's result before the next stage reads it.
    auto first = [](Filter& f, T x, int c) { return qwxFlush(f.inline_process_1st_denorm(x, c)); };
    auto second = [](Filter& f, T x, int c) { return qwxFlush(f.inline_process_2nd_denorm(x, c)); };
    // The flags are read once, so the set of running channels is fixed for the whole call. The
    // tubes and filters of a silent channel are not stepped; they keep their state until its gain
    // leaves zero.
    const bool tremolo = !tremoloVolume.atZero, normal = !normalVolume.atZero;
    const bool brilliant = !brilliantVolume.atZero;
    // The input filters and the normal channel's grid filters run over a chunk at a
    // time, and so does the output side; the stages on the supply's taps run sample by
    // sample. The tremolo and brilliant first triodes keep their grid filters in their
    // pair's step, which interleaves the two chains (as two steps after a chunked grid
    // they were 3 % slower).
    constexpr int kChunk = 64;
    // The buffers have a fixed size, so nothing is allocated while audio runs. The last chunk may
    // be shorter: a count of 150 is taken as 64, 64 and 22.
    T x1[kChunk], gridN[kChunk], y[kChunk];
    ampshared::GridFilters<T, k> normalGrid(normalTube);
    for (int c = 0; c < channelCount; ++c) {
        T* const samples = channels[c].data();
        for (int at = 0; at < count; at += kChunk) {
            const int n = count - at < kChunk ? count - at : kChunk;
            T* const s = samples + at;
            // The samples are rounded before the input filters and again after them, so the double
            // build also feeds its triodes single-precision input.
            for (int i = 0; i < n; ++i) s[i] = single(s[i]);
            io.process_input_block(s, n, c);
            for (int i = 0; i < n; ++i) x1[i] = single(qwxFlush(s[i]));
            if (normal) {
                // The stage's own flush of its input, after the rounding to single precision.
                for (int i = 0; i < n; ++i) gridN[i] = qwxFlush(x1[i]);
                normalGrid.run(gridN, n, c);
            }

            for (int i = 0; i < n; ++i) {
                // The taps are read before this sample drains the supply, so its stages see the
                // voltages the previous sample left. Tap 2 feeds the preamp triodes, tap 1 the
                // inverter and output stage, and tap 0 the transformer.
                const T V = loop.supply.getTap(0, c);
                const T m = loop.supply.getTap(1, c);
                const T o = loop.supply.getTap(2, c);

                // The three channels share nothing before the pair: their stages are
                // taken in turn, the two long chains' (tremolo, brilliant) in pairs whose
                // steps run side by side.
                T b = 0, e = 0, N = 0, G = 0, B = 0;
                // The pairs, the inverter and the output stage read their tables' ends inline
                // (<true>): the cold call would clobber the vector registers around it. The
                // normal triode's step after its grid, one stage's body, is inlined here.
                if (tremolo && brilliant) {
                    // Both first triodes take the same input. The tremolo result is returned and
                    // the brilliant one is written to e.
                    b = ampshared::triodePair<true>(tremoloTube1, brilliantTube1, x1[i], x1[i], o, c, e);
                    // The normal channel has one triode where the brilliant channel has two, and
                    // its sign is turned before the two are added at the inverter.
                    if (normal) N = -normalVolume.level * normalTube.template triodeFromGrid<true>(gridN[i], o, c);
                    // The brilliant volume sits between that channel's two triodes. The product is
                    // a temporary formed before the call, so e can also receive the result.
                    b = ampshared::triodePair<true>(tremoloTube2, brilliantTube2, b, brilliantVolume.level * e, o, c,
                                                    e);
                } else {
                    // With one long chain or none running, the same stages are taken singly. Each
                    // channel keeps the stage order, volume position and tap of the paired branch,
                    // so a change to one branch belongs in the other too.
                    if (tremolo) b = ampshared::triodeStep(tremoloTube1, x1[i], o, c);
                    if (normal) N = -normalVolume.level * normalTube.template triodeFromGrid<true>(gridN[i], o, c);
                    if (brilliant) e = ampshared::triodeStep(brilliantTube1, x1[i], o, c);
                    if (tremolo) b = ampshared::triodeStep(tremoloTube2, b, o, c);
                    if (brilliant) e = ampshared::triodeStep(brilliantTube2, brilliantVolume.level * e, o, c);
                }
                if (tremolo) {
                    // Both branches start from the same b, and each filter must run once per
                    // sample to keep its state right.
                    const T h = second(branchPeak8500, first(branchLowpass, b, c), c);
                    const T j = second(branchPeak9000, second(branchPeak800, b, c), c);
                    T t4;
                    const T t3 = ampshared::triodePair<true>(tremoloTube3, tremoloTube4, h, j, o, c, t4);
                    // The cell's triode through the stage's own step, whose table ends stay a
                    // cold call: faster here than a flattened AVX2 build of it (0.97 against 0.98).
                    auto cellTriode = [this](T v, int ch) { return tremoloCell.tube.process_triode(v, T(1), ch); };
                    // The cell works on a twentieth of the summed branches and the 20 outside
                    // restores the scale, as 20 x 0.05 = 1. Its triode gets a constant 1 in place
                    // of tap 2, so supply sag does not reach it.
                    T u = T(20) * tremoloCell.process_variable(T(0.05f) * (t3 + t4), c, cellTriode);
                    for (Filter& f : tremoloOutputFilters) u = first(f, u, c);
                    // Unlike the brilliant volume, this one comes last in its channel, after the
                    // tremolo and the output filters, so it does not change how hard the tubes are
                    // driven.
                    G = tremoloVolume.level * u;
                }
                if (brilliant) B = tonestackModel.inline_process(e, c);
                T P, Qn;
                // A channel that is switched off still holds the zero it was given above, so the
                // inverter runs in the same way for any mix of channels.
                ampshared::ltpStep<true>(loop.ltpPositive, N + B, G, P, Qn, m, c);
                // Each half of the inverter has a tone cut filter of its own, because a filter
                // keeps state and the two signals differ.
                const T out = single(ampshared::pentodeStep<true>(loop.output, second(toneCutA, P, c),
                                                                  second(toneCutB, Qn, c), m, c));
                // The drain uses the finished output sample and so has to follow the output stage;
                // the lower voltages count from the next sample on.
                loop.drainAndRecharge(out, c);
                T unused = 0;
                // The transformer takes the tap 0 value read before the drain. Its last argument
                // has to be supplied, but nothing here reads it back.
                y[i] = single(qwxFlush(loop.transformer.process(out, c, V, unused)));
            }
            io.process_output_block(y, n, c);
            // The caller's samples can be overwritten now, as the input of this chunk was copied
            // to x1 before the triodes ran.
            for (int i = 0; i < n; ++i) s[i] = single(single(y[i]) * outputGain);
        }
    }
}

template <typename T, int k>
void amp_09<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    processChannels(channels, count, channelCount);
}

// ---- Components for the tweak dialog.

template <typename T, int k>
int amp_09<T, k>::setupTweakableList(tweakModuleDialog* d) {
    PRESET_AMP_09& p = this->preset;
    auto tube = [d](TUBE_SET* record, const char* label, Vw_qwxcTube* stage) { d->addTweak(record, label, stage, 0, 0); };
    // Fills an empty cell so that the rows stay level across columns: brilliant on top, tremolo in
    // the middle, normal at the bottom. The normal channel has one triode, so its row is blank
    // from the second column on.
    auto blank = [d](bool endsColumn) {
        d->addTweak("tweak_nothing.png", nullptr, -1, -1);
        if (endsColumn) d->currentColumn++;
    };
    tube(&p.brilliantTube1, "Brilliant channel", &brilliantTube1);
    tube(&p.tremoloTube1, "Tremolo channel", &tremoloTube1);
    tube(&p.normalTube, "Normal channel", &normalTube);
    d->currentColumn++;
    tube(&p.brilliantTube2, "Brilliant channel", &brilliantTube2);
    tube(&p.tremoloTube2, "Tremolo channel", &tremoloTube2);
    blank(true);
    d->addTweak(&p.tonestack, "Tonestack", 0, -1, -1);
    tube(&p.tremoloTube3, "Tremolo channel", &tremoloTube3);
    blank(true);
    blank(false);
    tube(&p.tremoloTube4, "Tremolo channel", &tremoloTube4);
    blank(true);
    d->addTweak("tweak_arrow_right.png", nullptr, -1, -1);
    d->currentColumn++;
    // The power section is listed piece by piece, with the supply, transformer and signal levels
    // sharing the last column.
    d->addTweak(&p.ltpPositiveTube, "LTP (Positive input)", &loop.ltpPositive, 0, 0);
    d->addTweak(&p.ltpNegativeTube, "LTP (Negative input)", &loop.ltpNegative, 0, 0);
    d->currentColumn++;
    d->addTweak("tweak_arrow_right.png", nullptr, -1, -1);
    d->currentColumn++;
    d->addTweak(&p.outputStageTube, "Output stage", &loop.output, 0, 0);
    d->currentColumn++;
    d->addTweak(&p.supply, &loop.supply);
    d->addTweak(&p.transformer);
    d->addTweak(&p.signalIO, &io);
    return 1;
}

template <typename T, int k>
qwxModulePanel* amp_09<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    // The caller gets null when the panel cannot be allocated.
    return new (std::nothrow) amp_09_gui(editor, this, this->engine, position);
}

void amp_09_register(qwxModuleCoreList& registry) { vlxRegisterModule<amp_09>(registry); }

// The member templates are defined in this source file, so the two sample types in use are
// instantiated here for other files to link against.
template class amp_09<float, 0>;
template class amp_09<double, 1>;
