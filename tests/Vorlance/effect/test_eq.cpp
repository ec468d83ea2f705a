// The three equalisers: records, parameter routing, and each band's measured
// response against the analytic second- and first-order curves.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Vorlance/effect/eq8.h"
#include "Vorlance/effect/fx_01.h"
#include "Vorlance/effect/fx_gr8.h"
#include "tests/Vorlance/effect/EqTestSupport.h"

using namespace eqtest;
using vlxtest::cplx;

namespace {

// One band as the tests both send it and predict it. Lists are positional, so {250, -12, 1.5f, 1}
// is 250 Hz, -12 dB, Q 1.5, type 1; reordering the fields would silently change every table below.
struct Band {
    float freq, dB, Q;
    int type;
};

// The analogue prototype of a second-order band, warped at the band's own corner,
// with the limits every band applies: 0.49 of the rate, Q at least 0.05, shelf
// slopes within 0.5 to 1.9.
cplx analytic2nd(const Band& b, double f, double fs) {
    // The cap follows the rate: at 96000 it is 47040 Hz, so the 60000 Hz entry of kBands is
    // limited at that rate too.
    const double f0 = std::min(double(b.freq), 0.49 * fs);
    double q = std::max(double(b.Q), 0.05);
    const bool shelf = b.type == 2 || b.type == 3 || b.type == 8 || b.type == 9;
    // The floor comes first, then shelves get the narrower range: a shelf Q of 5.0 becomes 1.9 and
    // 0.1 becomes 0.5, while a peak's 0.01 only rises to 0.05.
    if (shelf) q = std::min(std::max(q, 0.5), 1.9);
    const cplx s = vlxtest::bilinearS(f, fs, 2.0 * vlxtest::kPi * f0 / fs);
    // Dividing by 40 makes A the square root of the linear gain: +6 dB gives A = 1.41, and A
    // squared, about 2.0, is the gain at a peak's centre.
    const double A = std::pow(10.0, b.dB / 40.0);
    namespace p = vlxtest::proto;
    // Types 8 to 11 are expected to measure the same as 2 to 5, so they share their curves. Type 7
    // has no case of its own and reaches the default, as would any type outside 1 to 11.
    switch (b.type) {
        case 1: return p::peaking(s, A, q);
        case 2:
        case 8: return p::lowShelf(s, A, q);
        case 3:
        case 9: return p::highShelf(s, A, q);
        case 4:
        case 10: return p::lowPass(s, q);
        case 5:
        case 11: return p::highPass(s, q);
        case 6: return p::notch(s, q);
        default: return p::bandPass(s, q);
    }
}

// The first-order passes: a pole at exp(-2 pi f / fs); the low pass with a zero at -0.12.
cplx analytic1st(const Band& b, double f, double fs) {
    // The corner is capped as in the second-order form; Q and dB play no part here. For 2000 Hz at
    // 48000 the pole is exp(-0.2618), about 0.770.
    const double pole = std::exp(-6.283 * std::min(double(b.freq), 0.49 * fs) / fs);
    if (b.type == 4 || b.type == 10) {
        // Dividing by 1.12 makes the gain 1 at 0 Hz, where the numerator sums to 1.12 * b0 and the
        // denominator is 1 - pole. A pole of 0.770 gives b0 of about 0.206.
        const double b0 = (1 - pole) / 1.12;
        return vlxtest::firstOrderResponse(b0, 0.12 * b0, pole, f, fs);
    }
    if (b.type == 5 || b.type == 11) {
        // Equal and opposite coefficients put a zero at 0 Hz, and halving 1 + pole makes the gain
        // 1 at half the sample rate.
        const double b0 = (1 + pole) / 2;
        return vlxtest::firstOrderResponse(b0, -b0, pole, f, fs);
    }
    // Peak, notch and band pass end here. A shelf would too, which is not what its filter does, so
    // callers must not ask for a first-order shelf.
    return 1.0;  // no first-order form: the band passes the signal
}

// Sets one band through its knob ids, as a running module receives them. The argument's type picks
// the overload (float, int or bool), so a type sent as a float would take another path. Switching
// on is part of the call: a test that wants the band off must do so afterwards.
template <typename M>
void sendBand(M& m, int band, const Band& b, bool secondOrder) {
    const VLX_EQ_BAND_IDS& id = VLX_EQ_BANDS[band];
    m.paramToCore(id.freq, b.freq);
    m.paramToCore(id.gain, b.dB);
    m.paramToCore(id.q, b.Q);
    m.paramToCore(id.type, b.type);
    m.paramToCore(id.secondOrder, secondOrder);
    m.paramToCore(id.on, true);
}

// The highest probe must stay below half the lowest rate used, 22050 Hz at 44100. None sits on
// 1200 Hz, the centre of the notch in kBands, where the wanted response is zero and a relative
// error has no meaning.
const double kProbes[] = {60, 200, 700, 1500, 4000, 9000, 16000};

// Checks a measured impulse response h at each probe against the curve for the chosen order. The
// rate must be the one the module runs at, since both the corner cap and the warping depend on it.
void expectResponse(const std::vector<double>& h, double fs, const Band& b, bool secondOrder, double tolerance,
                    const std::string& what) {
    for (double f : kProbes) {
        const cplx want = secondOrder ? analytic2nd(b, f, fs) : analytic1st(b, f, fs);
        EXPECT_LT(vlxtest::relError(at(h, f, fs), want), tolerance)
            << what << " at " << f << " Hz, rate " << fs << ", type " << b.type << ", order " << (secondOrder ? 2 : 1);
    }
}

// Twelve entries cover types 1 to 11 and four more hit the limits. With sixteen in all, the n % 8
// in eq8Responses gives each of the eight bands two of them.
const Band kBands[] = {
    {1000, 9, 0.7f, 1},   {250, -12, 1.5f, 1},  {300, 6, 0.7f, 2},   {3000, -8, 1.0f, 3}, {2000, 0, 0.7f, 4},
    {400, 0, 2.0f, 5},    {1200, 0, 3.0f, 6},   {900, 0, 1.2f, 7},   {500, -6, 1.4f, 8},  {5000, 5, 0.6f, 9},
    {3000, 0, 0.9f, 10},  {700, 0, 0.8f, 11},
    // the limits: a corner above 0.49 of the rate, a Q below the floor, shelf slopes outside 0.5..1.9
    {60000, 0, 0.7f, 4},  {800, 6, 0.01f, 1},   {200, 9, 5.0f, 2},   {4000, -9, 0.1f, 3},
};

// The tolerance is a parameter because the float engine rounds far more than the double one: 6e-3
// against 1e-4 in the test below.
template <typename T, int k>
void eq8Responses(double tolerance) {
    for (float host : {44100.0f, 48000.0f, 96000.0f}) {
        for (size_t n = 0; n < std::size(kBands); ++n) {
            for (bool second : {true, false}) {
                const int t = kBands[n].type;
                if (!second && (t == 2 || t == 3 || t == 8 || t == 9)) continue;  // shelves: the filter's own
                // A new module for each case, so no band or history left by the previous case can
                // colour the response.
                Rig<eq8, T, k> r("eq8", host);
                r.m().prepare();
                const int band = int(n % 8);  // every band in turn
                sendBand(r.m(), band, kBands[n], second);
                // The window must outlast the ringing, as a cut-off tail would show up as an error
                // at the low probes; 65536 samples still last 0.68 s at 96000.
                const std::vector<double> h = impulse(r.m(), 1 << 16);
                expectResponse(h, r.rate(), kBands[n], second, tolerance, "eq8 band " + std::to_string(band + 1));
                float stored = 0;
                r.m().paramFromCore(VLX_EQ_BANDS[band].freq, stored);
                // Compared exactly, which matters for the 60000 Hz entry: its filter runs at the
                // capped corner while the record must still read back 60000.
                EXPECT_EQ(stored, kBands[n].freq) << "the record keeps the value sent";
            }
        }
    }
}

TEST(Eq8, EveryTypeAndOrderMeasuredAgainstTheAnalyticCurve) {
    eq8Responses<float, 0>(6e-3);
    eq8Responses<double, 1>(1e-4);
}

// Bands run in series; a band switched off leaves the signal and its own history alone.
TEST(Eq8, BandsInSeriesAndOffBandsSkipped) {
    Rig<eq8, double, 1> r("eq8", 48000);
    const double fs = r.rate();
    r.m().prepare();
    const Band a{1000, 6, 1.0f, 1}, b{5000, -4, 0.7f, 3}, c{300, 0, 0.7f, 5};
    sendBand(r.m(), 2, a, true);
    sendBand(r.m(), 6, b, true);
    sendBand(r.m(), 7, c, true);
    // sendBand has just switched this band on, so the order matters. Were the 300 Hz high pass
    // still running, the 60 Hz probe would fall to about 0.04 of its expected value.
    r.m().paramToCore(VLX_EQ_BANDS[7].on, false);
    const std::vector<double> h = impulse(r.m(), 1 << 17);
    // Linear sections in series multiply, so the expected response is the product of the two
    // active bands only.
    for (double f : kProbes)
        EXPECT_LT(vlxtest::relError(at(h, f, fs), analytic2nd(a, f, fs) * analytic2nd(b, f, fs)), 1e-4) << f;
}

// The output gain has no id: it comes from the record at the preparation.
TEST(Eq8, RecordBandsTakeEffectAtPreparation) {
    Rig<eq8, float, 0> r("eq8", 44100);
    PRESET_EQ8 p;
    p.eqOn[4] = true;
    p.eqSecondOrder[4] = true;
    p.eq[4].freq = 2000;
    p.eq[4].dB = -6;
    p.eq[4].Q = 1;
    // Separate from dB: dB shapes the peak, gainDB scales the band's whole output. At 2000 Hz the
    // two add up to -12 dB, while far from the peak only the factor g, about 0.5, remains.
    p.eq[4].gainDB = -6;
    p.eq[4].type = 1;
    r.m().OnSetPreset(reinterpret_cast<char*>(&p), sizeof p);
    r.m().prepare();
    const std::vector<double> h = impulse(r.m(), 1 << 15);
    const double g = std::pow(10.0, -6.0 / 20.0);
    for (double f : kProbes)
        EXPECT_LT(vlxtest::relError(at(h, f, 44100), g * analytic2nd({2000, -6, 1, 1}, f, 44100)), 3e-3) << f;
}

// A first-order band shares x1 and y1 with its second-order section, and each
// channel keeps its own history.
template <template <typename, int> class M>
void historiesKept(const char* id) {
    Rig<M, double, 1> r(id, 44100);
    r.m().prepare();
    sendBand(r.m(), 0, {800, 0, 0.7f, 4}, false);
    // The reference gets the same settings but no audio before the impulse, so its histories are
    // still empty when it is measured.
    Rig<M, double, 1> ref(id, 44100);
    ref.m().prepare();
    sendBand(ref.m(), 0, {800, 0, 0.7f, 4}, false);

    std::vector<double> x(600);
    for (size_t i = 0; i < x.size(); ++i) x[i] = std::sin(0.05 * double(i));
    const std::vector<double> a = vlxmod::render(r.m(), x, 300, 1);  // channel 0 only
    // Channel 1 has seen nothing: an impulse on both gives the fresh response there.
    qwxSafeStorage<double> buf[2];
    buf[0].enlarge(64);
    buf[1].enlarge(64);
    for (int i = 0; i < 64; ++i) buf[0].data()[i] = buf[1].data()[i] = i == 0 ? 1.0 : 0.0;
    // Both modules change order without a new preparation, which might clear the very history this
    // test is about.
    r.m().paramToCore(VLX_EQ_BANDS[0].secondOrder, true);
    ref.m().paramToCore(VLX_EQ_BANDS[0].secondOrder, true);
    r.m().processSamples(buf, 64, 2);
    const std::vector<double> fresh = impulse(ref.m(), 64);
    // Any leak from channel 0's 600 samples into channel 1 would make this differ from the
    // reference.
    for (int i = 0; i < 64; ++i) EXPECT_DOUBLE_EQ(buf[1].data()[i], fresh[size_t(i)]) << id << " channel 1, " << i;

    // Channel 0's first second-order output uses the first-order section's last x1 and y1.

    qwxcGenfilter<double, 1> f(4, r.rate());
    f.setFreq(800);
    // The band was sent 0.7f, which is not the double 0.7; using the latter would shift the
    // coefficients by more than the 1e-12 allowed below.
    f.setQ(double(0.7f));
    // The new input is the impulse, 1.0. The terms for x2 and y2 are left out, so the check also
    // requires those to be zero still after the first-order run.
    const double want = f.nb0 * 1.0 + f.nb1 * x.back() - f.na1 * a.back();
    EXPECT_NEAR(buf[0].data()[0], want, 1e-12) << id;
}

TEST(EqBands, OrderSwitchKeepsHistoryAndChannelsAreIndependent) {
    historiesKept<eq8>("eq8");
    historiesKept<fx_01>("fx_01");
}

TEST(EqBands, FreshRecordsAndUnansweredIds) {
    struct Case {
        const char* id;
        size_t size;
        size_t secondOrderAt, bandsAt;
        int bands;
        float firstFreq;
    };
    // The offsets add up as flags, order flags, 36-byte bands, then zeroed bytes: eq8 has 64 + 8 *
    // 36 = 352 of 376, fx_01 has 24 + 3 * 36 = 132 of 196.
    for (const Case& c : {Case{"eq8", 376, 32, 64, 8, 1000}, Case{"fx_01", 196, 12, 24, 3, 600}}) {
        vlxmod::Owner<float, 0> owner(44100);
        auto m = vlxmod::create(owner, c.id);
        ASSERT_TRUE(m) << c.id;
        // The second pass reads the record again after a preparation, which must not have altered
        // a byte checked here.
        for (int pass = 0; pass < 2; ++pass) {
            const std::vector<unsigned char> b = vlxmod::recordBytes(*m);
            ASSERT_EQ(b.size(), c.size);
            for (int n = 0; n < c.bands; ++n) {
                EXPECT_EQ(readInt(b, 4 * size_t(n)), 0) << c.id;
                EXPECT_EQ(readInt(b, c.secondOrderAt + 4 * size_t(n)), 2006) << c.id;
                const size_t r = c.bandsAt + 36 * size_t(n);
                EXPECT_EQ(readFloat(b, r), n == 0 ? c.firstFreq : 1000.0f) << c.id << " band " << n + 1;
                EXPECT_EQ(readFloat(b, r + 4), 0.0f);
                EXPECT_EQ(readFloat(b, r + 8), 0.7f);
                EXPECT_EQ(readFloat(b, r + 12), 0.0f);
                EXPECT_EQ(readInt(b, r + 16), 1);
                for (int w = 0; w < 4; ++w) EXPECT_EQ(readInt(b, r + 20 + 4 * size_t(w)), 0);
            }
            for (size_t at = c.bandsAt + 36 * size_t(c.bands); at < c.size; ++at) EXPECT_EQ(b[at], 0) << at;
            m->prepare();
        }
        float f = 0;
        for (int id = 19; id <= 60; ++id) EXPECT_EQ(m->paramToCore(id, 1.0f), 0) << c.id << " id " << id;
        for (int id = 68; id <= 72; ++id) EXPECT_EQ(m->paramFromCore(id, f), 0) << c.id << " id " << id;
        // For eq8 this loop is empty; for fx_01 it shows that the ids of bands 4 to 8 are refused.
        for (int n = c.bands; n < 8; ++n) EXPECT_EQ(m->paramToCore(VLX_EQ_BANDS[n].freq, 1.0f), 0) << c.id;
        // All bands off: the signal passes unchanged.
        const std::vector<double> x = vlxmod::guitar(44100, 0.1);
        const std::vector<double> y = vlxmod::render(*m, x, 256, 2);
        for (size_t i = 0; i < x.size(); ++i) ASSERT_EQ(y[i], double(float(x[i]))) << c.id;
    }
}

// Restoring the defaults keeps the reserved words a preset brought; a flag of 1 is off.
TEST(EqBands, DefaultsKeepReservedWordsAndOnlyTheTrueValueCounts) {
    Rig<eq8, float, 0> r("eq8", 44100);
    PRESET_EQ8 p;
    p.reserved[5] = 77;
    p.eq[3].reserved[2] = 55;
    // Writes the integer 1 straight into the stored word, bypassing the flag's own assignment that
    // "= true" uses elsewhere.
    for (int n = 0; n < 8; ++n) *reinterpret_cast<int32_t*>(&p.eqOn[n]) = 1;
    r.m().OnSetPreset(reinterpret_cast<char*>(&p), sizeof p);
    r.m().prepare();
    bool on = true;
    r.m().paramFromCore(VLX_EQ_BANDS[0].on, on);
    EXPECT_FALSE(on);
    const std::vector<double> x = vlxmod::guitar(44100, 0.05);
    const std::vector<double> y = vlxmod::render(r.m(), x);
    for (size_t i = 0; i < x.size(); ++i) ASSERT_EQ(y[i], double(float(x[i])));
    // A null record asks for the defaults. The words checked next were set before this call, so
    // they show what a reset leaves alone.
    r.m().OnSetPreset(nullptr, 0);
    EXPECT_EQ(int(r.m().preset.reserved[5]), 77);
    EXPECT_EQ(int(r.m().preset.eq[3].reserved[2]), 55);
}

// The shelves are stored as chosen and run the alternative forms, also after a preparation.
TEST(Fx01, ShelvesRunTheAlternativeForms) {
    Rig<fx_01, float, 0> r("fx_01", 44100);
    r.m().prepare();
    struct Case {
        int stored, runs;
    } cases[] = {{2, 8}, {3, 9}, {1, 1}, {5, 5}, {8, 8}};
    for (const Case& c : cases) {
        r.m().paramToCore(VLX_EQ_BANDS[2].type, c.stored);
        // Pass 0 sees the type as the knob set it, pass 1 as the preparation set it from the
        // record. Both routes must map 2 to 8 and 3 to 9, and neither may write the mapped type
        // back.
        for (int pass = 0; pass < 2; ++pass) {
            int got = -1;
            r.m().paramFromCore(VLX_EQ_BANDS[2].type, got);
            EXPECT_EQ(got, c.stored);
            EXPECT_EQ(int(r.m().bands.filter[2][0].type), c.runs) << "stored " << c.stored << " pass " << pass;
            r.m().prepare();
        }
    }
}

TEST(FxGr8, SlidersScaledPerBandAndMeasured) {
    Rig<fx_gr8, double, 1> r("fx_gr8", 44100);
    fx_gr8<double, 1>& m = r.m();
    m.prepare();
    struct Case {
        int band;
        float slider, filterDb;
    } cases[] = {{4, 6, 1.8f}, {4, -6, -6}, {5, -6, -9}, {5, 10, 3}, {5, -10, -15}, {0, 10, 10}, {7, -7, -7}, {2, 0, 0}};
    // The slider's sign picks the scale: band index 5 turns +10 into 3 (0.3) but -10 into -15
    // (1.5). Order matters, since the last value sent to each band is what the chain below is
    // measured with.
    for (const Case& c : cases) {
        EXPECT_EQ(m.paramToCore(VLX_EQ_BANDS[c.band].gain, c.slider), 1);
        EXPECT_NEAR(double(m.bandFilter[c.band].dB), double(c.filterDb), 1e-6) << "band " << c.band + 1;
        float back = 99;
        m.paramFromCore(VLX_EQ_BANDS[c.band].gain, back);
        EXPECT_EQ(back, c.slider);
    }
    float f = 0;
    EXPECT_EQ(m.paramFromCore(VLX_EQ_BANDS[0].freq, f), 1);
    EXPECT_EQ(f, 115.0f);
    EXPECT_EQ(m.paramToCore(VLX_EQ_BANDS[0].freq, 300.0f), 0);
    EXPECT_EQ(float(m.preset.eq[0].freq), 115.0f);
    EXPECT_EQ(double(m.bandFilter[0].freq), 115.0);

    // The whole chain against the product of its eight analytic sections.
    const double fs = r.rate();
    // These gains are the scaled results of the last sliders above, so a change to the cases must
    // be carried over here. Bands not touched stay at 0 dB.
    const Band bands[8] = {{115, 10, 0.5f, 2},   {250, 0, 0.5f, 1},   {500, 0, 0.7f, 1}, {700, 0, 1.0f, 1},
                           {1000, -6, 0.5f, 1},  {1400, -10 * 1.5f, 1.4f, 1}, {2800, 0, 0.33f, 1}, {6200, -7, 0.5f, 3}};
    const std::vector<double> h = impulse(m, 1 << 18);
    for (double p : kProbes) {
        cplx want = 1.0;
        for (const Band& b : bands) want *= analytic2nd(b, p, fs);
        EXPECT_LT(vlxtest::relError(at(h, p, fs), want), 5e-4) << p;
    }
}

// A damaged scale reads as 0.5, one beyond +-2 works as 2 of its sign; gains follow
// the record at the next preparation.
TEST(FxGr8, RecordScalesSanitisedAtPreparation) {
    Rig<fx_gr8, float, 0> r("fx_gr8", 48000);
    PRESET_FX_GR8 p = r.m().preset;
    p.cutScale[5] = std::numeric_limits<float>::quiet_NaN();
    p.eq[5].dB = -10;
    p.eq[2].dB = 4;
    // 1000.5 is limited to 2, so 0.25 dB becomes 0.5. Band 2 keeps its own scale and acts as the
    // control: 4 dB gives 2.
    p.boostScale[3] = 1000.5f;
    p.eq[3].dB = 0.25f;
    // Limited to -2, the scale keeps its sign and turns the -20 dB cut into a 40 dB boost.
    p.cutScale[0] = -27.4f;
    p.eq[0].dB = -20;
    r.m().OnSetPreset(reinterpret_cast<char*>(&p), sizeof p);
    r.m().prepare();
    EXPECT_FLOAT_EQ(float(r.m().bandFilter[5].dB), -5.0f);
    EXPECT_FLOAT_EQ(float(r.m().bandFilter[2].dB), 2.0f);
    EXPECT_FLOAT_EQ(float(r.m().bandFilter[3].dB), 0.5f);
    EXPECT_FLOAT_EQ(float(r.m().bandFilter[0].dB), 40.0f);
    EXPECT_EQ(float(r.m().preset.boostScale[3]), 1000.5f);
    EXPECT_FLOAT_EQ(float(r.m().bandFilter[0].samplerate), 48000.0f);
}

// Hostile records: huge, NaN and unknown values leave the output finite.
template <template <typename, int> class M, typename Record>
void hostile(const char* id) {
    Rig<M, float, 0> r(id, 44100);
    Record p = r.m().preset;
    // The band array's offset is inferred from the record's size: 416 bytes starts at 0, 376 at
    // 64, anything else at 24. A record of a new size needs its own entry here and in count.
    GENFILTER_SET* bands = reinterpret_cast<GENFILTER_SET*>(reinterpret_cast<char*>(&p) + (sizeof p == 416 ? 0 : sizeof p == 376 ? 64 : 24));
    const int count = sizeof p == 196 ? 3 : 8;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The remainders mix the values so that neighbours fail differently: band 0 gets a huge corner
    // with a NaN Q, band 1 a NaN corner with a Q of 0.
    for (int n = 0; n < count; ++n) {
        bands[n].freq = n % 2 ? nan : 1e30f;
        bands[n].dB = n % 3 ? 1e30f : -1e9f;
        bands[n].Q = n % 2 ? 0.0f : nan;
        bands[n].gainDB = n % 2 ? 1e30f : nan;
        bands[n].type = n % 2 ? 1000000000 : -1000000000;
    }
    r.m().OnSetPreset(reinterpret_cast<char*>(&p), sizeof p);
    r.m().prepare();
    for (int n = 0; n < count; ++n) {
        // Needed for the test to mean anything in eq8 and fx_01, whose fresh records have the
        // bands off and would skip the damaged filters. Results are ignored, so a module may
        // refuse an id.
        r.m().paramToCore(VLX_EQ_BANDS[n].on, true);
        r.m().paramToCore(VLX_EQ_BANDS[n].gain, nan);
        r.m().paramToCore(VLX_EQ_BANDS[n].type, n % 2 ? 1000000000 : -1000000000);
    }
    const std::vector<double> y = vlxmod::render(r.m(), vlxmod::guitar(44100, 0.2), 256, 2);
    EXPECT_TRUE(vlxmod::allFinite(y)) << id;
}

TEST(EqBands, HostileRecordsGiveFiniteOutput) {
    hostile<eq8, PRESET_EQ8>("eq8");
    hostile<fx_01, PRESET_FX_01>("fx_01");
    hostile<fx_gr8, PRESET_FX_GR8>("fx_gr8");
}

}  // namespace
