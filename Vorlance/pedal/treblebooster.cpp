/*
 * Boosts and filters up to two channels in place through four linear sections. The parameters only
 * retune those sections, so processSamples applies no gain of its own: it hands the filters to a
 * helper that loads them, runs the block and stores them again. OnPrepare sets the sections up
 * before it resends the parameters, since a later set-up would undo the tuning.
 */
#include "Vorlance/pedal/treblebooster.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <type_traits>

#include "Vorlance/pedal/PedalPanels.h"
#include "filters/qwxcSectionCascade.h"
#include "filters/qwxcSectionLanes.h"

template <typename T, int k>
treblebooster<T, k>::treblebooster(qwxcGenericNative<T, k>* owner)
    : VlxModule<treblebooster<T, k>, PRESET_TREBLEBOOSTER, T, k>(owner) {
    this->OnSetPreset(nullptr, 0);
}

template <typename T, int k>
void treblebooster<T, k>::writeDefaults() {
    PRESET_TREBLEBOOSTER& p = this->preset;
    p.gain = p.cool = p.noiseControl = 5.0f;
}

template <typename T, int k>
void treblebooster<T, k>::applyParam(int id, float v) {
    switch (id) {
        // Gain counts 2 dB per unit on top of a fixed 16 dB, and cool comes from the record: 5 and
        // 5 give 16 + 10 + 5 = 31 dB.
        case VLX_PARAM_STOMP_GAIN: {
            const float c = this->preset.cool;
            boostHighPass.setGain_in_DB(T(((16.0f + v) + v) + c));
            return;
        }
        // Cool moves the boost as well: 1 dB per unit.
        case VLX_PARAM_COOL:
            // Cool 5 puts the corner at 500 Hz and sets each shelf to -3.75 dB, so the pair takes
            // off 7.5 dB far above 10 kHz.
            boostHighPass.setFreq(T(40.0f * v + 300.0f));
            coolShelf1.setDB(T((0.0f - v) * 0.75f));
            coolShelf2.setDB(T((0.0f - v) * 0.75f));
            this->resend(VLX_PARAM_STOMP_GAIN);
            return;
        case VLX_PARAM_NOISE_CONTROL: {
            // Each unit lowers the cutoff by the same ratio: v = 0 gives 400 * e^3, about 8 kHz, v
            // = 5 about 1.8 kHz, and v = 10 gives 400 Hz.
            const float e = (1.0f - 0.1f * v) * 3.0f;
            noiseLowPass.setFreq(T(float(400.0 * std::exp(double(e)))));
            return;
        }
        default: return;
    }
}

template <typename T, int k>
void treblebooster<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(boostHighPass, coolShelf1, coolShelf2, noiseLowPass);
    const T r = T(this->getSampleRate());
    boostHighPass.setupHP(r, 1000, T(0.5f));
    coolShelf1.setupHS(r, 10000, -8, T(0.7f));
    coolShelf2.setupHS(r, 10000, -8, T(0.7f));
    noiseLowPass.setupLP(r, 1000, T(0.7f));
    for (int id : {VLX_PARAM_STOMP_GAIN, VLX_PARAM_COOL, VLX_PARAM_NOISE_CONTROL}) this->resend(id);
}

template <typename T, int k>
void treblebooster<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    channelCount = std::min(channelCount, 2);
    // The four sections in vector lanes, two samples apart in single precision; four
    // doubles fill two registers of the base instruction set, and the section
    // cascade runs them one after the other.
    typedef typename std::conditional<std::is_same<T, float>::value, qwxcSectionLanes, qwxcSectionCascade<T, k>>::type
        Sections;
    const typename Sections::Stage chain[4] = {
        {&boostHighPass, true}, {&coolShelf1, true}, {&coolShelf2, true}, {&noiseLowPass, true}};
    Sections sections;
    // The condition depends on T, so this branch is dropped for double and the cascade needs no
    // two-channel calls. A single float channel takes the loop below.
    if constexpr (std::is_same<Sections, qwxcSectionLanes>::value) {
        if (channelCount == 2) {
            sections.loadBoth(chain);
            sections.processBoth(channels[0].data(), channels[0].data(), channels[1].data(), channels[1].data(), count);
            sections.storeBoth(chain);
            return;
        }
    }
    for (int c = 0; c < channelCount; ++c) {
        T* x = channels[c].data();
        sections.load(chain, c);
        sections.process(x, x, count);
        // sections is local to this call, so storing after the run is what lets the next block
        // carry on from this one.
        sections.store(chain, c);
    }
}

template <typename T, int k>
qwxModulePanel* treblebooster<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) treblebooster_gui(editor, this, this->engine, position);
}

void treblebooster_register(qwxModuleCoreList& registry) { vlxRegisterModule<treblebooster>(registry); }

template class treblebooster<float, 0>;
template class treblebooster<double, 1>;
