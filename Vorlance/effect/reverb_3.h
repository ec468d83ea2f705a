// reverb_3: a stereo convolution reverb. One partitioned FFT convolver, made at the
// first preparation and kept for the module's life, convolves the signal with an
// impulse response from a wave file and mixes it with the dry signal.
#pragma once

#include "Vorlance/VlxModule.h"
#include "qwxConvolver/qwxcFFTConvolver.h"

struct PRESET_REVERB_3 {
    FFT_CONVOLVER_SET convolution;  // handed to the convolver as it is
    int32le reserved[16];

    PRESET_REVERB_3() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_REVERB_3) == 400, "PRESET_REVERB_3 is 400 bytes");
static_assert(offsetof(PRESET_REVERB_3, convolution.relative) == 256 &&
                  offsetof(PRESET_REVERB_3, convolution.halfRate) == 260 &&
                  offsetof(PRESET_REVERB_3, convolution.wetLin10) == 264 &&
                  offsetof(PRESET_REVERB_3, convolution.spare) == 268 &&
                  offsetof(PRESET_REVERB_3, reserved) == 336,
              "PRESET_REVERB_3 field offsets");

// 162 is stored as a tenth of its value; the module reads and writes it itself.
inline constexpr VLX_PARAM reverb_3_params[] = {
    vlxWithFlags(vlxBoolParam(VLX_PARAM_IMPULSE_RELATIVE, offsetof(PRESET_REVERB_3, convolution.relative)),
                 VLX_PARAM_PANEL_ONLY | VLX_PARAM_ANSWERS_ZERO),
    vlxWithStoredScale(vlxFloatParam(VLX_PARAM_REVERB_AMOUNT, offsetof(PRESET_REVERB_3, convolution.wetLin10)), 0.1f),
};

// Filed under the effects; its own category answer is the speakers'.
inline constexpr VLX_MODULE_IDENTITY reverb_3_identity =
    vlxQuietIdentity(vlxIdentity("reverb_3", VLX_CATEGORY_EFFECTS, 2, reverb_3_params), VLX_CATEGORY_SPEAKERS);

template <typename T, int k>
class reverb_3 : public VlxModule<reverb_3<T, k>, PRESET_REVERB_3, T, k> {
public:
    using Base = VlxModule<reverb_3<T, k>, PRESET_REVERB_3, T, k>;
    using Base::OnParamFromCore;
    using Base::OnParamToCore;
    using Base::paramToCore;
    static constexpr const VLX_MODULE_IDENTITY& identity = reverb_3_identity;

    explicit reverb_3(qwxcGenericNative<T, k>* engine);
    ~reverb_3() override;

    void writeDefaults();
    void applyParam(int, float) {}
    int OnParamToCore(int id, float f, int i, bool b) override;
    int OnParamFromCore(int id, float& f, int& i, bool& b) override;
    int paramToCore(int id, const wxString& text) override;
    int OnParamToCore(int id, const wxString& text) override;
    int OnParamFromCore(int id, wxString& text) override;
    void OnPrepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    int setupTweakableList(tweakModuleDialog*) override { return 1; }
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;

    Vw_fftconv<T, k>* fft = nullptr;
    int32_t radix = 0;

private:
    // Makes sure a convolver of the suggested size exists, then loads the record's file.
    void setUpConvolver();
};

void reverb_3_register(qwxModuleCoreList& registry);

extern template class reverb_3<float, 0>;
extern template class reverb_3<double, 1>;
