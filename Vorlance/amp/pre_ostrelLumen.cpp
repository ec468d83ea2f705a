#include "Vorlance/amp/pre_ostrelLumen.h"

#include <new>

#include "Vorlance/amp/LumenEmberonPanels.h"
#include "Vorlance/amp/ZovKarvexShared.h"
#include "filters/qwxFlush.h"

template <typename T, int k>
pre_ostrelLumen<T, k>::pre_ostrelLumen(qwxcGenericNative<T, k>* owner) : Family(owner) {
    this->OnSetPreset(nullptr, 0);
}

// The preamplifier never feeds back into V3A: its feedback sample stays 0, so
// V3A takes the tone stack's output as it is. No stage hangs on a supply, so the
// parts run over a chunk as a pipeline, each a sample behind the one before it.
template <typename T, int k>
void pre_ostrelLumen<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    if (count <= 0 || channelCount <= 0) return;
    if (channelCount > 2) channelCount = 2;
    constexpr int kChunk = 64;
    T y[kChunk];
    for (int c = 0; c < channelCount; ++c) {
        T* const samples = channels[c].data();
        for (int at = 0; at < count; at += kChunk) {
            const int n = count - at < kChunk ? count - at : kChunk;
            T* const s = samples + at;
            this->io.process_input_block(s, n, c);
            zovkarvex::pipeline(
                n, [&](int i) { y[i] = this->stageV1A.process_triode(qwxFlush(T(s[i] * T(0.91f))), T(1), c); },
                [&](int i) { y[i] = this->template channelsToMix<false>(y[i], c, channelCount, T(1), T(1)); },
                [&](int i) { y[i] = this->stageV1BStep(y[i], T(1), c); },
                [&](int i) { y[i] = this->tonestack.inline_process(y[i], c); },
                [&](int i) { y[i] = this->stageV3A.process_triode(y[i], T(1), c); });
            this->io.process_output_block(y, n, c);
            for (int i = 0; i < n; ++i) s[i] = y[i] * this->outputGain;
        }
    }
}

template <typename T, int k>
int pre_ostrelLumen<T, k>::setupTweakableList(tweakModuleDialog* d) {
    PRESET_PRE_OSTRELLUMEN& p = this->preset;
    this->publishPreamp(d);
    d->addTweak(&p.tubeV3A, "Stage V3A", &this->stageV3A, 0, 0);
    d->currentColumn++;
    d->addTweak(&p.signalIO, &this->io);
    return 1;
}

template <typename T, int k>
qwxModulePanel* pre_ostrelLumen<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) pre_ostrelLumen_gui(editor, this, this->engine, position);
}

void pre_ostrelLumen_register(qwxModuleCoreList& registry) { vlxRegisterModule<pre_ostrelLumen>(registry); }

template class pre_ostrelLumen<float, 0>;
template class pre_ostrelLumen<double, 1>;
