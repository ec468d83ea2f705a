#include "Vorlance/amp/amp_ostrelLumen.h"

#include <new>

#include "Vorlance/amp/LumenEmberonPanels.h"
#include "filters/qwxFlush.h"

template <typename T, int k>
amp_ostrelLumen<T, k>::amp_ostrelLumen(qwxcGenericNative<T, k>* owner) : Family(owner) {
    this->OnSetPreset(nullptr, 0);
}

template <typename T, int k>
void amp_ostrelLumen<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    if (count <= 0 || channelCount <= 0) return;
    if (channelCount > 2) channelCount = 2;
    for (int c = 0; c < channelCount; ++c) {
        T* s = channels[c].data();
        for (int n = 0; n < count; ++n) {
            const T x = this->io.process_input(s[n], c);
            const T s0 = this->supply.getTap(0, c);
            this->supply.getTap(1, c);
            const T t2 = this->supply.getTap(2, c);
            const T t3 = this->supply.getTap(3, c);
            const T a = this->stageV1A.process_triode(qwxFlush(T(0.91f) * x), t3, c);
            const T b = this->template channelsToV1B<true>(a, c, channelCount, t3, t2, t2);
            const T tone = this->tonestack.inline_process(b, c);
            const T f = this->filter23.inline_process_1st_denorm(this->feedbackSample[c], c);
            const T p = this->stageV3A.process_triode_os(tone + f, t2, c);
            const T q = this->stageV3B.process_triode_os(p, t2, c);
            const T o = T(0.25f) * this->stageOutput.process_pentode_os(q, T(0.068f) * p - T(0.932f) * q, s0, c);
            this->supply.drain(o, c);
            this->supply.recharge(c);
            T z = this->transformer.process(o, c, s0, this->feedbackSample[c]);
            this->feedbackSample[c] = qwxFlush(this->feedbackSample[c] * this->nfbCoefficient);
            z = qwxFlush(z);
            s[n] = this->io.process_output(z, c) * this->outputGain;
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
