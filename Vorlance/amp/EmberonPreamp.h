// The Emberon preamplifier as the preamp and the complete amplifier both run it:
// the members, the channel routing of the gain and tone ids, the settings each
// channel derives from its knobs, and the set-up of the preamp stages.
#pragma once

#include "Vorlance/amp/EmberonFamily.h"
#include "filters/qwxcGenfilter.h"
#include "filters/qwxcSignalSplit.h"

// Derived provides identity, levelOffset, processSamples and setupTweakableList;
// V1ATube is the first triode's stage type.
template <typename Derived, typename T, int k, typename V1ATube>
class EmberonPreamp : public VlxModule<Derived, PRESET_PRE_OSTRELEMBERON, T, k> {
public:
    using Base = VlxModule<Derived, PRESET_PRE_OSTRELEMBERON, T, k>;
    using Filter = qwxcGenfilter<T, k>;
    using Tube = qwxcTube3<T, k>;

    explicit EmberonPreamp(qwxcGenericNative<T, k>* owner) : Base(owner) {}

    // Output level acts at once; every other id re-applies the selected channel.
    void applyParam(int id, float v) {
        if (id == VLX_PARAM_OUTPUT_LEVEL || id == VLX_PARAM_AMP_OUTPUT_LEVEL)
            outputGain = T(lumenemberon::levelGain(v, Derived::levelOffset));
        else
            applyParams();
    }
    void applyParams();
    int OnParamToCore(int id, float f, int i, bool b) override;
    int OnParamFromCore(int id, float& f, int& i, bool& b) override;

    // The field an id lands in for the channel selected; null for other ids.
    float32le* channelField(int id);

    // Preparation steps of the preamp: I/O stage, supply, gate, the eight tubes with
    // the supply's dip, the spring, both tone stacks, the bright split and the
    // fixed sections.
    void preparePreamp();
    // The stored output level and reverb amount through the module's own entry.
    void replayLevels();

    qwxcSignalIO<T, k> ioStage;
    lumenemberon::SpringReverb<T, k> reverb;
    qwxcPowerSupply<T, k> supply;
    V1ATube stageV1A;
    Tube stageV1BNoCap, stageV1BCap, stageV2A, stageV2B, stageV3A, stageV3B, stageOutput;
    Filter C1, C2, C3, C4, C5;
    Filter L1, L2, L3, L4, L5, L6, L7, L8, L9, L10, L11, L12, L13, L14, L15, L16, L17;
    Filter O1, O2;
    T outputGain = 0;
    qwxcTonestack<T, k> cleanToneStack;
    qwxcSignalSplit<T, k> brightSplit;
    T cleanVolume = 0;
    qwxcTonestack<T, k> leadToneStack;
    T leadVolume = 0, leadDivider = 0;
    qwxcDiodeGate<T, k> gate;
    bool isClean = true, isBright = true, isGainBoost = false;
};

#include "Vorlance/amp/EmberonPreamp.inl"
