/*
 * Runs each channel through its own level, delay line and, with the ambiance on, a low pass and an
 * attenuation. Parameter changes arrive in applyParam, which turns them into the gains, read
 * positions and corners that processSamples reads. OnPrepare sizes the lines for the sample rate
 * first and then sends the stored values through applyParam again, since delays in samples depend
 * on that rate.
 */
#include "Vorlance/effect/stereo_delay.h"

#include "Vorlance/effect/DelayPanels.h"
#include "Vorlance/effect/vlxReverbSteps.h"
#include "qwxStorage/qwxMath.h"

template <typename T, int k>
stereo_delay<T, k>::stereo_delay(qwxcGenericNative<T, k>* owner) : Base(owner) {
    this->OnSetPreset(nullptr, 0);
}

// The two filter records and the reserved words keep what they hold.
template <typename T, int k>
void stereo_delay<T, k>::writeDefaults() {
    PRESET_STEREO_DELAY& p = this->preset;
    p.levelLeftDb = 0.0f;
    p.levelRightDb = 0.0f;
    p.delayLeftMs = 0.0f;
    p.delayRightMs = 0.0f;
    p.ambiance = true;
}

template <typename T, int k>
void stereo_delay<T, k>::applyParam(int id, float v) {
    switch (id) {
        case VLX_PARAM_LEVEL_LEFT:
        // The comparison serves as the index: 0 for left, 1 for right.
        case VLX_PARAM_LEVEL_RIGHT: levelGain[id == VLX_PARAM_LEVEL_RIGHT] = T(qwxDbToGain(v)); break;
        case VLX_PARAM_MOD_DELAY:
        case VLX_PARAM_DELAY_2: {
            const int c = id == VLX_PARAM_DELAY_2;
            // The time is limited to 0..150 ms and then converted: 100 ms at 48000 Hz gives 4800
            // samples.
            delayLine[c].setDelay(vlxMsToSamples(v, VLX_STEREO_DELAY_MAX_MS, this->getSampleRate()));
            // A negative time would turn the attenuation into a gain that grows without bound.
            const float g = std::exp(-0.03f * (v > 0.0f ? v : 0.0f));
            ambianceGain[c] = T(g);
            // One factor drives both the loss of level and the loss of treble: 10 ms gives a gain
            // of about 0.74 and a corner near 11100 Hz, 100 ms about 0.05 and 750 Hz.
            ambianceFilter[c].setFreq(T(15000.0f * g));
            break;
        }
        case VLX_PARAM_FEATURE_1: ambianceOn = v != 0.0f; break;
        default: break;
    }
}

template <typename T, int k>
void stereo_delay<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(ambianceFilter[0], ambianceFilter[1], delayLine[0], delayLine[1]);
    const float rate = this->getSampleRate();
    // Room for 150 ms, 7200 samples at 48000 Hz; it must be there before the delays are sent again
    // below.
    for (int c = 0; c < 2; ++c) delayLine[c].setLength(int(rate * 0.15f));
    for (int c = 0; c < 2; ++c) ambianceFilter[c].setupLP(T(rate), T(15000), T(0.5f));
    // These follow the filter setup because they replace its 15000 Hz corner with the one that
    // belongs to each delay.
    this->resend(VLX_PARAM_MOD_DELAY);
    this->resend(VLX_PARAM_DELAY_2);
    this->resend(VLX_PARAM_LEVEL_LEFT);
    this->resend(VLX_PARAM_LEVEL_RIGHT);
    this->paramToCore(VLX_PARAM_FEATURE_1, bool(this->preset.ambiance));
}

template <typename T, int k>
void stereo_delay<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    if (channelCount > 2) channelCount = 2;
    for (int c = 0; c < channelCount; ++c) {
        T* s = channels[c].data();
        qwxcDelayline<T, k>& line = delayLine[c];
        const T level = levelGain[c];
        const T gain = ambianceGain[c];
        for (int i = 0; i < count; ++i) {
            // The level acts before the line, so samples already in it keep the level they entered
            // with, while the ambiance gain acts on the output at once.
            T y = line.inline_process(s[i] * level);
            if (ambianceOn) y = gain * ambianceFilter[c].inline_process_1st_denorm(y, 0);
            s[i] = y;
        }
    }
}

template <typename T, int k>
qwxModulePanel* stereo_delay<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) stereo_delay_gui(editor, this, this->engine, position);
}

void stereo_delay_register(qwxModuleCoreList& registry) { vlxRegisterModule<stereo_delay>(registry); }

template class stereo_delay<float, 0>;
template class stereo_delay<double, 1>;
