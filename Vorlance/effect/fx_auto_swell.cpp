/*
 * Shapes each channel's level with envelopes that are multiplied by a step factor every sample.
 * applyParam turns the knobs into those factors, and OnPrepare allocates the delay lines, rebuilds
 * the filters and puts the envelopes at rest before audio runs. In processSamples a detector works
 * on its own high-passed copy of the input; when it fires it only swaps the step factors, which
 * then carry the gain and the filter mix from phase to phase without counters.
 */
#include "Vorlance/effect/fx_auto_swell.h"

#include <cmath>

#include "Vorlance/effect/FilterFxPanels.h"

template <typename T, int k>
fx_auto_swell<T, k>::fx_auto_swell(qwxcGenericNative<T, k>* owner) : Base(owner) {
    this->OnSetPreset(nullptr, 0);
}

// The reserved words, those of the filter record too, keep what they hold.
template <typename T, int k>
void fx_auto_swell<T, k>::writeDefaults() {
    PRESET_FX_AUTO_SWELL& p = this->preset;
    p.sensitivity = 6.0f;
    p.attack = 3.5f;
    p.triggerDelay = -7.0f;
    vlxSetFilter(p.modulationFilter, GENFILTER_EQ, 650.0f, 0.0f, 0.35f);
}

// Every factor is per sample, so each is raised to 44100 / rate: its time in seconds is
// the same at every rate (the swell's and the fade's attack exponent included).
template <typename T, int k>
void fx_auto_swell<T, k>::applyParam(int id, float v) {
    const double perSample = 44100.0 / double(this->getSampleRate());
    switch (id) {
        case VLX_PARAM_SENSITIVITY: inputGain = T(v + 1.0f); break;
        // The swell climbs from 0.001 to 1. At 44100 Hz a knob of 3.5 gives an exponent of 4.5, so
        // it takes ln(1000) / 0.00045, about 15350 samples or 0.35 s; a larger value is faster.
        // Running envelopes hold copies of these factors, so a change takes effect when the next
        // phase starts.
        case VLX_PARAM_SWELL_ATTACK: {
            // Below 0 the fade's decay would grow instead and the colouring run away.
            const double exponent = (1.0 + double(std::max(v, 0.0f))) * perSample;
            swellFactor = T(std::pow(1.0001, exponent));
            duckFactor = T(std::pow(double(0.9f), perSample));
            modMixRise = T(std::pow(double(1.01f), perSample));
            modMixDecay = T(std::pow(0.99995, exponent));
            break;
        }
        case VLX_PARAM_TRIGGER_DELAY: {
            // Limited in floating point before the conversion; the lines hold the longest.
            const float d = qwxLimit(v, -VLX_TRIGGER_DELAY_MAX_MS, VLX_TRIGGER_DELAY_MAX_MS);
            const float sr = this->getSampleRate();
            // At most one of the two delays is nonzero: -7 ms at 44100 Hz gives 308 samples of
            // audio delay and none for the detector.
            const int audio = int(std::max((0.0f - d) * sr / 1000.0f, 0.0f));
            const int detector = int(std::max(d * sr / 1000.0f, 0.0f));
            for (int c = 0; c < 2; ++c) {
                audioDelay[c].restart(audio);
                detectorDelay[c].restart(detector);
            }
            break;
        }
        case VLX_PARAM_FILTER_COLORING: modFilter.setDB(T(v)); break;
        default: break;
    }
}

template <typename T, int k>
void fx_auto_swell<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(modFilter, detectorHighPass, slopeHighPass, differentiator);
    const float sr = this->getSampleRate();
    const int capacity = int(VLX_TRIGGER_DELAY_MAX_MS * sr / 1000.0f) + 1;
    for (int c = 0; c < 2; ++c) {
        audioDelay[c].allocate(capacity);
        detectorDelay[c].allocate(capacity);
    }
    // The trigger delay restarts the lines, so it has to follow their allocation above.
    this->resend(VLX_PARAM_SENSITIVITY);
    this->resend(VLX_PARAM_SWELL_ATTACK);
    this->resend(VLX_PARAM_TRIGGER_DELAY);
    triggerDecay = T(std::pow(double(0.9999f), 44100.0 / double(sr)));
    for (int c = 0; c < 2; ++c) {
        triggerLevel[c] = 1;
        gain[c] = 1;
        gainStep[c] = 1;
        // The mix rests at a small value instead of 0, because a product starting from 0 could
        // never rise.
        modMix[c] = T(0.0001f);
        modMixStep[c] = 1;
    }
    // Q stays at the filters' constructed 1.0.
    for (auto* f : {&detectorHighPass, &slopeHighPass}) {
        f->setSamplerate(T(sr));
        f->setFreq(T(f == &detectorHighPass ? 100 : 50));
        f->setType(GENFILTER_HP);
    }
    differentiator.reset(T(sr), T(220), T(8000));
    modFilter.samplerate = T(sr);
    // The record brings the colouring gain with it, which is why that knob is not among those
    // resent above.
    modFilter.setAsPageOffers(&this->preset.modulationFilter);
    // A window of 100 ms holds the peaks, so the swings of a steady low note do not look like new
    // attacks.
    for (auto& m : envelopeMax) m.allocate(int(sr / 10.0f));
    // About 0.031, near -30 dB, measured after the input gain: a sensitivity of 6 multiplies by 7,
    // so a high-passed peak of about 0.0045 is enough.
    triggerThreshold = T(std::exp(double(-30.0f / 8.656f)));
}

template <typename T, int k>
void fx_auto_swell<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    if (channelCount > 2) channelCount = 2;
    for (int c = 0; c < channelCount; ++c) {
        T* s = channels[c].data();
        for (int i = 0; i < count; ++i) {
            const T u = detectorDelay[c].process(detectorHighPass.inline_process_2nd_denorm(s[i], c));
            T x = audioDelay[c].process(s[i]);
            const T e = envelopeMax[c].push(std::fabs(u * inputGain));
            const T h = slopeHighPass.inline_process_2nd_denorm(differentiator.differentiate(e, c), c);
            // Each firing doubles the level the next one must beat. A slope h held at 0.025 gives
            // 5 and fires at levels 1, about 2 and about 4, then is held off at about 8 until the
            // decay brings the level down again.
            if (e > triggerThreshold && T(200) * h > triggerLevel[c]) {
                triggerLevel[c] *= T(2);
                modMixStep[c] = modMixRise;
                gainStep[c] = duckFactor;
            }
            triggerLevel[c] = std::max(T(1), triggerLevel[c] * triggerDecay);

            const T g = gain[c] * gainStep[c];
            // The step's side of 1 tells the phase: below 1 ducking, above 1 swelling, exactly 1
            // at rest. A new attack during a swell ducks from the gain reached so far, so the
            // level does not jump.
            if (gainStep[c] < T(1) && g < T(0.001f))
                gainStep[c] = swellFactor;
            else if (gainStep[c] > T(1) && g > T(1))
                gainStep[c] = 1;
            gain[c] = std::min(T(1), std::max(T(0.001f), g));
            x *= gain[c];

            const T f = modFilter.inline_process_2nd_denorm(x, c);
            const T m = modMix[c] * modMixStep[c];
            modMix[c] = m;
            // The mix runs the opposite way to the gain, first up to 1, then down to its resting
            // value, where a step of 1 holds it.
            if (modMixStep[c] > T(1) && m > T(1))
                modMixStep[c] = modMixDecay;
            else if (modMixStep[c] < T(1) && m < T(0.0001f))
                modMixStep[c] = 1;
            s[i] = x * (T(1) - m) + f * m;
        }
    }
}

// The band gain is the Modulation knob: the page locks it.
template <typename T, int k>
int fx_auto_swell<T, k>::setupTweakableList(tweakModuleDialog* d) {
    d->addTweak(&this->preset.modulationFilter, &modFilter, 1, "Modulation filter", 2);
    d->currentColumn++;
    return 1;
}

template <typename T, int k>
qwxModulePanel* fx_auto_swell<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) fx_auto_swell_gui(editor, this, this->engine, position);
}

void fx_auto_swell_register(qwxModuleCoreList& registry) { vlxRegisterModule<fx_auto_swell>(registry); }

// The member definitions live in this source file, so another pair of arguments needs its own line
// here and in the header.
template class fx_auto_swell<float, 0>;
template class fx_auto_swell<double, 1>;
