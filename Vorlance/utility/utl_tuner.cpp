/*
 * Measures the pitch of the first channel in two stages and hands note, cents and strength to the
 * panel through the parameter calls. processSamples filters each sample and fills capture; a full
 * capture goes to estimateFrequency, which retunes the band pass, while each band-passed sample
 * goes to track, which times rising zero crossings. OnPrepare has to run first, as it sets up the
 * filters and restarts the crossing state. A new reference rebuilds the note table that the next
 * accepted crossing is looked up in.
 */
#include "Vorlance/utility/utl_tuner.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "Vorlance/utility/TunerPanels.h"
#include "filters/qwxFlush.h"

double vlxTunerReference(double hz) {
    // The clamp below would let NaN through, because its comparisons with NaN are false.
    if (!std::isfinite(hz)) return VLX_TUNER_A_DEFAULT;
    return std::min(std::max(hz, VLX_TUNER_A_MIN), VLX_TUNER_A_MAX);
}

void vlxTunerTable(double referenceA, VLX_TUNER_NOTE* table) {
    static const char* const kSteps[12] = {"A %d",  "A# %d", "B %d",  "C %d",  "C# %d", "D %d",
                                           "D# %d", "E %d",  "F %d",  "F# %d", "G %d",  "G# %d"};
    const double r = std::pow(2.0, 1.0 / 12.0);
    // A sixteenth of the reference is four octaves down: 440 gives 27.5 Hz for entry 0, and entry
    // 48 is 440 again, named "A 4".
    const double base = referenceA * 0.0625;
    for (int u = 0; u < 8; ++u)
        for (int s = 0; s < 12; ++s) {
            VLX_TUNER_NOTE& n = table[12 * u + s];
            n.frequency = base * std::pow(r, double(12 * u + s));
            std::snprintf(n.name, sizeof n.name, kSteps[s], u);
        }
}

int vlxTunerNearest(const VLX_TUNER_NOTE* table, double hz, double& cents) {
    int n = 0;
    while (n < VLX_TUNER_NOTES - 1 && table[n].frequency < hz) ++n;
    if (n > 0 && !(std::fabs(table[n - 1].frequency - hz) > std::fabs(table[n].frequency - hz))) --n;
    const double f = table[n].frequency;
    // Larger over smaller keeps the logarithm from going negative; the sign is added below. hz
    // must be above zero, which the lower bound in track ensures.
    const double c = 1200.0 * std::log(std::max(hz, f) / std::min(hz, f)) / std::log(2.0);
    cents = hz >= f ? c : -c;
    return n;
}

template <typename T, int k>
utl_tuner<T, k>::utl_tuner(qwxcGenericNative<T, k>* owner)
    : Base(owner), window(VLX_TUNER_FFT, qwxcWindowFunction<float, 0>::Hann, 1.0f), fft(new qwxcRealFFT<T>(VLX_TUNER_FFT)) {
    capture.enlarge(VLX_TUNER_FFT);
    spectrum.enlarge(VLX_TUNER_FFT);
    this->OnSetPreset(nullptr, 0);
    vlxTunerTable(VLX_TUNER_A_DEFAULT, notes);
}

template <typename T, int k>
void utl_tuner<T, k>::writeDefaults() {
    this->preset.referenceA = VLX_TUNER_A_DEFAULT;
    this->preset.silence = false;
}

template <typename T, int k>
void utl_tuner<T, k>::applyParam(int id, float value) {
    if (id == VLX_PARAM_TUNER_SILENCE) silent = value != 0.0f;
}

template <typename T, int k>
void utl_tuner<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    const double a = vlxTunerReference(double(this->preset.referenceA));
    this->preset.referenceA = a;
    vlxTunerTable(a, notes);
    coarse = 10;
    lastCrossing = -1.0;
    // Starting positive, a negative sample has to come before a first crossing can count.
    previousBand = 1;
    smoothed = 80;
    sampleCounter = 0;
    captureIndex = 0;
    const T sr = T(this->getSampleRate());
    this->rebuild(bandPass, lowPass, highPass);
    // Stays at 10 Hz until an estimate above 35 Hz retunes it.
    bandPass.setupBP(sr, T(10), T(5));
    lowPass.setupLP(sr, T(600), T(0.7));
    highPass.setupHP(sr, T(35), T(0.7));
    this->paramToCore(VLX_PARAM_TUNER_SILENCE, bool(this->preset.silence));
}

template <typename T, int k>
void utl_tuner<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    // Without a panel nobody reads the tuner: the signal passes untouched.
    if (!this->panel || channelCount <= 0 || !fft || !fft->ok()) return;
    for (int c = 0; c < channelCount && c < 2; ++c) {
        T* x = channels[c].data();
        for (int j = 0; j < count; ++j) {
            const T a = lowPass.inline_process_2nd_denorm(x[j], c);
            const T b = highPass.inline_process_2nd_denorm(a, c);
            if (c == 0) {
                capture.data()[captureIndex++] = b;
                // The call sets captureIndex back to 0; without that the next sample would be
                // written past the buffer.
                if (captureIndex >= VLX_TUNER_FFT) estimateFrequency();
            }
            const T y = bandPass.inline_process_2nd_denorm(b, c);
            if (c == 0) track(y);
            // The sample has been analysed by now, so tuning goes on while muted.
            if (silent) x[j] = 0;
        }
    }
}

template <typename T, int k>
void utl_tuner<T, k>::track(T y) {
    const T p = previousBand;
    if (y > 0 && p < 0) {
        // Places the crossing between two samples by a straight line: p = -0.25 and y = 0.75 add
        // 0.25. The true crossing lies one sample earlier, but that offset cancels when two
        // crossings are subtracted.
        const double t = sampleCounter + double(-p / (y - p));
        if (lastCrossing >= 0) {
            const double period = t - lastCrossing > 1.0 ? t - lastCrossing : 1.0;
            // Each period moves the value by a tenth: from 80, a period worth 110 Hz gives 83.
            const T candidate = T(0.9) * smoothed + T(0.1) * T(double(this->getSampleRate()) / period);
            // A candidate out of range is dropped and smoothed stays, so a stray crossing can't
            // drag the reading away: 440 with a raw 5000 would give 896.
            if (candidate >= T(35) && candidate <= T(800)) {
                smoothed = candidate;
                double c = 0;
                noteIndex = vlxTunerNearest(notes, double(candidate), c);
                cents = T(c);
            }
        }
        // Moves on even after a rejected candidate, so the next period spans one cycle only.
        lastCrossing = t;
    }
    previousBand = y;
    sampleCounter += 1.0;
}

template <typename T, int k>
void utl_tuner<T, k>::estimateFrequency() {
    const int N = VLX_TUNER_FFT, H = N / 2;
    T* in = capture.data();
    const float* w = window.coefficients.data();
    for (int i = 0; i < N; ++i) in[i] *= T(w[i]);
    T* s = spectrum.data();
    fft->forward(in, s);
    // Real parts lie at 0 to H and the imaginary part of bin j at H + j; the two end bins have no
    // imaginary part.
    auto magnitude = [&](int j) -> T {
        if (j <= 0) return std::fabs(s[0]);
        if (j >= H) return std::fabs(s[H]);
        return std::sqrt(s[j] * s[j] + s[H + j] * s[H + j]);
    };
    auto weighted = [&](int j) -> T { return j == 0 ? s[0] : magnitude(j) / T(j); };
    int limit = H, first = 0, result = 0;
    for (int pass = 0;; ++pass) {
        int peak = 0;
        T m = 0;
        for (int j = 1; j < limit; ++j) {
            const T v = weighted(j);
            if (v > m) {
                m = v;
                peak = j;
            }
        }
        if (pass == 0) first = peak;
        // The peak counts only if it is over 16 times the weighted value at half its index;
        // otherwise a lower pitch is sought below three quarters of it. A peak at 82 that fails
        // leaves bins 1 to 60. After four failed passes the first peak is taken; silence ends with
        // bin 0.
        if (m > T(16) * weighted(peak / 2)) {
            result = peak;
            break;
        }
        limit = int(0.75 * peak);
        if (pass == 3) {
            result = first;
            break;
        }
    }
    const T sr = T(this->getSampleRate());
    // Bin times sample rate over 16384: bin 41 at 44100 Hz is about 110.4 Hz.
    coarse = T(result) * (T(1) / T(8192)) * sr * T(0.5);
    const T A = magnitude(result), B = magnitude(result / 2);
    strength = (B <= 0 || A <= 0) ? T(0) : T(std::log(1.0 + double(A / B)));
    if (coarse > T(35)) bandPass.setFreq(coarse);
    captureIndex = 0;
}

template <typename T, int k>
int utl_tuner<T, k>::OnParamToCore(int id, float f, int i, bool b) {
    switch (id) {
        case VLX_PARAM_TUNER_REFERENCE:
            this->preset.referenceA = vlxTunerReference(double(f));
            vlxTunerTable(double(this->preset.referenceA), notes);
            return 1;
        case VLX_PARAM_TUNER_NOISE: noiseRequested = true; return 1;
        case VLX_PARAM_TUNER_SELECT:
            // Only a note of the table can be named.
            selectedNote = (i >= 0 && i < VLX_TUNER_NOTES) ? i : -1;
            return 0;
        case VLX_PARAM_TUNER_CENTS:
        case VLX_PARAM_TUNER_NOTE:
        case VLX_PARAM_TUNER_STRENGTH: return 0;
        default: return Base::OnParamToCore(id, f, i, b);
    }
}

template <typename T, int k>
int utl_tuner<T, k>::OnParamFromCore(int id, float& f, int& i, bool& b) {
    switch (id) {
        case VLX_PARAM_TUNER_NOTE: i = noteIndex; return 0;
        case VLX_PARAM_TUNER_CENTS: f = float(cents); return 0;
        case VLX_PARAM_TUNER_REFERENCE: f = float(vlxTunerReference(double(this->preset.referenceA))); return 0;
        case VLX_PARAM_TUNER_STRENGTH: f = qwxfield::sanitizeSilently(float(strength)); return 0;
        case VLX_PARAM_TUNER_NOISE: b = false; return 1;
        case VLX_PARAM_TUNER_SELECT: return 0;
        default: return Base::OnParamFromCore(id, f, i, b);
    }
}

template <typename T, int k>
int utl_tuner<T, k>::OnParamFromCore(int id, wxString& text) {
    if (id == VLX_PARAM_TUNER_NAME) {
        text = selectedNote >= 0 ? wxString::FromAscii(notes[selectedNote].name) : wxString();
        // Reading the name uses up the selection, so a second read without a new select gives
        // empty text.
        selectedNote = -1;
    }
    return 0;
}

template <typename T, int k>
qwxModulePanel* utl_tuner<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) utl_tuner_gui(editor, this, this->engine, position);
}

void utl_tuner_register(qwxModuleCoreList& registry) { vlxRegisterModule<utl_tuner>(registry); }

template class utl_tuner<float, 0>;
template class utl_tuner<double, 1>;
