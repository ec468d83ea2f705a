// Eight peaking biquads in series: the benchmarks' own reference where a peer
// plug-in cannot be loaded.
#pragma once

#include "filters/qwxcGenfilter.h"

struct BiquadChain {
    qwxcGenfilter<float, 0> f[8];
    explicit BiquadChain(float rate = 48000) {
        for (int i = 0; i < 8; ++i) f[i].setupEQ(rate, 200.0f * float(i + 1), 3, 0.7f);
    }
    void run(const float* in, float* out, int n) {
        for (int i = 0; i < n; ++i) {
            float x = in[i];
            for (auto& s : f) x = s.inline_process_2nd_denorm(x, 0);
            out[i] = x;
        }
    }
};
