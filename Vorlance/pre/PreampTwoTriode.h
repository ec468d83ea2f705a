// The two-triode preamps (pre_04, pre_05): an input triode, the tone stack, a
// fixed attenuation, a bright-cap gain pot and a second triode. A module gives
//   static constexpr int tonestackModel; static constexpr float brightCapacitance,
//   inputCathodeCapacitor;
//   void voice()             after the tone stack's set-up (its switch)
//   T gainNetwork(T x, int c)  the gain pot's per-sample form
// and its record holds gain1, inputStage, triode, tonestack and outputLevel.
#pragma once

#include "Vorlance/pre/PreampFamily.h"
#include "circuits/qwxcTube3.h"

template <typename Derived, typename Record, typename T, int k>
class VlxTwoTriodePreamp : public VlxPreamp<Derived, Record, T, k> {
public:
    using VlxPreamp<Derived, Record, T, k>::VlxPreamp;

    // K = 36, C = half the gain.
    float levelDb(float L) const { return preamp::levelDbHalf(L, 36, float(this->preset.gain1)); }

    void OnPrepare() override {
        TKL_SCOPE("OnPrepare");
        this->rebuild(this->toneStack, inputTube, triodeTube, gainSplit);
        Record& p = this->preset;
        const float fs = this->getSampleRate();
        this->resend(VLX_PARAM_PREAMP_OUTPUT_LEVEL);
        this->toneStack.setup(T(fs), &p.tonestack);
        derived().voice();
        inputTube.setup(fs, &p.inputStage);
        triodeTube.setup(fs, &p.triode);
        preamp::brightVolume(gainSplit, fs, Derived::brightCapacitance, float(p.gain1));
    }

    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override {
        if (channelCount > 2) channelCount = 2;
        Derived& m = derived();
        for (int c = 0; c < channelCount; ++c) {
            T* s = channels[c].data();
            for (int n = 0; n < count; ++n) {
                const T b = this->toneStack.inline_process(inputTube.process_triode(s[n], T(1), c), c) * T(0.15f);
                const T d = qwxFlush(m.gainNetwork(b, c));
                s[n] = qwxFlush(triodeTube.process_triode(d, T(1), c)) * this->outputGain;
            }
        }
    }

    int setupTweakableList(tweakModuleDialog* d) override {
        Record& p = this->preset;
        preamp::triode(d, &p.inputStage, "Input stage", &inputTube);
        preamp::tonestack(d, &p.tonestack);
        preamp::triode(d, &p.triode, "Triode", &triodeTube);
        return 1;
    }

    qwxcTube3<T, k> inputTube, triodeTube;
    qwxcSignalSplit<T, k> gainSplit;

protected:
    // Two 7025 stages, the tone stack at 5, 5, 5 on the module's model.
    void writeTwoTriodeDefaults() {
        Record& p = this->preset;
        p.gain1 = 5.0f;
        p.outputLevel = 0.0f;
        for (TUBE_SET* t : {&p.inputStage, &p.triode}) {
            qwxcTube3<T, k>::loadTemplate(4, *t);
            t->character = 5, t->sagRatio = 0.75f, t->vpp = 375.0f, t->clipLimit = 1.0f, t->clipSoftness = 1.0f;
            t->ck = 5.0f, t->plateLoad = 100.0f;
        }
        TUBE_SET& a = p.inputStage;
        a.rk = 1.5f, a.ck = Derived::inputCathodeCapacitor, a.rg = 68.0f, a.attenuationDb = -0.0f;
        TUBE_SET& b = p.triode;
        b.rk = 1.04f, b.rg = 34.0f, b.attenuationDb = 0.0f;
        p.tonestack.bass = p.tonestack.mid = p.tonestack.treble = 5.0f;
        p.tonestack.extra = 0.0f;
        p.tonestack.model = Derived::tonestackModel;
    }

    // The tone ids, the level and the gain; false for the module's own ids.
    bool applyTwoTriodeParam(int id, float v) {
        if (this->applyFamilyParam(id, v)) return true;
        if (id != VLX_PARAM_GAIN_1) return false;
        gainSplit.setCoeff(T(v) * T(0.1f));
        this->levelAgain();
        return true;
    }

private:
    Derived& derived() { return static_cast<Derived&>(*this); }
};
