// The forward spectrum the Bode recorder and presenter compare: unscaled
// X[k] = sum x[n] e^(-2 pi i k n / N) of a power-of-two length N, as real and
// imaginary parts of bins 0 .. N/2 - 1 (the imaginary part of bin 0 is 0).
#pragma once

#include <vector>

struct bodeSpectrum {
    std::vector<double> re, im;
};

// Unpacks the real FFT's packed layout (qwxcRealFFT) into re and im per bin.
// An n that is not a power of two of at least 4 gives empty parts.
bodeSpectrum bodeRealSpectrum(const double* x, int n);
