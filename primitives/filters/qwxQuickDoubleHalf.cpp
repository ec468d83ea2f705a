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

namespace {

enum { kChunk = 256 };  // even, so chunks keep the pairs whole

// One all-pass section over a block in place, its state in locals for the block.
template <typename T, int k>
void runSection(qwxcAllPassSection<T, k>& s, T* d, int n, int c) {
    const T a = s.coefficient;
    T x0 = s.x0[c], x1 = s.x1[c], x2 = s.x2[c];
    T y0 = s.y0[c], y1 = s.y1[c], y2 = s.y2[c];
    for (int i = 0; i < n; ++i) {
        const T x = d[i];
        const T out = qwxFlush<T>(a * (x - y1) + x1);
        x2 = x1;
        x1 = x0;
        x0 = x;
        y2 = y1;
        y1 = y0;
        y0 = out;
        d[i] = out;
    }
    s.x0[c] = x0;
    s.x1[c] = x1;
    s.x2[c] = x2;
    s.y0[c] = y0;
    s.y1[c] = y1;
    s.y2[c] = y2;
}

template <typename T, int k>
void runCascade(qwxcAllPassCascade<T, k>& cascade, T* d, int n, int c) {
    qwxcAllPassSection<T, k>* s = cascade.sections.data();
    for (int i = 0; i < cascade.sectionCount; ++i) runSection(s[i], d, n, c);
}

// Up to kChunk samples from in (a stream position that may lie in out's block)
// through the filter into filtered: each branch runs over the whole chunk before
// the next, then the outputs are 0.5 (A(x) + B of the sample before).
template <typename T, int k>
void filterChunk(qwxcHalfBandFilter<T, k>& filter, const T* in, T* filtered, int n, int c) {
    T b[kChunk];
    for (int i = 0; i < n; ++i) filtered[i] = b[i] = in[i];
    runCascade(*filter.branchA, filtered, n, c);
    runCascade(*filter.branchB, b, n, c);
    T last = filter.lastB[c];
    for (int i = 0; i < n; ++i) {
        filtered[i] = T(0.5) * (filtered[i] + last);
        last = b[i];
    }
    filter.lastB[c] = last;
}

}  // namespace

template <typename T, int k>
void qwxHalfBandBlock(qwxcHalfBandFilter<T, k>& filter, const T* in, T* out, int count, int channel) {
    T chunk[kChunk];
    for (int at = 0; at < count; at += kChunk) {
        const int n = count - at < kChunk ? count - at : int(kChunk);
        filterChunk(filter, in + at, chunk, n, channel);
        for (int i = 0; i < n; ++i) out[at + i] = chunk[i];
    }
}

template <typename T, int k>
int qwxSampleDown2(qwxcHalfBandFilter<T, k>& filter, T* data, int count, int channel, T& carry, bool& carrying) {
    if (count <= 0) return 0;
    const int held = carrying ? 1 : 0;
    const int length = count + held;  // the stream: the held sample, then data
    const int pairs = length / 2;
    const T last = data[count - 1];
    T chunk[kChunk];
    int written = 0;
    for (int at = 0; at < 2 * pairs; at += kChunk) {
        const int n = 2 * pairs - at < kChunk ? 2 * pairs - at : int(kChunk);
        if (at == 0 && held) {
            // The held sample opens the stream; the rest of the chunk follows it.
            T first[kChunk];
            first[0] = carry;
            for (int i = 1; i < n; ++i) first[i] = data[i - 1];
            filterChunk(filter, first, chunk, n, channel);
        } else {
            filterChunk(filter, data + at - held, chunk, n, channel);
        }
        // Outputs land at or before the first stream sample not read yet.
        for (int j = 0; j < n / 2; ++j) data[written + j] = T(0.5) * (chunk[2 * j] + chunk[2 * j + 1]);
        written += n / 2;
    }
    if (length & 1) {
        carry = last;
        carrying = true;
    } else {
        carrying = false;
    }
    return pairs;
}

template <typename T, int k>
int qwxQuickDoubleHalf<T, k>::sampleDown2(T* data, int count, int channel) {
    return qwxSampleDown2(downHalfBand, data, count, channel, downCarry[channel], downCarrying[channel]);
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

    qwxHalfBandBlock(upHalfBand, data, data, count, c);
}

template int qwxSampleDown2(qwxcHalfBandFilter<float, 0>&, float*, int, int, float&, bool&);
template int qwxSampleDown2(qwxcHalfBandFilter<double, 1>&, double*, int, int, double&, bool&);
template void qwxHalfBandBlock(qwxcHalfBandFilter<float, 0>&, const float*, float*, int, int);
template void qwxHalfBandBlock(qwxcHalfBandFilter<double, 1>&, const double*, double*, int, int);
template class qwxQuickDoubleHalf<float, 0>;
template class qwxQuickDoubleHalf<double, 1>;
