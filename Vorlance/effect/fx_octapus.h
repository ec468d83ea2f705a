// fx_octapus: a tone one octave below the note. The band-limited input is tracked by
// a band pass retuned from a spectrum of the last 8192 samples; a flip-flop toggles at
// accepted rising zero crossings and drives a square wave at half the fundamental,
// as high as the last cycle's peak, through a low pass the user sets.
#pragma once

#include <memory>

#include "Vorlance/VlxModule.h"
#include "filters/qwxcGenfilter.h"
#include "filters/qwxcWindowFunction.h"
#include "qwxConvolver/qwxcRealFFT.h"

struct PRESET_FX_OCTAPUS {
    float32le dbOriginal;  // dry level
    float32le db1;         // octave level
    float32le freq;        // output low pass
    float32le q;
    int32le reserved[8];

    PRESET_FX_OCTAPUS() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_FX_OCTAPUS) == 48, "PRESET_FX_OCTAPUS is 48 bytes");
static_assert(offsetof(PRESET_FX_OCTAPUS, freq) == 8 && offsetof(PRESET_FX_OCTAPUS, reserved) == 16,
              "PRESET_FX_OCTAPUS field offsets");

inline constexpr VLX_PARAM fx_octapus_params[] = {
    vlxPanelFloatParam(VLX_PARAM_OCTAVE_LEVEL, offsetof(PRESET_FX_OCTAPUS, db1), -32, 12),
    vlxPanelFloatParam(VLX_PARAM_DRY_LEVEL, offsetof(PRESET_FX_OCTAPUS, dbOriginal), -32, 12),
    vlxFloatParam(VLX_PARAM_WAH_FROM_FREQ, offsetof(PRESET_FX_OCTAPUS, freq)),
    vlxFloatParam(VLX_PARAM_WAH_FROM_Q, offsetof(PRESET_FX_OCTAPUS, q)),
};

inline constexpr VLX_MODULE_IDENTITY fx_octapus_identity = vlxQuietIdentity(
    vlxIdentity("fx_octapus", VLX_CATEGORY_STOMPBOXES, 1, fx_octapus_params), VLX_CATEGORY_STOMPBOXES);

template <typename T, int k>
class fx_octapus : public VlxModule<fx_octapus<T, k>, PRESET_FX_OCTAPUS, T, k> {
public:
    using Base = VlxModule<fx_octapus<T, k>, PRESET_FX_OCTAPUS, T, k>;
    static constexpr const VLX_MODULE_IDENTITY& identity = fx_octapus_identity;
    enum { N = 8192 };

    explicit fx_octapus(qwxcGenericNative<T, k>* owner);

    void writeDefaults();
    void applyParam(int id, float v);
    void OnPrepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;

    // Retunes channel c's band pass from its last 8192 samples.
    void estimateFrequency(int c);

    qwxcGenfilter<T, k> preLowPass;
    qwxcGenfilter<T, k> preHighPass;
    qwxcGenfilter<T, k> trackFilter[2];
    qwxcGenfilter<T, k> outputFilter;
    qwxcRealFFT<T> fft{N};  // planned here, never on the audio thread
    qwxcWindowFunction<float, 0> analysisWindow{N, 1, 1.0f};  // its values are single precision in both engines
    qwxSafeStorage<T> captureBuffer[2];
    qwxSafeStorage<T> spectrum;
    int captureIndex[2] = {0, 0};
    T trackedFrequency[2] = {10, 10};

    double sampleClock[2] = {0, 0};
    double lastCrossing[2] = {-1, -1};
    T previousBand[2] = {1, 1};
    T smoothedFrequency[2] = {80, 80};
    T runningPeak[2] = {0, 0};
    T heldPeak[2] = {0, 0};
    T squareLevel[2] = {0, 0};
    bool dividerState[2] = {false, false};
    int32_t sinceAccepted[2] = {0, 0};  // samples since the divider last switched

    T octaveGain = 0;
    T dryGain = 0;
};

void fx_octapus_register(qwxModuleCoreList& registry);

extern template class fx_octapus<float, 0>;
extern template class fx_octapus<double, 1>;
