// The Lumen family's shared defaults, preparation and parameter effects.
#pragma once

#include <cmath>

template <typename Derived, typename T, int k>
void LumenFamily<Derived, T, k>::writeFamilyDefaults(float ioLevel) {
    PRESET_AMP_OSTRELLUMEN& p = this->preset;
    io.loadTemplate(&p.signalIO);
    p.signalIO.level = ioLevel;
    p.cleanChannel = true;
    p.normalVolume = 5.0f;
    p.preGain = 5.0f;
    p.postGain = 5.0f;
    p.boost = false;
    p.nfbAmount = 1.0f;
    p.outputLevel = 0.0f;

    auto triode = [](TUBE_SET& t, float rp, float rk, float ck, float rg, float vpp) {
        Tube::loadTemplate(16, t);
        t.plateLoad = rp;
        t.rk = rk;
        t.ck = ck;
        t.rg = rg;
        t.vpp = vpp;
    };
    triode(p.tubeV1A, 150.0f, 1.5f, 22.0f, 68.0f, 260.0f);
    p.tubeV1A.couplingFreq = 4.0f;
    triode(p.tubeV1B, 150.0f, 1.5f, 22.0f, 190.0f, 275.0f);
    triode(p.tubeV2A, 150.0f, 1.5f, 0.47f, 0.0f, 260.0f);
    p.tubeV2A.couplingFreq = 150.0f;
    triode(p.tubeV2B, 100.0f, 1.0f, 22.0f, 0.0f, 275.0f);
    triode(p.tubeV3A, 100.0f, 1.5f, 22.0f, 0.0f, 275.0f);
    p.tubeV3A.cathodeUnbypassed = true;
    Tube::loadTemplate(16, p.tubeV3B);
    p.tubeV3B.plateLoad = 68.0f;
    p.tubeV3B.rk = 1.5f;
    p.tubeV3B.vpp = 275.0f;
    p.tubeV3B.couplingFreq = 30.0f;
    p.tubeV3B.cathodeUnbypassed = true;
    p.tubeV3B.unityGain = true;
    p.tubeV3B.rg = 0.0f;
    Tube::loadTemplate(8, p.outputStage);
    p.outputStage.sagRatio = 0.75f;
    p.outputStage.plateLoad = 1.0f;
    p.outputStage.ck = 0.01f;
    p.outputStage.classAB = 0.99f;
    p.outputStage.vpp = 332.0f;
    p.outputStage.rk = 0.0f;
    p.outputStage.mode = TUBE_MODE_PUSH_PULL;

    // The tone stack's record past its model keeps what it holds.
    p.toneStack.bass = 7.0f;
    p.toneStack.mid = 5.0f;
    p.toneStack.treble = 7.0f;
    p.toneStack.extra = 0.0f;
    p.toneStack.model = 12;

    qwxcPowerSupply<T, k>::loadTemplate(4, p.powerSupply);
    p.powerSupply.capacitor = 5.0f;
    qwxcTransformer<T, k>::loadTemplate(5, p.outputTransformer);

    FFT_CONVOLVER_SET& r = p.springReverb;
    static const char name[] = "Amps/Lumen spring.ewav";
    std::memcpy(r.fileName, name, sizeof name);
    r.relative = true;
    r.halfRate = true;
    r.wetLin10 = 0.0f;
    r.spare = 0;
}

template <typename Derived, typename T, int k>
int LumenFamily<Derived, T, k>::OnParamToCore(int id, float f, int i, bool b) {
    if (id != VLX_PARAM_REVERB_AMOUNT || !ownsParam(id)) return Base::OnParamToCore(id, f, i, b);
    this->preset.springReverb.wetLin10 = f / 10.0f;
    reverb.setLevel(this->preset.springReverb.wetLin10);
    return 1;
}

template <typename Derived, typename T, int k>
int LumenFamily<Derived, T, k>::OnParamFromCore(int id, float& f, int& i, bool& b) {
    if (id != VLX_PARAM_REVERB_AMOUNT || !ownsParam(id)) return Base::OnParamFromCore(id, f, i, b);
    f = float(this->preset.springReverb.wetLin10) * 10.0f;
    return 1;
}

template <typename Derived, typename T, int k>
bool LumenFamily<Derived, T, k>::applyFamilyParam(int id, float v) {
    const T sr = T(this->getSampleRate());
    switch (id) {
        case VLX_PARAM_CLEAN:
            cleanChannelActive = v != 0.0f;
            reverbSend = T(0.0425f);
            return true;
        case VLX_PARAM_GAIN_1: {  // a 250 kOhm volume pot
            const float e = lumenemberon::potTaper<float>(v, 0.3f);
            normalGain = T(e);
            const float R1 = 250000.0f * e;
            const float Rp = R1 > 0.0f ? 1.0f / (1.0f / R1 + 1.0f / 370000.0f) : 1.0f;
            const float R2 = 250000.0f * (1.0f - e);
            filter0.setupLP(sr, T(12000.0f - 4000.0f * e), T(0.5f));
            const float ratio = Rp / (680000.0f + Rp + R2);
            const float loss = ratio > 0.0f ? 8.656f * std::log(ratio) : -FLT_MAX;
            filter14.setupLSm(sr, T(450.0f + 520.0f * e), T(loss), T(0.5f));
            filter14.setGainDB(T(1.2f));
            return true;
        }
        case VLX_PARAM_GAIN_2: {  // a 1 MOhm gain pot
            const float t = lumenemberon::potTaper<float>(v, 0.05f);
            const float R1 = (1.0f - t) * 1000000.0f;
            const float R2 = 1000000.0f - R1;
            const float Rp = R2 > 0.0f ? 1.0f / (1.0f / R2 + 4.5454544e-7f) : 1.0f;
            preGainFactor = T(Rp / (R1 + Rp));
            const float Rpar = (R1 > 0.0f && Rp > 0.0f) ? 1.0f / (1.0f / R1 + 1.0f / Rp) : 1.0f;
            filter15.setupLP(sr, T(1.0f / ((Rpar > 1e-12f ? Rpar : 1e-12f) * 6.283185f * 4.7e-10f)), T(0.5f));
            filter16.setupHP(sr, T(190), T(0.5f));
            filter16.setGainDB(T(-7.6f));
            return true;
        }
        case VLX_PARAM_LUMEN_POST_GAIN: postGainFactor = lumenemberon::potTaper<T>(v, 0.3f); return true;
        case VLX_PARAM_LUMEN_BOOST:
            tonestack.voicingSwitch = v != 0.0f;
            tonestack.recalculate();
            return true;
        case VLX_PARAM_AMP_BASS: tonestack.record.bass = v; tonestack.recalculate(); return true;
        case VLX_PARAM_AMP_MID: tonestack.record.mid = v; tonestack.recalculate(); return true;
        case VLX_PARAM_AMP_TREBLE: tonestack.record.treble = v; tonestack.recalculate(); return true;
        case VLX_PARAM_AMP_OUTPUT_LEVEL: outputGain = T(lumenemberon::levelGain(v, Derived::levelOffset)); return true;
        default: return false;
    }
}

template <typename Derived, typename T, int k>
void LumenFamily<Derived, T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(io, filter0, filter1, filter2, filter3, filter4, filter5, filter6, filter7, filter8, filter9,
                  filter10, filter11, filter12, filter13, filter14, filter15, filter16, filter17, filter18, filter19,
                  filter20, filter21, supply, stageV1A, stageV2A, stageV2B, stageV1B, stageV3A, stageV3B, stageOutput,
                  filter22, tonestack, transformer, filter23);
    PRESET_AMP_OSTRELLUMEN& p = this->preset;
    const float rate = this->getSampleRate();
    const T sr = T(rate);

    io.samplerate = rate;
    io.refresh(&p.signalIO);
    supply.setup(sr, &p.powerSupply);
    const float dip = supply.getDipVoltage();
    TUBE_SET* tubes[] = {&p.tubeV1A, &p.tubeV1B, &p.tubeV2A, &p.tubeV2B, &p.tubeV3A, &p.tubeV3B, &p.outputStage};
    for (TUBE_SET* t : tubes) t->sagRatio = dip;
    stageV1A.setup(rate, &p.tubeV1A);
    stageV1B.setup(rate, &p.tubeV1B);
    stageV2A.setup(rate, &p.tubeV2A);
    stageV2B.setup(rate, &p.tubeV2B);
    stageV3A.setup(rate, &p.tubeV3A);
    stageV3B.setup(rate, &p.tubeV3B);
    stageOutput.setup(rate, &p.outputStage);

    T t = T(2) * stageOutput.getFinalStageGain() * stageV3B.getFinalStageGain() * stageV3A.getFinalStageGain();
    if (t == T(0)) t = 1;
    // An unbuilt output stage passes its input on and limits nothing: the loop stays open.
    nfbCoefficient = stageOutput.unbuilt ? T(0) : T(0.9f * 0.75f) / t * T(vlxFeedbackAmount(p.nfbAmount));
    feedbackSample[0] = feedbackSample[1] = 0;
    filter23.setupLSm(sr, T(280), T(8.656f * std::log(0.3125f)), T(0.5f));

    tonestack.setup(sr, &p.toneStack);
    tonestack.voicingSwitch = false;
    tonestack.recalculate();
    transformer.setup(sr, &p.outputTransformer, false, supply.getEffectivness());
    static_cast<Derived*>(this)->settleAtIdle();

    filter20.setupHS(sr, T(2200), T(-1.75f), T(0.5f));
    filter20.setGainDB(T(-9.0f));
    filter21.setupLP(sr, T(40), T(0.5f));
    filter21.setGainDB(T(-27.0f));
    filter17.setupLSm(sr, T(850), T(-2.5f), T(0.5f));
    filter17.setGainDB(T(-2.7f));
    filter18.setupHSm(sr, T(580), T(-4.4f), T(0.5f));
    filter18.setGainDB(T(-39.5f));
    struct Shelf {
        Filter* f;
        bool high;
        float hz, dB, gain;
    };
    const Shelf shelves[] = {
        {&filter1, false, 150, -1.0f, 0},   {&filter2, true, 1850, -5.0f, 0},  {&filter3, true, 1000, -1.0f, 0.3f},
        {&filter4, true, 6500, -1.6f, 0},   {&filter5, false, 5000, -10.0f, 0}, {&filter6, false, 550, -1.4f, 0},
        {&filter7, false, 15, 5.0f, -0.1f}, {&filter8, false, 300, -0.7f, 0.4f}, {&filter9, true, 800, -1.6f, -0.5f},
        {&filter10, true, 200, 0.8f, 0},    {&filter11, true, 7000, -3.3f, 0}, {&filter12, true, 1200, -4.3f, 11.3f},
        {&filter13, true, 7200, -6.4f, 0}};
    for (const Shelf& s : shelves) {
        if (s.high)
            s.f->setupHSm(sr, T(s.hz), T(s.dB), T(0.5f));
        else
            s.f->setupLSm(sr, T(s.hz), T(s.dB), T(0.5f));
        if (s.gain != 0.0f) s.f->setGainDB(T(s.gain));
    }

    // Only a module that plays the spring creates it and reads its file.
    if (ownsParam(VLX_PARAM_REVERB_AMOUNT)) reverb.prepare(rate, p.springReverb, this->getName());

    // The stored controls, read as fields read, through the module's own entry.
    this->resend(VLX_PARAM_GAIN_1);
    this->resend(VLX_PARAM_GAIN_2);
    this->resend(VLX_PARAM_LUMEN_POST_GAIN);
    this->paramToCore(VLX_PARAM_CLEAN, bool(p.cleanChannel));
    this->paramToCore(VLX_PARAM_LUMEN_BOOST, bool(p.boost));
    this->resend(VLX_PARAM_AMP_OUTPUT_LEVEL);
    this->resend(VLX_PARAM_REVERB_AMOUNT);
}

template <typename Derived, typename T, int k>
void LumenFamily<Derived, T, k>::publishPreamp(tweakModuleDialog* d) {
    PRESET_AMP_OSTRELLUMEN& p = this->preset;
    d->addTweak(&p.tubeV1A, "Input stage V1A", &stageV1A, 0, 0);
    d->currentColumn++;
    d->addTweak("tweak_gain.png", "Clean gain", -1, -1);
    d->addTweak("tweak_gain.png", "Pre gain", -1, -1);
    d->currentColumn++;
    d->addTweak("tweak_arrow_right.png", nullptr, -1, -1);
    d->addTweak(&p.tubeV2A, "Stage V2A", &stageV2A, 0, 0);
    d->currentColumn++;
    d->addTweak("tweak_arrow_right.png", nullptr, -1, -1);
    d->addTweak(&p.tubeV2B, "Stage V2B", &stageV2B, 0, 0);
    d->currentColumn++;
    d->addTweak("tweak_arrow_right.png", nullptr, -1, -1);
    d->addTweak("tweak_gain.png", "Post gain", -1, -1);
    d->currentColumn++;
    d->addTweak(&p.tubeV1B, "Stage V1B", &stageV1B, 0, 0);
    d->currentColumn++;
    d->addTweak(&p.toneStack, "Tonestack", 0, -1, -1);
    d->currentColumn++;
}

template <typename Derived, typename T, int k>
void LumenFamily<Derived, T, k>::publishPowerAmp(tweakModuleDialog* d) {
    PRESET_AMP_OSTRELLUMEN& p = this->preset;
    d->addTweak(&p.tubeV3B, "Driver stage V3B", &stageV3B, 0, 0);
    d->currentColumn += 2;
    vlxTweakOutputStage(d, p.outputStage, &stageOutput, p.powerSupply, &supply, p.outputTransformer);
    d->addTweak(&p.nfbAmount);
    d->addTweak(&p.signalIO, &io);
}
