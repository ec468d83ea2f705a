/*
 * Clears the two-channel memories and derives the leaks and rate factors that the header's inline
 * steps and their owners use.
 */
#include "filters/qwxcDiffint.h"

#include <cmath>

namespace {

template <typename F>
void clearHistory(F& f) {
    for (int c = 0; c < 2; ++c) f.x1[c] = f.x2[c] = f.y1[c] = f.y2[c] = 0;
}

}  // namespace

template <typename T, int k>
void qwxcDiffint<T, k>::reset(T sampleRate, T highPassFrequency, T lowPassFrequency) {
    lastInput[0] = lastInput[1] = 0;
    accumulator[0] = accumulator[1] = 0;
    // The setup calls replace coefficients but keep the sample history, so it is cleared
    // separately.
    clearHistory(highPass);
    highPass.setupHP(sampleRate, highPassFrequency, T(0.5f));
    clearHistory(lowPass);
    lowPass.setupLP(sampleRate, lowPassFrequency, T(0.7f));

    // One second of leak is the same at every rate.
    const double e = 44100.0 / double(sampleRate);
    // At 88200 Hz e is 0.5, so two steps leak as much as one at 44100 Hz.
    fastLeak = T(std::pow(double(0.999f), e));
    slowLeak = T(std::pow(double(0.9997f), e));
    slowLeak2 = slowLeak;
    rateUp = sampleRate / T(44100);
    rateDown = T(44100) / sampleRate;
}

template class qwxcDiffint<float, 0>;
template class qwxcDiffint<double, 1>;
