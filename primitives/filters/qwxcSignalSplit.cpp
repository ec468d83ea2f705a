/*
 * Turns a control position into a filter corner and the weights that mix filtered and direct
 * signal. The long setup stores the parts, picks the filter's shape and ends in setCoeff, which
 * reads those stored parts, so they must be in place first. Later control moves need setCoeff
 * alone.
 */
#include "filters/qwxcSignalSplit.h"

#include <algorithm>

#include "qwxStorage/qwxLevel.h"

// Start values of the short set-up with no filter, so a stray setCoeff works on defined values.
template <typename T, int k>
qwxcSignalSplit<T, k>::qwxcSignalSplit()
    : filter(1, 44100),
      samplerate(44100),
      potResistance(1000000),
      extraResistance(-1),
      capacitance(T(1e-9f)),
      level(1),
      taper(-1),
      config(noFilter),
      filteredGain(0),
      directGain(1),
      atZero(false),
      loadedLegResistance(1) {}

template <typename T, int k>
void qwxcSignalSplit<T, k>::setup(T sr, T pot, T cap, T lvl, T extra, bool logTaper, enum config configuration) {
    samplerate = sr;
    potResistance = pot;
    capacitance = cap;
    level = lvl;
    extraResistance = extra;
    // A negative taper marks a linear control: setCoeff bends the position only when taper is
    // above 0.
    taper = logTaper ? T(0.1f) : T(-1);
    config = configuration;
    switch (config) {
        case brightVolume:
        case highPassFixed:
        case loadedLeg: filter.setupHP(sr, 1000, T(0.5f)); break;
        case presence:
        case lowPassPot: filter.setupLP(sr, 1000, T(0.5f)); break;
        default: break;
    }
    setCoeff(lvl);
}

template <typename T, int k>
void qwxcSignalSplit<T, k>::setup(T sr, T lvl, bool logTaper, enum config configuration) {
    setup(sr, 1000000, T(1e-9f), lvl, -1, logTaper, configuration);
}

template <typename T, int k>
void qwxcSignalSplit<T, k>::setCoeff(T v) {
    atZero = v <= T(0.001f);
    // The taper position and the parallel combinations are single precision in both instances.
    const T c = taper > T(0) ? T(linToLogTaper(float(v), float(taper))) : v;
    T U = potResistance * c;
    T L = potResistance - U;
    const T E = extraResistance;
    const T C = capacitance;
    const T twoPi = T(QWX_TWO_PI_4F);
    auto par = [](T a, T b) { return T(qwxParallellResistors(float(a), float(b))); };

    switch (config) {
        case brightVolume: {
            // The extra resistor loads the lower leg: with U = 250k and L = E = 750k, L becomes
            // 375k and level 250 / 625 = 0.4 instead of 0.25.
            if (E > T(0)) L = L > T(0) ? par(L, E) : T(1);
            T g = (U > T(0) && L > T(0)) ? par(U, L) : T(1);
            g = std::max(g, T(1));
            const T f = qwxRcCorner(twoPi, g, C);
            filter.setFreq(f);
            const T half = samplerate * T(0.5f);
            // Past 0.9 of half the sample rate the filtered part is faded instead: at 44100, a
            // corner of 44100 gives a gain of 0.45.
            if (f > T(0.9f) * half)
                filter.setGain(T(0.9f) / (f / half));
            else
                filter.setGain(1);
            const T sum = L + U;
            // Reached with a zero pot and no extra resistor, where the ratio would be 0 / 0.
            if (sum == T(0)) {
                level = 1;
            } else {
                level = std::min(std::max(U / sum, T(0)), T(1));
            }
            break;
        }
        // With U, L and E all 5k, directGain is 5 / 10 = 0.5 and filteredGain 5 / 15, a third.
        case presence: {
            const T S = L + E;
            const T g = (S > T(0) && U > T(0)) ? par(U, S) : T(1);
            filter.setFreq(qwxRcCorner(twoPi, g, C));
            // A divider with no resistance at all carries nothing rather than a NaN.
            directGain = S == T(0) ? T(0) : L / S;
            const T total = U + L + E;
            filteredGain = total == T(0) ? T(0) : U / total;
            break;
        }
        case loadedLeg: loadedLegResistance = par(U, E); break;
        case lowPassPot:
            // The corner rests on the whole pot, so turning the control moves only the weight: c =
            // 0.3 gives 0.7.
            filter.setFreq(qwxRcCorner(twoPi, potResistance, C));
            directGain = T(1) - c;
            break;
        // For noFilter and highPassFixed a control move changes atZero alone; level stays as setup
        // stored it.
        default: break;
    }
}

template class qwxcSignalSplit<float, 0>;
template class qwxcSignalSplit<double, 1>;
