/*
 * Fills the Emberon record with its factory settings. The base voicing serves the preamplifier and
 * the power amplifier, and the complete amplifier takes the base and then overwrites selected
 * fields. Throughout, a component's template is loaded first and single fields are changed after
 * it, an order that must be kept because the template would undo the changes.
 */
#include "Vorlance/amp/EmberonFamily.h"

namespace {

using Tube = qwxcTube3<float, 0>;

// Leaves the cathode to the caller, who follows up with either a capacitor value or the unbypassed
// flag.
void triode(TUBE_SET& t, float co, float vpp, float rk, float rp, float rg) {
    Tube::loadTemplate(1, t);
    t.couplingFreq = co;
    t.vpp = vpp;
    t.rk = rk;
    t.plateLoad = rp;
    t.rg = rg;
}

}  // namespace

void emberonDefaults(PRESET_PRE_OSTRELEMBERON& p, bool preamp) {
    qwxcSignalIO<float, 0> io;
    io.loadTemplate(&p.signalIO);
    p.cleanChannel = true;
    p.signalIO.level = preamp ? 0.02f : 10.0f;
    p.stageLevel = 1.0f;
    p.toneStackClean.bass = 6.0f;
    p.toneStackClean.mid = 4.0f;
    p.toneStackClean.treble = 10.0f;
    p.toneStackLead.bass = 6.0f;
    p.toneStackLead.mid = 4.0f;
    p.toneStackLead.treble = 7.0f;
    p.firstGainClean = 10.0f;
    p.firstGainLead = 5.0f;
    p.secondGain = 5.0f;
    p.gainBoost = false;
    p.volumeBoost = false;
    p.toneStackClean.model = 18;
    p.outputLevel = 0.0f;
    p.toneStackLead.model = 19;
    p.bright = true;

    if (preamp) {
        triode(p.tubeV1A, 17.0f, 340.0f, 1.5f, 150.0f, 50.0f);
        p.tubeV1A.ck = 22.0f;
        triode(p.tubeV1BNoCap, 12.0f, 340.0f, 2.2f, 150.0f, 1.0f);
        p.tubeV1BNoCap.cathodeUnbypassed = true;
        // The copy brings the unbypassed flag along, so it has to be cleared again for the 0.47
        // capacitor to count.
        p.tubeV1BCap = p.tubeV1BNoCap;
        p.tubeV1BCap.ck = 0.47f;
        p.tubeV1BCap.cathodeUnbypassed = false;
        triode(p.tubeV2A, 5.0f, 340.0f, 1.5f, 150.0f, 1.0f);
        p.tubeV2A.cathodeUnbypassed = true;
        triode(p.tubeV2B, 25.0f, 380.0f, 1.5f, 100.0f, 260.0f);
        p.tubeV2B.ck = 22.0f;
    }
    triode(p.tubeV3A, 2.0f, 380.0f, 1.5f, 400.0f, 1.0f);
    p.tubeV3A.ck = 22.0f;
    triode(p.tubeV3B, 2.0f, 380.0f, 1.5f, 100.0f, 1.0f);
    p.tubeV3B.cathodeUnbypassed = true;
    p.tubeV3B.unityGain = true;
    Tube::loadTemplate(10, p.outputStage);
    p.outputStage.vpp = 480.0f;
    p.outputStage.classAB = 0.25f;
    p.outputStage.mode = TUBE_MODE_PUSH_PULL;
    p.outputStage.rk = 0.0f;
    p.outputStage.ck = 0.01f;
    p.outputStage.plateLoad = 4.0f;

    qwxcDiodeGate<float, 0>::loadTemplate(&p.diodeGate, 0);
    p.diodeGate.potPosition = 5.0f;
    p.diodeGate.controlGainDb = 0.0f;
    p.diodeGate.r1LevelDb = -3.5f;

    qwxcPowerSupply<float, 0>::loadTemplate(4, p.powerSupply);
    p.powerSupply.capacitor = 5.0f;

    qwxcTransformer<float, 0>::loadTemplate(5, p.outputTransformer);
    p.outputTransformer.secondaryLowPass = 10000.0f;
    p.outputTransformer.matching = 0.31f;
    p.presence = 5.0f;
    p.resonance = 5.0f;
    p.nfbAmount = 1.0f;

    FFT_CONVOLVER_SET& r = p.springReverb;
    r.relative = true;
    r.wetLin10 = 0.0f;
    r.halfRate = true;
    r.spare = 0;
    static const char name[] = "Amps/Emberon.ewav";
    // Clearing the whole field first leaves no old bytes behind the name. The copy includes the
    // terminating zero, 18 bytes in all, so the field must be at least that long.
    std::memset(r.fileName, 0, sizeof r.fileName);
    std::memcpy(r.fileName, name, sizeof name);
}

// The complete amplifier's own voicing on the same layout.
void emberonAmpDefaults(PRESET_AMP_OSTRELEMBERON& p) {
    // The base must run first, as it would overwrite everything below. Passing true fills the five
    // preamp triodes too. The two loops then raise all seven triode supplies by 40, from 340 to
    // 380 and from 380 to 420, while the output stage stays at 480.
    emberonDefaults(p, true);
    for (TUBE_SET* t : {&p.tubeV1A, &p.tubeV1BNoCap, &p.tubeV1BCap, &p.tubeV2A}) t->vpp = 380.0f;
    for (TUBE_SET* t : {&p.tubeV2B, &p.tubeV3A, &p.tubeV3B}) t->vpp = 420.0f;
    p.tubeV3A.plateLoad = 220.0f;
    p.toneStackClean.bass = 8.0f;
    p.toneStackClean.mid = 4.0f;
    p.toneStackClean.treble = 6.0f;
    p.firstGainClean = 2.0f;
    p.presence = 10.0f;
    p.resonance = 10.0f;
    p.powerSupply.capacitor = 15.0f;
    p.powerSupply.drainAmount = 0.005f;
    p.powerSupply.chargeSpeed = 0.0008f;
    p.powerSupply.influence = 0.0f;
    p.signalIO.level = 0.08f;
    p.springReverb.wetLin10 = 5.0f;
}
