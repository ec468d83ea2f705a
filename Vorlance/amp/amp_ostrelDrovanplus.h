// amp_ostrelDrovanplus: the channel-switching Drovan head. Each channel keeps its
// own gain, post, tone stack, presence and resonance; the lead path runs six
// triodes with their voicing, the rhythm path two triodes behind a gain pot with
// bright and crunch voicing. Both meet in a driver triode, the Drovan power
// section and the output bands.
#pragma once

#include "Vorlance/VlxModule.h"
#include "Vorlance/VlxToneControls.h"
#include "Vorlance/amp/OstrelShared.h"
#include "circuits/qwxcTonestack.h"
#include "circuits/qwxcTube3.h"
#include "filters/qwxcGenfilter.h"
#include "filters/qwxcSignalIO.h"
#include "filters/qwxcSignalSplit.h"
#include "qwxStorage/qwxTargetClones.h"

struct PRESET_AMP_OSTRELDROVANPLUS {
    TUBE_SET inputStageV1A;
    TUBE_SET triodeV1B;
    float32le leadGain;   // 0..10
    float32le rythmGain;  // 0..10
    TUBE_SET triodeV2A;
    TUBE_SET triodeV2B;
    TUBE_SET triodeV5B;
    TUBE_SET triodeV5A;
    TUBE_SET triodeRythm;
    TUBE_SET triodeV6B;
    TUBE_SET triodeV3A;
    TUBE_SET ltpPositiveInput;
    TUBE_SET ltpNegativeInput;
    TUBE_SET outputStage;
    TONESTACK_SET tonestackLead;
    TONESTACK_SET tonestackRythm;
    float32le leadPost;
    float32le rythmPost;
    float32le rythmPresence;
    float32le rythmResonance;
    RECTIFIER_SET powerSupply;
    float32le feedback;
    float32le outputLevel;  // dB, -32..32
    TRANSFORMER_SET transformer;
    boolxe rythmChannel;  // true: rhythm channel
    boolxe bright;
    boolxe crunch;
    SIGNALIO_SET signalIO;
    float32le leadPresence;
    float32le leadResonance;
    int32le reserved[30];

    PRESET_AMP_OSTRELDROVANPLUS() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_AMP_OSTRELDROVANPLUS) == 3028, "PRESET_AMP_OSTRELDROVANPLUS is 3028 bytes");
static_assert(offsetof(PRESET_AMP_OSTRELDROVANPLUS, triodeV1B) == 180 &&
                  offsetof(PRESET_AMP_OSTRELDROVANPLUS, leadGain) == 360 &&
                  offsetof(PRESET_AMP_OSTRELDROVANPLUS, triodeV2A) == 368 &&
                  offsetof(PRESET_AMP_OSTRELDROVANPLUS, triodeRythm) == 1088 &&
                  offsetof(PRESET_AMP_OSTRELDROVANPLUS, triodeV3A) == 1448 &&
                  offsetof(PRESET_AMP_OSTRELDROVANPLUS, outputStage) == 1988 &&
                  offsetof(PRESET_AMP_OSTRELDROVANPLUS, tonestackLead) == 2168 &&
                  offsetof(PRESET_AMP_OSTRELDROVANPLUS, tonestackRythm) == 2316 &&
                  offsetof(PRESET_AMP_OSTRELDROVANPLUS, leadPost) == 2464 &&
                  offsetof(PRESET_AMP_OSTRELDROVANPLUS, rythmResonance) == 2476 &&
                  offsetof(PRESET_AMP_OSTRELDROVANPLUS, powerSupply) == 2480 &&
                  offsetof(PRESET_AMP_OSTRELDROVANPLUS, feedback) == 2560 &&
                  offsetof(PRESET_AMP_OSTRELDROVANPLUS, outputLevel) == 2564 &&
                  offsetof(PRESET_AMP_OSTRELDROVANPLUS, transformer) == 2568 &&
                  offsetof(PRESET_AMP_OSTRELDROVANPLUS, rythmChannel) == 2644 &&
                  offsetof(PRESET_AMP_OSTRELDROVANPLUS, signalIO) == 2656 &&
                  offsetof(PRESET_AMP_OSTRELDROVANPLUS, leadPresence) == 2900 &&
                  offsetof(PRESET_AMP_OSTRELDROVANPLUS, reserved) == 2908,
              "PRESET_AMP_OSTRELDROVANPLUS field offsets");

// The rows of the channel ids name the lead channel's fields; the module reaches
// the selected channel's field itself.
inline constexpr VLX_PARAM amp_ostrelDrovanplus_params[] = {
    VLX_TONE_PARAMS(PRESET_AMP_OSTRELDROVANPLUS, tonestackLead),
    vlxFloatParam(VLX_PARAM_DRIVE, offsetof(PRESET_AMP_OSTRELDROVANPLUS, leadPost)),
    vlxFloatParam(VLX_PARAM_OUTPUT_LEVEL, offsetof(PRESET_AMP_OSTRELDROVANPLUS, outputLevel)),
    vlxFloatParam(VLX_PARAM_AMP_OUTPUT_LEVEL, offsetof(PRESET_AMP_OSTRELDROVANPLUS, outputLevel)),
    vlxFloatParam(VLX_PARAM_GAIN_1, offsetof(PRESET_AMP_OSTRELDROVANPLUS, leadGain)),
    vlxBoolParam(VLX_PARAM_TYPE_A, offsetof(PRESET_AMP_OSTRELDROVANPLUS, rythmChannel)),
    vlxBoolParam(VLX_PARAM_TYPE_B, offsetof(PRESET_AMP_OSTRELDROVANPLUS, bright)),
    vlxBoolParam(VLX_PARAM_TYPE_C, offsetof(PRESET_AMP_OSTRELDROVANPLUS, crunch)),
    vlxFloatParam(VLX_PARAM_AMP_PRESENCE, offsetof(PRESET_AMP_OSTRELDROVANPLUS, leadPresence)),
    vlxFloatParam(VLX_PARAM_AMP_RESONANCE, offsetof(PRESET_AMP_OSTRELDROVANPLUS, leadResonance)),
};

inline constexpr VLX_MODULE_IDENTITY amp_ostrelDrovanplus_identity = vlxQuietIdentity(
    vlxIdentity("amp_ostrelDrovanplus", VLX_CATEGORY_AMPS, 1, amp_ostrelDrovanplus_params), VLX_CATEGORY_AMPS);

template <typename T, int k>
class amp_ostrelDrovanplus : public VlxModule<amp_ostrelDrovanplus<T, k>, PRESET_AMP_OSTRELDROVANPLUS, T, k> {
public:
    using Base = VlxModule<amp_ostrelDrovanplus<T, k>, PRESET_AMP_OSTRELDROVANPLUS, T, k>;
    static constexpr const VLX_MODULE_IDENTITY& identity = amp_ostrelDrovanplus_identity;
    using Tube = qwxcTube3<T, k>;
    using Filter = qwxcGenfilter<T, k>;

    explicit amp_ostrelDrovanplus(qwxcGenericNative<T, k>* engine);

    void writeDefaults();
    void applyParam(int id, float value);
    // Gain, post, tone, presence and resonance act on the selected channel's fields.
    int OnParamToCore(int id, float f, int i, bool b) override;
    int OnParamFromCore(int id, float& f, int& i, bool& b) override;
    // The rhythm gain pot and the bright, crunch and gain-dependent shelves.
    void setupRythmFilters();
    void OnPrepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    int setupTweakableList(tweakModuleDialog* dialog) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
    wxString prefersDefaultCabinet() override { return "Ostrel Collection/Drovan 4x12/sm7 (b).ewav"; }

    // A channel's record field of a channel id (the selected channel's without
    // one); null for other ids.
    float32le* channelField(int id) { return channelField(id, this->preset.rythmChannel); }
    float32le* channelField(int id, bool rythm);

    // A channel knob's row stands for the field of both channels.
    char* fieldAddress(const VLX_PARAM& row) { return this->firstCopy(row); }
    int fieldCopies(const VLX_PARAM& row, char* (&copies)[VLX_MAX_FIELD_COPIES]) {
        const bool r = this->preset.rythmChannel;
        return vlxTwoChannelCopies(channelField(row.id, r), channelField(row.id, !r),
                                   reinterpret_cast<char*>(&this->preset) + row.offset, copies);
    }

    qwxcSignalIO<T, k> signalIOStage;
    ostrel::DrovanPowerLoop<T, k> power;  // supply, phase inverter, output stage, transformer, presence
    Tube stageV1A, stageV1B, stageV2A, stageV2B, stageV5B, stageV5A, stageRythm, stageV6B, stageV3A;
    qwxcTonestack<T, k> toneStackLead, toneStackRythm;
    qwxcSignalSplit<T, k> rythmGainNetwork;
    Filter bandLimitLowPass, leadGainHighPass, leadVoicing[14], rythmVoicing[7], brightShelf, rythmVoicingShelf,
        crunchShelf, couplingHighPass;
    T leadGainDivider = 1, leadPostRatio = 1, rythmPostRatio = 1, outputGain = 0;
    bool rythmSelected = false, crunchSelected = false;

private:
    // The supply-bound stages over n samples of the first triode's grid signal,
    // up to the power loop's output.
    template <bool rythm, bool crunch>
    VLX_CLONES __attribute__((flatten)) void chain(const T* grid, T* out, int n, int c);
};

namespace drovanplus {
// The lead gain network: the high pass's corner and the divider before the second triode.
void leadGainNetwork(float v, float& hz, float& divider);
}  // namespace drovanplus

void amp_ostrelDrovanplus_register(qwxModuleCoreList& registry);

extern template class amp_ostrelDrovanplus<float, 0>;
extern template class amp_ostrelDrovanplus<double, 1>;
