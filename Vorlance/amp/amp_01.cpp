/*
 * Runs one amplifier voice: an equalised input feeds a clean, a diode and a tube path, whose
 * blended sum goes through the tone stack, the output stage, two filters and a transformer.
 * writeDefaults fills the preset record, applyParam turns knob values into gains and filter
 * corners, and OnPrepare sets up the stages from that record before audio runs. processChannels
 * then works in chunks of up to 64 samples and hands the part that depends on the supply to
 * supplyChain. Gains and stage state live in the object, so they carry over from chunk to chunk.
 */
#include "Vorlance/amp/amp_01.h"

#include <new>

#include "Vorlance/amp/AmpPanels.h"
#include "Vorlance/amp/AmpShared.h"
#include "filters/qwxcSectionCascade.h"
#include "filters/qwxcSectionRest.h"
#include "qwxStorage/qwxLevel.h"
#include "qwxStorage/qwxTargetClones.h"

namespace {

// Writes the preset record only; a running filter picks the values up when OnPrepare passes the
// record to setAsPageOffers.
void setFilter(GENFILTER_SET& f, float freq, float dB, float Q, float gainDB, int type) {
    f.freq = freq;
    f.dB = dB;
    f.Q = Q;
    f.gainDB = gainDB;
    f.type = type;
}

}  // namespace

template <typename T, int k>
amp_01<T, k>::amp_01(qwxcGenericNative<T, k>* owner) : VlxModule<amp_01<T, k>, PRESET_AMP_01, T, k>(owner) {
    this->OnSetPreset(nullptr, 0);
}

// ---- Record and parameters.

template <typename T, int k>
void amp_01<T, k>::writeDefaults() {
    PRESET_AMP_01& p = this->preset;
    p.gain1 = 10.0f;
    p.gain2 = 5.0f;
    p.gain3 = 10.0f;
    p.outputAdjust = 0.0f;
    p.drive = 5.0f;
    p.blend1 = p.blend2 = p.blend3 = 3.0f;
    setFilter(p.inputEq, 1820, 18, 0.4f, -12, 1);
    setFilter(p.diodeHighPass, 150, 0, 0.5f, 0, 5);
    setFilter(p.diodeLowPass, 1800, 0, 0.5f, 0, 4);
    setFilter(p.diodeOutputLowPass, 5500, 0, 0.7f, 0, 4);
    setFilter(p.outputMidCut, 450, -16, 10, 0, 1);
    setFilter(p.character, 120, 6, 0.3f, -8, 2);
    // The 1000 Hz here and in stage1LowPass is only a starting value: applyParam overwrites both
    // corners from gain 2 and gain 3.
    setFilter(p.diodeDriveLowPass, 1000, 0, 0.5f, 0, 4);
    setFilter(p.stage1LowPass, 1000, 0, 0.5f, 0, 4);
    std::memset(static_cast<void*>(&p.tonestack), 0, sizeof p.tonestack);
    p.tonestack.bass = p.tonestack.mid = p.tonestack.treble = 5.0f;
    p.tonestack.model = 0;
    qwxcDiode<T, k>::loadTemplate(4, p.diode);
    qwxcTube3<T, k>::loadTemplate(1, p.stage1);
    qwxcTube3<T, k>::loadTemplate(1, p.stage2);
    // Overrides follow loadTemplate so that they are the values that remain in the record; the
    // order matters for each template below too.
    p.stage2.clipSoftness = 1.0f;
    p.stage2.attenuationDb = -16.0f;
    qwxcTube3<T, k>::loadTemplate(8, p.outputStage);
    // Starting from a fresh record resets the supply fields not named below, instead of leaving
    // what an earlier preset put there.
    p.supply = RECTIFIER_SET();
    p.supply.type = 4;
    p.supply.reservedFlag = false;  // stored 0 by every writer
    p.supply.drainAmount = 0.02f;
    p.supply.chargeSpeed = 0.0008f;
    p.supply.capacitor = 15.0f;
    p.supply.enabled = true;
    p.supply.influence = 0.1f;
    p.transformer = TRANSFORMER_SET();
    qwxcTransformer<T, k>::loadTemplate(5, p.transformer);
    io.loadTemplate(&p.signalIO);
    p.signalIO.level = 1.0f;
}

// Every tuned filter follows one control: 107 the diode path's drive low-pass,
// 108 the tube path's stage 1 low-pass. The mid cut keeps its stored band gain.
template <typename T, int k>
void amp_01<T, k>::applyParam(int id, float v) {
    PRESET_AMP_01& p = this->preset;
    // Tone knobs end here, so they skip the output level resend at the bottom.
    if (vlxtone::toneControl(tonestack, id, v)) return;
    switch (id) {
        case VLX_PARAM_OUTPUT_LEVEL:
        case VLX_PARAM_AMP_OUTPUT_LEVEL:
            // The knob value is in dB with a fixed 32 dB taken off: 0 gives -32 dB and 32 gives 0
            // dB. Both output cases return at once, so a resend that comes back here cannot
            // trigger another one.
            outputGain = T(qwxDbToGain(v - 32.0f));
            return;
        case VLX_PARAM_GAIN_1: cleanGain = T(10) * T(v); break;
        case VLX_PARAM_GAIN_2: {
            diodeGain = T(10) * T(v);
            // More gain means a darker path: gain 0 puts the corner at 6200 Hz, 5 at 4200 Hz and
            // 10 at 2200 Hz. The corner goes into the record as well as the live filter, because
            // OnPrepare reloads the filter from the record.
            const float f = (10.0f - v) * 400.0f + 2200.0f;
            p.diodeDriveLowPass.freq = f;
            diodeDriveLowPass.setFreq(T(f));
            break;
        }
        case VLX_PARAM_GAIN_3: {
            interstageGain = T(0.1f) * T(v);
            // Same scheme as gain 2 with a smaller span: 5500 Hz at 0 and 2500 Hz at 10, while the
            // interstage gain runs from 0 to 1.
            const float f = (10.0f - v) * 300.0f + 2500.0f;
            p.stage1LowPass.freq = f;
            stage1LowPass.setFreq(T(f));
            break;
        }
        // Blend shares are squared for a finer low end: 3 gives 0.09, 5 gives 0.25 and 10 gives 1.
        case VLX_PARAM_BLEND_1: blendClean = T(v * 0.1f) * T(v * 0.1f); break;
        case VLX_PARAM_BLEND_2: blendDiode = T(v * 0.1f) * T(v * 0.1f); break;
        case VLX_PARAM_BLEND_3: blendTube = T(v * 0.1f) * T(v * 0.1f); break;
        // Drive 5 becomes 37 dB here; supplyChain multiplies by a further 0.1, which is 20 dB
        // less, so 17 dB reach the output stage.
        case VLX_PARAM_DRIVE: driveGain = T(qwxDbToGain(v + 32.0f)); break;
        default: return;
    }
    this->resend(VLX_PARAM_AMP_OUTPUT_LEVEL);
}

// ---- Set-up.

template <typename T, int k>
void amp_01<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(io, inputEq, cleanHighPass, diodeInputHighPass, diodeDriveLowPass, diodeHighPass, diodeLowPass,
                  diode, diodeOutputLowPass, stage1LowPass, stage1, stage2, tonestack, outputStage, supply, character,
                  outputMidCut, transformer);
    PRESET_AMP_01& p = this->preset;
    const float sr = this->getSampleRate();
    sampleRate = sr;
    io.samplerate = sr;
    io.refresh(&p.signalIO);

    // Has to come before the filters are loaded below, since gain 2 and gain 3 write their corner
    // frequencies into the record that the loop reads.
    for (int id : {VLX_PARAM_GAIN_1, VLX_PARAM_GAIN_2, VLX_PARAM_GAIN_3, VLX_PARAM_AMP_OUTPUT_LEVEL, VLX_PARAM_BLEND_1,
                   VLX_PARAM_BLEND_2, VLX_PARAM_BLEND_3, VLX_PARAM_DRIVE})
        this->resend(id);

    // The supply goes first because its dip voltage becomes the sagRatio of both triode stages,
    // and their setup calls take that record. The output stage keeps the sagRatio already in its
    // own record.
    supply.setup(T(sr), &p.supply);
    const float dip = supply.getDipVoltage();
    p.stage1.sagRatio = dip;
    p.stage2.sagRatio = dip;
    stage1.setup(sr, &p.stage1);
    stage2.setup(sr, &p.stage2);
    outputStage.setup(sr, &p.outputStage);

    const std::pair<Filter*, GENFILTER_SET*> fromRecord[] = {
        {&inputEq, &p.inputEq},           {&diodeHighPass, &p.diodeHighPass},
        {&diodeLowPass, &p.diodeLowPass}, {&diodeOutputLowPass, &p.diodeOutputLowPass},
        {&outputMidCut, &p.outputMidCut}, {&diodeDriveLowPass, &p.diodeDriveLowPass},
        {&stage1LowPass, &p.stage1LowPass}};
    for (const auto& f : fromRecord) {
        f.first->setSamplerate(T(sr));
        f.first->setAsPageOffers(f.second);
    }
    // These two high-passes have no entry in the preset record, so their corners, 75 Hz for the
    // clean path and 175 Hz for the diode path, are fixed here.
    for (auto& [f, hz] : {std::pair<Filter*, T>{&cleanHighPass, T(75)}, {&diodeInputHighPass, T(175)}}) {
        f->setSamplerate(T(sr));
        f->setFreq(hz);
        f->setType(5);
        f->setDB(0);
        f->setQ(T(0.5f));
    }
    character.setSamplerate(T(sr));
    character.setAsPageOffers(&p.character);
    // Needs the supply set up already, as it asks it for its effectiveness.
    transformer.setup(T(sr), &p.transformer, p.outputStage.mode == 3, supply.getEffectivness());
    // The transformer takes the stage's output through the character and the mid cut.
    vlxSettleSingleEndedAtIdle(
        supply, outputStage, T(1), transformer, {{&stage1, 2}, {&stage2, 2}}, [](T level) { return level; },
        [this](T y) {
            // Follows the resting level through the character and the mid cut in the order
            // processChannels uses, so both filters must be tuned by now. Each channel gets the
            // same y, so the x left by the last one serves for both.
            T x = 0;
            for (int c = 0; c < 2; ++c)
                x = qwxSectionRest::second(outputMidCut, qwxSectionRest::second(character, y, c), c);
            return x;
        });
    tonestack.setup(T(sr), &p.tonestack);
    diode.setup(T(sr), &p.diode, true);
}

// ---- Signal chain.

template <typename T, int k>
void amp_01<T, k>::supplyChain(const T* grid, const T* paths, T* __restrict y, T* __restrict level, int n, int c) {
    // The three taps are read before the supply is touched, so each stage within a sample sees the
    // same supply state and the output current shows up only from the next sample on. The level
    // array keeps tap 0 for the transformer, which runs later. Since y and level are declared
    // __restrict, neither may overlap the other arrays.
    for (int i = 0; i < n; ++i) {
        level[i] = supply.getTap(0, c);
        const T tap1 = supply.getTap(1, c);
        const T tap2 = supply.getTap(2, c);
        // Starts from an already filtered grid signal, because processChannels has run stage 1's
        // own input filters over the chunk; stage 2 has had no such pass and uses the full
        // process_triode.
        const T t1 = stage1.triodeFromGrid(grid[i], tap2, c);
        const T t2 = stage2.process_triode(t1 * interstageGain, tap2, c);
        const T t = tonestack.inline_process(paths[i] + blendTube * t2, c);
        const T drive = t * driveGain * T(0.1f);
        // The two grids get the same signal with opposite signs, which makes the stage push-pull.
        const T o = outputStage.process_pentode_os(drive, -drive, tap1, c);
        supply.recharge(c);
        supply.drain(o, c);
        y[i] = o;
    }
}

namespace {
// Built for AVX2 too, with the stages' steps inlined so that they take its encoding;
// out of line, so that the sections around it keep their own registers.
template <typename M, typename T>
VLX_CLONES __attribute__((noinline, flatten)) void amp01Chain(M& m, const T* grid, const T* paths, T* y, T* level, int n, int c) {
    m.supplyChain(grid, paths, y, level, n, c);
}
}  // namespace

// Works in place, channel by channel. A count of 150 is cut into chunks of 64, 64 and 22, and a
// count of 0 does nothing. Channels past the second are left as they came.
template <typename T, int k>
void amp_01<T, k>::processChannels(qwxSafeStorage<T>* channels, int count, int channelCount) {
    if (channelCount > 2) channelCount = 2;
    // Each section runs over a chunk before the next; only the stages that hang on the
    // supply's taps, which the output stage's current moves, run sample by sample.
    constexpr int kChunk = 64;
    // y first carries the equalised input to the tube path and later the output stage's signal;
    // the cascade writes to grid, so y is free again by then.
    T y[kChunk], d[kChunk], paths[kChunk], grid[kChunk], L[kChunk];
    using Stage = typename qwxcSectionCascade<T, k>::Stage;
    const Stage diodeStages[4] = {
        {&diodeInputHighPass, false}, {&diodeDriveLowPass, true}, {&diodeHighPass, true}, {&diodeLowPass, true}};
    const Stage gridStages[4] = {
        {&stage1LowPass, true}, {&stage1.characterIn, true}, {&stage1.bypassShelf, false}, {&stage1.millerFilter2, false}};
    qwxcSectionCascade<T, k> cascade;
    for (int c = 0; c < channelCount; ++c) {
        T* const samples = channels[c].data();
        for (int at = 0; at < count; at += kChunk) {
            const int n = count - at < kChunk ? count - at : kChunk;
            T* const s = samples + at;
            io.process_input_block(s, n, c);
            {
                // The loop works on local sections, and put hands their state back afterwards.
                // Without it the next chunk would start from old filter state and the signal would
                // jump at the border.
                auto eq = inputEq.section(c);
                auto clean = cleanHighPass.firstSection(c);
                for (int i = 0; i < n; ++i) {
                    const T x = eq(s[i]);
                    y[i] = x;
                    d[i] = x * diodeGain;
                    // Assigns rather than adds, so it clears the last chunk's sum; the diode path
                    // must be added after this loop.
                    paths[i] = blendClean * clean(x * cleanGain);
                }
                inputEq.put(eq, c);
                cleanHighPass.put(clean, c);
            }
            cascade.load(diodeStages, c);
            cascade.process(d, d, n);
            cascade.store(diodeStages, c);
            {
                auto out = diodeOutputLowPass.section(c);
                // The diode path gets a make-up factor of 3 times 2 on top of its blend: at blend
                // 3 that is 0.09 * 6 = 0.54.
                for (int i = 0; i < n; ++i) paths[i] = paths[i] + T(3) * blendDiode * (T(2) * out(diode.clip(d[i])));
                diodeOutputLowPass.put(out, c);
            }
            // The stage's grid filters follow the low-pass: its output is flushed already.
            cascade.load(gridStages, c);
            cascade.process(y, grid, n);
            cascade.store(gridStages, c);

            amp01Chain(*this, grid, paths, y, L, n, c);

            {
                // The transformer takes the supply level of the very sample it handles from L. Its
                // feedback output is dropped, as this amplifier closes no loop around the output
                // stage.
                auto ch = character.section(c), cut = outputMidCut.section(c);
                for (int i = 0; i < n; ++i) {
                    T unused = 0;
                    y[i] = transformer.process(cut(ch(y[i])), c, L[i], unused);
                }
                character.put(ch, c);
                outputMidCut.put(cut, c);
            }
            std::copy(y, y + n, s);
            io.process_output_block(s, n, c);
            // Applied after the output block, so the signal that block sees does not depend on the
            // output knob.
            for (int i = 0; i < n; ++i) s[i] = s[i] * outputGain;
        }
    }
    // Done once per call, after both channels, and only for the diode path's filters.
    for (Filter* f : {&diodeInputHighPass, &diodeDriveLowPass, &diodeHighPass, &diodeLowPass, &diodeOutputLowPass})
        f->unDenormal();
}

template <typename T, int k>
void amp_01<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    ampshared::processCloned(*this, channels, count, channelCount);
}

// ---- Components for the tweak dialog.

template <typename T, int k>
int amp_01<T, k>::setupTweakableList(tweakModuleDialog* d) {
    PRESET_AMP_01& p = this->preset;
    // Rows stand for the three parallel paths. The two blanks push stage 1 down to the third row,
    // level with stage 2 in the next column, where clean and diode take the rows above.
    d->addTweak("tweak_nothing.png", nullptr, -1, -1);
    d->addTweak("tweak_nothing.png", nullptr, -1, -1);
    d->addTweak(&p.stage1, "Preamp stage 1", &stage1, 0, 0);
    d->currentColumn++;
    d->addTweak("tweak_arrow_right.png", "Clean", -1, -1);
    d->addTweak("tweak_diode.png", "Diode clipping circuit", -1, -1);
    d->addTweak(&p.stage2, "Preamp stage 2", &stage2, 0, 0);
    d->currentColumn++;
    d->addTweak("tweak_add_3b.png", "Signal merge", -1, -1);
    d->currentColumn++;
    d->addTweak("tweak_arrow_right.png", nullptr, -1, -1);
    d->currentColumn++;
    d->addTweak(&p.tonestack, "Tonestack", 0, -1, -1);
    d->currentColumn++;
    d->addTweak(&p.outputStage, "Poweramp pentode", &outputStage, 0, 0);
    d->currentColumn++;
    d->addTweak("tweak_arrow_right.png", nullptr, -1, -1);
    d->currentColumn++;
    d->addTweak(&p.character, &character, 1, "Character", 0);
    d->currentColumn++;
    d->addTweak(&p.supply, &supply);
    d->addTweak(&p.transformer);
    d->addTweak(&p.signalIO, &io);
    return 1;
}

template <typename T, int k>
qwxModulePanel* amp_01<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    // If the allocation fails the result is null rather than an exception.
    return new (std::nothrow) amp_01_gui(editor, this, this->engine, position);
}

void amp_01_register(qwxModuleCoreList& registry) { vlxRegisterModule<amp_01>(registry); }

// The header declares these two instantiations extern, so their bodies must be emitted here;
// another pair of T and k would need a line in both places.
template class amp_01<float, 0>;
template class amp_01<double, 1>;
