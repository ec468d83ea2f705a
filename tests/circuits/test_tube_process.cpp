// The per-sample forms: symmetry, distortion against drive and sample rate, the
// long-tailed pair, the Fennick memory, hostile records, the measuring block and the
// set-up's shortcuts.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "TubeHelpers.h"
#include "tests/support/TestSupport.h"

using namespace tubetest;

namespace {

template <typename P>
class TubeProcess : public ::testing::Test {};
TYPED_TEST_SUITE(TubeProcess, BothPrecisions);

// Runs a sine of the given amplitude through form(x) for one second to settle, then
// returns the next second (a whole number of cycles at f0 = 440 Hz for integer rates).
template <typename T, typename Form>
std::vector<double> sineThrough(Form form, double amplitude, int rate) {
    std::vector<double> out(rate);
    for (int i = 0; i < 2 * rate; ++i) {
        const double y = double(form(T(amplitude * std::sin(2 * M_PI * 440.0 * i / rate))));
        if (i >= rate) out[i - rate] = y;
    }
    return out;
}

TYPED_TEST(TubeProcess, PushPullWithEqualInputsGivesZero) {
    typedef TubeOf<TypeParam> Tube;
    typedef typename TypeParam::Sample T;
    for (int type : {7, 15}) {
        auto tube = stageFromTemplate<Tube>(type, 48000);
        for (int i = 0; i < 2000; ++i) {
            const T x = T(3 * std::sin(0.01 * i));
            for (int ch = 0; ch < 2; ++ch) ASSERT_EQ(tube->process_push_pull_sag(x, x, T(0.7), ch), T(0)) << i;
        }
    }
}

// Opposite drives: the curve P(g) = f(b + g) - f(b - g) is odd, so the even harmonics
// vanish while the odd ones grow with the drive.
TYPED_TEST(TubeProcess, PushPullCancelsEvenHarmonics) {
    typedef TubeOf<TypeParam> Tube;
    typedef typename TypeParam::Sample T;
    auto tube = stageFromTemplate<Tube>(15, 48000);
    auto y = sineThrough<T>([&](T x) { return tube->process_push_pull_sag(x, -x, 1, 0); }, 20, 48000);
    const double h1 = harmonic(y, 440, 48000, 1);
    EXPECT_LT(harmonic(y, 440, 48000, 2), 1e-4 * h1);
    EXPECT_GT(harmonic(y, 440, 48000, 3), 1e-3 * h1);
}

// A triode stage distorts more when driven harder, and the amount does not depend on
// the sample rate the stage was set up for.
TYPED_TEST(TubeProcess, TriodeDistortionByDriveAndRate) {
    typedef TubeOf<TypeParam> Tube;
    typedef typename TypeParam::Sample T;
    double previousLevel = 0;
    for (double drive : {0.05, 2.0}) {
        double at[3];
        int n = 0;
        for (int rate : {44100, 48000, 96000}) {
            auto tube = stageFromTemplate<Tube>(1, float(rate));
            auto y = sineThrough<T>([&](T x) { return tube->process_triode(x, 1, 0); }, drive, rate);
            at[n++] = thd(y, 440, rate);
        }
        for (int i = 0; i < 2; ++i) EXPECT_NEAR(at[i], at[2], 0.1 * at[2]) << "drive " << drive << " rate " << i;
        EXPECT_GT(at[2], 2 * previousLevel) << "drive " << drive;
        previousLevel = at[2];
    }
    EXPECT_GT(previousLevel, 0.02);
}

TYPED_TEST(TubeProcess, OversampledTriodeTracksBaseRateForm) {
    typedef TubeOf<TypeParam> Tube;
    typedef typename TypeParam::Sample T;
    auto a = stageFromTemplate<Tube>(1, 48000);
    auto b = stageFromTemplate<Tube>(1, 48000);
    auto base = sineThrough<T>([&](T x) { return a->process_triode(x, 1, 0); }, 0.05, 48000);
    auto os = sineThrough<T>([&](T x) { return b->process_triode_os(x, 1, 0); }, 0.05, 48000);
    const double h1 = harmonic(base, 440, 48000, 1);
    EXPECT_NEAR(harmonic(os, 440, 48000, 1), h1, 0.05 * h1);
}

// Fed with silence after set-up, the stage stays at 0; a denormal input counts as 0.
TYPED_TEST(TubeProcess, SilenceSettlesToZero) {
    typedef TubeOf<TypeParam> Tube;
    typedef typename TypeParam::Sample T;
    auto a = stageFromTemplate<Tube>(1, 44100);
    auto b = stageFromTemplate<Tube>(1, 44100);
    const T tiny = std::numeric_limits<T>::denorm_min();
    T ya = 0, yb = 0;
    for (int i = 0; i < 2 * 44100; ++i) {
        ya = a->process_triode(0, 1, 0);
        yb = b->process_triode(tiny, 1, 0);
        ASSERT_EQ(ya, yb) << i;
    }
    EXPECT_LT(std::fabs(double(ya)), 1e-3);
    auto p = stageFromTemplate<Tube>(8, 44100);
    T yp = 0;
    for (int i = 0; i < 44100; ++i) yp = p->process_pentode_os(0, 0, 1, 1);
    EXPECT_LT(std::fabs(double(yp)), 1e-6);
}

TYPED_TEST(TubeProcess, SingleStagePentodeIgnoresSecondInput) {
    typedef TubeOf<TypeParam> Tube;
    typedef typename TypeParam::Sample T;
    TUBE_SET s;
    Tube::loadTemplate(10, s);
    s.mode = 3;
    s.rk = 0.25f;
    Tube a, b;
    a.setup(44100, &s);
    b.setup(44100, &s);
    for (int i = 0; i < 3000; ++i) {
        const T x = T(5 * std::sin(0.02 * i));
        ASSERT_EQ(a.process_pentode(x, 0, 1, 0), b.process_pentode(x, T(std::cos(0.3 * i)), 1, 0)) << i;
    }
}

// The single-stage pentode has no idle reference: the table's rest value passes to the
// coupling section, so at rest the stage gives a standing output, the blend of the
// rows at the bias times the sections' gain. Settled, it gives that from its first
// sample, at the full and at a sagged supply weight; a stage whose sections start
// empty reaches the same value.
TYPED_TEST(TubeProcess, SingleEndedStagePassesItsRestValueOn) {
    typedef TubeOf<TypeParam> Tube;
    typedef typename TypeParam::Sample T;
    TUBE_SET s;
    Tube::loadTemplate(8, s);
    s.mode = TUBE_MODE_SINGLE_ENDED;
    s.plateLoad = 4.0f;
    s.sagRatio = 0.85f;
    double gainAtFull = 0;
    for (double weight : {1.0, 0.8}) {
        const T w = T(weight);
        Tube settled, cold;
        TUBE_SET a = s, b = s;
        settled.setup(48000, &a);
        cold.setup(48000, &b);
        settled.settleAtSupply(w);
        for (auto* f : {&cold.couplingFilter, &cold.characterOut, &cold.topLowpass})
            for (int c = 0; c < 2; ++c) f->x1[c] = f->x2[c] = f->y1[c] = f->y2[c] = 0;
        const double first = double(settled.process_pentode_os(0, 0, w, 0));
        EXPECT_EQ(first, double(settled.restingOutput())) << weight;
        double worst = 0, last = 0;
        for (int i = 0; i < 48000; ++i) {
            worst = std::max(worst, std::fabs(double(settled.process_pentode_os(0, 0, w, 0)) - first));
            last = double(cold.process_pentode_os(0, 0, w, 0));
        }
        EXPECT_LT(worst, 1e-6 * std::fabs(first)) << weight;
        EXPECT_NEAR(last, first, 1e-5 * std::fabs(first)) << weight;
        const double rest = double(settled.readRow(0, 0)) * weight + double(settled.readRow(0, 1)) * (1 - weight);
        // A standing output, not the 0 of an idle reference.
        ASSERT_GT(std::fabs(first), 1.0) << weight;
        const double gain = -first / rest;
        EXPECT_GT(gain, 0) << weight;
        if (weight == 1.0) gainAtFull = gain;
        else EXPECT_NEAR(gain, gainAtFull, 1e-5 * gainAtFull);
    }
}

// Supply weight: s = 1 reads row 0, s = 0 row 1 (the sagged supply), in between a blend.
TYPED_TEST(TubeProcess, SupplyWeightBlendsRows) {
    typedef TubeOf<TypeParam> Tube;
    typedef typename TypeParam::Sample T;
    auto level = [](T s) {
        auto tube = stageFromTemplate<Tube>(15, 48000);
        auto y = sineThrough<T>([&](T x) { return tube->process_push_pull_sag(x, -x, s, 0); }, 10, 48000);
        return harmonic(y, 440, 48000, 1);
    };
    const double full = level(1), sagged = level(0), half = level(T(0.5));
    EXPECT_NE(full, sagged);
    EXPECT_NEAR(half, (full + sagged) / 2, 1e-6 * full);
}

TYPED_TEST(TubeProcess, LongTailedPairGivesOppositeDrives) {
    typedef TubeOf<TypeParam> Tube;
    typedef typename TypeParam::Sample T;
    auto first = stageFromTemplate<Tube>(1, 48000);
    auto second = stageFromTemplate<Tube>(1, 48000);
    first->makeLTPpair(second.get(), 16000);
    for (Tube* t : {first.get(), second.get()}) {
        EXPECT_EQ(t->bypassShelf.type, 2);
        EXPECT_EQ(t->bypassShelf.freq, T(320));
        EXPECT_EQ(t->bypassShelf.dB, T(-2));
        EXPECT_EQ(t->bypassShelf.Q, T(0.5));
    }
    EXPECT_EQ(first->ltpLowpass.freq, T(16000));
    EXPECT_EQ(second->ltpPartner, nullptr);

    std::vector<double> o1, o2;
    for (int i = 0; i < 96000; ++i) {
        const T a = i < 48000 ? T(0) : T(0.01 * std::sin(2 * M_PI * 440.0 * i / 48000));
        T y1, y2;
        first->process_ltp(a, 0, y1, y2, 1, 0);
        if (i >= 48000) {
            o1.push_back(double(y1));
            o2.push_back(double(y2));
        }
    }
    double dot = 0;
    for (size_t i = 0; i < o1.size(); ++i) dot += o1[i] * o2[i];
    EXPECT_LT(dot, 0);
    const double ratio = harmonic(o1, 440, 48000, 1) / harmonic(o2, 440, 48000, 1);
    EXPECT_NEAR(ratio, double(T(0.157f)) * double(T(6.35f)), 2e-3);

    // An unjoined stage drives only its own half.
    auto lone = stageFromTemplate<Tube>(1, 48000);
    T y1 = 1, y2 = 1;
    lone->process_ltp(T(0.1), 0, y1, y2, 1, 1);
    EXPECT_EQ(y2, 0);
    EXPECT_TRUE(std::isfinite(double(y1)));
}

// The memory leaks by 1 - (1 - decay) · 44100 / rate per sample.
TYPED_TEST(TubeProcess, FennickMemoryLeak) {
    typedef TubeOf<TypeParam> Tube;
    for (float rate : {44100.0f, 88200.0f}) {
        TUBE_SET s;
        Tube::loadTemplate(8, s);
        s.fennickAmount = 0;
        Tube tube;
        tube.setup(rate, &s);
        const double coef = 1 - (1 - double(0.99f)) * 44100 / rate;
        EXPECT_NEAR(double(tube.fennickCoef), coef, 1e-6);
        for (int i = 0; i < 100; ++i) tube.process_fennick(0, 1, 0);
        EXPECT_EQ(tube.fennickState[0], 0);
        tube.fennickState[0] = 1;
        for (int i = 0; i < 10; ++i) tube.process_fennick(0, 1, 0);
        EXPECT_NEAR(double(tube.fennickState[0]), std::pow(coef, 10), 1e-5);
        EXPECT_EQ(tube.fennickState[1], 0);
    }
    // With its amount, a grid driven below 0 charges the memory of that channel only.
    auto tube = stageFromTemplate<Tube>(8, 44100);
    for (int i = 0; i < 1000; ++i) tube->process_fennick(typename TypeParam::Sample(-60), 1, 0);
    EXPECT_GT(tube->fennickState[0], 0);
    EXPECT_EQ(tube->fennickState[1], 0);
}

TYPED_TEST(TubeProcess, FormsAllocateNothing) {
    typedef TubeOf<TypeParam> Tube;
    typedef typename TypeParam::Sample T;
    auto tri = stageFromTemplate<Tube>(1, 48000);
    auto other = stageFromTemplate<Tube>(1, 48000);
    auto pen = stageFromTemplate<Tube>(15, 48000);
    tri->makeLTPpair(other.get(), 16000);
    T sink = 0;
    AllocCount count;
    for (int i = 0; i < 1000; ++i) {
        const T x = T(std::sin(0.05 * i));
        const int ch = i & 1;
        T a, b;
        sink += tri->process_triode(x, 1, ch) + tri->process_triode_os(x, T(0.5), ch);
        tri->process_ltp(x, 0, a, b, 1, ch);
        sink += a + b + pen->process_pentode(x, -x, 1, ch) + pen->process_push_pull_sag(x, -x, 1, ch) +
                pen->process_fennick(x, 1, ch);
    }
    EXPECT_EQ(count.allocations(), 0);
    EXPECT_TRUE(std::isfinite(double(sink)));
}

// Records of the table below: the 12AX7 template, a bypassed 7025 at a high supply,
// and a 12AX7 with a 39 kOhm unbypassed cathode and dynamic bias 3, whose balance
// lies some 17 V down its grid (a four-triode preamp's third stage).
TUBE_SET tableRecord(int which) {
    TUBE_SET s;
    qwxcTube3<double, 1>::loadTemplate(which == 1 ? 4 : 1, s);
    if (which == 1) s.vpp = 375, s.rk = 1.5f, s.ck = 25, s.clipSoftness = 1;
    if (which == 2) {
        s.couplingFreq = 25, s.vpp = 406, s.dynBiasAmount = 3, s.rk = 39, s.plateLoad = 100, s.rg = 320;
        s.cathodeUnbypassed = true;
    }
    return s;
}

// Set up afresh, a stage fed silence stays silent from its first sample: the bias
// loop and the cathode path start at their balance, not at 0.
TYPED_TEST(TubeProcess, SilenceFromTheFirstSample) {
    typedef TubeOf<TypeParam> Tube;
    for (int which : {0, 1, 2}) {
        for (bool os : {false, true}) {
            TUBE_SET s = tableRecord(which);
            Tube t;
            t.setup(48000, &s);
            double worst = 0;
            for (int i = 0; i < 48000; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    worst = std::max(
                        worst, std::fabs(double(os ? t.process_triode_os(0, 1, ch) : t.process_triode(0, 1, ch))));
            EXPECT_LT(worst, 1e-6) << "record " << which << (os ? " oversampled" : "");
        }
    }
}

// Every way through set-up ends with the stage settled: its idle reference is the
// resting plate value, which the per-sample forms take without looking again, so a
// new stage fed silence gives nothing from its first sample; a single-ended stage,
// which has no idle reference, gives its resting output. The paths: each mode, a record
// refused for its template, a type with no template (disabled), a second set-up of a
// stage that has run, and an unusable sample rate.
TYPED_TEST(TubeProcess, EverySetUpSettlesTheIdleReference) {
    typedef TubeOf<TypeParam> Tube;
    typedef typename TypeParam::Sample T;
    struct Case {
        const char* name;
        int type;
        void (*mutate)(TUBE_SET&);
        float rate;
        bool runFirst;
    } cases[] = {
        {"plate follower", 1, [](TUBE_SET&) {}, 48000, false},
        {"push-pull", 15, [](TUBE_SET&) {}, 48000, false},
        {"single ended", 9, [](TUBE_SET& s) { s.mode = TUBE_MODE_SINGLE_ENDED; }, 48000, false},
        {"refused record", 1, [](TUBE_SET& s) { s.KG1 = 0; }, 44100, false},
        {"no template", 42, [](TUBE_SET&) {}, 44100, false},
        {"set up again", 1, [](TUBE_SET& s) { s.vpp = 300; }, 96000, true},
        {"unusable rate", 1, [](TUBE_SET&) {}, std::numeric_limits<float>::quiet_NaN(), false},
    };
    for (const Case& c : cases) {
        Tube t;
        if (c.runFirst) {
            TUBE_SET first;
            Tube::loadTemplate(c.type, first);
            t.setup(44100, &first);
            for (int i = 0; i < 2000; ++i) t.process_triode(T(3 * std::sin(0.05 * i)), 1, i & 1);
        }
        TUBE_SET s;
        Tube::loadTemplate(c.type, s);
        c.mutate(s);
        t.setup(c.rate, &s);
        EXPECT_TRUE(t.idleKnown) << c.name;
        if (c.runFirst) {
            // The sections still carry the earlier signal; the reference is a new stage's.
            Tube fresh;
            fresh.setup(c.rate, &s);
            EXPECT_EQ(t.idleOutput, fresh.idleOutput) << c.name;
            continue;
        }
        double worst = 0;
        for (int i = 0; i < 64; ++i)
            for (int ch = 0; ch < 2; ++ch) {
                const T y = t.mode == TUBE_MODE_PLATE_FOLLOWER ? t.process_triode(0, 1, ch) : t.process_pentode_os(0, 0, 1, ch);
                worst = std::max(worst, std::fabs(double(y) - double(t.restingOutput())));
            }
        EXPECT_LT(worst, 1e-6) << c.name;
    }
}

// Real-time and mix-down stages build the same tables and settle at the same
// operating point, so they agree on loud and on small signals alike.
TYPED_TEST(TubeProcess, FloatAndDoubleAgree) {
    typedef TubeOf<TypeParam> Tube;
    typedef typename TypeParam::Sample T;
    if (sizeof(T) != 8) return;
    auto relative = [](auto form, double amplitude) {
        double e = 0, r = 0;
        for (int i = 0; i < 48000; ++i) {
            const double x =
                amplitude * (std::sin(2 * M_PI * 440.0 * i / 48000) + 0.3 * std::sin(2 * M_PI * 1710.0 * i / 48000));
            const auto [yd, yf] = form(x);
            e += (yd - yf) * (yd - yf), r += yd * yd;
        }
        return std::sqrt(e / r);
    };
    for (int which : {0, 1, 2}) {
        for (double amplitude : {1e-2, 0.05, 1.5}) {
            TUBE_SET a = tableRecord(which), b = a;
            Tube d;
            qwxcTube3<float, 0> f;
            d.setup(48000, &a);
            f.setup(48000, &b);
            EXPECT_EQ(double(d.lutLow), double(f.lutLow)) << which;
            const double base = relative(
                [&](double x) {
                    return std::make_pair(double(d.process_triode(T(x), 1, 0)),
                                          double(f.process_triode(float(x), 1, 0)));
                },
                amplitude);
            const double over = relative(
                [&](double x) {
                    return std::make_pair(double(d.process_triode_os(T(x), 1, 1)),
                                          double(f.process_triode_os(float(x), 1, 1)));
                },
                amplitude);
            EXPECT_LT(base, 1e-3) << "record " << which << " at " << amplitude;
            EXPECT_LT(over, 1e-3) << "record " << which << " at " << amplitude << ", oversampled";
        }
    }
    // A push-pull pair reads the difference of two rows near its bias: no coarser
    // in single precision for a small drive than for a large one.
    for (double amplitude : {1e-3, 1.0, 20.0}) {
        TUBE_SET a, b;
        Tube::loadTemplate(10, a);
        a.vpp = 470, a.classAB = 0.67f;
        b = a;
        Tube d;
        qwxcTube3<float, 0> f;
        d.setup(48000, &a);
        f.setup(48000, &b);
        const double e = relative(
            [&](double x) {
                return std::make_pair(double(d.process_pentode_os(T(x), T(-x), 1, 0)),
                                      double(f.process_pentode_os(float(x), float(-x), 1, 0)));
            },
            amplitude);
        EXPECT_LT(e, 1e-3) << "push-pull at " << amplitude;
    }
}

// Records come from presets: whatever their numbers, set-up builds finite tables and
// every form gives finite output. Unusable divisors bring back the type's template.
TYPED_TEST(TubeProcess, HostileRecords) {
    typedef TubeOf<TypeParam> Tube;
    typedef typename TypeParam::Sample T;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        int type;
        void (*mutate)(TUBE_SET&, float, float);
        bool template_back;
    } cases[] = {
        {"MU NaN", 1, [](TUBE_SET& s, float n, float) { s.MU = n; }, false},
        {"vpp inf", 8, [](TUBE_SET& s, float, float i) { s.vpp = i; }, false},
        {"all NaN", 5, [](TUBE_SET& s, float n, float) { for (float32le* f = &s.MU; f <= &s.KVB; ++f) *f = n; }, false},
        {"KG1 zero", 1, [](TUBE_SET& s, float, float) { s.KG1 = 0; }, true},
        {"KP negative", 15, [](TUBE_SET& s, float, float) { s.KP = -1; }, true},
        {"KVB negative", 2, [](TUBE_SET& s, float, float) { s.KVB = -1e30f; }, true},
        {"EX negative", 1, [](TUBE_SET& s, float, float) { s.EX = -2; }, true},
        {"plate load zero", 1, [](TUBE_SET& s, float, float) { s.plateLoad = 0; }, true},
        {"sag zero", 8, [](TUBE_SET& s, float, float) { s.sagRatio = 0; }, true},
        {"rp negative", 1, [](TUBE_SET& s, float, float) { s.rp = -200; }, true},
        {"softness negative", 7, [](TUBE_SET& s, float, float) { s.clipSoftness = -1; }, true},
        {"decay runaway", 8, [](TUBE_SET& s, float, float) { s.fennickDecay = -50; }, true},
        {"huge supply", 1, [](TUBE_SET& s, float, float) { s.vpp = 3e38f; }, false},
        {"tiny MU", 1, [](TUBE_SET& s, float, float) { s.MU = 1e-30f; }, false},
        {"single ended no resistance", 9, [](TUBE_SET& s, float, float) { s.mode = 3; s.rp = 0; s.rk = 0; }, true},
        {"mode 7", 1, [](TUBE_SET& s, float, float) { s.mode = 7; }, false},
        {"huge attenuation", 1, [](TUBE_SET& s, float, float) { s.attenuationDb = 3e38f; }, true},
        {"huge headroom", 1, [](TUBE_SET& s, float, float) { s.headroomDb = 1e4f; }, true},
        {"extreme bias adjust", 8, [](TUBE_SET& s, float, float) { s.biasAdjust = -1.7e38f; }, true},
    };
    for (const Case& c : cases) {
        TUBE_SET s, tmpl;
        Tube::loadTemplate(c.type, s);
        Tube::loadTemplate(c.type, tmpl);
        c.mutate(s, nan, inf);
        Tube tube;
        tube.setup(44100, &s);
        if (c.template_back) {
            EXPECT_EQ(std::memcmp(&tube.set, &tmpl, sizeof tmpl), 0) << c.name;
        }
        for (int r = 0; r < 2; ++r)
            for (int i = 0; i < 4096; ++i) ASSERT_TRUE(std::isfinite(double(tube.lut.rows[r].data()[i]))) << c.name;
        double sum = 0;
        for (int i = 0; i < 4096; ++i) {
            const T x = T(2 * std::sin(0.03 * i));
            T a, b;
            tube.process_ltp(x, 0, a, b, 1, 1);
            sum += double(tube.process_triode(x, 1, 0)) + double(tube.process_triode_os(x, T(0.3), 1)) +
                   double(tube.process_pentode_os(x, -x, 1, 0)) + double(tube.process_push_pull_sag(x, -x, 0, 1)) +
                   double(tube.process_fennick(x, 1, 0)) + double(a);
        }
        T block[256];
        for (int i = 0; i < 256; ++i) block[i] = T(std::sin(0.1 * i));
        tube.processSamples(nullptr, 100);
        tube.processSamples(block, 256);
        for (T v : block) sum += double(v);
        EXPECT_TRUE(std::isfinite(sum)) << c.name;
    }
    // A type with no template constants ends as a stage that passes its input through.
    TUBE_SET s;
    Tube::loadTemplate(42, s);
    Tube tube;
    tube.setup(44100, &s);
    EXPECT_TRUE(bool(tube.set.disabled));
    EXPECT_TRUE(tube.unbuilt);
    EXPECT_EQ(tube.stageGain, 1);
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(std::isfinite(double(tube.process_triode(T(std::sin(0.1 * i)), 1, 0))));
    // Disabled by its own record (the tube page's "Disable circuit"), the stage is built
    // from that record: only the path above counts as unbuilt.
    Tube::loadTemplate(15, s);
    s.disabled = true;
    tube.setup(44100, &s);
    EXPECT_TRUE(tube.disabled);
    EXPECT_FALSE(tube.unbuilt);
    // A host's unusable sample rate is replaced.
    auto fast = stageFromTemplate<Tube>(1, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(fast->sampleRate, T(44100));
}

// A record found by fuzzing: a near-step plate curve (EX 0.012) with the Miller section
// flat, whose bias feedback loop runs away unless its offset stays within the table.
TYPED_TEST(TubeProcess, RunawayBiasFeedbackStaysFinite) {
    typedef TubeOf<TypeParam> Tube;
    typedef typename TypeParam::Sample T;
    const std::vector<unsigned char> bytes = vlxtest::readBytes(vlxtest::fixture("tubes/records/runaway_bias_loop"));
    ASSERT_GT(bytes.size(), 100u);
    TUBE_SET s;
    std::memcpy(static_cast<void*>(&s), bytes.data(), std::min(bytes.size(), sizeof s));
    Tube tube;
    tube.setup(44100, &s);
    for (int i = 0; i < 4096; ++i) {
        const T y = tube.process_triode(T(0.05 * std::sin(0.07 * i)), 1, i & 1);
        ASSERT_TRUE(std::isfinite(double(y))) << i;
        ASSERT_LE(std::fabs(double(tube.biasShift[i & 1])), double(tube.lutHigh - tube.lutLow));
    }
}

// Each stage measures with its own high-pass: measuring another stage in between
// leaves a stage's result untouched.
TYPED_TEST(TubeProcess, MeasuringBlockKeepsStagesApart) {
    typedef TubeOf<TypeParam> Tube;
    typedef typename TypeParam::Sample T;
    TUBE_SET s;
    Tube::loadTemplate(14, s);
    s.mode = 3;
    s.rk = 0.25f;
    s.plateLoad = 4.0f;
    auto run = [&](bool other) {
        Tube a, b;
        a.setup(44100, &s);
        b.setup(44100, &s);
        a.processSamples(nullptr, 4410);
        b.processSamples(nullptr, 4410);
        T block[512];
        if (other) {
            for (int i = 0; i < 512; ++i) block[i] = T(8 * std::sin(0.2 * i));
            b.processSamples(block, 512);
        }
        for (int i = 0; i < 512; ++i) block[i] = T(std::sin(0.05 * i));
        a.processSamples(block, 512);
        return std::vector<T>(block, block + 512);
    };
    const std::vector<T> alone = run(false), interleaved = run(true);
    EXPECT_EQ(alone, interleaved);
    double energy = 0;
    for (T v : alone) energy += double(v) * double(v);
    EXPECT_GT(energy, 0);

    // Mode 1 passes the block unchanged; an empty primer does nothing else.
    TUBE_SET m;
    Tube::loadTemplate(1, m);
    m.mode = 1;
    Tube t;
    t.setup(44100, &m);
    t.processSamples(nullptr, 0);
    T block[8] = {1, -2, 3, -4, 5, -6, 7, -8};
    t.processSamples(block, 8);
    EXPECT_EQ(block[7], T(-8));
    EXPECT_EQ(t.processHighpass.type, 5);
}

}  // namespace

namespace {

// A plate follower set up afresh starts from rest: silence in gives no step out.
TYPED_TEST(TubeProcess, FreshStageStartsWithoutStep) {
    typedef TubeOf<TypeParam> Tube;
    auto a = stageFromTemplate<Tube>(1, 44100);
    const double first = std::fabs(double(a->process_triode(0, 1, 0)));
    EXPECT_LT(first, 1.0);
}

// The set-up's shortcuts (steps without a unit coefficient's multiply, the muted
// cathode path skipped, the shift then taken from the negated rest bias) give the
// bits of the general steps, through a loud passage and past a plate signal that is
// not finite, in every per-sample form. A grid signal that is not finite gives one
// the bias path turns to NaN as well; an idle reference of -inf for one sample gives
// an infinite plate signal beside a finite bias path.
TYPED_TEST(TubeProcess, FastPathsKeepTheGeneralBits) {
    typedef TubeOf<TypeParam> Tube;
    typedef typename TypeParam::Sample T;
    auto general = [](Tube& t) {
        t.unitIn = t.unitIn2 = t.unitShelf = t.unitMiller = t.unitCoupling = t.unitOut = false;
        t.quietCathode = t.quietCathodeOs = false;
    };
    auto same = [](T a, T b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    struct Case {
        int type;
        bool unbypassed;
    };
    for (const Case c : {Case{1, false}, Case{1, true}, Case{15, true}}) {
        TUBE_SET s;
        Tube::loadTemplate(c.type, s);
        s.cathodeUnbypassed = c.unbypassed;
        Tube fast, plain;
        TUBE_SET a = s, b = s;
        fast.setup(48000, &a);
        plain.setup(48000, &b);
        EXPECT_TRUE(fast.unitIn && fast.unitOut) << c.type;
        EXPECT_EQ(fast.quietCathode, c.unbypassed || c.type == 15) << c.type;
        general(plain);
        for (int i = 0; i < 6000; ++i) {
            T x = T((i < 3000 ? 0.3 : 40.0) * std::sin(0.013 * i));
            if (i == 5000) x = std::numeric_limits<T>::infinity();
            if (i == 5500) x = std::numeric_limits<T>::quiet_NaN();
            const T s1 = T(0.8 + 0.1 * std::sin(0.001 * i));
            const T idle = fast.idleOutput;
            if (i == 5800) fast.idleOutput = plain.idleOutput = -std::numeric_limits<T>::infinity();
            if (c.type == 15) {
                ASSERT_TRUE(same(fast.process_pentode_os(x, -x, s1, 0), plain.process_pentode_os(x, -x, s1, 0))) << i;
            } else {
                ASSERT_TRUE(same(fast.process_triode(x, s1, 0), plain.process_triode(x, s1, 0))) << i;
                ASSERT_TRUE(same(fast.process_triode_os(x, s1, 1), plain.process_triode_os(x, s1, 1))) << i;
            }
            fast.idleOutput = plain.idleOutput = idle;
        }
        // The infinite plate signal ended the muted paths.
        if (c.type != 15) {
            EXPECT_FALSE(fast.quietCathode || fast.quietCathodeOs) << c.type;
        }
    }
}

// The row read's single compare of the entry against the read that first checks the
// position's reach and then the entry: the same bits inside the table, at its ends,
// beyond them, far beyond and for infinite and NaN offsets.
TYPED_TEST(TubeProcess, RowReadMatchesTwoStepRead) {
    typedef TubeOf<TypeParam> Tube;
    typedef typename TypeParam::Sample T;
    constexpr int N = Tube::LUT_SIZE;
    auto twoStep = [](const Tube& t, T dv, int r) {
        const T* p = t.lut.rowPointers[r];
        const T f = t.biasFraction[r] + dv * t.lut.invStep;
        if (!(f >= T(1 - N) && f < T(N))) return t.lut.lookupUpValue(t.gridBias[r][0] + dv, r);
        const int whole = int(std::floor(f));
        const T frac = f - T(whole);
        const int i = t.biasEntry[r] + whole;
        if (i >= 0 && i <= N - 2) return t.lut.pairs(r)[2 * i] + t.lut.pairs(r)[2 * i + 1] * frac;
        if (i < 0) return p[0] + (T(i) + frac) * t.lut.lowerSlope;
        return p[N - 1] + (T(i - (N - 1)) + frac) * t.lut.upperSlope;
    };
    auto same = [](T a, T b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    const T inf = std::numeric_limits<T>::infinity(), nan = std::numeric_limits<T>::quiet_NaN();
    for (int type : {1, 8}) {
        auto tube = stageFromTemplate<Tube>(type, 48000);
        for (int r = 0; r < 2; ++r) {
            const T step = T(1) / tube->lut.invStep;
            std::vector<T> offsets = {T(1e3),  T(-1e3),  T(1e6), T(-1e6), T(3e7), T(-3e7),
                                      T(1e30), T(-1e30), inf,    -inf,    nan};
            // Entries about the bias and each end of the table, just inside and past it.
            const T toLow = -T(tube->biasEntry[r]) * step, toHigh = T(N - 1 - tube->biasEntry[r]) * step;
            for (T from : {T(0), toLow, toHigh})
                for (T e : {T(0), T(0.25), T(-0.75), T(0.5), T(-0.5), T(2), T(-3)}) offsets.push_back(from + e * step);
            for (int i = 0; i < 200; ++i) offsets.push_back(T(40 * std::sin(0.37 * i)));
            for (T dv : offsets)
                EXPECT_TRUE(same(tube->readRow(dv, r), twoStep(*tube, dv, r))) << type << " " << r << " " << dv;
        }
    }
}

// Stages of two records (the second's cathode unbypassed), twice over: pa and pb to
// run side by side, a and b each on its own.
template <typename Tube>
struct TwoRecordsTwice {
    TUBE_SET records[4];
    Tube pa, pb, a, b;
    TwoRecordsTwice() {
        Tube::loadTemplate(1, records[0]);
        records[1] = records[0];
        records[1].cathodeUnbypassed = true, records[1].plateLoad = 70.0f, records[1].dynBiasAmount = 3.0f;
        records[2] = records[0];
        records[3] = records[1];
        Tube* stages[4] = {&pa, &pb, &a, &b};
        for (int i = 0; i < 4; ++i) stages[i]->setup(48000, &records[i]);
    }
};

// Two stages side by side give the bits of each stage on its own: different records
// (one cathode unbypassed), a loud passage, a plate signal that is not finite, a moving
// supply, both channels.
TYPED_TEST(TubeProcess, TriodePairMatchesTwoTriodes) {
    typedef TubeOf<TypeParam> Tube;
    typedef typename TypeParam::Sample T;
    auto same = [](T a, T b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    TwoRecordsTwice<Tube> t;
    Tube &pa = t.pa, &pb = t.pb, &a = t.a, &b = t.b;
    for (int i = 0; i < 8000; ++i) {
        const int ch = i & 1;
        T x = T((i < 3000 ? 0.3 : 40.0) * std::sin(0.013 * i));
        T xb = T((i < 4000 ? 1.5 : 25.0) * std::cos(0.021 * i));
        if (i == 6000) x = std::numeric_limits<T>::infinity();
        if (i == 7000) xb = std::numeric_limits<T>::quiet_NaN();
        const T s = T(0.8 + 0.1 * std::sin(0.001 * i));
        T yb;
        const T y = pa.process_triode_pair(pb, x, xb, s, ch, yb);
        const T ya = a.process_triode(x, s, ch);
        ASSERT_TRUE(same(y, ya)) << i;
        ASSERT_TRUE(same(yb, b.process_triode(xb, s, ch))) << i;
    }
}


// A joined long-tailed pair steps its halves side by side with the bits of each half's
// own oversampled form: halves of different records (one cathode unbypassed), a loud
// passage, a drive that is not finite, a moving supply, both channels.
TYPED_TEST(TubeProcess, JoinedPairMatchesItsHalvesOnTheirOwn) {
    typedef TubeOf<TypeParam> Tube;
    typedef typename TypeParam::Sample T;
    // A NaN's sign follows operand order, which the compiler may swap: any two NaNs match.
    auto same = [](T a, T b) { return std::memcmp(&a, &b, sizeof a) == 0 || (a != a && b != b); };
    TwoRecordsTwice<Tube> t;
    Tube &pa = t.pa, &pb = t.pb, &a = t.a, &b = t.b;
    pa.makeLTPpair(&pb, 16000);
    a.makeLTPpair(&b, 16000);
    for (int i = 0; i < 8000; ++i) {
        const int ch = i & 1;
        T x = T((i < 3000 ? 0.3 : 40.0) * std::sin(0.013 * i));
        const T fb = T((i < 4000 ? 0.1 : 8.0) * std::cos(0.021 * i));
        if (i == 6000) x = std::numeric_limits<T>::infinity();
        if (i == 7000) x = std::numeric_limits<T>::quiet_NaN();
        const T s = T(0.8 + 0.1 * std::sin(0.001 * i));
        T y1, y2;
        pa.process_ltp(x, fb, y1, y2, s, ch);
        const T u1 = qwxFlush((x - fb - fb) * T(0.157f)), u2 = qwxFlush(fb - x);
        const T r1 = a.process_plate_follower_sag_new2_os(u1, s, ch) * T(6.35f);
        const T r2 = b.process_plate_follower_sag_new2_os(u2, s, ch);
        ASSERT_TRUE(same(y1, r1)) << i;
        ASSERT_TRUE(same(y2, r2)) << i;
    }
}

}  // namespace
