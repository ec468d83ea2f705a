// The forward, unscaled real FFT of n samples (n a power of two, at least 4),
// unpacked into re[k] and im[k] for bins k = 0 .. n/2 - 1, im[0] being 0. False
// (outputs untouched) when the transform cannot be made. Each thread keeps the
// transforms it planned, one per length and precision.
#pragma once

template <typename T>
bool qwxRealSpectrum(const T* samples, int n, T* re, T* im);

extern template bool qwxRealSpectrum<float>(const float*, int, float*, float*);
extern template bool qwxRealSpectrum<double>(const double*, int, double*, double*);
