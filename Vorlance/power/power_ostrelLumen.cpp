#include "Vorlance/power/power_ostrelLumen.h"

#include <new>

#include "Vorlance/amp/LumenEmberonPanels.h"
#include "filters/qwxFlush.h"

template <typename T, int k>
power_ostrelLumen<T, k>::power_ostrelLumen(qwxcGenericNative<T, k>* owner) : Family(owner) {
    this->OnSetPreset(nullptr, 0);
}

// The feedback amount is published and kept, but nothing is fed back here: the
// family's loop closes at V3A, which this half does not run.
template <typename T, int k>
void power_ostrelLumen<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    if (count <= 0 || channelCount <= 0) return;
    if (channelCount > 2) channelCount = 2;
    for (int c = 0; c < channelCount; ++c) {
        T* s = channels[c].data();
        for (int n = 0; n < count; ++n) {
            T x = this->io.process_input(s[n], c);
            const T L = this->supply.getTap(0, c);
            this->supply.getTap(1, c);
            this->supply.getTap(2, c);
            const T s3 = this->supply.getTap(3, c);
            x = qwxFlush(T(10) * x);
            const T r = this->stageV3B.process_triode(x, s3, c);
            T y = this->stageOutput.process_pentode_os(r, T(0.068f) * x - T(0.932f) * r, L, c);
            y = qwxFlush(T(0.25f) * y);
            this->supply.drain(y, c);
            this->supply.recharge(c);
            const T z = this->transformer.process(y, c, L, this->feedbackSample[c]);
            s[n] = this->io.process_output(z, c) * this->outputGain;
        }
    }
}

template <typename T, int k>
int power_ostrelLumen<T, k>::setupTweakableList(tweakModuleDialog* d) {
    this->publishPowerAmp(d);
    return 1;
}

template <typename T, int k>
qwxModulePanel* power_ostrelLumen<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) power_ostrelLumen_gui(editor, this, this->engine, position);
}

void power_ostrelLumen_register(qwxModuleCoreList& registry) { vlxRegisterModule<power_ostrelLumen>(registry); }

template class power_ostrelLumen<float, 0>;
template class power_ostrelLumen<double, 1>;
