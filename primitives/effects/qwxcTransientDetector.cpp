/*
 * Sizes both channels' peak windows to a tenth of a second, 4410 samples at 44100, and sets their
 * filters for the rate.
 */
#include "effects/qwxcTransientDetector.h"

template <typename T, int k>
void qwxcTransientDetector<T, k>::setup(T sampleRate) {
    highPass.setupHP(sampleRate, T(50), T(0.5f));
    const int n = int(sampleRate / T(10));
    for (auto& w : windows) w.allocate(n);
    differentiator.reset(sampleRate, T(220), T(8000));
}

template class qwxcTransientDetector<float, 0>;
template class qwxcTransientDetector<double, 1>;
