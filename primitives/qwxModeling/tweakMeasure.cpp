#include "qwxModeling/tweakMeasure.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "filters/qwxcWindowFunction.h"
#include "filters/qwxcZine.h"
#include "plot/qwxGraph.h"
#include "qwxAudioPlugin/Vw_miscCoreAccess.h"
#include "qwxModeling/realSpectrum.h"

float g_TweakFanalyzerAlinearity = 4.5f;

namespace {

const float kLowest = -std::numeric_limits<float>::max();
const float kPi = 3.1415927f;  // the test signals' pi; the phase steps use qwxcZine's

bool allocate(qwxSafeStorage<float>& s, int n) { return n <= 0 || (s.enlarge(n) && s.capacity() >= n); }

// The Hann window of the 8192-point analysis, or null when it cannot be built.
// Building it costs more than a whole run, so each thread keeps the one it made
// (the pages and the recorder run on the GUI thread).
qwxcWindowFunction<float, 0>* analysisWindow() {
    thread_local std::unique_ptr<qwxcWindowFunction<float, 0>> w;
    if (!w || w->size != tweakSpectrumSize)
        w.reset(new (std::nothrow) qwxcWindowFunction<float, 0>(tweakSpectrumSize, 1, 1.0f));
    return w && w->size == tweakSpectrumSize ? w.get() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- guards

tweakSkipGuard::tweakSkipGuard(Vw_miscCoreAccess* module) : m(module) {
    if (m) m->doSkipProcessing();
}

tweakSkipGuard::~tweakSkipGuard() {
    if (m) m->dontSkipProcessing();
}

tweakLockGuard::tweakLockGuard(Vw_miscCoreAccess* module) : m(module) {
    if (m) m->enterGUISection();
}

void tweakLockGuard::leave() {
    if (m) m->leaveGUISection();
    m = nullptr;
}

// ---------------------------------------------------------------- spectrum

bool tweakRealSpectrum(const float* samples, int n, float* re, float* im) {
    return qwxRealSpectrum(samples, n, re, im);
}

float tweakLevelOfMagnitude(float x) {
    if (!(x > 0.0f)) return kLowest;
    return float(double(std::log(x)) * 4.328 * 2.0);
}

// ---------------------------------------------------------------- the run

int tweakSettleBlocks(float rate) {
    const float seconds = 8.0f;
    const float r = rate > 0.0f && rate < 1e7f ? rate : 44100.0f;
    return std::max(1, int(r * seconds) / tweakSilentBlock);
}

bool tweakPushThrough(Vw_miscCoreAccess* module, float** channels, int channelCount, int count, int block) {
    if (!module || !channels || channelCount < 1 || channelCount > 2 || count < 0) return false;
    qwxSafeStorage<float> silent[2];
    for (int c = 0; c < channelCount; ++c)
        if (!allocate(silent[c], tweakSilentBlock)) return false;
    float* quiet[2] = {silent[0].data(), silent[1].data()};
    float mean[2] = {0.0f, 0.0f};
    auto pushSilence = [&] {
        for (int c = 0; c < channelCount; ++c) std::memset(quiet[c], 0, sizeof(float) * tweakSilentBlock);
        module->processSamples32bit(quiet, tweakSilentBlock, channelCount);
        // A steady offset is settled too: what counts is the distance from the
        // previous block's mean, so a slow drift does not pass for settled.
        float peak = 0.0f;
        for (int c = 0; c < channelCount; ++c) {
            double sum = 0.0;
            for (int i = 0; i < tweakSilentBlock; ++i) {
                sum += double(quiet[c][i]);
                peak = std::max(peak, std::fabs(quiet[c][i] - mean[c]));
            }
            mean[c] = float(sum / tweakSilentBlock);
        }
        return peak;
    };

    tweakLockGuard lock(module);
    // A freshly prepared amplifier takes seconds to reach its operating point; that
    // settling, many times louder than the test signal's answer at low frequencies,
    // would read as a hump in the response. Silence runs until the output is quiet.
    const int settleBlocks = tweakSettleBlocks(module->getSampleRate());
    for (int b = 0; b < settleBlocks; ++b) {
        const float peak = pushSilence();
        if (!(peak > tweakQuietPeak)) break;
    }
    if (count > 0) {
        const int step = block > 0 ? block : count;
        for (int at = 0; at < count; at += step) {
            float* part[2] = {channels[0] + at, channelCount == 2 ? channels[1] + at : nullptr};
            module->processSamples32bit(part, std::min(step, count - at), channelCount);
        }
        if (channelCount == 2) {
            float* l = channels[0];
            const float* r = channels[1];
            for (int i = 0; i < count; ++i) l[i] = 0.5f * (l[i] + r[i]);
        }
    }
    pushSilence();
    lock.leave();
    return true;
}

bool tweakMeasureImpulse(Vw_miscCoreAccess* module, tweakResponse& result) {
    const int N = tweakSpectrumSize, B = tweakSpectrumBins;
    qwxSafeStorage<float> left, right, re, im;
    if (!allocate(left, N) || !allocate(right, N) || !allocate(re, B) || !allocate(im, B) ||
        !allocate(result.level, B) || !allocate(result.phase, B))
        return false;
    qwxcWindowFunction<float, 0>* window = analysisWindow();
    if (!window) return false;

    left[tweakImpulseAt] = right[tweakImpulseAt] = tweakImpulseHeight;
    float* ch[2] = {left.data(), right.data()};
    if (!tweakPushThrough(module, ch, 2, N, tweakSilentBlock)) return false;
    window->apply(left.data());
    if (!tweakRealSpectrum(left.data(), N, re.data(), im.data())) return false;

    float maxL = 0.0f, minQ = 0.0f, maxQ = 0.0f, q = 0.0f;
    float* L = result.level.data();
    float* Q = result.phase.data();
    for (int k = 0; k < B; ++k) {
        const float r = re[k], i = im[k];
        const float sum = r * r + i * i;
        const float a = float(std::sqrt(double(sum)) / double(tweakImpulseHeight));
        L[k] = tweakLevelOfMagnitude(a);
        q = qwxcZine<256, float, 0>::getRadians(i, r, q, 0.75f);
        Q[k] = q;
        maxL = std::max(maxL, L[k]);
        minQ = std::min(minQ, q);
        maxQ = std::max(maxQ, q);
    }
    result.maxL = maxL;
    result.minQ = minQ;
    result.maxQ = maxQ;
    return true;
}

// ---------------------------------------------------------------- test signals

void tweakSineSignal(float* out, int count, float f, float dB, float rate) {
    if (!out || count <= 0 || !(rate > 0.0f)) return;
    const float w = 2.0f * f * kPi / rate;
    const float g = std::exp(dB / 8.656f);
    float phase = 0.0f;
    for (int i = 0; i < count; ++i) {
        out[i] = float(std::sin(double(phase)) * double(g));
        phase += w;
    }
}

void tweakBurstSignal(float* out, int count, float f, float dB, float halfLifeMs, float rate) {
    if (!out || count <= 0 || !(rate > 0.0f)) return;
    const float w = 2.0f * kPi * f / rate;
    float amplitude = std::exp(dB / 8.656f);
    const float halfLife = halfLifeMs * rate / 1000.0f;
    const float decay = float(std::exp(std::log(0.5) / double(halfLife)));
    const float onset = float(count) * 0.25f;
    float phase = 0.0f;
    for (int i = 0; i < count; ++i) {
        if (float(i) < onset) {
            out[i] = 0.0f;
            continue;
        }
        out[i] = float(double(amplitude) * std::sin(double(phase)));
        amplitude *= decay;
        phase += w;
    }
}

// ---------------------------------------------------------------- harmonic distortion

bool tweakMeasureThd(Vw_miscCoreAccess* module, float f, float dB, int harmonics, tweakThdResult& result) {
    const int N = tweakSpectrumSize, B = tweakSpectrumBins;
    if (!module) return false;
    harmonics = std::max(1, std::min(12, harmonics));
    const float rate = module->getSampleRate();
    result.alinearity = float(std::max(2.0, std::log(double(rate * 0.5f)) - double(std::log(f))));
    for (float& p : result.peak) p = -200.0f;

    qwxSafeStorage<float> left, right, re, im;
    if (!allocate(left, N) || !allocate(right, N) || !allocate(re, B) || !allocate(im, B) || !allocate(result.level, B))
        return false;
    qwxcWindowFunction<float, 0>* window = analysisWindow();
    if (!window) return false;

    tweakSineSignal(left.data(), N, f, dB, rate);
    std::memcpy(right.data(), left.data(), sizeof(float) * size_t(N));
    float* ch[2] = {left.data(), right.data()};
    if (!tweakPushThrough(module, ch, 2, N, 0)) return false;
    window->apply(left.data());
    if (!tweakRealSpectrum(left.data(), N, re.data(), im.data())) return false;

    float* d = result.level.data();
    for (int k = 0; k < B; ++k) {
        const float magnitude = std::sqrt(re[k] * re[k] + im[k] * im[k]);
        d[k] = magnitude > 0.0f ? float(std::log(double(magnitude)) * 4.328 * 2.0) : kLowest;
    }
    const float b = f * 8192.0f / module->getSampleRate();
    result.bin = b;
    const float low = 0.5f * b, high = (float(harmonics) + 0.5f) * b;
    float M = -200.0f;
    for (int k = 0; k < B; ++k) {
        if (float(k) <= low || float(k) > high) d[k] -= 400.0f;
        M = std::max(M, d[k]);
    }
    for (int k = 0; k < B; ++k) d[k] -= M;
    for (int n = 1; n <= harmonics; ++n) {
        const int c = int(float(n) * b);
        float P = -200.0f;
        for (int j = std::max(0, c - 3); j <= std::min(B - 1, c + 2); ++j) P = std::max(P, d[j]);
        result.peak[n - 1] = P;
    }
    return true;
}

wxString tweakHarmonicLabel(int n, int frequency, float level) {
    const double P = level;
    switch (n) {
        case 1: return wxString::Format("Fundamental (%d Hz) %.1f dB", frequency, P);
        case 2: return wxString::Format("2nd, %s, (%d Hz) %.1f dB", "even", frequency, P);
        case 3: return wxString::Format("3rd, %s,  (%d Hz) %.1f dB", "odd", frequency, P);
        default: return wxString::Format("%dth, %s, (%d Hz) %.1f dB", n, n % 2 ? "odd" : "even", frequency, P);
    }
}

// ---------------------------------------------------------------- traces

bool tweakAllocateTrace(tweakTrace& trace, int count) {
    trace.count = 0;
    if (count < 0 || !allocate(trace.out, count) || !allocate(trace.in, count)) return false;
    if (count > 0) {
        std::memset(trace.out.data(), 0, sizeof(float) * size_t(count));
        std::memset(trace.in.data(), 0, sizeof(float) * size_t(count));
    }
    trace.count = count;
    return true;
}

bool tweakProcessTrace(Vw_miscCoreAccess* module, qwxcTube3<float, 0>* tube, tweakTrace& trace) {
    const int n = trace.count;
    if (tube) {
        // A private stage: no lock, no silencing; settle it first.
        tube->processSamples(nullptr, tweakTubeSettle);
        if (n > 0) tube->processSamples(trace.out.data(), n);
    } else {
        float* ch[1] = {trace.out.data()};
        if (!tweakPushThrough(module, ch, 1, n, 0)) return false;
    }
    trace.peakOut = trace.peakIn = 0.0f;
    for (int i = 0; i < n; ++i) {
        trace.peakOut = std::max(trace.peakOut, std::fabs(trace.out[i]));
        trace.peakIn = std::max(trace.peakIn, std::fabs(trace.in[i]));
    }
    return true;
}

void tweakTraceRange(float peak, float& low, float& high) {
    if (!(peak > 0.0f) || !std::isfinite(peak)) {
        low = -1.0f;
        high = 1.0f;
        return;
    }
    low = -1.5f * peak;
    high = 1.5f * peak;
}

void tweakPlotTraces(qwxGraph* graph, tweakTrace& trace, float rate, const wxColour& outAxis, const wxColour& inAxis) {
    if (!graph) return;
    graph->setUnitX("ms", 0);
    graph->setUnitY("V", 0);
    graph->setUnitY("V", 1);
    const float end = rate > 0.0f ? float(trace.count) * 1000.0f / rate : 0.0f;
    for (int s = 0; s < 2; ++s) {
        graph->m_fXMin[s] = 0.0f;
        graph->m_fXMax[s] = end;
    }
    tweakTraceRange(trace.peakOut, graph->m_fYMin[0], graph->m_fYMax[0]);
    tweakTraceRange(trace.peakIn, graph->m_fYMin[1], graph->m_fYMax[1]);
    graph->m_bTemplateDirty = true;
    graph->clearAnnotations();
    graph->annotate(0, 0, "Output (Red)", false, -1);
    graph->annotate(0, 0, "Input (Blue)", false, -1);
    graph->setColor(outAxis, 0);
    graph->setColor(inAxis, 1);
    graph->setData(trace.out.data(), trace.count, REFRESH_NONE, 0, wxColour(128, 33, 33), 0);
    graph->setData(trace.in.data(), trace.count, REFRESH_NOW, 1, wxColour(66, 66, 192), 1);
}

void tweakPlotResponse(qwxGraph* graph, tweakResponse& response, float alinearity) {
    if (!graph) return;
    graph->m_fXLinearity[0] = graph->m_fXLinearity[1] = alinearity;
    graph->m_fYMin[1] = response.minQ - 1.0f;
    graph->m_fYMax[1] = response.maxQ + 1.0f;
    graph->m_bTemplateDirty = true;
    graph->setData(response.level.data(), tweakSpectrumBins, REFRESH_NOW, 0, wxColour(0, 0, 0), 0);
    graph->setData(response.phase.data(), tweakSpectrumBins, REFRESH_NOW, 1, wxColour(170, 50, 50), 1);
    graph->setColor(wxColour(160, 80, 80), 1);
}

// ---------------------------------------------------------------- impulse-response capture

int tweakCaptureFrames(float rate) {
    const int r = rate > 0.0f && rate < 1e7f ? int(rate) : 0;
    const int blocks = std::max(1, (r + tweakSilentBlock - 1) / tweakSilentBlock);
    return blocks * tweakSilentBlock;
}

int tweakNormaliseAndTrim(float* s, int frames) {
    if (!s || frames <= 0) return 0;
    float peak = 0.0f;
    for (int i = 0; i < 2 * frames; ++i) peak = std::max(peak, std::fabs(s[i]));
    // In double precision the loudest sample lands exactly on +1 or -1.
    if (peak > 0.0f && std::isfinite(peak)) {
        const double inverse = 1.0 / double(peak);
        for (int i = 0; i < 2 * frames; ++i) s[i] = float(double(s[i]) * inverse);
    }
    const float T = float(std::exp(-48.0 / 8.656));
    auto loud = [&](int f) { return float(0.5 * std::fabs(double(s[2 * f] + s[2 * f + 1]))) >= T; };
    int first = 0;
    while (first < frames && !loud(first)) ++first;
    if (first == frames) return 0;
    int last = frames - 1;
    while (last > first && !loud(last)) --last;
    const int kept = last - first + 1;
    if (first > 0) std::memmove(s, s + 2 * first, sizeof(float) * 2 * size_t(kept));
    return kept;
}

float* tweakCaptureIR(Vw_miscCoreAccess* module, int& frames, int& channels) {
    channels = 2;
    frames = 0;
    if (!module) return nullptr;
    const int n = tweakCaptureFrames(module->getSampleRate());
    float* result = new (std::nothrow) float[2 * size_t(n)];
    qwxSafeStorage<float> left, right;
    if (!result || !allocate(left, n) || !allocate(right, n)) {
        delete[] result;
        return nullptr;
    }
    float* ch[2] = {left.data(), right.data()};
    auto pass = [&] {
        for (int at = 0; at < n; at += tweakSilentBlock) {
            float* part[2] = {ch[0] + at, ch[1] + at};
            module->processSamples32bit(part, tweakSilentBlock, 2);
        }
    };
    {
        // Declared in this order, the lock is released before the counter comes down.
        tweakSkipGuard skip(module);
        tweakLockGuard lock(module);
        pass();
        std::memset(ch[0], 0, sizeof(float) * size_t(n));
        std::memset(ch[1], 0, sizeof(float) * size_t(n));
        ch[0][100] = ch[1][100] = 1.0f;
        pass();
    }
    for (int i = 0; i < n; ++i) {
        result[2 * i] = ch[0][i];
        result[2 * i + 1] = ch[1][i];
    }
    frames = tweakNormaliseAndTrim(result, n);
    return result;
}
