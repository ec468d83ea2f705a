/*
 * Turns a stored cabinet record into delay lengths and filter tunings. Raw sizes and counts pass
 * through the limiting helpers first, pathLengths derives five delays from them, and setup applies
 * those to both channels.
 */
#include "qwxModeling/cabinetBox.h"

#include <algorithm>
#include <cmath>


float cabinetSize(float32le stored) {
    const float v = stored;  // reads sanitised
    return std::min(std::max(v, CABINETBOX_MIN_SIZE), CABINETBOX_MAX_SIZE);
}

int cabinetSpeakerCount(int stored) {
    if (stored < 1 || stored > 8) return 1;
    if (stored <= 3) return stored == 1 ? 1 : 2;
    return 4;
}

int cabinetDelay(float samples) {
    const float a = std::fabs(samples);
    // Negated so that NaN, which fails the comparison, also gets the cap instead of an undefined
    // conversion to int.
    if (!(a < float(CABINET_MAX_DELAY))) return CABINET_MAX_DELAY;
    return int(a);
}

template <typename T, int k>
cabinetBox<T, k>::cabinetBox() {}

template <typename T, int k>
void cabinetBox<T, k>::pathLengths(float rate, CABINETBOX_SET* set, int lengths[5]) {
    const float depth = cabinetSize(set->depth);
    const float width = cabinetSize(set->width);
    const float height = cabinetSize(set->height);
    const bool several = cabinetSpeakerCount(set->speakerCount) != 1;
    auto one = [rate](float size, double offset) { return cabinetDelay(rate * float(double(size) + offset) / 330.0f); };
    lengths[0] = cabinetDelay(2.0f * depth * rate / 330.0f);
    // At 48000 Hz a width of 0.5 m gives w1 = 74 and w2 = 75 samples; with several speakers these
    // become 37 and 112.
    const int w1 = one(width, 0.01), w2 = one(width, 0.02), h1 = one(height, 0.03), h2 = one(height, 0.04);
    lengths[1] = several ? cabinetDelay(float(w1) * 0.5f) : w1;
    lengths[2] = several ? cabinetDelay(float(w2) * 1.5f) : w2;
    lengths[3] = several ? cabinetDelay(float(h1) * 0.5f) : h1;
    lengths[4] = several ? cabinetDelay(float(h2) * 1.5f) : h2;
}

template <typename T, int k>
void cabinetBox<T, k>::setup(float rate, CABINETBOX_SET* set) {
    int lengths[5];
    pathLengths(rate, set, lengths);
    const T r = T(rate);
    lowPass.setupLP(r, T(3000), T(1));
    highPass.setupHP(r, T(3000), T(0.7f));
    for (auto& channel : reflections)
        for (int p = 0; p < 5; ++p) channel[p].setLength(lengths[p]);
    // Half a wavelength fits the dimension: 0.5 m tunes to 330 Hz. The size limits keep the
    // divisor above zero.
    widthResonance.setupEQ(r, T(330.0f / (2.0f * cabinetSize(set->width))), T(6), T(0.5f));
    depthResonance.setupEQ(r, T(330.0f / (2.0f * cabinetSize(set->depth))), T(6), T(0.5f));
    heightResonance.setupEQ(r, T(330.0f / (2.0f * cabinetSize(set->height))), T(6), T(0.5f));
}

template class cabinetBox<float, 0>;
template class cabinetBox<double, 1>;
