// amp_ostrelZov: a three-channel amplifier (Clean, Crunch, Ultra). The Clean
// channel runs two triodes round its tone stack; Crunch and Ultra share a lead
// branch of five triodes with a gain pot, a Fat high pass and a noise gate.
// Both meet at one triode, the master, a long-tailed-pair phase inverter inside
// a feedback loop with presence and resonance networks, a push-pull output
// stage on a sagging supply and the output transformer.
#pragma once

#include "Vorlance/VlxModule.h"
#include "Vorlance/amp/ZovKarvexShared.h"
#include "circuits/qwxcDiodeGate.h"
#include "circuits/qwxcHarmonicConverger.h"
#include "circuits/qwxcPowerSupply.h"
#include "circuits/qwxcTonestack.h"
#include "circuits/qwxcTransformer.h"
#include "circuits/qwxcTube3.h"
#include "filters/qwxcGenfilter.h"
#include "filters/qwxcSignalIO.h"
#include "filters/qwxcSignalSplit.h"

struct PRESET_AMP_OSTRELZOV {
    boolxe presetFlag;
    TUBE_SET tubeV1A;
    TUBE_SET tubeV1B;
    TUBE_SET tubeV2A;
    TUBE_SET tubeV2B;
    TUBE_SET tubeV3A;
    TUBE_SET tubeV3B;
    TUBE_SET tubeLtpPositive;
    TUBE_SET tubeLtpNegative;
    TUBE_SET tubeOutput;
    TONESTACK_SET toneStackClean;
    TONESTACK_SET toneStackCrunch;
    TONESTACK_SET toneStackUltra;
    float32le gainClean;
    float32le gainFirstCrunch;
    float32le gainFirstUltra;
    float32le gainSecondCrunch;
    float32le gainSecondUltra;
    float32le master;
    float32le presence;
    float32le resonance;
    RECTIFIER_SET powerSupply;
    float32le negativeFeedback;
    float32le outputAdjust;
    TRANSFORMER_SET outputTransformer;
    boolxe channelUltra;
    boolxe channelCrunch;
    boolxe channelClean;
    boolxe fatUltra;
    boolxe fatCrunch;
    HARMONICCONVERGER_SET harmonicConverger;
    DIODEGATE_SET noiseGate;  // potPosition holds the noise-gate knob
    SIGNALIO_SET signalIO;
    int32le reserved[32];

    PRESET_AMP_OSTRELZOV() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

// The Zov preamp stores the same record.
using PRESET_PRE_OSTRELZOV = PRESET_AMP_OSTRELZOV;

static_assert(sizeof(PRESET_AMP_OSTRELZOV) == 2720, "PRESET_AMP_OSTRELZOV is 2720 bytes");
static_assert(offsetof(PRESET_AMP_OSTRELZOV, tubeV1A) == 4 && offsetof(PRESET_AMP_OSTRELZOV, tubeOutput) == 1444 &&
                  offsetof(PRESET_AMP_OSTRELZOV, toneStackClean) == 1624 &&
                  offsetof(PRESET_AMP_OSTRELZOV, toneStackUltra) == 1920 &&
                  offsetof(PRESET_AMP_OSTRELZOV, gainClean) == 2068 &&
                  offsetof(PRESET_AMP_OSTRELZOV, resonance) == 2096 &&
                  offsetof(PRESET_AMP_OSTRELZOV, powerSupply) == 2100 &&
                  offsetof(PRESET_AMP_OSTRELZOV, negativeFeedback) == 2180 &&
                  offsetof(PRESET_AMP_OSTRELZOV, outputAdjust) == 2184 &&
                  offsetof(PRESET_AMP_OSTRELZOV, outputTransformer) == 2188 &&
                  offsetof(PRESET_AMP_OSTRELZOV, channelUltra) == 2264 &&
                  offsetof(PRESET_AMP_OSTRELZOV, channelClean) == 2272 &&
                  offsetof(PRESET_AMP_OSTRELZOV, fatCrunch) == 2280 &&
                  offsetof(PRESET_AMP_OSTRELZOV, harmonicConverger) == 2284 &&
                  offsetof(PRESET_AMP_OSTRELZOV, noiseGate) == 2300 &&
                  offsetof(PRESET_AMP_OSTRELZOV, noiseGate.potPosition) == 2308 &&
                  offsetof(PRESET_AMP_OSTRELZOV, signalIO) == 2348 && offsetof(PRESET_AMP_OSTRELZOV, reserved) == 2592,
              "PRESET_AMP_OSTRELZOV field offsets");

// The rows name each id and its kind; the channel knobs' rows point at the
// Ultra field, the one a new module shows.
#define VLX_ZOV_FIELD(f) offsetof(PRESET_AMP_OSTRELZOV, f)
inline constexpr VLX_PARAM amp_ostrelZov_params[] = {
    VLX_ZOVKARVEX_PARAMS(PRESET_AMP_OSTRELZOV, toneStackUltra, gainFirstUltra, gainSecondUltra),
    vlxBoolParam(183, VLX_ZOV_FIELD(fatUltra)),
    vlxFloatParam(VLX_PARAM_NOISE_CONTROL, VLX_ZOV_FIELD(noiseGate.potPosition)),
    vlxFloatParam(VLX_PARAM_AMP_PRESENCE, VLX_ZOV_FIELD(presence)),
    vlxFloatParam(261, VLX_ZOV_FIELD(resonance)),
};

inline constexpr VLX_MODULE_IDENTITY amp_ostrelZov_identity =
    vlxQuietIdentity(vlxIdentity("amp_ostrelZov", VLX_CATEGORY_AMPS, 1, amp_ostrelZov_params), VLX_CATEGORY_AMPS);
// The preamp is listed with the preamps and answers the amps' category.
inline constexpr VLX_MODULE_IDENTITY pre_ostrelZov_identity =
    vlxQuietIdentity(vlxIdentity("pre_ostrelZov", VLX_CATEGORY_PREAMPS, 1, amp_ostrelZov_params), VLX_CATEGORY_AMPS);

namespace zovkarvex {
enum { FAT_SWITCH = 183, RESONANCE = 261 };
}

// The amp and the preamp of the family: one record, one set of parameters, one
// chain but for these: the preamp runs V2A, V2B and V3A without oversampling,
// writes its own output-stage class setting, its stored channel flags resolve to
// the last of Clean, Crunch, Ultra, and it asks for no cabinet.
template <typename T, int k, bool Preamp>
class ZovModel : public VlxModule<ZovModel<T, k, Preamp>, PRESET_AMP_OSTRELZOV, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = Preamp ? pre_ostrelZov_identity : amp_ostrelZov_identity;
    using Base = VlxModule<ZovModel<T, k, Preamp>, PRESET_AMP_OSTRELZOV, T, k>;
    using Filter = qwxcGenfilter<T, k>;
    using Split = qwxcSignalSplit<T, k>;
    using Base::OnParamFromCore;
    using Base::OnParamToCore;

    explicit ZovModel(qwxcGenericNative<T, k>* owner);

    void writeDefaults();
    void applyParam(int, float) {}
    int OnParamToCore(int id, float f, int i, bool b) override;
    int OnParamFromCore(int id, float& f, int& i, bool& b) override;

    // A channel knob's row stands for the field of every channel.
    char* fieldAddress(const VLX_PARAM& row) { return this->firstCopy(row); }
    int fieldCopies(const VLX_PARAM& row, char* (&copies)[VLX_MAX_FIELD_COPIES]) {
        auto& p = this->preset;
        return zovkarvex::rowCopies(p, row, {&p.gainClean, &p.gainFirstCrunch, &p.gainFirstUltra},
                                    {nullptr, &p.gainSecondCrunch, &p.gainSecondUltra}, copies);
    }
    void OnPrepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    int setupTweakableList(tweakModuleDialog* dialog) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
    wxString prefersDefaultCabinet() override {
        return Preamp ? Base::prefersDefaultCabinet() : wxString("Ostrel Collection/Zov 4x12/bo bm3 (b).ewav");
    }

    // The channel-dependent settings of the selected channel.
    void applyParams();
    template <bool Passes>
    void chainChunk(T* buffer, const double* grid, int m, int c);
    // The shelf's corner and gain for a resonance knob value.
    static void resonanceShelf(float v, double& freq, double& dB);

    enum { CLEAN_FILTERS = 5, LEAD_FILTERS = 15 };

    qwxcSignalIO<T, k> io;
    qwxcDiodeGate<T, k> noiseGate;
    qwxcPowerSupply<T, k> supply;
    // The first two triodes run in double precision in both engines: the lead
    // branch's gain would lift a single-precision stage's rounding into hiss. The
    // float engine's keep its own filters' order of sums.
    typedef qwxcTube3<double, 1, std::is_same<T, double>::value> InputTube;
    InputTube v1a, v1b;
    qwxcTube3<T, k> v2a, v2b, v3a, v3b, ltpPositive, ltpNegative, outputTube;
    qwxcTonestack<T, k> toneClean, toneCrunch, toneUltra;
    Filter cleanFilters[CLEAN_FILTERS];
    Filter leadFilters[LEAD_FILTERS];
    Filter fatHighPass, gainPotLowPass, resonanceFilter;
    Split cleanGainSplit, presenceSplit;
    qwxcTransformer<T, k> transformer;
    // Set up from its record at each preparation; the chain does not run it.
    qwxcHarmonicConverger<T, k> converger;

    zovkarvex::RunChannel run;
    T volumeGain = 0;
    T masterGain = 0;
    T outputGain = 0;
    T feedback[2] = {0, 0};
    T feedbackGain = 0;
    T rate = T(44100);
    // What the presence and Clean gain splits were last given (for tests).
    T presenceCoeff = 0;
    T cleanGainCoeff = 0;
};

template <typename T, int k>
using amp_ostrelZov = ZovModel<T, k, false>;
template <typename T, int k>
using pre_ostrelZov = ZovModel<T, k, true>;

void amp_ostrelZov_register(qwxModuleCoreList& registry);
void pre_ostrelZov_register(qwxModuleCoreList& registry);

extern template class ZovModel<float, 0, false>;
extern template class ZovModel<double, 1, false>;
extern template class ZovModel<float, 0, true>;
extern template class ZovModel<double, 1, true>;
