// The four-triode preamps (pre_07, pre_08): a signal input/output stage, four
// triodes with first-order voicing shelves between them, a bright-cap gain pot
// after the first, and the tone stack. They share the triodes' data, the first
// seven voicing sections and the chain; a module gives
//   static constexpr int voicingCount, beforeStack;  sections in all, and those before the stack
//   static constexpr float stackScale;
//   TUBE_SET* stageRecords()[4]  via stageRecord(n)
//   void applyConnectionMatrix(int)  every voicing section (the argument selects nothing)
//   T finish(T x, int c)  after the last section (pre_08's presence shelf)
//   void rebuildOwn(), resendOwn()  its own objects and ids in a preparation
// and its record holds gain1, tonestack, signalIOSet and outputLevel.
#pragma once

#include "Vorlance/pre/PreampFamily.h"
#include "circuits/qwxcTube3.h"
#include "filters/qwxcGenfilter.h"
#include "filters/qwxcSignalIO.h"

// One voicing section: 'N' flat, 'L' the m low shelf, 'H' the m high shelf,
// '-' left as constructed (its first-order part passes the signal); then an
// output gain in dB when it is not 0.
struct VLX_VOICING {
    char kind;
    float freq, gain, Q, outputDb;
};

namespace preamp {

// The sections both four-triode voicings begin with.
inline constexpr VLX_VOICING kFourTriodeVoicing[7] = {
    {'N', 0, 0, 0, 0},         {'N', 0, 0, 0, 0},         {'L', 90, -2.2f, 0.5f, -0.75f}, {'L', 25, 0.6f, 0.5f, -3.15f},
    {'H', 6000, -20.5f, 0.5f, -4.4f}, {'H', 18000, -4.0f, 0.5f, 0}, {'L', 60, 0.5f, 0.5f, 0.6f}};

template <typename T, int k>
void applyVoicing(qwxcGenfilter<T, k>* sections, const VLX_VOICING* voicing, int count, float rate) {
    for (int n = 0; n < count; ++n) {
        qwxcGenfilter<T, k>& f = sections[n];
        const VLX_VOICING& v = voicing[n];
        switch (v.kind) {
            case 'N': f.setupNONE(false); break;
            case 'L': f.setupLSm(T(rate), T(v.freq), T(v.gain), T(v.Q)); break;
            case 'H': f.setupHSm(T(rate), T(v.freq), T(v.gain), T(v.Q)); break;
            default: continue;
        }
        if (v.outputDb != 0) f.setGainDB(T(v.outputDb));
    }
}

// The four triodes' set-ups, template 1 first.
void fourTriodeDefaults(TUBE_SET* stages[4]);

}  // namespace preamp

template <typename Derived, typename Record, typename T, int k>
class VlxFourTriodePreamp : public VlxPreamp<Derived, Record, T, k> {
public:
    using VlxPreamp<Derived, Record, T, k>::VlxPreamp;
    using Filter = qwxcGenfilter<T, k>;

    // K = 50 and no compensation.
    float levelDb(float L) const { return preamp::levelDb(L, 50, 0); }

    void OnPrepare() override {
        TKL_SCOPE("OnPrepare");
        this->rebuild(signalIO, gainSplit, this->toneStack, inputTube, triodeTube2, triodeTube3, triodeTube4);
        for (Filter& f : voicingFilters) this->rebuild(f);
        derived().rebuildOwn();
        Record& p = this->preset;
        const float fs = this->getSampleRate();
        signalIO.samplerate = fs;
        signalIO.refresh(&p.signalIOSet);
        preamp::brightVolume(gainSplit, fs, 1e-9f, float(p.gain1));
        this->toneStack.setup(T(fs), &p.tonestack);
        qwxcTube3<T, k>* stages[4] = {&inputTube, &triodeTube2, &triodeTube3, &triodeTube4};
        for (int n = 0; n < 4; ++n) stages[n]->setup(fs, derived().stageRecord(n));
        derived().applyConnectionMatrix(-1);
        for (int id : {VLX_PARAM_PREAMP_OUTPUT_LEVEL, VLX_PARAM_AMP_BASS, VLX_PARAM_AMP_MID, VLX_PARAM_AMP_TREBLE,
                       VLX_PARAM_GAIN_1})
            this->resend(id);
        derived().resendOwn();
    }

    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override {
        if (channelCount > 2) channelCount = 2;
        Derived& m = derived();
        for (int c = 0; c < channelCount; ++c) {
            T* s = channels[c].data();
            for (int n = 0; n < count; ++n) {
                T x = inputTube.process_triode(signalIO.process_input(s[n], c), T(1), c);
                x = voice(x, 0, 3, c);
                x = gainSplit.inline_process_treblegain(x, c);
                // About +1.25 dB after the second stage, in double as the stage's make-up.
                x = T(double(triodeTube2.process_triode(x, T(1), c)) * 1.122465 * 1.029303);
                x = triodeTube3.process_triode(voice(x, 3, 4, c), T(1), c);
                x = triodeTube4.process_triode(voice(x, 4, 6, c), T(1), c);
                x = this->toneStack.inline_process(voice(x, 6, Derived::beforeStack, c), c) * T(Derived::stackScale);
                x = m.finish(voice(x, Derived::beforeStack, Derived::voicingCount, c), c);
                s[n] = signalIO.process_output(x, c) * this->outputGain;
            }
        }
    }

    int setupTweakableList(tweakModuleDialog* d) override {
        Record& p = this->preset;
        preamp::triode(d, derived().stageRecord(0), "Input stage", &inputTube);
        preamp::triode(d, derived().stageRecord(1), "Triode", &triodeTube2);
        preamp::triode(d, derived().stageRecord(2), "Triode", &triodeTube3);
        preamp::triode(d, derived().stageRecord(3), "Triode", &triodeTube4);
        preamp::arrow(d);
        preamp::tonestack(d, &p.tonestack, Derived::tonestackLabel);
        d->addTweak(&p.signalIOSet, &signalIO);
        return 1;
    }

    qwxcSignalIO<T, k> signalIO;
    qwxcTube3<T, k> inputTube, triodeTube2, triodeTube3, triodeTube4;
    Filter voicingFilters[12];
    qwxcSignalSplit<T, k> gainSplit;

protected:
    // Gain1 sets only the pot: there is no compensation to follow.
    bool applyFourTriodeParam(int id, float v) {
        if (this->applyFamilyParam(id, v)) return true;
        if (id != VLX_PARAM_GAIN_1) return false;
        gainSplit.setCoeff(T(v) * T(0.1f));
        return true;
    }

    void writeFourTriodeDefaults(float stackPots, int model) {
        Record& p = this->preset;
        signalIO.loadTemplate(&p.signalIOSet);
        p.signalIOSet.level = 0.2f;
        p.gain1 = 5.0f;
        p.tonestack.bass = p.tonestack.mid = p.tonestack.treble = stackPots;
        p.tonestack.extra = 5.0f;
        p.tonestack.model = model;
        p.outputLevel = 0.0f;
        TUBE_SET* stages[4] = {derived().stageRecord(0), derived().stageRecord(1), derived().stageRecord(2),
                               derived().stageRecord(3)};
        preamp::fourTriodeDefaults(stages);
    }

    // The first-order parts of sections [from, to).
    inline T voice(T x, int from, int to, int c) {
        for (int n = from; n < to; ++n) x = voicingFilters[n].inline_process_1st_denorm(x, c);
        return x;
    }

private:
    Derived& derived() { return static_cast<Derived&>(*this); }
};
