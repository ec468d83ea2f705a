// pre_08: the four-triode preamp with the "Red" voicing: the shared chain with
// the Red tone stack, a second group of shelves and a presence shelf.
#pragma once

#include "Vorlance/pre/PreampFourTriode.h"

// Unlike the record of pre_07, this one holds four separate tube records with no idle slots
// between them, which is why stageRecord lists them by name.
struct PRESET_PRE_08 {
    float32le gain1;  // 0..10
    TUBE_SET inputStage;
    TUBE_SET triode2;
    TUBE_SET triode3;
    TUBE_SET triode4;
    TONESTACK_SET tonestack;
    float32le presence;  // 0..10
    SIGNALIO_SET signalIOSet;
    float32le outputLevel;  // dB, -32..32
    // Spare room that keeps the record's size fixed: a new 4-byte field placed just before it
    // needs reserved[31] and an offset of 1128 in the check below, and the total stays 1252.
    int32le reserved[32];

    PRESET_PRE_08() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_PRE_08) == 1252, "PRESET_PRE_08 is 1252 bytes");
static_assert(offsetof(PRESET_PRE_08, inputStage) == 4 && offsetof(PRESET_PRE_08, triode2) == 184 &&
                  offsetof(PRESET_PRE_08, triode3) == 364 && offsetof(PRESET_PRE_08, triode4) == 544 &&
                  offsetof(PRESET_PRE_08, tonestack) == 724 && offsetof(PRESET_PRE_08, presence) == 872 &&
                  offsetof(PRESET_PRE_08, signalIOSet) == 876 && offsetof(PRESET_PRE_08, outputLevel) == 1120 &&
                  offsetof(PRESET_PRE_08, reserved) == 1124,
              "PRESET_PRE_08 field offsets");

// Two presence ids point at the same field, so a value written through either is the one both read
// back.
inline constexpr VLX_PARAM pre_08_params[] = {
    VLX_TONE_PARAMS(PRESET_PRE_08, tonestack),
    vlxFloatParam(VLX_PARAM_GAIN_1, offsetof(PRESET_PRE_08, gain1)),
    vlxFloatParam(VLX_PARAM_PRESENCE, offsetof(PRESET_PRE_08, presence)),
    vlxFloatParam(VLX_PARAM_AMP_PRESENCE, offsetof(PRESET_PRE_08, presence)),
    VLX_PREAMP_LEVEL_PARAMS(PRESET_PRE_08, outputLevel),
};

inline constexpr VLX_MODULE_IDENTITY pre_08_identity = vlxPreampIdentity("pre_08", pre_08_params);

// Passes itself to the base as a template argument, so the base can reach members such as
// stageRecord and finish without virtual calls.
template <typename T, int k>
class pre_08 : public VlxFourTriodePreamp<pre_08<T, k>, PRESET_PRE_08, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = pre_08_identity;
    static constexpr int voicingCount = 11;
    static constexpr int beforeStack = 7;
    static constexpr float stackScale = 0.15f;
    static constexpr const char* tonestackLabel = "Tonestack (Red)";
    static const VLX_VOICING voicing[11];

    explicit pre_08(qwxcGenericNative<T, k>* engine);

    void writeDefaults();
    void applyParam(int id, float value);
    // n must be 0 to 3 and is not checked. The pointer leads into this object's own preset and is
    // good only as long as the object lives.
    TUBE_SET* stageRecord(int n) {
        TUBE_SET* stages[4] = {&this->preset.inputStage, &this->preset.triode2, &this->preset.triode3,
                               &this->preset.triode4};
        return stages[n];
    }
    // The fixed sections and the presence shelf from the stored presence.
    void applyConnectionMatrix(int);
    // The filter carries state from sample to sample, and its settings come from
    // applyConnectionMatrix, which has to run before the first sample.
    inline T finish(T x, int c) { return presenceFilter.inline_process_1st_denorm(x, c); }
    void rebuildOwn() { this->rebuild(presenceFilter); }
    // One id is enough: both presence ids share a field, and applyParam treats them alike.
    void resendOwn() { this->resend(VLX_PARAM_AMP_PRESENCE); }
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;

    // The presence shelf's corner in Hz and gain in dB for a sanitised presence P.
    static void presenceShelf(float P, float& freq, float& gainDb);

    qwxcGenfilter<T, k> presenceFilter;
};

void pre_08_register(qwxModuleCoreList& registry);

extern template class pre_08<float, 0>;
extern template class pre_08<double, 1>;
