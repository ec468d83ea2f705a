// Filter section: record bytes, set() and its fallbacks, setters, flush rule, texts, tapers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <type_traits>
#include <vector>

#include "Response.h"
#include "filters/qwxcGenfilter.h"
#include "tests/support/Precisions.h"

namespace {

template <typename T>
using Filter = qwxcGenfilter<T, std::is_same<T, double>::value ? 1 : 0>;

template <typename R>
std::vector<unsigned char> bytesOf(const R& r) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&r);
    return std::vector<unsigned char>(p, p + sizeof(R));
}

std::vector<float> noise(int n, unsigned seed = 7) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (float& x : v) x = d(rng);
    return v;
}

// How far a response departs from the wanted one, in dB; 0 where the wanted one
// lies at or below -60 dB.
double departureDb(vlxtest::cplx got, vlxtest::cplx want) {
    if (!(vlxtest::toDb(std::abs(want)) > -60)) return 0;
    return std::fabs(vlxtest::toDb(std::abs(got) / std::abs(want)));
}

GENFILTER_SET record(float freq, float dB, float Q, float gainDB, int type) {
    GENFILTER_SET r;
    r.freq = freq;
    r.dB = dB;
    r.Q = Q;
    r.gainDB = gainDB;
    r.type = type;
    return r;
}

TEST(GenfilterRecord, ByteLayoutIsLittleEndianAndZeroFilled) {
    GENFILTER_SET fresh;
    EXPECT_EQ(bytesOf(fresh), std::vector<unsigned char>(36, 0));
    EXPECT_EQ(bytesOf(GENFILTER_SET_V1()), std::vector<unsigned char>(20, 0));
    EXPECT_EQ(bytesOf(GENFILTER_SET_V1_padded()), std::vector<unsigned char>(36, 0));

    const GENFILTER_SET r = record(1000.0f, -6.0f, 0.5f, 2.0f, 4);
    std::vector<unsigned char> want = {0x00, 0x00, 0x7A, 0x44,  // 1000
                                       0x00, 0x00, 0xC0, 0xC0,  // -6
                                       0x00, 0x00, 0x00, 0x3F,  // 0.5
                                       0x00, 0x00, 0x00, 0x40,  // 2
                                       0x04, 0x00, 0x00, 0x00};
    want.resize(36, 0);
    EXPECT_EQ(bytesOf(r), want);

    // The older layouts read the same bytes.
    GENFILTER_SET_V1 v1;
    std::memcpy(&v1, want.data(), sizeof v1);
    EXPECT_EQ(float(v1.freq), 1000.0f);
    EXPECT_EQ(int(v1.type), 4);
    GENFILTER_SET_V1_padded padded;
    std::memcpy(&padded, want.data(), sizeof padded);
    EXPECT_EQ(bytesOf(padded), want);
}

template <typename T>
class Genfilter : public ::testing::Test {};
using Precisions = vlxtest::BothSampleTypes;
TYPED_TEST_SUITE(Genfilter, Precisions);

TYPED_TEST(Genfilter, ConstructionDefaultsByType) {
    using T = TypeParam;
    const struct {
        int type;
        double freq;
    } table[] = {{1, 600}, {2, 160}, {8, 160}, {3, 12000}, {9, 12000}, {4, 1000}, {7, 1000}, {11, 1000}};
    for (const auto& row : table) {
        Filter<T> f(row.type);
        EXPECT_EQ(f.freq, T(row.freq)) << row.type;
        EXPECT_EQ(f.Q, T(1));
        EXPECT_EQ(f.gain, T(1));
        EXPECT_EQ(f.dB, T(0));
        if (row.type != 11) {
            EXPECT_EQ(f.mixGain, T(0));  // the mix types compute theirs
        }
        EXPECT_EQ(f.samplerate, T(44100));
    }
    // Type 1 at 0 dB is flat; an unknown type starts as a pass-through.
    Filter<T> eq;
    Filter<T> odd(12, 48000);
    for (double fq : {50.0, 600.0, 15000.0}) {
        EXPECT_NEAR(std::abs(vlxtest::biquadResponse(eq.nb0, eq.nb1, eq.nb2, eq.na1, eq.na2, fq, 44100)), 1.0, 1e-6);
        EXPECT_EQ(std::abs(vlxtest::biquadResponse(odd.nb0, odd.nb1, odd.nb2, odd.na1, odd.na2, fq, 48000)), 1.0);
    }
}

TYPED_TEST(Genfilter, SetFromRecord) {
    using T = TypeParam;
    // A zeroed record is off: flat, output gain 1, type 2 at 44100 Hz.
    {
        Filter<T> f(1, 96000);
        f.setupLP(96000, 500, 2);
        GENFILTER_SET zero;
        f.set(&zero);
        EXPECT_EQ(f.type, 2);
        EXPECT_EQ(f.samplerate, T(44100));
        EXPECT_EQ(f.gain, T(1));
        for (float x : noise(64)) EXPECT_NEAR(f.inline_process_2nd_denorm(x, 0), x, 1e-5);
    }
    // Silence as output gain: both sections silent, except the first-order pass-through of types 1, 6, 7.
    for (int type = 1; type <= 11; ++type) {
        Filter<T> f;
        GENFILTER_SET r = record(1000, 3, 0.7f, -3.4028235e38f, type);
        f.set(&r);
        EXPECT_EQ(f.gain, T(0)) << type;
        const bool passes = type == 1 || type == 6 || type == 7;
        for (float x : noise(32)) {
            EXPECT_EQ(f.inline_process_2nd_denorm(x, 0), T(0)) << type;
            EXPECT_EQ(f.inline_process_1st_denorm(x, 1), passes ? T(x) : T(0)) << type;
        }
    }
    // Unusable floats are read silently as the field reader gives them.
    {
        Filter<T> f;
        GENFILTER_SET r = record(std::numeric_limits<float>::infinity(), 1e-41f, std::nanf(""), 0, 4);
        f.set(&r);
        EXPECT_EQ(f.freq, T(0.5f));
        EXPECT_EQ(f.Q, T(0.5f));
        EXPECT_EQ(f.dB, T(0));
    }
    // An unknown type keeps the second-order section and leaves a first-order pass-through.
    {
        Filter<T> f;
        f.setupLP(44100, 800, 0.7f);
        const T keep[] = {f.nb0, f.nb1, f.nb2, f.na1, f.na2};
        GENFILTER_SET r = record(3000, 6, 2, 6, 42);
        f.set(&r);
        EXPECT_EQ(f.type, 42);
        const T now[] = {f.nb0, f.nb1, f.nb2, f.na1, f.na2};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(now[i], keep[i]);
        EXPECT_EQ(f.firstPole, T(0));
        EXPECT_EQ(f.firstB0, T(1));
        EXPECT_EQ(f.firstB1, T(0));
        EXPECT_EQ(Filter<T>::getType(f.type, 2), "Error");
    }
}

// Records are outside input: whatever they hold, the section stays finite with no pole outside the unit circle.
TYPED_TEST(Genfilter, HostileRecordsGiveFiniteSections) {
    using T = TypeParam;
    const float big = 3.4028235e38f;
    const float freqs[] = {0.0f, -100.0f, -big, 1e-30f, 1e30f, big, 1000.0f};
    const float dBs[] = {0.0f, 999.0f, -999.0f, 800.0f, -800.0f, 1e30f, -big};
    const float gains[] = {0.0f, 1000.0f, 800.0f, -1e30f, -big};
    const float Qs[] = {-1.0f, 0.0f, 1e-30f, 0.7f, 40.0f, 1e30f, big};
    const std::vector<float> in = noise(256);
    for (int type = 1; type <= 11; ++type)
        for (float fr : freqs)
            for (float d : dBs)
                for (float g : gains)
                    for (float q : Qs) {
                        Filter<T> f;
                        GENFILTER_SET r = record(fr, d, q, g, type);
                        f.set(&r);
                        const T c[] = {f.nb0, f.nb1, f.nb2, f.na1, f.na2, f.firstPole, f.firstB0, f.firstB1, f.mixGain};
                        bool finite = true;
                        for (T v : c) finite = finite && std::isfinite(v);
                        ASSERT_TRUE(finite) << type << " " << fr << " " << d << " " << g << " " << q;
                        ASSERT_GT(f.freq, T(0));
                        // No pole outside the unit circle beyond rounding (stability
                        // triangle of z^2 + na1 z + na2, closed).
                        const T eps = T(1e-6);
                        ASSERT_TRUE(std::fabs(f.na2) <= T(1) + eps && std::fabs(f.na1) <= T(1) + f.na2 + eps)
                            << type << " " << fr << " " << d << " " << g << " " << q;
                        ASSERT_LE(std::fabs(f.firstPole), T(1));
                        for (float x : in) {
                            const T a = f.inline_process_2nd_denorm(x, 0);
                            const T b = f.inline_process_1stp(x, 1);
                            ASSERT_TRUE(std::isfinite(a) && std::isfinite(b)) << type << " " << fr << " " << d;
                        }
                    }
}

// A record of the filter page works as the page's nearest setting, keeps its bytes,
// and holds its poles inside the unit circle down to the page's lowest corner.
TYPED_TEST(Genfilter, PageRecordsKeepThePageRangesAndThePolesInside) {
    using T = TypeParam;
    auto coefficients = [](const Filter<T>& f) {
        return std::vector<T>{f.nb0, f.nb1, f.nb2, f.na1, f.na2, f.firstPole, f.firstB0, f.firstB1, f.mixGain};
    };
    const struct {
        GENFILTER_SET given, page;
    } cases[] = {
        {record(1000, 6, 0.7f, -3, GENFILTER_EQ), record(1000, 6, 0.7f, -3, GENFILTER_EQ)},
        {record(120, -32, 10, 32, GENFILTER_LS), record(120, -32, 10, 32, GENFILTER_LS)},
        {record(2e-37f, 3, 0.5f, 0, GENFILTER_EQ), record(1, 3, 0.5f, 0, GENFILTER_EQ)},
        {record(5e4f, 483, 1e6f, 621, GENFILTER_HS), record(20000, 32, 10, 32, GENFILTER_HS)},
        {record(NAN, -1e9f, 0, -FLT_MAX, GENFILTER_LP), record(1, -32, 0.1f, -FLT_MAX, GENFILTER_LPM)},
        {record(300, 3, 0.7f, -50, GENFILTER_HP), record(300, 3, 0.7f, -50, GENFILTER_HP)},
    };
    for (const auto& c : cases) {
        Filter<T> page(GENFILTER_EQ, 44100), plain(GENFILTER_EQ, 44100);
        const std::vector<unsigned char> before = bytesOf(c.given);
        page.setAsPageOffers(&c.given);
        GENFILTER_SET edge = c.page;
        edge.type = c.given.type;
        plain.keepPolesInside = true;
        plain.set(&edge);
        EXPECT_EQ(coefficients(page), coefficients(plain)) << float(c.given.freq) << " Hz";
        EXPECT_EQ(bytesOf(c.given), before);
    }
    // The page's lowest corner: single precision rounded a peaking band's poles
    // beyond the circle (a pole at 1.00017 for +6 dB at 48 kHz), and the section grew.
    for (double rate : {22050.0, 44100.0, 48000.0, 96000.0})
        for (int type = GENFILTER_EQ; type <= GENFILTER_HPM; ++type)
            for (float q : {0.1f, 0.5f, 1.9f, 10.0f})
                for (float dB : {-32.0f, -6.0f, 6.0f, 32.0f}) {
                    Filter<T> f(GENFILTER_EQ, T(rate));
                    const GENFILTER_SET r = record(1, dB, q, 0, type);
                    f.setAsPageOffers(&r);
                    const double a1 = double(f.na1), a2 = double(f.na2);
                    ASSERT_TRUE(std::fabs(a2) <= 1.0 && 1.0 + a2 - std::fabs(a1) >= 0.0)
                        << rate << " Hz rate, type " << type << ", Q " << q << ", " << dB << " dB";
                }
    Filter<T> f(GENFILTER_EQ, 48000);
    const GENFILTER_SET r = record(1, 6, 0.5f, 0, GENFILTER_EQ);
    f.setAsPageOffers(&r);
    double peak = 0;
    for (int i = 0; i < 3 * 48000; ++i)
        peak = std::max(peak, std::fabs(double(f.inline_process_2nd_denorm(T(0.3 * std::sin(0.01 * i)), 0))));
    EXPECT_LT(peak, 0.7);
}

// The level of silence in a page record's overall gain stays silence.
TYPED_TEST(Genfilter, PageRecordsAtTheLevelOfSilenceAreSilent) {
    using T = TypeParam;
    const struct {
        int type;
        bool firstPasses;  // the peaking band's first-order section is a pass-through
    } rows[] = {{GENFILTER_EQ, true}, {GENFILTER_LP, false}, {GENFILTER_HP, false}};
    for (const auto& row : rows) {
        Filter<T> f(GENFILTER_EQ, 48000);
        const GENFILTER_SET r = record(1000, 6, 0.7f, -3.4028235e38f, row.type);
        f.setAsPageOffers(&r);
        EXPECT_EQ(f.gain, T(0)) << row.type;
        for (float x : noise(64)) {
            EXPECT_EQ(f.inline_process_2nd_denorm(x, 0), T(0)) << row.type;
            EXPECT_EQ(f.inline_process_1st_denorm(x, 1), row.firstPasses ? T(x) : T(0)) << row.type;
        }
    }
}

TYPED_TEST(Genfilter, SettersReturnEarlyOnUnchangedValue) {
    using T = TypeParam;
    struct Row {
        const char* name;
        void (*same)(Filter<T>&);
        void (*differ)(Filter<T>&);
    };
    const Row rows[] = {
        {"freq", [](Filter<T>& f) { f.setFreq(f.freq); }, [](Filter<T>& f) { f.setFreq(f.freq * 2); }},
        {"dB", [](Filter<T>& f) { f.setDB(f.dB); }, [](Filter<T>& f) { f.setDB(f.dB + 1); }},
        {"Q", [](Filter<T>& f) { f.setQ(f.Q); }, [](Filter<T>& f) { f.setQ(f.Q + 1); }},
        {"type", [](Filter<T>& f) { f.setType(f.type); }, [](Filter<T>& f) { f.setType(3); }},
        {"rate", [](Filter<T>& f) { f.setSamplerate(f.samplerate); }, [](Filter<T>& f) { f.setSamplerate(48000); }},
        {"gain", [](Filter<T>& f) { f.setGain(f.gain); }, [](Filter<T>& f) { f.setGain(2); }},
        {"gainDB", [](Filter<T>& f) { f.setGainDB(0); }, [](Filter<T>& f) { f.setGainDB(6); }},
        {"gain_in_DB", [](Filter<T>& f) { f.setGain_in_DB(0); }, [](Filter<T>& f) { f.setGain_in_DB(-6); }},
    };
    for (const Row& row : rows) {
        Filter<T> f;
        f.setupLS(44100, 300, 4, 0.8f);
        f.nb0 = 42;  // marks coefficients that a recompute would overwrite
        f.firstB0 = 42;
        row.same(f);
        EXPECT_EQ(f.nb0, T(42)) << row.name;
        EXPECT_EQ(f.firstB0, T(42)) << row.name;
        row.differ(f);
        EXPECT_NE(f.nb0, T(42)) << row.name;
        EXPECT_NE(f.firstB0, T(42)) << row.name;
    }
    // A NaN never compares equal, so it recomputes, and the computation's floor replaces it.
    Filter<T> f;
    f.setupHP(44100, 300, 0.7f);
    for (int i = 0; i < 2; ++i) {
        f.firstB0 = 42;
        f.setFreq(std::numeric_limits<T>::quiet_NaN());
        EXPECT_EQ(f.freq, T(0.5f));
        EXPECT_NE(f.firstB0, T(42));
    }
}

TYPED_TEST(Genfilter, SettersFollowTheComputationLimits) {
    using T = TypeParam;
    Filter<T> f;
    f.setupHS(44100, 20000, 3, 0.7f);
    f.setSamplerate(22050);
    EXPECT_EQ(f.freq, T(0.49f) * T(22050));
    EXPECT_NEAR(f.freq, 10804.5, 1e-3);
    f.setSamplerate(44100);
    EXPECT_NEAR(f.freq, 10804.5, 1e-3);

    f.setFreq(30000);
    EXPECT_NEAR(f.freq, 21609, 1e-2);
    f.nb0 = 42;
    f.setFreq(30000);  // differs from the stored ceiling, so it recomputes again
    EXPECT_NE(f.nb0, T(42));

    f.setQ(T(0.01f));
    EXPECT_EQ(f.Q, T(0.05f));
    f.nb0 = 42;
    f.setQ(T(0.01f));
    EXPECT_NE(f.nb0, T(42));

    // Shelves compute with Q held within 0.5..1.9 and keep the stored value.
    Filter<T> shelf, held;
    shelf.setupLS(44100, 200, 4, 1);
    held.setupLS(44100, 200, 4, T(1.9f));
    shelf.setQ(T(4.5f));
    EXPECT_EQ(shelf.Q, T(4.5f));
    EXPECT_EQ(shelf.nb0, held.nb0);
    EXPECT_EQ(shelf.na2, held.na2);

    Filter<T> g;
    g.setGainDB(20);
    EXPECT_NEAR(g.gain, 10.0798, 1e-4);
    g.setGainDB(T(-3.4028235e38f));
    EXPECT_EQ(g.gain, T(0));
    g.nb0 = 42;
    g.setGainDB(T(-3.4028235e38f));
    EXPECT_EQ(g.nb0, T(42));

    // The conversion is single precision in both instances: a value that narrows to
    // the stored gain's dB returns at once.
    Filter<T> h;
    h.setGainDB(6);
    h.nb0 = 42;
    h.setGainDB(T(6.0 + 1e-12));
    EXPECT_EQ(h.nb0, T(42));
}

// Corners are floored only where the arithmetic breaks: not a number or not above 0
// give 0.5 Hz; a positive corner stays unless its one-pole would round to 1.
TYPED_TEST(Genfilter, FrequencyFloorOnlyWhereTheArithmeticBreaks) {
    using T = TypeParam;
    const double lowest = 44100 * double(std::numeric_limits<T>::epsilon());
    const struct {
        double freq, want;
    } cases[] = {{0.0, 0.5},      {-0.0, 0.5}, {-20, 0.5}, {NAN, 0.5},           {0.318, 0.318},
                 {0.01, 0.01},    {0.5, 0.5},  {1e-30, lowest}, {INFINITY, 21609}};
    for (int type : {GENFILTER_HP, GENFILTER_LP, GENFILTER_LS, GENFILTER_EQ}) {
        for (const auto& c : cases) {
            Filter<T> f(type, 44100);
            f.setFreq(T(c.freq));
            EXPECT_NEAR(double(f.freq), c.want, 1e-6 * c.want) << "type " << type << ", " << c.freq << " Hz";
            if (type != GENFILTER_EQ) {  // the peaking band has no first-order part
                EXPECT_GT(f.firstPole, T(0));
                EXPECT_LT(f.firstPole, T(1)) << "type " << type << ", " << c.freq << " Hz";
            }
            for (T v : {f.nb0, f.nb1, f.nb2, f.na1, f.na2, f.firstB0, f.firstB1})
                EXPECT_TRUE(std::isfinite(double(v)));
        }
    }
}

TYPED_TEST(Genfilter, SetTypeOutsideRangeAndSetDB) {
    using T = TypeParam;
    for (int bad : {0, 12, -1}) {
        Filter<T> f;
        f.setupHP(48000, 120, 0.7f);
        const T keep[] = {f.nb0, f.nb1, f.nb2, f.na1, f.na2};
        f.setType(bad);
        EXPECT_EQ(f.type, bad);
        const T now[] = {f.nb0, f.nb1, f.nb2, f.na1, f.na2};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(now[i], keep[i]) << bad;
        EXPECT_EQ(f.firstPole, T(0));
        EXPECT_EQ(f.firstB0, T(1));
        EXPECT_EQ(f.firstB1, T(0));
    }
    // dB moves nothing of the pass, notch and band-pass types; of the mix types only mixGain.
    for (int type : {4, 5, 6, 7, 10, 11}) {
        Filter<T> f;
        f.setupEQ(44100, 900, 0, 0.9f);
        f.setType(type);
        const Filter<T> before = f;
        f.setDB(-9);
        EXPECT_EQ(f.nb0, before.nb0) << type;
        EXPECT_EQ(f.nb1, before.nb1);
        EXPECT_EQ(f.na1, before.na1);
        EXPECT_EQ(f.firstB0, before.firstB0);
        EXPECT_EQ(f.firstPole, before.firstPole);
        if (type >= 10)
            EXPECT_NEAR(f.mixGain, std::exp(-9 / 8.656), 1e-6);
        else
            EXPECT_EQ(f.mixGain, before.mixGain);
    }
}

// The setters end in the same computation as the set-ups, bit for bit.
TYPED_TEST(Genfilter, SettersMatchSetups) {
    using T = TypeParam;
    Filter<T> byRecordOrSetup, bySetters;
    byRecordOrSetup.setupHSm(48000, 2500, -5, 1.2f);
    bySetters.setSamplerate(48000);
    bySetters.setType(9);
    bySetters.setFreq(2500);
    bySetters.setDB(-5);
    bySetters.setQ(T(1.2f));
    const T a[] = {byRecordOrSetup.nb0, byRecordOrSetup.nb1, byRecordOrSetup.nb2, byRecordOrSetup.na1,
                   byRecordOrSetup.na2, byRecordOrSetup.firstPole, byRecordOrSetup.firstB0, byRecordOrSetup.firstB1};
    const T b[] = {bySetters.nb0,       bySetters.nb1,     bySetters.nb2,    bySetters.na1,
                   bySetters.na2, bySetters.firstPole, bySetters.firstB0, bySetters.firstB1};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(a[i], b[i]) << i;

    // Parameter changes keep the history: a retuned section continues from its past.
    Filter<T> run;
    run.setupLP(44100, 1000, 0.7f);
    for (float x : noise(100)) run.inline_process_2nd_denorm(x, 0);
    const T y1 = run.y1[0];
    run.setFreq(2000);
    EXPECT_EQ(run.y1[0], y1);
}

TYPED_TEST(Genfilter, FlushThresholds) {
    using T = TypeParam;
    struct Row {
        double in;
        bool kept;
    };
    std::vector<Row> rows;
    if (std::is_same<T, float>::value) {
        const double fmin = FLT_MIN;  // exponent field 1: the smallest value kept
        rows = {{1e-40, false}, {-1e-40, false}, {fmin, true}, {std::nextafter(float(fmin), 0.0f), false},
                {1e-30, true}};
    } else {
        const double lim = std::ldexp(1.0, -1021);
        rows = {{1e-308, false}, {-1e-308, false}, {1e-300, true}, {lim, true}, {std::nextafter(lim, 0.0), false},
                {DBL_MIN, false}};
    }
    for (const Row& row : rows) {
        Filter<T> f;
        f.nb0 = 1;
        f.nb1 = f.nb2 = f.na1 = f.na2 = 0;
        const T y = f.inline_process_2nd_denorm(T(row.in), 0);
        EXPECT_EQ(y, row.kept ? T(row.in) : T(0)) << row.in;
        EXPECT_FALSE(std::signbit(y) && !row.kept) << "flushed to +0";
        EXPECT_EQ(f.y1[0], y);
        EXPECT_EQ(f.x1[0], T(row.in)) << "inputs are stored as they arrive";

        Filter<T> g;
        g.firstB0 = 1;
        g.firstB1 = g.firstPole = 0;
        EXPECT_EQ(g.inline_process_1st_denorm(T(row.in), 1), row.kept ? T(row.in) : T(0));
        EXPECT_EQ(g.x1[1], T(row.in));
        g.unDenormal();
        EXPECT_EQ(g.x1[1], row.kept ? T(row.in) : T(0));
    }
}

TEST(GenfilterText, TypeNames) {
    const struct {
        int type, order;
        const char* text;
    } rows[] = {
        {1, 2, "Equalizer"},
        {1, 1, "Equalizer (Not available for 1st order filters)"},
        {1, 3, "Error"},
        {6, 2, "Notch"},
        {6, 1, "Notch (Not available for 1st order filters)"},
        {7, 1, "Band pass (Not available for 1st order filters)"},
        {7, 0, "Error"},
        {2, 1, "Low shelf"},
        {8, 2, "Low shelf"},
        {10, 7, "Low shelf"},
        {3, 2, "High shelf"},
        {9, 1, "High shelf"},
        {11, 2, "High shelf"},
        {4, 1, "Low pass"},
        {5, 2, "High pass"},
        {0, 2, "Error"},
        {12, 2, "Error"},
        {-1, 1, "Error"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ((qwxcGenfilter<float, 0>::getType(r.type, r.order)), r.text) << r.type << "/" << r.order;
        EXPECT_EQ((qwxcGenfilter<double, 1>::getType(r.type, r.order)), r.text);
    }
}

TYPED_TEST(Genfilter, TaperCurves) {
    using T = TypeParam;
    EXPECT_NEAR(Filter<T>::getLogA(1), 1.0, 1e-7);
    EXPECT_NEAR(Filter<T>::getLogB(1), 1.0, 1e-7);
    EXPECT_NEAR(Filter<T>::getLogA(0), 0.0, 1e-6);
    EXPECT_NEAR(Filter<T>::getLogB(0), 0.0, 1e-6);
    for (double x : {0.1, 0.5, 0.9}) {
        EXPECT_NEAR(Filter<T>::getLogA(T(x)), 1 - std::log(1 + 5 * (1 - x)) / std::log(6.0), 1e-6);
        EXPECT_NEAR(Filter<T>::getLogB(T(x)), 1 - std::log(1 + 1000 * (1 - x)) / std::log(1001.0), 1e-6);
    }
    EXPECT_NEAR(Filter<T>::getLogA(T(0.5)), 0.3008, 1e-4);
    EXPECT_NEAR(Filter<T>::getLogB(T(0.5)), 0.1002, 1e-4);
}

// Mix form on a type other than 10 or 11 uses the mixGain it holds: 0 after construction.
TYPED_TEST(Genfilter, MixFormWithoutMixGain) {
    using T = TypeParam;
    Filter<T> a, b;
    a.setupLP(44100, 700, 0.7f);
    b = a;
    for (float x : noise(200)) EXPECT_EQ(a.inline_process_1stp(x, 0), b.inline_process_1st_denorm(x, 0));
}

// Page settings whose second-order poles single precision rounds beyond the unit
// circle: that section alone is raised, by the least that holds them inside (a real
// pole on the circle sums the input's offset), and stays within 0.25 dB of the
// asked corner's response in double precision (20 Hz to 20 kHz, wherever it lies
// above -60 dB); the first-order section, freq and the double instance keep the
// corner asked, and the output does not grow. At the lowest corners single
// precision's own rounding departs further than that at 96 and 192 kHz, raised or
// not; the rows are settings where it does not. The low pass is measured on its
// first-order section only: there cos w rounds to 1 and its second-order section
// is silent, raised or not.
TEST(GenfilterPrecision, PageCornersRaisedForThePolesStayNearTheAskedResponse) {
    const struct {
        int type;
        double rate;
        float freq, dB, Q;
    } rows[] = {
        {GENFILTER_EQ, 44100, 1.1f, -6, 3},       {GENFILTER_EQ, 48000, 1, -12, 0.1f},
        {GENFILTER_EQ, 96000, 3.5f, -12, 5},      {GENFILTER_EQ, 192000, 7.35f, 32, 0.7f},
        {GENFILTER_LS, 44100, 6.75f, 32, 1},      {GENFILTER_LS, 48000, 7.45f, 32, 0.7f},
        {GENFILTER_LS, 96000, 9.2f, 32, 0.1f},    {GENFILTER_LS, 192000, 2.75f, 6, 2},
        {GENFILTER_HS, 44100, 1.5f, -12, 1},      {GENFILTER_HS, 48000, 1.45f, -12, 0.7f},
        {GENFILTER_HS, 96000, 6.65f, -32, 0.1f},  {GENFILTER_HS, 192000, 1.5f, 6, 0.7f},
        {GENFILTER_LP, 44100, 1, 0, 1.5f},        {GENFILTER_LP, 48000, 1, 0, 0.7f},
        {GENFILTER_LP, 96000, 2, 0, 0.7f},        {GENFILTER_LP, 192000, 4, 0, 0.7f},
        {GENFILTER_HP, 44100, 1.4f, 0, 0.1f},     {GENFILTER_HP, 48000, 1.7f, 0, 0.1f},
        {GENFILTER_HP, 96000, 3.4f, 0, 0.1f},     {GENFILTER_HP, 192000, 7.45f, 0, 0.1f},
        {GENFILTER_NOTCH, 44100, 1.4f, 0, 0.1f},  {GENFILTER_NOTCH, 48000, 1.7f, 0, 0.1f},
        {GENFILTER_NOTCH, 96000, 2.25f, 0, 0.1f}, {GENFILTER_NOTCH, 192000, 7.46f, 0, 1.2f},
        {GENFILTER_BP, 44100, 1.05f, 0, 0.3f},    {GENFILTER_BP, 48000, 1.05f, 0, 1.5f},
        {GENFILTER_BP, 96000, 2.8f, 0, 2},        {GENFILTER_BP, 192000, 7.1f, 0, 10},
    };
    // A root of z^2 + a1 z + a2 beyond the unit circle, or a real one on it.
    auto outside = [](double a1, double a2) { return std::fabs(a2) > 1.0 || 1.0 + a2 - std::fabs(a1) <= 0.0; };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "type " << row.type << ", " << row.freq << " Hz, " << row.dB << " dB, Q "
                                        << row.Q << ", " << row.rate << " Hz rate");
        const GENFILTER_SET r = record(row.freq, row.dB, row.Q, 0, row.type);
        GENFILTER_SET copy = r;
        qwxcGenfilter<float, 0> page(GENFILTER_EQ, float(row.rate)), plain(GENFILTER_EQ, float(row.rate));
        qwxcGenfilter<double, 1> exact(GENFILTER_EQ, row.rate), exactPage(GENFILTER_EQ, row.rate);
        page.setAsPageOffers(&r);
        plain.set(&copy);
        exact.set(&copy);
        exactPage.setAsPageOffers(&r);
        ASSERT_TRUE(outside(plain.na1, plain.na2));
        EXPECT_FALSE(outside(page.na1, page.na2));
        EXPECT_EQ(page.freq, plain.freq);
        EXPECT_EQ(page.firstPole, plain.firstPole);
        EXPECT_EQ(page.firstB0, plain.firstB0);
        EXPECT_EQ(page.firstB1, plain.firstB1);
        const double d[] = {exactPage.nb0, exactPage.nb1, exactPage.nb2, exactPage.na1, exactPage.na2, exactPage.freq};
        const double e[] = {exact.nb0, exact.nb1, exact.nb2, exact.na1, exact.na2, exact.freq};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(d[i], e[i]) << i;

        const bool firstOrder = row.type == GENFILTER_LS || row.type == GENFILTER_HS || row.type == GENFILTER_LP ||
                                row.type == GENFILTER_HP;
        double worst = 0, worstFirst = 0;
        for (double hz = 20; hz <= 20000 * 1.0001; hz *= std::pow(2.0, 1.0 / 24)) {
            using vlxtest::biquadResponse;
            using vlxtest::firstOrderResponse;
            const double fs = row.rate;
            if (row.type != GENFILTER_LP)
                worst = std::max(
                    worst, departureDb(biquadResponse(page.nb0, page.nb1, page.nb2, page.na1, page.na2, hz, fs),
                                       biquadResponse(exact.nb0, exact.nb1, exact.nb2, exact.na1, exact.na2, hz, fs)));
            if (firstOrder)
                worstFirst = std::max(
                    worstFirst, departureDb(firstOrderResponse(page.firstB0, page.firstB1, page.firstPole, hz, fs),
                                            firstOrderResponse(exact.firstB0, exact.firstB1, exact.firstPole, hz, fs)));
        }
        EXPECT_LE(worst, 0.25);
        EXPECT_LE(worstFirst, 0.25);

        // Three seconds of noise on an offset: the last second's peak within twice the
        // first's (the slowest rows settle over seconds; a pole beyond the circle grows
        // without end, and a real one on it sums the offset).
        std::vector<float> in = noise(int(row.rate), 11);
        for (float& x : in) x = 0.1f + 0.5f * x;
        double peak[3] = {0, 0, 0};
        for (int second = 0; second < 3; ++second)
            for (float x : in)
                peak[second] = std::max(peak[second], std::fabs(double(page.inline_process_2nd_denorm(x, 0))));
        EXPECT_LE(peak[2], 2 * peak[0]);
        EXPECT_TRUE(std::isfinite(peak[2]));
    }
}

// Both instances give the same output to single-precision accuracy.
TEST(GenfilterPrecision, FloatAndDoubleAgree) {
    const std::vector<float> in = noise(8192, 3);
    const int types[] = {1, 2, 3, 4, 5, 7, 8, 9, 10, 11};
    for (int type : types) {
        qwxcGenfilter<float, 0> f;
        qwxcGenfilter<double, 1> d;
        GENFILTER_SET r = record(1500, 5, 0.9f, -2, type);
        f.samplerate = 48000;
        d.samplerate = 48000;
        f.set(&r);
        d.set(&r);
        double peak = 0, err2 = 0, err1 = 0;
        for (float x : in) {
            const double yd = d.inline_process_2nd_denorm(x, 0);
            err2 = std::max(err2, std::fabs(f.inline_process_2nd_denorm(x, 0) - yd));
            err1 = std::max(err1, std::fabs(f.inline_process_1stp(x, 1) - d.inline_process_1stp(x, 1)));
            peak = std::max(peak, std::fabs(yd));
        }
        // Tolerance: 1e-5 of the output peak.
        EXPECT_LT(err2, 1e-5 * peak) << type;
        EXPECT_LT(err1, 1e-5 * peak + 1e-6) << type;
    }
}

}  // namespace
