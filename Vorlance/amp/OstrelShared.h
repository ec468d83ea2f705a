// What the Ostrel heads share: the pot taper and the output adjust of their
// knobs, a piecewise-linear table, and the Drovan power section (phase inverter,
// push-pull pentodes on a sagging supply, output transformer and a feedback loop
// shaped by a presence and resonance network).
#pragma once

#include <cmath>
#include <cstddef>

#include "Vorlance/power/VlxPowerSection.h"
#include "circuits/qwxcPresence.h"
#include "filters/qwxFlush.h"

namespace ostrel {

// A knob of 0..10 as an audio-taper pot ratio: b squared at 0, 1 at 10. The
// logarithm of the single-precision base is taken in double precision; the
// exponent is formed in single precision.
inline float potTaper(float v, float base) {
    float e = v / 10.0f;
    e = e < 0.0f ? 0.0f : (e > 1.0f ? 1.0f : e);
    const float span = float(2.0 * std::log(double(base)));
    const float exponent = (1.0f - e) * span;
    return float(std::exp(double(exponent)));
}

// The linear gain of an output adjust of v dB against the head's reference K:
// 0 for minus the largest float, held at +64 dB for values far beyond the knob.
inline float outputGain(float v, float K) { return vlxOutputGain(v - K); }

// Output references K of the heads.
enum : int { DROVAN_K = 38, POWER_DROVAN_K = 30, DROVANPLUS_K = 40, LUMEN_K = 20, EMBERON_K = 16 };

struct Point {
    float x, y;
};

// Piecewise-linear lookup in points of ascending x; held at the ends.
template <size_t N>
float lookup(const Point (&p)[N], float x) {
    if (!(x > p[0].x)) return p[0].y;
    if (x >= p[N - 1].x) return p[N - 1].y;
    size_t i = 1;
    while (i < N - 1 && x > p[i].x) ++i;
    const float t = (p[i].x - x) / (p[i].x - p[i - 1].x);
    return p[i - 1].y * t + p[i].y * (1.0f - t);
}

// The power section of the Drovan heads. The loop closes through one sample: the
// transformer's feedback of sample n, scaled by the loop gain and shaped by the
// presence network, drives the phase inverter at sample n + 1.
template <typename T, int k>
class DrovanPowerLoop : public VlxPushPullLoop<T, k> {
public:
    // The presence network's component values; presence and resonance start at 0.
    void presenceDefaults(T rate) {
        qwxcPresence<T, k>& n = presenceResonance;
        n.sampleRate = rate;
        n.Ra = T(4700);
        n.Rb = T(39000);
        n.Pp = T(10000);
        n.Cp = T(1.33e-7);
        n.Pr = T(1000000);
        n.Cr = T(1e-8);
        n.presenceKnob = 0;
        n.resonanceKnob = 0;
    }
    void setPresence(float v) {
        presenceResonance.presenceKnob = T(v);
        presenceResonance.applyParams();
    }
    void setResonance(float v) {
        presenceResonance.resonanceKnob = T(v);
        presenceResonance.applyParams();
    }

    // Supply first (the tube records take its dip before they are built), then the
    // pair, the output stage, the transformer on the supply's sag and the loop gain
    // factor x feedback / (gain of the output stage x gains of both halves). A
    // single-ended output stage then settles at its idle drain with the owner's stages
    // on the taps (tube, tap), set up before.
    void setupSupply(T rate, RECTIFIER_SET& supplyRecord) { this->supply.setup(rate, &supplyRecord); }
    void setupStages(float rate, TUBE_SET& positive, TUBE_SET& negative, TUBE_SET& outputRecord,
                     TRANSFORMER_SET& transformerRecord, float feedbackAmount, T factor,
                     std::initializer_list<std::pair<qwxcTube3<T, k>*, int>> onTaps = {}) {
        this->setupTubes(rate, positive, negative, outputRecord);
        this->transformer.setup(T(rate), &transformerRecord, false, this->supply.getEffectivness());
        this->setFeedbackGain(this->gainOfBothHalves(), factor, feedbackAmount);
        // step() drains and transforms a quarter of the stage's output.
        this->settleSingleEndedAtIdle(T(0.25f), T(0.25f), onTaps);
    }

    // One sample of the loop for the driver's output a, on the supply level t0 and
    // its first tap t1.
    template <bool shaped, bool inlineEnds = false>
    inline T step(T a, T t0, T t1, int c) {
        T& fb = this->feedback[c];
        if (shaped) fb = presenceResonance.processPresenceResonance(fb, c);
        T p, n;
        this->ltpPositive.template process_ltp<inlineEnds>(a, fb, p, n, t1, c);
        const T w = this->output.template process_pentode_os<inlineEnds>(p, n, t0, c) * T(0.25f);
        this->drainAndRecharge(w, c);
        if (this->transformer.bypass) {
            // A flat transformer gives no feedback signal: the loop stays open
            // rather than re-scaling a stale value every sample.
            fb = 0;
            T unused = 0;
            return this->transformer.process(w, c, t0, unused);
        }
        const T y = this->transformer.process(w, c, t0, fb);
        fb = qwxFlush(fb * this->feedbackGain);
        return y;
    }

    qwxcPresence<T, k> presenceResonance;
};

}  // namespace ostrel
