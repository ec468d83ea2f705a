// Delay line: impulse timing for lengths and delays, discarding on setLength, bypass.
#include <climits>
#include <vector>

#include "EffectsTest.h"
#include "effects/qwxcDelayline.h"

template <typename P>
class DelayLine : public ::testing::Test {};
TYPED_TEST_SUITE(DelayLine, BothPrecisions);

namespace {

// Index of the first non-zero output of an impulse at sample 0.
template <typename L>
int impulseArrival(L& line, int limit) {
    for (int n = 0; n < limit; ++n)
        if (line.inline_process(n == 0 ? 1 : 0) != 0) return n;
    return -1;
}

}  // namespace

TYPED_TEST(DelayLine, ImpulseComesOutAfterTheLength) {
    typedef typename TypeParam::Sample T;
    const struct {
        int n, arrival;
    } cases[] = {{300, 300}, {-300, 300}, {1, 1}, {0, 0}, {4, 4}};
    for (const auto& c : cases) {
        qwxcDelayline<T, TypeParam::k> line(c.n);
        EXPECT_EQ(impulseArrival(line, 1000), c.arrival) << "length " << c.n;
        EXPECT_NE(line.buffer, nullptr);
    }
}

TYPED_TEST(DelayLine, SetDelayAtSeveralRates) {
    typedef typename TypeParam::Sample T;
    for (double rate : kRates) {
        qwxcDelayline<T, TypeParam::k> line;
        ASSERT_EQ(line.setLength(int(rate)), int(rate));
        // As the phaser asks: 34 ms, 0 (acts as 1), and beyond the length (acts as the length).
        const struct {
            int d, expected;
        } cases[] = {{int(34.0 * rate / 1000), int(34.0 * rate / 1000)}, {0, 1}, {-5, 1}, {int(rate) + 10, int(rate)}};
        for (const auto& c : cases) {
            line.setLength(int(rate));
            // Move the write position first so the wrap of the read position is exercised.
            for (int i = 0; i < 77; ++i) line.inline_process(0);
            line.setDelay(c.d);
            EXPECT_EQ(impulseArrival(line, int(rate) + 20), c.expected) << rate << " Hz, delay " << c.d;
        }
    }
}

TYPED_TEST(DelayLine, SetLengthDiscardsTheSignal) {
    typedef typename TypeParam::Sample T;
    qwxcDelayline<T, TypeParam::k> line(50);
    for (int i = 0; i < 120; ++i) line.inline_process(T(1));
    line.setLength(50);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(line.inline_process(T(2)), T(0)) << i;
    EXPECT_EQ(line.inline_process(T(2)), T(2));
}

TYPED_TEST(DelayLine, ZeroLengthIsABypassEvenAfterSetDelay) {
    typedef typename TypeParam::Sample T;
    qwxcDelayline<T, TypeParam::k> line(0);
    line.setDelay(10);
    EXPECT_EQ(line.readPosition, 0);
    EXPECT_EQ(line.writePosition, 0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(line.inline_process(T(i)), T(i));
}

TEST(DelayLineLimits, MostNegativeLengthIsCutToTheLimit) {
    qwxcDelayline<float, 0> line;
    EXPECT_EQ(line.setLength(INT_MIN), int(qwxcDelayline<float, 0>::MAX_LENGTH));
    EXPECT_EQ(line.setLength(INT_MAX), int(qwxcDelayline<float, 0>::MAX_LENGTH));
    line.setDelay(3);
    EXPECT_EQ(line.inline_process(1.0f), 0.0f);
    line.setLength(8);
}
