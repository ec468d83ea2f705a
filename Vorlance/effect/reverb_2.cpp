#include "Vorlance/effect/reverb_2.h"

#include <algorithm>

#include "Vorlance/effect/DelayPanels.h"
#include "qwxModeling/tweakPages.h"

template <typename T, int k>
reverb_2<T, k>::reverb_2(qwxcGenericNative<T, k>* owner) : Base(owner) {
    this->OnSetPreset(nullptr, 0);
}

// The filters' reserved words and the reserved words keep what they hold.
template <typename T, int k>
void reverb_2<T, k>::writeDefaults() {
    PRESET_REVERB_2& p = this->preset;
    p.length = 600.0f;
    p.wet = 5.0f;
    p.predelay = 70.0f;
    vlxSetFilter(p.character[0], GENFILTER_LS, 170.0f, 7.0f, 0.7f);
    vlxSetFilter(p.character[1], GENFILTER_EQ, 350.0f, 3.0f, 0.5f);
    vlxSetFilter(p.character[2], GENFILTER_EQ, 1500.0f, 6.0f, 0.5f);
    p.modulation = 2.0f;
    p.damping = 5.0f;
}

template <typename T, int k>
void reverb_2<T, k>::applyParam(int id, float v) {
    if (this->applyReverbParam(id, v)) return;
    switch (id) {
        case VLX_PARAM_MOD_DEPTH:
            if (!this->linesReady) break;
            for (auto& line : this->lines) line.setModulationLin10(T(v));
            break;
        case VLX_PARAM_REVERB_DAMPING: dampingFilter.setFreq(T(10000.0f - 950.0f * v)); break;
        default: break;
    }
}

template <typename T, int k>
void reverb_2<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuildReverb();
    this->rebuild(dampingFilter);
    PRESET_REVERB_2& p = this->preset;
    const float rate = this->getSampleRate();
    this->prepareReverb(p, rate);
    dampingFilter.setupLP(T(rate), T(3000), T(0.5f));
    this->resend(VLX_PARAM_REVERB_LENGTH);
    this->resend(VLX_PARAM_MOD_DEPTH);
    this->resend(VLX_PARAM_REVERB_DAMPING);
}

// The line's steps run a stage at a time over pieces of the block: each comb then
// keeps its state close while it runs, and the sums are made in the same order as
// sample by sample (the shortest comb is longer than a piece, so no comb reads what
// this piece writes). With two channels, their vibratos and their filters run side
// by side.
template <typename T, int k>
void reverb_2<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    if (!this->linesReady) return;
    if (channelCount > 2) channelCount = 2;
    enum { PIECE = 256 };
    T v[2][PIECE], sum[2][PIECE];
    qwxcVibrato<T, k>* vibratos[2] = {&this->lines[0].vibrato, &this->lines[1].vibrato};
    qwxcGenfilter<T, k>* const filters[4] = {&this->characterFilters[0], &this->characterFilters[1],
                                             &this->characterFilters[2], &dampingFilter};
    for (int at = 0; at < count; at += PIECE) {
        const int n = std::min(int(PIECE), count - at);
        if (channelCount == 2) {
            const T* x0 = channels[0].data() + at;
            const T* x1 = channels[1].data() + at;
            qwxcFilterLanes<T> damping;
            damping.load(0, this->lines[0].damping, 0);
            damping.load(1, this->lines[1].damping, 0);
            for (int i = 0; i < n; ++i) {
                const typename qwxcFilterLanes<T>::V in = {this->predelayLines[0].process(x0[i]),
                                                           this->predelayLines[1].process(x1[i])};
                const typename qwxcFilterLanes<T>::V d = damping(in);
                v[0][i] = d[0];
                v[1][i] = d[1];
                sum[0][i] = sum[1][i] = 0;
            }
            damping.put(0, this->lines[0].damping, 0);
            damping.put(1, this->lines[1].damping, 0);
        } else {
            const T* x = channels[0].data() + at;
            auto damping = this->lines[0].damping.section(0);
            for (int i = 0; i < n; ++i) {
                v[0][i] = damping(this->predelayLines[0].process(x[i]));
                sum[0][i] = 0;
            }
            this->lines[0].damping.put(damping, 0);
        }
        if (channelCount == 2) {
            T* const pieces[2] = {v[0], v[1]};
            qwxcVibrato<T, k>::template processBlocks<2, true>(vibratos, pieces, n, 0);
        } else {
            vibratos[0]->processPlainBlock(v[0], n);
        }
        for (int c = 0; c < channelCount; ++c) {
            qwxcReverbchannel<T, k>& line = this->lines[c];
            for (int j = 0; j < 6; ++j) line.combs[j]->addCombBlock(v[c], sum[c], n);
            for (int j = 0; j < 3; ++j) line.allpasses[j]->allpassBlock(sum[c], n);
        }
        if (channelCount == 2)
            vlxFiltersBothChannels(filters, sum[0], sum[1], n);
        else
            vlxCharacterAndDamping(this->characterFilters, dampingFilter, sum[0], n, 0);
        for (int c = 0; c < channelCount; ++c) {
            T* x = channels[c].data() + at;
            for (int i = 0; i < n; ++i) x[i] = x[i] * this->dryGain + sum[c][i] * this->wetGain;
        }
    }
}

template <typename T, int k>
qwxModulePanel* reverb_2<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) reverb_2_gui(editor, this, this->engine, position);
}

void reverb_2_register(qwxModuleCoreList& registry) { vlxRegisterModule<reverb_2>(registry); }

template class reverb_2<float, 0>;
template class reverb_2<double, 1>;
