#include "Vorlance/effect/reverb_2.h"

#include <algorithm>
#include <type_traits>

#include "Vorlance/effect/DelayPanels.h"
#include "effects/qwxcSkewedLanes.h"
#include "qwxModeling/tweakPages.h"
#include "qwxStorage/qwxTargetClones.h"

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

namespace {

// The two lines' vibratos side by side, in their own function so that their AVX2
// clone takes them whole.
VLX_CLONES __attribute__((flatten)) void vibratoPair(qwxcVibrato<float, 0>* const* v, float* const* x, int n) {
    qwxcVibrato<float, 0>::processBlocks<2, true>(v, x, n, 0);
}

// Both channels over one piece of n samples, n no longer than any comb's delay.
// The wet output of such a piece reads only what the combs hold from before it, so
// it runs first: the combs' outputs, the all-passes, then, in one loop with the
// lines' fronts on the predelayed input, the character and damping filters. With
// Fronts the lines' damping filters and vibratos step in that loop in skewed lanes;
// otherwise the damping filters do, and the vibratos follow. Their outputs go into
// the combs. Every sum is made in the same order as sample by sample.
template <bool Fronts, typename T, int k>
__attribute__((always_inline)) inline void stereoPiece(reverb_2<T, k>& r, T* x0, T* x1, int n) {
    enum { PIECE = 256 };
    T v[2][PIECE], sum[2][PIECE], wet[2][PIECE];
    for (int c = 0; c < 2; ++c) {
        qwxcReverbchannel<T, k>& line = r.lines[c];
        for (int i = 0; i < n; ++i) sum[c][i] = 0;
        for (int j = 0; j < 6; ++j) line.combs[j]->template addCombOutputs<32>(sum[c], n);
        for (int j = 0; j < 3; ++j) line.allpasses[j]->template allpassBlockAs<32>(sum[c], n);
    }
    T* const xs[2] = {x0, x1};
    for (int c = 0; c < 2; ++c) {
        VlxClearedDelay<T, k>& p = r.predelayLines[c];
        if (p.delay <= 0) {
            for (int i = 0; i < n; ++i) v[c][i] = xs[c][i];
        } else if (p.line.lag() >= n) {
            p.line.readBlock(v[c], n);
            p.line.writeBlock(xs[c], n);
        } else {
            for (int i = 0; i < n; ++i) v[c][i] = p.process(xs[c][i]);
        }
    }
    qwxcFilterLanes<T> damping;
    qwxcReverbFronts<T, k> fronts;
    qwxcSkewedLanes<T> frontLanes;
    qwxcReverbchannel<T, k>* const lines[2] = {&r.lines[0], &r.lines[1]};
    T* const pieces[2] = {v[0], v[1]};
    if (Fronts) {
        fronts.begin(lines, pieces, n, frontLanes);
    } else {
        damping.load(0, r.lines[0].damping, 0);
        damping.load(1, r.lines[1].damping, 0);
    }
    // The character filters and the damping filter, each on both channels.
    qwxcSkewedLanes<T> chain;
    qwxcGenfilter<T, k>* const filters[8] = {&r.characterFilters[0], &r.characterFilters[0],
                                             &r.characterFilters[1], &r.characterFilters[1],
                                             &r.characterFilters[2], &r.characterFilters[2],
                                             &r.dampingFilter,       &r.dampingFilter};
    const int channels[8] = {0, 1, 0, 1, 0, 1, 0, 1};
    chain.load(filters, channels);
    enum { LAG = qwxcSkewedLanes<T>::LAG };
    typedef typename qwxcSkewedLanes<T>::V V8;
    auto front = [&](int i) {
        const typename qwxcFilterLanes<T>::V in = {v[0][i], v[1][i]};
        const typename qwxcFilterLanes<T>::V d = damping(in);
        v[0][i] = d[0];
        v[1][i] = d[1];
    };
    qwxcSkewedLanes<T>::steps(n, [&](int i, auto edge) __attribute__((always_inline)) {
        V8 x, y;
        if constexpr (decltype(edge)::value) {
            const bool inside = i < n;
            chain.chained(inside ? sum[0][i] : T(0), inside ? sum[1][i] : T(0), x);
            chain.edgeStep(x, i, n, y);
            if (Fronts)
                fronts.template step<true>(frontLanes, i);
            else if (inside)
                front(i);
        } else {
            chain.chained(sum[0][i], sum[1][i], x);
            chain.step(x, y);
            if (Fronts)
                fronts.template step<false>(frontLanes, i);
            else
                front(i);
        }
        if (i >= LAG) {
            wet[0][i - LAG] = y[6];
            wet[1][i - LAG] = y[7];
        }
    });
    chain.put(filters, channels);
    if (Fronts) {
        fronts.end(frontLanes);
    } else {
        damping.put(0, r.lines[0].damping, 0);
        damping.put(1, r.lines[1].damping, 0);
    }
    for (int c = 0; c < 2; ++c) {
        T* x = xs[c];
        for (int j = 0; j < n; ++j) x[j] = x[j] * r.dryGain + wet[c][j] * r.wetGain;
    }
    if (!Fronts) {
        qwxcVibrato<T, k>* vibratos[2] = {&r.lines[0].vibrato, &r.lines[1].vibrato};
        vibratoPair(vibratos, pieces, n);
    }
    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < 6; ++j) r.lines[c].combs[j]->storeInputs(v[c], n);
}

template <typename T, int k>
__attribute__((always_inline)) inline void stereoBlock(reverb_2<T, k>& r, T* x0, T* x1, int count) {
    int most = 256;
    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < 6; ++j) most = std::min(most, int(r.lines[c].combs[j]->delay));
    qwxcReverbchannel<T, k>* const lines[2] = {&r.lines[0], &r.lines[1]};
    const bool fronts = qwxcReverbFronts<T, k>::fit(lines);
    for (int at = 0; at < count; at += most) {
        if (fronts)
            stereoPiece<true>(r, x0 + at, x1 + at, std::min(most, count - at));
        else
            stereoPiece<false>(r, x0 + at, x1 + at, std::min(most, count - at));
    }
}

VLX_CLONES __attribute__((flatten)) void stereoFloat(reverb_2<float, 0>& r, float* x0, float* x1, int count) {
    stereoBlock(r, x0, x1, count);
}

}  // namespace

// Two channels in single precision run through stereoFloat. Otherwise the line's
// steps run a stage at a time over pieces of the block: each comb then keeps its
// state close while it runs, and the sums are made in the same order as sample by
// sample (the shortest comb is longer than a piece, so no comb reads what this
// piece writes). With two channels, their vibratos and their filters run side by
// side.
template <typename T, int k>
void reverb_2<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    if (!this->linesReady) return;
    if (channelCount > 2) channelCount = 2;
    if constexpr (std::is_same<T, float>::value) {
        if (channelCount == 2) {
            stereoFloat(*this, channels[0].data(), channels[1].data(), count);
            return;
        }
    }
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
