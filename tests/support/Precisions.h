// The two engines every typed test runs over: the real-time <float, 0> and the
// mix-down <double, 1>. One list, so a third form would be added in one place.
#pragma once

#include <gtest/gtest.h>

namespace vlxtest {

template <typename S, int Q>
struct Precision {
    using Sample = S;
    using T = S;
    static constexpr int k = Q;
};

// Any class template over the two engines: Of<float, 0> and Of<double, 1>.
template <template <typename, int> class Of>
using ForBothEngines = ::testing::Types<Of<float, 0>, Of<double, 1>>;

using BothPrecisions = ForBothEngines<Precision>;

// The sample types alone, for classes templated on the sample type only.
using BothSampleTypes = ::testing::Types<float, double>;

}  // namespace vlxtest
