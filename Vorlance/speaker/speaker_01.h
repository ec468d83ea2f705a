// speaker_01: a speaker cabinet made of filters instead of an impulse response:
// the speaker type's bands from its speaker-model file, the break-up stage, the
// cabinet box, a placed microphone, then a bass and a treble shelf.
#pragma once

#include <cstdint>

#include "Vorlance/VlxModule.h"
#include "filters/qwxcGenfilter.h"
#include "qwxModeling/speaker_model.h"

struct PRESET_SPEAKER_01 {
    SPEAKER_MODEL_SET model;
    CABINETBOX_SET cabinet;
    MIKING_SET miking;
    float32le bass;    // dB
    float32le treble;  // dB
    SPEAKER_DIST_SET dist;
    int32le reserved[32];

    PRESET_SPEAKER_01() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_SPEAKER_01) == 248, "PRESET_SPEAKER_01 is 248 bytes");
static_assert(offsetof(PRESET_SPEAKER_01, cabinet) == 20 && offsetof(PRESET_SPEAKER_01, cabinet.speakerCount) == 32 &&
                  offsetof(PRESET_SPEAKER_01, miking) == 52 && offsetof(PRESET_SPEAKER_01, miking.micOn) == 64 &&
                  offsetof(PRESET_SPEAKER_01, miking.micModel) == 68 && offsetof(PRESET_SPEAKER_01, bass) == 88 &&
                  offsetof(PRESET_SPEAKER_01, treble) == 92 && offsetof(PRESET_SPEAKER_01, dist) == 96 &&
                  offsetof(PRESET_SPEAKER_01, reserved) == 120,
              "PRESET_SPEAKER_01 field offsets");

// Every id is applied and answered 0. 251 to 256 are what the panel reads for its
// faces and its size tip: read-only, written and answered 0 as the module reads them.
inline constexpr VLX_PARAM speaker_01_params[] = {
    vlxWithFlags(vlxFloatParam(VLX_PARAM_BASS_ADJUST, offsetof(PRESET_SPEAKER_01, bass)), VLX_PARAM_ANSWERS_ZERO),
    vlxWithFlags(vlxFloatParam(VLX_PARAM_TREBLE_ADJUST, offsetof(PRESET_SPEAKER_01, treble)), VLX_PARAM_ANSWERS_ZERO),
    vlxWithFlags(vlxFloatParam(VLX_PARAM_STRESS_A, offsetof(PRESET_SPEAKER_01, dist.stressA)), VLX_PARAM_ANSWERS_ZERO),
    vlxWithFlags(vlxFloatParam(VLX_PARAM_STRESS_B, offsetof(PRESET_SPEAKER_01, dist.stressB)), VLX_PARAM_ANSWERS_ZERO),
    vlxWithFlags(vlxIntParam(VLX_PARAM_SPEAKER_COUNT, offsetof(PRESET_SPEAKER_01, cabinet.speakerCount), INT32_MIN,
                             INT32_MAX),
                 VLX_PARAM_PANEL_ONLY | VLX_PARAM_METER),
    vlxWithFlags(vlxIntParam(VLX_PARAM_MIC_MODEL, offsetof(PRESET_SPEAKER_01, miking.micModel), INT32_MIN, INT32_MAX),
                 VLX_PARAM_PANEL_ONLY | VLX_PARAM_METER),
    vlxWithFlags(vlxBoolParam(VLX_PARAM_MIC_ON, offsetof(PRESET_SPEAKER_01, miking.micOn)),
                 VLX_PARAM_PANEL_ONLY | VLX_PARAM_METER),
    vlxWithFlags(vlxFloatParam(VLX_PARAM_CABINET_WIDTH_CM, offsetof(PRESET_SPEAKER_01, cabinet.width)),
                 VLX_PARAM_PANEL_ONLY | VLX_PARAM_METER),
    vlxWithFlags(vlxFloatParam(VLX_PARAM_CABINET_HEIGHT_CM, offsetof(PRESET_SPEAKER_01, cabinet.height)),
                 VLX_PARAM_PANEL_ONLY | VLX_PARAM_METER),
    vlxWithFlags(vlxFloatParam(VLX_PARAM_CABINET_DEPTH_CM, offsetof(PRESET_SPEAKER_01, cabinet.depth)),
                 VLX_PARAM_PANEL_ONLY | VLX_PARAM_METER),
};

inline constexpr VLX_MODULE_IDENTITY speaker_01_identity =
    vlxQuietIdentity(vlxIdentity("speaker_01", VLX_CATEGORY_SPEAKERS, 2, speaker_01_params), VLX_CATEGORY_SPEAKERS);

template <typename T, int k>
class speaker_01 : public VlxModule<speaker_01<T, k>, PRESET_SPEAKER_01, T, k> {
public:
    using Base = VlxModule<speaker_01<T, k>, PRESET_SPEAKER_01, T, k>;
    using Base::OnParamFromCore;
    using Base::OnParamToCore;
    static constexpr const VLX_MODULE_IDENTITY& identity = speaker_01_identity;

    explicit speaker_01(qwxcGenericNative<T, k>* engine);

    void writeDefaults();
    void applyParam(int id, float value);
    int OnParamToCore(int id, float f, int i, bool b) override;
    int OnParamFromCore(int id, float& f, int& i, bool& b) override;
    void OnPrepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;

    // The pages get the records of the preset and the module whose GUI section
    // guards their writes.
    void setupTweakableItem(TweakModuleCabinetBox* page, int index) override;
    void setupTweakableItem(TweakModuleSpeakers* page, int index) override;
    void setupTweakableItem(TweakModuleMiking* page, int index) override;

    speaker_model<T, k> model;
    qwxcGenfilter<T, k> bassShelf;
    qwxcGenfilter<T, k> trebleShelf;
    // A speaker-model file that failed is reported once, not at every preparation;
    // another number, or the same one after it loaded, reports again.
    int failedModel = INT32_MIN;
};

void speaker_01_register(qwxModuleCoreList& registry);

extern template class speaker_01<float, 0>;
extern template class speaker_01<double, 1>;
