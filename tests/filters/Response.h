// Closed-form frequency responses and a sine measurement, shared by the filter tests.
//
// Digital sections are evaluated from their coefficients on the unit circle; the
// references are analogue prototypes: the second-order ones mapped by the bilinear
// transform (s = j tan(pi f / fs) / tan(w0 / 2), warped at the section's own w0),
// the first-order ones the plain RC forms 1 / (1 + j f / fc) and their relatives.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>

namespace vlxtest {

using cplx = std::complex<double>;
constexpr double kPi = 3.14159265358979323846;

inline double toDb(double magnitude) { return 20.0 * std::log10(magnitude); }

// z^-1 on the unit circle at f Hz.
inline cplx zInv(double f, double fs) { return std::polar(1.0, -2.0 * kPi * f / fs); }

// H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2)
inline cplx biquadResponse(double b0, double b1, double b2, double a1, double a2, double f, double fs) {
    const cplx z = zInv(f, fs);
    return (b0 + z * (b1 + z * b2)) / (1.0 + z * (a1 + z * a2));
}

// H(z) = (b0 + b1 z^-1) / (1 - p z^-1)
inline cplx firstOrderResponse(double b0, double b1, double p, double f, double fs) {
    const cplx z = zInv(f, fs);
    return (b0 + b1 * z) / (1.0 - p * z);
}

// Normalised analogue frequency seen by a bilinear section warped at w0 (radians per sample).
inline cplx bilinearS(double f, double fs, double w0) {
    return cplx(0.0, std::tan(kPi * f / fs) / std::tan(w0 / 2.0));
}

// Second-order analogue prototypes, s normalised to the corner. A is the square root
// of the linear band gain; S the shelf slope.
namespace proto {
inline cplx den(cplx s, double Q) { return s * s + s / Q + 1.0; }
inline cplx lowPass(cplx s, double Q) { return 1.0 / den(s, Q); }
inline cplx highPass(cplx s, double Q) { return s * s / den(s, Q); }
inline cplx bandPass(cplx s, double Q) { return (s / Q) / den(s, Q); }
inline cplx notch(cplx s, double Q) { return (s * s + 1.0) / den(s, Q); }
inline cplx peaking(cplx s, double A, double Q) {
    return (s * s + s * (A / Q) + 1.0) / (s * s + s / (A * Q) + 1.0);
}
// sqrt(A) / Q of a shelf with slope S: (A + 1/A)(1/S - 1) + 2 under the root.
inline double shelfK(double A, double S) { return std::sqrt(A) * std::sqrt((A + 1.0 / A) * (1.0 / S - 1.0) + 2.0); }
inline cplx lowShelf(cplx s, double A, double S) {
    const double k = shelfK(A, S);
    return A * (s * s + k * s + A) / (A * s * s + k * s + 1.0);
}
inline cplx highShelf(cplx s, double A, double S) {
    const double k = shelfK(A, S);
    return A * (A * s * s + k * s + 1.0) / (s * s + k * s + A);
}
}  // namespace proto

// RC networks: 1 / (1 + jwRC) and jwRC / (1 + jwRC), fc = 1 / (2 pi R C).
inline cplx rcLowPass(double f, double fc) { return 1.0 / cplx(1.0, f / fc); }
inline cplx rcHighPass(double f, double fc) {
    const cplx s(0.0, f / fc);
    return s / (1.0 + s);
}
// One pole at fp, one zero at fz, gain K at DC.
inline cplx rcShelf(double f, double fz, double fp, double K) {
    const cplx s(0.0, f);
    return K * (fp / fz) * (s + fz) / (s + fp);
}

// Samples for a recursion whose slowest pole has this radius to fade by 1e-8.
inline int settleSamples(double radius) {
    if (!(radius < 1.0)) return 400000;
    const double n = std::log(1e-8) / std::log(std::max(radius, 1e-9));
    return std::min(400000, int(n) + 64);
}

// Largest pole radius of z^2 + a1 z + a2.
inline double poleRadius(double a1, double a2) {
    const double d = a1 * a1 - 4.0 * a2;
    if (d < 0.0) return std::sqrt(a2);
    const double r = std::sqrt(d);
    return std::max(std::fabs((-a1 + r) / 2.0), std::fabs((-a1 - r) / 2.0));
}

// Feeds sin(2 pi f n / fs) through step(x) (one sample in, one out), lets it settle,
// then correlates over whole periods: H = 2j * mean(y e^(-jwn)).
template <typename T, typename Step>
cplx measureSine(Step&& step, double f, double fs, int settle) {
    const double w = 2.0 * kPi * f / fs;
    const int periods = std::max(1, int(std::ceil(8192.0 * f / fs)));
    const int n = int(std::lround(periods * fs / f));
    long i = 0;
    for (; i < settle; ++i) step(T(std::sin(w * double(i))));
    cplx acc = 0.0;
    for (int j = 0; j < n; ++j, ++i) {
        const double y = double(step(T(std::sin(w * double(i)))));
        acc += y * std::polar(1.0, -w * double(i));
    }
    return cplx(0.0, 2.0) * acc / double(n);
}

// |got - want| relative to |want|, with a floor for deep notches.
inline double relError(cplx got, cplx want, double floor = 1e-3) {
    return std::abs(got - want) / std::max(std::abs(want), floor);
}

}  // namespace vlxtest
