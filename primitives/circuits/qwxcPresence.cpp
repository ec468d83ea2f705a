/*
 * Works out a corner frequency and a depth in dB for the treble and the bass shelf from the
 * component values and both knobs. The bass half reuses the scaled presence pot Wp, so moving the
 * presence knob shifts both shelves.
 */
#include "circuits/qwxcPresence.h"

#include <algorithm>

#include "circuits/qwxCircuitMath.h"

template <typename T, int k>
qwxcPresence<T, k>::qwxcPresence()
    : presence(1, 44100), resonance(1, 44100), sampleRate(44100), Ra(0), Rb(0), Pp(0), Cp(0), Pr(0), Cr(0),
      presenceKnob(0), resonanceKnob(0) {}

template <typename T, int k>
void qwxcPresence<T, k>::applyParams() {
    using namespace qwxcircuit;
    const T e1 = taper(T(1) - presenceKnob / T(10), T(0.15f));
    const T Wp = Pp * e1;
    const T q1 = par(Ra, Wp) / par(Ra, Pp);
    const T dB1 = qwxGainToDbIn(q1);
    // The 1e-12 floors keep a zero part, as the constructor leaves them, from giving a zero RC
    // product.
    const T f1 = qwxRcCorner(T(QWX_TWO_PI_7F), std::max(Cp, T(1e-12f)), std::max(Ra, T(1e-12f)));
    presence.setupLPm(sampleRate, f1, dB1, T(0.5f));

    const T e2 = taper(resonanceKnob / T(10), T(0.05f));
    const T Wr = Pr * e2;
    const T Z = par(Ra, Wp) + Rb;
    const T f2 = qwxRcCorner(T(QWX_TWO_PI_7F), std::max(Cr, T(1e-12f)), std::max(par(Wr, Z), T(1e-12f)));
    const T q2 = Z / (Z + Wr);
    const T dB2 = qwxGainToDbIn(q2);
    resonance.setupHPm(sampleRate, f2, dB2, T(0.5f));
}

template class qwxcPresence<float, 0>;
template class qwxcPresence<double, 1>;
