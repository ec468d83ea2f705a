// power_01: a power amplifier behind a slow input compressor: two triode stages
// around the drive, a push-pull pentode stage fed by an ideal phase splitter, and
// the output transformer between two character shelves, all on a sagging supply.
#pragma once

#include "Vorlance/VlxModule.h"
#include "Vorlance/power/VlxPowerSection.h"
#include "effects/qwxcSimpleCompressor.h"

// The layout is fixed: power_01_params reaches fields by their offsets and the asserts below pin
// them. A new setting has to take space from a reserved block, not be inserted between fields.
struct PRESET_POWER_01 {
    float32le drive;         // 0..10
    float32le outputAdjust;  // dB, -32..32
    int32le spare8;          // written by the defaults, read by nothing
    float32le spare12;
    int32le spare16;
    int32le spare20;  // read and written by nothing
    int32le reserved24[16];
    TUBE_SET inputStageTube;
    TUBE_SET triodeTube;
    TUBE_SET outputStageTube;
    SIMPLECOMPRESSOR_SET compressor;
    RECTIFIER_SET supply;
    TRANSFORMER_SET transformer;
    GENFILTER_SET postTransformerCharacter;
    GENFILTER_SET preTransformerCharacter;
    int32le reserved900[23];

    // The members are constructed before this body runs, so the zeros replace whatever their own
    // constructors set, reserved fields included. Useful values come from writeDefaults.
    PRESET_POWER_01() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

// The sums behind the offsets: 24 + 16 x 4 = 88 for the first tube, 180 bytes for each of the
// three tubes up to 628, and 900 + 23 x 4 = 992 at the end.
static_assert(sizeof(PRESET_POWER_01) == 992, "PRESET_POWER_01 is 992 bytes");
static_assert(offsetof(PRESET_POWER_01, spare20) == 20 && offsetof(PRESET_POWER_01, inputStageTube) == 88 &&
                  offsetof(PRESET_POWER_01, triodeTube) == 268 && offsetof(PRESET_POWER_01, outputStageTube) == 448 &&
                  offsetof(PRESET_POWER_01, compressor) == 628 && offsetof(PRESET_POWER_01, supply) == 672 &&
                  offsetof(PRESET_POWER_01, transformer) == 752 &&
                  offsetof(PRESET_POWER_01, postTransformerCharacter) == 828 &&
                  offsetof(PRESET_POWER_01, preTransformerCharacter) == 864 &&
                  offsetof(PRESET_POWER_01, reserved900) == 900,
              "PRESET_POWER_01 field offsets");

// Two ids share outputAdjust, and applyParam handles both in one branch, so either one sets the
// same gain.
inline constexpr VLX_PARAM power_01_params[] = {
    vlxFloatParam(VLX_PARAM_DRIVE, offsetof(PRESET_POWER_01, drive)),
    vlxFloatParam(VLX_PARAM_OUTPUT_LEVEL, offsetof(PRESET_POWER_01, outputAdjust)),
    vlxFloatParam(VLX_PARAM_AMP_OUTPUT_LEVEL, offsetof(PRESET_POWER_01, outputAdjust)),
};

inline constexpr VLX_MODULE_IDENTITY power_01_identity =
    vlxIdentity("power_01", VLX_CATEGORY_POWERAMPS, 1, power_01_params);

// One set of tubes, shelves and supply serves both channels, as their calls take the channel
// number; only the compressor exists once per channel.
template <typename T, int k>
class power_01 : public VlxModule<power_01<T, k>, PRESET_POWER_01, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = power_01_identity;
    using Tube = qwxcTube3<T, k>;
    using Filter = qwxcGenfilter<T, k>;

    explicit power_01(qwxcGenericNative<T, k>* engine);

    void writeDefaults();
    void applyParam(int id, float value);
    void OnPrepare() override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    int setupTweakableList(tweakModuleDialog* dialog) override;

    Tube inputStage, triode, outputStage;
    // Both gains are zero until applyParam derives them, so a chain run before that gives silence.
    T driveGain = 0;
    T outputGain = 0;
    Filter postCharacter, preCharacter;
    VlxSupplyAndTransformer<T, k> power;
    qwxcSimpleCompressor<T, k> compressors[2];
};

void power_01_register(qwxModuleCoreList& registry);

// The member templates are defined in the .cpp file, so only the two combinations instantiated
// there can be linked; another one needs a line in both places.
extern template class power_01<float, 0>;
extern template class power_01<double, 1>;
