// The cabinet worked out stage by stage, as the block paths must match it bit for bit.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Vorlance/speaker/convolver.h"

namespace cabtest {

// A block of input through the cabinet's own per-sample steps: the taps' sums, the
// output section, the break-up stage and the two shelves; the outputs appended to out.
// sums is scratch of at least len values.
template <typename T, int k>
void stepsInTurn(convolver<T, k>& r, const T* in, int len, std::vector<T>& sums, std::vector<T>& out) {
    std::copy(in, in + len, sums.begin());
    r.impulse->convolveTaps(sums.data(), len, 0);
    auto stage = r.dist.run(0);
    for (int i = 0; i < len; ++i) {
        const T y = stage(r.impulse->outputFilter.inline_process_2nd_denorm(sums[size_t(i)], 0));
        out.push_back(r.trebleShelf.inline_process_1st_denorm(r.bassShelf.inline_process_1st_denorm(y, 0), 0));
    }
    r.dist.put(stage, 0);
}

// in through module a in blocks of the lengths in splits (taken in turn), and through
// r's per-sample steps; the two must give the same bits. before(j, at) runs ahead of
// block j, which starts at sample at, on both modules.
template <typename T, int k, size_t N, typename Before>
void expectBlocksGiveSteps(convolver<T, k>& a, convolver<T, k>& r, const std::vector<T>& in, const int (&splits)[N],
                           Before before) {
    const int n = int(in.size());
    std::vector<T> got, expected;
    qwxSafeStorage<T> buffer;
    buffer.enlarge(512);
    std::vector<T> sums(512);
    for (int at = 0, j = 0; at < n; ++j) {
        const int len = std::min(splits[size_t(j) % N], n - at);
        before(j, at);
        std::copy(in.begin() + at, in.begin() + at + len, buffer.data());
        a.processSamples(&buffer, len, 1);
        got.insert(got.end(), buffer.data(), buffer.data() + len);
        stepsInTurn(r, in.data() + at, len, sums, expected);
        at += len;
    }
    EXPECT_EQ(std::memcmp(got.data(), expected.data(), sizeof(T) * size_t(n)), 0);
}

}  // namespace cabtest
