// The cabinet worked out stage by stage, as the block paths must match it bit for bit.
#pragma once

#include <algorithm>
#include <vector>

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

}  // namespace cabtest
