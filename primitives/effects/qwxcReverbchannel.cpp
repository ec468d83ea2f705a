/*
 * Builds and tunes one reverberation channel. setup() allocates the delay elements for the given
 * rate and ends in setLength(), which derives each delay and gain from the stored lengths and
 * spread offset. setLength() can also be called alone, as it moves read positions and keeps the
 * buffers.
 */
#include "effects/qwxcReverbchannel.h"

#include <algorithm>

namespace {

const int kCombLengths[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
const int kAllpassLengths[4] = {556, 441, 341, 225};

}  // namespace

template <typename T, int k>
void qwxcReverbchannel<T, k>::clear() {
    for (auto*& e : combs) {
        delete e;
        // setup() and the destructor both come here, so a stale pointer would be deleted twice.
        e = nullptr;
    }
    for (auto*& e : allpasses) {
        delete e;
        e = nullptr;
    }
}

template <typename T, int k>
void qwxcReverbchannel<T, k>::setup(T rate, T length, T spread) {
    sampleRate = rate;
    clear();
    damping.setupLP(rate, T(15000), T(0.7f));
    spreadOffset = T(20) * spread;

    // Each element gets room for its own spread offset at this rate (at least the
    // 30 samples of the base layout): at high rates the offset outgrows a fixed room.
    const T offset = std::fabs(spreadOffset * T(std::sqrt(double(rate) / 44100.0)));
    const T extra = offset > T(30) ? offset : T(30);
    const T scale = rate / T(44100);
    for (int i = 0; i < COMBS; ++i) {
        combLengths[i] = T(kCombLengths[i]) * scale;
        combs[i] = new Element(combLengths[i], extra);
    }
    for (int i = 0; i < ALLPASSES; ++i) {
        allpassLengths[i] = T(kAllpassLengths[i]) * scale;
        allpasses[i] = new Element(allpassLengths[i], extra);
    }
    setLength(length);
}

template <typename T, int k>
void qwxcReverbchannel<T, k>::setLength(T length) {
    T g = T(0.3f) * length;
    // Written negated so that NaN also lands on the cap, which keeps the feedback below one: a
    // length of 2 gives 0.6, while 4 would give 1.2.
    if (!(g <= T(0.95f))) g = T(0.95f);
    if (g < T(0.05f)) g = T(0.05f);
    gain = g;
    const T s = T(std::sqrt(double(sampleRate) / 44100.0));
    T sigma = 1;
    for (int i = 0; i < COMBS + ALLPASSES; ++i) {
        Element* e = i < COMBS ? combs[i] : allpasses[i - COMBS];
        const T L = i < COMBS ? combLengths[i] : allpassLengths[i - COMBS];
        if (e) e->retune(spreadOffset * sigma * s + L, g);
        // Neighbours shift opposite ways: at 44100 Hz and spread 1, the first comb gets 1116 + 20
        // samples, the second 1188 - 20.
        sigma = -sigma;
    }
}

template <typename T, int k>
void qwxcReverbchannel<T, k>::setModulationLin10(T amount) {
    const T a = T(0.5f) * amount;
    // The vibrato takes the stored rate, so setup() must run first.
    if (!vibrato.isSetUp) {
        VIBRATO_SET set;
        set.speed = 1.2f;
        set.depth = float(a);
        set.delay = 0.0f;
        set.tube = false;
        vibrato.setup(sampleRate, set);
    } else {
        vibrato.setDepth(a);
    }
}

template class qwxcReverbElement<float, 0>;
template class qwxcReverbElement<double, 1>;
template class qwxcReverbchannel<float, 0>;
template class qwxcReverbchannel<double, 1>;
