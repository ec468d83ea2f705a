#include "Vorlance/amp/amp_ostrelLumen.h"

#include <new>

#include "Vorlance/amp/LumenEmberonPanels.h"
#include "Vorlance/amp/ZovKarvexShared.h"
#include "filters/qwxFlush.h"
#include "qwxStorage/qwxTargetClones.h"

template <typename T, int k>
amp_ostrelLumen<T, k>::amp_ostrelLumen(qwxcGenericNative<T, k>* owner) : Family(owner) {
    this->OnSetPreset(nullptr, 0);
}

// V1A to the transformer, sample by sample over a chunk in place: every stage
// hangs on the supply's taps, which the output stage moves each sample.
// The tubes read past their tables' ends inline: the cold call would clobber every
// vector register the chain keeps across it.
template <typename T, int k>
void amp_ostrelLumen<T, k>::chainChunk(T* s, const T* grid, int count, int c, int channelCount) {
    for (int n = 0; n < count; ++n) {
        const T s0 = this->supply.getTap(0, c);
        this->supply.getTap(1, c);
        const T t2 = this->supply.getTap(2, c);
        const T t3 = this->supply.getTap(3, c);
        const T a = this->stageV1A.template triodeFromGrid<true>(grid[n], t3, c);
        const T b = this->template channelsToV1B<true>(a, c, channelCount, t3, t2, t2);
        const T tone = this->tonestack.inline_process(b, c);
        const T f = this->filter23.inline_process_1st_denorm(this->feedbackSample[c], c);
        const T p = this->stageV3A.template process_triode_os<true>(tone + f, t2, c);
        const T q = this->stageV3B.template process_triode_os<true>(p, t2, c);
        const T o =
            T(0.25f) * this->stageOutput.template process_pentode_os<true>(q, T(0.068f) * p - T(0.932f) * q, s0, c);
        this->supply.drain(o, c);
        this->supply.recharge(c);
        const T z = this->transformer.process(o, c, s0, this->feedbackSample[c]);
        this->feedbackSample[c] = qwxFlush(this->feedbackSample[c] * this->nfbCoefficient);
        s[n] = qwxFlush(z);
    }
}

namespace {
// Built for AVX2 too, with the tubes' steps inlined so that they take its encoding.
template <typename M, typename T>
VLX_CLONES __attribute__((flatten)) void lumenChunk(M& model, T* s, const T* grid, int count, int c, int channelCount) {
    model.chainChunk(s, grid, count, c, channelCount);
}
}  // namespace

template <typename T, int k>
void amp_ostrelLumen<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    if (count <= 0 || channelCount <= 0) return;
    if (channelCount > 2) channelCount = 2;
    // The signal levels' filters and V1A's grid filters are linear and on no
    // supply: they run over the chunk.
    constexpr int kChunk = 64;
    T grid[kChunk];
    for (int c = 0; c < channelCount; ++c) {
        T* const samples = channels[c].data();
        for (int at = 0; at < count; at += kChunk) {
            const int n = count - at < kChunk ? count - at : kChunk;
            T* const s = samples + at;
            this->io.process_input_block(s, n, c);
            {
                zovkarvex::TriodeGrid<T, k> g(this->stageV1A, c);
                for (int i = 0; i < n; ++i) grid[i] = g(qwxFlush(T(0.91f) * s[i]));
                g.put(this->stageV1A, c);
            }
            lumenChunk(*this, s, grid, n, c, channelCount);
            this->io.process_output_block(s, n, c);
            for (int i = 0; i < n; ++i) s[i] = s[i] * this->outputGain;
        }
    }
}

template <typename T, int k>
int amp_ostrelLumen<T, k>::setupTweakableList(tweakModuleDialog* d) {
    PRESET_AMP_OSTRELLUMEN& p = this->preset;
    this->publishPreamp(d);
    d->addTweak(&p.tubeV3A, "Stage V3A", &this->stageV3A, 0, 0);
    d->currentColumn++;
    this->publishPowerAmp(d);
    return 1;
}

template <typename T, int k>
qwxModulePanel* amp_ostrelLumen<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) amp_ostrelLumen_gui(editor, this, this->engine, position);
}

void amp_ostrelLumen_register(qwxModuleCoreList& registry) { vlxRegisterModule<amp_ostrelLumen>(registry); }

template class amp_ostrelLumen<float, 0>;
template class amp_ostrelLumen<double, 1>;
