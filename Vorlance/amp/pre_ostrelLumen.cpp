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
            T a;
            if (this->cleanChannelActive) {
                a = this->filter2.inline_process_1st_denorm(x, c);
                a = this->filter1.inline_process_1st_denorm(a, c);
                a = this->filter14.inline_process_1st_denorm(a, c) * this->normalGain;
            } else {
                a = this->filter9.inline_process_1st_denorm(x, c);
                a = this->filter10.inline_process_1st_denorm(a, c) * this->preGainFactor;
                a = this->filter16.inline_process_1st_denorm(a, c);
                a = this->filter15.inline_process_1st_denorm(a, c);
                a = this->filter17.inline_process_1st_denorm(this->stageV2A.process_triode(a, T(1), c), c);
                a = this->filter18.inline_process_1st_denorm(this->stageV2B.process_triode(a, T(1), c), c);
                a = this->filter11.inline_process_1st_denorm(a, c) * this->postGainFactor;
            }
            const T w = this->reverb.wet(a * this->reverbSend, c, channelCount);
            T d = this->filter3.inline_process_1st_denorm(a * T(0.58f), c);
            d = this->filter20.inline_process_1st_denorm(this->filter4.inline_process_1st_denorm(d, c), c);
            T y = this->filter5.inline_process_1st_denorm(w + d, c);
            y = this->filter7.inline_process_1st_denorm(this->filter6.inline_process_1st_denorm(y, c), c);
            y = this->filter8.inline_process_1st_denorm(this->stageV1B.process_triode(y * T(1.85f), T(1), c), c);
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
