/*
 * Turns a component record into ready filter coefficients, so that process() only has to pick a
 * set and run it. setup() copies the record and compute() derives the output sets and the
 * follower's rise and fall sets, using the two filter members merely as calculators. For each
 * sample the amplified control drives the envelope, whose whole part is the index of the output
 * set. An unusable record is replaced by the template and computed again.
 */
#include "circuits/qwxcDiodeGate.h"

#include <algorithm>
#include <cmath>

#include "qwxMessage/qwxLog.h"
#include "qwxStorage/qwxLevel.h"

namespace {

// Diode resistance against the voltage across it.
const float kVolts[6] = {0.04f, 0.06f, 0.10f, 0.20f, 0.30f, 0.45f};
const float kOhms[6] = {12000000.0f, 8000000.0f, 4500000.0f, 1000000.0f, 150000.0f, 10000.0f};

// Interpolates linearly between table points: 0.05 V lies halfway between 0.04 and 0.06, giving 10
// MOhm. The two end tests also keep the search inside the table.
float diodeResistance(float u) {
    if (u <= kVolts[0]) return kOhms[0];
    if (u >= kVolts[5]) return kOhms[5];
    int j = 1;
    while (kVolts[j] < u) ++j;
    const float s = (kVolts[j] - u) / (kVolts[j] - kVolts[j - 1]);
    return s * kOhms[j - 1] + (1.0f - s) * kOhms[j];
}

template <typename C, typename F>
C firstOrder(const F& f) {
    return C{f.firstPole, f.firstB0, f.firstB1};
}

}  // namespace

template <typename T, int k>
qwxcDiodeGate<T, k>::qwxcDiodeGate()
    : follower(1, 44100), sampleRate(44100), controlGain(1000), output(1, 44100) {
    // These values pass the input through unchanged until setup() has run.
    for (Coefficients& s : sets) s = Coefficients{0, 1, 0};
    rise = fall = Coefficients{0, 1, 0};
    for (int c = 0; c < 2; ++c) envelope[c] = controlPrev[c] = inputPrev[c] = outputPrev[c] = 0;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
}

template <typename T, int k>
void qwxcDiodeGate<T, k>::loadTemplate(DIODEGATE_SET* r, int) {
    r->R1 = 1680000.0f;
    r->R2 = 1000000.0f;
    r->potPosition = 0.0f;
    r->C = 0.000000001f;
    r->controlGainDb = 0.0f;
    r->riseHz = 1000.0f;
    r->fallHz = 10.0f;
    r->r1LevelDb = 0.0f;
}

// Returns false before changing any member, so a rejected record leaves the earlier coefficients
// whole.
template <typename T, int k>
bool qwxcDiodeGate<T, k>::compute() {
    const float R1 = record.R1;
    const float R2 = record.R2;
    const float p = record.potPosition;
    const float C = record.C;
    const float gainDb = record.controlGainDb;
    const float riseHz = record.riseHz;
    const float fallHz = record.fallHz;
    const float levelDb = record.r1LevelDb;

    const float R1g = R1 * qwxDbToGain(levelDb);
    // Brings the control to the scale of the set index: at 0 dB a control of 0.25 becomes 250, and
    // an envelope of 250 picks the set built for 0.25 V.
    const float gain = 1000.0f * qwxDbToGain(gainDb);
    // A negative R1 can cancel the divider's denominator; overflowing levels make the
    // divider or the follower's input infinite.
    if (!(R1g >= 0.0f) || !std::isfinite(R1g) || !std::isfinite(gain)) return false;

    const float R2e = R2 * linToLogTaper(0.1f * p, 0.05f);
    const float Rp = qwxParallellResistors(R1, R2e);
    const float Cc = std::max(C, 1e-12f);
    const T sr = T(sampleRate);
    for (int i = 0; i < SETS; ++i) {
        const float u = 0.001f * float(i);
        // As u rises the diode's resistance falls and pulls Rt down, which raises both the corner
        // and the divider gain g.
        const float Rt = qwxParallellResistors(Rp, diodeResistance(u));
        const float f = qwxRcCorner(QWX_TWO_PI_7F, std::max(Rt, 1e-12f), Cc);
        const float g = R1g / (Rt + R1g);
        output.setupLP(sr, T(f), T(0.5f));
        output.setGain(T(g));
        sets[i] = firstOrder<Coefficients>(output);
    }
    // One filter object serves both corners in turn, so each result must be copied out before the
    // next setupLP().
    follower.setupLP(sr, T(fallHz), T(0.5f));
    fall = firstOrder<Coefficients>(follower);
    follower.setupLP(sr, T(riseHz), T(0.5f));
    rise = firstOrder<Coefficients>(follower);
    controlGain = gain;
    return true;
}

// Envelope and filter history are not cleared here, so a new record takes over from the running
// state.
template <typename T, int k>
void qwxcDiodeGate<T, k>::setup(float rate, DIODEGATE_SET* source) {
    TKL_SCOPE("qwxcDiodeGate::setup");
    if (source != &record) std::memcpy(static_cast<void*>(&record), source, sizeof record);
    sampleRate = rate;
    if (!compute()) {
        TKLLOG(TKL_LOG_ERROR, "Diode gate record (R1 %g, R1 level %g dB, control gain %g dB) is not usable; template used",
               double(record.R1.raw()), double(record.r1LevelDb.raw()), double(record.controlGainDb.raw()));
        loadTemplate(&record, -1);
        // The result needs no check: the template's positive R1 and 0 dB levels pass the test.
        compute();
    }
}

template class qwxcDiodeGate<float, 0>;
template class qwxcDiodeGate<double, 1>;
