// The chromatic tuner: its note table, the readings for steady tones against the
// table's closed forms, the reference pitch, silence, and hostile values.
#include <cmath>

#include <gtest/gtest.h>

#include "Vorlance/utility/utl_tuner.h"
#include "tests/Vorlance/ModuleHarness.h"

using namespace vlxmod;

namespace {

// The tuner analyses only while a panel exists; the tests stand one in.
char g_panelStandIn;

// Rig for one tuner: builds the module through create, keeps a typed view of it in m and renders
// tones through it. The panel pointer is the address of a char, so it can serve as a non-null mark
// and nothing more.
template <typename T, int k>
struct Tuner {
    explicit Tuner(float rate = 48000) : owner(rate) {
        core = create(owner, "utl_tuner");
        m = dynamic_cast<utl_tuner<T, k>*>(core.get());
        m->panel = reinterpret_cast<qwxModulePanel*>(&g_panelStandIn);
        m->prepare();
    }
    // The destructor body runs before the members go, so core is destroyed with no panel attached.
    ~Tuner() { m->panel = nullptr; }
    // Seconds of a tone; sawtooth when asked.
    void play(double hz, double seconds, bool saw = false, double level = 0.3) {
        const double rate = owner.rate();
        std::vector<double> x(size_t(seconds * rate));
        for (size_t i = 0; i < x.size(); ++i) {
            // The phase is taken modulo one cycle, which keeps the sawtooth within -1..1. At 0 Hz
            // it stays 0 and the sine is silence. Each call starts again at phase 0.
            const double ph = std::fmod(hz * double(i) / rate, 1.0);
            x[i] = level * (saw ? 2 * ph - 1 : std::sin(2 * M_PI * ph));
        }
        out = render(*m, x);
    }
    // Declared before core, so the owner is built first and destroyed last; m points into core and
    // owns nothing.
    Owner<T, k> owner;
    std::unique_ptr<qwxcModuleCore<T, k>> core;
    utl_tuner<T, k>* m = nullptr;
    std::vector<double> out;
};

// 1200 cents to the octave, negative when flat: 116 Hz against 116.54 Hz gives about -8.05.
double expectedCents(double hz, double note) { return 1200 * std::log2(hz / note); }

}  // namespace

// The checked entries follow 440/16 * 2^(i/12), and the name carries the octave i/12, so the
// number steps at A, not at C: index 19 is 12 + 7, E 1, and index 95 is 7 * 12 + 11, G# 7.
TEST(Tuner, NoteTableCountsOctavesFromA) {
    VLX_TUNER_NOTE t[VLX_TUNER_NOTES];
    vlxTunerTable(440, t);
    EXPECT_STREQ(t[0].name, "A 0");
    EXPECT_DOUBLE_EQ(t[0].frequency, 27.5);
    EXPECT_STREQ(t[3].name, "C 0");
    EXPECT_STREQ(t[19].name, "E 1");
    EXPECT_NEAR(t[19].frequency, 82.407, 1e-3);
    EXPECT_STREQ(t[24].name, "A 2");
    EXPECT_STREQ(t[95].name, "G# 7");
    EXPECT_NEAR(t[95].frequency, 6644.9, 0.1);
    double c = 0;
    EXPECT_EQ(vlxTunerNearest(t, 116, c), 25);
    EXPECT_NEAR(c, -8.05, 0.01);
    EXPECT_EQ(vlxTunerNearest(t, 113, c), 24);
    EXPECT_NEAR(c, 46.6, 0.1);
    // Midway in Hz, about 113.27, is some 50.7 cents above the lower note. A search that compared
    // cents would pick 25 here, so this pins the distance to Hz.
    const double between = (t[24].frequency + t[25].frequency) / 2;
    EXPECT_EQ(vlxTunerNearest(t, between, c), 24) << "a tie goes to the lower note";
    EXPECT_EQ(vlxTunerNearest(t, 1e9, c), 95) << "the search stays in the table";
    // The reference is held in 400..480; NaN is the standard pitch.
    EXPECT_EQ(vlxTunerReference(std::nan("")), 440.0);
    EXPECT_EQ(vlxTunerReference(1e300), 480.0);
    EXPECT_EQ(vlxTunerReference(-5), 400.0);
}

// Steady tones at the open strings and across the range: note and cents once
// the tracker has settled, sines and sawtooths, at three reference pitches.
TEST(Tuner, SteadyTonesReadTheirNoteAndCents) {
    const double strings[] = {82.41, 110.0, 146.83, 196.0, 246.94, 329.63};
    for (double reference : {430.0, 440.0, 450.0})
        for (bool saw : {false, true})
            for (double hz : {strings[0], strings[1], strings[2], strings[3], strings[4], strings[5], 41.0, 116.0,
                              523.0, 780.0}) {
                SCOPED_TRACE(::testing::Message() << hz << " Hz, A " << reference << (saw ? " saw" : " sine"));
                // A new module for each case, so no tracker state carries over from the last tone.
                Tuner<float, 0> t;
                t.m->paramToCore(VLX_PARAM_TUNER_REFERENCE, float(reference));
                t.play(hz, 2.0, saw);
                VLX_TUNER_NOTE table[VLX_TUNER_NOTES];
                // The expectation uses the module's own reference: with A at 430, note 24 is 107.5
                // Hz, so the 110 Hz string should read 24 and about +39.8 cents.
                vlxTunerTable(reference, table);
                double want = 0;
                const int note = vlxTunerNearest(table, hz, want);
                int got = -1;
                float cents = 0;
                t.m->paramFromCore(VLX_PARAM_TUNER_NOTE, got);
                t.m->paramFromCore(VLX_PARAM_TUNER_CENTS, cents);
                EXPECT_EQ(got, note) << "no octave error";
                EXPECT_NEAR(cents, want, 2.0);
                // Checks the cents again by the closed form, independent of what vlxTunerNearest
                // returned.
                EXPECT_NEAR(cents, expectedCents(hz, table[note].frequency), 2.0);
                float strength = 0;
                t.m->paramFromCore(VLX_PARAM_TUNER_STRENGTH, strength);
                if (!saw) {
                    EXPECT_GT(strength, 1.5f) << "a clear pitch";
                }
            }
}

TEST(Tuner, SilenceMutesOnlyWithAPanelAndSilenceReadsNothing) {
    Tuner<float, 0> t;
    t.play(0, 1.0);
    int note = -1;
    float strength = 1;
    t.m->paramFromCore(VLX_PARAM_TUNER_NOTE, note);
    t.m->paramFromCore(VLX_PARAM_TUNER_STRENGTH, strength);
    // Note 0 is also the index of A 0, so the zero strength below is what marks the absence of a
    // reading.
    EXPECT_EQ(note, 0) << "no reading yet";
    EXPECT_EQ(strength, 0.0f);
    t.m->paramToCore(VLX_PARAM_TUNER_SILENCE, true);
    t.play(110, 0.1);
    EXPECT_EQ(peak(t.out), 0.0);
    // The silence flag stays set; taking the panel away is the one change, so it alone must lift
    // the mute. The tone peaks at 0.3, which leaves room above the 0.2 bound.
    t.m->panel = nullptr;
    t.play(110, 0.1);
    EXPECT_GT(peak(t.out), 0.2) << "without a panel the signal passes";
}

TEST(Tuner, NamesAndHostileValues) {
    Tuner<float, 0> t;
    wxString name;
    // Reading a name takes two calls: select an index, then read.
    t.m->paramToCore(VLX_PARAM_TUNER_SELECT, 19);
    t.m->paramFromCore(VLX_PARAM_TUNER_NAME, name);
    EXPECT_EQ(name, "E 1");
    // name still holds E 1 from the first read, so this read must clear it, not merely leave it
    // alone.
    t.m->paramFromCore(VLX_PARAM_TUNER_NAME, name);
    EXPECT_TRUE(name.empty()) << "each read needs its own selection";
    t.m->paramToCore(VLX_PARAM_TUNER_SELECT, 500);
    t.m->paramFromCore(VLX_PARAM_TUNER_NAME, name);
    EXPECT_TRUE(name.empty()) << "outside the table";
    // A stored reference of NaN or far outside the range is held at prepare.
    for (double stored : {std::nan(""), 1e300, -5.0}) {
        // Written straight into the record, past paramToCore, so that prepare is what has to bring
        // it into range.
        t.m->preset.referenceA = stored;
        t.m->prepare();
        float a = 0;
        t.m->paramFromCore(VLX_PARAM_TUNER_REFERENCE, a);
        EXPECT_GE(a, 400.0f);
        EXPECT_LE(a, 480.0f);
        t.play(110, 0.5);
        EXPECT_TRUE(allFinite(t.out));
    }
    EXPECT_TRUE(t.m->OnAcceptsPresetWithSize(48));
    EXPECT_FALSE(t.m->OnAcceptsPresetWithSize(49));
}

TEST(Tuner, MixdownReadsTheSameNote) {
    Tuner<double, 1> t(12000);  // the same 48 kHz inside
    t.play(146.83, 2.0);
    int note = -1;
    float cents = 0;
    t.m->paramFromCore(VLX_PARAM_TUNER_NOTE, note);
    t.m->paramFromCore(VLX_PARAM_TUNER_CENTS, cents);
    // Index 29 is five semitones above A 2 at 24: 27.5 * 2^(29/12) = 146.83 Hz, so the cents
    // should be near zero.
    EXPECT_EQ(note, 29);
    EXPECT_NEAR(cents, 0.0, 2.0);
}

namespace {

// Rig for the six-string tuner, built like Tuner but fed sums of sines and read per string,
// counted from 0.
template <typename T, int k>
struct SixStrings {
    explicit SixStrings(float rate = 44100) : owner(rate) {
        core = create(owner, "utl_multi_tuner");
        m = dynamic_cast<utl_multi_tuner<T, k>*>(core.get());
        m->panel = reinterpret_cast<qwxModulePanel*>(&g_panelStandIn);
        m->prepare();
    }
    ~SixStrings() { m->panel = nullptr; }
    void play(const std::vector<double>& hz, double seconds) {
        const double rate = owner.rate();
        // Starts at zero, so an empty list plays silence. Six sines of 0.15 add up to at most 0.9.
        std::vector<double> x(size_t(seconds * rate), 0.0);
        for (double f : hz)
            for (size_t i = 0; i < x.size(); ++i) x[i] += 0.15 * std::sin(2 * M_PI * f * double(i) / rate);
        render(*m, x);
    }
    float cents(int string) {
        float c = 0;
        // The ids of a string's note and cents step by 2, those of its level by 1.
        m->paramFromCore(VLX_PARAM_STRING_CENTS_1 + 2 * string, c);
        return c;
    }
    float level(int string) {
        float l = 0;
        m->paramFromCore(VLX_PARAM_STRING_LEVEL_1 + string, l);
        return l;
    }
    Owner<T, k> owner;
    std::unique_ptr<qwxcModuleCore<T, k>> core;
    utl_multi_tuner<T, k>* m = nullptr;
};

// The inverse of expectedCents: detuned(82.407, 20) is about 83.36 Hz.
double detuned(double hz, double cents) { return hz * std::pow(2.0, cents / 1200.0); }

}  // namespace

TEST(SixStringTuner, ChordReadsEveryString) {
    const double open[6] = {82.407, 110.0, 146.832, 195.998, 246.942, 329.628};
    // Sharp, flat and exact strings are mixed, so a flipped sign or a reading taken from a
    // neighbouring string falls outside the 4 cents.
    const double offsets[6] = {20, 0, -10, 5, -15, 20};
    for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
        SCOPED_TRACE(rate);
        SixStrings<float, 0> t(rate);
        std::vector<double> chord;
        for (int s = 0; s < 6; ++s) chord.push_back(detuned(open[s], offsets[s]));
        t.play(chord, 3.0);
        for (int s = 0; s < 6; ++s) {
            EXPECT_NEAR(t.cents(s), offsets[s], 4.0) << "string " << s + 1;
            EXPECT_GT(t.level(s), 5.0f) << "string " << s + 1;
        }
    }
}

TEST(SixStringTuner, SilenceTargetsAndHostileNotes) {
    SixStrings<float, 0> t;
    t.play({}, 2.0);
    for (int s = 0; s < 6; ++s) {
        EXPECT_EQ(t.level(s), 0.0f) << "no energy: no reading";
        EXPECT_EQ(t.cents(s), 0.0f);
    }
    wxString name;
    t.m->paramFromCore(VLX_PARAM_STRING_NOTE_1, name);
    EXPECT_EQ(name, "E 1");
    // 96 is one past the table's last note yet a legal target, the empty note, so the accepted
    // range is 0..96.
    for (int hostile : {1000000000, -1000000000, 96}) {
        t.m->paramToCore(VLX_PARAM_STRING_NOTE_1, hostile);
        int note = -1;
        t.m->paramFromCore(VLX_PARAM_STRING_NOTE_1, note);
        EXPECT_GE(note, 0);
        EXPECT_LE(note, 96);
    }
    t.m->paramToCore(VLX_PARAM_STRING_NOTE_1, 96);
    t.m->paramFromCore(VLX_PARAM_STRING_NOTE_1, name);
    EXPECT_EQ(name, "-");
    // The first string now has no target while the second keeps its default, A 2 at 110 Hz, so one
    // tone tests both.
    t.play({110.0}, 2.0);
    EXPECT_EQ(t.cents(0), 0.0f) << "the empty note reads nothing";
    EXPECT_NEAR(t.cents(1), 0.0f, 4.0);
    // High targets keep their window inside the spectrum.
    t.m->paramToCore(VLX_PARAM_STRING_NOTE_1 + 2, 95);
    // The second string now aims at 6644.9 Hz while 110 Hz plays; the reading need not mean
    // anything but must be finite.
    t.play({110.0}, 2.0);
    EXPECT_TRUE(std::isfinite(t.cents(1)));
    bool noise = true;
    EXPECT_EQ(t.m->paramFromCore(VLX_PARAM_TUNER_NOISE, noise), 1);
    EXPECT_FALSE(noise);
    EXPECT_TRUE(t.m->OnAcceptsPresetWithSize(72));
    EXPECT_FALSE(t.m->OnAcceptsPresetWithSize(73));
}

// The engine offers for MIDI and host mapping what a module's reads answer true
// for: of the tuners only Silence and Noise. The reference pitch and the string
// targets are set on the panel; their reads give the value and answer 0.
template <typename T, int k>
void onlySilenceAndNoiseAnswerTrue(const std::string& id) {
    vlxmod::Owner<T, k> owner(48000);
    auto m = vlxmod::create(owner, id);
    // ASSERT leaves this helper only; the calling test goes on with its next call.
    ASSERT_TRUE(m);
    bool b = true;
    EXPECT_EQ(m->paramFromCore(VLX_PARAM_TUNER_SILENCE, b), 1) << id;
    EXPECT_EQ(m->paramFromCore(VLX_PARAM_TUNER_NOISE, b), 1) << id;
    float reference = 0;
    // The 0 is no failure: the value is still written, as the next check shows.
    EXPECT_EQ(m->paramFromCore(VLX_PARAM_TUNER_REFERENCE, reference), 0) << id;
    EXPECT_EQ(reference, 440.0f) << id;
    if (id == "utl_multi_tuner") {
        // Table indices of E 1, A 2, D 2, G 2, B 3 and E 3, which lie 5, 5, 5, 4 and 5 semitones
        // apart.
        const int open[6] = {19, 24, 29, 34, 38, 43};
        for (int s = 0; s < 6; ++s) {
            int note = -1;
            EXPECT_EQ(m->paramFromCore(VLX_PARAM_STRING_NOTE_1 + 2 * s, note), 0) << "string " << s + 1;
            EXPECT_EQ(note, open[s]) << "string " << s + 1;
        }
    }
}

TEST(Tuners, OnlySilenceAndNoiseAreOfferedForMapping) {
    for (const char* id : {"utl_tuner", "utl_multi_tuner"}) {
        onlySilenceAndNoiseAnswerTrue<float, 0>(id);
        onlySilenceAndNoiseAnswerTrue<double, 1>(id);
    }
}
