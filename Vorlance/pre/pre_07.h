// pre_07: four triodes with fixed first-order voicing between them, a bright-cap
// gain pot after the first, the "Orange" tone stack and a signal input/output stage.
#pragma once

#include "Vorlance/pre/PreampFourTriode.h"

struct PRESET_PRE_07 {
    float32le gain1;     // 0..10
    TUBE_SET tubes[7];   // slots 0, 2, 4, 5 are the four stages; 1, 3, 6 are unused
    TONESTACK_SET tonestack;
    SIGNALIO_SET signalIOSet;
    float32le outputLevel;  // dB, -32..32
    int32le reserved[32];

    // Runs after the members' own constructors, so whatever they set is wiped to zero bytes; the
    // default settings are written separately by writeDefaults.
    PRESET_PRE_07() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_PRE_07) == 1788, "PRESET_PRE_07 is 1788 bytes");
// The parameter table reaches fields by byte offset, so the layout must hold: seven tube records
// of 180 bytes fill 4 to 1264, and the 128 bytes of reserved run from 1660 to 1788.
static_assert(offsetof(PRESET_PRE_07, tubes) == 4 && offsetof(PRESET_PRE_07, tonestack) == 1264 &&
                  offsetof(PRESET_PRE_07, signalIOSet) == 1412 && offsetof(PRESET_PRE_07, outputLevel) == 1656 &&
                  offsetof(PRESET_PRE_07, reserved) == 1660,
              "PRESET_PRE_07 field offsets");

inline constexpr VLX_PARAM pre_07_params[] = {
    VLX_TONE_PARAMS(PRESET_PRE_07, tonestack),
    vlxFloatParam(VLX_PARAM_GAIN_1, offsetof(PRESET_PRE_07, gain1)),
    VLX_PREAMP_LEVEL_PARAMS(PRESET_PRE_07, outputLevel),
};

inline constexpr VLX_MODULE_IDENTITY pre_07_identity = vlxPreampIdentity("pre_07", pre_07_params);

template <typename T, int k>
class pre_07 : public VlxFourTriodePreamp<pre_07<T, k>, PRESET_PRE_07, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = pre_07_identity;
    // Must equal the bound of voicing, which is written out separately: applyVoicing is handed
    // this count along with the table.
    static constexpr int voicingCount = 12;
    static constexpr int beforeStack = 8;
    static constexpr float stackScale = 1;
    static constexpr const char* tonestackLabel = "Tonestack (Orange)";
    static const VLX_VOICING voicing[12];

    explicit pre_07(qwxcGenericNative<T, k>* engine);

    void writeDefaults() { this->writeFourTriodeDefaults(7.0f, 5); }
    void applyParam(int id, float v) { this->applyFourTriodeParam(id, v); }
    // n runs from 0 to 3 and is not checked. Stage 2, for example, is tubes[4], at byte 4 + 4 *
    // 180 = 724 of the record.
    TUBE_SET* stageRecord(int n) {
        static constexpr int slots[4] = {0, 2, 4, 5};
        return &this->preset.tubes[slots[n]];
    }
    // The voicing is fixed: the argument selects nothing.
    void applyConnectionMatrix(int);
    // This preamp adds no step of its own here, so samples pass unchanged; pre_08 runs its
    // presence filter at this point.
    inline T finish(T x, int) { return x; }
    void rebuildOwn() {}
    void resendOwn() {}
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
};

void pre_07_register(qwxModuleCoreList& registry);

// The larger member bodies are in pre_07.cpp, so another pair of template arguments would need its
// own instantiation there to link.
extern template class pre_07<float, 0>;
extern template class pre_07<double, 1>;
