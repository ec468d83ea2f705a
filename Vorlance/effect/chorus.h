// chorus: one modulated delay voice per channel; the wet signal blends the
// delayed signal with itself through three colouring filters.
#pragma once

#include "Vorlance/VlxModule.h"
#include "effects/qwxcChorus.h"

// The chorus's preset record. Parameters reach its fields by byte offset, so moving a field
// changes what the table below addresses.
struct PRESET_CHORUS {
    CHORUS_SET chorusSet;
    int32le reserved[8];

    // Zeroes the whole record, reserved words and padding included, so no byte is left undefined.
    PRESET_CHORUS() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

// The reserved words start at 352 and take 8 times 4 bytes, which gives 384.
static_assert(sizeof(PRESET_CHORUS) == 384, "PRESET_CHORUS is 384 bytes");
// The offsets also fix the filter size: from filter[1] at 68 to the tone stack at 140 are two
// filters of 36 bytes.
static_assert(offsetof(PRESET_CHORUS, chorusSet.delayMs) == 12 && offsetof(PRESET_CHORUS, chorusSet.lengthMs) == 16 &&
                  offsetof(PRESET_CHORUS, chorusSet.coloring) == 28 &&
                  offsetof(PRESET_CHORUS, chorusSet.filter[1]) == 68 &&
                  offsetof(PRESET_CHORUS, chorusSet.toneStack) == 140 && offsetof(PRESET_CHORUS, reserved) == 352,
              "PRESET_CHORUS field offsets");

// Rows are tied to fields by offset and need not follow the record's order. The line length and
// the filters have no row, so these ids do not reach them.
inline constexpr VLX_PARAM chorus_params[] = {
    vlxFloatParam(VLX_PARAM_MOD_DELAY, offsetof(PRESET_CHORUS, chorusSet.delayMs)),
    vlxFloatParam(VLX_PARAM_MOD_MIX, offsetof(PRESET_CHORUS, chorusSet.mix)),
    vlxFloatParam(VLX_PARAM_MOD_FEEDBACK, offsetof(PRESET_CHORUS, chorusSet.feedback)),
    vlxFloatParam(VLX_PARAM_MOD_SPEED, offsetof(PRESET_CHORUS, chorusSet.speed)),
    vlxFloatParam(VLX_PARAM_MOD_DEPTH, offsetof(PRESET_CHORUS, chorusSet.depth)),
    vlxFloatParam(VLX_PARAM_MOD_WIDTH, offsetof(PRESET_CHORUS, chorusSet.width)),
    vlxFloatParam(VLX_PARAM_MOD_COLORING, offsetof(PRESET_CHORUS, chorusSet.coloring)),
};

inline constexpr VLX_MODULE_IDENTITY chorus_identity =
    vlxIdentity("chorus", VLX_CATEGORY_STOMPBOXES, 1, chorus_params);

// Applies one chorus control to a voice, with the voice's own limits.
template <typename T, int k>
void vlxApplyChorusControl(qwxcChorus<T, k>& voice, int id, T v) {
    // Values arrive in the control's own units and each setter converts them; an unknown id
    // changes nothing.
    switch (id) {
        case VLX_PARAM_MOD_DELAY: voice.setDelayMs(v); break;
        case VLX_PARAM_MOD_MIX: voice.setMixPercent(v); break;
        case VLX_PARAM_MOD_FEEDBACK: voice.setFeedbackLin10(v); break;
        case VLX_PARAM_MOD_SPEED: voice.setSpeedLin10(v); break;
        case VLX_PARAM_MOD_DEPTH: voice.setDepthLin10(v); break;
        case VLX_PARAM_MOD_WIDTH: voice.setWidthLin10(v); break;
        case VLX_PARAM_MOD_COLORING: voice.setColoringLin10(v); break;
        default: break;
    }
}

// The class hands itself to its base as a template argument, which lets the base reach
// writeDefaults and applyParam although they are not virtual here.
template <typename T, int k>
class chorus : public VlxModule<chorus<T, k>, PRESET_CHORUS, T, k> {
public:
    using Base = VlxModule<chorus<T, k>, PRESET_CHORUS, T, k>;
    static constexpr const VLX_MODULE_IDENTITY& identity = chorus_identity;

    explicit chorus(qwxcGenericNative<T, k>* owner);

    void writeDefaults();
    void applyParam(int id, float v);
    void OnPrepare() override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    int setupTweakableList(tweakModuleDialog* d) override;

    // Indexed by channel. The tweak dialog is given voice 0's filters only.
    qwxcChorus<T, k> voices[2];
};

void chorus_register(qwxModuleCoreList& registry);

// Keeps other sources from instantiating the class themselves; they link to the two versions built
// in chorus.cpp.
extern template class chorus<float, 0>;
extern template class chorus<double, 1>;
