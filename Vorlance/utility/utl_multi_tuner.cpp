/*
 * Measures how far each of six strings is from its target note, all from one spectrum.
 * processSamples filters and decimates the first channel into history, and when that is full
 * analyse windows it, transforms it and searches a narrow band around each target. The results
 * wait in centsReading and levelReading until OnParamFromCore is asked for them. Targets come from
 * noteTable, which has to be rebuilt whenever the reference pitch changes.
 */
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "Vorlance/utility/TunerPanels.h"
#include "Vorlance/utility/utl_tuner.h"

namespace {

// Indices into noteTable, one per semitone: 19 to 24 is the fourth from E to A.
const int kDefaultStrings[6] = {19, 24, 29, 34, 38, 43};  // E A D G B E, standard tuning
// A factor of 1.02 either way is about 34 cents, the reach of the search around a target.
const float kWindowFactor = 1.02f, kLevelFactor = 0.66f;

}  // namespace

template <typename T, int k>
utl_multi_tuner<T, k>::utl_multi_tuner(qwxcGenericNative<T, k>* owner)
    : Base(owner),
      fft(new qwxcRealFFT<T>(VLX_MULTI_FFT)),
      analysisWindow(VLX_MULTI_FFT, qwxcWindowFunction<float, 0>::Hann, 1.0f) {
    for (auto* b : {&history, &windowedBlock, &spectrum}) b->enlarge(VLX_MULTI_FFT + 10);
    this->OnSetPreset(nullptr, 0);
    // Comes after OnSetPreset because the table is computed from preset.referenceA.
    buildTable();
}

template <typename T, int k>
void utl_multi_tuner<T, k>::writeDefaults() {
    PRESET_UTL_MULTI_TUNER& p = this->preset;
    p.silence = false;
    p.referenceA = VLX_TUNER_A_DEFAULT;
    for (int i = 0; i < 6; ++i) p.stringNote[i] = kDefaultStrings[i];
}

// Fills the note frequencies from the reference, then sets up the extra entry for an unused
// string. Its frequency of 0 makes analyse skip that string.
template <typename T, int k>
void utl_multi_tuner<T, k>::buildTable() {
    vlxTunerTable(vlxTunerReference(double(this->preset.referenceA)), noteTable);
    noteTable[VLX_MULTI_EMPTY_NOTE].frequency = 0.0;
    std::snprintf(noteTable[VLX_MULTI_EMPTY_NOTE].name, sizeof noteTable[0].name, "-");
}

template <typename T, int k>
void utl_multi_tuner<T, k>::applyParam(int id, float value) {
    if (id == VLX_PARAM_TUNER_SILENCE) silenceOn = value != 0.0f;
}

template <typename T, int k>
void utl_multi_tuner<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->preset.referenceA = vlxTunerReference(double(this->preset.referenceA));
    buildTable();
    historyCount = 0;
    for (int i = 0; i < 6; ++i) centsReading[i] = levelReading[i] = 0;
    const float fs = this->getSampleRate();
    this->rebuild(inputLowPass, inputHighPass, decimationLowPass);
    inputLowPass.setupLP(T(fs), T(600), T(0.7));
    inputHighPass.setupHP(T(fs), T(80), T(0.7));
    // Keeps the reduced rate at 5000 Hz or more when the input rate allows: 44100 / 5000 is 8.82,
    // so 8, giving 5512.5 Hz. The 2500 Hz low-pass then stays below half that rate. The lower
    // limit of 1 avoids a division by zero in hop.
    decimation = std::max(1, int(std::floor(fs / 5000.0f)));
    decimationLowPass.setupLP(T(fs), T(2500), T(0.7));
    decimationCountdown = decimation;
    // Counted in decimated samples, so a new analysis follows after roughly VLX_MULTI_FFT / 4
    // input samples whatever the decimation.
    hop = (VLX_MULTI_FFT / decimation) / 4;
    this->paramToCore(VLX_PARAM_TUNER_SILENCE, bool(this->preset.silence));
}

template <typename T, int k>
void utl_multi_tuner<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    // Without a panel nobody reads the tuner: the signal passes untouched.
    if (!this->panel || channelCount <= 0 || !fft || !fft->ok()) return;
    for (int c = 0; c < channelCount; ++c) {
        T* x = channels[c].data();
        for (int j = 0; j < count; ++j) {
            // Only the first channel is analysed, but muting below applies to every channel.
            if (c == 0) {
                T y = inputLowPass.inline_process_2nd_denorm(x[j], 0);
                y = inputHighPass.inline_process_2nd_denorm(y, 0);
                y = decimationLowPass.inline_process_2nd_denorm(y, 0);
                // The filters run on every sample and one result in each group of decimation is
                // kept; filtering after dropping samples would be too late to prevent aliasing.
                if (--decimationCountdown <= 0) {
                    decimationCountdown = decimation;
                    history.data()[historyCount++] = y;
                    if (historyCount >= VLX_MULTI_FFT) analyse();
                }
            }
            // Done after the sample has been read, so the tuner still hears what it mutes.
            if (silenceOn) x[j] = 0;
        }
    }
}

// Expects a full history. For each string it finds the centre of mass of the magnitudes near the
// target and turns that fractional bin into cents and a clarity ratio.
template <typename T, int k>
void utl_multi_tuner<T, k>::analyse() {
    const int N = VLX_MULTI_FFT, H = N / 2;
    const float r = this->getSampleRate() / float(decimation);
    const float* w = analysisWindow.coefficients.data();
    T* in = windowedBlock.data();
    for (int i = 0; i < N; ++i) in[i] = history.data()[i] * T(w[i]);
    T* m = spectrum.data();
    fft->forward(in, m);
    // Real parts lie at j and imaginary parts at H + j. Writing into the lower half is safe in
    // place because no imaginary part is overwritten.
    for (int j = 1; j < H; ++j) m[j] = std::sqrt(m[j] * m[j] + m[H + j] * m[H + j]);
    for (int i = 0; i < 6; ++i) {
        const int note = std::min(std::max(int(int32_t(this->preset.stringNote[i])), 0), int(VLX_MULTI_EMPTY_NOTE));
        const double t = noteTable[note].frequency;
        // The band is placed around the whole-Hz part, while the cents are taken against the full
        // t. For 82.4 Hz at r = 5512.5 the bins run from 119 to 125.
        const float tInt = float(int(t));
        // The window around the target, held inside the magnitude bins.
        int lo = int(std::floor(double(tInt / kWindowFactor * 8192.0f / r)));
        int hi = int(std::ceil(double(tInt * kWindowFactor * 8192.0f / r)));
        lo = std::min(std::max(lo, 1), int(VLX_MULTI_BINS));
        hi = std::min(std::max(hi, 1), int(VLX_MULTI_BINS));
        // The weighted mean resolves finer than one bin: magnitudes 1 and 3 at bins 122 and 123
        // give 491 / 4 = 122.75.
        T S = 0, W = 0;
        for (int b = lo; b <= hi; ++b) {
            S += m[b];
            W += T(b) * m[b];
        }
        // Written as !(S > 0) so that a NaN sum is rejected too. t is 0 for the empty note.
        if (!(S > 0) || t <= 0) {
            // No energy near the target: no reading, rather than the strongest one.
            centsReading[i] = 0;
            levelReading[i] = 0;
            continue;
        }
        const T g = W / S;
        // Two comparison bins well outside the peak: g = 122.75 gives 81 and 185.
        const int a = std::max(1, int(std::floor(double(kLevelFactor * float(g)))));
        const int b = std::min(int(VLX_MULTI_BINS), int(std::floor(double(float(g) / kLevelFactor))));
        const T d = m[a] + m[b];
        // Peak against its surroundings: a flat spectrum gives 0.5 and a clear tone far more. 1000
        // replaces a division by zero.
        levelReading[i] = d != 0 ? m[int(g)] / d : T(1000);
        const float f = float(g) * r * (1.0f / 8192.0f);
        // Larger over smaller keeps the logarithm at or above 0, and the sign is added afterwards.
        // Bin 122.75 is 82.6 Hz, about 4 cents above 82.4.
        const float ratio = std::max(float(t), f) / std::min(float(t), f);
        const double magnitude = 1200.0 * double(std::log(ratio)) / std::log(2.0);
        centsReading[i] = T(double(f) > t ? magnitude : double(f) < t ? -magnitude : 0.0);
    }
    // Drops the oldest hop samples and keeps the rest for the next, overlapping analysis. The
    // ranges overlap, hence memmove.
    std::memmove(history.data(), history.data() + hop, sizeof(T) * size_t(N - hop));
    historyCount -= hop;
}

template <typename T, int k>
int utl_multi_tuner<T, k>::OnParamToCore(int id, float f, int i, bool b) {
    switch (id) {
        case VLX_PARAM_TUNER_REFERENCE:
            this->preset.referenceA = vlxTunerReference(double(f));
            // Without this the targets would still follow the old reference.
            buildTable();
            return 1;
        case VLX_PARAM_TUNER_NOISE: return 0;
        default: break;
    }
    // Cents ids are two apart and level ids one apart, so the third string has offsets 4 and 2.
    for (int s = 0; s < 6; ++s)
        if (id == VLX_PARAM_STRING_CENTS_1 + 2 * s || id == VLX_PARAM_STRING_LEVEL_1 + s) return 0;  // readings
    return Base::OnParamToCore(id, f, i, b);
}

template <typename T, int k>
int utl_multi_tuner<T, k>::OnParamFromCore(int id, float& f, int& i, bool& b) {
    switch (id) {
        case VLX_PARAM_TUNER_REFERENCE: f = float(vlxTunerReference(double(this->preset.referenceA))); return 0;
        case VLX_PARAM_TUNER_NOISE: b = false; return 1;
        default: break;
    }
    for (int s = 0; s < 6; ++s) {
        if (id == VLX_PARAM_STRING_CENTS_1 + 2 * s) {
            f = float(centsReading[s]);
            return 0;
        }
        if (id == VLX_PARAM_STRING_LEVEL_1 + s) {
            f = float(levelReading[s]);
            return 0;
        }
    }
    return Base::OnParamFromCore(id, f, i, b);
}

template <typename T, int k>
int utl_multi_tuner<T, k>::OnParamFromCore(int id, wxString& text) {
    for (int s = 0; s < 6; ++s)
        if (id == VLX_PARAM_STRING_NOTE_1 + 2 * s) {
            // A negative note is read as 0 and one beyond the table as the empty note, the same
            // clamp as in analyse.
            const int note = std::min(std::max(int(int32_t(this->preset.stringNote[s])), 0), int(VLX_MULTI_EMPTY_NOTE));
            text = wxString::FromAscii(noteTable[note].name);
        }
    return 0;
}

template <typename T, int k>
qwxModulePanel* utl_multi_tuner<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) utl_multi_tuner_gui(editor, this, this->engine, position);
}

void utl_multi_tuner_register(qwxModuleCoreList& registry) { vlxRegisterModule<utl_multi_tuner>(registry); }

template class utl_multi_tuner<float, 0>;
template class utl_multi_tuner<double, 1>;
