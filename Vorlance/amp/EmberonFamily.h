// The Emberon family: one two-channel amplifier as a preamplifier, a power
// amplifier and a complete amplifier, all on one record layout.
#pragma once

#include "Vorlance/VlxModule.h"
#include "Vorlance/amp/LumenEmberonShared.h"
#include "circuits/qwxcDiodeGate.h"
#include "circuits/qwxcPowerSupply.h"
#include "circuits/qwxcTonestack.h"
#include "circuits/qwxcTransformer.h"
#include "circuits/qwxcTube3.h"
#include "filters/qwxcSignalIO.h"
#include "qwxConvolver/qwxcFFTConvolver.h"

// One fixed binary layout serves all three modules through the aliases below. The eight tube
// records come first and take 1440 bytes, 180 each. Moving, inserting or resizing a field shifts
// those behind it and breaks the offset checks.
struct PRESET_PRE_OSTRELEMBERON {
    TUBE_SET tubeV1A;
    TUBE_SET tubeV1BNoCap;
    TUBE_SET tubeV1BCap;
    TUBE_SET tubeV2A;
    TUBE_SET tubeV2B;
    TUBE_SET tubeV3A;
    TUBE_SET tubeV3B;
    TUBE_SET outputStage;
    boolxe cleanChannel;
    TONESTACK_SET toneStackClean;
    boolxe bright;
    float32le firstGainClean;
    TONESTACK_SET toneStackLead;
    float32le firstGainLead;
    float32le secondGain;
    boolxe gainBoost;
    boolxe volumeBoost;
    float32le presence;
    float32le resonance;
    RECTIFIER_SET powerSupply;
    float32le nfbAmount;
    float32le stageLevel;
    float32le outputLevel;  // dB
    TRANSFORMER_SET outputTransformer;
    DIODEGATE_SET diodeGate;
    SIGNALIO_SET signalIO;
    FFT_CONVOLVER_SET springReverb;
    // Fills the record from offset 2568 to its full size: 32 words of 4 bytes end at 2696. A new
    // field placed here has to take its bytes from this array to keep the size.
    int32le reserved[32];

    // Zeroes every byte, padding included, after the members' own constructors have run. This
    // works only while the record holds plain data, so no member may need a constructed state or a
    // virtual table.
    PRESET_PRE_OSTRELEMBERON() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};
using PRESET_POWER_OSTRELEMBERON = PRESET_PRE_OSTRELEMBERON;
using PRESET_AMP_OSTRELEMBERON = PRESET_PRE_OSTRELEMBERON;

static_assert(sizeof(PRESET_PRE_OSTRELEMBERON) == 2696, "the Emberon record is 2696 bytes");
// The size check alone would miss two fields changing places, so the offsets of fields across the
// whole record are checked as well.
static_assert(offsetof(PRESET_PRE_OSTRELEMBERON, cleanChannel) == 1440 &&
                  offsetof(PRESET_PRE_OSTRELEMBERON, toneStackClean) == 1444 &&
                  offsetof(PRESET_PRE_OSTRELEMBERON, bright) == 1592 &&
                  offsetof(PRESET_PRE_OSTRELEMBERON, toneStackLead) == 1600 &&
                  offsetof(PRESET_PRE_OSTRELEMBERON, secondGain) == 1752 &&
                  offsetof(PRESET_PRE_OSTRELEMBERON, presence) == 1764 &&
                  offsetof(PRESET_PRE_OSTRELEMBERON, powerSupply) == 1772 &&
                  offsetof(PRESET_PRE_OSTRELEMBERON, outputLevel) == 1860 &&
                  offsetof(PRESET_PRE_OSTRELEMBERON, outputTransformer) == 1864 &&
                  offsetof(PRESET_PRE_OSTRELEMBERON, diodeGate) == 1940 &&
                  offsetof(PRESET_PRE_OSTRELEMBERON, signalIO) == 1988 &&
                  offsetof(PRESET_PRE_OSTRELEMBERON, springReverb) == 2232 &&
                  offsetof(PRESET_PRE_OSTRELEMBERON, reserved) == 2568,
              "Emberon record offsets");

// Parameter ids are plain numbers shared with the panels; 261 is also the id of the Resonance knob
// on the Drovan faces.
enum {
    VLX_PARAM_EMBERON_BRIGHT = 19,
    VLX_PARAM_EMBERON_VOLUME_BOOST = 20,
    VLX_PARAM_EMBERON_GAIN_BOOST = 21,
    VLX_PARAM_EMBERON_RESONANCE = 261,
};

// The factory defaults; the power amplifier leaves the five preamp triodes as
// they are and has its own input level.
void emberonDefaults(PRESET_PRE_OSTRELEMBERON& p, bool preamp);
// Calls emberonDefaults itself, so it needs no prepared record and replaces settings made before
// the call.
void emberonAmpDefaults(PRESET_AMP_OSTRELEMBERON& p);
