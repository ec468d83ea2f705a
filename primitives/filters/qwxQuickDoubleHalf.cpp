#include "filters/qwxQuickDoubleHalf.h"

template <typename T, int k>
qwxQuickDoubleHalf<T, k>::qwxQuickDoubleHalf() : upLowPass(1, T(44100)) {
    upHalfBand.reset(4, false);
    downHalfBand.reset(4, false);
    // Limited to 0.49 of its rate; it always runs at the half rate, whatever that is.
    upLowPass.setupLP(T(44100), T(22050), T(0.7f));
    for (int c = 0; c < 2; ++c) {
        downCarry[c] = 0;
        upCarry[c] = 0;
        downCarrying[c] = true;
        upCarrying[c] = false;
    }
}

template <typename T, int k>
int qwxQuickDoubleHalf<T, k>::sampleDown2(T* data, int count, int channel) {
    if (count <= 0) return 0;
    qwxcHalfBandFilter<T, k>& hb = downHalfBand;
    const int c = channel;
    const int m = count / 2;
    const bool odd = (count & 1) != 0;
    const T last = data[count - 1];
    if (downCarrying[c]) {
        {
            const T a = hb.process(downCarry[c], c);
            const T b = hb.process(data[0], c);
            data[0] = T(0.5) * (a + b);
        }
        const int pairs = odd ? m : m - 1;
        for (int j = 0; j < pairs; ++j) {
            const T a = hb.process(data[1 + 2 * j], c);
            const T b = hb.process(data[2 + 2 * j], c);
            data[1 + j] = T(0.5) * (a + b);
        }
        if (odd) {
            downCarrying[c] = false;
            return m + 1;
        }
        downCarry[c] = last;
        return m;
    }
    for (int j = 0; j < m; ++j) {
        const T a = hb.process(data[2 * j], c);
        const T b = hb.process(data[2 * j + 1], c);
        data[j] = T(0.5) * (a + b);
    }
    if (odd) {
        downCarry[c] = last;
        downCarrying[c] = true;
    }
    return m;
}

template <typename T, int k>
void qwxQuickDoubleHalf<T, k>::sampleUp2(T* data, int count, int halfCount, int channel) {
    if (count <= 0) return;
    const int c = channel;
    const int offset = upCarrying[c] ? 1 : 0;
    // Carrying: count is 2 * halfCount + 1 or 2 * halfCount; otherwise 2 * halfCount
    // or 2 * halfCount - 1. Anything else did not come from sampleDown2.
    const int spare = count - offset - 2 * halfCount;
    if (halfCount < 0 || (spare != 0 && spare != -1)) return;

    for (int i = 0; i < halfCount; ++i) data[i] = upLowPass.inline_process_2nd_denorm(data[i], c);

    // Hold, from the end backwards so that no half-rate sample is overwritten before
    // it has been copied.
    const T owed = upCarry[c];
    for (int j = count - 1; j >= offset; --j) data[j] = data[(j - offset) / 2];
    if (offset) data[0] = owed;
    if (spare == -1) {
        upCarry[c] = data[count - 1];
        upCarrying[c] = true;
    } else {
        upCarrying[c] = false;
    }

    qwxcHalfBandFilter<T, k>& hb = upHalfBand;
    for (int i = 0; i < count; ++i) data[i] = hb.process(data[i], c);
}

template class qwxQuickDoubleHalf<float, 0>;
template class qwxQuickDoubleHalf<double, 1>;
