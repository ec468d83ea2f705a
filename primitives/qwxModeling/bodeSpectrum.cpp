/*
 * Checks the length, then has the packed FFT unpacked straight into the result's two vectors.
 */
#include "qwxModeling/bodeSpectrum.h"

#include <cstddef>

#include "qwxModeling/realSpectrum.h"

bodeSpectrum bodeRealSpectrum(const double* x, int n) {
    bodeSpectrum s;
    if (!x || n < 4 || (n & (n - 1)) != 0) return s;
    const int h = n / 2;
    s.re.assign(std::size_t(h), 0.0);
    s.im.assign(std::size_t(h), 0.0);
    // Failure must not leave zeroed bins behind.
    if (!qwxRealSpectrum(x, n, s.re.data(), s.im.data())) {
        s.re.clear();
        s.im.clear();
    }
    return s;
}
