// The Lumen family: one combo amplifier as a complete amplifier, a preamplifier
// and a power amplifier. The three share this record, its defaults, the members
// below and one preparation; each adds its chain, its parameters and its panel.
#pragma once

#include "Vorlance/VlxModule.h"
#include "Vorlance/amp/LumenEmberonShared.h"
#include "Vorlance/power/VlxPowerSection.h"
#include "circuits/qwxcPowerSupply.h"
#include "circuits/qwxcTonestack.h"
#include "circuits/qwxcTransformer.h"
#include "circuits/qwxcTube3.h"
#include "filters/qwxcGenfilter.h"
#include "filters/qwxcSignalIO.h"
#include "qwxConvolver/qwxcFFTConvolver.h"

struct PRESET_AMP_OSTRELLUMEN {
    boolxe cleanChannel;
    float32le normalVolume;  // clean-channel volume, 0..10
    float32le preGain;       // lead gain before the lead stages, 0..10
    float32le postGain;      // lead level after them, 0..10
    TUBE_SET tubeV1A;
    TUBE_SET tubeV1B;
    boolxe boost;
    TUBE_SET tubeV2A;
    TUBE_SET tubeV2B;
    TUBE_SET tubeV3A;
    TUBE_SET tubeV3B;
    TUBE_SET outputStage;
    TONESTACK_SET toneStack;
    RECTIFIER_SET powerSupply;
    float32le nfbAmount;
    float32le outputLevel;  // dB
    TRANSFORMER_SET outputTransformer;
    FFT_CONVOLVER_SET springReverb;
    SIGNALIO_SET signalIO;
    int32le reserved[32];

    PRESET_AMP_OSTRELLUMEN() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};
using PRESET_PRE_OSTRELLUMEN = PRESET_AMP_OSTRELLUMEN;
using PRESET_POWER_OSTRELLUMEN = PRESET_AMP_OSTRELLUMEN;

static_assert(sizeof(PRESET_AMP_OSTRELLUMEN) == 2300, "the Lumen record is 2300 bytes");
static_assert(offsetof(PRESET_AMP_OSTRELLUMEN, tubeV1A) == 16 && offsetof(PRESET_AMP_OSTRELLUMEN, boost) == 376 &&
                  offsetof(PRESET_AMP_OSTRELLUMEN, tubeV2A) == 380 &&
                  offsetof(PRESET_AMP_OSTRELLUMEN, outputStage) == 1100 &&
                  offsetof(PRESET_AMP_OSTRELLUMEN, toneStack) == 1280 &&
                  offsetof(PRESET_AMP_OSTRELLUMEN, powerSupply) == 1428 &&
                  offsetof(PRESET_AMP_OSTRELLUMEN, nfbAmount) == 1508 &&
                  offsetof(PRESET_AMP_OSTRELLUMEN, outputTransformer) == 1516 &&
                  offsetof(PRESET_AMP_OSTRELLUMEN, springReverb) == 1592 &&
                  offsetof(PRESET_AMP_OSTRELLUMEN, signalIO) == 1928 &&
                  offsetof(PRESET_AMP_OSTRELLUMEN, reserved) == 2172,
              "Lumen record offsets");

enum {
    VLX_PARAM_LUMEN_POST_GAIN = 250,
    VLX_PARAM_LUMEN_BOOST = 180,
};

// The parameter rows of the complete amplifier and of the preamplifier.
inline constexpr VLX_PARAM lumen_preamp_params[] = {
    vlxBoolParam(VLX_PARAM_CLEAN, offsetof(PRESET_AMP_OSTRELLUMEN, cleanChannel)),
    vlxFloatParam(VLX_PARAM_GAIN_1, offsetof(PRESET_AMP_OSTRELLUMEN, normalVolume)),
    vlxFloatParam(VLX_PARAM_GAIN_2, offsetof(PRESET_AMP_OSTRELLUMEN, preGain)),
    vlxFloatParam(VLX_PARAM_LUMEN_POST_GAIN, offsetof(PRESET_AMP_OSTRELLUMEN, postGain)),
    vlxBoolParam(VLX_PARAM_LUMEN_BOOST, offsetof(PRESET_AMP_OSTRELLUMEN, boost)),
    vlxFloatParam(VLX_PARAM_AMP_BASS, offsetof(PRESET_AMP_OSTRELLUMEN, toneStack.bass)),
    vlxFloatParam(VLX_PARAM_AMP_MID, offsetof(PRESET_AMP_OSTRELLUMEN, toneStack.mid)),
    vlxFloatParam(VLX_PARAM_AMP_TREBLE, offsetof(PRESET_AMP_OSTRELLUMEN, toneStack.treble)),
    vlxFloatParam(VLX_PARAM_AMP_OUTPUT_LEVEL, offsetof(PRESET_AMP_OSTRELLUMEN, outputLevel)),
    vlxWithStoredScale(vlxFloatParam(VLX_PARAM_REVERB_AMOUNT, offsetof(PRESET_AMP_OSTRELLUMEN, springReverb.wetLin10)),
                       0.1f),
};

// The family's defaults: writeDefaults(level) with the signalIO level of the module.
// Derived provides identity, levelOffset (its output-level K), applyParam,
// processSamples, setupTweakableList and settleAtIdle (what its preparation settles
// at rest once the stages, the supply and the transformer are set up).
template <typename Derived, typename T, int k>
class LumenFamily : public VlxModule<Derived, PRESET_AMP_OSTRELLUMEN, T, k> {
public:
    using Base = VlxModule<Derived, PRESET_AMP_OSTRELLUMEN, T, k>;
    using Filter = qwxcGenfilter<T, k>;
    using Tube = qwxcTube3<T, k>;

    explicit LumenFamily(qwxcGenericNative<T, k>* owner) : Base(owner) {}

    void writeFamilyDefaults(float ioLevel);
    void OnPrepare() override;

    // Reverb level: the record holds the value / 10.
    int OnParamToCore(int id, float f, int i, bool b) override;
    int OnParamFromCore(int id, float& f, int& i, bool& b) override;

    // The parameter effects the three modules share; false for any other id.
    bool applyFamilyParam(int id, float v);

    // A single-ended output stage at its idle drain, with the stages (tube, tap) on the
    // supply taps they run on. The members that run the output stage drain and
    // transform a quarter of its output.
    void settleSingleEndedAtIdle(std::initializer_list<std::pair<Tube*, int>> onTaps) {
        vlxSettleSingleEndedAtIdle(supply, stageOutput, T(0.25f), transformer, onTaps);
    }

    // The tweak columns of the preamplifier, V1A to the tone stack.
    void publishPreamp(tweakModuleDialog* d);
    // The tweak columns of the power amplifier, the driver V3B to the signal levels.
    void publishPowerAmp(tweakModuleDialog* d);

    // One sample of the preamplifier from V1A's output a to V1B's: the selected
    // channel, the spring reverb in parallel and the mixing filters. V2A, V2B and
    // V1B run on the supply levels given; V2B oversampled where the complete
    // amplifier runs it so.
    template <bool oversampledV2B>
    inline T channelsToV1B(T a, int c, int channelCount, T levelV2A, T levelV2B, T levelV1B) {
        return stageV1BStep(channelsToMix<oversampledV2B>(a, c, channelCount, levelV2A, levelV2B), levelV1B, c);
    }

    // The part of channelsToV1B before V1B: V1B's grid signal.
    template <bool oversampledV2B>
    inline T channelsToMix(T a, int c, int channelCount, T levelV2A, T levelV2B) {
        T y;
        if (cleanChannelActive) {
            y = filter2.inline_process_1st_denorm(a, c);
            y = filter1.inline_process_1st_denorm(y, c);
            y = filter14.inline_process_1st_denorm(y, c) * normalGain;
        } else {
            y = filter9.inline_process_1st_denorm(a, c);
            y = filter10.inline_process_1st_denorm(y, c) * preGainFactor;
            y = filter15.inline_process_1st_denorm(filter16.inline_process_1st_denorm(y, c), c);
            y = filter17.inline_process_1st_denorm(stageV2A.process_triode(y, levelV2A, c), c);
            const T v2b = oversampledV2B ? stageV2B.template process_triode_os<true>(y, levelV2B, c)
                                         : stageV2B.process_triode(y, levelV2B, c);
            y = filter18.inline_process_1st_denorm(v2b, c);
            y = filter11.inline_process_1st_denorm(y, c) * postGainFactor;
        }
        const T w = reverb.wet(y * reverbSend, c, channelCount);
        T d = filter3.inline_process_1st_denorm(T(0.58f) * y, c);
        d = filter20.inline_process_1st_denorm(filter4.inline_process_1st_denorm(d, c), c);
        T m = filter5.inline_process_1st_denorm(d + w, c);
        m = filter7.inline_process_1st_denorm(filter6.inline_process_1st_denorm(m, c), c);
        return T(1.85f) * m;
    }

    // V1B and the section after it.
    inline T stageV1BStep(T g, T level, int c) {
        return filter8.inline_process_1st_denorm(stageV1B.process_triode(g, level, c), c);
    }

    qwxcSignalIO<T, k> io;
    bool cleanChannelActive = true;
    Filter filter0, filter1, filter2, filter3, filter4, filter5, filter6, filter7, filter8, filter9, filter10,
        filter11, filter12, filter13, filter14;
    T normalGain = 0, preGainFactor = 0, postGainFactor = 0;
    Filter filter15, filter16, filter17, filter18, filter19, filter20, filter21;
    lumenemberon::SpringReverb<T, k> reverb;
    qwxcPowerSupply<T, k> supply;
    Tube stageV1A, stageV2A, stageV2B, stageV1B, stageV3A, stageV3B, stageOutput;
    Filter filter22;
    qwxcTonestack<T, k> tonestack;
    T reverbSend = 0, outputGain = 0;
    qwxcTransformer<T, k> transformer;
    T feedbackSample[2] = {0, 0};
    T nfbCoefficient = 0;
    Filter filter23;

protected:
    bool ownsParam(int id) { return this->findParam(id) != nullptr; }
};

#include "Vorlance/amp/LumenFamily.inl"
