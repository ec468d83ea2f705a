// The tube setup record stored in presets, and the interface through which the
// tweak pages hold a tube stage without knowing its sample type.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "qwxStorage/qwxRecordFields.h"

// One vacuum-tube stage: the tube's internal constants and the circuit around it.
// Resistances in kOhm, capacitances in farads except ck (µF).
// The stage forms stored in TUBE_SET::mode; the values are the stored numbers.
enum qwxTubeMode : int {
    TUBE_MODE_PLATE_FOLLOWER = 0,  // a triode with its plate load
    TUBE_MODE_PUSH_PULL = 2,       // a pair of output tubes in class AB
    TUBE_MODE_SINGLE_ENDED = 3     // one output pentode
};

struct TUBE_SET {
    int32le tubeType;          // 0..17
    float32le MU;
    float32le EX;
    float32le KG1;
    float32le KP;
    float32le KVB;             // V² for a triode, V for a pentode
    float32le couplingFreq;    // Hz
    int32le character;         // 0..15
    float32le biasVolt;        // V
    float32le sagRatio;
    float32le vpp;             // V
    boolxe forceBias;
    boolxe disabled;
    float32le biasAdjust;      // V
    float32le classAB;         // 0..1
    int32le mode;              // qwxTubeMode
    float32le fennickDecay;
    float32le fennickAmount;
    float32le dynBiasAmount;
    float32le trebleBoost;
    float32le clipLimit;
    float32le clipSoftness;    // 0..1
    float32le rk;
    float32le ck;              // µF
    float32le plateLoad;
    float32le rp;
    float32le cgk;
    float32le cgp;
    float32le rg;
    float32le attenuationDb;
    int32le reserved120;
    boolxe cathodeUnbypassed;
    float32le headroomDb;
    float32le feedbackDb;
    float32le spare136;
    float32le biasShiftFreq;   // Hz
    boolxe unityGain;
    float32le auxHighpassFreq; // Hz
    int32le reserved152;
    float32le reservedFloats[6];

    TUBE_SET() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }
};

static_assert(sizeof(TUBE_SET) == 180, "TUBE_SET is 180 bytes");
static_assert(std::is_trivially_copyable<TUBE_SET>::value, "TUBE_SET is plain bytes");
static_assert(offsetof(TUBE_SET, couplingFreq) == 24 && offsetof(TUBE_SET, forceBias) == 44 &&
                  offsetof(TUBE_SET, mode) == 60 && offsetof(TUBE_SET, rk) == 88 &&
                  offsetof(TUBE_SET, attenuationDb) == 116 && offsetof(TUBE_SET, cathodeUnbypassed) == 124 &&
                  offsetof(TUBE_SET, biasShiftFreq) == 140 && offsetof(TUBE_SET, auxHighpassFreq) == 148 &&
                  offsetof(TUBE_SET, reservedFloats) == 156,
              "TUBE_SET field offsets");

class Vw_qwxcTube {
public:
    virtual void setup(float sampleRate, TUBE_SET* set) = 0;
    virtual void loadTemplateII(int type, TUBE_SET& set) = 0;
    virtual float getMillerFrequency() { return -1; }
    virtual float getBypassFrequency() { return -1; }
    virtual float getBypassDB() { return -1; }
    virtual float getRuntimeDistPositive() { return 0; }
    virtual float getRuntimeDistNegative() { return 0; }
    virtual float getRuntimeSwing() { return 0; }
    virtual float getRuntimeActivity() { return 0; }
    virtual float getRuntimeLevel() { return 0; }

protected:
    // Pages never own a stage through this interface.
    ~Vw_qwxcTube() = default;
};
