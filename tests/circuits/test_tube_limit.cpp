// The fed-back grid offset's limit: the min-and-max form against the nested compares,
// bit for bit, for a set-up stage's span, a fresh stage's 0 and an infinite span.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "TubeHelpers.h"
#include "tests/support/TestSupport.h"

using namespace tubetest;

namespace {

template <typename P>
class TubeLimit : public ::testing::Test {};
TYPED_TEST_SUITE(TubeLimit, BothPrecisions);

TYPED_TEST(TubeLimit, LimitedShiftMatchesNestedCompares) {
    typedef TubeOf<TypeParam> Tube;
    typedef typename TypeParam::Sample T;
    auto nested = [](T v, T L) { return v < L ? (v > -L ? v : -L) : L; };
    auto same = [](T a, T b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    const T inf = std::numeric_limits<T>::infinity(), nan = std::numeric_limits<T>::quiet_NaN();
    const T tiny = std::numeric_limits<T>::denorm_min();
    auto tube = stageFromTemplate<Tube>(1, 48000);
    const T span = tube->shiftLimit;
    ASSERT_GT(span, T(0));
    for (T L : {span, T(0), inf}) {
        tube->shiftLimit = L;
        const T up = std::nextafter(L, inf), down = std::nextafter(L, -inf);
        const std::vector<T> values = {T(0), -T(0), tiny, -tiny, T(1), T(-1), L, -L, up, -up, down, -down,
                                       T(1e30), T(-1e30), inf, -inf, nan, -nan};
        for (T v : values) EXPECT_TRUE(same(tube->limitedShift(v), nested(v, L))) << "limit " << L << " value " << v;
    }
}

}  // namespace
