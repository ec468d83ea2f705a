#include "Vorlance/amp/pre_ostrelEmberon.h"

#include <new>

#include "Vorlance/amp/LumenEmberonPanels.h"
#include "circuits/qwxCircuitMath.h"
#include "filters/qwxFlush.h"

using lumenemberon::clean;

template <typename T, int k>
pre_ostrelEmberon<T, k>::pre_ostrelEmberon(qwxcGenericNative<T, k>* owner) : Base(owner) {
    this->OnSetPreset(nullptr, 0);
}

template <typename T, int k>
float32le* pre_ostrelEmberon<T, k>::channelField(int id) {
    PRESET_PRE_OSTRELEMBERON& p = this->preset;
    const bool cleanSide = p.cleanChannel;
    TONESTACK_SET& t = cleanSide ? p.toneStackClean : p.toneStackLead;
    switch (id) {
        case VLX_PARAM_GAIN_1: return cleanSide ? &p.firstGainClean : &p.firstGainLead;
        case VLX_PARAM_BASS:
        case VLX_PARAM_AMP_BASS: return &t.bass;
        case VLX_PARAM_MID:
        case VLX_PARAM_AMP_MID: return &t.mid;
        case VLX_PARAM_TREBLE:
        case VLX_PARAM_AMP_TREBLE: return &t.treble;
        default: return nullptr;
    }
}

template <typename T, int k>
int pre_ostrelEmberon<T, k>::OnParamToCore(int id, float f, int i, bool b) {
    if (float32le* field = channelField(id)) {
        *field = f;
        applyParams();
        return 1;
    }
    if (id == VLX_PARAM_REVERB_AMOUNT) {
        this->preset.springReverb.wetLin10 = f / 10.0f;
        reverb.setLevel(this->preset.springReverb.wetLin10);
        return 1;
    }
    return Base::OnParamToCore(id, f, i, b);
}

template <typename T, int k>
int pre_ostrelEmberon<T, k>::OnParamFromCore(int id, float& f, int& i, bool& b) {
    if (float32le* field = channelField(id)) {
        f = *field;
        return 1;
    }
    if (id == VLX_PARAM_REVERB_AMOUNT) {
        f = float(this->preset.springReverb.wetLin10) * 10.0f;
        return 1;
    }
    return Base::OnParamFromCore(id, f, i, b);
}

// Output level acts at once; every other id re-applies the selected channel.
template <typename T, int k>
void pre_ostrelEmberon<T, k>::applyParam(int id, float v) {
    if (id == VLX_PARAM_OUTPUT_LEVEL || id == VLX_PARAM_AMP_OUTPUT_LEVEL)
        outputGain = T(lumenemberon::levelGain(v, 5.0f));
    else
        applyParams();
}

template <typename T, int k>
void pre_ostrelEmberon<T, k>::applyParams() {
    PRESET_PRE_OSTRELEMBERON& p = this->preset;
    isGainBoost = p.gainBoost;
    isClean = p.cleanChannel;
    isBright = p.bright;
    const T sr = T(this->getSampleRate());
    using qwxcircuit::par;
    using qwxcircuit::taper;
    if (isClean) {
        cleanToneStack.setBassLin10(T(float(p.toneStackClean.bass)));
        cleanToneStack.setMidLin10(T(float(p.toneStackClean.mid)));
        cleanToneStack.setTrebleLin10(T(float(p.toneStackClean.treble)));
        cleanVolume = taper(T(float(p.firstGainClean) / 10.0f), T(0.15f));
        brightSplit.setCoeff(cleanVolume);
        return;
    }
    leadToneStack.setBassLin10(T(float(p.toneStackLead.bass)));
    leadToneStack.setMidLin10(T(float(p.toneStackLead.mid)));
    leadToneStack.setTrebleLin10(T(float(p.toneStackLead.treble)));
    leadVolume = taper(T(float(p.firstGainLead) / 10.0f), T(0.3f));
    const bool vb = p.volumeBoost;
    const T shunt = vb ? T(100000000) : T(150000);
    const T t = taper(T(float(p.secondGain) / 10.0f), T(0.15f));
    const T lower = t * T(1000000);
    const T lowerLeg = (lower > T(0) && shunt > T(0)) ? T(1) / (T(1) / shunt + T(1) / lower) : T(1);
    const T upperLeg = par((T(1) - t) * T(1000000), T(3900000));
    leadToneStack.loadOverride = upperLeg + lowerLeg;
    leadToneStack.recalculate();
    leadDivider = lowerLeg / (upperLeg + lowerLeg);
    if (vb) {
        L15.setupHSm(sr, T(220), T(-3.4f), T(0.5f));
        L16.setupLSm(sr, T(50), T(-2.0f), T(0.5f));
        L17.setupHSm(sr, T(2200), T(5.0f), T(0.5f));
        L17.setGainDB(T(-7.0f));
    } else {
        L15.setupHSm(sr, T(900), T(6.5f), T(0.5f));
        L16.setupNONE(false);
        L17.setupLSm(sr, T(250), T(2.3f), T(0.5f));
        L17.setGainDB(T(-12.2f));
    }
}

template <typename T, int k>
void pre_ostrelEmberon<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(ioStage, supply, stageV1A, stageV1BNoCap, stageV1BCap, stageV2A, stageV2B, stageV3A, stageV3B,
                  stageOutput, C1, C2, C3, C4, C5, L1, L2, L3, L4, L5, L6, L7, L8, L9, L10, L11, L12, L13, L14, L15,
                  L16, L17, O1, O2, cleanToneStack, brightSplit, leadToneStack, gate);
    PRESET_PRE_OSTRELEMBERON& p = this->preset;
    const float rate = this->getSampleRate();
    const T sr = T(rate);
    ioStage.samplerate = rate;
    ioStage.refresh(&p.signalIO);
    supply.setup(sr, &p.powerSupply);
    gate.setup(rate, &p.diodeGate);
    const float dip = supply.getDipVoltage();
    TUBE_SET* records[] = {&p.tubeV1A, &p.tubeV1BNoCap, &p.tubeV1BCap, &p.tubeV2A,
                           &p.tubeV2B, &p.tubeV3A,      &p.tubeV3B,    &p.outputStage};
    Tube* stages[] = {&stageV1A, &stageV1BNoCap, &stageV1BCap, &stageV2A,
                      &stageV2B, &stageV3A,      &stageV3B,    &stageOutput};
    for (TUBE_SET* r : records) r->sagRatio = dip;
    for (int n = 0; n < 8; ++n) stages[n]->setup(rate, records[n]);
    reverb.prepare(rate, p.springReverb, this->getName());
    cleanToneStack.setup(sr, &p.toneStackClean);
    leadToneStack.setup(sr, &p.toneStackLead);
    brightSplit.setup(sr, T(1000000), T(2.7e-10f), T(1), T(-1), false, qwxcSignalSplit<T, k>::brightVolume);

    struct Section {
        Filter* f;
        char kind;  // 'h' high shelf, 'l' low shelf, 'H' high-pass, 'L' low-pass
        float hz, dB, gain;
    };
    const Section sections[] = {
        {&C1, 'h', 270, -0.8f, -0.2f},   {&C2, 'l', 150, 0.4f, 0},       {&C3, 'l', 575, -1.0f, 0},
        {&C4, 'l', 180, 1.0f, 0},        {&C5, 'h', 2800, -1.0f, 0},     {&L1, 'h', 400, -2.2f, -2.395f},
        {&L2, 'h', 750, -0.9f, 0},       {&L3, 'h', 9000, 1.8f, 0},      {&L4, 'H', 480, 0, 0},
        {&L5, 'L', 2000, 0, -3.25f},     {&L6, 'h', 130, 2.8f, -0.9f},   {&L7, 'H', 150, 0, 0},
        {&L8, 'h', 10, -3.0f, 0},        {&L9, 'h', 3600, -0.65f, 0},    {&L10, 'h', 950, 4.4f, -6.15f},
        {&L11, 'l', 120, 0.65f, 0},      {&L12, 'h', 6000, -6.0f, 0},    {&L13, 'h', 2700, -5.9f, -6.73f},
        {&L14, 'l', 65, 3.3f, 0},        {&O1, 'H', 35, 0, 0},           {&O2, 'L', 7300, 0, 0}};
    for (const Section& s : sections) {
        switch (s.kind) {
            case 'h': s.f->setupHSm(sr, T(s.hz), T(s.dB), T(0.5f)); break;
            case 'l': s.f->setupLSm(sr, T(s.hz), T(s.dB), T(0.5f)); break;
            case 'H': s.f->setupHP(sr, T(s.hz), T(0.5f)); break;
            default: s.f->setupLP(sr, T(s.hz), T(0.5f)); break;
        }
        if (s.gain != 0.0f) s.f->setGainDB(T(s.gain));
    }
    this->paramToCore(VLX_PARAM_AMP_OUTPUT_LEVEL, clean(p.outputLevel.raw()));
    this->paramToCore(VLX_PARAM_REVERB_AMOUNT, clean(p.springReverb.wetLin10.raw()) * 10.0f);
    applyParams();
}

template <typename T, int k>
void pre_ostrelEmberon<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    if (count <= 0 || channelCount <= 0) return;
    if (channelCount > 2) channelCount = 2;
    // These factors are formed in double precision in both engines.
    const double cleanPad = 0.465, cleanSecond = 0.855015 * 0.69095179032, send = 0.32 * 0.66,
                 merge = 0.242875949283;
    for (int c = 0; c < channelCount; ++c) {
        T* s = channels[c].data();
        for (int n = 0; n < count; ++n) {
            T x = qwxFlush(T(ioStage.process_input(s[n], c) * 0.95f));
            x = stageV1A.process_triode(x, T(1), c);
            if (isClean) {
                x = T(double(C1.inline_process_1st_denorm(x, c)) * cleanPad);
                x = cleanToneStack.inline_process(x, c);
                x = C4.inline_process_1st_denorm(
                    C3.inline_process_1st_denorm(C2.inline_process_1st_denorm(x, c), c), c);
                x = isBright ? brightSplit.inline_process_treblegain(x, c) : x * cleanVolume;
                x = x * T(4.0f);
            } else {
                x = L3.inline_process_1st_denorm(
                    L2.inline_process_1st_denorm(L1.inline_process_1st_denorm(x, c), c), c);
                x = L5.inline_process_1st_denorm(L4.inline_process_1st_denorm(x, c), c) * leadVolume;
            }
            if (isClean || !isGainBoost)
                x = stageV1BNoCap.process_triode(x, T(1), c);
            else
                x = L6.inline_process_1st_denorm(stageV1BCap.process_triode(x, T(1), c), c);
            T y;
            if (isClean) {
                y = T(double(C5.inline_process_1st_denorm(x, c)) * cleanSecond);
            } else {
                y = L7.inline_process_1st_denorm(x, c);
                y = L9.inline_process_1st_denorm(L8.inline_process_1st_denorm(y, c), c);
                y = L11.inline_process_1st_denorm(L10.inline_process_1st_denorm(y, c), c);
                const T g = stageV2A.process_triode(y, T(1), c);
                y = L12.inline_process_1st_denorm(gate.process(g, g, c), c);
                y = stageV2B.process_triode(y, T(1), c);
                y = L14.inline_process_1st_denorm(L13.inline_process_1st_denorm(y, c), c);
                y = leadToneStack.inline_process(y, c);
                y = L17.inline_process_1st_denorm(
                    L16.inline_process_1st_denorm(L15.inline_process_1st_denorm(y, c), c), c);
                y = y * leadDivider * T(0.66f);
            }
            const T w = reverb.wet(T(double(y) * send), c, channelCount);
            T o = T(double(y + w) * merge);
            o = qwxFlush(O2.inline_process_1st_denorm(O1.inline_process_1st_denorm(o, c), c));
            s[n] = ioStage.process_output(o, c) * outputGain;
        }
    }
}

template <typename T, int k>
int pre_ostrelEmberon<T, k>::setupTweakableList(tweakModuleDialog* d) {
    PRESET_PRE_OSTRELEMBERON& p = this->preset;
    auto arrow = [d] { d->addTweak("tweak_arrow_right.png", "", -1, -1); };
    auto next = [d] { d->currentColumn++; };
    d->addTweak(&p.tubeV1A, "Triode (V1A)", &stageV1A, 0, 0);
    next();
    d->addTweak("tweak_gain.png", "Clean Gain", -1, -1);
    arrow();
    next();
    arrow();
    d->addTweak(&p.tubeV1BNoCap, "Triode (V1B No Cap)", &stageV1BNoCap, 0, 0);
    d->addTweak(&p.tubeV1BCap, "Triode (V1B Cap)", &stageV1BCap, 0, 0);
    next();
    arrow();
    d->addTweak(&p.tubeV2A, "Triode (V2A)", &stageV2A, 0, 0);
    next();
    arrow();
    arrow();
    next();
    arrow();
    d->addTweak(&p.tubeV2B, "Triode (V2B)", &stageV2B, 0, 0);
    next();
    arrow();
    d->addTweak("tweak_gain.png", "Ultra & Crunch Volume", -1, -1);
    next();
    arrow();
    d->addTweak(&p.tubeV3A, "Triode (V3A)", &stageV3A, 0, 0);
    next();
    d->addTweak("tweak_add_2.png", "Channel merge", -1, -1);
    next();
    d->addTweak(&p.tubeV3B, "Triode (V3B)", &stageV3B, 0, 0);
    next();
    d->addTweak("tweak_gain.png", "Master Volume", -1, -1);
    next();
    d->addTweak(&p.outputStage, "Output stage", &stageOutput, 0, 0);
    next();
    d->addTweak(&p.powerSupply, &supply);
    d->addTweak(&p.outputTransformer);
    d->addTweak(&p.nfbAmount);
    d->addTweak(&p.signalIO, &ioStage);
    return 1;
}

template <typename T, int k>
qwxModulePanel* pre_ostrelEmberon<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) pre_ostrelEmberon_gui(editor, this, this->engine, position);
}

void pre_ostrelEmberon_register(qwxModuleCoreList& registry) { vlxRegisterModule<pre_ostrelEmberon>(registry); }

template class pre_ostrelEmberon<float, 0>;
template class pre_ostrelEmberon<double, 1>;
