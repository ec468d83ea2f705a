/*
 * Supplies modules whose output can be worked out by hand, together with a switch that makes one
 * chosen memory request fail, so that measuring code can be checked on good and bad runs. The rig
 * sets the engine's rate and then builds the module, whose constructor designs its filter at that
 * rate. Samples go through one loop that keeps its state per channel and carries it from block to
 * block. The skip, lock and block overrides note each call before handing it to the base class, so
 * a test can read back the order. The failure switch is shared by the whole process and must be
 * disarmed after use.
 */
#include "MeasureRig.h"

#include <atomic>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <new>

namespace {
// Positive means armed, and zero means off. The request that brings it to zero fails and leaves it
// there, so one arming causes one failure.
std::atomic<int> g_failCountdown{0};
std::atomic<bool> g_failed{false};
size_t g_failMinBytes = 4096;
}  // namespace

// Replaces only the nothrow array form, which the test buffers use; what it
// hands out comes from the ordinary array form, so the ordinary delete[] frees it
// (a sanitizer checks that the two match).
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    // The size is tested first so that small requests do not use up the count, and the test for a
    // positive count keeps it from going below zero. Armed with 2, the first large request takes
    // it to 1 and is served, the second takes it to 0 and fails, and the third is served again.
    if (size >= g_failMinBytes && g_failCountdown.load() > 0 && --g_failCountdown == 0) {
        g_failed = true;
        return nullptr;
    }
    try {
        return ::operator new[](size ? size : 1);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace measuretest {

void failNthNothrowAllocation(int n, size_t minBytes) {
    g_failMinBytes = minBytes;
    g_failed = false;
    // Stored last, because a positive count is what arms the operator; the threshold and the
    // cleared flag are in place by then.
    g_failCountdown = n;
}

bool allocationFailed() { return g_failed.load(); }

AnalyticModule::AnalyticModule(vlxtest::BareEngine<float, 0>* e, Kind k, double p)
    : qwxcModuleCore<float, 0>(e), kind(k), param(p) {
    for (unsigned& g : guard) g = QWX_GUARD_BYTES;
    pCheckGuardBytes00 = &guard[0];
    pCheckGuardBytes01 = &guard[1];
    pCheckGuardBytes02 = &guard[2];
    pCheckGuardBytes03 = &guard[3];
    if (kind == Kind::Delay)
        for (auto& h : history) h.assign(size_t(param), 0.0);
    if (kind == Kind::Peaking) {
        // A peaking section at 1 kHz, +12 dB, Q 1 (the usual cookbook form).
        const double rate = e->getInternalSampleRate();
        // A is about 1.995, and the gain at the centre is A squared, 3.98, which is 12 dB.
        const double A = std::pow(10.0, 12.0 / 40.0), w = 2 * M_PI * 1000.0 / rate;
        const double alpha = std::sin(w) / 2.0, c = std::cos(w);
        const double a0 = 1 + alpha / A;
        b[0] = (1 + alpha * A) / a0;
        b[1] = -2 * c / a0;
        b[2] = (1 - alpha * A) / a0;
        a[1] = -2 * c / a0;
        a[2] = (1 - alpha / A) / a0;
    }
}

void AnalyticModule::processSamples(qwxSafeStorage<float>* channels, int count, int channelCount) {
    for (int c = 0; c < channelCount; ++c) {
        float* s = channels[c].data();
        for (int i = 0; i < count; ++i) {
            const double x = s[i];
            double y = x;
            switch (kind) {
                case Kind::Identity: break;
                case Kind::Inverter: y = -x; break;
                case Kind::Silent: y = 0; break;
                case Kind::Cubic: y = x + param * x * x * x; break;
                case Kind::Delay: {
                    std::vector<double>& h = history[c];
                    // Read before the shift, so with a param of 7 the last slot holds the input of
                    // 7 samples ago. The param must be at least 1.
                    y = h.back();
                    for (size_t j = h.size() - 1; j > 0; --j) h[j] = h[j - 1];
                    h[0] = x;
                    break;
                }
                case Kind::Fir: {
                    std::vector<double>& h = history[c];
                    // The taps are set after construction, so the history gets its length here;
                    // later calls keep its contents. At least one tap is needed, or the size minus
                    // one below would wrap round.
                    h.resize(taps.size(), 0.0);
                    for (size_t j = h.size() - 1; j > 0; --j) h[j] = h[j - 1];
                    h[0] = x;
                    y = 0;
                    for (size_t j = 0; j < taps.size(); ++j) y += taps[j] * h[j];
                    break;
                }
                case Kind::RCPair: {
                    float v = float(x);
                    if (pair.secondActive) v = pair.second.inline_process_1st_denorm(v, c);
                    if (pair.firstActive) v = pair.first.inline_process_1st_denorm(v, c);
                    y = v;
                    break;
                }
                case Kind::Peaking:
                    y = b[0] * x + b[1] * x1[c] + b[2] * x2[c] - a[1] * y1[c] - a[2] * y2[c];
                    x2[c] = x1[c];
                    x1[c] = x;
                    y2[c] = y1[c];
                    y1[c] = y;
                    break;
            }
            if (thump != 0.0) {
                const double rate = engine->getInternalSampleRate();
                y += thump * std::exp(-double(thumpSamples + i) / (thumpSeconds * rate));
            }
            s[i] = float(y);
        }
    }
    // Advanced after the channel loop, so both channels get the same thump and it runs on without
    // a jump into the next block.
    thumpSamples += count;
}

std::complex<double> AnalyticModule::response(double hz) const {
    const double w = 2 * M_PI * hz / double(engine->getInternalSampleRate());
    const std::complex<double> z1 = std::polar(1.0, -w), z2 = std::polar(1.0, -2 * w);
    return (b[0] + b[1] * z1 + b[2] * z2) / (1.0 + a[1] * z1 + a[2] * z2);
}

void AnalyticModule::doSkipProcessing() {
    events += 'S';
    // Counted before the counter rises, while the lowering counts after it falls. A reader that
    // finds the counter up twice with this number unchanged was inside one single raised stretch.
    ++skipChanges;
    qwxcModuleCore<float, 0>::doSkipProcessing();
}

void AnalyticModule::dontSkipProcessing() {
    events += 's';
    qwxcModuleCore<float, 0>::dontSkipProcessing();
    ++skipChanges;
}

void AnalyticModule::enterGUISection() {
    events += 'L';
    ++lockDepth;
    qwxcModuleCore<float, 0>::enterGUISection();
}

void AnalyticModule::leaveGUISection() {
    events += 'l';
    --lockDepth;
    qwxcModuleCore<float, 0>::leaveGUISection();
}

void AnalyticModule::processSamples32bit(float** channels, int count, int channelCount) {
    events += 'P';
    if (lockDepth <= 0) pushedUnlocked = true;
    samplesPushed += count;
    qwxcModuleCore<float, 0>::processSamples32bit(channels, count, channelCount);
}

// The rate is set before the module is made: the peaking section is designed at it.
Rig::Rig(Kind kind, double param, float rate) : module((engine.setExternalSampleRate(rate), &engine), kind, param) {}

}  // namespace measuretest
