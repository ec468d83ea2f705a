// pre_02: its record image, the tapers held to the knobs' travel, the gain
// path's pre-shape filter for every type, and the tweak list.
#include <cmath>

#include "Vorlance/pre/pre_02.h"
#include "tests/Vorlance/pre/PreampTestSupport.h"

using namespace pretest;

namespace {

// As the module keeps a pointer to the engine's owner side through its constructor argument, the
// owner comes first and outlives it. Tests that compare two modules build their own owners instead
// of using this pair.
template <typename E>
class Pre02 : public testing::Test {
public:
    using T = typename E::Sample;
    static constexpr int k = E::quality;
    Pre02() : owner(48000), mod(&owner.engine) { mod.postCtor(); }
    Owner<T, k> owner;
    pre_02<T, k> mod;
};
TYPED_TEST_SUITE(Pre02, Engines);

// Lists the five words a filter default writes, 20 bytes from its start. The records lie 36 bytes
// apart, so the other 16 are left out on purpose: the image check then expects them to be
// untouched by a reset.
std::vector<Field> filter(int at, double freq, double dB, double Q, int type) {
    return {{at, 'f', freq}, {at + 4, 'f', dB}, {at + 8, 'f', Q}, {at + 12, 'f', 0}, {at + 16, 'i', double(type)}};
}

// Just the three tubes are blocks; the rest is named word by word. Gaps count as part of the
// expectation: the word at 24, between the fields at 20 and 28, must be zero when fresh and keep
// its fill through a reset.
ImageSpec image() {
    ImageSpec s{1404,
                {{160, 340}, {340, 520}, {520, 700}},
                {{0, 'f', 6}, {4, 'f', 0.5}, {8, 'f', 0},
                 {12, 'f', 5}, {16, 'f', 5}, {20, 'f', 5}, {28, 'i', 1},
                 {160, 'i', 1}, {160 + 116, 'f', -12},
                 {340, 'i', 5}, {340 + 80, 'f', 1}, {340 + 84, 'f', 0.1}, {340 + 112, 'f', 2}, {340 + 116, 'f', -8},
                 {520, 'i', 5}, {520 + 40, 'f', 430}, {520 + 84, 'f', 1}, {520 + 112, 'f', 2}, {520 + 116, 'f', -24}}};
    for (const auto& f : {filter(1060, 145, 0, 0.7, 5), filter(1096, 445, 0, 0.5, 5), filter(1132, 245, 0, 0.7, 5),
                          filter(1168, 5645, 0, 0.7, 4), filter(1204, 5745, 0, 0.7, 4), filter(1240, 245, 8, 0.5, 2)})
        s.fields.insert(s.fields.end(), f.begin(), f.end());
    return s;
}

TYPED_TEST(Pre02, RecordImageAndReset) { expectImage(this->mod, image()); }

// Checks the defaults as prepare() computes them, then the same coefficients as the knobs move
// them live.
TYPED_TEST(Pre02, TapersAndCompensation) {
    auto& m = this->mod;
    m.prepare();
    EXPECT_NEAR(double(m.gain1Coeff), 0.386853, 1e-6);
    EXPECT_NEAR(double(m.gain2Coeff), 0.023753, 1e-6);
    // The compensation is exp(-(16 + (gain 1 + gain 2) / 6) / 8.656). The defaults 6 and 0.5 give
    // an exponent of -17.083 / 8.656, hence 0.138958.
    EXPECT_NEAR(double(m.outputGain), 0.138958, 1e-6);
    const std::pair<float, double> tapers[] = {{0, 0}, {1, 0.048562}, {2, 0.101756}, {5, 0.300820}, {8, 0.613147},
                                               {10, 1}};
    // The taper is pinned at 0 and 1 and bends in between: half travel gives about 0.30, not 0.5.
    for (const auto& [g, want] : tapers) {
        m.paramToCore(106, g);
        EXPECT_NEAR(double(m.gain1Coeff), want, 1e-6) << g;
    }
    // Both gains at 0 leave exp(-16 / 8.656). Both at 10 add 20 / 6 to the 16, which gives the
    // 0.107151 below.
    m.paramToCore(106, 0.0f);
    m.paramToCore(107, 0.0f);
    EXPECT_NEAR(double(m.outputGain), 0.157484, 1e-6);
    m.paramToCore(106, 10.0f);
    m.paramToCore(107, 10.0f);
    EXPECT_NEAR(double(m.outputGain), 0.107151, 1e-6);
    EXPECT_EQ(answer(m, 249), 0.0f);
    float f;
    for (int id : {0, 19, 108, 166, 199}) EXPECT_EQ(m.paramFromCore(id, f), 0) << id;
}

// Gains past the knobs' travel: the taper sees the held value, the compensation
// the sanitised one, and the output stays finite.
TYPED_TEST(Pre02, GainsPastTheirTravel) {
    using S = typename TestFixture::T;
    constexpr int q = TestFixture::k;
    const std::vector<double> in = guitar(this->owner.rate(), 0.1);
    const struct {
        float sent, held, compensated;
    } cases[] = {{12, 10, 12}, {1e30f, 10, 1e30f}, {-3, 0, -3}, {NAN, 0.5f, 0.5f}};
    // Each case compares a module sent the raw gain with one sent the value the taper should hold
    // it to. Both are new for every case, so no signal state carries over.
    for (const auto& c : cases) {
        Owner<S, q> a(48000), b(48000);
        pre_02<S, q> sent(&a.engine), held(&b.engine);
        sent.postCtor();
        held.postCtor();
        sent.paramToCore(106, c.sent);
        held.paramToCore(106, c.held);
        sent.prepare();
        held.prepare();
        // Exact equality is meant: past the travel the taper must land on the very same
        // coefficient, not near it.
        EXPECT_EQ(sent.gain1Coeff, held.gain1Coeff) << c.sent;
        const std::vector<double> x = render(sent, in), y = render(held, in);
        ASSERT_TRUE(allFinite(x)) << c.sent;
        // The compensation's factor between the two: exp(-(sent - held) / 6 / 8.656).
        const double factor = double(sent.outputGain) / double(held.outputGain);
        // For 12 against 10 the factor is exp(-(2 / 6) / 8.656), about 0.962; for -3 against 0 it
        // is about 1.059. The added 1e-30 leaves a tolerance when 1e30 drives the factor to zero.
        EXPECT_NEAR(factor, std::exp(double(preamp::levelDb(0, 16, (c.compensated + 0.5f) / 6.0f)) / 8.656) /
                                std::exp(double(preamp::levelDb(0, 16, (c.held + 0.5f) / 6.0f)) / 8.656),
                    1e-6 * factor + 1e-30)
            << c.sent;
        // If the two outputs differ by this factor alone at every sample, the excess gain has
        // changed the level and not the distortion.
        for (size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(x[i], y[i] * factor, 1e-6 * peak(y) * factor + 1e-30) << i;
    }
}

// The gain path alone (gain 2 at 0 silences the diode path) at -80 dBFS: a new
// pre-shape type moves the response by that filter's own response ratio, its
// biquad for the types with no first-order form, its first-order part otherwise.
TYPED_TEST(Pre02, PreShapeTypesAreHeard) {
    using S = typename TestFixture::T;
    constexpr int q = TestFixture::k;
    const double rate = this->owner.rate();
    // Measures the whole module around one filter record. A second module with the same settings
    // plays silence and is subtracted, which removes the idle settling; the level is then taken
    // after the first 0.1 s. The record is set before prepare(), which brings it into the filter.
    auto response = [&](const GENFILTER_SET& f, double hz) {
        auto m = create(this->owner, "pre_02");
        auto* p = dynamic_cast<pre_02<S, q>*>(m.get());
        p->preset.preShapeA = f;
        p->paramToCore(107, 0.0f);
        p->prepare();
        std::vector<double> x = sine(rate, hz, 1e-4, 0.6);
        auto idle = create(this->owner, "pre_02");
        auto* r = dynamic_cast<pre_02<S, q>*>(idle.get());
        r->preset.preShapeA = f;
        r->paramToCore(107, 0.0f);
        r->prepare();
        std::vector<double> y = render(*p, x);
        const std::vector<double> z = render(*r, std::vector<double>(x.size(), 0.0));
        for (size_t i = 0; i < y.size(); ++i) y[i] -= z[i];
        return Tone{y, rate, size_t(0.1 * rate)}.level(hz);
    };
    // The same tone, rate and window through a bare filter, so its level can be compared with the
    // module's. The section is picked by type: 1, 6 and 7 run the second-order one, the others the
    // first-order one.
    auto alone = [&](const GENFILTER_SET& f, double hz) {
        qwxcGenfilter<S, q> filter;
        filter.setSamplerate(S(rate));
        GENFILTER_SET copy = f;
        filter.set(&copy);
        const bool biquad = f.type == 1 || f.type == 6 || f.type == 7;
        const std::vector<double> x = sine(rate, hz, 1e-4, 0.6);
        std::vector<double> y(x.size());
        for (size_t i = 0; i < x.size(); ++i)
            y[i] = double(biquad ? filter.inline_process_2nd_denorm(S(x[i]), 0)
                                 : filter.inline_process_1st_denorm(S(x[i]), 0));
        return Tone{y, rate, size_t(0.1 * rate)}.level(hz);
    };
    GENFILTER_SET before;
    before.freq = 145.0f, before.Q = 0.7f, before.type = 5;
    for (int type : {1, 6, 7, 5}) {
        GENFILTER_SET after;
        after.freq = 1200.0f, after.dB = 9.0f, after.Q = 1.5f, after.type = type;
        for (double hz : {300.0, 700.0, 4000.0}) {  // clear of the notch
            // Everything else on the path multiplies both responses alike and cancels in the
            // ratio, which leaves the change of filter. That holds because the tone is small
            // enough for the stages to act linearly.
            const double measured = response(after, hz) / response(before, hz);
            const double filterRatio = alone(after, hz) / alone(before, hz);
            EXPECT_NEAR(measured / filterRatio, 1.0, 0.01) << "type " << type << " at " << hz << " Hz";
        }
    }
}

// With a shelf or pass type the gain path's pre-shape filter runs its first-order
// section only: its page's low corners keep the corner asked.
TYPED_TEST(Pre02, PreShapeFirstOrderKeepsItsAskedCorner) {
    using S = typename TestFixture::T;
    constexpr int q = TestFixture::k;
    for (const auto& row : kFirstOrderPageCorners) {
        SCOPED_TRACE(testing::Message() << "type " << row.type << ", " << row.freq << " Hz");
        // A new owner and module for each row, so every corner is set on a filter that has seen no
        // other.
        Owner<S, q> at96k(96000);
        pre_02<S, q> m(&at96k.engine);
        m.postCtor();
        GENFILTER_SET& r = m.preset.preShapeA;
        r.freq = row.freq, r.dB = row.dB, r.Q = 0.7f, r.type = row.type;
        m.prepare();
        // The reference is built from the same record at the rate the owner reports, which need
        // not be the 96000 asked for.
        expectSameFirstOrder(m.preShapeAFilter, askedFilter<S, q>(r, at96k.rate()));
    }
}

// The filter page retunes the live filter without a preparation: a new type is
// heard from the next block as a prepared module would play it.
TYPED_TEST(Pre02, LiveTypeChangeIsHeard) {
    using S = typename TestFixture::T;
    constexpr int q = TestFixture::k;
    GENFILTER_SET peak;
    // Type 1 is none of the defaults in the image, so the change below has to switch the filter to
    // its second-order section and not just move a corner.
    peak.freq = 1200.0f, peak.dB = 9.0f, peak.Q = 1.5f, peak.type = 1;
    Owner<S, q> a(48000), b(48000);
    // Inside this test the name prepared means this module and hides the shared helper function of
    // the same name.
    pre_02<S, q> live(&a.engine), prepared(&b.engine);
    live.postCtor();
    prepared.postCtor();
    live.prepare();
    live.preset.preShapeA = peak;
    // Writing the record does not retune the filter by itself; set() has to follow. The other
    // module gets there through prepare(), and the two outputs must then match exactly.
    live.preShapeAFilter.set(&live.preset.preShapeA);
    prepared.preset.preShapeA = peak;
    prepared.prepare();
    const std::vector<double> in = guitar(a.rate(), 0.1);
    EXPECT_EQ(render(live, in), render(prepared, in));
}

// The two paths run side by side, so entries share a position: both pre-shape filters stand at 3,
// and the diode picture stands at 4 beside the first gain stage. From the merge at 7 on there is
// one entry per position.
TYPED_TEST(Pre02, TweakList) {
    auto& m = this->mod;
    const int filter = TestFixture::k ? TWEAK_TYPE_GENFILTER_D : TWEAK_TYPE_GENFILTER;
    auto tube = [](auto& t) { return tubeMeter(t); };
    const char* f = "tweak_genfilter.png";
    const char* t = "tweak_tube_v2.png";
    expectTweakList(m, {
        {TWEAK_TYPE_TUBE, t, "Input stage", 1, &m.preset.inputStage, tube(m.inputTube)},
        {TWEAK_TYPE_PICTURE, "tweak_arrow_right.png", nullptr, 2, nullptr, nullptr},
        {filter, f, "Pre shape filter", 3, &m.preset.preShapeA, &m.preShapeAFilter, 0, 1},
        {filter, f, "Pre shape filter", 3, &m.preset.preShapeB, &m.preShapeBFilter, 0, 1},
        {TWEAK_TYPE_TUBE, t, "Gain stage", 4, &m.preset.gainStage1, tube(m.gainTube1)},
        {TWEAK_TYPE_PICTURE, "tweak_diode.png", "Diode clipping circuit", 4, nullptr, nullptr},
        {TWEAK_TYPE_TUBE, t, "Gain stage", 5, &m.preset.gainStage2, tube(m.gainTube2)},
        {filter, f, "Post shape filter", 5, &m.preset.postShapeB1, &m.postShapeB1Filter, 0, 1},
        {filter, f, "Post shape filter", 6, &m.preset.postShapeA, &m.postShapeAFilter, 0, 1},
        {filter, f, "Post shape filter", 6, &m.preset.postShapeB2, &m.postShapeB2Filter, 0, 1},
        {TWEAK_TYPE_PICTURE, "tweak_add_2.png", "Signal merge", 7, nullptr, nullptr},
        {TWEAK_TYPE_TONESTACK, "tweak_tonestack.png", "Tonestack", 8, &m.preset.tonestack, nullptr},
        {TWEAK_TYPE_PICTURE, "tweak_arrow_right.png", nullptr, 9, nullptr, nullptr},
    });
}

}  // namespace
