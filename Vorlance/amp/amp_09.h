// amp_09: three channels from one input, mixed at the phase inverter: a normal
// channel, a brilliant channel with a bass and treble tone stack, and a tremolo
// channel whose signal passes a bias-modulated tremolo cell. A tone cut on both
// phase-inverter outputs, a push-pull EL84 stage, a supply and a transformer.
#pragma once

#include "Vorlance/VlxModule.h"
#include "Vorlance/amp/AmpShared.h"
#include "Vorlance/power/VlxPowerSection.h"
#include "circuits/qwxcTonestack.h"
#include "circuits/qwxcTube3.h"
#include "effects/qwxcTremolo.h"
#include "filters/qwxcGenfilter.h"
#include "filters/qwxcSignalIO.h"
#include "filters/qwxcSignalSplit.h"

struct PRESET_AMP_09 {
    float32le gainNormal;     // 0..10
    float32le gainTremolo;    // 0..10
    float32le gainBrilliant;  // 0..10
    TUBE_SET normalTube;
    TUBE_SET brilliantTube1;
    TUBE_SET brilliantTube2;
    TUBE_SET tremoloTube1;
    TUBE_SET tremoloTube2;
    TUBE_SET tremoloTube3;
    TUBE_SET tremoloTube4;
    TUBE_SET ltpPositiveTube;
    TUBE_SET ltpNegativeTube;
    TUBE_SET outputStageTube;
    RECTIFIER_SET supply;
    float32le outputAdjust;  // dB, -32..32
    TRANSFORMER_SET transformer;
    TONESTACK_SET tonestack;
    float32le toneCut;       // 0..10
    float32le tremoloSpeed;  // 0..10
    float32le tremoloDepth;  // 0..10
    SIGNALIO_SET signalIO;
    int32le reserved2376[29];

    PRESET_AMP_09() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_AMP_09) == 2492, "PRESET_AMP_09 is 2492 bytes");
static_assert(offsetof(PRESET_AMP_09, normalTube) == 12 && offsetof(PRESET_AMP_09, tremoloTube1) == 552 &&
                  offsetof(PRESET_AMP_09, tremoloTube4) == 1092 && offsetof(PRESET_AMP_09, ltpPositiveTube) == 1272 &&
                  offsetof(PRESET_AMP_09, outputStageTube) == 1632 && offsetof(PRESET_AMP_09, supply) == 1812 &&
                  offsetof(PRESET_AMP_09, outputAdjust) == 1892 && offsetof(PRESET_AMP_09, transformer) == 1896 &&
                  offsetof(PRESET_AMP_09, tonestack) == 1972 && offsetof(PRESET_AMP_09, toneCut) == 2120 &&
                  offsetof(PRESET_AMP_09, tremoloSpeed) == 2124 && offsetof(PRESET_AMP_09, tremoloDepth) == 2128 &&
                  offsetof(PRESET_AMP_09, signalIO) == 2132 && offsetof(PRESET_AMP_09, reserved2376) == 2376,
              "PRESET_AMP_09 field offsets");

inline constexpr VLX_PARAM amp_09_params[] = {
    vlxFloatParam(VLX_PARAM_BASS, offsetof(PRESET_AMP_09, tonestack.bass)),
    vlxFloatParam(VLX_PARAM_AMP_BASS, offsetof(PRESET_AMP_09, tonestack.bass)),
    vlxFloatParam(VLX_PARAM_TREBLE, offsetof(PRESET_AMP_09, tonestack.treble)),
    vlxFloatParam(VLX_PARAM_AMP_TREBLE, offsetof(PRESET_AMP_09, tonestack.treble)),
    vlxFloatParam(VLX_PARAM_OUTPUT_LEVEL, offsetof(PRESET_AMP_09, outputAdjust)),
    vlxFloatParam(VLX_PARAM_AMP_OUTPUT_LEVEL, offsetof(PRESET_AMP_09, outputAdjust)),
    vlxFloatParam(VLX_PARAM_GAIN_1, offsetof(PRESET_AMP_09, gainNormal)),
    vlxFloatParam(VLX_PARAM_GAIN_2, offsetof(PRESET_AMP_09, gainTremolo)),
    vlxFloatParam(VLX_PARAM_GAIN_3, offsetof(PRESET_AMP_09, gainBrilliant)),
    vlxFloatParam(VLX_PARAM_TREMOLO_DEPTH, offsetof(PRESET_AMP_09, tremoloDepth)),
    vlxFloatParam(VLX_PARAM_TREMOLO_SPEED, offsetof(PRESET_AMP_09, tremoloSpeed)),
    vlxFloatParam(VLX_PARAM_PRESENCE, offsetof(PRESET_AMP_09, toneCut)),
    vlxFloatParam(VLX_PARAM_AMP_PRESENCE, offsetof(PRESET_AMP_09, toneCut)),
};

inline constexpr VLX_MODULE_IDENTITY amp_09_identity = vlxIdentity("amp_09", VLX_CATEGORY_AMPS, 1, amp_09_params);

template <typename T, int k>
class amp_09 : public VlxModule<amp_09<T, k>, PRESET_AMP_09, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = amp_09_identity;
    using Split = qwxcSignalSplit<T, k>;
    using Filter = qwxcGenfilter<T, k>;
    using Tube = qwxcTube3<T, k>;

    explicit amp_09(qwxcGenericNative<T, k>* owner);

    void writeDefaults();
    void applyParam(int id, float value);
    void OnPrepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    // Built for AVX2 too; its tube steps stay calls (to their own AVX2 builds), since
    // inlined they would outgrow the instruction cache.
    VLX_CLONES void processChannels(qwxSafeStorage<T>* channels, int count, int channelCount);
    int setupTweakableList(tweakModuleDialog* dialog) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
    wxString prefersDefaultCabinet() override { return "Misc/Fox 2x12 AlNiCo.ewav"; }

    // The LFO rate of a Speed setting, 2 Hz at 0 to 7 Hz at 10.
    static float speedHz(float speed) { return 0.5f * speed + 2.0f; }

    // The main line of the mix-down engine passes single precision where the
    // real-time engine's does; the real-time engine is single precision throughout.
    static inline T single(T v) { return T(float(v)); }

    qwxcSignalIO<T, k> io;
    Tube normalTube, brilliantTube1, brilliantTube2, tremoloTube1, tremoloTube2, tremoloTube3, tremoloTube4;
    Split normalVolume, tremoloVolume, brilliantVolume;
    qwxcTonestack<T, k> tonestackModel;
    T outputGain = 0;
    // high-pass 340 Hz, low shelves 300, 270 and 190 Hz, high-pass 100 Hz
    Filter tremoloOutputFilters[5];
    // first branch: low-pass 3700 Hz, peak 8500 Hz; second branch: peaks 800 Hz and 9000 Hz
    Filter branchLowpass, branchPeak8500, branchPeak800, branchPeak9000;
    Filter toneCutA, toneCutB;
    qwxcTremolo<T, k> tremoloCell;
    // Pair, output stage, supply and transformer; this amplifier has no feedback loop.
    VlxPushPullLoop<T, k> loop;
};

void amp_09_register(qwxModuleCoreList& registry);

extern template class amp_09<float, 0>;
extern template class amp_09<double, 1>;
