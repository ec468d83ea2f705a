// ped_screamer: an overdrive stomp box. The amplified, high-passed input is soft
// clipped by a diode pair and added back to the input; a low pass, a Tone shelf, a
// bass shelf and a mid peak follow. Germanium swaps the diodes for ones with a
// lower knee.
#pragma once

#include "Vorlance/pedal/PedalShared.h"

struct PRESET_PED_SCREAMER {
    float32le drive;
    float32le tone;
    float32le volume;  // dB
    boolxe germanium;
    float32le mix;    // percent processed
    float32le bassDb;  // the Bass knob already mapped to dB
    float32le midDb;   // the Mid knob already mapped to dB
    int32le reserved[16];

    PRESET_PED_SCREAMER() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_PED_SCREAMER) == 92, "PRESET_PED_SCREAMER is 92 bytes");
static_assert(offsetof(PRESET_PED_SCREAMER, germanium) == 12 && offsetof(PRESET_PED_SCREAMER, bassDb) == 20 &&
                  offsetof(PRESET_PED_SCREAMER, reserved) == 28,
              "PRESET_PED_SCREAMER field offsets");

inline constexpr VLX_PARAM ped_screamer_params[] = {
    vlxFloatParam(VLX_PARAM_PEDAL_GAIN, offsetof(PRESET_PED_SCREAMER, drive)),
    vlxPanelFloatParam(VLX_PARAM_STOMP_DRIVE, offsetof(PRESET_PED_SCREAMER, drive), 0, 10),
    vlxFloatParam(VLX_PARAM_PEDAL_TONE, offsetof(PRESET_PED_SCREAMER, tone)),
    vlxPanelFloatParam(VLX_PARAM_STOMP_TONE, offsetof(PRESET_PED_SCREAMER, tone), 0, 10),
    vlxFloatParam(VLX_PARAM_PEDAL_VOLUME, offsetof(PRESET_PED_SCREAMER, volume)),
    vlxPanelFloatParam(VLX_PARAM_STOMP_VOLUME, offsetof(PRESET_PED_SCREAMER, volume), -32, 32),
    vlxWithFlags(vlxBoolParam(VLX_PARAM_GERMANIUM, offsetof(PRESET_PED_SCREAMER, germanium)), VLX_PARAM_PANEL_ONLY),
    vlxFloatParam(VLX_PARAM_PEDAL_MIX, offsetof(PRESET_PED_SCREAMER, mix)),
    vlxFloatParam(VLX_PARAM_MOD_MIX, offsetof(PRESET_PED_SCREAMER, mix)),
    vlxFloatParam(VLX_PARAM_PEDAL_BASS, offsetof(PRESET_PED_SCREAMER, bassDb)),  // in knob units
    vlxFloatParam(VLX_EQ_BANDS[0].gain, offsetof(PRESET_PED_SCREAMER, bassDb)),
    vlxFloatParam(VLX_PARAM_PEDAL_MID, offsetof(PRESET_PED_SCREAMER, midDb)),  // in knob units
    vlxFloatParam(VLX_EQ_BANDS[1].gain, offsetof(PRESET_PED_SCREAMER, midDb)),
};

inline constexpr VLX_MODULE_IDENTITY ped_screamer_identity = pedal::identity("ped_screamer", ped_screamer_params);

template <typename T, int k>
class ped_screamer : public VlxModule<ped_screamer<T, k>, PRESET_PED_SCREAMER, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = ped_screamer_identity;
    using Base = VlxModule<ped_screamer<T, k>, PRESET_PED_SCREAMER, T, k>;
    using Filter = qwxcGenfilter<T, k>;

    explicit ped_screamer(qwxcGenericNative<T, k>* engine);
    ~ped_screamer() override;

    void writeDefaults();
    void applyParam(int id, float value);
    // Bass and Mid in knob units: 0..10 is -8..+8 dB.
    int OnParamToCore(int id, float f, int i, bool b) override;
    int OnParamFromCore(int id, float& f, int& i, bool& b) override;
    using Base::OnParamFromCore;
    using Base::OnParamToCore;
    void OnPrepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;

    // The clipper's table for the Germanium state the record holds.
    void buildDiode();

    pedal::GuardWords guardAfterRecord;
    Filter gainHighPass, toneLowPass, toneShelf;
    T inputGain = 0, outputGain = 0;
    qwxcDiode<T, k> diode;
    T wetGain = 0, dryGain = 0;
    Filter bassShelf, midPeak;
    pedal::GuardWords guardAtEnd;
};

void ped_screamer_register(qwxModuleCoreList& registry);

extern template class ped_screamer<float, 0>;
extern template class ped_screamer<double, 1>;
