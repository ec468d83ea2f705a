// reverb_2: the algorithmic reverb. Each channel runs through a predelay, one
// modulated reverb line (the second channel's taps spread), three character
// filters and a damping low pass, mixed with the dry signal by a wet share.
#pragma once

#include "Vorlance/effect/VlxCharacterReverb.h"

// The saved form of a preset, read and written as raw bytes, so the order and width of its fields
// must not change; a new field has to come out of the reserved words.
struct PRESET_REVERB_2 {
    float32le length;    // 0..3000
    float32le wet;       // percent
    float32le predelay;  // ms
    GENFILTER_SET character[3];
    float32le modulation;  // 0..10
    float32le damping;     // 0: 10000 Hz .. 10: 500 Hz
    int32le reserved[8];

    // The whole record, reserved words included, starts as zero bytes. The cast to void* keeps
    // compilers from warning about memset on a class with a constructor.
    PRESET_REVERB_2() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

// 12 bytes of leading floats, three filter records of 36 (108) and two more floats make 128; eight
// reserved words of 4 bring the record to 160.
static_assert(sizeof(PRESET_REVERB_2) == 160, "PRESET_REVERB_2 is 160 bytes");
static_assert(offsetof(PRESET_REVERB_2, character[0]) == 12 && offsetof(PRESET_REVERB_2, character[1]) == 48 &&
                  offsetof(PRESET_REVERB_2, character[2]) == 84 && offsetof(PRESET_REVERB_2, modulation) == 120 &&
                  offsetof(PRESET_REVERB_2, damping) == 124 && offsetof(PRESET_REVERB_2, reserved) == 128,
              "PRESET_REVERB_2 field offsets");

// Each entry ties a parameter id to the byte offset of its field. The three character filters have
// no entry here.
inline constexpr VLX_PARAM reverb_2_params[] = {
    vlxFloatParam(VLX_PARAM_REVERB_LENGTH, offsetof(PRESET_REVERB_2, length)),
    vlxFloatParam(VLX_PARAM_REVERB_AMOUNT, offsetof(PRESET_REVERB_2, wet)),
    vlxFloatParam(VLX_PARAM_MOD_DELAY, offsetof(PRESET_REVERB_2, predelay)),
    vlxFloatParam(VLX_PARAM_MOD_DEPTH, offsetof(PRESET_REVERB_2, modulation)),
    vlxFloatParam(VLX_PARAM_REVERB_DAMPING, offsetof(PRESET_REVERB_2, damping)),
};

inline constexpr VLX_MODULE_IDENTITY reverb_2_identity = vlxQuietIdentity(
    vlxIdentity("reverb_2", VLX_CATEGORY_EFFECTS, 2, reverb_2_params), VLX_CATEGORY_EFFECTS);

// The class passes itself to its base as a template argument, so the base can call its members by
// their static type.
template <typename T, int k>
class reverb_2 : public VlxCharacterReverb<reverb_2<T, k>, PRESET_REVERB_2, T, k> {
public:
    using Base = VlxCharacterReverb<reverb_2<T, k>, PRESET_REVERB_2, T, k>;
    static constexpr const VLX_MODULE_IDENTITY& identity = reverb_2_identity;

    explicit reverb_2(qwxcGenericNative<T, k>* owner);

    void writeDefaults();
    void applyParam(int id, float v);
    void OnPrepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;

    qwxcGenfilter<T, k> dampingFilter;
};

void reverb_2_register(qwxModuleCoreList& registry);

// Including files use these two instances instead of generating their own.
extern template class reverb_2<float, 0>;
extern template class reverb_2<double, 1>;
