// The direct-form kernel against the plain loop it stands for, bit for bit: each
// output summed from zero over the taps in order, whatever path the tap count and
// the block length take through it.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "qwxConvolver/qwxcDirectConvolve.h"
#include "tests/support/Precisions.h"

namespace {

template <typename T>
class DirectConvolve : public ::testing::Test {};
TYPED_TEST_SUITE(DirectConvolve, vlxtest::BothSampleTypes);

// Magnitudes over many octaves and both signs, so that any other order of the
// sums rounds differently somewhere.
template <typename T>
std::vector<T> spread(size_t n, unsigned seed) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::uniform_int_distribution<int> e(-20, 4);
    std::vector<T> v(n);
    for (auto& x : v) x = T(std::ldexp(u(g), e(g)));
    return v;
}

}  // namespace

TYPED_TEST(DirectConvolve, MatchesThePlainLoopBitForBit) {
    using T = TypeParam;
    const int L = int(32 / sizeof(T));
    // Tap counts below, at and past a vector, and the default cabinet's; block
    // lengths that end in each of the kernel's group sizes and in a partial vector.
    const int tapCounts[] = {1, 3, L - 1, L, L + 1, 2 * L + 3, 139, 600};
    const int counts[] = {1, 5, L, 2 * L + 1, 4 * L, 8 * L - 1, 8 * L, 8 * L + 7 * L + 3, 256, 300};
    const int guard = 16;
    for (int n : tapCounts) {
        const std::vector<T> taps = spread<T>(size_t(n), 7u + unsigned(n));
        for (int count : counts) {
            const size_t span = size_t(n - 1 + count + QWX_DIRECT_CONVOLVE_SLACK);
            const std::vector<T> x = spread<T>(span, 100u + unsigned(count));
            std::vector<T> want(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i) {
                T sum = T(0);
                for (int j = 0; j < n; ++j) sum += x[size_t(i + j)] * taps[size_t(j)];
                want[size_t(i)] = sum;
            }
            std::vector<T> y(size_t(count + guard), T(-7));
            qwxDirectConvolve(x.data(), taps.data(), n, y.data(), count);
            EXPECT_EQ(std::memcmp(y.data(), want.data(), sizeof(T) * size_t(count)), 0)
                << "taps " << n << ", count " << count;
            for (int i = count; i < count + guard; ++i)
                ASSERT_EQ(y[size_t(i)], T(-7)) << "written past the end: taps " << n << ", count " << count;
        }
    }
}
