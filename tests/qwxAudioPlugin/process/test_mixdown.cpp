// The mix-down engine's four-fold rate change against its filters' responses,
// one-sample host blocks, and block-size independence in both engines.
#include <gtest/gtest.h>

#include <complex>

#include "ProcessSupport.h"
#include "tests/support/Precisions.h"

namespace {

using proc::Engine;
using proc::Recorder;
using MixDown = Engine<double, 1>;

// One eight-pole section: (1 + z^-1)^8 / 9266.871417 over its recursion.
std::complex<double> section(double w) {
    static const double b[9] = {1, 8, 28, 56, 70, 56, 28, 8, 1};
    static const double c[9] = {0,           3.9837842732, -7.5362341101, 8.5998150648, -6.4001540603,
                                3.1560252607, -1.0016965796, 0.1863424777, -0.0155076153};
    std::complex<double> num = 0, den = 1;
    for (int j = 0; j <= 8; ++j) num += b[j] * std::polar(1.0, -w * j);
    for (int j = 1; j <= 8; ++j) den -= c[j] * std::polar(1.0, -w * j);
    return num / 9266.871417 / den;
}

// |sum of four unit taps|: sin(2w) / sin(w / 2), 4 at 0.
double box4(double w) {
    return std::fabs(w) < 1e-12 ? 4.0 : std::fabs(std::sin(2 * w) / std::sin(w / 2));
}

// Internal level of a host sine's component at internal frequency f (the signal
// itself or an image): zero-stuffing gives a quarter, the linear interpolation is
// a triangle of four-tap boxes, then two sections.
double upLevel(double f, double internalRate) {
    const double w = 2 * M_PI * f / internalRate;
    return 0.25 * (box4(w) * box4(w) / 4) * std::norm(section(w));
}

// Host gain of a host sine at low frequency: up, two more sections, the 4-tap mean.
double throughGain(double f, double hostRate) {
    const double w = 2 * M_PI * f / (4 * hostRate);
    return upLevel(f, 4 * hostRate) * std::norm(section(w)) * box4(w) / 4;
}

TEST(MixDown, FiltersPassesLowFrequenciesAsPredicted) {
    vlxtest::TempDir dir;
    for (double rate : {44100.0, 48000.0}) {
        for (double f : {0.0, 1000.0, 5000.0, 10000.0}) {
            SCOPED_TRACE(testing::Message() << f << " Hz at " << rate);
            MixDown engine;
            engine.setExternalSampleRate(float(rate));
            engine.settle();
            const int n = int(rate / 10);
            std::vector<float> l(size_t(2 * n));
            for (int i = 0; i < 2 * n; ++i)
                l[size_t(i)] = float(0.5 * (f == 0 ? 1.0 : std::sin(2 * M_PI * f * i / rate)));
            std::vector<float> r = l;
            engine.run(l, r, 512);
            const double measured = f == 0 ? std::fabs(l[size_t(2 * n - 1)])
                                           : proc::amplitudeAt(l, size_t(n), size_t(n), f, rate);
            const double predicted = throughGain(f, rate);
            EXPECT_NEAR(20 * std::log10(measured / 0.5), 20 * std::log10(predicted), 0.005);
            if (f <= 1000) {
                EXPECT_NEAR(20 * std::log10(predicted), 0.0, 0.05);
            }
        }
    }
}

TEST(MixDown, ImagesNearTheHostNyquistAreRejectedAsPredicted) {
    vlxtest::TempDir dir;
    const struct {
        double rate, f;
    } cases[] = {{44100, 20000}, {44100, 15000}, {48000, 22000}, {48000, 18000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.f << " Hz at " << c.rate);
        MixDown engine;
        engine.setExternalSampleRate(float(c.rate));
        const int host = int(c.rate / 10);
        const int internal = 4 * host;
        auto* rec = proc::append(engine, new Recorder<double, 1>(&engine, 2, 1.0, size_t(internal)));
        engine.prepareAll();
        engine.settle();
        std::vector<float> l = proc::sine(2 * host, c.f, c.rate, 0.5), r = l;
        engine.run(l, r, host);
        ASSERT_EQ(rec->lastCount, internal);

        // The internal signal of the second block: the sine and its images at the
        // host rate minus and plus it.
        const double fs4 = 4 * c.rate;
        const std::vector<double>& x = rec->seen[0];
        const double signal = proc::amplitudeAt(x, 0, size_t(internal), c.f, fs4);
        EXPECT_NEAR(signal / 0.5, upLevel(c.f, fs4), 1e-3);
        for (double image : {c.rate - c.f, c.rate + c.f}) {
            const double measured = 20 * std::log10(proc::amplitudeAt(x, 0, size_t(internal), image, fs4) / signal);
            const double predicted = 20 * std::log10(upLevel(image, fs4) / upLevel(c.f, fs4));
            SCOPED_TRACE(image);
            if (predicted > -150) {
                EXPECT_NEAR(measured, predicted, 0.1);
            } else {
                EXPECT_LT(measured, -140);
            }
        }
    }
}

TEST(MixDown, OneHostSampleRunsTheChainWithFour) {
    vlxtest::TempDir dir;
    MixDown engine;
    auto* rec = proc::append(engine, new Recorder<double, 1>(&engine, 2, 1.0, 8));
    engine.prepareAll();
    engine.settle();
    float left = 0.3f, right = -0.3f;
    for (int i = 0; i < 400; ++i) {
        left = 0.3f;
        right = -0.3f;
        float* io[2] = {&left, &right};
        engine.processReplacing32bit(io, io, 1);
    }
    // The very first samples out of the upsampler are still below the silence level.
    EXPECT_GT(rec->calls, 390);
    EXPECT_EQ(rec->lastCount, 4);
    // A constant comes out as itself once the filters have settled.
    EXPECT_NEAR(left, 0.3f, 1e-5f);
    EXPECT_NEAR(right, -0.3f, 1e-5f);
    EXPECT_EQ(engine.getInternalSampleRate(), 4 * 44100.0f);
    EXPECT_EQ(engine.getExternalSampleRate(), 44100.0f);
}

template <typename E>
class Blocks : public ::testing::Test {};
using Engines = vlxtest::ForBothEngines<Engine>;
TYPED_TEST_SUITE(Blocks, Engines);

TYPED_TEST(Blocks, UnevenSplitsGiveTheSameOutput) {
    using T = typename TypeParam::Sample;
    vlxtest::TempDir dir;
    const int n = 3000;
    const std::vector<float> l0 = proc::sine(n, 997, 44100, 0.4), r0 = proc::sine(n, 3001, 44100, 0.3);
    std::vector<float> whole[2];
    for (int split : {n, 1, 13, 64, 256}) {
        SCOPED_TRACE(split);
        TypeParam engine;
        proc::append(engine, new Recorder<T, TypeParam::K>(&engine, 1, 0.5));
        proc::append(engine, new Recorder<T, TypeParam::K>(&engine, 2, 3.0));
        engine.prepareAll();
        engine.settle();
        std::vector<float> l = l0, r = r0;
        engine.run(l, r, split);
        if (split == n) {
            whole[0] = l;
            whole[1] = r;
            EXPECT_GT(*std::max_element(l.begin(), l.end()), 0.1f);
            continue;
        }
        for (int i = 0; i < n; ++i) {
            ASSERT_NEAR(l[size_t(i)], whole[0][size_t(i)], 1e-6f) << i;
            ASSERT_NEAR(r[size_t(i)], whole[1][size_t(i)], 1e-6f) << i;
        }
    }
}

}  // namespace
