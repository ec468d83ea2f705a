// flanger: two modulated short-delay stages in series per channel, each voiced
// by its own tone stack, then a fixed low pass and an output gain. The second
// stage follows the first at fixed ratios and feeds back with the other sign.
#pragma once

#include "Vorlance/VlxModule.h"
#include "effects/qwxcChorus.h"

struct PRESET_FLANGER {
    CHORUS_SET chorusSet;
    CHORUS_SET chorusSet2;
    float32le outputLevel;  // dB
    int32le reserved[4];

    PRESET_FLANGER() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_FLANGER) == 724, "PRESET_FLANGER is 724 bytes");
static_assert(offsetof(PRESET_FLANGER, chorusSet2) == 352 && offsetof(PRESET_FLANGER, chorusSet2.mix) == 376 &&
                  offsetof(PRESET_FLANGER, outputLevel) == 704 && offsetof(PRESET_FLANGER, reserved) == 708,
              "PRESET_FLANGER field offsets");

// 142 and 143 are stored scaled; the module reads and writes them itself.
inline constexpr VLX_PARAM flanger_params[] = {
    vlxFloatParam(VLX_PARAM_EFFECT_OUTPUT_LEVEL, offsetof(PRESET_FLANGER, outputLevel)),
    vlxFloatParam(VLX_PARAM_MOD_DELAY, offsetof(PRESET_FLANGER, chorusSet.delayMs)),
    vlxFloatParam(VLX_PARAM_MOD_MIX, offsetof(PRESET_FLANGER, chorusSet.mix)),
    vlxWithStoredScale(vlxFloatParam(VLX_PARAM_MOD_FEEDBACK, offsetof(PRESET_FLANGER, chorusSet.feedback)), 0.9f),
    vlxWithStoredScale(vlxFloatParam(VLX_PARAM_MOD_SPEED, offsetof(PRESET_FLANGER, chorusSet.speed)), 0.2f),
    vlxFloatParam(VLX_PARAM_MOD_DEPTH, offsetof(PRESET_FLANGER, chorusSet.depth)),
    vlxFloatParam(VLX_PARAM_MOD_WIDTH, offsetof(PRESET_FLANGER, chorusSet.width)),
    vlxFloatParam(VLX_PARAM_MOD_COLORING, offsetof(PRESET_FLANGER, chorusSet.coloring)),
    vlxFloatParam(VLX_PARAM_MOD_MIX_2, offsetof(PRESET_FLANGER, chorusSet2.mix)),
};

inline constexpr VLX_MODULE_IDENTITY flanger_identity =
    vlxIdentity("flanger", VLX_CATEGORY_STOMPBOXES, 1, flanger_params);

template <typename T, int k>
class flanger : public VlxModule<flanger<T, k>, PRESET_FLANGER, T, k> {
public:
    using Base = VlxModule<flanger<T, k>, PRESET_FLANGER, T, k>;
    using Base::OnParamFromCore;
    using Base::OnParamToCore;
    static constexpr const VLX_MODULE_IDENTITY& identity = flanger_identity;

    explicit flanger(qwxcGenericNative<T, k>* owner);

    void writeDefaults();
    void applyParam(int id, float v);
    int OnParamToCore(int id, float f, int i, bool b) override;
    int OnParamFromCore(int id, float& f, int& i, bool& b) override;
    void OnPrepare() override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    // Both stages and the low pass in one pass where the form allows; false leaves x as it was.
    bool runPipelined(T* x, int n, int c);

    qwxcChorus<T, k> stage1[2];
    qwxcChorus<T, k> stage2[2];
    qwxcGenfilter<T, k> lowPass{1, 44100};
    T outputGain = 1;
    // The next piece's phases of both lines, worked out in the one-step pass of the
    // piece before; used where the lines' phases and increments are still those.
    struct PhasesAhead {
        alignas(32) float ps[2][qwxcChorus<T, k>::Line::PIECE + 7];
        uint32_t from[2], increment[2];
        float end[2];
        bool valid = false;
    };
    PhasesAhead ahead[2];
};

void flanger_register(qwxModuleCoreList& registry);

extern template class flanger<float, 0>;
extern template class flanger<double, 1>;
