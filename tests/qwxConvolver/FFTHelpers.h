// Reading back what a partitioned convolver prepared, and feeding it signals.
#pragma once

#include <cmath>
#include <vector>

#include "qwxConvolver/qwxcFFTConvolver.h"
#include "qwxConvolver/qwxcRealFFT.h"

namespace convtest {

// The prepared impulse of one channel in the file's units: every partition
// transformed back, its first N/2 samples, with the rate scale 22050 / rate undone.
template <typename C>
std::vector<double> preparedImpulse(C& conv, int channel, float rate, int n) {
    using T = typename std::remove_reference<decltype(conv.sampleIn[0][0])>::type;
    qwxcRealFFT<T> fft(n);
    std::vector<T> time(static_cast<size_t>(n));
    std::vector<double> out;
    for (T* spectrum : conv.impulseList[channel]) {
        fft.inverse(spectrum, time.data());
        for (int i = 0; i < n / 2; ++i) out.push_back(double(time[size_t(i)]) * double(rate) / 22050.0);
    }
    return out;
}

inline double rms(const std::vector<double>& v, int n) {
    double s = 0;
    for (int i = 0; i < n; ++i) s += v[size_t(i)] * v[size_t(i)];
    return n > 0 ? std::sqrt(s / n) : 0.0;
}

inline double targetRms() { return double(std::exp(-55.0f / 8.656f)); }

// Runs the block path of one channel over x cut into the given block lengths, cycling.
template <typename C, typename T>
std::vector<double> runBlocks(C& conv, const std::vector<double>& x, const std::vector<int>& blocks, int channel = 0,
                              int channels = 1) {
    std::vector<T> buf(x.begin(), x.end());
    size_t pos = 0, b = 0;
    while (pos < buf.size()) {
        int len = blocks[b++ % blocks.size()];
        if (pos + size_t(len) > buf.size()) len = int(buf.size() - pos);
        conv.processWet(buf.data() + pos, len, channel, channels);
        pos += size_t(len);
    }
    return std::vector<double>(buf.begin(), buf.end());
}

}  // namespace convtest
