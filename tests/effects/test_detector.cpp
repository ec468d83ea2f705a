// Transient detector: the running maximum against the window rescan it replaces,
// step and impulse timing against a reference high-pass, channel separation.
#include <cmath>
#include <random>
#include <vector>

#include "EffectsTest.h"
#include "effects/qwxcTransientDetector.h"

template <typename P>
class Detector : public ::testing::Test {};
TYPED_TEST_SUITE(Detector, BothPrecisions);

namespace {

// The window as first described: store, compare, rescan from index 0 when the
// sample holding the maximum is overwritten.
template <typename T>
struct RescanWindow {
    explicit RescanWindow(int n) : buffer(n, T(0)) {}
    T push(T e) {
        const int n = int(buffer.size());
        buffer[pos] = e;
        if (e >= maximum) {
            maximum = e;
            index = pos;
        } else if (pos == index) {
            maximum = 0;
            index = 0;
            for (int i = 0; i < n; ++i)
                if (buffer[i] >= maximum) {
                    maximum = buffer[i];
                    index = i;
                }
        }
        if (++pos >= n) pos = 0;
        return maximum;
    }
    std::vector<T> buffer;
    int pos = 0;
    T maximum = 0;
    int index = -1;
};

// The detector's output for a given sequence of window maxima.
template <typename T, int k>
std::vector<T> expectedOutput(const std::vector<T>& maxima, T rate) {
    qwxcGenfilter<T, k> hp;
    hp.setupHP(rate, T(50), T(0.5f));
    std::vector<T> out;
    T previous = 0;
    for (T m : maxima) {
        out.push_back(hp.inline_process_2nd_denorm((m - previous) * (rate / T(44100)), 0));
        previous = m;
    }
    return out;
}

}  // namespace

TYPED_TEST(Detector, RunningMaximumEqualsTheRescan) {
    typedef typename TypeParam::Sample T;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 1);
    for (int n : {1, 2, 5, 441, 4410}) {
        qwxcMovingMaximum<T, TypeParam::k> fast;
        fast.allocate(n);
        RescanWindow<T> slow(n);
        for (int i = 0; i < 30000; ++i) {
            // Falling ramps, plateaus with ties, bursts and silence.
            T e;
            switch ((i / 997) % 4) {
                case 0: e = T(1.0 - (i % 997) / 997.0); break;
                case 1: e = T(std::floor(u(rng) * 4) / 4); break;
                case 2: e = T(u(rng) * u(rng)); break;
                default: e = T(0); break;
            }
            ASSERT_EQ(fast.push(e), slow.push(e)) << "n " << n << ", sample " << i;
        }
    }
}

TYPED_TEST(Detector, StepAndImpulseAtEveryRate) {
    typedef typename TypeParam::Sample T;
    const T a = T(0.8f);
    for (double rate : kRates) {
        const int n = int(rate / 10);
        const int total = n + 2000;
        // A step: the maximum rises once; an impulse: it holds for exactly n calls.
        for (int shape = 0; shape < 2; ++shape) {
            qwxcTransientDetector<T, TypeParam::k> d;
            d.setup(T(rate));
            std::vector<T> maxima, got;
            for (int i = 0; i < total; ++i) {
                const T e = i < 10 ? T(0) : (shape == 0 || i == 10) ? a : T(0);
                maxima.push_back(shape == 0 ? (i >= 10 ? a : T(0)) : (i >= 10 && i < 10 + n ? a : T(0)));
                got.push_back(d.inline_process(e, 0));
            }
            const std::vector<T> want = expectedOutput<T, TypeParam::k>(maxima, T(rate));
            for (int i = 0; i < total; ++i) ASSERT_EQ(got[i], want[i]) << rate << " Hz, shape " << shape << ", " << i;
            // The jump is a x rate / 44100 (2a at 88.2 kHz) through the high-pass.
            qwxcGenfilter<T, TypeParam::k> hp;
            hp.setupHP(T(rate), T(50), T(0.5f));
            EXPECT_NEAR(double(got[10]), double(hp.nb0) * double(a) * rate / 44100, 1e-5);
            if (shape == 1) {
                EXPECT_LT(got[10 + n], T(0));
            }
        }
    }
}

TYPED_TEST(Detector, SilenceAndSeparateChannels) {
    typedef typename TypeParam::Sample T;
    qwxcTransientDetector<T, TypeParam::k> d;
    d.setup(T(48000));
    for (int i = 0; i < 10000; ++i) {
        d.inline_process(T(std::fabs(std::sin(0.01 * i))), 0);
        ASSERT_EQ(d.inline_process(T(0), 1), T(0)) << i;
    }
}
