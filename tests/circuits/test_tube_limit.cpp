// The fed-back grid offset's limit: the min-and-max form against the nested compares,
// bit for bit, for a set-up stage's span, a fresh stage's 0 and an infinite span.
// The row read's entry and fraction against the added-constant floor it replaced.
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

// The floor as the row read first found it: 1.5 x 2^23 (2^52) added and taken off,
// one compare stepping a rounded-up value down; wrapping beyond 2^22 (2^51).
template <typename T, typename Bits>
Bits addedConstantFloor(T f) {
    const T magic = sizeof(T) == 4 ? T(12582912.0) : T(6755399441055744.0);
    const T sum = f + magic;
    const T rounded = sum - magic;
    Bits b, m;
    std::memcpy(&b, &sum, sizeof b);
    std::memcpy(&m, &magic, sizeof m);
    return b - m - Bits(f < rounded);
}

// Each position against each entry: both forms take the in-table read alike, and
// there give the same entry and the fraction's bits.
template <typename Tube, typename T>
void compareSplits(const std::vector<T>& positions, const std::vector<int>& entries) {
    typedef typename Tube::FloorBits Bits;
    const Bits last = Tube::LUT_SIZE - 2;
    for (int e : entries) {
        for (T f : positions) {
            const Bits whole = addedConstantFloor<T, Bits>(f);
            const Bits want = Bits(e) + whole;
            const T wantFrac = f - T(int(whole));
            T frac;
            const Bits got = Tube::splitAt(f, e, frac);
            ASSERT_EQ(got <= last, want <= last) << "entry " << e << " position " << f;
            if (want > last) continue;
            EXPECT_EQ(got, want) << "entry " << e << " position " << f;
            EXPECT_EQ(std::memcmp(&frac, &wantFrac, sizeof frac), 0)
                << "entry " << e << " position " << f << " fraction " << frac << " want " << wantFrac;
        }
    }
}

template <typename Tube, typename T>
__attribute__((target("avx2"))) void compareSplitsAvx2(const std::vector<T>& positions,
                                                       const std::vector<int>& entries) {
    compareSplits<Tube, T>(positions, entries);
}

TYPED_TEST(TubeLimit, RowSplitMatchesAddedConstantFloor) {
    typedef TubeOf<TypeParam> Tube;
    typedef typename TypeParam::Sample T;
    const int size = Tube::LUT_SIZE;
    const T inf = std::numeric_limits<T>::infinity(), nan = std::numeric_limits<T>::quiet_NaN();
    const T tiny = std::numeric_limits<T>::denorm_min();
    const std::vector<int> entries = {0, 1, size / 2, size - 3, size - 2};
    std::vector<T> positions = {T(0), -T(0), tiny, -tiny, T(0.5), T(-0.5), T(0.25), T(-1.75), T(1e-30), T(-1e-30)};
    // Every entry's edges and their one-ulp neighbours over the table's reach from
    // each bias, the reach limits among them, and a little past them.
    for (int w = -size - 2; w <= size + 2; ++w)
        for (T v : {T(w), std::nextafter(T(w), inf), std::nextafter(T(w), -inf), T(w) + T(0.5)}) positions.push_back(v);
    // Where the added constant's floor stops being exact and where the conversions' range ends.
    for (double p : {22.0, 23.0, 31.0, 32.0, 51.0, 52.0, 53.0, 63.0, 64.0}) {
        const T big = T(std::ldexp(1.0, int(p)));
        for (T v : {big, std::nextafter(big, inf), std::nextafter(big, T(0))}) {
            positions.push_back(v);
            positions.push_back(-v);
        }
    }
    for (T v :
         {T(1e30), T(-1e30), std::numeric_limits<T>::max(), std::numeric_limits<T>::lowest(), inf, -inf, nan, -nan})
        positions.push_back(v);
    compareSplits<Tube, T>(positions, entries);
    if (__builtin_cpu_supports("avx2")) compareSplitsAvx2<Tube, T>(positions, entries);
}

}  // namespace
