#include "circuits/qwxcTube3.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "filters/qwxcSectionRest.h"
#include "qwxMessage/qwxLog.h"
#include "qwxStorage/qwxLevel.h"

namespace {

// Koren's tube equations (transferFunction). A triode's plate current is
//   E1 = (Vp / KP) ln(1 + exp(KP (1/MU + Vg / sqrt(KVB + Vp^2)))),  Ip = E1^EX / KG1;
// a pentode's E1 takes the screen voltage Vg2 for Vp and Vg / Vg2 for the root
// term, and Ip gains the factor atan(Vp / KVB).
struct TubeConstants {
    float MU, EX, KG1, KP, KVB, rp, cgk, cgp;  // rp in kOhm, capacitances in F
    bool triode;                               // else a pentode (or beam tetrode)
};

const TubeConstants kTubes[18] = {
    {28.0f, 1.3f, 330.0f, 320.0f, 300.0f, 5.0f, 2.3e-12f, 2.4e-12f, true},            // 6DJ8
    {100.0f, 1.325f, 1613.1f, 774.41f, 322.5f, 62.5f, 2.3e-12f, 2.4e-12f, true},      // 12AX7 (Syl)
    {19.82f, 1.191f, 1044.6f, 89.34f, 514.8f, 7.0f, 2.1e-12f, 2.1e-12f, true},        // 12AU7
    {7.9f, 1.35f, 890.0f, 60.0f, 24.0f, 1.5f, 15.0e-12f, 1.5e-12f, false},            // 6550
    {103.44f, 1.1245f, 1515.0f, 903.0f, 99.2f, 62.5f, 2.3e-12f, 2.4e-12f, true},      // 7025
    {67.49f, 1.234f, 419.1f, 213.96f, 300.0f, 12.0f, 2.3e-12f, 2.9e-12f, true},       // 12AT7
    {19.3f, 1.247f, 1263.8f, 112.98f, 300.0f, 7.0f, 2.3e-12f, 2.3e-12f, true},        // 12AU7A
    {9.11f, 1.067f, 290.9f, 41.51f, 33.5f, 1.2f, 16.5e-12f, 1.9e-12f, false},         // KT88
    {19.21f, 1.35f, 570.0f, 50.17f, 46.6f, 3.0f, 6.5e-12f, 1.4e-12f, false},          // EL84
    {8.77f, 1.265f, 1210.3f, 47.5f, 11.6f, 2.0f, 12.5e-12f, 1.6e-12f, false},         // 6L6GB
    {9.32f, 1.019f, 518.0f, 48.57f, 24.2f, 2.0f, 11.5e-12f, 1.6e-12f, false},         // 6L6GC / 5881
    {20.9f, 1.108f, 1044.6f, 192.86f, 300.0f, 7.0f, 4.1e-12f, 4.1e-12f, true},        // 6J5 / 6C5
    {8.49f, 1.463f, 1585.3f, 69.37f, 540.4f, 2.0f, 8.0e-12f, 9.0e-12f, true},         // KT66 triode
    {14.9f, 1.35f, 754.4f, 27.32f, 33.5f, 2.2f, 16.0e-12f, 2.0e-12f, false},          // KT66 pentode
    {19.53f, 1.336f, 773.6f, 97.11f, 15.4f, 3.0f, 11.5e-12f, 1.6e-12f, false},        // 6V6GT
    {11.0f, 1.336f, 773.6f, 97.11f, 15.4f, 1.7f, 11.5e-12f, 1.6e-12f, false},         // EL34
    {100.0f, 1.4f, 1060.0f, 600.0f, 300.0f, 62.5f, 2.3e-12f, 2.4e-12f, true},         // 12AX7 (Sov)
    {90.0f, 1.325f, 1613.1f, 774.41f, 322.5f, 62.5f, 2.3e-12f, 2.4e-12f, true},       // 12AX7 (Custom)
};

struct CharacterBand {
    int type;
    float freq, dB, Q;
};

// Pre-emphasis before the table and de-emphasis after it, per character number.
const CharacterBand kCharacterIn[16] = {
    {1, 2300, -4, 0.3f},  {3, 2500, 3, 0.2f},   {1, 4400, -8, 0.35f}, {1, 620, -6, 0.3f},
    {1, 1430, 0, 0.3f},   {1, 100, 0, 0.7f},    {1, 3400, -8, 0.35f}, {1, 200, 8, 0.5f},
    {1, 300, 8, 0.5f},    {1, 400, 8, 0.5f},    {1, 500, 8, 0.5f},    {1, 600, 8, 0.5f},
    {1, 700, 8, 0.5f},    {3, 4000, 18, 0.5f},  {3, 2000, 18, 0.5f},  {3, 1400, 12, 0.5f},
};
const CharacterBand kCharacterOut[16] = {
    {1, 2300, 4, 0.3f},   {3, 2500, -8, 0.2f},  {1, 4400, 12, 0.35f}, {1, 620, 6, 0.3f},
    {1, 1430, -3, 0.5f},  {1, 1000, 0, 0.7f},   {1, 3400, 8, 0.35f},  {1, 200, -8, 0.5f},
    {1, 300, -4, 0.25f},  {1, 600, -4, 0.35f},  {1, 500, -8, 0.5f},   {1, 600, -4, 0.25f},
    {1, 1400, -8, 0.75f}, {4, 4000, 0, 0.7f},   {4, 2000, 0, 0.7f},   {4, 2900, 0, 1.0f},
};

template <typename T>
bool finite(T v) {
    return std::isfinite(v);
}

// Every number that the per-sample forms multiply or add stays within this size, so a
// record of finite but extreme values cannot overflow the sample arithmetic. Real tubes
// and circuits stay orders of magnitude below it.
constexpr double kLargest = 1e7;

template <typename T>
bool usable(T v) {
    return std::fabs(v) <= T(kLargest);  // false for NaN and infinities
}

// What the set-up divides by or takes a logarithm or power of must be usable; a
// record that fails is replaced by its type's template.
const char* recordProblem(const TUBE_SET& s) {
    // A type without constants would build as a pentode on whatever the record
    // holds, with a gain the loops around the stage do not expect.
    if (s.tubeType < 0 || s.tubeType >= int(sizeof kTubes / sizeof kTubes[0])) return "tube type";
    const float MU = s.MU, rk = s.rk, rp = s.rp;
    if (!(MU > 0) || !(s.EX > 0) || !(s.KG1 > 0) || !(s.KP > 0) || !(s.KVB > 0)) return "tube constants";
    if (!(s.vpp > 0) || !(s.sagRatio > 0)) return "supply voltage";
    if (!(s.plateLoad > 0) || !(rp >= 0) || !(rk >= 0) || !(s.rg >= 0)) return "resistances";
    if (s.mode == TUBE_MODE_SINGLE_ENDED && !(rp + (MU + 1) * rk > 0)) return "resistances";
    if (!(s.clipSoftness >= 0)) return "clip softness";
    return nullptr;
}

// The stage works with the attenuation, the sagged supply, the cathode resistor
// and the exponent within what the tube pages offer and what a sag can be; the
// record keeps its bytes. Far outside them the stage's gain runs away or falls
// so low that the loops around it, which divide by it, do.
void keepToPages(TUBE_SET& s) {
    auto within = [](float32le& field, float low, float high) {
        const float v = field;
        if (v < low) field = low;
        if (v > high) field = high;
    };
    within(s.attenuationDb, -48, 0);
    // The sagged supply is at most the full one; far above it the stage never
    // clips, and nothing holds a loop around it.
    if (s.sagRatio > 1) s.sagRatio = 1;
    // A negative resistor or exponent is no tube at all: the record is refused.
    if (s.rk > 0) within(s.rk, 0, 80);
    if (s.EX > 0) within(s.EX, 1, 3);
}

template <typename T, int k>
bool rowUsable(qwxcAutoLut<4096, 2, T, k>& lut, int r) {
    const T* p = lut.rows[r].data();
    if (!p) return false;
    for (int i = 0; i < 4096; ++i)
        if (!usable(p[i])) return false;
    return true;
}

}  // namespace

template <typename T, int k, bool L>
qwxcTube3<T, k, L>::qwxcTube3() {
    for (int c = 0; c < 2; ++c) {
        gridBias[0][c] = gridBias[1][c] = 0;
        prevGrid[c] = prevGridA[c] = prevGridB[c] = 0;
        biasShift[c] = 0;
        fennickState[c] = 0;
        clipGrid[c] = 0;
        lineSlope[c] = lineOffset[c] = lineAtBias[c] = lineSlopePerVolt[c] = 0;
    }
}

template <typename T, int k, bool L>
qwxcTube3<T, k, L>::~qwxcTube3() {
    lut.deleteLUT();
}

template <typename T, int k, bool L>
bool qwxcTube3<T, k, L>::isTriode(int type) {
    return type >= 0 && type < int(sizeof kTubes / sizeof kTubes[0]) && kTubes[type].triode;
}

template <typename T, int k, bool L>
void qwxcTube3<T, k, L>::loadTemplate(int type, TUBE_SET& set) {
    std::memset(static_cast<void*>(&set), 0, sizeof set);
    set.character = 5;
    set.sagRatio = 0.85f;
    set.vpp = 250;
    set.tubeType = type;
    set.couplingFreq = 10;
    set.biasAdjust = 0;
    const bool tri = isTriode(type);
    const int mode = tri ? TUBE_MODE_PLATE_FOLLOWER : TUBE_MODE_PUSH_PULL;
    set.mode = mode;
    set.classAB = 0.5f;
    set.clipLimit = 1;
    set.clipSoftness = mode == TUBE_MODE_PUSH_PULL ? 1.0f : 0.0f;
    set.fennickDecay = 0.99f;
    set.fennickAmount = 0.02f;
    set.unityGain = false;
    set.dynBiasAmount = 1;
    set.trebleBoost = 1;
    set.feedbackDb = -6;
    set.headroomDb = 0;
    set.rk = mode == TUBE_MODE_PUSH_PULL ? 0.0f : 1.0f;
    set.ck = 1;
    set.cathodeUnbypassed = false;
    set.rg = tri ? 68.0f : 2.0f;
    set.spare136 = 22;
    set.biasShiftFreq = 25;
    set.attenuationDb = 0;
    float load = tri ? 100.0f : 4.0f;
    if (mode == TUBE_MODE_PUSH_PULL) load *= 0.25f;
    set.plateLoad = load;
    if (type >= 0 && type < int(sizeof kTubes / sizeof kTubes[0])) {
        const TubeConstants& c = kTubes[type];
        set.MU = c.MU;
        set.EX = c.EX;
        set.KG1 = c.KG1;
        set.KP = c.KP;
        set.KVB = c.KVB;
        set.rp = c.rp;
        set.cgk = c.cgk;
        set.cgp = c.cgp;
    }
}

// Evaluated in double precision in both engines: in single precision ln(1 + e^y)
// rounds to 0 some volts above the double cut-off, which moves the table's lower end.
template <typename T, int k, bool L>
double qwxcTube3<T, k, L>::plateCurrent(double x) const {
    const double Vp = double(plateVolt);
    const double MU = float(set.MU), EX = float(set.EX), KG1 = float(set.KG1);
    const double KP = float(set.KP), KVB = float(set.KVB);
    if (triode) {
        const double t = 1.0 / std::sqrt(Vp * Vp + KVB);
        const double E1 = (Vp / KP) * std::log(1.0 + std::exp(KP * (1.0 / MU + x * t)));
        const double Ip = std::pow(E1, EX) / KG1;
        return Ip > -10.0 ? Ip : -10.0;
    }
    const double Vg2 = 0.95 * Vp;
    const double E1 = (Vg2 / KP) * std::log(1.0 + std::exp(KP * (1.0 / MU + x / Vg2)));
    const double Ip = std::pow(E1, EX) / KG1 * std::atan(Vp / KVB);
    return Ip > 0.0 ? Ip : 0.0;
}

template <typename T, int k, bool L>
T qwxcTube3<T, k, L>::transferFunction(T x) {
    return T(plateCurrent(double(x)));
}

template <typename T, int k, bool L>
void qwxcTube3<T, k, L>::calcIdleCurrent() {
    const T vpp = T(float(set.vpp)), MU = T(float(set.MU)), rk = T(float(set.rk)), rp = T(float(set.rp));
    const T load = T(float(set.plateLoad)), clipLimit = T(float(set.clipLimit));
    supplyVolt = lutRow == 1 ? vpp * T(float(set.sagRatio)) : vpp;
    if (triode)
        clipLevel = supplyVolt * clipLimit;
    else if (singleEnded)
        clipLevel = T(2) * supplyVolt * clipLimit / ((MU + T(1)) * rk * T(1000) + T(100));
    else
        clipLevel = T(2) * supplyVolt * clipLimit / (((MU + T(1)) * rk + load) * T(1000) + T(100));
    switch (mode) {
        case TUBE_MODE_PLATE_FOLLOWER: idleCurrent = supplyVolt / ((rp + load + (MU + T(1)) * rk) * T(1000)); break;
        case TUBE_MODE_SINGLE_ENDED:
            idleCurrent = set.forceBias ? T(1001) : supplyVolt / ((rp + (MU + T(1)) * rk) * T(1000));
            break;
        case TUBE_MODE_PUSH_PULL: idleCurrent = 1001; break;
        default: idleCurrent = 1000; break;
    }
}

template <typename T, int k, bool L>
void qwxcTube3<T, k, L>::calcVoltageOnPlate() {
    switch (mode) {
        case TUBE_MODE_PLATE_FOLLOWER:
            plateVolt = supplyVolt - T(float(set.plateLoad)) * idleCurrent * T(1000);
            break;
        case TUBE_MODE_PUSH_PULL:
        case TUBE_MODE_SINGLE_ENDED: plateVolt = T(0.98) * supplyVolt; break;
        default: plateVolt = 1000; break;
    }
}

template <typename T, int k, bool L>
T qwxcTube3<T, k, L>::calculateMillerBandwidth(T gain) {
    const T r = std::max(T(1e-12), T(float(set.rg)) * T(1000));
    const T c = std::max(T(1e-12), T(float(set.cgk)) + T(float(set.cgp)) * (gain + T(1)));
    return qwxRcCorner(T(QWX_TWO_PI_7), r, c);
}

namespace {
// Largest rise between neighbours and the index of its upper entry; the first of equal rises wins.
template <typename T>
T steepest(const T* p, int n, int* upper) {
    T best = -1;
    int m = 0;
    for (int i = 0; i + 1 < n; ++i) {
        const T d = p[i + 1] - p[i];
        if (d > best) {
            best = d;
            m = i + 1;
        }
    }
    if (upper) *upper = m;
    return best;
}
}  // namespace

template <typename T, int k, bool L>
T qwxcTube3<T, k, L>::measureAmplificationOfLUT(int) {
    if (lutRow < 0 || lutRow > 1 || !lut.rows[lutRow].data()) return 0;
    return steepest(lut.rows[lutRow].data(), LUT_SIZE, nullptr) * T(LUT_SIZE) / (lutHigh - lutLow);
}

template <typename T, int k, bool L>
void qwxcTube3<T, k, L>::softClip(double* p) {
    const double softness = float(set.clipSoftness);
    double q = std::log(std::sqrt(std::sqrt(softness)) * 199.0 + 1.0) * 0.99 / std::log(200.0);
    q = std::min(0.99, std::max(0.0, q));
    q = std::sqrt(q);
    const double level = double(clipLevel);
    double step = 0;
    bool clipping = false;
    for (int i = 0; i < LUT_SIZE; ++i) {
        if (!(p[i] > level)) continue;
        if (!clipping) {
            clipping = true;
            // A row that starts above the clip level has no entry before it: it starts flat.
            step = i > 0 ? p[i] - p[i - 1] : 0.0;
        }
        if (i > 0) p[i] = p[i - 1] + step;
        step *= q;
    }
}

namespace {

// A row being built, in double precision whatever the stage's sample type, read
// the way qwxcAutoLut reads its rows.
// Lays out a row's storage and range; the tube fills the entries itself.
template <typename T, int k>
struct EmptyCurve : qwxcLutTransferFunction<T, k> {
    T transferFunction(T) override { return T(0); }
};

struct RowBuild {
    double* p;
    double lo, step;
    double lower() const { return p[1] - p[0]; }
    double upper() const { return p[4095] - p[4094]; }
    double at(double x) const {
        const double u = (x - lo) / step;
        if (!(u >= 0)) return p[0] + u * lower();
        if (u >= 4095) return p[4095] + (u - 4095) * upper();
        const int i = int(u);
        const double f = u - i;
        return p[i] * (1 - f) + p[i + 1] * f;
    }
    // Grid voltage at which the row first reaches y; 0 when it never does.
    double input(double y) const {
        if (!(p[4095] > p[0])) return 0;
        for (int i = 1; i < 4096; ++i) {
            if (y <= p[i]) {
                const double d = p[i] - p[i - 1];
                const double w = d == 0 ? 0 : (p[i] - y) / d;
                return ((i - 1) * w + i * (1 - w)) * step + lo;
            }
        }
        return 0;
    }
};

}  // namespace

// The rows, the operating point and the straight line are worked out in double
// precision in both engines and only the finished row is stored in the sample type:
// the steepest segment and the dynamic bias measured against it then come out the
// same in both, where a single-precision build picks a neighbouring segment.
template <typename T, int k, bool L>
void qwxcTube3<T, k, L>::buildRow(int r, T A) {
    lutRow = r;
    calcIdleCurrent();
    calcVoltageOnPlate();
    EmptyCurve<T, k> layout;
    lut.setupLut(lutLow, lutHigh, &layout, false, r);
    T* out = lut.rows[r].data();
    if (!out) return;

    thread_local double rowBuffer[LUT_SIZE];
    double* p = rowBuffer;
    RowBuild row{p, double(lutLow), (double(lutHigh) - double(lutLow)) / LUT_SIZE};
    // Tabulated as the table does: from the first value above 190000 on, a straight line.
    bool saturated = false;
    double slope = 0;
    for (int i = 0; i < LUT_SIZE; ++i) {
        if (!saturated) {
            const double v = plateCurrent(row.lo + i * row.step);
            if (v > 190000.0) {
                saturated = true;
            } else {
                if (i > 0) slope = v - p[i - 1];
                p[i] = v;
                continue;
            }
        }
        p[i] = i > 0 ? p[i - 1] + slope : 0.0;
    }
    auto scaleRow = [p](double factor) {
        if (factor != 1.0)
            for (int i = 0; i < LUT_SIZE; ++i) p[i] *= factor;
    };

    const double rk = float(set.rk);
    double g = 0, scale = 1;
    double idle = double(idleCurrent);
    if (triode) {
        g = idle * rk * 1000.0;
    } else if (set.forceBias) {
        g = float(set.biasVolt);
        idle = row.at(g);
    } else if (mode == TUBE_MODE_PUSH_PULL) {
        idle = (double(float(set.classAB)) * 0.5 + 0.4) * double(clipLevel);
        g = row.input(idle);
    } else {
        g = -idle * rk * 1000.0;
        scale = idle / row.at(g);
    }
    idleCurrent = T(idle);
    const double bias = g + double(float(set.biasAdjust));
    gridBias[r][0] = gridBias[r][1] = T(bias);

    if (triode) {
        scaleRow(double(float(set.plateLoad)) * 1000.0);
        const double upper = row.at(bias + 0.01);
        const double lower = row.at(bias - 0.01);
        scale = double(A) / ((upper - lower) * 50.0);
    }
    // A row flat (or zero) at the operating point cannot be scaled to it: leave it unscaled.
    if (!std::isfinite(scale)) scale = 1;
    scaleRow(scale);
    softClip(p);
    if (mode == TUBE_MODE_PUSH_PULL) {
        const double rest = row.at(bias);
        for (int i = 0; i < LUT_SIZE; ++i) p[i] -= rest;
    }

    int m = 0;
    const double D = steepest(p, LUT_SIZE, &m);
    double lineOff = p[0], lineSl = 0;  // no rising pair at all: the row's start, level
    if (m > 0) {
        lineOff = p[m] - D * m;
        lineSl = (p[m] - lineOff) / m;
    }
    lineOffset[r] = T(lineOff);
    lineSlope[r] = T(lineSl);

    if (r == 0) {
        const double gain =
            triode ? double(A) : D * LUT_SIZE / (double(lutHigh) - double(lutLow)) * double(stageGainFactor);
        stageGain = T(gain);
        invStageGain = T(1.0 / gain);
    }
    clipGrid[r] = T(row.input(double(clipLevel)));
    biasShift[0] = biasShift[1] = 0;

    if (disabled) {
        gridBias[r][0] = gridBias[r][1] = 0;
        stageGain = invStageGain = attenuationGain = stageGainFactor = 1;
        for (int i = 0; i < LUT_SIZE; ++i) p[i] = row.lo + i * row.step;
    }
    lineSlopePerVolt[r] = T(lineSl / row.step);
    {
        // Position of the bias in the stored table (its range as the table holds it).
        const double at = (double(gridBias[r][0]) - double(lut.lo)) * double(lut.invStep);
        const double whole = std::isfinite(at) ? std::floor(std::min(std::max(at, 0.0), double(LUT_SIZE - 2))) : 0.0;
        biasEntry[r] = int(whole);
        biasFraction[r] = std::isfinite(at) ? T(at - whole) : T(0);
    }
    lineAtBias[r] = T(lineOff + lineSl * (double(gridBias[r][0]) - row.lo) / row.step);
    for (int i = 0; i < LUT_SIZE; ++i) out[i] = T(p[i]);
    lut.scaleLUT(r, 1);
    lut.makePairs(r);
    lutRow = r + 1;
}

template <typename T, int k, bool L>
void qwxcTube3<T, k, L>::setupFilters(T A, T B, T C) {
    const T sr = sampleRate, sr2 = sampleRate * T(2);
    const T MU = T(float(set.MU)), rk = T(float(set.rk)), rp = T(float(set.rp)), rg = T(float(set.rg));
    const T load = T(float(set.plateLoad));
    const bool unbypassed = set.cathodeUnbypassed;

    couplingFilter.samplerate = sr;
    const T outGain = set.unityGain ? invStageGain : attenuationGain * stageGainFactor;
    if (singleEnded)
        couplingFilter.setupLP(sr, 15000, T(0.5));
    else
        couplingFilter.setupHP(sr, T(float(set.couplingFreq)), T(0.5));
    couplingFilter.setGain(outGain);

    ltpLowpass.setupLP(sr, 1000, T(0.5));

    if (set.mode == TUBE_MODE_PLATE_FOLLOWER) {
        // The plate follower feeds this section the signal relative to its idle
        // level, which is 0 at rest: preloading the idle plate value itself would
        // send a step of that size out after every set-up.
        for (int c = 0; c < 2; ++c) {
            couplingFilter.x1[c] = couplingFilter.x2[c] = 0;
            couplingFilter.y1[c] = couplingFilter.y2[c] = 0;
        }
    }

    const T biasGain = T(float(set.dynBiasAmount)) * T(0.75) * T(0.3);
    const T shiftFreq = T(float(set.biasShiftFreq));
    biasShiftLowpass.setupLP(sr, shiftFreq, T(0.5));
    biasShiftLowpass.setGain(biasGain);
    biasShiftLowpassOs.setupLP(sr2, shiftFreq, T(0.5));
    biasShiftLowpassOs.setGain(biasGain);

    millerFreq = calculateMillerBandwidth(A);
    const T f = std::min(millerFreq, T(35000));
    millerFilter2.setupLP(sr, f, T(0.5));
    if (f > sr * T(0.5)) millerFilter2.setupNONE(false);

    const T rpar = T(qwxParallellResistors(float(load * T(1000)), float(rk * T(1000) * (MU + T(1)))));
    feedbackDivider = rpar / ((rp + rg) * T(1000) + rpar);

    const T rc = T(qwxParallellResistors(float(rk * T(1000)), float((load + rp) * T(1000) / (MU + T(1)))));
    const T cc = T(float(set.ck)) * T(0.000001);
    bypassFreq = qwxRcCorner(T(QWX_TWO_PI_7), std::max(T(1e-12), rc), std::max(T(1e-12), cc));
    bypassDb = unbypassed ? T(0) : -T(qwxGainToDb(float(B / C)));
    T shelfScale = 0;
    if (!unbypassed) {
        shelfScale = (T(1) - T(qwxDbToGain(float(bypassDb)))) * T(float(set.trebleBoost)) * T(0.95);
        shelfScale = std::min(T(0.95), std::max(T(0), shelfScale));
    }
    bypassLowpass.setupLP(sr, bypassFreq, T(0.5));
    bypassLowpass.setGain(shelfScale);
    bypassLowpassOs.setupLP(sr2, bypassFreq, T(0.5));
    bypassLowpassOs.setGain(shelfScale);
    const T hpGain = unbypassed ? T(0) : invStageGain;
    bypassHighpass.setupHP(sr, 1, T(0.5));
    bypassHighpass.setGain(hpGain);
    bypassHighpassOs.setupHP(sr2, 1, T(0.5));
    bypassHighpassOs.setGain(hpGain);

    topLowpass.setupLP(sr, T(15500 + nextCornerOffset()), T(0.7f));

    for (int c = 0; c < 2; ++c) prevGrid[c] = prevGridA[c] = prevGridB[c] = 0;
    upsampleFilter.setupLP(sr, sr * T(0.5), T(0.7f));
    downsampleFilter.setupLP(sr, sr * T(0.375), T(0.7f));

    idleOutput = lut.lookupUpValue(gridBias[0][0], 0);
    idleKnown = false;

    applyToneFilters(sr, int(set.character));

    if (pentode) {
        bypassLowpassOs.setupNONE(true);
        bypassLowpass.setupNONE(true);
        bypassShelf.setupNONE(false);
    }
    const T headroom = T(float(set.headroomDb));
    characterIn.setGain_in_DB(-headroom);
    characterIn2.setGain_in_DB(-headroom);
    if (triode) {
        characterOut.setGain_in_DB(headroom);
        characterOut2.setGain_in_DB(headroom);
    }
    if (triode && !unbypassed)
        bypassShelf.setupLSm(sr, bypassFreq, T(0.45) * bypassDb * shelfScale, T(0.5));
    else
        bypassShelf.setupNONE(false);

    if (disabled) {
        for (Filter* s : {&couplingFilter, &characterIn, &characterIn2, &characterOut, &characterOut2, &bypassShelf,
                          &topLowpass, &millerFilter2})
            s->setupNONE(false);
        for (Filter* s : {&biasShiftLowpass, &biasShiftLowpassOs, &bypassHighpass, &bypassHighpassOs, &bypassLowpass,
                          &bypassLowpassOs})
            s->setupNONE(true);
    }
}

template <typename T, int k, bool L>
bool qwxcTube3<T, k, L>::build(float rate, const char** problem) {
    *problem = recordProblem(set);
    if (*problem) return false;

    lut.deleteLUT();
    lutRow = 0;
    millerFreq = -1;
    triode = isTriode();
    pentode = !triode;
    mode = set.mode;
    sampleRate = T(rate);
    singleEnded = mode == TUBE_MODE_SINGLE_ENDED;
    disabled = set.disabled;

    const T MU = T(float(set.MU)), load = T(float(set.plateLoad)), rp = T(float(set.rp)), rk = T(float(set.rk));
    const T rkEff = set.cathodeUnbypassed ? rk * (MU + T(1)) : T(0);
    const T A = MU * load / (load + rkEff + rp);
    const T B = MU * load / (load + rp);
    const T C = MU * load / (load + rp + rk * (MU + T(1)));
    stageGainFactor = triode ? T(1) : MU * T(0.005) * load * T(1000);

    const T vpp = T(float(set.vpp));
    if (pentode)
        lutHigh = vpp * T(2.5) / MU + T(150);
    else
        lutHigh = (rkEff / T(300) + T(1)) * T(10) * (T(0.5) + T(0.5) * T(float(set.clipLimit))) * (T(100) / MU) *
                  (vpp / T(250));
    attenuationGain = T(qwxDbToGain(float(set.attenuationDb)));

    calcIdleCurrent();
    calcVoltageOnPlate();
    lutLow = -201;
    for (int v = 0; v > -200; --v) {
        if (transferFunction(T(v)) <= T(0)) {
            lutLow = T(v - 1);
            break;
        }
    }
    if (!(lutHigh > lutLow) || !finite(lutHigh)) {
        *problem = "table range";
        return false;
    }

    shiftLimit = lutHigh - lutLow;
    mu = MU;
    fennickState[0] = fennickState[1] = 0;
    fennickCoef = T(1) - (T(1) - T(float(set.fennickDecay))) * T(44100) / sampleRate;
    fennickGain = T(float(set.fennickAmount)) / MU;
    // A leak factor beyond ±1 would let the memory grow without bound.
    if (!(std::fabs(fennickCoef) <= T(1))) {
        *problem = "memory decay";
        return false;
    }

    buildRow(0, A);
    buildRow(1, A);
    if (!rowUsable(lut, 0) || !rowUsable(lut, 1) || !lut.pairs(0) || !lut.pairs(1) || !usable(lut.invStep) ||
        !usable(lut.lowerSlope) || !usable(lut.upperSlope)) {
        *problem = "plate table";
        return false;
    }
    setupFilters(A, B, C);

    const T derived[] = {gridBias[0][0], gridBias[1][0], clipGrid[0], clipGrid[1], lineSlope[0], lineSlope[1],
                         lineOffset[0], lineOffset[1], stageGain, invStageGain, attenuationGain, stageGainFactor,
                         feedbackDivider, idleOutput, fennickGain, mu, shiftLimit};
    for (T v : derived) {
        if (!usable(v)) {
            *problem = "derived gains";
            return false;
        }
    }
    // The lines taken from the operating point are as large as the index terms they stand for.
    for (T v : {lineAtBias[0], lineAtBias[1], lineSlopePerVolt[0], lineSlopePerVolt[1]}) {
        if (!finite(v)) {
            *problem = "derived gains";
            return false;
        }
    }
    for (const Filter* f : {&couplingFilter, &characterIn, &characterOut, &bypassShelf, &bypassLowpass,
                            &bypassHighpass, &biasShiftLowpass, &millerFilter2}) {
        if (!usable(f->gain) || !usable(f->firstB0) || !usable(f->nb0) || !usable(f->nb1) || !usable(f->nb2)) {
            *problem = "filter gains";
            return false;
        }
    }
    return true;
}

template <typename T, int k, bool L>
void qwxcTube3<T, k, L>::setup(float rate, TUBE_SET* record) {
    TKL_SCOPE("qwxcTube3::setup");
    if (!record) return;
    if (!(record->biasShiftFreq > 0.02f)) record->biasShiftFreq = 25;
    std::memcpy(static_cast<void*>(&set), record, sizeof set);
    keepToPages(set);
    if (!(rate > 0) || !std::isfinite(rate)) {
        TKLLOG(TKL_LOG_ERROR, "Tube stage: sample rate %g unusable, 44100 Hz taken", double(rate));
        rate = 44100;
    }
    for (int c = 0; c < 2; ++c) prevGrid[c] = prevGridA[c] = prevGridB[c] = biasShift[c] = fennickState[c] = 0;
    idleKnown = false;

    unbuilt = false;
    const char* problem = nullptr;
    if (!build(rate, &problem)) {
        const int type = set.tubeType;
        TKLLOG(TKL_LOG_ERROR, "Tube stage: record of type %d unusable (%s), template loaded", type, problem);
        // The refused build may have preloaded sections with values of the bad record.
        clearFilterStates();
        loadTemplate(type, set);
        if (!build(rate, &problem)) {
            // Unknown types have no template constants: the stage passes its input through.
            TKLLOG(TKL_LOG_ERROR, "Tube stage: type %d has no template, stage disabled", type);
            clearFilterStates();
            loadTemplate(1, set);
            set.disabled = true;
            unbuilt = true;
            build(rate, &problem);
        }
    }
    settleAtRest();
    noteFastPaths();
}

template <typename T, int k, bool L>
void qwxcTube3<T, k, L>::noteFastPaths() {
    unitIn = Unit::secondIsUnit(characterIn);
    unitIn2 = Unit::secondIsUnit(characterIn2);
    unitShelf = Unit::firstIsUnit(bypassShelf);
    unitMiller = Unit::firstIsUnit(millerFilter2);
    unitCoupling = Unit::firstIsUnit(couplingFilter);
    unitOut = Unit::secondIsUnit(characterOut);
    auto atRest = [](const Filter& f) {
        return f.x1[0] == T(0) && f.x1[1] == T(0) && f.y1[0] == T(0) && f.y1[1] == T(0);
    };
    auto quiet = [&](const Filter& lp, const Filter& hp) {
        return lp.firstB0 == T(0) && lp.firstB1 == T(0) && atRest(lp) && atRest(hp);
    };
    quietCathode = quiet(bypassLowpass, bypassHighpass);
    quietCathodeOs = quiet(bypassLowpassOs, bypassHighpassOs);
}

// Puts the stage where silence at supply weight s leaves it: the dynamic bias at its
// balance, the bias and cathode sections at rest, the idle reference at the settled
// plate value, and a single-ended stage's coupling section and what follows it on
// its resting plate value. Without it every preparation starts the bias loop from 0
// and the stage thumps until it has found its operating point.
template <typename T, int k, bool L>
void qwxcTube3<T, k, L>::settleAtRest(T s) {
    restBias = restDeviation = restBiasNegated = 0;
    if (!lut.rows[0].data() || !lut.rows[1].data()) return;
    const bool follower = mode != TUBE_MODE_PUSH_PULL && mode != TUBE_MODE_SINGLE_ENDED;
    const double dcBias = qwxSectionRest::gainFirst(biasShiftLowpass);
    auto deviation = [&](double u) {
        biasShift[0] = T(u);
        T P, D;
        plateRead(T(0), s, 0, P, D);
        return D;
    };
    // At rest the grid signal is 0 and the cathode path carries nothing, so the offset
    // balances where u = -dcBias · D(u). D falls as the grid moves down the curve's
    // steepest line, so u + dcBias · D(u) rises with u and the balance is unique.
    auto imbalance = [&](double u) { return u + dcBias * double(deviation(u)); };
    double u = 0;
    if (follower && !disabled) {
        const double f0 = imbalance(0);
        if (std::isfinite(f0) && f0 != 0) {
            double lo = f0 > 0 ? -2 * f0 : 0, hi = f0 > 0 ? 0 : -2 * f0;
            lo = std::max(lo, -double(shiftLimit));
            hi = std::min(hi, double(shiftLimit));
            if (imbalance(lo) <= 0 && imbalance(hi) >= 0) {
                for (int i = 0; i < 80; ++i) {
                    const double mid = 0.5 * (lo + hi);
                    if (!(mid > lo && mid < hi)) break;
                    if (imbalance(mid) > 0) hi = mid;
                    else lo = mid;
                }
                u = 0.5 * (lo + hi);
            }
        }
    }
    const T shift = limitShift(T(u));
    if (follower) {
        restDeviation = deviation(double(shift));
        restBias = -shift;
        restBiasNegated = restBias == T(0) ? T(0) : -restBias;
    }
    for (int c = 0; c < 2; ++c) {
        biasShift[c] = shift;
        T P, D;
        plateRead(T(0), s, c, P, D);
        // The push-pull forms read the two sides' difference, 0 at rest.
        if (c == 0) idleOutput = mode == TUBE_MODE_PUSH_PULL ? pushPullRead(T(0), T(0), s, 0) : P;
        for (Filter* f : {&biasShiftLowpass, &biasShiftLowpassOs, &bypassLowpass, &bypassHighpass, &bypassLowpassOs,
                          &bypassHighpassOs})
            f->x1[c] = f->y1[c] = 0;
        if (mode == TUBE_MODE_SINGLE_ENDED) {
            // No idle reference on this path: the cathode path and the coupling section
            // carry the rest value, read as the form reads it (no clip). A muted cathode
            // low-pass gives 0 whatever it holds, and stays at 0 so that its steps are
            // skipped.
            const T w = T(0) - shift;
            P = readNearBias(w, 0) * s + readNearBias(w, 1) * (T(1) - s);
            if (bypassLowpass.firstB0 != T(0) || bypassLowpass.firstB1 != T(0)) {
                const T h = qwxSectionRest::first(bypassHighpass, qwxSectionRest::first(bypassLowpass, P, c), c);
                biasShift[c] = limitShift(h);
            }
            const T y = qwxSectionRest::first(couplingFilter, P, c);
            qwxSectionRest::second(topLowpass, qwxSectionRest::second(characterOut, y, c), c);
        }
    }
    idleKnown = true;
}

template <typename T, int k, bool L>
void qwxcTube3<T, k, L>::clearFilterStates() {
    for (Filter* f : {&couplingFilter, &characterIn, &characterIn2, &bypassShelf, &characterOut, &characterOut2,
                      &bypassLowpass, &bypassLowpassOs, &millerFilter2, &bypassHighpass, &bypassHighpassOs,
                      &topLowpass, &biasShiftLowpass, &biasShiftLowpassOs, &upsampleFilter, &downsampleFilter,
                      &ltpLowpass, &processHighpass})
        for (int c = 0; c < 2; ++c) f->x1[c] = f->x2[c] = f->y1[c] = f->y2[c] = 0;
}

template <typename T, int k, bool L>
void qwxcTube3<T, k, L>::applyToneFilters(T rate, int character) {
    for (Filter* f : {&characterIn, &characterOut}) {
        for (int c = 0; c < 2; ++c) f->x1[c] = f->x2[c] = f->y1[c] = f->y2[c] = 0;
        f->setSamplerate(rate);
    }
    if (character >= 0 && character <= 15) {
        const CharacterBand* bands[2] = {&kCharacterIn[character], &kCharacterOut[character]};
        Filter* sections[2] = {&characterIn, &characterOut};
        for (int i = 0; i < 2; ++i) {
            sections[i]->setType(bands[i]->type);
            sections[i]->setFreq(T(bands[i]->freq));
            sections[i]->setDB(T(bands[i]->dB));
            sections[i]->setQ(T(bands[i]->Q));
            sections[i]->setGain_in_DB(0);
        }
    }
    characterIn2 = characterIn;
    characterOut2 = characterOut;
}

template <typename T, int k, bool L>
void qwxcTube3<T, k, L>::makeLTPpair(qwxcTube3* partner, T frequency) {
    ltpPartner = partner;
    if (partner) partner->bypassShelf.setupLS(sampleRate, 320, -2, T(0.5));
    bypassShelf.setupLS(sampleRate, 320, -2, T(0.5));
    if (frequency != ltpLowpass.freq) ltpLowpass.setFreq(frequency);
    if (partner) partner->noteFastPaths();
    noteFastPaths();
}

template <typename T, int k, bool L>
void qwxcTube3<T, k, L>::processSamples(T* buffer, int n) {
    if (!buffer) processHighpass.setupHP(sampleRate, 30, T(0.5));
    if (n < 1 || !lut.rows[0].data()) return;
    for (int i = 0; i < n; ++i) {
        const T v = buffer ? buffer[i] : T(0);
        T y = v;
        switch (mode) {
            case TUBE_MODE_PLATE_FOLLOWER: y = process_triode(v, 1, 0); break;
            case TUBE_MODE_PUSH_PULL: y = process_push_pull_sag(v, -v, 1, 0); break;
            case TUBE_MODE_SINGLE_ENDED:
                y = processHighpass.inline_process_2nd_denorm(singlePentode(v, 1, 0), 0);
                break;
            default: break;
        }
        if (buffer) buffer[i] = y;
    }
}

template class qwxcTube3<float, 0>;
template class qwxcTube3<double, 1>;
template class qwxcTube3<double, 1, false>;
