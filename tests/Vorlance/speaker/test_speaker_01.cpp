// The speaker-model module: its record and parameters, the records it hands the
// pages, the signal through it, a speaker-model file that fails reported once,
// and hostile presets in both engines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Vorlance/speaker/speaker_01.h"
#include "qwxFolders/qwxFolders.h"
#include "tests/Vorlance/ModuleHarness.h"
#include "tests/Vorlance/speaker/SpeakerSetups.h"
#include "tests/support/LogCapture.h"

using namespace vlxmod;

namespace {

using vlxspeaker::ShippedData;

// Holds one module together with the owner it is created against. The owner is declared before the
// core, so it is constructed first and destroyed last, and the module never outlives it. m() is an
// unchecked downcast that relies on create() having returned a speaker_01<T, k> for this id.
template <typename T, int k>
struct Speaker {
    explicit Speaker(float hostRate = 44100) : owner(hostRate), core(create(owner, "speaker_01")) {}
    speaker_01<T, k>& m() { return *static_cast<speaker_01<T, k>*>(core.get()); }
    Owner<T, k> owner;
    std::unique_ptr<qwxcModuleCore<T, k>> core;
};

// Puts the word together low byte first, so the result doesn't depend on the host's byte order:
// bytes 4, 0, 0, 0 give 4. There is no bounds check; at + 3 must lie inside the record.
uint32_t word(const std::vector<unsigned char>& r, int at) {
    return uint32_t(r[size_t(at)]) | uint32_t(r[size_t(at) + 1]) << 8 | uint32_t(r[size_t(at) + 2]) << 16 |
           uint32_t(r[size_t(at) + 3]) << 24;
}
// Copies the bits of the word into a float with memcpy, because reading them through a cast
// pointer would break the aliasing rules.
float real(const std::vector<unsigned char>& r, int at) {
    const uint32_t w = word(r, at);
    float v;
    std::memcpy(&v, &w, 4);
    return v;
}

// Checks the defaults from two sides: as values answered by paramFromCore, and as bytes at fixed
// offsets of the record. A field that moves fails the second half even when the parameters still
// read correctly.
template <typename T, int k>
void freshModule() {
    Speaker<T, k> s;
    speaker_01<T, k>& m = s.m();
    EXPECT_STREQ(m.getName(), "speaker_01");
    EXPECT_EQ(m.getCategory(), 3);
    EXPECT_EQ(m.OnGetPresetSize(), 248);
    EXPECT_EQ(m.OnDefaultProcessingChannels(), 2);
    EXPECT_FALSE(m.acceptsSmallerPresets());
    EXPECT_FALSE(m.doesAcceptDefaultCabinets());
    const std::pair<int, float> floats[] = {{150, 0}, {152, 0}, {173, 1.2f}, {174, 2.4f}};
    for (auto [id, v] : floats) {
        // Starts at a value that no row expects, so a call that leaves f untouched fails.
        float f = -1;
        EXPECT_EQ(m.paramFromCore(id, f), 1) << id;
        EXPECT_FLOAT_EQ(f, v) << id;
    }
    // The panel's ids are read and answered 0.
    const std::pair<int, float> sizes[] = {{254, 40}, {255, 55}, {256, 22}};
    // These are the record's 0.40, 0.55 and 0.22 at offsets 24, 20 and 28 times 100. The tolerance
    // leaves room for float rounding in such a scaling.
    for (auto [id, v] : sizes) {
        float f = -1;
        EXPECT_EQ(m.paramFromCore(id, f), 0) << id;
        EXPECT_NEAR(f, v, 1e-4) << id;
    }
    int i = -1;
    EXPECT_EQ(m.paramFromCore(251, i), 0);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(m.paramFromCore(252, i), 0);
    EXPECT_EQ(i, 1);
    // Starts as the opposite of the expected answer, so the call has to write it.
    bool b = false;
    EXPECT_EQ(m.paramFromCore(253, b), 0);
    EXPECT_TRUE(b);

    const std::vector<unsigned char> r = recordBytes(m);
    const std::pair<int, uint32_t> words[] = {{0, 4}, {32, 1}, {64, 1}, {68, 1}};
    for (auto [at, v] : words) EXPECT_EQ(word(r, at), v) << at;
    const std::pair<int, float> reals[] = {{20, 0.55f}, {24, 0.40f}, {28, 0.22f}, {52, 0.15f}, {56, 0.05f},
                                           {60, 0},     {88, 0},     {92, 0},     {96, 1.2f},  {100, 2.4f}};
    for (auto [at, v] : reals) EXPECT_FLOAT_EQ(real(r, at), v) << at;
    // Offset 244 is the last whole word of the 248-byte record.
    for (int at : {4, 36, 72, 104, 120, 244}) EXPECT_EQ(word(r, at), 0u) << at;
}

TEST(Speaker01, FreshModuleAnswersItsDefaults) {
    freshModule<float, 0>();
    freshModule<double, 1>();
}

TEST(Speaker01, ParametersAreAppliedAndAnswered0) {
    const ShippedData data;
    Speaker<float, 0> s;
    speaker_01<float, 0>& m = s.m();
    m.prepare();
    EXPECT_EQ(m.paramToCore(150, 6.0f), 0);
    EXPECT_FLOAT_EQ(float(m.bassShelf.dB), 6.0f);
    EXPECT_EQ(m.paramToCore(152, -4.0f), 0);
    EXPECT_FLOAT_EQ(float(m.trebleShelf.dB), -4.0f);
    // Both drive parameters act on the same dist state, so the order of these checks matters: 173
    // at 0 leaves linear set, and 174 at 5 then clears it.
    EXPECT_EQ(m.paramToCore(173, 0.0f), 0);
    EXPECT_TRUE(m.model.dist.logCurve) << "type A set up last";
    EXPECT_TRUE(m.model.dist.linear);
    EXPECT_EQ(m.paramToCore(174, 5.0f), 0);
    EXPECT_FALSE(m.model.dist.linear);
    // NaN is stored as it came, used and read as 0.5.
    m.paramToCore(150, std::nanf(""));
    // Tested with isnan, as NaN compares unequal even to itself; raw() shows the stored value,
    // while the shelf and paramFromCore show 0.5.
    EXPECT_TRUE(std::isnan(m.preset.bass.raw()));
    EXPECT_FLOAT_EQ(float(m.bassShelf.dB), 0.5f);
    float f = 0;
    m.paramFromCore(150, f);
    EXPECT_FLOAT_EQ(f, 0.5f);
    // The panel's ids change nothing.
    const std::vector<unsigned char> before = recordBytes(m);
    // Each id goes through the float, int and bool overloads. The bass is still NaN here, and
    // comparing bytes instead of floats lets an unchanged NaN count as equal.
    for (int id = 251; id <= 256; ++id) {
        EXPECT_EQ(m.paramToCore(id, 3.0f), 0);
        EXPECT_EQ(m.paramToCore(id, 3), 0);
        EXPECT_EQ(m.paramToCore(id, true), 0);
    }
    EXPECT_EQ(recordBytes(m), before);
    // Only 1 reads as the microphone on, though the stage takes any non-zero.
    m.preset.miking.micOn = 2006;
    bool on = true;
    m.paramFromCore(253, on);
    EXPECT_FALSE(on);
    // Defaults written again keep the reserved words.
    m.preset.reserved[3] = 77;
    m.preset.cabinet.reserved[0] = 5;
    m.preset.cabinet.height = 1.0f;
    // A null preset of size 0 asks for the defaults: height returns from 1.0 to 0.55 and micOn
    // from 2006 to 1, while the reserved 77 and 5 stay.
    m.OnSetPreset(nullptr, 0);
    EXPECT_EQ(int(m.preset.reserved[3]), 77);
    EXPECT_EQ(int(m.preset.cabinet.reserved[0]), 5);
    EXPECT_FLOAT_EQ(float(m.preset.cabinet.height), 0.55f);
    EXPECT_EQ(int(m.preset.miking.micOn), 1);
}

// The signal: 0.1 times the input through the model, then the shelves; one
// processing channel leaves channel 1 alone; an empty block changes nothing.
template <typename T, int k>
void signalPath() {
    // Builds a second model by hand from the module's own preset and feeds it the same samples, so
    // the module is compared with its parts and not with stored numbers. The reference is set up
    // after prepare() and is given pointers into m.preset, so m has to outlive its use.
    const ShippedData data;
    Speaker<T, k> s(48000);
    speaker_01<T, k>& m = s.m();
    m.prepare();
    const double rate = m.getSampleRate();
    speaker_model<T, k> reference;
    reference.loadSpeakerModelFromDisk(float(rate), 4);
    reference.box.setup(float(rate), &m.preset.cabinet);
    reference.mic.setup(float(rate), &m.preset.miking, &m.preset.cabinet);
    reference.dist.setupA(T(rate), &m.preset.dist);
    reference.dist.setupB(T(rate), &m.preset.dist);
    qwxcGenfilter<T, k> bass(2, T(rate)), treble(3, T(rate));
    bass.setupNONE(false);
    const std::vector<double> in = guitar(rate, 0.1);
    const std::vector<double> out = render(m, in, 100, 1);
    double worst = 0, level = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        // The scaling is done in T and only then narrowed to float; another order could round
        // differently. The samples must go in one at a time and in order, since the model carries
        // state from one to the next.
        const double want = double(reference.process(float(T(0.1) * T(in[i])), 0));
        worst = std::max(worst, std::fabs(out[i] - want));
        level = std::max(level, std::fabs(want));
    }
    // Without this floor, two silent outputs would agree and pass. The limit below grows with the
    // peak: at a peak of 0.1 it is 2e-6.
    EXPECT_GT(level, 1e-3);
    EXPECT_LT(worst, 1e-6 + 1e-5 * level) << "flat shelves at 0 dB";

    qwxSafeStorage<T> buffers[2];
    buffers[0].enlarge(64);
    buffers[1].enlarge(64);
    for (int i = 0; i < 64; ++i) buffers[0].data()[i] = buffers[1].data()[i] = T(0.5);
    m.processSamples(buffers, 64, 1);
    // An exact comparison is right here, because 0.5 is represented exactly in both sample types
    // and channel 1 must not be written at all.
    for (int i = 0; i < 64; ++i) EXPECT_EQ(buffers[1].data()[i], T(0.5));
    m.processSamples(buffers, 0, 2);
}

TEST(Speaker01, SignalPath) {
    signalPath<float, 0>();
    signalPath<double, 1>();
}

// The input's level is taken in vectors with a scalar tail: blocks of one sample
// (the tail alone) and of 100 (vectors, then a tail) give the same bits.
template <typename T, int k>
void levelInAnyBlock() {
    const ShippedData data;
    // Two modules, so that no state left by the first rendering reaches the second.
    Speaker<T, k> one(48000), hundred(48000);
    one.m().prepare();
    hundred.m().prepare();
    const std::vector<double> in = guitar(one.m().getSampleRate(), 0.05);
    // Whole vectors are compared without tolerance, so a single differing bit that changes a value
    // fails.
    EXPECT_EQ(render(one.m(), in, 1), render(hundred.m(), in, 100));
}

TEST(Speaker01, TheLevelIsTheSameInAnyBlock) {
    levelInAnyBlock<float, 0>();
    levelInAnyBlock<double, 1>();
}

// A speaker-model file that does not load is reported once: not again at the next
// preparation, again for another number or after it loaded in between.
TEST(Speaker01, AFailingSpeakerModelIsReportedOnce) {
    const ShippedData data;
    Speaker<float, 0> s;
    speaker_01<float, 0>& m = s.m();
    vlxtest::LogRecorder log;
    m.preset.model.speakerModel = 42;
    for (int round = 0; round < 3; ++round) {
        // Unpreparing first makes the next prepare() try the file again; three rounds therefore
        // log three failures but show one box.
        m.unprepare();
        m.prepare();
    }
    EXPECT_EQ(log.boxes(), 1);
    EXPECT_EQ(log.countAny("Could not load speaker model 42."), 3) << "each failure is logged";
    m.preset.model.speakerModel = 43;
    m.unprepare();
    m.prepare();
    EXPECT_EQ(log.boxes(), 2);
    // Model 4 loads and so ends the memory of the failure with 43. The same number then fails as
    // if for the first time, taking the boxes from 2 to 3.
    m.preset.model.speakerModel = 4;
    m.unprepare();
    m.prepare();
    m.preset.model.speakerModel = 43;
    m.unprepare();
    m.prepare();
    EXPECT_EQ(log.boxes(), 3);
}

// Hostile presets: no crash, no delay line beyond the cap, finite output, and the
// refused values logged at preparation (the registry sweep shows processing allocates nothing).
template <typename T, int k>
void hostile() {
    const ShippedData data;
    // Each case alters a fresh preset through a lambda without captures, which converts to a plain
    // function pointer. A null logged means that no message is required, not that none may appear.
    const struct {
        const char* what;
        void (*set)(PRESET_SPEAKER_01&);
        const char* logged;
    } cases[] = {
        {"height 1e9 m", [](PRESET_SPEAKER_01& p) { p.cabinet.height = 1e9f; }, nullptr},
        {"distance -5", [](PRESET_SPEAKER_01& p) { p.miking.distance = -5.0f; }, nullptr},
        {"3 speakers", [](PRESET_SPEAKER_01& p) { p.cabinet.speakerCount = 3; }, nullptr},
        {"7 speakers", [](PRESET_SPEAKER_01& p) { p.cabinet.speakerCount = 7; }, nullptr},
        {"99 speakers", [](PRESET_SPEAKER_01& p) { p.cabinet.speakerCount = 99; }, "speaker count 99 refused"},
        {"microphone 42", [](PRESET_SPEAKER_01& p) { p.miking.micModel = 42; }, "Microphone model 42 refused"},
        {"everything at once",
         [](PRESET_SPEAKER_01& p) {
             p.cabinet.height = p.cabinet.width = p.cabinet.depth = 1e30f;
             p.miking.distance = 1e30f;
             p.miking.coneOffset = -1e30f;
             p.cabinet.speakerCount = INT32_MIN;
             p.model.speakerModel = INT32_MIN;
             p.dist.stressA = 1e30f;
             p.bass = 1e30f;
         },
         "refused"},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        // A new module for each case keeps one hostile value from reaching the next. At a high
        // host rate the same distance spans more samples, which presses harder on the delay cap.
        Speaker<T, k> s(192000);
        speaker_01<T, k>& m = s.m();
        // The values go straight into the preset before prepare(), bypassing paramToCore, and the
        // recorder already exists when prepare() logs its refusals.
        t.set(m.preset);
        vlxtest::LogRecorder log;
        m.prepare();
        if (t.logged) {
            EXPECT_GE(log.countAny(t.logged), 1);
        }
        // The two containers are indexed differently: reflections by channel first, paths by
        // speaker first and then channel.
        for (int c = 0; c < 2; ++c) {
            for (auto& line : m.model.box.reflections[c]) EXPECT_LE(line.length, CABINET_MAX_DELAY);
            for (auto& speaker : m.model.mic.paths) EXPECT_LE(speaker[c].length, CABINET_MAX_DELAY);
        }
        const std::vector<double> out = render(m, guitar(m.getSampleRate(), 0.02), 256, 2);
        EXPECT_TRUE(allFinite(out));
    }
}

TEST(Speaker01, HostilePresetsAreSurvived) {
    hostile<float, 0>();
    hostile<double, 1>();
}

}  // namespace
