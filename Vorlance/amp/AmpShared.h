// What the amplifiers share: the tone-control ids, the common supply and
// transformer set-ups, and the per-sample supply recharge step.
#pragma once

#include "Vorlance/VlxModuleIds.h"
#include "Vorlance/VlxToneControls.h"
#include "circuits/qwxcPowerSupply.h"
#include "circuits/qwxcTonestack.h"
#include "circuits/qwxcTransformer.h"
#include "qwxModeling/tweakModuleDialog.h"

namespace ampshared {

using vlxtone::toneControl;

// A supply that starts empty at every preparation, with its influence switch on.
inline void supplyDefaults(RECTIFIER_SET& s, int type, float drainAmount, float chargeSpeed, float capacitor,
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
inline void transformerDefaults(TRANSFORMER_SET& t) {
    t.type = 3;
    t.primaryHighPass = 10.0f;
    t.secondaryLowPass = 12000.0f;
    t.directContribution = 0.05f;
    t.matching = -1.0f;
    t.fluxLeakage = 0.0003f;
}

// The tone stack's column on the circuit board, with an arrow before and after it.
template <typename TonestackSet>
void tonestackBetweenArrows(tweakModuleDialog* d, TonestackSet* tonestack) {
    d->addTweak("tweak_arrow_right.png", nullptr, -1, -1);
    d->currentColumn++;
    d->addTweak(tonestack, "Tonestack", 0, -1, -1);
    d->currentColumn++;
    d->addTweak("tweak_arrow_right.png", nullptr, -1, -1);
    d->currentColumn++;
}

}  // namespace ampshared
