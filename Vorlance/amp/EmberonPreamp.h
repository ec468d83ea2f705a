// The Emberon preamplifier as the preamp and the complete amplifier both run it:
// the members, the channel routing of the gain and tone ids, the settings each
// channel derives from its knobs, and the set-up of the preamp stages.
#pragma once

#include "Vorlance/amp/EmberonFamily.h"
#include "Vorlance/amp/ZovKarvexShared.h"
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

    // The field an id lands in for a channel (the one selected without one); null
    // for other ids.
    float32le* channelField(int id) { return channelField(id, this->preset.cleanChannel); }
    float32le* channelField(int id, bool cleanSide);

    // A channel knob's row stands for the field of both channels.
    char* fieldAddress(const VLX_PARAM& row) { return this->firstCopy(row); }
    int fieldCopies(const VLX_PARAM& row, char* (&copies)[VLX_MAX_FIELD_COPIES]) {
        const bool clean = this->preset.cleanChannel;
        return vlxTwoChannelCopies(channelField(row.id, clean), channelField(row.id, !clean),
                                   reinterpret_cast<char*>(&this->preset) + row.offset, copies);
    }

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

namespace emberon {
// V1A and the selected channel's sections before V1B over n samples of s, into
// out; input(x) is V1A's grid input for sample x. V1A's grid filters run first as
// a pass, their state in locals; its step stays in the sections' loop, whose work
// overlaps the step's serial chain. Each module inlines it into a front built for
// AVX2 too, the step with its tables' ends.
template <int kChunk, typename M, typename T, typename U, int q, bool L, typename Input>
__attribute__((always_inline)) inline void front(M& m, qwxcTube3<U, q, L>& v1a, const T* s, T* out, int n, int c,
                                                 Input input) {
    U g[kChunk];
    {
        zovkarvex::TriodeGrid<U, q, L> grid(v1a, c);
        for (int i = 0; i < n; ++i) g[i] = grid(input(s[i]));
        grid.put(v1a, c);
    }
    if (m.isClean) {
        const double cleanPad = 0.465;
        for (int i = 0; i < n; ++i) {
            T y = T(v1a.template triodeFromGrid<true>(g[i], U(1), c));
            y = T(double(m.C1.inline_process_1st_denorm(y, c)) * cleanPad);
            y = m.cleanToneStack.inline_process(y, c);
            y = m.C4.inline_process_1st_denorm(m.C3.inline_process_1st_denorm(m.C2.inline_process_1st_denorm(y, c), c),
                                               c);
            out[i] = (m.isBright ? m.brightSplit.inline_process_treblegain(y, c) : y * m.cleanVolume) * T(4.0f);
        }
    } else {
        for (int i = 0; i < n; ++i) {
            T y = T(v1a.template triodeFromGrid<true>(g[i], U(1), c));
            y = m.L3.inline_process_1st_denorm(m.L2.inline_process_1st_denorm(m.L1.inline_process_1st_denorm(y, c), c),
                                               c);
            out[i] = m.L5.inline_process_1st_denorm(m.L4.inline_process_1st_denorm(y, c), c) * m.leadVolume;
        }
    }
}
}  // namespace emberon

#include "Vorlance/amp/EmberonPreamp.inl"
