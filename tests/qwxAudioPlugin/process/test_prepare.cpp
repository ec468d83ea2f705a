// Stream preparation in both engines: defaults, the rate change that prepares the
// chain again, refused rates, the channel count, and unpreparing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ProcessSupport.h"
#include "tests/support/Precisions.h"

namespace {

using proc::Engine;
using proc::Recorder;

// Puts two recorder modules in a fresh engine for each test. The tests drive the engine and read
// the recorders' counters, so a step that skips one module or prepares it twice shows.
template <typename E>
class Prepare : public ::testing::Test {
protected:
    using T = typename E::Sample;
    using Rec = Recorder<T, E::K>;
    // Ratio of internal to host rate. Modules are prepared at the internal rate, so with a factor
    // of 4 a 44100 Hz host gives them 176400 Hz.
    static constexpr float F = float(E::factor);

    void SetUp() override {
        first = proc::append(engine, new Rec(&engine));
        second = proc::append(engine, new Rec(&engine));
    }

    // Declared before the engine, so it is constructed first and destroyed after it.
    vlxtest::TempDir dir;
    E engine;
    Rec* first = nullptr;
    Rec* second = nullptr;
};

using Engines = vlxtest::ForBothEngines<Engine>;
TYPED_TEST_SUITE(Prepare, Engines);

TYPED_TEST(Prepare, DefaultsThenEveryModuleOnce) {
    proc::Capture log;
    EXPECT_TRUE(this->engine.prepareProcessing());
    EXPECT_EQ(this->engine.channelCount, 2);
    EXPECT_EQ(this->engine.getExternalSampleRate(), 44100.0f);
    for (auto* m : {this->first, this->second}) {
        EXPECT_EQ(m->prepares, 1);
        EXPECT_EQ(m->preparedRate, 44100.0f * TestFixture::F);
        EXPECT_TRUE(m->isPrepared());
    }
    // The default rate is taken up without counting as a switch.
    EXPECT_EQ(log.countAny("Switching samplerate"), 0);
    EXPECT_EQ(log.countAny("Entering scope \"prepareProcessing\""), 1);
    EXPECT_EQ(log.countAny("Entering scope \"OnPrepareProcessing\""), 1);

    // A repeated call leaves modules that are already prepared alone, so the count stays at 1.
    this->engine.prepareProcessing();
    EXPECT_EQ(this->first->prepares, 1);

    EXPECT_TRUE(this->engine.unprepareProcessing());
    for (auto* m : {this->first, this->second}) {
        EXPECT_EQ(m->unprepares, 1);
        EXPECT_FALSE(m->isPrepared());
    }
    // Unprepared modules are passed over by blocks.
    this->engine.settle();
    // A level well above silence, so the zero call count comes from the modules being unprepared
    // and not from a quiet input.
    std::vector<float> l(256, 0.5f), r = l;
    this->engine.run(l, r, 256);
    EXPECT_EQ(this->first->calls, 0);
}

TYPED_TEST(Prepare, RateChangePreparesAgainAndUnusableRatesAreRefused) {
    this->engine.prepareProcessing();
    // Capturing starts after the first preparation, so the counts below cover only the rate
    // changes.
    proc::Capture log;
    this->engine.setExternalSampleRate(48000.0f);
    EXPECT_EQ(log.count(TKL_LOG_TEXTDUMP, "Switching samplerate from 44100.000000 Hz to 48000.000000 Hz"), 1);
    EXPECT_EQ(this->engine.getExternalSampleRate(), 48000.0f);
    EXPECT_EQ(this->engine.getInternalSampleRate(), 48000.0f * TestFixture::F);
    // The setter alone takes a prepared chain through one unprepare and a second prepare, with no
    // further call from the host.
    for (auto* m : {this->first, this->second}) {
        EXPECT_EQ(m->unprepares, 1);
        EXPECT_EQ(m->prepares, 2);
        EXPECT_EQ(m->preparedRate, 48000.0f * TestFixture::F);
    }

    // The first entry equals the current rate and is ignored without a warning; the other five are
    // refused with one each, hence 5 warnings for 6 calls.
    const float same[] = {48000.0f, 0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    for (float rate : same) {
        SCOPED_TRACE(rate);
        this->engine.setExternalSampleRate(rate);
        EXPECT_EQ(this->engine.getExternalSampleRate(), 48000.0f);
        EXPECT_EQ(this->first->prepares, 2);
    }
    EXPECT_EQ(log.count(TKL_LOG_WARNING, "refused"), 5);
    EXPECT_EQ(log.countAny("Switching samplerate"), 1);
}

TYPED_TEST(Prepare, RateSetBeforeTheChannelCountIsKept) {
    // Nothing is prepared yet, so the rate is only stored; the later preparation uses it instead
    // of 44100 and runs once.
    this->engine.setExternalSampleRate(96000.0f);
    EXPECT_EQ(this->engine.channelCount, 2);
    this->engine.prepareProcessing();
    EXPECT_EQ(this->engine.getExternalSampleRate(), 96000.0f);
    EXPECT_EQ(this->first->preparedRate, 96000.0f * TestFixture::F);
    EXPECT_EQ(this->first->prepares, 1);
}

TYPED_TEST(Prepare, ChannelCountComesWithEachBlock) {
    this->engine.prepareAll();
    this->engine.settle();
    // Moves the count off its default of 2; otherwise the check after the two-channel block would
    // pass even if blocks never set it.
    this->engine.setChannels(1);
    EXPECT_EQ(this->engine.channelCount, 1);
    std::vector<float> l(256, 0.5f), r = l;
    this->engine.run(l, r, 256);
    EXPECT_EQ(this->engine.channelCount, 2);
    EXPECT_EQ(this->first->lastChannels, 2);
}

}  // namespace
