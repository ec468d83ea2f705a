// Reverb channel: element delays at several rates and spreads, the room each element
// has for them, the comb decay, the gain limits and the modulation depth.
#include <cmath>
#include <limits>
#include <vector>

#include "EffectsTest.h"
#include "effects/qwxcReverbchannel.h"

template <typename P>
class Reverb : public ::testing::Test {};
TYPED_TEST_SUITE(Reverb, BothPrecisions);

namespace {

const int kNominal[12] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617, 556, 441, 341, 225};

template <typename R>
auto* element(R& r, int i) {
    return i < 8 ? r.combs[i] : r.allpasses[i - 8];
}

}  // namespace

TYPED_TEST(Reverb, ElementDelaysAt44100) {
    typedef typename TypeParam::Sample T;
    const int spread1[12] = {1136, 1168, 1297, 1336, 1442, 1471, 1577, 1597, 576, 421, 361, 205};
    qwxcReverbchannel<T, TypeParam::k> r;
    r.setup(T(44100), T(1), T(0));
    for (int i = 0; i < 12; ++i) EXPECT_EQ(element(r, i)->delay, kNominal[i]) << i;
    r.setup(T(44100), T(1), T(1));
    for (int i = 0; i < 12; ++i) EXPECT_EQ(element(r, i)->delay, spread1[i]) << i;
}

// Every rate, both spreads: the delay is trunc(+-20 spread sqrt(rate / 44100) + L),
// the buffers hold it (192 kHz lengthens by 41.7 samples), and an impulse through the
// comb form comes out exactly then.
TYPED_TEST(Reverb, ElementDelaysFollowTheRateAndStayInTheirBuffers) {
    typedef typename TypeParam::Sample T;
    for (double rate : kRates) {
        for (int spread = 0; spread <= 1; ++spread) {
            qwxcReverbchannel<T, TypeParam::k> r;
            r.setup(T(rate), T(1), T(spread));
            const T s = T(std::sqrt(rate / 44100.0));
            for (int i = 0; i < 12; ++i) {
                auto* e = element(r, i);
                const T L = T(kNominal[i]) * (T(rate) / T(44100));
                const T sigma = i % 2 == 0 ? T(1) : T(-1);
                const int expected = int(T(20 * spread) * sigma * s + L);
                EXPECT_EQ(e->delay, expected) << rate << " Hz, spread " << spread << ", element " << i;
                EXPECT_LE(e->delay, e->size);
                EXPECT_GE(e->size - int(L), 40);
                int arrival = -1;
                for (int n = 0; n <= e->size && arrival < 0; ++n)
                    if (e->comb(n == 0 ? T(1) : T(0)) != T(0)) arrival = n;
                EXPECT_EQ(arrival, expected);
            }
        }
    }
}

TYPED_TEST(Reverb, CombDecaysByTheGainPerRoundTrip) {
    typedef typename TypeParam::Sample T;
    const struct {
        double length, gain;
    } cases[] = {{0, 0.05}, {1, 0.3}, {2, 0.6}, {4, 0.95}, {-3, 0.05}, {std::numeric_limits<double>::quiet_NaN(), 0.95}};
    for (const auto& c : cases) {
        qwxcReverbchannel<T, TypeParam::k> r;
        r.setup(T(48000), T(1), T(0));
        r.setLength(T(c.length));
        EXPECT_NEAR(double(r.gain), c.gain, 1e-6) << c.length;
        auto* e = r.combs[0];
        const int D = e->delay;
        std::vector<T> out(3 * D + 1);
        for (int n = 0; n <= 3 * D; ++n) out[n] = e->comb(n == 0 ? T(1) : T(0));
        EXPECT_EQ(out[D], T(1));
        EXPECT_NEAR(double(out[2 * D]), c.gain, 1e-6);
        EXPECT_NEAR(double(out[3 * D]), c.gain * c.gain, 1e-6);
    }
}

TYPED_TEST(Reverb, AllpassFormMatchesItsDifferenceEquation) {
    typedef typename TypeParam::Sample T;
    qwxcReverbchannel<T, TypeParam::k> r;
    r.setup(T(44100), T(2), T(0));
    auto* e = r.allpasses[3];
    const int D = e->delay;
    const double g = double(r.gain);
    std::vector<double> u(3 * D), y(3 * D);
    for (int n = 0; n < 3 * D; ++n) {
        u[n] = std::sin(0.05 * n) * (n < D ? 1.0 : 0.3);
        const double past = n >= D ? u[n - D] + g * y[n - D] : 0.0;
        y[n] = -g * u[n] + (1 - g * g) * past;
        EXPECT_NEAR(double(e->allpass(T(u[n]))), y[n], 1e-5) << n;
    }
}

TYPED_TEST(Reverb, ModulationDepthAndTheWholeLine) {
    typedef typename TypeParam::Sample T;
    for (double rate : kRates) {
        qwxcReverbchannel<T, TypeParam::k> r;
        r.setup(T(rate), T(3), T(1));
        r.setModulationLin10(T(10));
        EXPECT_NEAR(double(r.vibrato.depth), 0.1875, 1e-6);
        EXPECT_NEAR(double(r.vibrato.speed), 1.2, 1e-6);
        r.setModulationLin10(T(4));
        EXPECT_NEAR(double(r.vibrato.depth), 0.075, 1e-6);

        // Silent until the input has passed the shortest comb, finite and audible afterwards.
        const int quiet = int(1116 * rate / 44100 - 30 * std::sqrt(rate / 44100));
        double late = 0;
        for (int n = 0; n < int(rate); ++n) {
            const T y = r.inline_process_modulation(n < 100 ? T(std::sin(0.3 * n)) : T(0));
            ASSERT_TRUE(std::isfinite(double(y)));
            if (n < quiet) {
                ASSERT_EQ(y, T(0)) << rate << " Hz, sample " << n;
            }
            late += double(y) * double(y);
        }
        EXPECT_GT(late, 1e-6) << rate;
    }
}
