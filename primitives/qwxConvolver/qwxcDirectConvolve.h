// The direct-form convolution kernel under the cabinet's time-domain taps.
#pragma once

// y[i] = x[i] * taps[0] + x[i + 1] * taps[1] + ... + x[i + n - 1] * taps[n - 1],
// summed in that order from zero, for 0 <= i < count. Outputs are computed eight at
// a time: x must be readable up to x[n - 1 + roundUp8(count)], y need not be.
// Each output's sum order is that of the plain loop, so the result is the same
// bit for bit on every machine and for any split of a block.
void qwxDirectConvolve(const float* x, const float* taps, int n, float* y, int count);
void qwxDirectConvolve(const double* x, const double* taps, int n, double* y, int count);

// Samples of slack the kernel may read past the last valid input.
enum { QWX_DIRECT_CONVOLVE_SLACK = 8 };
