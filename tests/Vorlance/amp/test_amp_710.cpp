// amp_07 .. amp_10: record images, parameters and what they derive, amp_07's
// voicing matrix against its table, amp_08's channels and switches, amp_09's
// tremolo and channel mix, amp_10's diode levels, and the tweak lists.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Vorlance/amp/amp_07.h"
#include "Vorlance/amp/amp_08.h"
#include "Vorlance/amp/amp_09.h"
#include "Vorlance/amp/amp_10.h"
#include "tests/Vorlance/PageDragSupport.h"
#include "tests/Vorlance/amp/AmpTestSupport.h"

using namespace amptest;
using namespace vlxmod;

namespace {

// One module of kind M in the engine of (T, k) at a host rate.
template <template <typename, int> class M, typename E>
struct Rig {
    using T = typename E::Sample;
    static constexpr int k = E::quality;
    // The module is constructed but not prepared, so a test may load a record or set knobs first.
    // owner is declared ahead of m because m is built on the address of its engine and must be
    // destroyed before it.
    explicit Rig(float rate = 48000) : owner(rate), m(&owner.engine) { m.postCtor(); }
    float read(int id) {
        float v = -1;
        EXPECT_EQ(m.paramFromCore(id, v), 1) << id;
        return v;
    }
    bool readBool(int id) {
        bool b = false;
        EXPECT_EQ(m.paramFromCore(id, b), 1) << id;
        return b;
    }
    std::vector<double> play(const std::vector<double>& in, int channels = 1) { return render(m, in, 256, channels); }
    // A preparation from the record as it now stands (prepare alone keeps a prepared module).
    void reprepare() {
        m.unprepare();
        m.prepare();
    }
    Owner<T, k> owner;
    M<T, k> m;
};

// The module, at every block length, against step run sample by sample on a module
// prepared alike: the chunked chain gives the per-sample chain's bits.
template <template <typename, int> class M, typename E, typename Prepare, typename Step>
void expectChunksGiveSteps(const std::vector<double>& in, const Prepare& prepared, const Step& step,
                           const std::string& what) {
    using T = typename E::Sample;
    Rig<M, E> ref;
    prepared(ref);
    std::vector<T> want(in.size());
    for (size_t n = 0; n < in.size(); ++n) want[n] = step(ref.m, T(in[n]));
    expectEveryBlockGives<T>(
        want,
        [&](int block) {
            // A fresh module for each block length: filter, tube and supply state left from the
            // run before would make the outputs differ for reasons unrelated to the block.
            Rig<M, E> r;
            prepared(r);
            return render(r.m, in, block);
        },
        what);
}

// Every reserved word and every byte no default names set to 0xA5: a reset
// writes the defaults and leaves those bytes alone.
template <typename Module>
void reservedWordsSurviveAReset(Module& m, const std::vector<std::pair<int, int>>& reserved) {
    // The pairs are half-open byte ranges from the start of the record, so {2532, 2660} covers 128
    // bytes and leaves byte 2660 out. The fill is not zero, which exposes a reset that clears the
    // whole record. It stays in the module afterwards, so an image of the fresh record has to be
    // taken before this call.
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&m.preset);
    for (const auto& [from, to] : reserved) std::memset(bytes + from, 0xA5, size_t(to - from));
    m.OnSetPreset(nullptr, 0);
    for (const auto& [from, to] : reserved)
        for (int i = from; i < to; ++i) EXPECT_EQ(bytes[i], 0xA5) << "byte " << i;
}

// Takes the start of each tube record whose word at 36 must become dip. A changed word is mapped
// back to its record by subtracting 36: with a record at 8 the word at 44 may change. The module
// must still be unprepared, since prepare would keep a prepared one as it is. The first image is
// taken here, so bytes that an earlier step altered don't count as changes.
template <typename Module>
void dipsAfterPreparation(Module& m, const std::vector<int>& tubeOffsets, float dip) {
    const std::vector<unsigned char> before = recordBytes(m);
    m.prepare();
    const std::vector<unsigned char> after = recordBytes(m);
    for (int at : differingWords(before, after))
        EXPECT_NE(std::find(tubeOffsets.begin(), tubeOffsets.end(), at - 36), tubeOffsets.end()) << at;
    for (int at : tubeOffsets) EXPECT_FLOAT_EQ(f32(after, at + 36), dip) << at;
}

// Labels, columns and records of a tweak list, in order.
struct Item {
    int type;
    // Null leaves the label unchecked.
    const char* label;
    // 0 leaves the column unchecked.
    int column;
    // Compared even when null, so a row that must edit nothing cannot slip by with a record
    // attached.
    const void* record;
};

template <typename Module>
void expectItems(Module& m, const std::vector<Item>& want) {
    tweakModuleDialog d;
    d.currentColumn = 1;
    EXPECT_EQ(m.setupTweakableList(&d), 1);
    // ASSERT rather than EXPECT, because the loop indexes the list up to want.size() and would
    // read past the end of a shorter one.
    ASSERT_EQ(d.tweakList.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const TWEAK_PARAM& got = d.tweakList[i];
        EXPECT_EQ(got.type, want[i].type) << i;
        if (want[i].label) {
            EXPECT_STREQ(got.label ? got.label : "", want[i].label) << i;
        }
        if (want[i].column) {
            EXPECT_EQ(got.column, want[i].column) << i;
        }
        EXPECT_EQ(got.record, want[i].record) << i;
    }
}

// Gains in these tests are exp(x / 8.656), so 8.656 units are a factor of e and 12 units give 4.0.
// 20 / ln 10 is 8.686, so an expected value worked out with pow(10, x / 20) would miss the tight
// tolerances: it gives 3.98 for 12.
const double kDbStep = 8.656;

// ======================================================================= amp_07

template <typename E>
class Amp07 : public testing::Test {
public:
    Rig<amp_07, E> rig;
};
TYPED_TEST_SUITE(Amp07, Engines);

TYPED_TEST(Amp07, FreshRecordResetAndPreparation) {
    auto& m = this->rig.m;
    const std::vector<unsigned char> b = recordBytes(m);
    ASSERT_EQ(b.size(), 2660u);
    expectFields(b, {
        {0, 'f', 5}, {4, 'f', 5},
        {8 + 40, 'f', 402}, {8 + 96, 'f', 220}, {8 + 88, 'f', 1.8}, {8 + 92, 'f', 1}, {8 + 112, 'f', 1},
        {8 + 24, 'f', 6}, {8 + 76, 'f', 1.1},
        {188 + 40, 'f', 402}, {188 + 84, 'f', 0}, {188 + 124, 'i', 2006},
        {368 + 40, 'f', 406}, {368 + 92, 'f', 1.65}, {368 + 112, 'f', 555}, {368 + 24, 'f', 45}, {368 + 76, 'f', 1.2},
        {548 + 112, 'f', 470}, {548 + 24, 'f', 5}, {548 + 124, 'i', 2006},
        {728 + 88, 'f', 39}, {728 + 112, 'f', 320}, {728 + 24, 'f', 25}, {728 + 72, 'f', 3}, {728 + 124, 'i', 2006},
        {908 + 40, 'f', 422}, {908 + 112, 'f', 220}, {908 + 24, 'f', 10},
        {1088 + 24, 'f', 1}, {1088 + 124, 'i', 2006},
        {1268, 'f', 7}, {1272, 'f', 7}, {1276, 'f', 7}, {1280, 'f', 5}, {1284, 'i', 5},
        {1416, 'f', 7}, {1428, 'f', 5}, {1432, 'i', 6},
        {1564, 'f', 5}, {1568, 'f', 5}, {1572, 'f', 7}, {1576, 'f', 7}, {1580, 'i', 2},
        {1584 + 96, 'f', 82}, {1584 + 88, 'f', 2.35}, {1584 + 72, 'f', 2}, {1584 + 24, 'f', 30},
        {1764 + 96, 'f', 90},
        {1944 + 0, 'i', 15}, {1944 + 40, 'f', 454}, {1944 + 96, 'f', 4}, {1944 + 56, 'f', 1}, {1944 + 60, 'i', 2},
        {2124, 'i', 3}, {2128, 'i', 0}, {2132, 'f', 0.04}, {2136, 'f', 0.0008}, {2140, 'f', 5}, {2144, 'i', 2006},
        {2148, 'f', 0.1},
        {2204, 'f', 0}, {2208, 'i', 5}, {2212, 'f', 10}, {2216, 'f', 12000}, {2284, 'f', 1}, {2288, 'f', 0.2},
    });
    expectZero(b, 2532, 2660);
    // The second range is what follows the five words of the tone-stack record at 1268, up to the
    // next one at 1416. The third is what follows the last default of the record at 2124, which
    // ends at 2152.
    reservedWordsSurviveAReset(m, {{2532, 2660}, {1268 + 20, 1268 + 148}, {2124 + 28, 2124 + 80}});
    dipsAfterPreparation(m, {8, 188, 368, 548, 728, 908, 1088, 1584, 1764, 1944}, 0.95f);
}

// The selections of every mode against the voicing table; any other integer
// selects none.
TYPED_TEST(Amp07, VoicingMatrixAgainstItsTable) {
    // Modes 0 to 2 select the Orange channel, 3 and 4 the Red one. The last three rows lie outside
    // the five buttons: just past the end, negative and very large, where a table indexed by the
    // raw mode would read foreign memory.
    const struct {
        int mode;
        bool orange, gainTubes, clean, feedback, redPresence;
    } table[] = {
        {0, true, true, false, true, false},   {1, true, false, true, true, false},
        {2, true, true, false, false, false},  {3, false, true, false, false, true},
        {4, false, true, false, true, true},   {5, false, false, false, false, false},
        {-1, false, false, false, false, false}, {1 << 30, false, false, false, false, false},
    };
    auto& m = this->rig.m;
    m.prepare();
    for (const auto& row : table) {
        m.applyConnectionMatrix(row.mode);
        const VlxVoicing& v = m.voicing;
        EXPECT_EQ(v.orangeChannel, row.orange) << row.mode;
        EXPECT_EQ(v.gainTubes, row.gainTubes) << row.mode;
        EXPECT_EQ(v.cleanVoicing, row.clean) << row.mode;
        EXPECT_EQ(v.feedbackOn, row.feedback) << row.mode;
        EXPECT_EQ(v.redPresence, row.redPresence) << row.mode;
    }
    // Presence: Orange 1 - 0.09^(p/10), clamped; Red a shelf from 2411 Hz, -10 dB to 1129 Hz, -4 dB.
    for (const auto& [p, c] : {std::pair<float, double>{0, 0}, {5, 0.7}, {10, 0.91}, {20, 0.91}, {-3, 0}})
        EXPECT_NEAR(m.orangePresenceCoefficient(p), c, 1e-6) << p;
    // The expected corner is proportional to 1 / (22 + 2.5 p) and the level is -10 + 0.6 p. For p
    // = 5 that is 2411.4 x 22 / 34.5 = 1537.7 Hz and -7 dB. Unlike the Orange coefficient, nothing
    // is clamped at 10: p = 20 goes on to 22 + 50 = 72, hence the factor 47 / 72, and to +2 dB.
    for (const auto& [p, hz, dB] : {std::tuple<float, double, double>{0, 2411.4, -10}, {5, 1537.7, -7},
                                    {10, 1128.8, -4}, {20, 1128.8 * 47 / 72.0, 2}}) {
        m.preset.presenceRed = p;
        m.applyConnectionMatrix(3);
        EXPECT_NEAR(double(m.redPresenceShelf.freq), hz, 0.2) << p;
        EXPECT_NEAR(double(m.redPresenceShelf.dB), dB, 1e-4) << p;
    }
}

// Each channel keeps its own knobs; the buttons and the read-back follow the mode.
TYPED_TEST(Amp07, ChannelsKeepTheirOwnKnobs) {
    auto& r = this->rig;
    auto& p = r.m.preset;
    r.m.prepare();
    const int knobs[] = {244, 245, 246, 106, 23, 247};
    // Per mode: what each knob set to 1 + mode writes, Orange fields for 0..2, Red for 3..4.
    for (int mode = 0; mode < 5; ++mode) {
        EXPECT_EQ(r.m.paramToCore(amp_07_voicingIds[mode], true), 1);
        EXPECT_EQ(int32_t(p.voicingMode), mode);
        // The six knobs get the same number, which differs from mode to mode, so a write that
        // lands in the other channel or a value left over from an earlier mode shows up.
        for (int id : knobs) r.m.paramToCore(id, float(1 + mode));
        const bool orange = mode < 3;
        const float v = float(1 + mode);
        EXPECT_EQ(float(orange ? p.tonestackOrange.bass : p.tonestackRed.bass), v) << mode;
        EXPECT_EQ(float(orange ? p.tonestackOrange.mid : p.tonestackRed.mid), v) << mode;
        EXPECT_EQ(float(orange ? p.tonestackOrange.treble : p.tonestackRed.treble), v) << mode;
        EXPECT_EQ(float(orange ? p.gain1Orange : p.gain1Red), v) << mode;
        EXPECT_EQ(float(orange ? p.driveOrange : p.driveRed), v) << mode;
        EXPECT_EQ(float(orange ? p.presenceOrange : p.presenceRed), v) << mode;
        for (int b = 0; b < 5; ++b) EXPECT_EQ(r.readBool(amp_07_voicingIds[b]), b == mode) << mode;
    }
    // Orange was last written in mode 2, Red in mode 4.
    r.m.paramToCore(180, true);
    for (int id : knobs) EXPECT_EQ(r.read(id), 3.0f) << id;
    r.m.paramToCore(198, true);
    for (int id : knobs) EXPECT_EQ(r.read(id), 5.0f) << id;
    // The running tone stacks hold a record of their own; both must have followed the knobs,
    // including the one not selected now.
    EXPECT_EQ(float(r.m.tonestackRed.record.bass), 5.0f);
    EXPECT_EQ(float(r.m.tonestackOrange.record.bass), 3.0f);
    // A released button changes nothing; pressing the pressed one neither.
    const std::vector<unsigned char> before = recordBytes(r.m);
    EXPECT_EQ(r.m.paramToCore(180, false), 1);
    EXPECT_EQ(r.m.paramToCore(198, true), 1);
    EXPECT_EQ(recordBytes(r.m), before);
    EXPECT_EQ(int32_t(p.voicingMode), 4);
    // Output adjust: offset 55.
    r.m.paramToCore(248, 55.0f);
    EXPECT_NEAR(double(r.m.outputGain), 1.0, 1e-6);
    r.m.paramToCore(28, 0.0f);
    EXPECT_NEAR(double(r.m.outputGain), std::exp(-55 / kDbStep), 1e-8);
    EXPECT_EQ(r.m.paramToCore(2, NAN), 1);
    EXPECT_EQ(r.read(245), 0.5f);
}

TYPED_TEST(Amp07, StoredModeOutsideTheButtonsShowsNonePressed) {
    auto& r = this->rig;
    // The mode is edited in a copy of the record image and loaded through OnSetPreset, the way a
    // stored preset arrives, since the buttons write just 0 to 4. Byte 1580 is where the fresh
    // record has its default mode of 2.
    std::vector<unsigned char> bytes = recordBytes(r.m);
    const int32_t seven = 7;
    std::memcpy(&bytes[1580], &seven, 4);
    r.m.OnSetPreset(reinterpret_cast<char*>(bytes.data()), int(bytes.size()));
    r.m.prepare();
    EXPECT_EQ(int32_t(r.m.preset.voicingMode), 7) << "kept as stored";
    for (int id : amp_07_voicingIds) EXPECT_FALSE(r.readBool(id)) << id;
    EXPECT_FALSE(r.m.voicing.orangeChannel);
    const std::vector<double> out = r.play(guitar(r.owner.rate(), 0.3));
    EXPECT_TRUE(allFinite(out));
}

// In Orange Modern the loop carries no feedback: Presence changes nothing, bit for bit.
TYPED_TEST(Amp07, PresenceIsSilentInOrangeModern) {
    // Both modules start in the record's default mode 2, whose row in the voicing table has the
    // feedback off, so no button press is needed.
    Rig<amp_07, TypeParam> a, b;
    for (auto* x : {&a, &b}) x->m.prepare();
    a.m.paramToCore(247, 0.0f);
    b.m.paramToCore(247, 10.0f);
    const std::vector<double> in = guitar(a.owner.rate(), 0.3);
    EXPECT_EQ(a.play(in), b.play(in));
    // In Orange Normal it does.
    for (auto* x : {&a, &b}) x->m.paramToCore(180, true);
    // Both modules have played the same input with equal output so far, so the difference comes
    // from the Presence knobs, which still stand at 0 and 10.
    EXPECT_NE(a.play(in), b.play(in));
}

// Each channel fades in over its own first 1000 samples: the same input on both
// channels gives the same output on both, and the same as in mono.
TYPED_TEST(Amp07, FadeInIsOneRampPerChannel) {
    Rig<amp_07, TypeParam> mono, stereo;
    mono.m.prepare();
    stereo.m.prepare();
    const std::vector<double> in = guitar(mono.owner.rate(), 0.2);
    using T = typename TypeParam::Sample;
    qwxSafeStorage<T> buffers[2];
    buffers[0].enlarge(256);
    buffers[1].enlarge(256);
    std::vector<double> left, right;
    // Whole blocks are played, so up to 255 samples at the end of the input are left out. The mono
    // output is cut to the same length below before the two are compared.
    for (size_t at = 0; at + 256 <= in.size(); at += 256) {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i) buffers[c].data()[i] = T(in[at + size_t(i)]);
        stereo.m.processSamples(buffers, 256, 2);
        for (int i = 0; i < 256; ++i) left.push_back(double(buffers[0].data()[i])), right.push_back(double(buffers[1].data()[i]));
    }
    EXPECT_EQ(left, right);
    std::vector<double> m = mono.play(in);
    m.resize(left.size());
    EXPECT_EQ(left, m);
    EXPECT_EQ(left[0], 0.0) << "the first sample starts from silence";
}

TYPED_TEST(Amp07, TweakList) {
    auto& m = this->rig.m;
    auto& p = m.preset;
    const int T_ = TWEAK_TYPE_TUBE, P = TWEAK_TYPE_PICTURE, S = TWEAK_TYPE_TONESTACK;
    expectItems(m, {
        {T_, "Input stage (V1A)", 1, &p.inputStageTube}, {T_, "Input stage (V1A, Clean)", 1, &p.inputStageCleanTube},
        {T_, "Triode (V2A)", 2, &p.triodeV2ATube}, {T_, "Triode (V2A, Clean)", 2, &p.triodeV2ACleanTube},
        {T_, "Triode (V2B)", 3, &p.triodeV2BTube},
        {T_, "Triode (V3A)", 4, &p.triodeV3ATube}, {T_, "Triode (V3A, Clean)", 4, &p.triodeV3ACleanTube},
        {P, nullptr, 5, nullptr},
        {S, "Tonestack (Orange)", 6, &p.tonestackOrange}, {S, "Tonestack (Red)", 6, &p.tonestackRed},
        {P, nullptr, 7, nullptr},
        {T_, "LTP (Positive input)", 8, &p.ltpPositiveTube}, {T_, "LTP (Negative input)", 8, &p.ltpNegativeTube},
        {T_, "Output stage", 9, &p.outputStageTube},
        {TWEAK_TYPE_POWER_SUPPLY, nullptr, 0, &p.supply}, {TWEAK_TYPE_TRANSFORMER, nullptr, 0, &p.transformer},
        {TWEAK_TYPE_NFB, nullptr, 0, &p.nfb}, {TWEAK_TYPE_SIGNALIO, nullptr, 10, &p.signalIO},
    });
}

// ======================================================================= amp_08

// Prepared with the three input and the three output equaliser bands on.
template <template <typename, int> class M, typename E>
void prepareWithBandsOn(Rig<M, E>& r) {
    // setBands edits the record directly, and a plain prepare would keep the state already
    // prepared, so the bands take effect through reprepare. Knobs that a test needs on top are set
    // after this call.
    r.m.prepare();
    setBands(r.m.preset.signalIO, true);
    r.reprepare();
}

template <typename E>
class Amp08 : public testing::Test {
public:
    Rig<amp_08, E> rig;
};
TYPED_TEST_SUITE(Amp08, Engines);

TYPED_TEST(Amp08, FreshRecordResetAndPreparation) {
    auto& m = this->rig.m;
    const std::vector<unsigned char> b = recordBytes(m);
    ASSERT_EQ(b.size(), 2116u);
    // 0x80000000 is the bit pattern of -0.0f. The rows read it as an integer because -0.0f == 0.0f
    // as floats, and the sign of the zero is part of the stored image: the field is -0.0f in the
    // records at 12 and 372 but plain zero at 192.
    expectFields(b, {
        {0, 'i', 2006}, {4, 'f', 5}, {8, 'f', 5},
        {12, 'i', 4}, {12 + 28, 'i', 5}, {12 + 40, 'f', 375}, {12 + 80, 'f', 1}, {12 + 84, 'f', 1}, {12 + 88, 'f', 1.5},
        {12 + 92, 'f', 5}, {12 + 96, 'f', 100}, {12 + 112, 'f', 68}, {12 + 116, 'i', int32_t(0x80000000u)},
        {192 + 88, 'f', 1.04}, {192 + 112, 'f', 34}, {192 + 116, 'i', 0},
        {372 + 92, 'f', 25}, {372 + 116, 'i', int32_t(0x80000000u)}, {552 + 88, 'f', 1.04},
        {732, 'f', 10}, {736, 'f', 5}, {740, 'f', 4}, {744, 'f', 7}, {748, 'f', 0}, {752, 'i', 1},
        {884, 'f', 5}, {888, 'f', 5}, {892, 'f', 5}, {900, 'i', 7},
        {1032, 'i', 5}, {1032 + 40, 'f', 430}, {1032 + 88, 'f', 0.9}, {1032 + 96, 'f', 47}, {1032 + 124, 'i', 2006},
        {1212 + 96, 'f', 47},
        {1392, 'i', 10}, {1392 + 40, 'f', 470}, {1392 + 56, 'f', 0.67}, {1392 + 60, 'i', 2},
        {1572, 'f', 0}, {1576, 'i', 5}, {1652, 'i', 1}, {1660, 'f', 0.025}, {1664, 'f', 0.0002}, {1668, 'f', 15},
        {1732, 'i', 0}, {1736, 'i', 2006}, {1740, 'f', 1}, {1744, 'f', 1},
    });
    expectZero(b, 1988, 2116);
    reservedWordsSurviveAReset(m, {{1988, 2116}, {736 + 20, 736 + 148}, {884 + 20, 884 + 148}});
    // The output stage at 1392 is not in the list of dips below, so its word at 36 is read from
    // the fresh image first and compared after the preparation: it must stay at 0.85 while the six
    // other tubes go to 0.95.
    const float outputSag = f32(b, 1392 + 36);
    dipsAfterPreparation(m, {12, 192, 372, 552, 1032, 1212}, 0.95f);
    EXPECT_EQ(f32(recordBytes(m), 1392 + 36), outputSag) << "the output stage keeps its own";
    EXPECT_FLOAT_EQ(outputSag, 0.85f);
}

// The output law's term is the selected channel's Gain1: K = 31 + 0.5 x Gain1.
TYPED_TEST(Amp08, ChannelsAndTheOutputLaw) {
    auto& r = this->rig;
    auto& p = r.m.preset;
    r.m.prepare();
    EXPECT_TRUE(r.m.guitarChannel);
    const struct {
        bool guitar;
        float gain1, outputAdjust;
    } table[] = {{true, 5, 0}, {true, 7, 0}, {true, 10, 12}, {false, 0, 0}, {false, 3, -20}, {true, 7, 31}};
    for (const auto& row : table) {
        // The channel has to be chosen first, because id 106 writes the Gain1 of whichever channel
        // is selected. For the row {true, 10, 12} the sum is 12 - 31 - 5 = -24, a gain of about
        // 0.0625.
        r.m.paramToCore(4, row.guitar);
        r.m.paramToCore(106, row.gain1);
        r.m.paramToCore(248, row.outputAdjust);
        EXPECT_NEAR(double(r.m.outputGain), std::exp((row.outputAdjust - 31 - 0.5 * row.gain1) / kDbStep), 1e-7);
        EXPECT_EQ(float(row.guitar ? p.guitarGain1 : p.bassGain1), row.gain1);
    }
    // Switching channels moves the law to the other channel's Gain1 at once.
    r.m.paramToCore(4, false);
    // The table left the bass channel with Gain1 at 3 and the output adjust at 31, so the switch
    // alone must give 31 - 31 - 1.5 = -1.5, a gain of about 0.84, though neither knob was touched.
    EXPECT_NEAR(double(r.m.outputGain), std::exp((31 - 31 - 0.5 * 3) / kDbStep), 1e-7);
    // Tone knobs follow the channel.
    r.m.paramToCore(244, 2.0f);
    EXPECT_EQ(float(p.bassTonestack.bass), 2.0f);
    EXPECT_EQ(float(p.guitarTonestack.bass), 5.0f);
    r.m.paramToCore(4, true);
    EXPECT_EQ(r.read(244), 5.0f);
    EXPECT_EQ(r.read(245), 4.0f);
    // Deep acts on the bass tone stack whichever channel is selected.
    r.m.paramToCore(19, true);
    // The guitar channel is selected at this point, so the press proves that the switch does not
    // follow the channel the way the tone knobs do.
    EXPECT_TRUE(r.m.bassTonestack.voicingSwitch);
    EXPECT_FALSE(r.m.guitarTonestack.voicingSwitch);
    // With nfb 0 no feedback; the gain follows the product of the stage gains.
    p.nfb = 0.0f;
    r.reprepare();
    EXPECT_EQ(double(r.m.loop.feedbackGain), 0.0);
}

// At -80 dBFS the amplifier is linear: deep on the bass channel changes its
// response by what it changes tone-stack model 7's; on the guitar channel nothing.
TYPED_TEST(Amp08, DeepSwitchOnTheBassChannelOnly) {
    using T = typename TypeParam::Sample;
    constexpr int k = TypeParam::quality;
    // One measurement: a fresh module per call, so no state carries over between switch settings,
    // driven by a sine of amplitude 1e-4, which is 20 log10(1e-4) = -80 dBFS.
    auto level = [](bool guitar, bool deep, double f) {
        Rig<amp_08, TypeParam> one;
        one.m.prepare();
        one.m.paramToCore(4, guitar);
        one.m.paramToCore(19, deep);
        one.m.prepare();
        const double rate = one.owner.rate();
        std::vector<double> in(size_t(rate * 0.6));
        for (size_t i = 0; i < in.size(); ++i) in[i] = 1e-4 * std::sin(2 * M_PI * f * double(i) / rate);
        return Tone{one.play(in), rate, size_t(rate * 0.4)}.level(f);
    };
    // The same tone through a bare model 7 tone stack with its three knobs at 5, the defaults of
    // the amplifier's bass stack. The rate follows the quality: 192000 when it is not 0, otherwise
    // 48000.
    auto stack = [](bool deep, double f) {
        qwxcTonestack<T, k> t;
        TONESTACK_SET s{};
        s.bass = s.mid = s.treble = 5.0f;
        s.model = 7;
        t.setup(T(48000), &s);
        t.voicingSwitch = deep;
        t.recalculate();
        std::vector<double> out;
        const double rate = k ? 192000 : 48000;
        t.setup(T(rate), &s);
        t.voicingSwitch = deep;
        t.recalculate();
        for (int i = 0; i < int(rate * 0.6); ++i)
            out.push_back(double(t.inline_process(T(1e-4 * std::sin(2 * M_PI * f * i / rate)), 0)));
        return Tone{out, rate, size_t(rate * 0.4)}.level(f);
    };
    for (double f : {60.0, 200.0, 800.0}) {
        // Each figure is the change in dB between switch on and switch off, so gains common to
        // both settings cancel and the full amplifier can be held against the bare stack.
        const double amp = 20 * std::log10(level(false, true, f) / level(false, false, f));
        const double model = 20 * std::log10(stack(true, f) / stack(false, f));
        EXPECT_NEAR(amp, model, 0.5) << f << " Hz";
        EXPECT_EQ(level(true, true, f), level(true, false, f)) << f << " Hz on the guitar channel";
    }
}

// The input side and the output side run a chunk at a time around the stages on
// the supply's taps: at any block length the output is the chain's run sample by
// sample, on either channel, with the bright cap in or out and the equaliser bands on.
TYPED_TEST(Amp08, ChunkedChainIsTheChainSampleBySample) {
    using T = typename TypeParam::Sample;
    auto set = [](Rig<amp_08, TypeParam>& r, bool guitar, bool bright) {
        // The bands come first because they end in a new preparation; the channel precedes Gain1,
        // which is stored for the selected channel.
        prepareWithBandsOn(r);
        r.m.paramToCore(4, guitar);
        r.m.paramToCore(20, bright);
        r.m.paramToCore(106, 8.0f);
    };
    // The chain as one step per sample, on channel 0.
    auto step = [](amp_08<T, TypeParam::quality>& m, T x, bool guitar, bool bright) {
        const T x1 = qwxFlush(m.io.process_input(x, 0));
        // The three taps are read before any stage runs, so each stage of this sample sees the
        // supply as the sample before left it. The stages ahead of the loop use o, the loop gets V
        // and mid. Reading a tap after the loop has run would mix the supply levels of two
        // samples.
        const T V = m.loop.supply.getTap(0, 0), mid = m.loop.supply.getTap(1, 0), o = m.loop.supply.getTap(2, 0);
        T g;
        if (guitar) {
            const T t = T(0.15f) * m.guitarTonestack.inline_process(m.guitarInputTube.process_triode(x1, o, 0), 0);
            // Without the bright cap the volume is a plain multiplication and its filter is not
            // stepped. The bass branch has no such case and goes through the filter for both
            // settings of bright, so there the module has to ignore the switch.
            const T e = bright ? m.guitarVolume.inline_process_treblegain(t, 0) : m.guitarVolume.level * t;
            g = m.guitarTriode.process_triode(e, o, 0);
        } else {
            const T t = T(0.15f) * m.bassTonestack.inline_process(m.bassInputTube.process_triode(x1, o, 0), 0);
            g = m.bassTriode.process_triode(m.bassVolume.inline_process_treblegain(t, 0), o, 0);
        }
        const T z = m.loop.template runOnTaps<false, false>(g * m.driveGain, 0, T(1), V, mid);
        return qwxFlush(m.io.process_output(z, 0)) * m.outputGain;
    };
    const std::vector<double> in = guitar(48000, 0.1);
    for (bool guitarChannel : {true, false})
        for (bool bright : {true, false}) {
            expectChunksGiveSteps<amp_08, TypeParam>(
                in, [&](Rig<amp_08, TypeParam>& r) { set(r, guitarChannel, bright); },
                [&](amp_08<T, TypeParam::quality>& m, T x) { return step(m, x, guitarChannel, bright); },
                "guitar " + std::to_string(guitarChannel) + " bright " + std::to_string(bright));
        }
}

TYPED_TEST(Amp08, TweakList) {
    auto& m = this->rig.m;
    auto& p = m.preset;
    const int T_ = TWEAK_TYPE_TUBE, S = TWEAK_TYPE_TONESTACK;
    // The two Triode rows have the same label and column, so the record pointer alone tells bass
    // from guitar; swapping them would edit the wrong channel's tube.
    expectItems(m, {
        {T_, "Input stage (Bass Channel)", 1, &p.bassInputStageTube},
        {T_, "Input stage (Guitar Channel)", 1, &p.guitarInputStageTube},
        {S, "Tonestack (Bass Channel)", 2, &p.bassTonestack}, {S, "Tonestack (Guitar Channel)", 2, &p.guitarTonestack},
        {T_, "Triode", 3, &p.bassTriodeTube}, {T_, "Triode", 3, &p.guitarTriodeTube},
        {TWEAK_TYPE_PICTURE, nullptr, 4, nullptr},
        {T_, "LTP (Positive input)", 5, &p.ltpPositiveTube}, {T_, "LTP (Negative input)", 5, &p.ltpNegativeTube},
        {T_, "Output stage", 6, &p.outputStageTube},
        {TWEAK_TYPE_POWER_SUPPLY, nullptr, 0, &p.supply}, {TWEAK_TYPE_TRANSFORMER, nullptr, 0, &p.transformer},
        {TWEAK_TYPE_NFB, nullptr, 0, &p.nfb}, {TWEAK_TYPE_SIGNALIO, nullptr, 7, &p.signalIO},
    });
}

// ======================================================================= amp_09

template <typename E>
class Amp09 : public testing::Test {
public:
    Rig<amp_09, E> rig;
};
TYPED_TEST_SUITE(Amp09, Engines);

TYPED_TEST(Amp09, FreshRecordResetAndPreparation) {
    auto& m = this->rig.m;
    const std::vector<unsigned char> b = recordBytes(m);
    ASSERT_EQ(b.size(), 2492u);
    expectFields(b, {
        {0, 'f', 3}, {4, 'f', 7}, {8, 'f', 10},
        {12 + 40, 'f', 320}, {12 + 96, 'f', 220}, {12 + 88, 'f', 3}, {12 + 92, 'f', 22}, {12 + 112, 'f', 68},
        {192 + 24, 'f', 720}, {372 + 96, 'f', 100}, {372 + 112, 'f', 1}, {372 + 28, 'i', 3},
        {552 + 96, 'f', 150}, {552 + 92, 'f', 25}, {732 + 96, 'f', 22}, {732 + 116, 'f', -20}, {732 + 92, 'f', 0.01},
        {732 + 72, 'f', 3}, {912 + 96, 'f', 70}, {912 + 116, 'f', -12}, {912 + 124, 'i', 2006},
        {1092 + 96, 'f', 70}, {1092 + 88, 'f', 3.6},
        {1272 + 40, 'f', 340}, {1272 + 116, 'f', -3}, {1452 + 88, 'f', 1},
        {1632, 'i', 8}, {1632 + 40, 'f', 350}, {1632 + 88, 'f', 0.26}, {1632 + 56, 'f', 0.75}, {1632 + 60, 'i', 2},
        {1812, 'i', 5}, {1892, 'f', 0}, {1896, 'i', 5},
        {1972, 'f', 5}, {1984, 'f', 5}, {1988, 'i', 8}, {2120, 'f', 0}, {2124, 'f', 0}, {2128, 'f', 0},
        {2132, 'f', 0.125},
    });
    expectZero(b, 2376, 2492);
    reservedWordsSurviveAReset(m, {{2376, 2492}, {1972 + 20, 1972 + 148}});
    dipsAfterPreparation(m, {12, 192, 372, 552, 732, 912, 1092, 1272, 1452, 1632}, 0.95f);
}

TYPED_TEST(Amp09, TremoloToneCutAndTheOutputLaw) {
    auto& r = this->rig;
    r.m.prepare();
    const double fs = r.owner.rate();
    for (float s : {0.0f, 4.0f, 10.0f}) {
        r.m.paramToCore(167, s);
        // The LFO runs at 0.5 s + 2 Hz and a cycle is 256 table entries: Speed 4 is 4 Hz, or 1024
        // / fs entries a sample. The tolerance is a millionth of the value itself, so it is
        // equally strict at both ends of the knob.
        EXPECT_NEAR(double(r.m.tremoloCell.increment), (0.5 * s + 2) * 256 / fs, 1e-6 * (0.5 * s + 2) * 256 / fs) << s;
    }
    for (float d : {0.0f, 5.0f, 10.0f}) {
        r.m.paramToCore(166, d);
        // Entries 64 and 192 are a quarter and three quarters into the 256-entry cycle, its crest
        // and trough. Depth lowers the trough and leaves the crest at 1: Depth 5 gives 1 - 0.5 =
        // 0.5 at entry 192, and Depth 10 brings it to 0.
        const auto& t = r.m.tremoloCell.gains.table;
        EXPECT_NEAR(double(*std::max_element(std::begin(t), std::end(t))), 1.0, 1e-6) << d;
        EXPECT_NEAR(double(t[192]), 1 - 0.1 * d, 1e-5) << d;
        EXPECT_NEAR(double(t[64]), 1.0, 1e-6) << d;
    }
    // The knob ends on 4 after 10, so a cut that could not be taken back would be caught. Both
    // filters must move together, as each serves one of the phase inverter's two outputs: 4 is
    // -2.4 dB in both.
    for (float c : {0.0f, 10.0f, 4.0f}) {
        r.m.paramToCore(247, c);
        EXPECT_NEAR(double(r.m.toneCutA.dB), -0.6 * c, 1e-6);
        EXPECT_NEAR(double(r.m.toneCutB.dB), -0.6 * c, 1e-6);
    }
    EXPECT_EQ(r.m.paramToCore(2, 5.0f), 0) << "no middle";
    EXPECT_EQ(r.m.paramToCore(245, 5.0f), 0);
    // K = 42 + 0.5 x the loudest channel.
    EXPECT_NEAR(double(r.m.outputGain), std::exp(-47 / kDbStep), 1e-8);
    // The volumes start at 3, 7 and 10 for ids 106, 107 and 108, so 42 + 5 = 47 at first. Raising
    // 106 to 6 leaves 10 the loudest; 108 down to 8 gives 42 + 4 = 46; 107 up to 9 gives 46.5.
    r.m.paramToCore(106, 6.0f);
    EXPECT_NEAR(double(r.m.outputGain), std::exp(-47 / kDbStep), 1e-8);
    r.m.paramToCore(108, 8.0f);
    EXPECT_NEAR(double(r.m.outputGain), std::exp(-46 / kDbStep), 1e-8);
    r.m.paramToCore(107, 9.0f);
    EXPECT_NEAR(double(r.m.outputGain), std::exp(-46.5 / kDbStep), 1e-8);
}

// With every volume at 0 no channel reaches the phase inverter: the output is
// what the power section does with no input at all (its start-up settling), bit
// for bit, and that dies away.
TYPED_TEST(Amp09, AllVolumesAtZeroAreSilent) {
    Rig<amp_09, TypeParam> played, quiet;
    for (auto* x : {&played, &quiet}) {
        for (int id : {106, 107, 108}) x->m.paramToCore(id, 0.0f);
        x->m.prepare();
    }
    const double rate = played.owner.rate();
    const std::vector<double> out = played.play(guitar(rate, 1.0));
    // One module gets a guitar and the other zeros. Exact equality is stricter than a level limit:
    // a leak of the input too small for any threshold would still show.
    EXPECT_EQ(out, quiet.play(std::vector<double>(out.size(), 0.0)));
    EXPECT_LT(peak(out, size_t(rate * 0.8)), 1e-4);
}

// The input side and the normal channel's grid filters over chunks, the output side
// after them: the chain stepped sample by sample, with every channel on and with
// each one off (the tremolo and brilliant first triodes then step alone).
TYPED_TEST(Amp09, ChunkedChainIsTheChainSampleBySample) {
    using T = typename TypeParam::Sample;
    using M = amp_09<T, TypeParam::quality>;
    auto step = [](M& m, T in) {
        auto first = [](auto& f, T x) { return qwxFlush(f.inline_process_1st_denorm(x, 0)); };
        auto second = [](auto& f, T x) { return qwxFlush(f.inline_process_2nd_denorm(x, 0)); };
        const T x1 = M::single(qwxFlush(m.io.process_input(M::single(in), 0)));
        const T V = m.loop.supply.getTap(0, 0), mid = m.loop.supply.getTap(1, 0), o = m.loop.supply.getTap(2, 0);
        T b = 0, e = 0, N = 0, G = 0, B = 0;
        // A channel whose volume is at zero is skipped outright rather than multiplied by 0, so
        // its tubes and filters stand still. Its contribution stays at the 0 it was initialised
        // with.
        if (!m.tremoloVolume.atZero) b = m.tremoloTube1.process_triode(x1, o, 0);
        // The normal channel passes one triode where the brilliant one passes two, and it takes a
        // minus sign here before both are added at the same phase-inverter input.
        if (!m.normalVolume.atZero) N = -m.normalVolume.level * m.normalTube.process_triode(x1, o, 0);
        if (!m.brilliantVolume.atZero) e = m.brilliantTube1.process_triode(x1, o, 0);
        if (!m.tremoloVolume.atZero) {
            b = m.tremoloTube2.process_triode(b, o, 0);
            // The second triode feeds two branches: the lowpass and the 8500 peak lead into the
            // third triode, the 800 and 9000 peaks into the fourth. The two are summed ahead of
            // the cell.
            const T t3 = m.tremoloTube3.process_triode(second(m.branchPeak8500, first(m.branchLowpass, b)), o, 0);
            const T t4 = m.tremoloTube4.process_triode(second(m.branchPeak9000, second(m.branchPeak800, b)), o, 0);
            auto cell = [&m](T v, int ch) { return m.tremoloCell.tube.process_triode(v, T(1), ch); };
            // The cell works on a twentieth of the signal and the factor 20 restores the level, so
            // the scale cancels except for what the cell's tube does differently to a smaller
            // signal. The lambda passes that tube a constant 1 where the other triodes get the tap
            // o.
            T u = T(20) * m.tremoloCell.process_variable(T(0.05f) * (t3 + t4), 0, cell);
            for (auto& f : m.tremoloOutputFilters) u = first(f, u);
            G = m.tremoloVolume.level * u;
        }
        if (!m.brilliantVolume.atZero)
            B = m.tonestackModel.inline_process(m.brilliantTube2.process_triode(m.brilliantVolume.level * e, o, 0), 0);
        T P, Qn;
        // The tremolo channel enters on the other input from the normal and brilliant pair. P and
        // Qn are filled by the call and go through one tone-cut filter each before the output
        // stage.
        m.loop.ltpPositive.process_ltp(N + B, G, P, Qn, mid, 0);
        const T y = M::single(m.loop.output.process_pentode_os(second(m.toneCutA, P), second(m.toneCutB, Qn), mid, 0));
        // The supply moves on for the next sample here, driven by the output stage's y. The
        // transformer after it still takes the V read at the start of the sample.
        m.loop.drainAndRecharge(y, 0);
        T unused = 0;
        const T z = M::single(qwxFlush(m.loop.transformer.process(y, 0, V, unused)));
        return M::single(M::single(m.io.process_output(z, 0)) * m.outputGain);
    };
    const std::vector<double> in = guitar(48000, 0.1);
    // The normal (106), tremolo (107) and brilliant (108) volumes; a deep, quick tremolo.
    const std::vector<std::pair<int, float>> knobs[] = {{}, {{106, 0}}, {{107, 0}}, {{108, 0}}};
    for (const auto& set : knobs) {
        auto prepared = [&](Rig<amp_09, TypeParam>& r) {
            prepareWithBandsOn(r);
            r.m.paramToCore(166, 8.0f);
            r.m.paramToCore(167, 10.0f);
            for (const auto& [id, v] : set) r.m.paramToCore(id, v);
        };
        expectChunksGiveSteps<amp_09, TypeParam>(in, prepared, step, set.empty() ? "all on" : "volume " + std::to_string(set[0].first) + " at 0");
    }
}

// A second channel starts its LFO in phase with the first; no speed stalls the cell.
TYPED_TEST(Amp09, StereoPhaseAndHostileSpeeds) {
    auto& r = this->rig;
    r.m.paramToCore(167, 7.0f);
    r.m.paramToCore(166, 10.0f);
    r.m.prepare();
    const std::vector<double> in = guitar(r.owner.rate(), 0.1);
    // The mono run moves channel 0's phase on by itself; the stereo run after it must bring
    // channel 1 in at that same phase.
    r.play(in, 1);
    r.play(in, 2);
    EXPECT_EQ(r.m.tremoloCell.readPhase[0], r.m.tremoloCell.readPhase[1]);
    for (float s : {1e30f, -1e30f, INFINITY, NAN}) {
        r.m.paramToCore(167, s);
        EXPECT_TRUE(std::isfinite(double(r.m.tremoloCell.increment))) << s;
        // Half of the 256-entry table per sample is the largest step accepted in either direction.
        // An infinite or NaN step would leave the read position without a valid table entry.
        EXPECT_LE(std::fabs(double(r.m.tremoloCell.increment)), 128.0) << s;
        EXPECT_TRUE(allFinite(r.play(in, 2))) << s;
        r.m.preset.tremoloSpeed = s;
        r.reprepare();
        EXPECT_TRUE(allFinite(r.play(in, 2))) << s;
    }
}

// The tremolo heard on the output: the envelope of a steady tone through the
// tremolo channel alone swings at 0.5 x Speed + 2 Hz, and wider with Depth.
TYPED_TEST(Amp09, TremoloEnvelopeRateAndDepth) {
    struct Swing {
        double hz, spanDb;
    };
    auto envelope = [](float speed, float depth) {
        Rig<amp_09, TypeParam> one;
        for (const auto& [id, v] : {std::pair<int, float>{106, 0}, {108, 0}, {107, 10}, {167, speed}, {166, depth}})
            one.m.paramToCore(id, v);
        one.m.prepare();
        const double rate = one.owner.rate();
        std::vector<double> in(size_t(rate * 3.0));
        for (size_t i = 0; i < in.size(); ++i) in[i] = 0.05 * std::sin(2 * M_PI * 1000 * double(i) / rate);
        const std::vector<double> out = one.play(in);
        // RMS over 5 ms windows from 1 s on.
        const size_t w = size_t(rate * 0.005);
        std::vector<double> env;
        for (size_t at = size_t(rate); at + w <= out.size(); at += w) {
            double e = 0;
            for (size_t i = at; i < at + w; ++i) e += out[i] * out[i];
            env.push_back(std::sqrt(e / double(w)));
        }
        const double lo = *std::min_element(env.begin(), env.end());
        const double hi = *std::max_element(env.begin(), env.end());
        const double mid = 0.5 * (lo + hi);
        // The envelope passes its midpoint twice in a cycle, hence the division by 2 below. At 2
        // Hz, two seconds hold 4 cycles, or 8 crossings; one crossing more or less stays within
        // the 25 percent allowed.
        int crossings = 0;
        for (size_t i = 1; i < env.size(); ++i) crossings += (env[i - 1] < mid) != (env[i] < mid);
        const double seconds = double(env.size()) * 0.005;
        // lo can come close to 0, since Depth 10 takes the gain table down to 0, so it is floored
        // at 1e-12 before the division.
        return Swing{crossings / 2.0 / seconds, 20 * std::log10(hi / std::max(lo, 1e-12))};
    };
    for (float speed : {0.0f, 10.0f}) {
        const Swing s = envelope(speed, 10);
        EXPECT_NEAR(s.hz, 0.5 * speed + 2, 0.25 * (0.5 * speed + 2)) << "speed " << speed;
        EXPECT_GT(s.spanDb, 3.0) << "speed " << speed;
    }
    EXPECT_LT(envelope(6, 0).spanDb, 0.5) << "no depth, no swing";
    EXPECT_GT(envelope(6, 10).spanDb, envelope(6, 4).spanDb + 1) << "deeper, wider";
}

TYPED_TEST(Amp09, TweakList) {
    auto& m = this->rig.m;
    auto& p = m.preset;
    const int T_ = TWEAK_TYPE_TUBE, P = TWEAK_TYPE_PICTURE;
    // The channels' labels repeat from column to column, so the record pointer is what ties a row
    // to one stage. Picture rows must carry a null record.
    expectItems(m, {
        {T_, "Brilliant channel", 1, &p.brilliantTube1}, {T_, "Tremolo channel", 1, &p.tremoloTube1},
        {T_, "Normal channel", 1, &p.normalTube},
        {T_, "Brilliant channel", 2, &p.brilliantTube2}, {T_, "Tremolo channel", 2, &p.tremoloTube2},
        {P, nullptr, 2, nullptr},
        {TWEAK_TYPE_TONESTACK, "Tonestack", 3, &p.tonestack}, {T_, "Tremolo channel", 3, &p.tremoloTube3},
        {P, nullptr, 3, nullptr},
        {P, nullptr, 4, nullptr}, {T_, "Tremolo channel", 4, &p.tremoloTube4}, {P, nullptr, 4, nullptr},
        {P, nullptr, 5, nullptr},
        {T_, "LTP (Positive input)", 6, &p.ltpPositiveTube}, {T_, "LTP (Negative input)", 6, &p.ltpNegativeTube},
        {P, nullptr, 7, nullptr}, {T_, "Output stage", 8, &p.outputStageTube},
        {TWEAK_TYPE_POWER_SUPPLY, nullptr, 0, &p.supply}, {TWEAK_TYPE_TRANSFORMER, nullptr, 0, &p.transformer},
        {TWEAK_TYPE_SIGNALIO, nullptr, 9, &p.signalIO},
    });
}

// ======================================================================= amp_10

template <typename E>
class Amp10 : public testing::Test {
public:
    Rig<amp_10, E> rig;
};
TYPED_TEST_SUITE(Amp10, Engines);

TYPED_TEST(Amp10, FreshRecordResetAndPreparation) {
    auto& m = this->rig.m;
    const std::vector<unsigned char> b = recordBytes(m);
    ASSERT_EQ(b.size(), 1776u);
    expectFields(b, {
        {0, 'f', 5}, {4, 'f', 10}, {8, 'f', 5},
        {12 + 40, 'f', 320}, {12 + 96, 'f', 100}, {12 + 84, 'f', 1}, {12 + 88, 'f', 2.7}, {12 + 92, 'f', 0.68},
        {12 + 112, 'f', 10}, {12 + 24, 'f', 50}, {12 + 76, 'f', 0.5},
        {192 + 96, 'f', 220}, {192 + 88, 'f', 1.7}, {192 + 112, 'f', 100}, {192 + 84, 'f', 0}, {192 + 124, 'i', 2006},
        {372 + 96, 'f', 150}, {372 + 88, 'f', 1.5}, {372 + 112, 'f', 27}, {372 + 124, 'i', 2006},
        {552 + 40, 'f', 340}, {552 + 116, 'f', -3}, {552 + 88, 'f', 2}, {552 + 112, 'f', 2}, {732 + 116, 'f', -3},
        {912, 'i', 15}, {912 + 40, 'f', 350}, {912 + 112, 'f', 2}, {912 + 60, 'i', 2}, {912 + 28, 'i', 5},
        {912 + 88, 'f', 0}, {912 + 124, 'i', 2006},
        {1092, 'f', 0}, {1096, 'i', 5}, {1096 + 16, 'f', 25}, {1176, 'i', 3}, {1180, 'f', 10},
        {1252, 'f', 5}, {1256, 'f', 5}, {1260, 'f', 5}, {1264, 'f', 5}, {1268, 'i', 10},
        {1400, 'f', 1}, {1404, 'f', -9}, {1408, 'f', -6}, {1412, 'f', 0.125},
    });
    expectZero(b, 1656, 1776);
    reservedWordsSurviveAReset(m, {{1656, 1776}, {1252 + 20, 1252 + 148}});
    dipsAfterPreparation(m, {12, 192, 372, 552, 732, 912}, 0.95f);
}

// The input side and the output filters run a chunk at a time around the stages on
// the supply's taps: at any block length the output is the chain's run sample by
// sample, with the equaliser bands on, at the default gains and driven hard.
TYPED_TEST(Amp10, ChunkedChainIsTheChainSampleBySample) {
    using T = typename TypeParam::Sample;
    auto step = [](amp_10<T, TypeParam::quality>& m, T in) {
        const T x = qwxFlush(m.io.process_input(in, 0));
        // The three triodes run on L1, and the loop gets both taps. They are read once, before the
        // loop can change the supply.
        const T L0 = m.loop.supply.getTap(0, 0), L1 = m.loop.supply.getTap(1, 0);
        const T a = m.triode1.process_triode(x, L1, 0);
        // The diode stage's feedback is asked for before process has seen this sample, so it
        // answers from the state the previous sample left. Swapping the two calls would take a
        // sample of delay out of the loop.
        const T b = qwxFlush(a * m.gain1Network.level + m.diodeStage.feedback(T(0.02f), 0));
        const T u = m.gain2Network.inline_process_treblegain(m.triode2.process_triode(b, L1, 0), 0);
        const T t = m.toneStackModel.inline_process(m.triode3.process_triode_os(m.diodeStage.process(u, 0), L1, 0), 0);
        const T y = m.loop.template runOnTaps<true, true>(t * T(0.1f) * m.masterGain, 0, T(0.25f), L0, L1);
        return m.io.process_output(y, 0) * m.outputGain;
    };
    const std::vector<double> in = guitar(48000, 0.1);
    const std::vector<std::pair<int, float>> knobs[] = {{}, {{106, 8}, {23, 8}, {199, 7}, {3, 7}}};
    for (const auto& set : knobs) {
        auto prepared = [&](Rig<amp_10, TypeParam>& r) {
            prepareWithBandsOn(r);
            for (const auto& [id, v] : set) r.m.paramToCore(id, v);
        };
        expectChunksGiveSteps<amp_10, TypeParam>(in, prepared, step, std::to_string(set.size()) + " knobs");
    }
}

TYPED_TEST(Amp10, GainsAndTheDiodeLevels) {
    auto& r = this->rig;
    r.m.prepare();
    EXPECT_NEAR(double(r.m.outputGain), std::exp(-40 / kDbStep), 1e-8);
    // The law is exp((adjust - 40) / 8.656), so an adjust of 40 gives unity. No gain term enters:
    // setting 106, 107 or 23 must leave the output gain at 1, whereas amp_08 and amp_09 take 106
    // into theirs.
    r.m.paramToCore(248, 40.0f);
    EXPECT_NEAR(double(r.m.outputGain), 1.0, 1e-7);
    for (int id : {106, 107, 23}) {
        r.m.paramToCore(id, 3.0f);
        EXPECT_NEAR(double(r.m.outputGain), 1.0, 1e-7) << id << " re-applies the stored level";
    }
    EXPECT_NEAR(double(r.m.masterGain), 3.0, 1e-7);
    // The stored levels are -9 and -6: exp(-9 / 8.656) = 0.3535 with 2.828 as its inverse, and
    // exp(-6 / 8.656) = 0.5. The inverse is held as a value of its own and must match.
    EXPECT_NEAR(double(r.m.diodeStage.headroomGain), 0.3535, 1e-3);
    EXPECT_NEAR(double(r.m.diodeStage.headroomGainInverse), 2.828, 1e-3);
    EXPECT_NEAR(double(r.m.diodeStage.feedbackGain), 0.5, 2e-3);
    r.m.paramToCore(1, 2.0f);
    EXPECT_EQ(r.read(244), 2.0f);
    r.m.paramToCore(247, 8.0f);
    EXPECT_EQ(r.read(199), 8.0f);
    EXPECT_EQ(float(r.m.preset.toneStack.extra), 8.0f);
}

// Silence stays silence; the headroom page's live write is heard without a
// preparation; stored levels of +-800 dB and the lowest float stay finite.
TYPED_TEST(Amp10, SilenceLiveHeadroomAndHostileLevels) {
    auto& r = this->rig;
    r.m.prepare();
    // The power section settles after a preparation; then silence stays silence,
    // but for the single-precision loop's rounding, 70 dB down.
    const std::vector<double> quiet = r.play(std::vector<double>(size_t(r.owner.rate()), 0.0));
    EXPECT_TRUE(allFinite(quiet));
    EXPECT_LT(peak(quiet, size_t(r.owner.rate() * 0.5)), 3e-4);
    const std::vector<double> in = guitar(r.owner.rate(), 0.2);
    Rig<amp_10, TypeParam> live;
    live.m.prepare();
    const std::vector<double> before = live.play(in);
    // Without a new preparation the second run would differ through leftover state anyway and
    // prove nothing about the gains.
    live.reprepare();
    // What the level page writes into its two live targets at +12 dB.
    const double g = std::exp(12 / kDbStep);
    // The pair has to be written together: the stage keeps the gain and its inverse separately,
    // and here they become about 4 and 0.25 in place of 0.3535 and 2.828.
    live.m.diodeStage.headroomGain = typename TypeParam::Sample(g);
    live.m.diodeStage.headroomGainInverse = typename TypeParam::Sample(1 / g);
    EXPECT_NE(live.play(in), before);
    // exp(800 / 8.656) is about 1e40, more than a float can hold, and -800 would bring the inverse
    // to the same size, so an unlimited level would turn into infinity in a float engine. The
    // levels go into the record before the first preparation, the way a loaded preset would bring
    // them.
    for (float dB : {800.0f, -800.0f, -std::numeric_limits<float>::max(), NAN}) {
        Rig<amp_10, TypeParam> h;
        h.m.preset.diodeHeadroom = dB;
        h.m.preset.diodeFeedback = dB;
        h.m.prepare();
        EXPECT_TRUE(std::isfinite(double(h.m.diodeStage.headroomGainInverse))) << dB;
        const std::vector<double> out = h.play(in);
        EXPECT_TRUE(allFinite(out)) << dB;
    }
}

TYPED_TEST(Amp10, TweakList) {
    auto& m = this->rig.m;
    auto& p = m.preset;
    const int T_ = TWEAK_TYPE_TUBE, P = TWEAK_TYPE_PICTURE;
    // The two level rows carry a type tag that depends on the engine's quality, while their
    // records are the preset's own fields in both cases.
    const int dB = TypeParam::quality ? TWEAK_TYPE_DB_D : TWEAK_TYPE_DB;
    expectItems(m, {
        {T_, "Triode", 1, &p.triode1Tube}, {T_, "Triode", 2, &p.triode2Tube},
        {dB, "Clipping diode headroom. Greater value = less clipping.", 3, &p.diodeHeadroom},
        {P, "Diode clipping circuit", 4, nullptr},
        {dB, "Diode negative feedback.", 5, &p.diodeFeedback},
        {T_, "Triode", 6, &p.triode3Tube}, {TWEAK_TYPE_TONESTACK, "Tonestack", 7, &p.toneStack},
        {P, nullptr, 8, nullptr},
        {T_, "LTP (Positive input)", 9, &p.ltpPositiveTube}, {T_, "LTP (Negative input)", 9, &p.ltpNegativeTube},
        {P, nullptr, 10, nullptr}, {T_, "Output stage", 11, &p.outputStageTube},
        {TWEAK_TYPE_POWER_SUPPLY, nullptr, 0, &p.supply}, {TWEAK_TYPE_TRANSFORMER, nullptr, 0, &p.transformer},
        {TWEAK_TYPE_NFB, nullptr, 0, &p.nfb}, {TWEAK_TYPE_SIGNALIO, nullptr, 12, &p.signalIO},
    });
}

// The headroom page dragged while audio runs (see PageDragSupport.h).
TEST(Amp10Concurrency, PageDragWhileAudioRuns) {
    // Fixed to float at quality 0 and outside the typed suite, so it runs once. The module is
    // prepared before the helper starts, so the drag meets one that is ready to play.
    Owner<float, 0> owner(48000);
    amp_10<float, 0> m(&owner.engine);
    m.postCtor();
    m.prepare();
    pageDragWhileAudioRuns(m, 2);
}

}  // namespace
