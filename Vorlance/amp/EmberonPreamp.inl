// The shared Emberon preamp: channel routing, channel settings and set-up.
#pragma once

#include "circuits/qwxCircuitMath.h"

template <typename Derived, typename T, int k, typename V1ATube>
float32le* EmberonPreamp<Derived, T, k, V1ATube>::channelField(int id, bool cleanSide) {
    PRESET_PRE_OSTRELEMBERON& p = this->preset;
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

template <typename Derived, typename T, int k, typename V1ATube>
int EmberonPreamp<Derived, T, k, V1ATube>::OnParamToCore(int id, float f, int i, bool b) {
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

template <typename Derived, typename T, int k, typename V1ATube>
int EmberonPreamp<Derived, T, k, V1ATube>::OnParamFromCore(int id, float& f, int& i, bool& b) {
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

template <typename Derived, typename T, int k, typename V1ATube>
void EmberonPreamp<Derived, T, k, V1ATube>::applyParams() {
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

template <typename Derived, typename T, int k, typename V1ATube>
void EmberonPreamp<Derived, T, k, V1ATube>::preparePreamp() {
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
    Tube* stages[] = {&stageV1BNoCap, &stageV1BCap, &stageV2A, &stageV2B, &stageV3A, &stageV3B, &stageOutput};
    for (TUBE_SET* r : records) r->sagRatio = dip;
    stageV1A.setup(rate, records[0]);
    for (int n = 0; n < 7; ++n) stages[n]->setup(rate, records[n + 1]);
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
}

template <typename Derived, typename T, int k, typename V1ATube>
void EmberonPreamp<Derived, T, k, V1ATube>::replayLevels() {
    this->resend(VLX_PARAM_AMP_OUTPUT_LEVEL);
    this->resend(VLX_PARAM_REVERB_AMOUNT);
}

