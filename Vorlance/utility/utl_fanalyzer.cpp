/*
 * Records incoming audio into one circular buffer per channel and hands it back newest first when
 * asked. OnPrepare has to size the rings before anything is kept, because processSamples skips a
 * ring whose length is 0. The audio passes through unchanged, and writePosition is what links the
 * recording side to the reading in OnParamFromCore.
 */
#include "Vorlance/utility/utl_fanalyzer.h"

#include <algorithm>
#include <new>

#include "Vorlance/utility/AnalyserPanel.h"

template <typename T, int k>
utl_fanalyzer<T, k>::utl_fanalyzer(qwxcGenericNative<T, k>* owner) : Base(owner) {
    this->OnSetPreset(nullptr, 0);
}

template <typename T, int k>
void utl_fanalyzer<T, k>::writeDefaults() {
    PRESET_UTL_FANALYZER& p = this->preset;
    p.alinearity = 6.0f;
    p.dbOffset = 0.0f;
    p.buildMean = false;
    p.slow = true;
}

template <typename T, int k>
void utl_fanalyzer<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    for (auto& r : rings) r.setLength(VLX_FAN_SAMPLES);
}

template <typename T, int k>
void utl_fanalyzer<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    // Two rings exist, so channels past the second are not recorded.
    for (int c = 0; c < channelCount && c < 2; ++c) {
        qwxcDelayline<T, k>& r = rings[c];
        if (r.length <= 0) continue;
        const T* x = channels[c].data();
        for (int i = 0; i < count; ++i) {
            r.buffer[r.writePosition] = x[i];
            if (++r.writePosition >= r.length) r.writePosition = 0;
            if (++r.readPosition >= r.length) r.readPosition = 0;
        }
    }
}

template <typename T, int k>
int utl_fanalyzer<T, k>::OnParamFromCore(int id, float* values, int count) {
    if (id != VLX_PARAM_FAN_WAVE_LEFT && id != VLX_PARAM_FAN_WAVE_RIGHT) return 0;
    if (!values || count < 0 || count > VLX_FAN_SAMPLES) return 0;
    // The ids are 135 and 136, so the difference is ring 0 or 1; the check above keeps the index
    // in range.
    const qwxcDelayline<T, k>& r = rings[id - VLX_PARAM_FAN_WAVE_LEFT];
    const int have = std::min(count, int(r.length));
    for (int i = 0; i < have; ++i) {
        // writePosition is the next slot to fill, so the newest sample lies one before it. With
        // length 4096 and writePosition 0, i = 0 gives -1, which wraps to 4095.
        int at = r.writePosition - 1 - i;
        if (at < 0) at += r.length;
        values[i] = float(r.buffer[at]);
    }
    for (int i = have; i < count; ++i) values[i] = 0.0f;
    return 1;
}

template <typename T, int k>
qwxModulePanel* utl_fanalyzer<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) utl_fanalyzer_gui(editor, this, this->engine, position);
}

void utl_fanalyzer_register(qwxModuleCoreList& registry) { vlxRegisterModule<utl_fanalyzer>(registry); }

template class utl_fanalyzer<float, 0>;
template class utl_fanalyzer<double, 1>;
