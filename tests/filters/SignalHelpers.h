// Measurement helpers: closed-form responses and sine-fit levels.
#pragma once

#include <cmath>
#include <complex>
#include <vector>

namespace sigtest {

constexpr double kPi = 3.14159265358979323846;

// Level of a settled sine of frequency f (cycles per sample) in y, fitted by least
// squares over [from, end) against sin and cos, in dB relative to amplitude 1.
inline double sineLevelDb(const std::vector<double>& y, double f, size_t from) {
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
    for (size_t n = from; n < y.size(); ++n) {
        const double s = std::sin(2 * kPi * f * double(n)), c = std::cos(2 * kPi * f * double(n));
        ss += s * s;
        sc += s * c;
        cc += c * c;
        ys += y[n] * s;
        yc += y[n] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det;
    const double b = (yc * ss - ys * sc) / det;
    return 20 * std::log10(std::sqrt(a * a + b * b));
}

inline std::vector<double> sine(double f, size_t n) {
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i) x[i] = std::sin(2 * kPi * f * double(i));
    return x;
}

// |H| in dB of a rational transfer function in z^-1 (b and a oldest-delay-last,
// a[0] = 1) at f cycles per sample.
inline double rationalDb(const std::vector<double>& b, const std::vector<double>& a, double f) {
    const std::complex<double> z1 = std::polar(1.0, -2 * kPi * f);
    std::complex<double> num = 0, den = 0, p = 1;
    for (size_t i = 0; i < std::max(b.size(), a.size()); ++i) {
        if (i < b.size()) num += b[i] * p;
        if (i < a.size()) den += a[i] * p;
        p *= z1;
    }
    return 20 * std::log10(std::abs(num / den));
}

}  // namespace sigtest
