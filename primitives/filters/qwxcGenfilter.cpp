#include "filters/qwxcGenfilter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "qwxStorage/qwxLevel.h"

namespace {

// Level factor of the shelves and mix types: computed in single precision in both instances.
template <typename T>
inline T dbGain(T dB) {
    return T(qwxDbToGain(float(dB)));
}

template <typename T>
inline bool allFinite(std::initializer_list<T> values) {
    for (T v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// Whether z^2 + d1 z + d2 has a root beyond the unit circle, or a real one on it
// (at z = 1 the section sums any offset without end); the sums in double, so that
// single precision's own rounding of 1 + d2 cannot hide one. A pair on the circle
// stays: a shelf whose slope leaves beta 0 has one at every corner.
template <typename T>
inline bool polesOutside(T d1, T d2) {
    const double a1 = double(d1), a2 = double(d2);
    return std::fabs(a2) > 1.0 || 1.0 + a2 - std::fabs(a1) <= 0.0;
}

}  // namespace

template <typename T, int k, bool L>
qwxcGenfilter<T, k, L>::qwxcGenfilter(int filterType, T rate)
    : samplerate(rate),
      Q(1),
      dB(0),
      gain(1),
      mixGain(0),
      type(filterType),
      nb0(1),
      nb1(0),
      nb2(0),
      na1(0),
      na2(0),
      firstPole(0),
      firstB0(1),
      firstB1(0) {
    switch (type) {
        case GENFILTER_EQ: freq = 600; break;
        case GENFILTER_LS:
        case GENFILTER_LSM: freq = 160; break;
        case GENFILTER_HS:
        case GENFILTER_HSM: freq = 12000; break;
        default: freq = 1000; break;
    }
    for (int c = 0; c < 2; ++c) x1[c] = x2[c] = y1[c] = y2[c] = 0;
    compute(std::is_same<T, float>::value);
}

template <typename T, int k, bool L>
void qwxcGenfilter<T, k, L>::compute(bool ctorMath) {
    auto sinT = [ctorMath](T v) { return ctorMath ? T(std::sin(float(v))) : T(std::sin(double(v))); };
    auto cosT = [ctorMath](T v) { return ctorMath ? T(std::cos(float(v))) : T(std::cos(double(v))); };
    auto expT = [ctorMath](T v) { return ctorMath ? T(std::exp(float(v))) : T(std::exp(double(v))); };
    const T twoPi = T(QWX_TWO_PI_4F);
    auto omega = [this, twoPi](T f) { return twoPi * f / samplerate; };

    if (!(Q > T(0.05f))) Q = T(0.05f);

    firstPole = 0;
    firstB0 = 1;
    firstB1 = 0;

    const T ceiling = T(0.49f) * samplerate;
    if (freq >= ceiling) freq = ceiling;
    // Records may hold 0, negative or NaN frequencies: they would give a 0/0 shelf or
    // poles on or outside the unit circle, so they become 0.5 Hz (what the field
    // reader makes of an unusable value). A positive corner is kept unless it is so
    // low that the one-pole exp(-w) would round to 1 in T: it is raised to that
    // limit, rate x epsilon (about 0.005 Hz in float at 44.1 kHz).
    if (!(freq > T(0))) freq = T(0.5f);
    const T lowest = samplerate * std::numeric_limits<T>::epsilon();
    if (freq < lowest) freq = lowest;

    const bool shelfOrMix = type == GENFILTER_LS || type == GENFILTER_HS || type == GENFILTER_LSM ||
                            type == GENFILTER_HSM || type == GENFILTER_LPM || type == GENFILTER_HPM;
    T Qs = Q;
    if (shelfOrMix) {
        if (Qs > T(1.9f)) Qs = T(1.9f);
        if (Qs < T(0.5f)) Qs = T(0.5f);
    }
    const T S = Qs;

    const T dBc = (dB >= T(-1000) && dB <= T(1000)) ? dB : T(0);
    const T A = std::sqrt(qwxDb20ToAmplitude(dBc));

    const T beta = std::sqrt(std::max(T(0), (A * A + T(1)) / S - (A - T(1)) * (A - T(1))));

    if (type < GENFILTER_EQ || type > GENFILTER_HPM) return;

    // The second-order sections are those of R. Bristow-Johnson's "Cookbook formulae
    // for audio EQ biquad filter coefficients" (peaking, shelves with the slope S,
    // low and high pass, notch, constant 0 dB peak band pass): A = 10^(dB/40),
    // alpha = sin(w) / 2Q, and beta sin(w) is the shelves' 2 sqrt(A) alpha written
    // with the slope S. The first-order sections beside them are one-pole matched-z
    // forms (pole exp(-w)) of the same corners.
    // The second-order section at the corner f, normalised into n[0..2] and d[0..1];
    // whether it is finite.
    auto secondOrder = [&](T f, T* n, T* d) {
        const T w = omega(f);
        const T s = sinT(w);
        const T c = cosT(w);
        const T alpha = s / (T(2) * Qs);
        T b0, b1, b2, a0, a1, a2;
        switch (type) {
            case GENFILTER_EQ:
                b0 = T(1) + alpha * A;
                b1 = T(-2) * c;
                b2 = T(1) - alpha * A;
                a0 = T(1) + alpha / A;
                a1 = T(-2) * c;
                a2 = T(1) - alpha / A;
                break;
            case GENFILTER_LS:
            case GENFILTER_LSM:
                b0 = A * ((A + T(1)) - (A - T(1)) * c + beta * s);
                b1 = T(2) * A * ((A - T(1)) - (A + T(1)) * c);
                b2 = A * ((A + T(1)) - (A - T(1)) * c - beta * s);
                a0 = (A + T(1)) + (A - T(1)) * c + beta * s;
                a1 = T(-2) * ((A - T(1)) + (A + T(1)) * c);
                a2 = (A + T(1)) + (A - T(1)) * c - beta * s;
                break;
            case GENFILTER_HS:
            case GENFILTER_HSM:
                b0 = A * ((A + T(1)) + (A - T(1)) * c + beta * s);
                b1 = T(-2) * A * ((A - T(1)) + (A + T(1)) * c);
                b2 = A * ((A + T(1)) + (A - T(1)) * c - beta * s);
                a0 = (A + T(1)) - (A - T(1)) * c + beta * s;
                a1 = T(2) * ((A - T(1)) - (A + T(1)) * c);
                a2 = (A + T(1)) - (A - T(1)) * c - beta * s;
                break;
            case GENFILTER_LP:
            case GENFILTER_LPM:
                b0 = (T(1) - c) / T(2);
                b1 = T(1) - c;
                b2 = (T(1) - c) / T(2);
                a0 = T(1) + alpha;
                a1 = T(-2) * c;
                a2 = T(1) - alpha;
                break;
            case GENFILTER_HP:
            case GENFILTER_HPM:
                b0 = (T(1) + c) / T(2);
                b1 = -(T(1) + c);
                b2 = (T(1) + c) / T(2);
                a0 = T(1) + alpha;
                a1 = T(-2) * c;
                a2 = T(1) - alpha;
                break;
            case GENFILTER_NOTCH:
                b0 = 1;
                b1 = T(-2) * c;
                b2 = 1;
                a0 = T(1) + alpha;
                a1 = T(-2) * c;
                a2 = T(1) - alpha;
                break;
            default:  // GENFILTER_BP
                b0 = alpha;
                b1 = 0;
                b2 = -alpha;
                a0 = T(1) + alpha;
                a1 = T(-2) * c;
                a2 = T(1) - alpha;
                break;
        }
        n[0] = b0 * gain / a0;
        n[1] = b1 * gain / a0;
        n[2] = b2 * gain / a0;
        d[0] = a1 / a0;
        d[1] = a2 / a0;
        return allFinite({n[0], n[1], n[2], d[0], d[1]});
    };

    const T w = omega(freq);
    T fp = 0, fz = 0, K = 0;
    bool shelf = false;
    switch (type) {
        case GENFILTER_LS:
        case GENFILTER_LSM:
            shelf = true;
            if (type == GENFILTER_LS) {
                const T r = dbGain(-dB);
                if (dB >= T(0)) {
                    fz = freq / r;
                    fp = freq;
                } else {
                    fz = freq;
                    fp = freq * r;
                }
                K = gain / r;
            } else {
                const T u = dbGain(-dB / T(2));
                fz = freq / u;
                fp = freq * u;
                K = gain / (u * u);
            }
            break;
        case GENFILTER_HS:
        case GENFILTER_HSM:
            shelf = true;
            if (type == GENFILTER_HS) {
                const T h = dbGain(dB);
                if (dB >= T(0)) {
                    fz = freq / h;
                    fp = freq;
                } else {
                    fz = freq;
                    fp = freq * h;
                }
            } else {
                const T wg = dbGain(dB / T(2));
                fz = freq / wg;
                fp = freq * wg;
            }
            K = gain;
            break;
        case GENFILTER_LP:
        case GENFILTER_LPM: {
            const T zero = T(0.12f);
            const T p = expT(-w);
            firstPole = p;
            firstB0 = (T(1) - p) * gain / (T(1) + zero);
            firstB1 = zero * firstB0;
            break;
        }
        case GENFILTER_HP:
        case GENFILTER_HPM: {
            const T p = expT(-w);
            firstPole = p;
            firstB0 = (T(1) + p) * gain * T(0.5f);
            firstB1 = -firstB0;
            break;
        }
        default: break;  // the peaking band, notch and band pass pass through
    }

    if (shelf) {
        const T p = expT(-omega(fp));
        const T z = expT(-omega(fz));
        firstPole = p;
        firstB0 = T(double(K) * (1.0 - double(p)) / std::fabs(double(z) - 1.0));
        firstB1 = -z * firstB0;
    }
    // Extreme band or output gains overflow the level factors; such a setting is
    // refused like an unknown type rather than leaving a NaN section.
    if (!allFinite({firstPole, firstB0, firstB1})) {
        firstPole = 0;
        firstB0 = 1;
        firstB1 = 0;
    }

    if (type == GENFILTER_LPM || type == GENFILTER_HPM) {
        const T m = dbGain(dB) * gain;
        if (std::isfinite(m)) mixGain = m;
    }

    T n[3], d[2];
    bool finite = secondOrder(freq, n, d);
    // A few hertz above 0 (for a shelf, where its far corner lies there) single
    // precision can round the second-order poles beyond the unit circle, or a real
    // one onto it, and the section grows by itself. The page reaches 1 Hz, so its
    // filters raise that section's corner, 1/1024 at a time, to the lowest at which
    // T holds the poles inside; the first-order section has no such fault and keeps
    // the corner asked.
    if (keepPolesInside)
        for (T corner = freq; corner < ceiling && polesOutside(d[0], d[1]);) {
            corner = std::min(corner * T(1.0009765625f), ceiling);
            finite = secondOrder(corner, n, d);
        }
    // A non-finite second-order section is refused likewise: it keeps its previous
    // coefficients.
    if (finite) {
        nb0 = n[0];
        nb1 = n[1];
        nb2 = n[2];
        na1 = d[0];
        na2 = d[1];
    }
}

template <typename T, int k, bool L>
void qwxcGenfilter<T, k, L>::set(GENFILTER_SET* record) {
    if (record->type == GENFILTER_OFF) {
        setupNONE(false);
        return;
    }
    dB = T(float(record->dB));
    freq = T(float(record->freq));
    gain = T(qwxDbToGain(float(record->gainDB)));
    Q = T(float(record->Q));
    type = record->type;
    computeCoefficients();
}

template <typename T, int k, bool L>
void qwxcGenfilter<T, k, L>::setAsPageOffers(const GENFILTER_SET* record) {
    // Outside the page, a corner far below 1 Hz rounds the poles onto z = 1, a huge
    // Q rings without end and a gain of some hundred dB overflows the signal. A
    // lower overall gain cannot overflow, and the level of silence means silence.
    auto within = [](float v, float low, float high) { return v < low ? low : v > high ? high : v; };
    GENFILTER_SET r = *record;
    r.freq = within(r.freq, QWX_FILTER_PAGE_LOWEST_HZ, QWX_FILTER_PAGE_HIGHEST_HZ);
    r.dB = within(r.dB, -QWX_FILTER_PAGE_LARGEST_DB, QWX_FILTER_PAGE_LARGEST_DB);
    r.Q = within(r.Q, QWX_FILTER_PAGE_LOWEST_Q, QWX_FILTER_PAGE_HIGHEST_Q);
    r.gainDB = std::min(float(r.gainDB), QWX_FILTER_PAGE_LARGEST_DB);
    keepPolesInside = true;
    set(&r);
}

#define QWX_SETUP4(name, typeNumber)                                      \
    template <typename T, int k, bool L>                                  \
    void qwxcGenfilter<T, k, L>::name(T sr, T f, T d, T q) {              \
        samplerate = sr;                                                  \
        freq = f;                                                         \
        dB = d;                                                           \
        Q = q;                                                            \
        type = typeNumber;                                                \
        gain = 1;                                                         \
        computeCoefficients();                                            \
    }

#define QWX_SETUP3(name, typeNumber)                                      \
    template <typename T, int k, bool L>                                  \
    void qwxcGenfilter<T, k, L>::name(T sr, T f, T q) {                   \
        samplerate = sr;                                                  \
        freq = f;                                                         \
        dB = 0;                                                           \
        Q = q;                                                            \
        type = typeNumber;                                                \
        gain = 1;                                                         \
        computeCoefficients();                                            \
    }

QWX_SETUP4(setupEQ, GENFILTER_EQ)
QWX_SETUP4(setupLS, GENFILTER_LS)
QWX_SETUP4(setupHS, GENFILTER_HS)
QWX_SETUP4(setupLSm, GENFILTER_LSM)
QWX_SETUP4(setupHSm, GENFILTER_HSM)
QWX_SETUP4(setupLPm, GENFILTER_LPM)
QWX_SETUP4(setupHPm, GENFILTER_HPM)
QWX_SETUP3(setupLP, GENFILTER_LP)
QWX_SETUP3(setupHP, GENFILTER_HP)
QWX_SETUP3(setupBP, GENFILTER_BP)

#undef QWX_SETUP4
#undef QWX_SETUP3

template <typename T, int k, bool L>
void qwxcGenfilter<T, k, L>::setupAA(T sr) {
    setupLP(sr, T(0.375f) * sr, T(0.7f));
}

template <typename T, int k, bool L>
void qwxcGenfilter<T, k, L>::setupNONE(bool mute) {
    type = GENFILTER_LS;
    freq = 1000;
    Q = T(0.5f);
    dB = 0;
    samplerate = 44100;
    gain = mute ? T(0) : T(1);
    computeCoefficients();
}

template <typename T, int k, bool L>
void qwxcGenfilter<T, k, L>::setGainDB(T v) {
    const T g = dbGain(v);
    if (g == gain) return;
    gain = g;
    computeCoefficients();
}

template <typename T, int k, bool L>
wxString qwxcGenfilter<T, k, L>::getType(int type, int order) {
    auto byOrder = [order](const char* second, const char* first) -> wxString {
        if (order == 2) return second;
        if (order == 1) return first;
        return "Error";
    };
    switch (type) {
        case GENFILTER_EQ: return byOrder("Equalizer", "Equalizer (Not available for 1st order filters)");
        case GENFILTER_NOTCH: return byOrder("Notch", "Notch (Not available for 1st order filters)");
        case GENFILTER_BP: return byOrder("Band pass", "Band pass (Not available for 1st order filters)");
        case GENFILTER_LS:
        case GENFILTER_LSM:
        case GENFILTER_LPM: return "Low shelf";
        case GENFILTER_HS:
        case GENFILTER_HSM:
        case GENFILTER_HPM: return "High shelf";
        case GENFILTER_LP: return "Low pass";
        case GENFILTER_HP: return "High pass";
        default: return "Error";
    }
}

template <typename T, int k, bool L>
T qwxcGenfilter<T, k, L>::getLogA(T x) {
    const T inv = T(1.0 / std::log(6.0));
    return T(1) - T(std::log(double(T(1) + T(5) * (T(1) - x))) * double(inv));
}

template <typename T, int k, bool L>
T qwxcGenfilter<T, k, L>::getLogB(T x) {
    const T inv = T(1.0 / std::log(1001.0));
    return T(1) - T(std::log(double(T(1) + T(1000) * (T(1) - x))) * double(inv));
}

template class qwxcGenfilter<float, 0>;
template class qwxcGenfilter<double, 1>;
template class qwxcGenfilter<double, 1, false>;
