// The speaker model's stages: the cabinet box's reflections at the delays its
// dimensions give, the microphone paths and models at each placement, the bands
// of the speaker-model files and their older layout, in both precisions.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include <wx/dir.h>

#include "qwxFolders/qwxFolders.h"
#include "qwxModeling/speaker_model.h"
#include "tests/Vorlance/speaker/SpeakerSetups.h"
#include "tests/filters/Response.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace {

using vlxspeaker::cabinet;
using vlxspeaker::placement;

// ---- Cabinet box.

TEST(CabinetBox, PathLengthsFollowTheDimensions) {
    // The first length fits the way to the back wall and back at 330 m/s: 0.44 / 330 * 44100 =
    // 58.8, cut to 58. It does not depend on the number of speakers, while the other four do, and
    // two and four speakers share the same lengths at 44.1 kHz.
    const struct {
        float rate;
        int count;
        int lengths[5];
    } cases[] = {
        {44100, 1, {58, 54, 56, 77, 78}},   {44100, 2, {58, 27, 84, 38, 117}}, {44100, 4, {58, 27, 84, 38, 117}},
        {48000, 1, {64, 59, 61, 84, 85}},   {48000, 2, {64, 29, 91, 42, 127}}, {96000, 1, {128, 119, 122, 168, 171}},
        {96000, 4, {128, 59, 183, 84, 256}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(testing::Message() << t.rate << " Hz, " << t.count << " speakers");
        CABINETBOX_SET c = cabinet(0.55f, 0.40f, 0.22f, t.count);
        cabinetBox<float, 0> box;
        box.setup(t.rate, &c);
        for (int ch = 0; ch < 2; ++ch)
            for (int p = 0; p < 5; ++p) EXPECT_EQ(box.reflections[ch][p].length, t.lengths[p]) << "path " << p;
        // Each resonance is 330 / (2 * size), half a wave between two walls: 330 / 0.80 = 412.5
        // for the width of 0.40, 330 / 1.10 = 300 for the height of 0.55 and 330 / 0.44 = 750 for
        // the depth of 0.22.
        EXPECT_FLOAT_EQ(box.widthResonance.freq, 412.5f);
        EXPECT_FLOAT_EQ(box.heightResonance.freq, 300.0f);
        EXPECT_FLOAT_EQ(box.depthResonance.freq, 750.0f);
    }
}

// An impulse comes out as the 3 kHz low-pass of itself plus, at each path's
// delay, the 3 kHz high-pass of the reflection at 0.05, all through the peaks.
template <typename T, int k>
void impulseThroughTheBox() {
    // The delays below are the 44.1 kHz row for one speaker in PathLengthsFollowTheDimensions, so
    // rate and dimensions have to stay those of that row.
    const float rate = 44100;
    CABINETBOX_SET c = cabinet(0.55f, 0.40f, 0.22f, 1);
    cabinetBox<T, k> box;
    box.setup(rate, &c);
    qwxcGenfilter<T, k> lp, hp, peaks[3];
    lp.setupLP(T(rate), T(3000), T(1));
    hp.setupHP(T(rate), T(3000), T(0.7f));
    const float freqs[3] = {412.5f, 300.0f, 750.0f};
    for (int i = 0; i < 3; ++i) peaks[i].setupEQ(T(rate), T(freqs[i]), T(6), T(0.5f));
    const int delays[] = {58, 54, 56, 77, 78};
    double worst = 0;
    for (int n = 0; n < 600; ++n) {
        const T x = n == 0 ? T(1) : T(0);
        // Counts the paths whose delay ends at this sample. The five delays differ, so it is 0 or
        // 1: at n = 54 the high-pass gets 1 and the low-pass 0. Both filters still run on every
        // sample, because their tails make up the rest of the response.
        int arriving = 0;
        for (int d : delays) arriving += d == n;
        T want = lp.inline_process_1st_denorm(x, 0) + T(0.05) * hp.inline_process_1st_denorm(T(arriving), 0);
        for (auto& p : peaks) want = p.inline_process_2nd_denorm(want, 0);
        worst = std::max(worst, std::fabs(double(box.process(x, 0) - want)));
        // Channel 1 is fed zeros between the samples of channel 0, so state shared by the two
        // channels would show at once as a value other than 0.
        EXPECT_EQ(box.process(T(0), 1), T(0)) << "channel 1 stays silent";
    }
    EXPECT_LT(worst, k ? 1e-12 : 1e-6);
    // A constant settles to itself: the high-pass blocks the reflections' part.
    cabinetBox<T, k> dc;
    // A fresh box is used, so no tail of the impulse is left in it. The 20000 samples are about
    // 0.45 s, long after the last reflection, and a peak filter has a gain of 1 at 0 Hz.
    dc.setup(rate, &c);
    T y = 0;
    for (int n = 0; n < 20000; ++n) y = dc.process(T(0.3), 0);
    EXPECT_NEAR(double(y), 0.3, 1e-4);
}

TEST(CabinetBox, ReflectionsArriveAtTheirDelays) {
    impulseThroughTheBox<float, 0>();
    impulseThroughTheBox<double, 1>();
}

// ---- Microphone.

TEST(Miking, PathsAtEachPlacement) {
    // The delays fit two microphones 0.11 m to either side of the offset, with sound at 330 m/s
    // and the fraction cut off. At distance 0.01 and offset 0 both are sqrt(0.01^2 + 0.11^2) =
    // 0.1105 m away, which is 14.8 samples at 44.1 kHz, so 14. At offset 0.11 the first sits
    // straight before the cone: 1.3 samples, so 1. The weights go with 1 / delay and add up to 1:
    // delays 29 and 20 give 20 / 49 = 0.4082 and 29 / 49 = 0.5918.
    const struct {
        const char* what;
        float rate;
        CABINETBOX_SET cab;
        MIKING_SET mic;
        std::vector<int> delays[2];
        std::vector<float> weights[2];
    } cases[] = {
        {"defaults", 44100, cabinet(0.55f, 0.40f, 0.22f, 1), placement(0.15f, 0.05f, 0, 1), {{21}, {29}}, {{1}, {1}}},
        {"defaults at 48 kHz", 48000, cabinet(0.55f, 0.40f, 0.22f, 1), placement(0.15f, 0.05f, 0, 1),
         {{23}, {31}}, {{1}, {1}}},
        {"two speakers", 44100, cabinet(0.55f, 0.40f, 0.22f, 2), placement(0.15f, 0.05f, 0, 1),
         {{29, 20}, {21, 40}}, {{0.4082f, 0.5918f}, {0.6557f, 0.3443f}}},
        {"four speakers", 44100, cabinet(0.76f, 0.76f, 0.3f, 4), placement(0.15f, 0.05f, 0, 1),
         {{46, 36, 46, 36}, {32, 56, 32, 56}}, {{0.2195f, 0.2805f, 0.2195f, 0.2805f}, {}}},
        // A distance of 0 (and below) is held to the page's 1 cm.
        {"on the cone", 44100, cabinet(0.55f, 0.40f, 0.22f, 1), placement(0.0f, 0.11f, 0, 1), {{1}, {29}}, {{1}, {1}}},
        {"distance -5", 44100, cabinet(0.55f, 0.40f, 0.22f, 1), placement(-5.0f, 0.0f, 0, 1), {{14}, {14}}, {{1}, {1}}},
    };
    // The row is copied, so setup() gets pointers to records that are not const and the table
    // itself stays as written.
    for (auto t : cases) {
        SCOPED_TRACE(t.what);
        miking<float, 0> m;
        m.setup(t.rate, &t.mic, &t.cab);
        EXPECT_FALSE(m.micOff);
        for (int c = 0; c < 2; ++c) {
            ASSERT_EQ(m.speakerCount, int(t.delays[c].size()));
            for (size_t j = 0; j < t.delays[c].size(); ++j) {
                EXPECT_EQ(m.paths[j][c].length, t.delays[c][j]) << "channel " << c << " speaker " << j;
                // An empty list means the weights of that channel are not compared, as for the
                // second channel of the four speakers; its delays still are.
                if (!t.weights[c].empty()) {
                    EXPECT_NEAR(m.pathGain[j][c], t.weights[c][j], 1e-4);
                }
            }
            // Slots beyond the speakers in use must have length 0, so nothing of a larger set-up
            // counts there.
            for (int j = m.speakerCount; j < 8; ++j) EXPECT_EQ(m.paths[j][c].length, 0);
        }
    }
    // Off the cone's centre along the height, both microphones move towards the upper speakers.
    CABINETBOX_SET four = cabinet(0.76f, 0.76f, 0.3f, 4);
    // An angle of pi / 2 turns the offset of 0.05 from the width to the height. Paths 0 and 1
    // belong to the upper speakers, 2 and 3 to the lower ones. The sums of the pairs are compared,
    // since within a pair one speaker can be nearer than the other.
    MIKING_SET up = placement(0.15f, 0.05f, float(M_PI / 2), 1);
    miking<float, 0> m;
    m.setup(44100, &up, &four);
    for (int c = 0; c < 2; ++c) EXPECT_LT(m.paths[0][c].length + m.paths[1][c].length,
                                          m.paths[2][c].length + m.paths[3][c].length);
}

// Each model's sections against its table row; a model outside the list keeps the
// sections of the last; a one-section model runs only that one; off passes through.
template <typename T, int k>
void microphoneModels() {
    CABINETBOX_SET c = cabinet(0.55f, 0.40f, 0.22f, 1);
    for (int model = 0; model < MIKING_MODEL_COUNT; ++model) {
        MIKING_SET p = placement(0.15f, 0.05f, 0, model);
        miking<T, k> m;
        m.setup(44100, &p, &c);
        // The table row is the expectation itself, so this checks how setup() carries a row into
        // the filters of both channels, not whether the numbers in the row are right.
        const MIKING_MODEL& row = mikingModels[model];
        ASSERT_EQ(m.stageCount, row.stageCount) << row.name;
        for (int s = 0; s < row.stageCount; ++s)
            for (int ch = 0; ch < 2; ++ch) {
                EXPECT_EQ(m.stages[s][ch].type, row.stages[s].type) << row.name;
                EXPECT_FLOAT_EQ(float(m.stages[s][ch].freq), row.stages[s].freq) << row.name;
                EXPECT_FLOAT_EQ(float(m.stages[s][ch].Q), row.stages[s].q) << row.name;
                // The gain of a high-pass section is not compared; type, frequency and Q describe
                // it fully.
                if (row.stages[s].type != GENFILTER_HP) {
                    EXPECT_FLOAT_EQ(float(m.stages[s][ch].dB), row.stages[s].dB) << row.name;
                }
            }
        // The cone shelf follows the placement and not the model: the same offset of 0.05 gives
        // -0.15 dB for each row.
        EXPECT_NEAR(double(m.coneShelf.dB), -0.15, 1e-6);
    }
    // A preset picks a microphone by its index, so a row inserted or moved would change the sound
    // of stored presets. The two names pin the order near the start and at index 19.
    EXPECT_STREQ(mikingModels[1].name, "MDX421 U");
    EXPECT_STREQ(mikingModels[19].name, "X414 Cardioid 150 Hz cut");

    miking<T, k> m;
    MIKING_SET p = placement(0.15f, 0.05f, 0, 42);
    m.setup(44100, &p, &c);
    EXPECT_EQ(m.stageCount, 0) << "a first set-up with a model outside the list runs no section";
    // Model 1 is set again in each round, so the sections that must survive are known: two, the
    // first a high shelf. The values 20 and -1 lie just outside either end of the list.
    for (int bad : {20, -1}) {
        p.micModel = 1;
        m.setup(44100, &p, &c);
        p.micModel = bad;
        m.setup(44100, &p, &c);
        EXPECT_EQ(m.stageCount, 2) << bad;
        EXPECT_EQ(m.stages[0][0].type, GENFILTER_HS) << bad;
    }
    p.micModel = 19;
    m.setup(44100, &p, &c);
    // The same object ran model 19 just before, so the count has to come from the new row and not
    // from what is still in the sections.
    p.micModel = 13;  // one section
    m.setup(44100, &p, &c);
    EXPECT_EQ(m.stageCount, 1);

    p.micOn = 0;
    m.setup(44100, &p, &c);
    EXPECT_TRUE(m.micOff);
    // Compared for equality and not for nearness: with the microphone off the sample must come
    // through with no arithmetic on it, in float as in double.
    for (float x : {0.25f, -0.5f, 1e-3f}) EXPECT_EQ(m.process(x, 0), x);
}

TEST(Miking, ModelsOffAndRefused) {
    microphoneModels<float, 0>();
    microphoneModels<double, 1>();
}

// ---- Hostile records: sizes, distances and counts the pages never offer.

TEST(SpeakerStages, HostileRecordsAreHeldToThePages) {
    // Sizes are held between 0.1 and 2.0, and one that is not finite becomes 0.5; 1e30 is finite
    // and so becomes 2.0. Of the odd counts, 3 runs as 2, 7 as 4, and 99 and -2 as 1. The expected
    // box comes from the plain record in the last column.
    const struct {
        const char* what;
        CABINETBOX_SET cab;
        MIKING_SET mic;
        int speakers;
        CABINETBOX_SET same;  // the record it behaves like
    } cases[] = {
        {"height 1e9 m", cabinet(1e9f, 0.4f, 0.22f, 1), placement(0.15f, 0.05f, 0, 1), 1, cabinet(2.0f, 0.4f, 0.22f, 1)},
        {"everything huge", cabinet(1e30f, 1e30f, 1e30f, 4), placement(1e30f, 1e30f, 1e30f, 1), 4,
         cabinet(2.0f, 2.0f, 2.0f, 4)},
        {"negative sizes", cabinet(-3.0f, -1.0f, -0.2f, 1), placement(-5.0f, -1.0f, -7.0f, 1), 1,
         cabinet(0.1f, 0.1f, 0.1f, 1)},
        {"NaN", cabinet(std::nanf(""), INFINITY, 0.22f, 1), placement(std::nanf(""), 0.05f, 0, 1), 1,
         cabinet(0.5f, 0.5f, 0.22f, 1)},
        {"3 speakers", cabinet(0.55f, 0.4f, 0.22f, 3), placement(0.15f, 0.05f, 0, 1), 2, cabinet(0.55f, 0.4f, 0.22f, 2)},
        {"7 speakers", cabinet(0.55f, 0.4f, 0.22f, 7), placement(0.15f, 0.05f, 0, 1), 4, cabinet(0.55f, 0.4f, 0.22f, 4)},
        {"99 speakers", cabinet(0.55f, 0.4f, 0.22f, 99), placement(0.15f, 0.05f, 0, 1), 1,
         cabinet(0.55f, 0.4f, 0.22f, 1)},
        {"-2 speakers", cabinet(0.55f, 0.4f, 0.22f, -2), placement(0.15f, 0.05f, 0, 1), 1,
         cabinet(0.55f, 0.4f, 0.22f, 1)},
        {"microphone 42", cabinet(0.55f, 0.4f, 0.22f, 1), placement(0.15f, 0.05f, 0, 42), 1,
         cabinet(0.55f, 0.4f, 0.22f, 1)},
    };
    for (auto t : cases) {
        SCOPED_TRACE(t.what);
        // The high rate strains the delay lines: a depth of 2 m is a way of 4 m, or 4 / 330 *
        // 768000 = about 9309 samples before any limit is applied.
        for (float rate : {44100.0f, 768000.0f}) {
            cabinetBox<float, 0> box, reference;
            box.setup(rate, &t.cab);
            reference.setup(rate, &t.same);
            miking<float, 0> mic;
            mic.setup(rate, &t.mic, &t.cab);
            EXPECT_EQ(mic.speakerCount, t.speakers);
            for (int c = 0; c < 2; ++c) {
                for (int p = 0; p < 5; ++p) {
                    EXPECT_EQ(box.reflections[c][p].length, reference.reflections[c][p].length);
                    EXPECT_LE(box.reflections[c][p].length, CABINET_MAX_DELAY);
                }
                for (int j = 0; j < 8; ++j) EXPECT_LE(mic.paths[j][c].length, CABINET_MAX_DELAY);
            }
            double worst = 0;
            for (int n = 0; n < 4000; ++n) {
                const float x = float(std::sin(n * 0.05));
                const float y = mic.process(float(box.process(x, 0)), 0);
                // Has to come before the maximum is taken. std::max(worst, y) keeps worst when y
                // is NaN, so the bound after the loop would not notice it.
                ASSERT_TRUE(std::isfinite(y)) << n;
                worst = std::max(worst, double(std::fabs(y)));
            }
            EXPECT_LT(worst, 10.0);
        }
    }
}

// ---- Speaker-model files.

// While alive, the resource folder is a scratch folder with speakers/ in it.
struct ResourceFolder {
    // The old folder is saved in the initialiser list, before the body overwrites the global. The
    // scratch folder is a member too, so it exists by the time the body asks for its path.
    ResourceFolder() : old(g_resourceDirectory) {
        g_resourceDirectory = wxString::FromUTF8(dir.path().c_str());
        ::mkdir(dir.file("speakers").c_str(), 0755);
    }
    // The body of a destructor runs before the members are destroyed, so the global is back on the
    // old folder before the scratch folder goes. It also runs when a failed ASSERT leaves the test
    // early.
    ~ResourceFolder() { g_resourceDirectory = old; }
    std::string file(int model) const { return dir.file("speakers/model_" + std::to_string(model) + ".eq8"); }
    vlxtest::TempDir dir{false};
    wxString old;
};

std::vector<unsigned char> bytesOf(const void* p, size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    return std::vector<unsigned char>(b, b + n);
}

// An older file: bands with some words that are not 2006.
SPEAKER_MODEL_FILE_V1 olderFile() {
    // The record is written and compared as raw bytes, so it is zeroed first to leave no undefined
    // ones. Its size is 4 + 32 + 32 + 8 * 20 = 228 bytes.
    SPEAKER_MODEL_FILE_V1 f;
    std::memset(static_cast<void*>(&f), 0, sizeof f);
    f.head = 77;
    const int types[8] = {5, 1, 1, 1, 2, 3, 4, 1};
    for (int i = 0; i < 8; ++i) {
        f.bandOn[i] = i == 7 ? 1 : 2006;        // an enable word of 1 leaves the band off
        f.bandSecondOrder[i] = i == 3 ? 1 : 2006;  // an order word of 1 runs the first order
        // Frequency, gain and Q differ from band to band, so bands that change places in the
        // conversion are noticed. Band 0 gets 100 Hz and -3 dB, band 7 gets 800 Hz and 4 dB.
        f.band[i].freq = 100.0f * float(i + 1);
        f.band[i].dB = float(i) - 3.0f;
        f.band[i].Q = 0.7f + 0.1f * float(i);
        f.band[i].gainDB = 0.0f;
        f.band[i].type = types[i];
    }
    return f;
}

// The response of the bands alone: the model with the file against the model with
// every band off, both with a linear break-up stage and no microphone.
template <typename T, int k>
std::vector<double> impulseResponse(int model, float rate, int n) {
    speaker_model<T, k> m;
    SPEAKER_DIST_SET linear;
    CABINETBOX_SET cab = cabinet(0.55f, 0.40f, 0.22f, 1);
    MIKING_SET off = placement(0.15f, 0.05f, 0, 1, 0);
    m.loadSpeakerModelFromDisk(rate, model, false);
    m.box.setup(rate, &cab);
    m.mic.setup(rate, &off, &cab);
    m.dist.setupA(T(rate), &linear);
    m.dist.setupB(T(rate), &linear);
    std::vector<double> h(static_cast<size_t>(n));
    // The impulse is 1e-3 high and the output is multiplied by 1e3, which gives the response to a
    // unit impulse as long as the chain is linear.
    for (int i = 0; i < n; ++i) h[size_t(i)] = m.process(i == 0 ? 1e-3f : 0.0f, 0) * 1e3;
    return h;
}

vlxtest::cplx dft(const std::vector<double>& h, double f, double fs) {
    vlxtest::cplx acc = 0.0;
    const double w = 2.0 * vlxtest::kPi * f / fs;
    // A direct sum and not an FFT, so f may be any frequency and need not fall on a bin. The
    // response must have died away within h, as what follows its end is left out.
    for (size_t n = 0; n < h.size(); ++n) acc += h[n] * std::polar(1.0, -w * double(n));
    return acc;
}

template <typename T, int k>
void bandsOfTheShippedFiles() {
    const vlxspeaker::ShippedData shipped;
    const float rate = 44100;
    const int n = 1 << 15;
    // Model 0 is the reference without bands. For model 0 itself the ratio below is exactly 1, so
    // that round checks that the bands in its own file multiply to 0 dB.
    const std::vector<double> flat = impulseResponse<T, k>(0, rate, n);
    for (int model = 0; model <= 8; ++model) {
        SCOPED_TRACE(model);
        speaker_model<T, k> probe;
        vlxtest::LogRecorder log;
        // The probe loads with reporting on, to show that a good file posts no box;
        // impulseResponse() loads with it off and does not look at the result.
        ASSERT_TRUE(probe.loadSpeakerModelFromDisk(rate, model));
        EXPECT_EQ(log.boxes(), 0);
        const std::vector<unsigned char> bytes = vlxtest::readBytes(VLX_SOURCE_DIR "/data/speakers/model_" +
                                                                    std::to_string(model) + ".eq8");
        ASSERT_EQ(bytes.size(), sizeof(SPEAKER_MODEL_FILE));
        SPEAKER_MODEL_FILE file;
        std::memcpy(static_cast<void*>(&file), bytes.data(), sizeof file);
        const std::vector<double> h = model ? impulseResponse<T, k>(model, rate, n) : flat;
        for (double f : {120.0, 250.0, 500.0, 1000.0, 2000.0, 3000.0, 4000.0, 6000.0}) {
            vlxtest::cplx want = 1.0;
            // The enabled bands run in series, so their complex responses multiply. With none
            // enabled the product stays 1, which is 0 dB.
            for (int i = 0; i < 8; ++i) {
                if (!file.bandOn[i]) continue;
                qwxcGenfilter<double, 1> b;
                GENFILTER_SET rec;
                std::memcpy(static_cast<void*>(&rec), &file.band[i], sizeof rec);
                // The record holds no sample rate, so the rate has to be in place before set()
                // works out the coefficients read below.
                b.samplerate = rate;
                b.set(&rec);
                want *= vlxtest::biquadResponse(b.nb0, b.nb1, b.nb2, b.na1, b.na2, f, rate);
            }
            // Box, fixed filters and break-up stage are alike in both responses, so the division
            // cancels them and leaves the bands.
            const double got = std::abs(dft(h, f, rate) / dft(flat, f, rate));
            EXPECT_NEAR(vlxtest::toDb(got), vlxtest::toDb(std::abs(want)), 0.05) << f << " Hz";
        }
    }
}

TEST(SpeakerModel, ResponsesFollowTheFilesBands) {
    bandsOfTheShippedFiles<float, 0>();
    bandsOfTheShippedFiles<double, 1>();
}

// The two precisions give the same sound within single precision.
TEST(SpeakerModel, FloatAndDoubleAgree) {
    const vlxspeaker::ShippedData shipped;
    speaker_model<float, 0> f;
    speaker_model<double, 1> d;
    CABINETBOX_SET cab = cabinet(0.55f, 0.40f, 0.22f, 2);
    MIKING_SET mic = placement(0.15f, 0.05f, 0.3f, 7);
    SPEAKER_DIST_SET dist;
    dist.stressA = 1.2f;
    dist.stressB = 2.4f;
    for (float rate : {48000.0f}) {
        ASSERT_TRUE(f.loadSpeakerModelFromDisk(rate, 4));
        ASSERT_TRUE(d.loadSpeakerModelFromDisk(rate, 4));
        f.box.setup(rate, &cab), d.box.setup(rate, &cab);
        f.mic.setup(rate, &mic, &cab), d.mic.setup(rate, &mic, &cab);
        f.dist.setupA(rate, &dist), d.dist.setupA(rate, &dist);
        f.dist.setupB(rate, &dist), d.dist.setupB(rate, &dist);
        double worst = 0, level = 0;
        for (int i = 0; i < 48000; ++i) {
            // The input is rounded to float once and given to both models, so they differ by their
            // own arithmetic alone. It stays below 0.05 * 1.5 = 0.075.
            const float x = 0.05f * float(std::sin(2 * M_PI * 110 * i / rate) + 0.5 * std::sin(2 * M_PI * 1730 * i / rate));
            for (int c = 0; c < 2; ++c) {
                const float a = f.process(x, c), b = d.process(x, c);
                worst = std::max(worst, double(std::fabs(a - b)));
                level = std::max(level, double(std::fabs(b)));
            }
        }
        // Without a lower bound on the level, two silent models would agree as well.
        EXPECT_GT(level, 1e-3);
        EXPECT_LT(worst, 1e-3 * level);
    }
}

// An older file is used, then rewritten in the current layout through a temporary
// file; the next load reads it without writing.
TEST(SpeakerModel, OlderFilesAreConverted) {
    ResourceFolder folder;
    const SPEAKER_MODEL_FILE_V1 old = olderFile();
    ASSERT_TRUE(vlxtest::writeBytes(folder.file(3), bytesOf(&old, sizeof old)));
    speaker_model<float, 0> m;
    ASSERT_TRUE(m.loadSpeakerModelFromDisk(44100, 3));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(m.bandOn[i], i != 7) << i;
        EXPECT_EQ(m.bandSecondOrder[i], i != 3) << i;
        EXPECT_FLOAT_EQ(m.band[i].freq, 100.0f * float(i + 1));
    }
    const std::vector<unsigned char> now = vlxtest::readBytes(folder.file(3));
    // The current layout is 384 bytes: 8 for the head, 64 for the two switches of each band, 8 *
    // 36 for the bands and 24 reserved.
    ASSERT_EQ(now.size(), 384u);
    SPEAKER_MODEL_FILE f;
    std::memcpy(static_cast<void*>(&f), now.data(), sizeof f);
    // The head is written anew: the 77 of the older file is not carried over.
    EXPECT_EQ(int(f.head[0]), 2006);
    EXPECT_EQ(int(f.head[1]), 2006);
    EXPECT_EQ(f.bandOn[7].stored(), 0);
    EXPECT_EQ(f.bandSecondOrder[3].stored(), 0);
    EXPECT_EQ(f.bandOn[0].stored(), 2006);
    for (int i = 0; i < 8; ++i) {
        // The first 20 bytes are the five fields an older band has; the current band adds four
        // reserved words, which must be zero.
        EXPECT_EQ(std::memcmp(&f.band[i], &old.band[i], 20), 0) << i;
        for (int w = 0; w < 4; ++w) EXPECT_EQ(int(f.band[i].reserved[w]), 0);
    }
    for (int w = 0; w < 6; ++w) EXPECT_EQ(int(f.reserved[w]), 0);
    wxArrayString left;
    // Hidden files are listed too, so a temporary file whose name begins with a dot would be
    // counted.
    wxDir::GetAllFiles(folder.dir.file("speakers"), &left, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    EXPECT_EQ(left.size(), 1u) << "no temporary file is left";

    // Read again: the same bands, the file untouched.
    speaker_model<float, 0> again;
    ASSERT_TRUE(again.loadSpeakerModelFromDisk(44100, 3));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(again.bandOn[i], m.bandOn[i]);
        // Both models work from the same band values at the same rate, so the coefficients must be
        // equal to the last bit.
        EXPECT_EQ(again.band[i].nb0, m.band[i].nb0);
        EXPECT_EQ(again.band[i].na1, m.band[i].na1);
    }
    EXPECT_EQ(vlxtest::readBytes(folder.file(3)), now);
}

// A folder that takes no more bytes: the old file stays as it was, its bands are
// used, and the failure is logged once however often the file is loaded.
TEST(SpeakerModel, AFailedConversionKeepsTheOldFile) {
    ResourceFolder folder;
    const SPEAKER_MODEL_FILE_V1 old = olderFile();
    const std::vector<unsigned char> bytes = bytesOf(&old, sizeof old);
    ASSERT_TRUE(vlxtest::writeBytes(folder.file(5), bytes));
    const std::string path = folder.file(5);
    // 300 lies between the two layouts: the older file of 228 bytes fits, the new one of 384
    // cannot be written whole.
    const bool kept = vlxtest::underFileSizeLimit(300, [&]() {
        vlxtest::LogRecorder log;
        for (int round = 0; round < 3; ++round) {
            // A new model in each round, so the single log line cannot depend on something the
            // model object remembers.
            speaker_model<float, 0> m;
            if (!m.loadSpeakerModelFromDisk(44100, 5) || !m.bandOn[0]) return false;
        }
        return log.countAny("could not be rewritten") == 1 && log.boxes() == 0;
    });
    EXPECT_TRUE(kept);
    EXPECT_EQ(vlxtest::readBytes(path), bytes);
    wxArrayString left;
    wxDir::GetAllFiles(folder.dir.file("speakers"), &left, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    EXPECT_EQ(left.size(), 1u);
}

// A folder that cannot be written: a read-only file system where this user may
// mount one, else a folder without write permission.
TEST(SpeakerModel, AReadOnlyFolderKeepsTheOldFile) {
    const SPEAKER_MODEL_FILE_V1 old = olderFile();
    const std::vector<unsigned char> bytes = bytesOf(&old, sizeof old);
    vlxtest::SmallTmpfs fs("64k");
    ResourceFolder scratch;
    const std::string root = fs.mounted() ? fs.path() : scratch.dir.path();
    // This is already the scratch folder set by ResourceFolder. It is put back further down, and
    // the destructor of scratch then restores the folder from before the test.
    const wxString previous = g_resourceDirectory;
    g_resourceDirectory = wxString::FromUTF8(root.c_str());
    // On the mounted file system the folder has yet to be made. In the scratch folder it exists,
    // and the failing mkdir changes nothing.
    const std::string speakers = root + "/speakers";
    ::mkdir(speakers.c_str(), 0755);
    const std::string file = speakers + "/model_6.eq8";
    // The file has to be in place before the folder is closed to writing.
    ASSERT_TRUE(vlxtest::writeBytes(file, bytes));
    if (fs.mounted())
        ASSERT_EQ(std::system(("mount -o remount,ro '" + root + "'").c_str()), 0);
    else
        ASSERT_EQ(::chmod(speakers.c_str(), 0555), 0);
    // Asked while the folder is still closed. A superuser passes the permission bits of 0555, and
    // then the test has nothing to show and is skipped.
    const bool writable = ::access(speakers.c_str(), W_OK) == 0;
    speaker_model<float, 0> m;
    // The result is kept and checked later, so that a failure cannot leave the folder closed when
    // the scratch data is to be removed.
    const bool loaded = m.loadSpeakerModelFromDisk(44100, 6);
    if (fs.mounted())
        std::system(("mount -o remount,rw '" + root + "'").c_str());
    else
        ::chmod(speakers.c_str(), 0755);
    g_resourceDirectory = previous;
    if (writable) GTEST_SKIP() << "this user writes into read-only folders and may not mount";
    EXPECT_TRUE(loaded);
    EXPECT_EQ(vlxtest::readBytes(file), bytes);
}

// Missing files, files of another length: a box posted (not shown), a log line,
// every band off while the fixed filters still act. Model 0 loads like any other.
TEST(SpeakerModel, UnusableFilesSwitchTheBandsOff) {
    ResourceFolder folder;
    const SPEAKER_MODEL_FILE good = SPEAKER_MODEL_FILE();
    ASSERT_TRUE(vlxtest::writeBytes(folder.file(0), bytesOf(&good, sizeof good)));
    // An empty file, and one byte either side of both valid sizes, 228 and 384: the length must
    // match exactly.
    for (size_t size : {size_t(0), size_t(227), size_t(229), size_t(383), size_t(385)}) {
        ASSERT_TRUE(vlxtest::writeBytes(folder.file(1), std::vector<unsigned char>(size, 0x7f)));
        SCOPED_TRACE(size);
        speaker_model<float, 0> m;
        // The bands are switched on by hand first, so finding them off proves that the failed load
        // did it.
        for (bool& b : m.bandOn) b = true;
        vlxtest::LogRecorder log;
        EXPECT_FALSE(m.loadSpeakerModelFromDisk(16000, 1));
        for (bool b : m.bandOn) EXPECT_FALSE(b);
        EXPECT_EQ(log.boxes(), 1);
        EXPECT_EQ(log.countAny("Could not load speaker model 1."), 1);
        EXPECT_NEAR(double(m.highCut.freq), 7840.0, 1e-2) << "the high cut at 0.49 of 16 kHz";
        EXPECT_EQ(vlxtest::readBytes(folder.file(1)).size(), size) << "nothing is written";
    }
    speaker_model<float, 0> missing;
    vlxtest::LogRecorder log;
    EXPECT_FALSE(missing.loadSpeakerModelFromDisk(44100, 9));
    // The last argument silences the box alone; the log line still comes, hence one box and two
    // lines.
    EXPECT_FALSE(missing.loadSpeakerModelFromDisk(44100, 9, false));
    EXPECT_EQ(log.boxes(), 1) << "a load told not to report shows nothing";
    EXPECT_EQ(log.countAny("Could not load speaker model 9."), 2);
    speaker_model<float, 0> none;
    EXPECT_TRUE(none.loadSpeakerModelFromDisk(44100, 0));
    // At 44.1 kHz the limit of 0.49 * 44100 = 21609 Hz lies above 10 kHz, so the high cut keeps
    // its own frequency here.
    EXPECT_FLOAT_EQ(none.highCut.freq, 10000.0f);
    EXPECT_FLOAT_EQ(none.lowShelf.freq, 230.0f);
}

}  // namespace
