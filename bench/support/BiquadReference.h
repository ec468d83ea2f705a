// Peaking biquads in series: the benchmarks' own reference where a peer plug-in
// cannot be loaded (eight, 200 Hz apart, unless told otherwise).
#pragma once

#include "filters/qwxcGenfilter.h"

namespace vlxbench {

template <int N>
struct BiquadSections {
    qwxcGenfilter<float, 0> f[N];
    explicit BiquadSections(float rate = 48000, float spacing = 200.0f) {
        for (int i = 0; i < N; ++i) f[i].setupEQ(rate, spacing * float(i + 1), 3, 0.7f);
    }
    void run(const float* in, float* out, int n) {
        for (int i = 0; i < n; ++i) {
            float x = in[i];
            for (auto& s : f) x = s.inline_process_2nd_denorm(x, 0);
            out[i] = x;
        }
    }
};

using BiquadChain = BiquadSections<8>;

}  // namespace vlxbench
