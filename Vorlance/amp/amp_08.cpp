/*
 * Keeps the record, the live circuits and the controls of a two-channel amplifier in step, and
 * runs its audio. The channel flag does double duty: it picks the record fields that the tone and
 * Gain1 rows mean, and the preamp a block of samples goes through. A control change ends in
 * applyParam, which turns it into a setting of a live stage. A preparation needs the supply first,
 * since its dip goes into the tube records before the tubes are set up from them. The selected
 * preamp's output is scaled by the drive gain and enters the push-pull loop.
 */
#include "Vorlance/amp/amp_08.h"

#include <new>

#include "Vorlance/amp/Amp710Panels.h"

template <typename T, int k>
amp_08<T, k>::amp_08(qwxcGenericNative<T, k>* owner) : VlxModule<amp_08<T, k>, PRESET_AMP_08, T, k>(owner) {
    this->OnSetPreset(nullptr, 0);
}

// ---- Record and parameters.

template <typename T, int k>
void amp_08<T, k>::writeDefaults() {
    PRESET_AMP_08& p = this->preset;
    p.channel = true;
    p.bassGain1 = p.guitarGain1 = 5.0f;
    using Tube = qwxcTube3<T, k>;
    // The template is loaded before the assignments, which replace some of its fields; loaded
    // after them, it would put its own values back.
    Tube::loadTemplate(4, p.bassInputStageTube);
    TUBE_SET& a = p.bassInputStageTube;
    a.character = 5, a.vpp = 375.0f, a.clipLimit = 1.0f, a.clipSoftness = 1.0f, a.rk = 1.5f, a.ck = 5.0f;
    a.plateLoad = 100.0f, a.rg = 68.0f, a.attenuationDb = -0.0f;
    Tube::loadTemplate(4, p.bassTriodeTube);
    TUBE_SET& b = p.bassTriodeTube;
    b.character = 5, b.vpp = 375.0f, b.clipLimit = 1.0f, b.clipSoftness = 1.0f, b.rk = 1.04f, b.ck = 5.0f;
    b.plateLoad = 100.0f, b.rg = 34.0f, b.attenuationDb = 0.0f;
    // Both guitar tubes start as copies of the finished bass records, so a value changed above
    // reaches both channels. Only ck of the input stage differs, 25 against 5.
    p.guitarInputStageTube = a;
    p.guitarInputStageTube.ck = 25.0f;
    p.guitarTriodeTube = b;
    p.drive = 10.0f;
    TONESTACK_SET& g = p.guitarTonestack;
    g.bass = 5.0f, g.mid = 4.0f, g.treble = 7.0f, g.extra = 0.0f, g.model = 1;
    TONESTACK_SET& s = p.bassTonestack;
    s.bass = s.mid = s.treble = 5.0f, s.extra = 0.0f, s.model = 7;
    for (TUBE_SET* ltp : {&p.ltpPositiveTube, &p.ltpNegativeTube}) {
        Tube::loadTemplate(5, *ltp);
        ltp->vpp = 430.0f, ltp->clipSoftness = 1.0f, ltp->rk = 0.9f, ltp->plateLoad = 47.0f, ltp->rg = 1.0f;
        ltp->attenuationDb = 0.0f, ltp->cathodeUnbypassed = true;
    }
    Tube::loadTemplate(10, p.outputStageTube);
    TUBE_SET& o = p.outputStageTube;
    o.character = 5, o.vpp = 470.0f, o.classAB = 0.67f, o.mode = 2;
    p.outputAdjust = 0.0f;
    vlxTransformerDefaults(p.transformer);
    p.transformer.type = 5;
    qwxcPowerSupply<T, k>::loadTemplate(1, p.supply);
    p.deep = false;
    p.bright = true;
    p.nfb = 1.0f;
    io.loadTemplate(&p.signalIO);
    p.signalIO.level = 1.0f;
}

// The rows name the guitar channel's fields; with the bass channel selected they mean its own.
template <typename T, int k>
char* amp_08<T, k>::channelField(const VLX_PARAM& row, bool guitar) {
    // A row holds a byte offset, so changing channel means shifting it. An offset inside the
    // guitar tone stack, from 736 up to 884, moves by 148 to the same field of the bass one: 740
    // becomes 888. Gain1 is matched by its exact offset. Other rows, such as drive and deep, are
    // shared by the channels and stay where they are.
    char* base = reinterpret_cast<char*>(&this->preset);
    int at = row.offset;
    if (!guitar) {
        const int stack = int(offsetof(PRESET_AMP_08, guitarTonestack));
        if (at >= stack && at < stack + int(sizeof(TONESTACK_SET)))
            at += int(offsetof(PRESET_AMP_08, bassTonestack)) - stack;
        else if (at == int(offsetof(PRESET_AMP_08, guitarGain1)))
            at = int(offsetof(PRESET_AMP_08, bassGain1));
    }
    return base + at;
}

template <typename T, int k>
void amp_08<T, k>::applyParam(int id, float v) {
    if (ampshared::toneControl(guitarChannel ? guitarTonestack : bassTonestack, id, v)) return;
    switch (id) {
        case VLX_PARAM_CLEAN: guitarChannel = v != 0.0f; break;
        case VLX_PARAM_FEATURE_1:
            // recalculate has to follow the switch so that it works from the new position. The
            // bass stack is changed whichever channel is selected.
            bassTonestack.voicingSwitch = v != 0.0f;
            bassTonestack.recalculate();
            return;
        case VLX_PARAM_FEATURE_2: brightOn = v != 0.0f; return;
        case VLX_PARAM_DRIVE: driveGain = T(0.1f * v); break;
        case VLX_PARAM_GAIN_1: (guitarChannel ? guitarVolume : bassVolume).setCoeff(T(0.1f * v)); break;
        case VLX_PARAM_OUTPUT_LEVEL:
        case VLX_PARAM_AMP_OUTPUT_LEVEL: {
            float g = 0;
            // The level falls by half a step for each step of Gain1, so turning the gain up does
            // not raise the loudness as much. With an adjustment of 0 and Gain1 at 5 the sum is 0
            // - 31 - 2.5 = -33.5.
            this->paramFromCore(VLX_PARAM_GAIN_1, g);
            outputGain = T(vlxOutputGain(float(double(v) - 31.0 - 0.5 * double(g))));
            return;
        }
        default: return;
    }
    // Channel, drive and Gain1 changes arrive here. The level case returns instead of breaking, or
    // it would ask for itself again without end.
    this->resend(VLX_PARAM_AMP_OUTPUT_LEVEL);
}

// ---- Set-up.

template <typename T, int k>
void amp_08<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(io, bassTonestack, guitarTonestack, bassInputTube, guitarInputTube, bassTriode, guitarTriode,
                  bassVolume, guitarVolume, loop);
    PRESET_AMP_08& p = this->preset;
    const float sr = this->getSampleRate();
    const T r = T(sr);
    io.samplerate = sr;
    io.refresh(&p.signalIO);
    // The supply comes before the tubes and the transformer, as its dip voltage and effectiveness
    // are read for them further down.
    loop.supply.setup(r, &p.supply);
    guitarTonestack.setup(r, &p.guitarTonestack);
    bassTonestack.setup(r, &p.bassTonestack);
    bassTonestack.voicingSwitch = bool(p.deep);
    bassTonestack.recalculate();
    this->resend(VLX_PARAM_AMP_OUTPUT_LEVEL);
    this->resend(VLX_PARAM_DRIVE);
    // This restores guitarChannel from the record, and its case works the output gain out again
    // for that channel's Gain1.
    this->paramToCore(VLX_PARAM_CLEAN, bool(p.channel));
    this->paramToCore(VLX_PARAM_FEATURE_2, bool(p.bright));
    this->paramToCore(VLX_PARAM_FEATURE_1, bool(p.deep));
    const float dip = loop.supply.getDipVoltage();
    // The output stage keeps the sag ratio it has.
    for (TUBE_SET* t : {&p.bassInputStageTube, &p.guitarInputStageTube, &p.bassTriodeTube, &p.guitarTriodeTube,
                        &p.ltpPositiveTube, &p.ltpNegativeTube})
        t->sagRatio = dip;
    // The setups follow the loop above because they take the records that have just received the
    // dip.
    bassInputTube.setup(sr, &p.bassInputStageTube);
    guitarInputTube.setup(sr, &p.guitarInputStageTube);
    bassTriode.setup(sr, &p.bassTriodeTube);
    guitarTriode.setup(sr, &p.guitarTriodeTube);
    loop.setupTubes(sr, p.ltpPositiveTube, p.ltpNegativeTube, p.outputStageTube);
    loop.transformer.setup(r, &p.transformer, int32_t(p.outputStageTube.mode) == 3, loop.supply.getEffectivness());
    // The 2 beside each preamp triode matches the supply tap that the signal chain reads for it.
    loop.settleSingleEndedAtIdle(T(1), T(1),
                                 {{&bassInputTube, 2}, {&guitarInputTube, 2}, {&bassTriode, 2}, {&guitarTriode, 2}});
    // Both volumes are set from their own stored gains, 5 giving a coefficient of 0.5, so a later
    // channel change finds the other one ready.
    bassVolume.setup(r, T(1000000), T(1e-10), T(0.1f * float(p.bassGain1)), T(-1), true, Split::brightVolume);
    guitarVolume.setup(r, T(1000000), T(1.2e-10), T(0.1f * float(p.guitarGain1)), T(-1), true, Split::brightVolume);
    // The feedback gain is derived from the positive half of the pair, so it waits until the
    // loop's tubes are set up.
    loop.setFeedbackGain(loop.gainOfPositiveHalf(), T(0.45f), p.nfb);
}

// ---- Signal chain.

template <typename T, int k>
void amp_08<T, k>::processChannels(qwxSafeStorage<T>* channels, int count, int channelCount) {
    // Both switches are read once, so a call runs on one channel and one bright setting from its
    // first sample to its last.
    const bool guitar = guitarChannel, bright = brightOn;
    // The input filters and the input triode's grid filters run over a chunk at a time,
    // and so does the output side.
    qwxcTube3<T, k>& first = guitar ? guitarInputTube : bassInputTube;
    // These filters belong to the selected input triode, which is why the step below enters that
    // tube through triodeFromGrid, past its grid.
    ampshared::GridFilters<T, k> gridFilters(first);
    auto step = [&](T grid, int c) __attribute__((always_inline)) {
        // Tap 2 feeds the preamp triodes, while taps 0 and 1 go on to the power section.
        const T V = loop.supply.getTap(0, c);
        const T m = loop.supply.getTap(1, c);
        const T o = loop.supply.getTap(2, c);
        T g;
        if (guitar) {
            const T t = T(0.15f) * guitarTonestack.inline_process(first.triodeFromGrid(grid, o, c), c);
            // With bright off the signal is only scaled by the pot's level; the bass channel below
            // takes the treble path in either case.
            const T e = bright ? guitarVolume.inline_process_treblegain(t, c) : guitarVolume.level * t;
            g = guitarTriode.process_triode(e, o, c);
        } else {
            const T t = T(0.15f) * bassTonestack.inline_process(first.triodeFromGrid(grid, o, c), c);
            g = bassTriode.process_triode(bassVolume.inline_process_treblegain(t, c), o, c);
        }
        return loop.template runOnTaps<false, false>(g * driveGain, c, T(1), V, m);
    };
    auto output = [&](T* s, int n, int c) __attribute__((always_inline)) {
        ampshared::outputAtLevel<true>(io, s, n, c, outputGain);
    };
    ampshared::runChunks(channels, count, channelCount, gridFilters.input(io), step, output);
}

template <typename T, int k>
void amp_08<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    ampshared::processCloned(*this, channels, count, channelCount);
}

// ---- Components for the tweak dialog.

template <typename T, int k>
int amp_08<T, k>::setupTweakableList(tweakModuleDialog* d) {
    // Columns follow the signal from left to right, with the bass entry above the guitar entry
    // wherever the channels have separate parts.
    PRESET_AMP_08& p = this->preset;
    d->addTweak(&p.bassInputStageTube, "Input stage (Bass Channel)", &bassInputTube, 0, 0);
    d->addTweak(&p.guitarInputStageTube, "Input stage (Guitar Channel)", &guitarInputTube, 0, 0);
    d->currentColumn++;
    d->addTweak(&p.bassTonestack, "Tonestack (Bass Channel)", 0, -1, -1);
    d->addTweak(&p.guitarTonestack, "Tonestack (Guitar Channel)", 0, -1, -1);
    d->currentColumn++;
    d->addTweak(&p.bassTriodeTube, "Triode", &bassTriode, 0, 0);
    d->addTweak(&p.guitarTriodeTube, "Triode", &guitarTriode, 0, 0);
    d->currentColumn++;
    d->addTweak("tweak_arrow_right.png", nullptr, -1, -1);
    d->currentColumn++;
    loop.publish(d, p.ltpPositiveTube, p.ltpNegativeTube, p.outputStageTube, p.supply, p.transformer, p.nfb, false);
    d->addTweak(&p.signalIO, &io);
    return 1;
}

template <typename T, int k>
qwxModulePanel* amp_08<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    // A failed allocation gives a null panel instead of an exception.
    return new (std::nothrow) amp_08_gui(editor, this, this->engine, position);
}

void amp_08_register(qwxModuleCoreList& registry) { vlxRegisterModule<amp_08>(registry); }

// The header declares these two instantiations extern, so the member code that other files link to
// has to be generated here.
template class amp_08<float, 0>;
template class amp_08<double, 1>;
