// ped_guvnor: an overdrive stomp box. A first gain stage held to a fixed window,
// a high and a low pass whose corners follow Gain, a second stage of gain 68 held
// the same way, a diode clipper, a passive tone stack and a post filter.
#pragma once

#include "Vorlance/pedal/PedalShared.h"
#include "circuits/qwxcTonestack.h"

// Parameters reach these fields by byte offset, so the order and size of the members are part of
// the format. The asserts below stop the build if either shifts.
struct PRESET_PED_GUVNOR {
    GENFILTER_SET preShapeSet;  // "Stage 1 pre-shape filter"
    // Knob position, 0..10 on the panel; applyParam derives the drive and both tracking corners
    // from it.
    float32le gain;
    GENFILTER_SET trackLowPassSet;   // its frequency follows Gain
    GENFILTER_SET trackHighPassSet;  // its frequency follows Gain
    GENFILTER_SET postSet;           // "Post filter"
    GENFILTER_SET spareSet;          // stored only
    TONESTACK_SET tonestackSet;
    float32le level;  // dB
    float32le mix;    // percent processed
    // 64 bytes that fill the record from offset 340 up to 404.
    int32le reserved[16];

    // Clears the reserved words and any padding too. The playable defaults come from
    // writeDefaults, not from here.
    PRESET_PED_GUVNOR() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

// Five filter sets of 36 bytes, Gain's 4, the tone stack's 148, Level and Mix at 4 each and 64
// reserved make 404.
static_assert(sizeof(PRESET_PED_GUVNOR) == 404, "PRESET_PED_GUVNOR is 404 bytes");
static_assert(offsetof(PRESET_PED_GUVNOR, gain) == 36 && offsetof(PRESET_PED_GUVNOR, trackHighPassSet) == 76 &&
                  offsetof(PRESET_PED_GUVNOR, postSet) == 112 && offsetof(PRESET_PED_GUVNOR, spareSet) == 148 &&
                  offsetof(PRESET_PED_GUVNOR, tonestackSet) == 184 && offsetof(PRESET_PED_GUVNOR, level) == 332 &&
                  offsetof(PRESET_PED_GUVNOR, mix) == 336 && offsetof(PRESET_PED_GUVNOR, reserved) == 340,
              "PRESET_PED_GUVNOR field offsets");

// Ids come in pairs that share an offset, so setting either one changes the same field. A new pair
// also needs its case in applyParam, whose default branch ignores unknown ids.
inline constexpr VLX_PARAM ped_guvnor_params[] = {
    vlxFloatParam(VLX_PARAM_PEDAL_GAIN, offsetof(PRESET_PED_GUVNOR, gain)),
    vlxPanelFloatParam(VLX_PARAM_STOMP_GAIN, offsetof(PRESET_PED_GUVNOR, gain), 0, 10),
    vlxFloatParam(VLX_PARAM_PEDAL_BASS, offsetof(PRESET_PED_GUVNOR, tonestackSet.bass)),
    vlxFloatParam(VLX_PARAM_BASS, offsetof(PRESET_PED_GUVNOR, tonestackSet.bass)),
    vlxFloatParam(VLX_PARAM_PEDAL_MID, offsetof(PRESET_PED_GUVNOR, tonestackSet.mid)),
    vlxFloatParam(VLX_PARAM_MID, offsetof(PRESET_PED_GUVNOR, tonestackSet.mid)),
    vlxFloatParam(VLX_PARAM_PEDAL_TREBLE, offsetof(PRESET_PED_GUVNOR, tonestackSet.treble)),
    vlxFloatParam(VLX_PARAM_TREBLE, offsetof(PRESET_PED_GUVNOR, tonestackSet.treble)),
    vlxFloatParam(VLX_PARAM_PEDAL_VOLUME, offsetof(PRESET_PED_GUVNOR, level)),
    vlxFloatParam(VLX_PARAM_OUTPUT_LEVEL, offsetof(PRESET_PED_GUVNOR, level)),
    vlxFloatParam(VLX_PARAM_PEDAL_MIX, offsetof(PRESET_PED_GUVNOR, mix)),
    vlxFloatParam(VLX_PARAM_MOD_MIX, offsetof(PRESET_PED_GUVNOR, mix)),
};

inline constexpr VLX_MODULE_IDENTITY ped_guvnor_identity = pedal::identity("ped_guvnor", ped_guvnor_params);

// The class passes itself to VlxModule as a template argument, which lets the base reach identity,
// writeDefaults and applyParam by name. Those names and signatures therefore have to stay as they
// are.
template <typename T, int k>
class ped_guvnor : public VlxModule<ped_guvnor<T, k>, PRESET_PED_GUVNOR, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = ped_guvnor_identity;
    using Filter = qwxcGenfilter<T, k>;

    explicit ped_guvnor(qwxcGenericNative<T, k>* engine);

    void writeDefaults();
    void applyParam(int id, float value);
    void OnPrepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    int setupTweakableList(tweakModuleDialog* dialog) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;

    // Both are derived from the record by applyParam. Until Level has been applied, a levelGain of
    // 0 mutes dry and wet alike.
    T drive = 0, levelGain = 0;
    qwxcTonestack<T, k> tonestack;
    Filter preShapeFilter, trackLowPass, trackHighPass, postFilter;
    qwxcDiode<T, k> diode;
    // The first runs before the diode; the other three follow the first window, the second window
    // and the diode, in that order.
    Filter dcBlocker, antiAlias1, antiAlias2, antiAlias3;
    // Set together by pedal::mixShares, so that dryGain is 1 - wetGain.
    T wetGain = 0, dryGain = 0;
};

void ped_guvnor_register(qwxModuleCoreList& registry);

// Keeps other files from instantiating the class themselves; they link to the two versions built
// in ped_guvnor.cpp.
extern template class ped_guvnor<float, 0>;
extern template class ped_guvnor<double, 1>;
