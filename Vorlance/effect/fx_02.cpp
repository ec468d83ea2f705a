#include "Vorlance/effect/fx_02.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "Vorlance/effect/DelayPanels.h"
#include "qwxModeling/tweakPages.h"
#include "qwxStorage/qwxMath.h"

template <typename T, int k>
fx_02<T, k>::fx_02(qwxcGenericNative<T, k>* owner) : Base(owner) {
    this->OnSetPreset(nullptr, 0);
}

template <typename T, int k>
void fx_02<T, k>::writeDefaults() {
    PRESET_FX_02& p = this->preset;
    p.length = 600.0f;
    p.wet = 5.0f;
    p.predelay = 25.0f;
    vlxSetFilter(p.character[0], GENFILTER_LS, 340.0f, 6.0f, 0.7f);
    vlxSetFilter(p.character[1], GENFILTER_EQ, 1300.0f, -6.0f, 0.5f);
    vlxSetFilter(p.character[2], GENFILTER_LP, 3500.0f, 0.0f, 0.5f);
    p.echoFeedback = 7.0f;
    p.echoAmount = -18.0f;
    p.echoTime = 370.0f;
    vlxSetFilter(p.echoFilter, GENFILTER_LP, 2100.0f, 0.0f, 0.7f);
}

namespace {

// The loudest the loop filter's section gets at any frequency: on a log grid from
// 1 Hz to half the rate, refined around the loudest point of the grid.
template <typename T, int k>
double sectionPeak(const qwxcGenfilter<T, k>& f, double rate) {
    const auto gainAt = [&f](double w) {
        const std::complex<double> z = std::polar(1.0, -w);
        const std::complex<double> n = double(f.nb0) + z * (double(f.nb1) + z * double(f.nb2));
        const std::complex<double> d = 1.0 + z * (double(f.na1) + z * double(f.na2));
        return std::abs(n / d);
    };
    constexpr int kPoints = 1024;
    const double top = QWX_PI, bottom = QWX_TWO_PI / rate, step = std::log(top / bottom) / (kPoints - 1);
    double peak = gainAt(0), best = 0;
    for (int i = 0; i < kPoints; ++i) {
        const double w = bottom * std::exp(step * i);
        const double g = gainAt(w);
        if (g > peak) peak = g, best = w;
    }
    if (best > 0) {
        double lo = best * std::exp(-step), hi = std::min(top, best * std::exp(step));
        for (int i = 0; i < 40; ++i) {
            const double a = lo + (hi - lo) * 0.382, b = lo + (hi - lo) * 0.618;
            if (gainAt(a) > gainAt(b)) hi = b;
            else lo = a;
        }
        peak = std::max(peak, gainAt(0.5 * (lo + hi)));
    }
    return std::isfinite(peak) ? peak : HUGE_VAL;
}

// How far the loop may reach above 1 and still run the knob's gain: the filter's
// rounding lies well below it (single-precision coefficients lift a flat low pass
// at 2 kHz up to 1e-5 above 1, one at 100 Hz some 2e-4; the search in double adds
// 1e-13), the loudest gain of a resonant filter well above (a Q of 1 peaks at 1.155).
constexpr double kLoopRounding = 1e-3;

}  // namespace

// The echo knob's gain, held where the loop through its filter would gain: a
// resonant filter would otherwise send the echo to infinity.
template <typename T, int k>
T fx_02<T, k>::echoFeedback(float knob) const {
    const float g = qwxLimit(0.1f * knob, -1.0f, 1.0f);
    if (std::fabs(g) * echoLoopPeak <= 1.0 + kLoopRounding) return T(g);
    return T(std::copysign(0.99 / echoLoopPeak, double(g)));
}

template <typename T, int k>
void fx_02<T, k>::applyParam(int id, float v) {
    if (this->applyReverbParam(id, v)) return;
    switch (id) {
        case VLX_PARAM_ECHO_TIME: {
            // A new time clears the echo; its lines already hold the longest time.
            const int n = vlxMsToSamples(std::fabs(v), VLX_ECHO_MAX_MS, this->getSampleRate());
            for (auto& line : echoLines) line.restart(n);
            break;
        }
        case VLX_PARAM_MOD_FEEDBACK: echoFeedbackGain = echoFeedback(v); break;
        case VLX_PARAM_ECHO_AMOUNT: echoAmountGain = T(qwxDbToGain(v)); break;
        default: break;
    }
}

template <typename T, int k>
void fx_02<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuildReverb();
    this->rebuild(echoLoopFilter);
    PRESET_FX_02& p = this->preset;
    const float rate = this->getSampleRate();
    echoAmountGain = T(qwxDbToGain(float(p.echoAmount)));
    this->prepareReverb(p, rate);
    echoLoopFilter.samplerate = T(rate);
    // The filter's Q as its tweak page offers it: beyond, the loop rings without end.
    GENFILTER_SET loopFilter = p.echoFilter;
    loopFilter.Q = qwxLimit(float(loopFilter.Q), 0.1f, 10.0f);
    echoLoopFilter.set(&loopFilter);
    echoLoopPeak = sectionPeak(echoLoopFilter, rate);
    echoFeedbackGain = echoFeedback(float(p.echoFeedback));
    const int echoCapacity = vlxMsToSamples(VLX_ECHO_MAX_MS, VLX_ECHO_MAX_MS, rate);
    const int echo = vlxMsToSamples(std::fabs(float(p.echoTime)), VLX_ECHO_MAX_MS, rate);
    for (int m = 0; m < 2; ++m) {
        echoState[m] = 0;
        echoLines[m].allocate(echoCapacity);
        echoLines[m].restart(echo);
    }
    this->resend(VLX_PARAM_REVERB_LENGTH);
}

template <typename T, int k>
void fx_02<T, k>::OnUnprepare() {
    Base::OnUnprepare();
    for (auto& line : echoLines) line.release();
}

// With two channels, the echo loops' filters and the character filters run the
// channels side by side.
template <typename T, int k>
void fx_02<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    if (!this->linesReady) return;
    if (channelCount > 2) channelCount = 2;
    T r[2][VLX_REVERB_PIECE];
    qwxcGenfilter<T, k>* const character[3] = {&this->characterFilters[0], &this->characterFilters[1],
                                               &this->characterFilters[2]};
    for (int at = 0; at < count; at += VLX_REVERB_PIECE) {
        const int n = std::min(int(VLX_REVERB_PIECE), count - at);
        if (channelCount == 2) {
            T* x0 = channels[0].data() + at;
            T* x1 = channels[1].data() + at;
            qwxcFilterLanes<T> loop;
            loop.load(0, echoLoopFilter, 0);
            loop.load(1, echoLoopFilter, 1);
            T s0 = echoState[0], s1 = echoState[1];
            for (int i = 0; i < n; ++i) {
                const typename qwxcFilterLanes<T>::V y = {echoLines[0].process(x0[i] + s0),
                                                          echoLines[1].process(x1[i] + s1)};
                const typename qwxcFilterLanes<T>::V f = loop(y);
                r[0][i] = s0 * echoAmountGain + this->predelayLines[0].process(x0[i]);
                r[1][i] = s1 * echoAmountGain + this->predelayLines[1].process(x1[i]);
                s0 = echoFeedbackGain * f[0];
                s1 = echoFeedbackGain * f[1];
            }
            echoState[0] = s0;
            echoState[1] = s1;
            loop.put(0, echoLoopFilter, 0);
            loop.put(1, echoLoopFilter, 1);
        } else {
            T* x = channels[0].data() + at;
            for (int i = 0; i < n; ++i) {
                const T s = echoState[0];
                const T y = echoLines[0].process(x[i] + s);
                echoState[0] = echoFeedbackGain * echoLoopFilter.inline_process_2nd_denorm(y, 0);
                r[0][i] = s * echoAmountGain + this->predelayLines[0].process(x[i]);
            }
        }
        if (channelCount == 2) {
            vlxShortReverbBoth(this->lines, r[0], r[1], n);
            vlxFiltersBothChannels(character, r[0], r[1], n);
        } else {
            vlxShortReverb(this->lines[0], r[0], n);
            vlxThreeFilters(this->characterFilters, r[0], n, 0);
        }
        for (int c = 0; c < channelCount; ++c) {
            T* x = channels[c].data() + at;
            for (int i = 0; i < n; ++i) x[i] = x[i] * this->dryGain + r[c][i] * this->wetGain;
        }
    }
}

template <typename T, int k>
qwxModulePanel* fx_02<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) fx_02_gui(editor, this, this->engine, position);
}

void fx_02_register(qwxModuleCoreList& registry) { vlxRegisterModule<fx_02>(registry); }

template class fx_02<float, 0>;
template class fx_02<double, 1>;
