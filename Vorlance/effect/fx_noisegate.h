// fx_noisegate: a noise gate in four cascaded stages. Each stage follows the level of
// what its analysis filter leaves out and, the further that lies below its
// threshold, moves its own section towards full effect through a table of 1000
// precomputed sections: a closing low pass, a cut around 750 Hz, a low shelf below
// 200 Hz and a cut around a chosen frequency. Learn sets the thresholds from the
// levels of the moment; a new frequency plays only its band for two seconds.
#pragma once

#include <cstdint>
#include <mutex>

#include "Vorlance/VlxModule.h"
#include "filters/qwxcGenfilter.h"

struct PRESET_FX_NOISEGATE {
    float32le bandSetting[4];  // [0] Range 0..10, [3] stage-4 frequency in Hz; [1], [2] unused
    float32le threshold[4];    // 0..10, 6 dB a unit above each stage's floor
    float32le bandDb[4];       // depths of stages 2 to 4 in dB; [0] unused
    int32le reserved[32];

    PRESET_FX_NOISEGATE() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_FX_NOISEGATE) == 176, "PRESET_FX_NOISEGATE is 176 bytes");
static_assert(offsetof(PRESET_FX_NOISEGATE, threshold) == 16 && offsetof(PRESET_FX_NOISEGATE, bandDb) == 32 &&
                  offsetof(PRESET_FX_NOISEGATE, reserved) == 48,
              "PRESET_FX_NOISEGATE field offsets");

enum {
    VLX_GATE_RANGE = 45,
    VLX_GATE_NOTHING = 47,
    VLX_GATE_LEARN = 48,
    VLX_GATE_THRESHOLD_1 = 168,
    VLX_GATE_FREQUENCY = 172,
    VLX_GATE_LEVEL_1 = 251,  // to 254
    VLX_GATE_AUDITION = 255
};

inline constexpr VLX_PARAM fx_noisegate_params[] = {
    vlxWithFlags(vlxFloatParam(VLX_GATE_RANGE, offsetof(PRESET_FX_NOISEGATE, bandSetting[0])),
                 VLX_PARAM_PANEL_ONLY),
    vlxWithFlags(vlxFloatParam(VLX_GATE_NOTHING, 0), VLX_PARAM_PANEL_ONLY),
    vlxWithFlags(vlxBoolParam(VLX_GATE_LEARN, 0), VLX_PARAM_PANEL_ONLY),
    vlxFloatParam(VLX_GATE_THRESHOLD_1, offsetof(PRESET_FX_NOISEGATE, threshold[0])),
    vlxFloatParam(VLX_GATE_THRESHOLD_1 + 1, offsetof(PRESET_FX_NOISEGATE, threshold[1])),
    vlxFloatParam(VLX_GATE_THRESHOLD_1 + 2, offsetof(PRESET_FX_NOISEGATE, threshold[2])),
    vlxFloatParam(VLX_GATE_THRESHOLD_1 + 3, offsetof(PRESET_FX_NOISEGATE, threshold[3])),
    vlxFloatParam(VLX_GATE_FREQUENCY, offsetof(PRESET_FX_NOISEGATE, bandSetting[3])),
    vlxFloatParam(16, offsetof(PRESET_FX_NOISEGATE, bandDb[1])),
    vlxFloatParam(65, offsetof(PRESET_FX_NOISEGATE, bandDb[2])),
    vlxFloatParam(78, offsetof(PRESET_FX_NOISEGATE, bandDb[3])),
    vlxWithFlags(vlxFloatParam(VLX_GATE_LEVEL_1, 0), VLX_PARAM_PANEL_ONLY | VLX_PARAM_METER),
    vlxWithFlags(vlxFloatParam(VLX_GATE_LEVEL_1 + 1, 0), VLX_PARAM_PANEL_ONLY | VLX_PARAM_METER),
    vlxWithFlags(vlxFloatParam(VLX_GATE_LEVEL_1 + 2, 0), VLX_PARAM_PANEL_ONLY | VLX_PARAM_METER),
    vlxWithFlags(vlxFloatParam(VLX_GATE_LEVEL_1 + 3, 0), VLX_PARAM_PANEL_ONLY | VLX_PARAM_METER),
    vlxWithFlags(vlxBoolParam(VLX_GATE_AUDITION, 0), VLX_PARAM_PANEL_ONLY | VLX_PARAM_METER),
};

inline constexpr VLX_MODULE_IDENTITY fx_noisegate_identity =
    vlxIdentity("fx_noisegate", VLX_CATEGORY_STOMPBOXES, 1, fx_noisegate_params);

template <typename T, int k>
class fx_noisegate : public VlxModule<fx_noisegate<T, k>, PRESET_FX_NOISEGATE, T, k> {
public:
    using Base = VlxModule<fx_noisegate<T, k>, PRESET_FX_NOISEGATE, T, k>;
    using Base::OnParamFromCore;
    using Base::OnParamToCore;
    using Filter = qwxcGenfilter<T, k>;
    static constexpr const VLX_MODULE_IDENTITY& identity = fx_noisegate_identity;
    static constexpr int kSteps = 1000;

    explicit fx_noisegate(qwxcGenericNative<T, k>* owner);

    void writeDefaults();
    void applyParam(int id, float value);
    int paramToCore(int id, float value) override;
    using Base::paramToCore;
    int OnParamToCore(int id, float f, int i, bool b) override;
    int OnParamFromCore(int id, float& f, int& i, bool& b) override;
    void OnPrepare() override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;

    using Table = T[kSteps][4][5];

    // Rebuilds the table of one stage (0 to 3) or of all four (-1).
    void calculateCF(int stage);

    Filter analysisFilter[2][4];
    Filter gainFilter[2][4];  // only the history of slot 0
    T coefficientTable[kSteps][4][5] = {};
    T thresholdLinear[4] = {}, thresholdInverse[4] = {};
    T smoothingCoefficient[4] = {};
    T bandEnvelope[2][4] = {};
    T bandLevel[2][4] = {};
    int32_t auditionCounter = -1;

    float bandFrequency[4] = {}, bandQ[4] = {}, thresholdFloor[4] = {};
    int gainFilterType[4] = {}, analysisFilterType[4] = {};

private:
    // Designs the columns of the stages `stage` names from a record at a rate.
    void design(Table& table, const PRESET_FX_NOISEGATE& p, T sr, int stage) const;
    void retuneBand4(const PRESET_FX_NOISEGATE& p, T sr);
    // A design made outside the engine lock for the record it would find.
    struct Prepared {
        bool valid = false;
        int stage = 0;
        T sr = 0;
        PRESET_FX_NOISEGATE record;
    };
    bool takePrepared(int stage, T sr);
    Table spareTable = {};
    Prepared prepared;
    std::mutex designing;  // only ever tried, never waited for; never taken by the audio thread
    void writeBandConstants();
    void setThreshold(int stage, float value);
    void learn();
    void startAudition();
};

void fx_noisegate_register(qwxModuleCoreList& registry);

extern template class fx_noisegate<float, 0>;
extern template class fx_noisegate<double, 1>;
