// convolver: a measured speaker cabinet. The signal is convolved in the time
// domain with an impulse response read from a wave file (optionally at half the
// rate), then runs through the speaker break-up stage and a bass and a treble shelf.
#pragma once

#include "Vorlance/VlxModule.h"
#include "filters/qwxcGenfilter.h"
#include "qwxConvolver/qwxcConvolver.h"
#include "qwxModeling/speaker_dist.h"

struct PRESET_CONVOLVER {
    unsigned int fileName[256];  // UTF-32BE, zero-terminated, at most 255 characters
    boolxe relative;             // fileName is relative to the impulses folder
    boolxe forceDownsampling;    // convolve at half the rate
    boolxe highResolution;       // trim at -48 dB instead of -32 dB
    float32le bass;              // dB
    float32le treble;            // dB
    SPEAKER_DIST_SET dist;
    int32le spare1;
    int32le spare2;
    float32le bassFrequency;    // Hz
    float32le trebleFrequency;  // Hz
    float32le spareFrequency1;  // Hz, repaired at preparation, read by nothing
    float32le spareFrequency2;  // Hz, likewise
    int32le reserved[10];

    PRESET_CONVOLVER() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_CONVOLVER) == 1132, "PRESET_CONVOLVER is 1132 bytes");
static_assert(offsetof(PRESET_CONVOLVER, relative) == 1024 && offsetof(PRESET_CONVOLVER, forceDownsampling) == 1028 &&
                  offsetof(PRESET_CONVOLVER, highResolution) == 1032 && offsetof(PRESET_CONVOLVER, bass) == 1036 &&
                  offsetof(PRESET_CONVOLVER, treble) == 1040 && offsetof(PRESET_CONVOLVER, dist) == 1044 &&
                  offsetof(PRESET_CONVOLVER, spare1) == 1068 && offsetof(PRESET_CONVOLVER, bassFrequency) == 1076 &&
                  offsetof(PRESET_CONVOLVER, trebleFrequency) == 1080 &&
                  offsetof(PRESET_CONVOLVER, spareFrequency1) == 1084 &&
                  offsetof(PRESET_CONVOLVER, spareFrequency2) == 1088 && offsetof(PRESET_CONVOLVER, reserved) == 1092,
              "PRESET_CONVOLVER field offsets");

// Every id is applied and answered 0: automation walks on past this module.
inline constexpr VLX_PARAM convolver_params[] = {
    vlxWithFlags(vlxBoolParam(VLX_PARAM_FORCE_DOWNSAMPLING, offsetof(PRESET_CONVOLVER, forceDownsampling)),
                 VLX_PARAM_PANEL_ONLY | VLX_PARAM_ANSWERS_ZERO),
    vlxWithFlags(vlxBoolParam(VLX_PARAM_IMPULSE_RELATIVE, offsetof(PRESET_CONVOLVER, relative)),
                 VLX_PARAM_PANEL_ONLY | VLX_PARAM_ANSWERS_ZERO),
    vlxWithFlags(vlxBoolParam(VLX_PARAM_HIGH_RESOLUTION, offsetof(PRESET_CONVOLVER, highResolution)),
                 VLX_PARAM_PANEL_ONLY | VLX_PARAM_ANSWERS_ZERO),
    vlxWithFlags(vlxFloatParam(VLX_PARAM_BASS_ADJUST, offsetof(PRESET_CONVOLVER, bass)), VLX_PARAM_ANSWERS_ZERO),
    vlxWithFlags(vlxFloatParam(VLX_PARAM_TREBLE_ADJUST, offsetof(PRESET_CONVOLVER, treble)), VLX_PARAM_ANSWERS_ZERO),
    vlxWithFlags(vlxFloatParam(VLX_PARAM_STRESS_A, offsetof(PRESET_CONVOLVER, dist.stressA)), VLX_PARAM_ANSWERS_ZERO),
    vlxWithFlags(vlxFloatParam(VLX_PARAM_STRESS_B, offsetof(PRESET_CONVOLVER, dist.stressB)), VLX_PARAM_ANSWERS_ZERO),
};

inline constexpr VLX_MODULE_IDENTITY convolver_identity =
    vlxQuietIdentity(vlxIdentity("convolver", VLX_CATEGORY_SPEAKERS, 1, convolver_params), VLX_CATEGORY_SPEAKERS);

template <typename T, int k>
class convolver : public VlxModule<convolver<T, k>, PRESET_CONVOLVER, T, k> {
public:
    using Base = VlxModule<convolver<T, k>, PRESET_CONVOLVER, T, k>;
    using Base::OnParamFromCore;
    using Base::OnParamToCore;
    using Base::paramToCore;
    static constexpr const VLX_MODULE_IDENTITY& identity = convolver_identity;

    explicit convolver(qwxcGenericNative<T, k>* engine);
    ~convolver() override;

    void writeDefaults();
    void applyParam(int id, float value);
    int paramToCore(int id, bool value) override;
    int paramToCore(int id, const wxString& text) override;
    int OnParamToCore(int id, const wxString& text) override;
    int OnParamFromCore(int id, wxString& text) override;
    void OnPrepare() override;
    void OnUnprepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    int setupTweakableList(tweakModuleDialog*) override { return 1; }
    bool doesAcceptDefaultCabinets() override { return true; }
    void loadDefaultCabinet(const wxString& name) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;

    // (Re)creates the impulse object from the record.
    void loadFile();
    void setBassTrebleFilters();
    // The path the last load opened.
    wxString loadedPath;

    qwxcConvolver<T, k>* impulse = nullptr;
    qwxcGenfilter<T, k> bassShelf;
    qwxcGenfilter<T, k> trebleShelf;
    speaker_dist<T, k> dist;
    bool halfRate = false;

private:
    void returnToFullRate(T* s, int m, int n, int c);
    // The impulse's output section (when given), the break-up stage and the shelves.
    void shapeBlock(T* s, int count, int c, qwxcGenfilter<T, k>* output);
};

void convolver_register(qwxModuleCoreList& registry);

extern template class convolver<float, 0>;
extern template class convolver<double, 1>;
