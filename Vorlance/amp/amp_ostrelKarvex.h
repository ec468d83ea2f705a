// amp_ostrelKarvex: a three-channel amplifier (Clean, Crunch, Ultra). Every
// channel starts at one input triode; Clean runs its tone stack and a volume
// network, Crunch and Ultra a lead branch of four triodes with a drive, a diode
// gate and a volume. After the merge one triode and the master, a long-tailed-
// pair phase inverter inside a feedback loop, a push-pull output stage on a
// sagging supply and the output transformer.
#pragma once

#include "Vorlance/VlxModule.h"
#include "Vorlance/amp/ZovKarvexShared.h"
#include "circuits/qwxcDiodeGate.h"
#include "circuits/qwxcPowerSupply.h"
#include "circuits/qwxcTonestack.h"
#include "circuits/qwxcTransformer.h"
#include "circuits/qwxcTube3.h"
#include "filters/qwxcGenfilter.h"
#include "filters/qwxcSignalIO.h"
#include "filters/qwxcSignalSplit.h"

struct PRESET_AMP_OSTRELKARVEX {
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
    float32le gainClean;  // the Clean channel's volume
    float32le gainCrunch;
    float32le gainUltra;
    float32le volumeUltra;
    float32le volumeCrunch;
    float32le master;
    float32le spare1;  // written by the defaults, read by nothing
    float32le spare2;
    RECTIFIER_SET powerSupply;
    float32le negativeFeedback;
    float32le outputAdjust;
    TRANSFORMER_SET outputTransformer;
    boolxe channelUltra;
    boolxe channelCrunch;
    boolxe channelClean;
    DIODEGATE_SET diodeGate;
    SIGNALIO_SET signalIO;
    int32le reserved[32];

    PRESET_AMP_OSTRELKARVEX() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_AMP_OSTRELKARVEX) == 2696, "PRESET_AMP_OSTRELKARVEX is 2696 bytes");
static_assert(offsetof(PRESET_AMP_OSTRELKARVEX, tubeV1A) == 4 &&
                  offsetof(PRESET_AMP_OSTRELKARVEX, tubeOutput) == 1444 &&
                  offsetof(PRESET_AMP_OSTRELKARVEX, toneStackClean) == 1624 &&
                  offsetof(PRESET_AMP_OSTRELKARVEX, toneStackUltra) == 1920 &&
                  offsetof(PRESET_AMP_OSTRELKARVEX, gainClean) == 2068 &&
                  offsetof(PRESET_AMP_OSTRELKARVEX, spare2) == 2096 &&
                  offsetof(PRESET_AMP_OSTRELKARVEX, powerSupply) == 2100 &&
                  offsetof(PRESET_AMP_OSTRELKARVEX, negativeFeedback) == 2180 &&
                  offsetof(PRESET_AMP_OSTRELKARVEX, outputAdjust) == 2184 &&
                  offsetof(PRESET_AMP_OSTRELKARVEX, outputTransformer) == 2188 &&
                  offsetof(PRESET_AMP_OSTRELKARVEX, channelUltra) == 2264 &&
                  offsetof(PRESET_AMP_OSTRELKARVEX, channelClean) == 2272 &&
                  offsetof(PRESET_AMP_OSTRELKARVEX, diodeGate) == 2276 &&
                  offsetof(PRESET_AMP_OSTRELKARVEX, signalIO) == 2324 &&
                  offsetof(PRESET_AMP_OSTRELKARVEX, reserved) == 2568,
              "PRESET_AMP_OSTRELKARVEX field offsets");

// The channel knobs' rows point at the Crunch field, the one a new module shows.
inline constexpr VLX_PARAM amp_ostrelKarvex_params[] = {
    VLX_ZOVKARVEX_PARAMS(PRESET_AMP_OSTRELKARVEX, toneStackCrunch, gainCrunch, volumeCrunch),
};

inline constexpr VLX_MODULE_IDENTITY amp_ostrelKarvex_identity =
    vlxQuietIdentity(vlxIdentity("amp_ostrelKarvex", VLX_CATEGORY_AMPS, 1, amp_ostrelKarvex_params), VLX_CATEGORY_AMPS);

template <typename T, int k>
class amp_ostrelKarvex : public VlxModule<amp_ostrelKarvex<T, k>, PRESET_AMP_OSTRELKARVEX, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = amp_ostrelKarvex_identity;
    using Base = VlxModule<amp_ostrelKarvex<T, k>, PRESET_AMP_OSTRELKARVEX, T, k>;
    using Filter = qwxcGenfilter<T, k>;
    using Split = qwxcSignalSplit<T, k>;
    using Base::OnParamFromCore;
    using Base::OnParamToCore;

    explicit amp_ostrelKarvex(qwxcGenericNative<T, k>* owner);

    void writeDefaults();
    void applyParam(int, float) {}
    int OnParamToCore(int id, float f, int i, bool b) override;
    int OnParamFromCore(int id, float& f, int& i, bool& b) override;

    // A channel knob's row stands for the field of every channel.
    char* fieldAddress(const VLX_PARAM& row) { return this->firstCopy(row); }
    int fieldCopies(const VLX_PARAM& row, char* (&copies)[VLX_MAX_FIELD_COPIES]) {
        auto& p = this->preset;
        return zovkarvex::rowCopies(p, row, {&p.gainClean, &p.gainCrunch, &p.gainUltra},
                                    {nullptr, &p.volumeCrunch, &p.volumeUltra}, copies);
    }
    void OnPrepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    int setupTweakableList(tweakModuleDialog* dialog) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
    wxString prefersDefaultCabinet() override { return "Ostrel Collection/Karvex 4x12/md441 (a).ewav"; }

    void applyParams();
    // The chain of each channel over a chunk: s holds the input and takes the
    // transformer's output; x is the stages' work space.
    struct Stages;
    // A block of up to kChunk samples is one chunk.
    static constexpr int kChunk = 512;
    void cleanChain(T* s, T* x, int n, int c);
    void leadChain(T* s, T* x, int n, int c);

    // The fixed voicing filters, by their place in the chain.
    enum { I1, C1, C2, L1, S1, S2, L2, L3, L4, L5, L6, L7, L8, L9, L10, M1, M2, M3, M4, FIXED_FILTERS };

    qwxcSignalIO<T, k> io;
    qwxcDiodeGate<T, k> diodeGate;
    qwxcPowerSupply<T, k> supply;
    // The two input triodes run in double precision in both engines: the lead
    // branch's gain would lift a single-precision stage's rounding into hiss. The
    // float engine's keep its own filters' order of sums.
    typedef qwxcTube3<double, 1, std::is_same<T, double>::value> InputTube;
    InputTube v1b, v1a;
    qwxcTube3<T, k> v2a, v2b, v3a, v3b, ltpPositive, ltpNegative, outputTube;
    qwxcTonestack<T, k> toneClean, toneCrunch, toneUltra;
    Filter fixed[FIXED_FILTERS];
    Filter channelVoicing[3];
    Split cleanVolumeSplit;
    qwxcTransformer<T, k> transformer;

    zovkarvex::RunChannel run;
    T driveGain = 0;
    T volumeGain = 0;
    T masterGain = 0;
    T outputGain = 0;
    T feedback[2] = {0, 0};
    T feedbackGain = 0;
    T rate = T(44100);
};

void amp_ostrelKarvex_register(qwxModuleCoreList& registry);

extern template class amp_ostrelKarvex<float, 0>;
extern template class amp_ostrelKarvex<double, 1>;
