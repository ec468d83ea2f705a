// The power section of the power amplifiers and the complete amplifiers: a
// sagging supply with its filtered taps and an output transformer, and for the
// push-pull loop a long-tailed-pair phase inverter, a push-pull pentode stage and
// negative feedback carried one sample through the transformer, optionally
// through a presence network.
//
// VlxSupplyAndTransformer is what every power section has; VlxPushPullLoop adds
// the loop. A module runs the whole loop with VlxPushPullLoop::run, or, where its
// chain puts filters between the stages, the steps one by one.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "circuits/qwxcPowerSupply.h"
#include "circuits/qwxcTransformer.h"
#include "circuits/qwxcTube3.h"
#include "filters/qwxFlush.h"
#include "filters/qwxcSignalSplit.h"
#include "qwxModeling/tweakModuleDialog.h"
#include "qwxStorage/qwxLevel.h"

// A knob value held to the knob's 0..10: values from hosts and stored programs
// beyond it would overflow the gains they scale the signal by.
inline float vlxKnob(float v) { return v < 0.0f ? 0.0f : v > 10.0f ? 10.0f : v; }

// The drive law of the triode power amplifiers: 0 at 0, 1 at 10, steepest at the top.
inline float vlxLogDriveGain(float drive) {
    const float u = 1.0f - 0.1f * vlxKnob(drive);
    return 1.0f - std::log(5.0f * u + 1.0f) / std::log(6.0f);
}

// The output-adjust gain for v - K dB. Far beyond any knob's reach (a level or
// drive of 1e30 from outside) the figure is held at +64 dB, where the gain is
// still a number.
inline float vlxOutputGain(float dB) { return qwxDbToGain(dB < 64.0f ? dB : 64.0f); }

// A supply record with its influence switch on; the stored "start charged" flag stays 0.
inline void vlxSupplyDefaults(RECTIFIER_SET& s, int type, float drainAmount, float chargeSpeed, float capacitor,
                              float influence) {
    s.type = type;
    s.reservedFlag = false;
    s.drainAmount = drainAmount;
    s.chargeSpeed = chargeSpeed;
    s.capacitor = capacitor;
    s.enabled = true;
    s.influence = influence;
}

// The output transformer of transformer template 3.
inline void vlxTransformerDefaults(TRANSFORMER_SET& t) {
    t.type = 3;
    t.primaryHighPass = 10.0f;
    t.secondaryLowPass = 12000.0f;
    t.directContribution = 0.05f;
    t.matching = -1.0f;
    t.fluxLeakage = 0.0003f;
}

// Both halves of a long-tailed-pair inverter, joined once both are set up, then the
// push-pull output stage.
template <typename Tube>
void vlxSetupPushPullTubes(float sampleRate, Tube& positive, Tube& negative, Tube& output, TUBE_SET& positiveRecord,
                           TUBE_SET& negativeRecord, TUBE_SET& outputRecord) {
    using T = decltype(output.getFinalStageGain());
    positive.setup(sampleRate, &positiveRecord);
    negative.setup(sampleRate, &negativeRecord);
    positive.makeLTPpair(&negative, T(16000));
    output.setup(sampleRate, &outputRecord);
}

// The output stage's gain on both inverter halves.
template <typename Tube>
auto vlxGainOfBothHalves(const Tube& output, const Tube& positive, const Tube& negative) {
    return output.getFinalStageGain() * (positive.getFinalStageGain() + negative.getFinalStageGain());
}

// A stored feedback amount, as the loop takes it: the tweak page sets a few times
// the design value either way; a huge one would make the loop's gain infinite.
inline float vlxFeedbackAmount(float amount) { return amount < -10.0f ? -10.0f : amount > 10.0f ? 10.0f : amount; }

// The loop gain that makes an amplifier's feedback nominal: 0.9 x scale x amount
// over the gain of both halves (0 counts as 1).
template <typename Tube>
auto vlxNominalFeedbackGain(const Tube& output, const Tube& positive, const Tube& negative, float scale, float amount) {
    using T = decltype(output.getFinalStageGain());
    if (output.unbuilt) return T(0);  // an unbuilt output stage: the loop stays open
    // A half built as a pentode does not invert: the feedback would add.
    if (!positive.inverts() || !negative.inverts()) return T(0);
    T g = vlxGainOfBothHalves(output, positive, negative);
    if (g == T(0)) g = 1;
    return T(1) / g * T(0.9f) * T(scale) * T(vlxFeedbackAmount(amount));
}

// The pair of a long-tailed-pair phase inverter in one column of the tweak dialog.
inline void vlxTweakLtpPair(tweakModuleDialog* d, TUBE_SET& positive, Vw_qwxcTube* positiveTube, TUBE_SET& negative,
                            Vw_qwxcTube* negativeTube) {
    d->addTweak(&positive, "LTP (Positive input)", positiveTube, 0, 0);
    d->addTweak(&negative, "LTP (Negative input)", negativeTube, 0, 0);
    d->currentColumn++;
}

// The output stage in a column of its own, then the supply and the transformer
// in the next.
inline void vlxTweakOutputStage(tweakModuleDialog* d, TUBE_SET& outputRecord, Vw_qwxcTube* output,
                                RECTIFIER_SET& supplyRecord, Vw_qwxcPowerSupply* supply,
                                TRANSFORMER_SET& transformerRecord) {
    d->addTweak(&outputRecord, "Output stage", output, 0, 0);
    d->currentColumn++;
    d->addTweak(&supplyRecord, supply);
    d->addTweak(&transformerRecord);
}

// A single-ended output stage passes its resting plate value on, so at rest it draws
// current from the supply that its signal drains. Settles the supply at that idle
// drain, the output stage at the level the drain leaves, each stage on the supply's
// taps (tube, tap) at its tap's level and the transformer on the stage's resting
// output; scale is the owner's factor on the stage's output before the drain.
// weight(level) is the supply weight the stages read at a supply level (most read
// the level itself). toTransformer(y) gives what reaches the transformer at rest
// from the stage's resting output y: an owner with sections between the two settles
// them on y there. Any other output stage draws nothing at rest: all stays as set up.
template <typename T, int k, typename Weight, typename ToTransformer>
void vlxSettleSingleEndedAtIdle(qwxcPowerSupply<T, k>& supply, qwxcTube3<T, k>& output, T scale,
                                qwxcTransformer<T, k>& transformer,
                                std::initializer_list<std::pair<qwxcTube3<T, k>*, int>> onTaps, Weight weight,
                                ToTransformer toTransformer) {
    if (output.mode != TUBE_MODE_SINGLE_ENDED) return;
    // The stage's current lowers the supply, which lowers the current a little: a few
    // rounds find where they meet. The first take the supply's balance in closed form;
    // the last start from where the supply rests, so that they end on one of its
    // resting points with the stage settled at its level.
    T level = 1;
    for (int round = 0; round < 32; ++round) {
        output.settleAtSupply(weight(level));
        supply.settleAtDrain(scale * output.restingOutput(), round < 4);
        const T next = supply.tapLevel[0][0];
        if (next == level) break;
        level = next;
    }
    for (const auto& [tube, tap] : onTaps) tube->settleAtSupply(weight(supply.tapLevel[tap][0]));
    transformer.settleAtInput(toTransformer(output.restingOutput()), weight(level));
}

// The common case: the stages read the supply's level, and the drain's input goes on
// to the transformer as it is.
template <typename T, int k>
void vlxSettleSingleEndedAtIdle(qwxcPowerSupply<T, k>& supply, qwxcTube3<T, k>& output, T scale,
                                qwxcTransformer<T, k>& transformer,
                                std::initializer_list<std::pair<qwxcTube3<T, k>*, int>> onTaps) {
    vlxSettleSingleEndedAtIdle(
        supply, output, scale, transformer, onTaps, [](T level) { return level; }, [scale](T y) { return scale * y; });
}

template <typename T, int k>
class VlxSupplyAndTransformer {
public:
    // The supply first: the transformer's sag amount is read from the supply's own
    // copy of its record.
    void setupSupplyAndTransformer(T rate, RECTIFIER_SET& supplyRecord, TRANSFORMER_SET& transformerRecord,
                                   const TUBE_SET& outputRecord) {
        supply.setup(rate, &supplyRecord);
        transformer.setup(rate, &transformerRecord, int32_t(outputRecord.mode) == 3, supply.getEffectivness());
    }

    // One drain by the output stage's signal, then the rectifier's recharge.
    inline void drainAndRecharge(T y, int c) {
        supply.drain(y, c);
        supply.recharge(c);
    }

    qwxcPowerSupply<T, k> supply;
    qwxcTransformer<T, k> transformer;
};

template <typename T, int k>
class VlxPushPullLoop : public VlxSupplyAndTransformer<T, k> {
public:
    using Tube = qwxcTube3<T, k>;
    using Split = qwxcSignalSplit<T, k>;

    // Both halves of the pair, joined once both are set up, then the output stage.
    void setupTubes(float sampleRate, TUBE_SET& positive, TUBE_SET& negative, TUBE_SET& outputRecord) {
        vlxSetupPushPullTubes(sampleRate, ltpPositive, ltpNegative, output, positive, negative, outputRecord);
    }

    // Presence network: a pot of potOhms with 4700 ohms below it and 100 nF.
    void setupPresence(T rate, T potOhms, bool logTaper, float presence) {
        presenceNetwork.setup(rate, potOhms, T(1.0e-7), presenceCoefficient(presence), T(4700), logTaper,
                              Split::presence);
    }
    void setPresence(float presence) { presenceNetwork.setCoeff(presenceCoefficient(presence)); }

    // The loop gain that makes the feedback nominal: factor x amount / stageGains
    // (a product of the stages' final gains; 0 counts as 1). The amount is held to
    // the feedback page's -10..10. Clears the loop. A stage that its record could
    // not build passes its input through unclipped (the output stage, or one half
    // of the pair, which then drives the output stage beyond its table): nothing
    // would hold the loop around it, so the loop stays open. A stage disabled by
    // its record passes its input on too, but the loop stays as its record has it.
    // The loop stays open as well when a half of the pair does not invert (built
    // as a pentode, a type the tube page never offers there): the feedback would add.
    void setFeedbackGain(T stageGains, T factor, float amount) {
        feedback[0] = feedback[1] = 0;
        if (stageGains == T(0)) stageGains = 1;
        const bool unbuilt = output.unbuilt || ltpPositive.unbuilt || ltpNegative.unbuilt;
        const bool inverting = ltpPositive.inverts() && ltpNegative.inverts();
        feedbackGain = unbuilt || !inverting ? T(0) : T(1) / stageGains * factor * T(vlxFeedbackAmount(amount));
    }
    // A single-ended output stage at its idle drain: the pair and the owner's stages
    // (tube, tap) on the taps; drainScale and transformerScale the owner's factors on
    // the stage's output before the drain and the transformer (run() takes 1 and its
    // transformerScale).
    void settleSingleEndedAtIdle(T drainScale, T transformerScale,
                                 std::initializer_list<std::pair<Tube*, int>> onTaps = {}) {
        if (output.mode != TUBE_MODE_SINGLE_ENDED) return;
        vlxSettleSingleEndedAtIdle(
            this->supply, output, drainScale, this->transformer, {{&ltpPositive, 1}, {&ltpNegative, 1}},
            [](T level) { return level; }, [transformerScale](T y) { return y * transformerScale; });
        for (const auto& [tube, tap] : onTaps) tube->settleAtSupply(this->supply.tapLevel[tap][0]);
    }

    T gainOfBothHalves() const { return vlxGainOfBothHalves(output, ltpPositive, ltpNegative); }
    T gainOfPositiveHalf() const { return output.getFinalStageGain() * ltpPositive.getFinalStageGain(); }

    // The loop's items for the tweak dialog: the pair in one column, the output
    // stage (behind an arrow where the module shows one) and the supply,
    // transformer and feedback in one column.
    void publish(tweakModuleDialog* d, TUBE_SET& positive, TUBE_SET& negative, TUBE_SET& outputRecord,
                 RECTIFIER_SET& supplyRecord, TRANSFORMER_SET& transformerRecord, float32le& amount, bool arrow) {
        vlxTweakLtpPair(d, positive, &ltpPositive, negative, &ltpNegative);
        if (arrow) {
            d->addTweak("tweak_arrow_right.png", nullptr, -1, -1);
            d->currentColumn++;
        }
        vlxTweakOutputStage(d, outputRecord, &output, supplyRecord, &this->supply, transformerRecord);
        d->addTweak(&amount);
    }

    // One sample of the loop for the driven signal a: the feedback of the last
    // sample (through the presence network where there is one) enters the pair,
    // the pair drives the output stage (on the supply level or on its first tap),
    // the stage drains the supply and feeds the transformer through
    // transformerScale, and the transformer leaves the next feedback value.
    template <bool withPresence, bool outputOnFirstTap, bool inlineEnds = false>
    inline T run(T a, int c, T transformerScale) {
        const T L0 = this->supply.getTap(0, c);
        const T L1 = this->supply.getTap(1, c);
        return runOnTaps<withPresence, outputOnFirstTap, inlineEnds>(a, c, transformerScale, L0, L1);
    }

    // A block through the loop, each sample driven by drive x scale and taken out at outputGain.
    template <bool withPresence, bool outputOnFirstTap, bool inlineEnds = false, typename Channels>
    void runBlock(Channels* channels, int count, int channelCount, T drive, T scale, T transformerScale, T outputGain) {
        if (channelCount > 2) channelCount = 2;
        for (int c = 0; c < channelCount; ++c) {
            T* s = channels[c].data();
            for (int n = 0; n < count; ++n)
                s[n] = run<withPresence, outputOnFirstTap, inlineEnds>(s[n] * drive * scale, c, transformerScale) *
                       outputGain;
        }
    }

    // The same loop on supply taps the module has read already this sample.
    // inlineEnds as the tube stages take it: the owner's choice.
    template <bool withPresence, bool outputOnFirstTap, bool inlineEnds = false>
    inline T runOnTaps(T a, int c, T transformerScale, T L0, T L1) {
        if (withPresence) feedback[c] = presenceNetwork.process_presenceloss(feedback[c], c);
        T p, n;
        ltpPositive.template process_ltp<inlineEnds>(a, feedback[c], p, n, L1, c);
        const T y = output.template process_pentode_os<inlineEnds>(p, n, outputOnFirstTap ? L1 : L0, c);
        this->drainAndRecharge(y, c);
        // A flat transformer leaves the feedback value as it was.
        const T z = this->transformer.process(y * transformerScale, c, L0, feedback[c]);
        feedback[c] = qwxFlush(feedback[c] * feedbackGain);
        return qwxFlush(z);
    }

    Tube ltpPositive, ltpNegative, output;
    Split presenceNetwork;
    T feedback[2] = {0, 0};
    T feedbackGain = 0;

private:
    // The knob's 0..10 as the pot's 0..1; beyond the knob's range a linear pot's
    // leg would turn negative and the loop gain pass one.
    static T presenceCoefficient(float presence) { return T(0.1f * vlxKnob(presence)); }
};
