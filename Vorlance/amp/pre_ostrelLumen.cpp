#include "Vorlance/amp/pre_ostrelLumen.h"

#include <new>

#include "Vorlance/amp/LumenEmberonPanels.h"
#include "filters/qwxFlush.h"

template <typename T, int k>
pre_ostrelLumen<T, k>::pre_ostrelLumen(qwxcGenericNative<T, k>* owner) : Family(owner) {
    this->OnSetPreset(nullptr, 0);
}

// The preamplifier never feeds back into V3A: its feedback sample stays 0, so
// V3A takes the tone stack's output as it is.
template <typename T, int k>
void pre_ostrelLumen<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    if (count <= 0 || channelCount <= 0) return;
    if (channelCount > 2) channelCount = 2;
    for (int c = 0; c < channelCount; ++c) {
        T* s = channels[c].data();
        for (int n = 0; n < count; ++n) {
            T x = qwxFlush(T(this->io.process_input(s[n], c) * T(0.91f)));
            x = this->stageV1A.process_triode(x, T(1), c);
            T y = this->template channelsToV1B<false>(x, c, channelCount, T(1), T(1), T(1));
            y = this->tonestack.inline_process(y, c);
            y = this->stageV3A.process_triode(y, T(1), c);
            s[n] = this->io.process_output(y, c) * this->outputGain;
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
