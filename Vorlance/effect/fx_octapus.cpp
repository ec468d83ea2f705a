/*
 * Derives a square wave at half the input's pitch and mixes it with the dry signal. Each sample is
 * band-limited, stored for the next spectrum and passed through a band pass whose rising zero
 * crossings clock a divider. Whenever 8192 samples are collected, estimateFrequency retunes that
 * band pass, so the spectrum only steers the tracking while the crossings set the actual pitch.
 * Tracking state is kept per channel, and OnPrepare must reset it and set up the filters before
 * processing.
 */
#include "Vorlance/effect/fx_octapus.h"

#include <cmath>

#include "Vorlance/effect/FilterFxPanels.h"
#include "qwxStorage/qwxMath.h"

template <typename T, int k>
fx_octapus<T, k>::fx_octapus(qwxcGenericNative<T, k>* owner) : Base(owner) {
    // Sized once here because processSamples and estimateFrequency index up to N without checking
    // or growing the buffers.
    captureBuffer[0].enlarge(N);
    captureBuffer[1].enlarge(N);
    spectrum.enlarge(N);
    this->OnSetPreset(nullptr, 0);
}

template <typename T, int k>
void fx_octapus<T, k>::writeDefaults() {
    PRESET_FX_OCTAPUS& p = this->preset;
    p.dbOriginal = -3.0f;
    p.db1 = -3.0f;
    p.freq = 150.0f;
    p.q = 0.7f;
}

template <typename T, int k>
void fx_octapus<T, k>::applyParam(int id, float v) {
    switch (id) {
        case VLX_PARAM_OCTAVE_LEVEL: octaveGain = T(qwxDbToGain(v)); break;
        case VLX_PARAM_DRY_LEVEL: dryGain = T(qwxDbToGain(v)); break;
        case VLX_PARAM_WAH_FROM_FREQ: outputFilter.setFreq(T(v)); break;
        case VLX_PARAM_WAH_FROM_Q: outputFilter.setQ(T(v)); break;
        default: break;
    }
}

template <typename T, int k>
void fx_octapus<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(preLowPass, preHighPass, trackFilter[0], trackFilter[1], outputFilter);
    const T sr = T(this->getSampleRate());
    for (int c = 0; c < 2; ++c) {
        // The band pass starts at 10 Hz and stays there until the first spectrum finds a frequency
        // above 50 Hz.
        trackedFrequency[c] = 10;
        // Negative means no crossing yet, so the first one only sets a reference and gives no
        // period.
        lastCrossing[c] = -1;
        // A positive start keeps the very first sample from counting as a rising crossing.
        previousBand[c] = 1;
        smoothedFrequency[c] = 80;
        captureIndex[c] = 0;
        dividerState[c] = false;
        sampleClock[c] = 0;
        runningPeak[c] = heldPeak[c] = squareLevel[c] = 0;
        sinceAccepted[c] = 0;
    }
    octaveGain = T(qwxDbToGain(float(this->preset.db1)));
    dryGain = T(qwxDbToGain(float(this->preset.dbOriginal)));
    for (int c = 0; c < 2; ++c) trackFilter[c].setupBP(sr, trackedFrequency[c], T(5));
    preLowPass.setupLP(sr, T(600), T(0.5f));
    preHighPass.setupHP(sr, T(80), T(0.5f));
    outputFilter.setupLP(sr, T(float(this->preset.freq)), T(float(this->preset.q)));
}

// The strongest bin of |X(k)| / k^2; a bin that is not 16 times its half is taken for
// a harmonic and the search goes on below three quarters of it, four passes at most.
template <typename T, int k>
void fx_octapus<T, k>::estimateFrequency(int c) {
    // Needs a full buffer. Restarting at 0 means successive spectra do not overlap: one estimate
    // per 8192 samples, about every 0.19 s at 44100 Hz. The window may therefore be applied in
    // place.
    captureIndex[c] = 0;
    T* x = captureBuffer[c].data();
    const float* w = analysisWindow.coefficients.data();
    for (int i = 0; i < N; ++i) x[i] *= T(w[i]);
    T* s = spectrum.data();
    fft.forward(x, s);
    for (int b = 1; b < N / 2; ++b) {
        // Real parts lie in the lower half and imaginary parts in the upper half, so magnitudes
        // can overwrite the lower half without destroying a value still to be read.
        const T re = s[b], im = s[N / 2 + b];
        s[b] = std::sqrt(re * re + im * im) / (T(b) * T(b));
    }
    int limit = N / 2, result = 0, first = 0;
    for (int pass = 0; pass < 4; ++pass) {
        int best = 0;
        T value = 0;
        for (int b = 1; b < limit; ++b)
            if (s[b] > value) {
                value = s[b];
                best = b;
            }
        if (pass == 0) first = best;
        // Because both bins are already divided by their squared index, a factor of 16 here means
        // 64 in plain magnitude for an even bin, about 36 dB above its half.
        if (value > T(16) * s[best / 2]) {
            result = best;
            break;
        }
        if (pass == 3) {
            // No pass was conclusive, so the strongest bin of the first pass is used.
            result = first;
            break;
        }
        // The limit is exclusive: a rejected bin 40 leaves bins 1 to 29 for the next pass.
        limit = int(0.75 * best);
        if (limit <= 1) limit = 1;
    }
    const T sr = T(this->getSampleRate());
    // One bin is the rate divided by 8192: at 44100 Hz, bin 20 is about 107.7 Hz.
    const T f = T(result) * T(1.0 / 4096.0) * sr * T(0.5);
    trackedFrequency[c] = f;
    // Silence yields bin 0, so the filter keeps its last tuning instead of moving to 0 Hz.
    if (f > T(50)) trackFilter[c].setFreq(f);
}

template <typename T, int k>
void fx_octapus<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    if (channelCount > 2) channelCount = 2;
    const T sr = T(this->getSampleRate());
    for (int c = 0; c < channelCount; ++c) {
        T* s = channels[c].data();
        T* capture = captureBuffer[c].data();
        for (int i = 0; i < count; ++i) {
            const T x = s[i];
            const T d = preHighPass.inline_process_2nd_denorm(preLowPass.inline_process_2nd_denorm(x, c), c);
            capture[captureIndex[c]] = d;
            if (++captureIndex[c] >= N) estimateFrequency(c);
            const T b = trackFilter[c].inline_process_2nd_denorm(d, c);
            if (b > T(0) && previousBand[c] < T(0)) {
                // Interpolates between the two samples: from -0.2 to 0.6 adds 0.25. Only
                // differences between such times are used.
                const double t = sampleClock[c] + double((T(0) - previousBand[c]) / (b - previousBand[c]));
                if (lastCrossing[c] >= 0) {
                    double p = t - lastCrossing[c];
                    if (p <= 1) p = 1;
                    // Averaged with the last accepted value: a period of 400 samples at 44100 Hz
                    // is 110.25 Hz, and with 80 it gives about 95 Hz. Rejected values do not enter
                    // the average.
                    const T f = (T(double(sr) / p) + smoothedFrequency[c]) * T(0.5f);
                    if (f >= T(60) && f <= T(600)) {
                        smoothedFrequency[c] = f;
                        sinceAccepted[c] = 0;
                        // One toggle per accepted crossing makes a full square cycle span two
                        // input cycles, so 110 Hz becomes 55 Hz.
                        dividerState[c] = !dividerState[c];
                        if (dividerState[c]) {
                            // The peak is renewed only on this half, so both halves have equal
                            // height and the wave stays centred on zero.
                            heldPeak[c] = runningPeak[c];
                            runningPeak[c] = 0;
                            squareLevel[c] = -heldPeak[c];
                        } else {
                            squareLevel[c] = heldPeak[c];
                        }
                    }
                }
                // Moves on even after a rejected period, so the next one is measured from the
                // nearest crossing.
                lastCrossing[c] = t;
            }
            // A note that has ended leaves no constant behind: the output filter smooths the step.
            if (++sinceAccepted[c] >= N) {
                squareLevel[c] = 0;
                // Holding the count at N keeps it from overflowing during long silence.
                sinceAccepted[c] = N;
            }
            runningPeak[c] = std::max(runningPeak[c], std::fabs(d));
            previousBand[c] = b;
            sampleClock[c] += 1;
            const T y = outputFilter.inline_process_2nd_denorm(squareLevel[c], c);
            s[i] = x * dryGain + y * octaveGain;
        }
    }
}

template <typename T, int k>
qwxModulePanel* fx_octapus<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) fx_octapus_gui(editor, this, this->engine, position);
}

void fx_octapus_register(qwxModuleCoreList& registry) { vlxRegisterModule<fx_octapus>(registry); }

template class fx_octapus<float, 0>;
template class fx_octapus<double, 1>;
