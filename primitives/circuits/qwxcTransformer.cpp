#include "circuits/qwxcTransformer.h"

#include <cmath>

#include "filters/qwxcSectionRest.h"
#include "qwxMessage/qwxLog.h"

namespace {

// The smallest matching the transformer page can set.
constexpr float kLowestMatching = 0.01f;
constexpr float kDefaultLeakage = 0.0003f;
// A record whose direct share is beyond this is no transformer's.
constexpr float kUsableDirect = 1000.0f;
// The transformer works with a direct share of 0 up to the page's 0.25: beyond it
// the primary's signal passes the core at many times its level, and behind a stage
// at full drive it overflows. (0 is below the page, and records hold it.)
constexpr float kLargestDirect = 0.25f;

}  // namespace

template <typename T, int k>
void qwxcTransformer<T, k>::loadTemplate(int n, TRANSFORMER_SET& record) {
    record.type = n;
    record.primaryHighPass = 10.0f;
    record.secondaryLowPass = 12000.0f;
    record.directContribution = 0.05f;
    record.matching = -1.0f;
    record.fluxLeakage = kDefaultLeakage;
}

template <typename T, int k>
void qwxcTransformer<T, k>::loadTemplate2(float matching, TRANSFORMER_SET& record) {
    loadTemplate(-1, record);
    record.matching = matching;
}

template <typename T, int k>
T qwxcTransformer<T, k>::transferFunction(T x) {
    return T(double(amplitude) * std::atan(double(x) * double(inverseAmplitude)));
}

template <typename T, int k>
bool qwxcTransformer<T, k>::coreAmplitude(const TRANSFORMER_SET& record, bool headroomBoost, bool log, double& A) {
    float M = record.matching;
    const int32_t type = record.type;
    if (!(M > 0.0f) && type == -1) {
        // A custom transformer has no integer to fall back on; it still has to saturate.
        if (log) TKLLOG(TKL_LOG_STATUS, "Custom transformer without a matching coefficient, using %.2f", kLowestMatching);
        M = kLowestMatching;
    }
    if (M > 0.0f) {
        if (log) TKLLOG(TKL_LOG_VERBOSE, "Using new matching coefficient");
        A = 9000.0 * std::exp(6.0 * (double(M) - 0.5));
    } else {
        if (log) TKLLOG(TKL_LOG_VERBOSE, "Using old matching integer");
        A = double(type) * 3000.0;
    }
    if (headroomBoost) A *= 20.0;
    if (type == 0) return true;  // bypassed: the core is never used
    // Judged in single precision, so that both engines accept the same records.
    return A > 0.0 && std::isfinite(float(8.0 * A));
}

template <typename T, int k>
void qwxcTransformer<T, k>::setup(T sampleRate, TRANSFORMER_SET* source, bool headroomBoost, float sag) {
    TKL_SCOPE("qwxcTransformer::setup");
    TRANSFORMER_SET record = *source;

    // A leakage outside 0..1 lets the flux grow without bound or takes the power of a
    // negative number; a core scale that is not positive cannot be tabulated.
    double A = 0;
    const float storedLeak = record.fluxLeakage;
    const bool leakUsable = storedLeak >= 0.0f && storedLeak <= 1.0f;
    const bool directUsable = std::fabs(float(record.directContribution)) <= kUsableDirect;
    if (!leakUsable || !directUsable || !coreAmplitude(record, headroomBoost, false, A)) {
        const int32_t type = record.type;
        TKLLOG(TKL_LOG_ERROR, "Transformer record (type %d, matching %g, leakage %g) is not usable; template used",
               int(type), double(record.matching.raw()), double(record.fluxLeakage.raw()));
        if (type >= 0)
            loadTemplate(type, record);
        else
            loadTemplate2(0.5f, record);
    }
    coreAmplitude(record, headroomBoost, true, A);

    sagAmount = sag;

    float L = record.fluxLeakage;
    if (L == 0.0f) L = kDefaultLeakage;
    integrator.reset(sampleRate, T(10), T(20000));
    leakFactor = float(std::pow(1.0 - double(L), 44100.0 / double(sampleRate)));

    primaryFilter.setupHP(sampleRate, T(float(record.primaryHighPass)), T(0.5f));
    secondaryFilter.setupLP(sampleRate, T(float(record.secondaryLowPass)), T(1.5f));
    bypassFilter.setupHP(sampleRate, T(20), T(0.5f));

    bypass = record.type == 0;

    amplitude = float(A);
    inverseAmplitude = amplitude == 0.0f ? 1.0f : 1.0f / amplitude;

    if (amplitude > 0.0f) {
        table.setupLut(T(0), T(8) * T(amplitude), this, false, 0);
    } else {
        table.deleteLUT();
    }
    if (!bypass && !table.rowPointers[0]) {
        TKLLOG(TKL_LOG_ERROR, "Transformer: no core table, only the 20 Hz high pass is used");
        bypass = true;
    }

    const float d = record.directContribution;
    direct = d < 0.0f ? 0.0f : d > kLargestDirect ? kLargestDirect : d;
}

template <typename T, int k>
void qwxcTransformer<T, k>::settleAtInput(T x, T supplyLevel) {
    for (int c = 0; c < 2; ++c) {
        if (bypass) {
            qwxSectionRest::first(bypassFilter, x, c);
            continue;
        }
        const T h = qwxSectionRest::first(primaryFilter, x * (T(1) - (T(1) - supplyLevel) * T(sagAmount)), c);
        // The leaky flux where (F + h) leak = F, and the core's last output on it.
        const double leak = leakFactor;
        const T F = leak < 1.0 ? T(double(h) * leak / (1.0 - leak)) : T(0);
        integrator.accumulator[c] = std::isfinite(F) ? F : T(0);
        const T z = integrator.accumulator[c] * integrator.rateDown;
        const T a = table.lookupUpValue(std::fabs(z), 0);
        integrator.lastInput[c] = z > T(0) ? a : -a;
        qwxSectionRest::second(secondaryFilter, T(direct) * h, c);
    }
}

template class qwxcTransformer<float, 0>;
template class qwxcTransformer<double, 1>;
