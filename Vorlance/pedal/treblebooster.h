// treblebooster: a linear treble booster. Four second-order sections in series: a
// high pass that carries the boost, two 10 kHz shelves that Cool cuts, and a low
// pass that the Noise control lowers.
#pragma once

#include "Vorlance/pedal/PedalShared.h"

// Three 4-byte floats and 16 spare words make the asserted 76 bytes. A new 4-byte field has to
// replace one spare word, or the size changes.
struct PRESET_TREBLEBOOSTER {
    float32le gain;
    float32le cool;
    float32le noiseControl;
    int32le reserved[16];

    // The cast to void* keeps compilers from warning about memset on a class with a constructor;
    // it relies on the fields staying plain data. The working defaults come from writeDefaults.
    PRESET_TREBLEBOOSTER() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_TREBLEBOOSTER) == 76, "PRESET_TREBLEBOOSTER is 76 bytes");
static_assert(offsetof(PRESET_TREBLEBOOSTER, noiseControl) == 8 && offsetof(PRESET_TREBLEBOOSTER, reserved) == 12,
              "PRESET_TREBLEBOOSTER field offsets");

// Ties each id to the byte offset of its field. An id added here also needs a case in applyParam,
// whose default branch ignores it.
inline constexpr VLX_PARAM treblebooster_params[] = {
    vlxPanelFloatParam(VLX_PARAM_STOMP_GAIN, offsetof(PRESET_TREBLEBOOSTER, gain), 0, 10),
    vlxPanelFloatParam(VLX_PARAM_COOL, offsetof(PRESET_TREBLEBOOSTER, cool), 0, 10),
    vlxFloatParam(VLX_PARAM_NOISE_CONTROL, offsetof(PRESET_TREBLEBOOSTER, noiseControl)),
};

inline constexpr VLX_MODULE_IDENTITY treblebooster_identity = pedal::identity("treblebooster", treblebooster_params);

template <typename T, int k>
class treblebooster : public VlxModule<treblebooster<T, k>, PRESET_TREBLEBOOSTER, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = treblebooster_identity;
    using Filter = qwxcGenfilter<T, k>;

    explicit treblebooster(qwxcGenericNative<T, k>* engine);

    void writeDefaults();
    void applyParam(int id, float value);
    void OnPrepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;

    Filter boostHighPass, coolShelf1, coolShelf2, noiseLowPass;
};

void treblebooster_register(qwxModuleCoreList& registry);

// The member bodies are in the .cpp, so another pair of arguments would need its own instantiation
// there to link.
extern template class treblebooster<float, 0>;
extern template class treblebooster<double, 1>;
