// Partitioned convolver: factory, settings record, set-up from files, and the
// trimming, rate and level rules of impulse preparation.
#include <cmath>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "ConvTestSupport.h"
#include "FFTHelpers.h"
#include "qwxConvolver/qwxcFFTConvolver.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Precisions.h"

using namespace convtest;

namespace {

// Tells which instantiation hides behind a base pointer by trying a dynamic_cast to each size from
// 16384 down to 128. The result is the transform length, or 0 when none matches, so the factory
// test can check the real class as well as the radix member that the object reports about itself.
template <typename T, int k>
int sizeOf(Vw_fftconv<T, k>* c) {
    if (dynamic_cast<qwxcFFTConvolver<T, k, 14, 16384>*>(c)) return 16384;
    if (dynamic_cast<qwxcFFTConvolver<T, k, 13, 8192>*>(c)) return 8192;
    if (dynamic_cast<qwxcFFTConvolver<T, k, 12, 4096>*>(c)) return 4096;
    if (dynamic_cast<qwxcFFTConvolver<T, k, 11, 2048>*>(c)) return 2048;
    if (dynamic_cast<qwxcFFTConvolver<T, k, 10, 1024>*>(c)) return 1024;
    if (dynamic_cast<qwxcFFTConvolver<T, k, 9, 512>*>(c)) return 512;
    if (dynamic_cast<qwxcFFTConvolver<T, k, 8, 256>*>(c)) return 256;
    if (dynamic_cast<qwxcFFTConvolver<T, k, 7, 128>*>(c)) return 128;
    return 0;
}

FFT_CONVOLVER_SET record(const std::string& name, bool relative, bool halfRate, float wet) {
    FFT_CONVOLVER_SET s;
    // The whole record is cleared, padding included, because the tests compare records with
    // memcmp. The clearing also terminates the name: strncpy copies at most one byte less than the
    // array, so the last byte stays zero and a longer name is cut.
    std::memset(static_cast<void*>(&s), 0, sizeof s);
    std::strncpy(s.fileName, name.c_str(), sizeof s.fileName - 1);
    s.relative = relative;
    s.halfRate = halfRate;
    s.wetLin10 = wet;
    return s;
}

// Pairs each sample type with the 512-point convolver used for it, so that the typed tests can run
// one body in both precisions. The second template argument differs too: 0 with float, 1 with
// double.
template <typename T>
struct Conv512;
template <>
struct Conv512<float> {
    using type = qwxcFFTConvolver<float, 0, 9, 512>;
};
template <>
struct Conv512<double> {
    using type = qwxcFFTConvolver<double, 1, 9, 512>;
};

// Each test starts with a fresh convolver, but the rows inside one test prepare the same object
// again and again. Those tests therefore also check that nothing of the preceding impulse survives
// a new preparation.
template <typename T>
class FFTPrepare : public ::testing::Test {
public:
    using C = typename Conv512<T>::type;
    std::unique_ptr<C> conv{new C};
    // Prepares from doubles, as a file's samples converted to T.
    int prepare(const std::vector<double>& samples, int channels, float fileRate, float rate) {
        std::vector<T> s(samples.begin(), samples.end());
        // prepare takes the frame count by reference and writes back what is left after trimming
        // and rate conversion. The helper returns that value, which is how the tests see it: 350
        // samples in can give 200 out.
        int frames = int(s.size()) / channels;
        conv->prepare(s.data(), frames, channels, fileRate, rate);
        return frames;
    }
};
using SampleTypes = vlxtest::BothSampleTypes;
TYPED_TEST_SUITE(FFTPrepare, SampleTypes);

}  // namespace

// Arguments 7 to 14 select a transform of 2 to that power, for example 9 gives 512. Anything
// outside the range, such as 6, 15, 0 or -1, falls back to radix 7 and never to a null pointer or
// to the nearest size.
TEST(FFTFactory, RadixTableInBothPrecisions) {
    const struct {
        int arg, radix, n;
    } rows[] = {{14, 14, 16384}, {13, 13, 8192}, {12, 12, 4096}, {11, 11, 2048}, {10, 10, 1024}, {9, 9, 512},
                {8, 8, 256},     {7, 7, 128},    {0, 7, 128},    {15, 7, 128},   {-1, 7, 128},   {6, 7, 128}};
    for (const auto& r : rows) {
        std::unique_ptr<Vw_fftconv<float, 0>> f(Vw_fftconv<float, 0>::createReverb(r.arg));
        std::unique_ptr<Vw_fftconv<double, 1>> d(Vw_fftconv<double, 1>::createReverb(r.arg));
        EXPECT_EQ(f->radix, r.radix) << r.arg;
        EXPECT_EQ(d->radix, r.radix) << r.arg;
        EXPECT_EQ(sizeOf(f.get()), r.n) << r.arg;
        EXPECT_EQ(sizeOf(d.get()), r.n) << r.arg;
    }
    // The inner parentheses keep the macro from splitting its arguments at the comma of the
    // template list.
    EXPECT_EQ((Vw_fftconv<float, 0>::suggestRadix(96000.0f, nullptr)), 9);
}

TEST(FFTFactory, FreshConvolverHoldsNothing) {
    qwxcFFTConvolver<float, 0, 9, 512> c;
    FFT_CONVOLVER_SET zero;
    std::memset(static_cast<void*>(&zero), 0, sizeof zero);
    EXPECT_EQ(std::memcmp(&c.settings, &zero, sizeof zero), 0);
    EXPECT_EQ(c.partitionCount, 0);
    EXPECT_EQ(c.fifoChannels, 0);
    for (int ch = 0; ch < 2; ++ch) {
        EXPECT_TRUE(c.impulseList[ch].empty());
        EXPECT_TRUE(c.inputList[ch].empty());
        EXPECT_EQ(c.outFifo[ch].count(), 0);
        EXPECT_EQ(c.impulseSpectra[ch].capacity(), 0);
    }
    // The transform object already exists after construction, whereas lists, FIFOs and spectra
    // wait for a set-up or preparation.
    ASSERT_TRUE(c.fft && c.fft->ok());
}

TEST(FFTSetup, WetLevels) {
    qwxcFFTConvolver<double, 1, 9, 512> c;
    // Wet is 0.1f times the level and dry is 1 minus wet, with no clamping: 12 gives 1.2 and -0.2,
    // and -1 gives -0.1 and 1.1. The row for 12 is written as the float expression because the
    // comparison is exact and a decimal literal could round differently.
    const struct {
        float level, wet, dry;
    } rows[] = {{0, 0, 1}, {5, 0.5f, 0.5f}, {10, 1, 0}, {12, 0.1f * 12.0f, 1.0f - 0.1f * 12.0f}, {-1, -0.1f, 1.1f}};
    for (const auto& r : rows) {
        c.setWetLin10(r.level);
        EXPECT_EQ(c.wetGain, r.wet) << r.level;
        EXPECT_EQ(c.dryGain, r.dry) << r.level;
    }
}

TEST(FFTSetup, RecordPathRateWetAndLayout) {
    vlxtest::TempDir dir;
    const std::string base = dir.path() + "/reverbs/";
    ASSERT_EQ(vlxtest::run("mkdir -p '" + base + "'"), 0);
    std::vector<float> ir(300);
    for (size_t i = 0; i < ir.size(); ++i) ir[i] = float(0.9 * std::exp(-double(i) / 40.0));
    ASSERT_TRUE(writeWave(base + "x.wav", ir, 1, 22050));

    // Relative name, half rate: the 22050 Hz file runs unconverted at 44100 / 2.
    qwxcFFTConvolver<float, 0, 9, 512> c;
    FFT_CONVOLVER_SET s = record("x.wav", true, true, 0);
    // The bits of a quiet NaN are copied in as the wet level. The gains checked below are those of
    // level 0.5, so a NaN is replaced before it can reach the samples.
    uint32_t nan = 0x7FC00000u;
    std::memcpy(static_cast<void*>(&s.wetLin10), &nan, 4);
    clearLog();
    c.setup(44100.0f, &s, wxString::FromUTF8(base));
    EXPECT_EQ(messageCount(), 0);
    // 300 frames fill one partition of 256 taps and part of a second: 300 / 256 + 1 = 2.
    ASSERT_EQ(c.partitionCount, 2);
    EXPECT_EQ(c.wetGain, 0.1f * 0.5f);
    EXPECT_EQ(c.dryGain, 1.0f - 0.1f * 0.5f);
    // The stored record still holds the NaN, so the replacement touches only the gains. A byte
    // comparison is needed here, since a NaN never equals itself.
    EXPECT_EQ(std::memcmp(&c.settings, &s, sizeof s), 0);
    const std::vector<double> h = preparedImpulse(c, 0, 22050.0f, 512);
    // The impulse starts at 0.9 and still stands near 5e-4 at its end, so nothing is trimmed and
    // the rms runs over all 300 samples. The expected values are then just the file's samples
    // times the target level over that rms.
    const double g = targetRms() / rms(std::vector<double>(ir.begin(), ir.end()), 300);
    for (int i = 0; i < 300; i += 37) EXPECT_NEAR(h[size_t(i)], ir[size_t(i)] * g, 1e-8) << i;
    for (int ch = 0; ch < 2; ++ch) {
        // Set-up queues 3N/2 = 768 samples on the output side of both channels and leaves the
        // input side empty. The sum of the two counts stays at 768 from then on, which is why 50
        // samples taken in below leave 718.
        EXPECT_EQ(c.outFifo[ch].count(), 768);
        EXPECT_EQ(c.inFifo[ch].count(), 0);
    }
    for (int i = 0; i < 512; ++i) ASSERT_EQ(c.partitionWindow[i], i < 256 ? 1.0f : 0.0f) << i;

    // A second set-up keeps what is in flight (100 samples are 50 at half rate);
    // the record is not relative now, so "x.wav" is looked up as it is and the
    // reader's own report is the only one.
    float block[100] = {0};
    c.processWet(block, 100, 0, 2);
    EXPECT_EQ(c.inFifo[0].count(), 50);
    // Bit pattern 1 is the smallest positive denormal. The gains must come out as exactly 0 and 1,
    // with no denormal left in the wet gain.
    uint32_t denormal = 1;
    s = record("x.wav", false, false, 0);
    std::memcpy(static_cast<void*>(&s.wetLin10), &denormal, 4);
    clearLog();
    c.setup(44100.0f, &s, wxString::FromUTF8(base));
    EXPECT_EQ(c.inFifo[0].count(), 50);
    EXPECT_EQ(c.outFifo[0].count(), 718);
    EXPECT_EQ(c.wetGain, 0.0f);
    EXPECT_EQ(c.dryGain, 1.0f);
    EXPECT_EQ(messageCount(), 1);
    EXPECT_TRUE(messaged("The file x.wav\ndoes not seem to exist."));
    EXPECT_EQ(c.partitionCount, 2) << "the earlier impulse stays";
}

TEST(FFTSetup, UnusableFileKeepsTheEarlierImpulse) {
    vlxtest::TempDir dir;
    std::vector<float> mono(1000, 0.0f), three(300, 0.0f);
    mono[0] = 0.7f;
    // The last sample lies above the end threshold, so the silence in between is kept and the
    // impulse stays 1000 frames long. Without it the trimming would shorten the impulse and the
    // partition count would not be 4.
    mono[999] = 0.01f;
    ASSERT_TRUE(writeWave(dir.file("good.wav"), mono, 1, 44100));
    three[0] = 0.5f;
    ASSERT_TRUE(writeWave(dir.file("three.wav"), three, 3, 44100));

    qwxcFFTConvolver<double, 1, 9, 512> c;
    FFT_CONVOLVER_SET s = record(dir.file("good.wav"), false, false, 10);
    c.setup(44100.0f, &s, "");
    ASSERT_EQ(c.partitionCount, 1000 / 256 + 1);
    const std::vector<double> before = preparedImpulse(c, 1, 44100.0f, 512);

    s = record(dir.file("three.wav"), false, false, 5);
    clearLog();
    c.setup(44100.0f, &s, "");
    EXPECT_TRUE(messaged("Could not load file " + dir.file("three.wav") + "\nIt has 3 channels; an impulse file has 1 or 2."));
    EXPECT_EQ(c.wetGain, 0.5f) << "the new gains apply";
    ASSERT_EQ(c.partitionCount, 1000 / 256 + 1);
    // The comparison is exact because a rejected file must leave the prepared spectra untouched.
    // The gains of the new record are applied all the same, so a failed load is not a complete
    // no-op.
    EXPECT_EQ(preparedImpulse(c, 1, 44100.0f, 512), before);
}

TEST(FFTSetup, LongFileIsCutAtOneMillionFrames) {
    vlxtest::TempDir dir;
    // The constant 0.001 lies above the end threshold, so only the frame limit can shorten this
    // impulse. What remains is 1000000 / 256 + 1 = 3907 partitions, and the cut is logged without
    // a message box.
    std::vector<float> ir(1500000, 0.001f);
    ir[0] = 0.9f;
    ASSERT_TRUE(writeWave(dir.file("long.wav"), ir, 1, 44100));
    qwxcFFTConvolver<float, 0, 9, 512> c;
    FFT_CONVOLVER_SET s = record(dir.file("long.wav"), false, false, 10);
    clearLog();
    c.setup(44100.0f, &s, "");
    EXPECT_TRUE(logged("Loading impulse file with 1000000 impulses."));
    EXPECT_EQ(c.partitionCount, 1000000 / 256 + 1);
    EXPECT_EQ(messageCount(), 0);
}

TYPED_TEST(FFTPrepare, TrimsQuietStartAndEnd) {
    // 100 samples at the start threshold or below, 170 loud ones, 30 between the
    // two thresholds (kept at the end), then 50 at the end threshold or below.
    std::vector<double> ir;
    for (int i = 0; i < 100; ++i) ir.push_back(i % 2 ? 0.0248 : -0.02);
    const std::vector<double> n = noise(170, 7);
    // The first loud sample is fixed at 0.5 because noise could fall below the start threshold
    // there, and the kept range would then not begin at index 100.
    for (int i = 0; i < 170; ++i) ir.push_back(i == 0 ? 0.5 : 0.3 * n[size_t(i)]);
    for (int i = 0; i < 30; ++i) ir.push_back(0.001);
    for (int i = 0; i < 50; ++i) ir.push_back(1.5e-5);
    clearLog();
    const int frames = this->prepare(ir, 1, 44100.0f, 44100.0f);
    EXPECT_EQ(frames, 200);
    EXPECT_TRUE(logged("Triming impulse file to 200 samples"));
    EXPECT_EQ(this->conv->partitionCount, 1);
    const std::vector<double> h0 = preparedImpulse(*this->conv, 0, 44100.0f, 512);
    const std::vector<double> h1 = preparedImpulse(*this->conv, 1, 44100.0f, 512);
    const std::vector<double> kept(ir.begin() + 100, ir.begin() + 300);
    // The level is taken over the 200 kept samples only. Including the trimmed ones would lower
    // the rms and so raise the gain.
    const double g = targetRms() / rms(kept, 200);
    const double tol = sizeof(TypeParam) == 4 ? 1e-8 : 1e-15;
    for (int i = 0; i < 256; ++i) {
        ASSERT_NEAR(h0[size_t(i)], i < 200 ? kept[size_t(i)] * g : 0.0, tol) << i;
        ASSERT_EQ(h0[size_t(i)], h1[size_t(i)]) << "a mono file gives two equal channels";
    }
    EXPECT_NEAR(rms(h0, 200), targetRms(), targetRms() * 1e-6);
}

// The peak of 0.02 never reaches the start threshold, so there is no start to trim to, and rate
// conversion and normalising are skipped as well, despite the 48000 Hz file rate. The factor 22050
// / rate still applies: the samples match only after preparedImpulse has undone it for 44100.
TYPED_TEST(FFTPrepare, QuietImpulseIsUsedAsLoaded) {
    std::vector<double> ir(600);
    for (size_t i = 0; i < ir.size(); ++i) ir[i] = 0.02 * std::cos(0.1 * double(i));
    const int frames = this->prepare(ir, 1, 48000.0f, 44100.0f);
    EXPECT_EQ(frames, 600) << "neither trimmed nor converted";
    const std::vector<double> h = preparedImpulse(*this->conv, 0, 44100.0f, 512);
    ASSERT_EQ(this->conv->partitionCount, 3);
    for (int i = 0; i < 600; ++i) ASSERT_NEAR(h[size_t(i)], ir[size_t(i)], 1e-7) << "nor normalised, at " << i;
}

TYPED_TEST(FFTPrepare, RateConversionAndShortImpulses) {
    // The new length is frames * rate / fileRate without its fraction: 1000 * 48000 / 44100 =
    // 1088.4 gives 1088, and 1000 * 22050 / 48000 = 459.4 gives 459. Three frames are left
    // unconverted while four become eight, yet both are normalised.
    const struct {
        int frames;
        float fileRate, rate;
        int expected;
    } rows[] = {{1000, 44100, 48000, 1088}, {1000, 48000, 22050, 459}, {3, 22050, 44100, 3}, {4, 22050, 44100, 8}};
    for (const auto& r : rows) {
        std::vector<double> ir(size_t(r.frames), 0.0);
        for (int i = 0; i < r.frames; ++i) ir[size_t(i)] = 0.5 * std::exp(-double(i) / 200.0);
        const int frames = this->prepare(ir, 1, r.fileRate, r.rate);
        EXPECT_EQ(frames, r.expected) << r.frames << " at " << r.fileRate << " -> " << r.rate;
        const std::vector<double> h = preparedImpulse(*this->conv, 0, r.rate, 512);
        EXPECT_NEAR(rms(h, frames), targetRms(), targetRms() * 1e-5) << "normalised";
    }
}

TYPED_TEST(FFTPrepare, StereoChannelsAreTrimmedTogetherAndNormalisedApart) {
    // Left starts late and loud, right early and quiet: the start is the right's.
    std::vector<double> ir;
    for (int i = 0; i < 400; ++i) {
        const double l = i >= 50 ? 0.8 * std::exp(-double(i - 50) / 30.0) : 0.0;
        const double r = i >= 20 ? 0.05 * std::exp(-double(i - 20) / 60.0) : 0.0;
        ir.push_back(l);
        ir.push_back(r);
    }
    // The kept range is shared by both channels. The right one starts at frame 20 and is still
    // near 9e-5 in the last frame, above the end threshold, so 400 - 20 = 380 remain. The left one
    // alone would start at frame 50 and fade out near frame 375.
    const int frames = this->prepare(ir, 2, 44100.0f, 44100.0f);
    EXPECT_EQ(frames, 380) << "the end is where the right falls below -96 dB, past the left";
    const std::vector<double> h0 = preparedImpulse(*this->conv, 0, 44100.0f, 512);
    const std::vector<double> h1 = preparedImpulse(*this->conv, 1, 44100.0f, 512);
    EXPECT_NEAR(h0[0], 0.0, targetRms() * 1e-6) << "left is cut where the right starts";
    EXPECT_GT(std::fabs(h1[0]), 0.0);
    EXPECT_NEAR(rms(h0, frames), targetRms(), targetRms() * 1e-5);
    EXPECT_NEAR(rms(h1, frames), targetRms(), targetRms() * 1e-5);
}

TYPED_TEST(FFTPrepare, PartitionCountsAndRepreparation) {
    // The count is frames / 256 + 1, so an exact multiple of 256 gets one more, silent partition,
    // and zero frames still give one. The rows go up and down in size, which makes the lists
    // shrink as well as grow on the same object.
    const struct {
        int frames, partitions;
    } rows[] = {{512, 3}, {300, 2}, {255, 1}, {256, 2}, {1000, 4}, {0, 1}};
    for (const auto& r : rows) {
        std::vector<double> ir(size_t(r.frames), 0.0);
        // Every sample has magnitude 0.9, so trimming never changes the frame count in the row.
        for (int i = 0; i < r.frames; ++i) ir[size_t(i)] = 0.9 * (i % 3 == 0 ? 1 : -1);
        this->prepare(ir, 1, 44100.0f, 44100.0f);
        ASSERT_EQ(this->conv->partitionCount, r.partitions) << r.frames;
        for (int c = 0; c < 2; ++c) {
            ASSERT_EQ(int(this->conv->impulseList[c].size()), r.partitions);
            ASSERT_EQ(int(this->conv->inputList[c].size()), r.partitions);
            int p = 0;
            // The list entries point into one block per channel, 512 values apart and in partition
            // order.
            for (TypeParam* slot : this->conv->impulseList[c])
                EXPECT_EQ(slot, this->conv->impulseSpectra[c].data() + p++ * 512);
        }
        if (r.frames == 512) {
            const std::vector<double> h = preparedImpulse(*this->conv, 0, 44100.0f, 512);
            for (int i = 512; i < 768; ++i) ASSERT_NEAR(h[size_t(i)], 0.0, 1e-12) << "last partition silent";
        }
    }
    // Zeros stay zeros.
    this->prepare(std::vector<double>(300, 0.0), 1, 44100.0f, 44100.0f);
    // An all-zero impulse never passes the start threshold, so it is not normalised and no
    // division by a zero rms can turn it into NaN.
    for (double v : preparedImpulse(*this->conv, 0, 44100.0f, 512)) ASSERT_EQ(v, 0.0);
}
