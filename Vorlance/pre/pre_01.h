// pre_01: a three-triode preamp with one gain control: a peaking pre-emphasis,
// the first triode, a bright-cap volume pot, two more triodes, the tone stack and
// a de-emphasis that mirrors the first filter.
#pragma once

#include "Vorlance/pre/PreampFamily.h"
#include "circuits/qwxcTube3.h"
#include "filters/qwxcGenfilter.h"

// The fields add up without gaps: 8 bytes of knobs, two 36-byte filters, a 148-byte tone stack,
// three 180-byte triodes and 64 reserved bytes make 832. A new setting has to be carved out of the
// reserved words, or the size and the offsets asserted below no longer hold.
struct PRESET_PRE_01 {
    float32le gain;         // 0..10
    float32le outputLevel;  // dB, -32..32
    GENFILTER_SET preShape;
    GENFILTER_SET post;
    TONESTACK_SET tonestack;
    TUBE_SET triode1;
    TUBE_SET triode2;
    TUBE_SET triode3;
    int32le reserved[16];

    // Clears the whole record at once, reserved words included, so a field that nobody has written
    // reads as 0.
    PRESET_PRE_01() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_PRE_01) == 832, "PRESET_PRE_01 is 832 bytes");
static_assert(offsetof(PRESET_PRE_01, outputLevel) == 4 && offsetof(PRESET_PRE_01, preShape) == 8 &&
                  offsetof(PRESET_PRE_01, post) == 44 && offsetof(PRESET_PRE_01, tonestack) == 80 &&
                  offsetof(PRESET_PRE_01, triode1) == 228 && offsetof(PRESET_PRE_01, triode2) == 408 &&
                  offsetof(PRESET_PRE_01, triode3) == 588 && offsetof(PRESET_PRE_01, reserved) == 768,
              "PRESET_PRE_01 field offsets");

// Each entry ties a parameter id to the byte offset of its field, so moving or retyping a field
// means checking its entry here as well.
inline constexpr VLX_PARAM pre_01_params[] = {
    vlxFloatParam(VLX_PARAM_PREAMP_GAIN, offsetof(PRESET_PRE_01, gain)),
    VLX_TONE_PARAMS(PRESET_PRE_01, tonestack),
    VLX_PREAMP_LEVEL_PARAMS(PRESET_PRE_01, outputLevel),
};

inline constexpr VLX_MODULE_IDENTITY pre_01_identity = vlxPreampIdentity("pre_01", pre_01_params);

template <typename T, int k>
class pre_01 : public VlxPreamp<pre_01<T, k>, PRESET_PRE_01, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = pre_01_identity;

    explicit pre_01(qwxcGenericNative<T, k>* engine);

    void writeDefaults();
    void applyParam(int id, float value);
    // The stored gain goes in unscaled: a knob at 5 is passed as 5.
    float levelDb(float L) const { return preamp::levelDb(L, 32, float(this->preset.gain)); }
    void OnPrepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    int setupTweakableList(tweakModuleDialog* dialog) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;

    qwxcGenfilter<T, k> preShapeFilter, postFilter;
    qwxcTube3<T, k> tube1, tube2, tube3;
    qwxcSignalSplit<T, k> gainSplit;
};

void pre_01_register(qwxModuleCoreList& registry);

// Keeps every includer from instantiating these two variants itself; exactly one source file has
// to hold the matching explicit instantiations.
extern template class pre_01<float, 0>;
extern template class pre_01<double, 1>;
