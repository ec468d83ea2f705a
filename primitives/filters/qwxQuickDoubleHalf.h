// Takes a block of one channel to half the rate and back, in place. Each direction
// carries at most one sample per channel into the next block, so the streams do
// not depend on where the blocks are cut.
#pragma once

#include "filters/qwxcGenfilter.h"
#include "filters/qwxcHalfBandFilter.h"

// Decimation by two of one channel in place, one stream across calls: the held
// sample (when carrying) and the new samples pass the half-band filter in pairs,
// each pair's mean is written from data[0] on, and a sample left without a
// partner is held for the next call. Returns the number of samples written.
template <typename T, int k>
int qwxSampleDown2(qwxcHalfBandFilter<T, k>& filter, T* data, int count, int channel, T& carry, bool& carrying);

// Runs count samples of one channel through the half-band filter; in and out may
// be the same block.
template <typename T, int k>
void qwxHalfBandBlock(qwxcHalfBandFilter<T, k>& filter, const T* in, T* out, int count, int channel);

template <typename T, int k>
class qwxQuickDoubleHalf {
public:
    qwxQuickDoubleHalf();
    virtual ~qwxQuickDoubleHalf() {}
    qwxQuickDoubleHalf(const qwxQuickDoubleHalf&) = delete;
    qwxQuickDoubleHalf& operator=(const qwxQuickDoubleHalf&) = delete;

    // Filters and decimates count samples; returns the number of half-rate samples
    // written to the front of data.
    int sampleDown2(T* data, int count, int channel);

    // Expands halfCount half-rate samples back to count samples; halfCount is what
    // sampleDown2 returned for this block. A halfCount that does not fit count
    // leaves the block and the state untouched.
    void sampleUp2(T* data, int count, int halfCount, int channel);

    qwxcHalfBandFilter<T, k> upHalfBand;
    qwxcHalfBandFilter<T, k> downHalfBand;
    qwxcGenfilter<T, k> upLowPass;
    T downCarry[2];
    T upCarry[2];
    bool downCarrying[2];
    bool upCarrying[2];
};
