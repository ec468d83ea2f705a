// power_02: a power amplifier with two triode stages around the drive, a
// compressor, a clean or a normal filter before a push-pull pentode stage fed by
// an ideal phase splitter, the output transformer and a shape shelf, all on a
// sagging supply.
#pragma once

#include "Vorlance/VlxModule.h"
#include "Vorlance/power/VlxPowerSection.h"
#include "effects/qwxcSimpleCompressor.h"

// Fields are found by offset, from power_02_params and from the asserts below, so their order and
// sizes must stay as they are. Room for new settings is in reserved860.
struct PRESET_POWER_02 {
    float32le drive;         // 0..10
    float32le outputAdjust;  // dB, -32..32
    TUBE_SET inputTriodeTube;
    TUBE_SET triodeTube;
    TUBE_SET pentodeTube;
    SIMPLECOMPRESSOR_SET compressor;
    GENFILTER_SET shapeFilter;
    GENFILTER_SET cleanFilter;
    GENFILTER_SET normalFilter;
    // It takes four bytes, 700 to 704, which keeps the transformer record after it at a multiple
    // of four.
    boolxe clean;
    TRANSFORMER_SET transformer;
    RECTIFIER_SET supply;
    int32le reserved860[32];

    // Zeroing runs after the members' own constructors and overrides them, so clean is off here
    // until writeDefaults turns it on.
    PRESET_POWER_02() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

// The sums: 8 + 3 x 180 = 548 for the compressor, three filters of 36 bytes from 592 to 700, and
// 860 + 32 x 4 = 988 at the end.
static_assert(sizeof(PRESET_POWER_02) == 988, "PRESET_POWER_02 is 988 bytes");
static_assert(offsetof(PRESET_POWER_02, inputTriodeTube) == 8 && offsetof(PRESET_POWER_02, triodeTube) == 188 &&
                  offsetof(PRESET_POWER_02, pentodeTube) == 368 && offsetof(PRESET_POWER_02, compressor) == 548 &&
                  offsetof(PRESET_POWER_02, shapeFilter) == 592 && offsetof(PRESET_POWER_02, cleanFilter) == 628 &&
                  offsetof(PRESET_POWER_02, normalFilter) == 664 && offsetof(PRESET_POWER_02, clean) == 700 &&
                  offsetof(PRESET_POWER_02, transformer) == 704 && offsetof(PRESET_POWER_02, supply) == 780 &&
                  offsetof(PRESET_POWER_02, reserved860) == 860,
              "PRESET_POWER_02 field offsets");

// Each id listed here has a case in applyParam; an id without one would fall to its default and
// change nothing. Both output ids point at the same field.
inline constexpr VLX_PARAM power_02_params[] = {
    vlxFloatParam(VLX_PARAM_DRIVE, offsetof(PRESET_POWER_02, drive)),
    vlxFloatParam(VLX_PARAM_OUTPUT_LEVEL, offsetof(PRESET_POWER_02, outputAdjust)),
    vlxFloatParam(VLX_PARAM_AMP_OUTPUT_LEVEL, offsetof(PRESET_POWER_02, outputAdjust)),
    vlxBoolParam(VLX_PARAM_CLEAN_UNLISTED, offsetof(PRESET_POWER_02, clean)),
};

inline constexpr VLX_MODULE_IDENTITY power_02_identity =
    vlxIdentity("power_02", VLX_CATEGORY_POWERAMPS, 1, power_02_params);

// The channels share the tube, filter and supply objects, which are told the channel at each call.
// The settings live in the preset, and the members here are derived from it.
template <typename T, int k>
class power_02 : public VlxModule<power_02<T, k>, PRESET_POWER_02, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = power_02_identity;
    using Tube = qwxcTube3<T, k>;
    using Filter = qwxcGenfilter<T, k>;

    explicit power_02(qwxcGenericNative<T, k>* engine);

    void writeDefaults();
    void applyParam(int id, float value);
    void OnPrepare() override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    int setupTweakableList(tweakModuleDialog* dialog) override;

    Tube inputTriode, triode, pentode;
    T driveGain = 0;
    T outputGain = 0;
    Filter cleanFilter, normalFilter, shapeFilter;
    // This is the working copy of the preset's clean switch that the sample loop tests; its
    // initial value matches the one writeDefaults stores.
    bool cleanPath = true;
    VlxSupplyAndTransformer<T, k> power;
    // One for each channel, both set up from the same record, so that one channel's level does not
    // act on the other's compression.
    qwxcSimpleCompressor<T, k> compressors[2];
};

void power_02_register(qwxModuleCoreList& registry);

// Other translation units rely on the two instantiations at the end of the .cpp file, where the
// member definitions are; the two lists must agree.
extern template class power_02<float, 0>;
extern template class power_02<double, 1>;
