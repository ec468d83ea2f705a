// ped_tkl01: a tube overdrive stomp box. An input low pass and two voicing
// filters, three triode stages with a drive gain and a low pass between them, an
// output transformer driven by Muffler, a passive tone stack and a last shelf,
// mixed with the (inverted) dry input.
#pragma once

#include "Vorlance/pedal/PedalShared.h"
#include "circuits/qwxcTonestack.h"
#include "circuits/qwxcTransformer.h"
#include "circuits/qwxcTube3.h"

// Stored and given defaults, never read.
struct PED_SPARE_BLOCK {
    float32le a;
    float32le b;
    int32le n;
    int32le words[16];
};
static_assert(sizeof(PED_SPARE_BLOCK) == 76, "PED_SPARE_BLOCK is 76 bytes");

struct PRESET_PED_TKL01 {
    GENFILTER_SET filterSet1;
    float32le gain;
    GENFILTER_SET filterSet2;
    GENFILTER_SET filterSet3;
    GENFILTER_SET postFilterSet;  // the tweak dialog's "Post filter"
    TONESTACK_SET tonestackSet;
    float32le level;  // 20 is unity gain
    PED_SPARE_BLOCK spareBlockA;
    PED_SPARE_BLOCK spareBlockB;
    float32le muffler;
    float32le cool;
    TUBE_SET inputTubeSet;
    TUBE_SET distortionTubeSet1;
    TUBE_SET distortionTubeSet2;
    PED_SPARE_BLOCK spareBlockC;
    float32le mix;  // percent wet
    int32le reserved[16];

    PRESET_PED_TKL01() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_PED_TKL01) == 1144, "PRESET_PED_TKL01 is 1144 bytes");
static_assert(offsetof(PRESET_PED_TKL01, gain) == 36 && offsetof(PRESET_PED_TKL01, filterSet2) == 40 &&
                  offsetof(PRESET_PED_TKL01, postFilterSet) == 112 && offsetof(PRESET_PED_TKL01, tonestackSet) == 148 &&
                  offsetof(PRESET_PED_TKL01, level) == 296 && offsetof(PRESET_PED_TKL01, spareBlockB) == 376 &&
                  offsetof(PRESET_PED_TKL01, muffler) == 452 && offsetof(PRESET_PED_TKL01, cool) == 456 &&
                  offsetof(PRESET_PED_TKL01, inputTubeSet) == 460 &&
                  offsetof(PRESET_PED_TKL01, distortionTubeSet1) == 640 &&
                  offsetof(PRESET_PED_TKL01, distortionTubeSet2) == 820 &&
                  offsetof(PRESET_PED_TKL01, spareBlockC) == 1000 && offsetof(PRESET_PED_TKL01, mix) == 1076 &&
                  offsetof(PRESET_PED_TKL01, reserved) == 1080,
              "PRESET_PED_TKL01 field offsets");

inline constexpr VLX_PARAM ped_tkl01_params[] = {
    vlxFloatParam(VLX_PARAM_PEDAL_GAIN, offsetof(PRESET_PED_TKL01, gain)),
    vlxFloatParam(VLX_PARAM_PEDAL_VOLUME, offsetof(PRESET_PED_TKL01, level)),
    vlxPanelFloatParam(VLX_PARAM_MUFFLER, offsetof(PRESET_PED_TKL01, muffler), 0, 10),
    vlxPanelFloatParam(VLX_PARAM_COOL, offsetof(PRESET_PED_TKL01, cool), 0, 10),
    vlxFloatParam(VLX_PARAM_PEDAL_BASS, offsetof(PRESET_PED_TKL01, tonestackSet.bass)),
    vlxFloatParam(VLX_PARAM_PEDAL_MID, offsetof(PRESET_PED_TKL01, tonestackSet.mid)),
    vlxFloatParam(VLX_PARAM_PEDAL_TREBLE, offsetof(PRESET_PED_TKL01, tonestackSet.treble)),
    vlxFloatParam(VLX_PARAM_PEDAL_MIX, offsetof(PRESET_PED_TKL01, mix)),
};

inline constexpr VLX_MODULE_IDENTITY ped_tkl01_identity = pedal::identity("ped_tkl01", ped_tkl01_params);

template <typename T, int k>
class ped_tkl01 : public VlxModule<ped_tkl01<T, k>, PRESET_PED_TKL01, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = ped_tkl01_identity;
    using Filter = qwxcGenfilter<T, k>;

    explicit ped_tkl01(qwxcGenericNative<T, k>* engine);

    void writeDefaults();
    void applyParam(int id, float value);
    void OnPrepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    int setupTweakableList(tweakModuleDialog* dialog) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;

    T gainCoeff = 0, levelGain = 0;
    qwxcTonestack<T, k> tonestack;
    Filter driveLowPassA, interstageLowPass, driveLowPassB;
    qwxcTube3<T, k> inputTube, distortionTube1, distortionTube2;
    T wetGain = 0, dryGain = 0;
    Filter coolPeak, coolShelfLow, coolShelfHigh;
    qwxcTransformer<T, k> transformer;
    T mufflerDrive = 0, mufflerMakeup = 0;
    // Built from the four filter records for the tweak dialog; none is in the chain.
    Filter filter1, filter2, filter3, postFilter;
};

void ped_tkl01_register(qwxModuleCoreList& registry);

extern template class ped_tkl01<float, 0>;
extern template class ped_tkl01<double, 1>;
