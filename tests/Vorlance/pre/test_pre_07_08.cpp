// pre_07 and pre_08, the four-triode preamps: record images, every voicing
// section against its first-order shelf formula at 44.1 and 96 kHz, pre_08's
// presence against its shelf law, the input stage's level, and the tweak lists.
#include <cmath>
#include <complex>

#include "Vorlance/pre/pre_07.h"
#include "Vorlance/pre/pre_08.h"
#include "tests/Vorlance/pre/PreampTestSupport.h"

using namespace pretest;

namespace {

// Like the other preamp fixtures this one leaves its modules unprepared. The tests come at the
// sound from two sides: single filters are driven directly and compared with a formula computed in
// double, and whole modules are compared as ratios of two settings, in which the unchanged part of
// the chain cancels.
template <typename E>
class FourTriode : public testing::Test {
public:
    using T = typename E::Sample;
    static constexpr int k = E::quality;
    FourTriode() : owner(48000), orange(&owner.engine), red(&owner.engine) {
        orange.postCtor();
        red.postCtor();
    }
    Owner<T, k> owner;
    pre_07<T, k> orange;
    pre_08<T, k> red;
};
TYPED_TEST_SUITE(FourTriode, Engines);

// The four triodes' overrides at their record offsets.
std::vector<Field> stages(int a, int b, int c, int d) {
    // The arguments are byte offsets of 180-byte blocks, so one table serves both records. pre_08
    // packs its triodes at 4, 184, 364 and 544. pre_07 has six slots and uses 0, 2, 4 and 5, for
    // example 4 + 4 * 180 = 724.
    return {{a, 'i', 1}, {a + 24, 'f', 6}, {a + 40, 'f', 402}, {a + 76, 'f', 1.1}, {a + 88, 'f', 1.8},
            {a + 92, 'f', 1}, {a + 96, 'f', 220}, {a + 112, 'f', 1},
            {b, 'i', 1}, {b + 24, 'f', 45}, {b + 40, 'f', 406}, {b + 76, 'f', 1.2}, {b + 88, 'f', 1.8},
            {b + 92, 'f', 1.65}, {b + 96, 'f', 100}, {b + 112, 'f', 555},
            {c, 'i', 1}, {c + 24, 'f', 25}, {c + 40, 'f', 406}, {c + 72, 'f', 3}, {c + 88, 'f', 39},
            {c + 96, 'f', 100}, {c + 112, 'f', 320}, {c + 124, 'i', 2006},
            {d, 'i', 1}, {d + 24, 'f', 10}, {d + 40, 'f', 422}, {d + 88, 'f', 1.8}, {d + 92, 'f', 1},
            {d + 96, 'f', 220}, {d + 112, 'f', 220}};
}

// The signal stage's template at `at`, level 0.2; the bands' reserved words are not written.
std::vector<Field> signalStage(int at) {
    std::vector<Field> f = {{at, 'f', 0.2}};
    const struct {
        double freq, Q;
        int type;
    } bands[6] = {{160, 0.5, 2}, {550, 0.4, 1}, {4250, 0.5, 3}, {50, 0.5, 2}, {750, 0.4, 1}, {4250, 0.5, 3}};
    for (int n = 0; n < 6; ++n) {
        // A band takes 36 bytes, of which the first five words are listed. Six bands after the
        // level end at 4 + 6 * 36 = 220, where the six integer words written below begin.
        const int b = at + 4 + 36 * n;
        f.insert(f.end(), {{b, 'f', bands[n].freq}, {b + 4, 'f', 0}, {b + 8, 'f', bands[n].Q}, {b + 12, 'f', 0},
                           {b + 16, 'i', double(bands[n].type)}});
    }
    for (int n = 0; n < 6; ++n) f.push_back({at + 220 + 4 * n, 'i', 0});
    return f;
}

ImageSpec image07() {
    // The ranges name the four slots in use. Slots 1 and 3, at 184 and 544, appear neither here
    // nor among the fields.
    ImageSpec s{1788, {{4, 184}, {364, 544}, {724, 904}, {904, 1084}}, stages(4, 364, 724, 904)};
    for (const Field& f : signalStage(1412)) s.fields.push_back(f);
    // The tone stack block is 148 bytes long, so from 1264 it ends at 1412, where the signal stage
    // starts. That stage covers 244 bytes up to the last field at 1656.
    s.fields.insert(s.fields.end(), {{0, 'f', 5}, {1264, 'f', 7}, {1268, 'f', 7}, {1272, 'f', 7}, {1276, 'f', 5},
                                     {1280, 'i', 5}, {1656, 'f', 0}});
    return s;
}

ImageSpec image08() {
    ImageSpec s{1252, {{4, 184}, {184, 364}, {364, 544}, {544, 724}}, stages(4, 184, 364, 544)};
    for (const Field& f : signalStage(876)) s.fields.push_back(f);
    // Presence sits between the tone stack and the signal stage, at 724 + 148 = 872, which moves
    // the signal stage to 876. The last field follows 244 bytes later, at 1120.
    s.fields.insert(s.fields.end(), {{0, 'f', 5}, {724, 'f', 7}, {728, 'f', 7}, {732, 'f', 7}, {736, 'f', 5},
                                     {740, 'i', 6}, {872, 'f', 5}, {1120, 'f', 0}});
    return s;
}

TYPED_TEST(FourTriode, RecordImagesAndReset) {
    expectImage(this->orange, image07());
    expectImage(this->red, image08());
}

TYPED_TEST(FourTriode, ParametersAndLevels) {
    auto& o = this->orange;
    auto& r = this->red;
    o.prepare();
    r.prepare();
    // Both modules start at exp(-50 / 8.656) = 0.0031, with the output level at 0.
    for (auto gain : {double(o.outputGain), double(r.outputGain)}) EXPECT_NEAR(gain, 0.0031000, 1e-7);
    EXPECT_NEAR(double(o.gainSplit.level), 0.1, 1e-6);
    o.paramToCore(106, 0.0f);
    EXPECT_NEAR(double(o.gainSplit.level), 0.01, 1e-7);
    EXPECT_NEAR(double(o.outputGain), 0.0031000, 1e-7) << "no compensation";
    o.paramToCore(106, 10.0f);
    EXPECT_EQ(o.gainSplit.level, 1);
    r.paramToCore(249, 32.0f);
    // Parameter 249 adds to the fixed -50: 32 gives exp(-18 / 8.656) = 0.12499, and -32 gives
    // exp(-82 / 8.656) = 7.69e-5.
    EXPECT_NEAR(double(r.outputGain), 0.12499, 1e-5);
    r.paramToCore(249, -32.0f);
    EXPECT_NEAR(double(r.outputGain), 7.69e-5, 1e-7);
    r.paramToCore(199, 8.0f);
    // Ids 199 and 247 both stand for presence, so a value sent through one must come back through
    // the other.
    EXPECT_EQ(answer(r, 247), 8.0f);
    r.paramToCore(247, NAN);
    EXPECT_TRUE(std::isnan(r.preset.presence.raw())) << "stored as sent";
    // Reading goes through the sanitising step, so the stored NaN is answered as 0.5 while the raw
    // record keeps what was sent.
    EXPECT_EQ(answer(r, 199), 0.5f);
    float f;
    for (int id : {0, 107, 166}) EXPECT_EQ(o.paramFromCore(id, f), 0) << id;
    // pre_07 has no presence, and must refuse both of its ids with 0.
    for (int id : {199, 247}) EXPECT_EQ(o.paramToCore(id, 1.0f), 0) << id;
}

// The first-order shelves of the m set-ups: V = exp(-/+gain / 17.312), pole
// a = exp(-6.283 f V / rate), zero z = exp(-6.283 f / (V rate)); at DC a low shelf
// gives exp(gain / 8.656) and a high shelf 1, then the section's output gain.
double shelf(const VLX_VOICING& v, double rate, double hz) {
    const double fc = std::min(double(v.freq), 0.49 * rate);
    // V moves pole and zero apart in opposite directions around the corner. For a high shelf of -7
    // dB at 1538 Hz, V is 0.667: the pole lies at 1026 Hz and the zero at 2304 Hz, and their ratio
    // of 0.445 is the -7 dB the shelf reaches well above the corner.
    const double V = std::exp((v.kind == 'L' ? -1 : 1) * double(v.gain) / 17.312);
    const double a = std::exp(-6.283 * fc * V / rate), z = std::exp(-6.283 * fc / (V * rate));
    const double dc = v.kind == 'L' ? std::exp(double(v.gain) / 8.656) : 1.0;
    // At DC the bare section gives (1 - z) / (1 - a), so K divides that out and sets the wanted DC
    // gain.
    const double K = dc * (1 - a) / (1 - z);
    const std::complex<double> e = std::polar(1.0, -2 * M_PI * hz / rate);
    return K * std::abs((1.0 - z * e) / (1.0 - a * e)) * std::exp(double(v.outputDb) / 8.656);
}

template <typename Filter>
double measured(Filter& f, double rate, double hz) {
    using S = decltype(f.freq);
    // The filter under test belongs to the prepared module and keeps its memory between calls. The
    // first 0.1 s of the 0.3 s is skipped, so the tail of the previous frequency has died away
    // before the level is taken.
    const std::vector<double> x = sine(rate, hz, 0.1, 0.3);
    std::vector<double> y(x.size());
    for (size_t i = 0; i < x.size(); ++i) y[i] = double(f.inline_process_1st_denorm(S(x[i]), 0));
    return Tone{y, rate, size_t(0.1 * rate)}.level(hz) / 0.1;
}

template <typename M>
void voicingAgainstShelves(M& m, const VLX_VOICING* voicing, int count, const char* name) {
    for (int n = 0; n < count; ++n) {
        const VLX_VOICING& v = voicing[n];
        const double rate = m.getSampleRate();
        // The points follow the section's own corner at half, one and two times its frequency,
        // where a wrong pole or zero shows most, plus two fixed ones. Those under 20 Hz or above
        // 0.45 of the rate are passed over; at 44100 that limit is 19845 Hz.
        for (double hz : {0.5 * v.freq, double(v.freq), 2.0 * v.freq, 300.0, 3000.0}) {
            if (hz < 20 || hz > 0.45 * rate) continue;
            // A section that is neither a low nor a high shelf is expected to pass the signal at
            // unity.
            const double want = v.kind == 'L' || v.kind == 'H' ? shelf(v, rate, hz) : 1.0;
            EXPECT_NEAR(measured(m.voicingFilters[n], rate, hz) / want, 1.0, 2e-3)
                << name << " V" << n + 1 << " at " << hz << " Hz, " << rate;
        }
    }
}

TYPED_TEST(FourTriode, VoicingSectionsAgainstTheirShelves) {
    using S = typename TestFixture::T;
    constexpr int q = TestFixture::k;
    for (float host : {44100.0f, 96000.0f}) {
        // The mix-down engine runs at four times the rate its owner is given, so a quarter of the
        // host rate brings both engines to the same working rate: 96000 becomes 24000.
        Owner<S, q> own(q ? host / 4 : host);
        pre_07<S, q> o(&own.engine);
        pre_08<S, q> r(&own.engine);
        o.postCtor();
        r.postCtor();
        o.prepare();
        r.prepare();
        // The counts are passed by hand because the tables arrive as plain pointers. They must
        // match the tables' lengths, or sections go untested or are read past the end.
        voicingAgainstShelves(o, pre_07<S, q>::voicing, 12, "pre_07");
        voicingAgainstShelves(r, pre_08<S, q>::voicing, 11, "pre_08");
        // The voicing is fixed whatever the argument.
        const S before = o.voicingFilters[4].firstPole;
        // One pole stands for the whole voicing here: had the argument selected another set, this
        // coefficient would be expected to move.
        o.applyConnectionMatrix(5);
        EXPECT_EQ(o.voicingFilters[4].firstPole, before);
        // The presence shelf at its default: -7 dB at about 1538 Hz.
        float f, g;
        pre_08<S, q>::presenceShelf(5, f, g);
        EXPECT_NEAR(f, 1538, 1);
        EXPECT_NEAR(g, -7, 1e-5);
        // The presence shelf is put in the form of a voicing entry with an output gain of 0 dB, so
        // that shelf() can judge it like the fixed sections.
        const VLX_VOICING presence = {'H', f, g, 0.5f, 0};
        for (double hz : {500.0, 1538.0, 6000.0})
            EXPECT_NEAR(measured(r.presenceFilter, own.rate(), hz) / shelf(presence, own.rate(), hz), 1.0, 2e-3);
    }
}

// Presence 0, 5 and 10 at -80 dBFS: the module's response ratios are the ratios
// of the presence shelves, the rest of the chain being the same.
TYPED_TEST(FourTriode, PresenceFollowsItsShelfLaw) {
    const double rate = this->owner.rate();
    // The law takes its results by float reference, so the float instance is used for both
    // engines. Presence is a shelf after or before unchanged stages, and at small levels its place
    // in the chain does not matter to the ratio.
    auto law = [&](float P, double hz) {
        float f, g;
        pre_08<float, 0>::presenceShelf(P, f, g);
        return shelf({'H', f, g, 0.5f, 0}, rate, hz);
    };
    for (double hz : {400.0, 1500.0, 5000.0}) {
        const double at0 = smallSignalLevel(this->owner, "pre_08", {{247, 0}}, hz);
        const double at5 = smallSignalLevel(this->owner, "pre_08", {{247, 5}}, hz);
        const double at10 = smallSignalLevel(this->owner, "pre_08", {{247, 10}}, hz);
        // Both ratios are taken against presence 5, so the unknown response of the other stages
        // drops out and the shelves' own ratio is left.
        EXPECT_NEAR((at10 / at5) / (law(10, hz) / law(5, hz)), 1.0, 0.01) << hz;
        EXPECT_NEAR((at0 / at5) / (law(0, hz) / law(5, hz)), 1.0, 0.01) << hz;
    }
    float f, g;
    pre_08<float, 0>::presenceShelf(-10, f, g);
    // The bound just asks for a very high corner. shelf() would cap it at 0.49 of the rate, which
    // is 23520 Hz at 48000.
    EXPECT_GT(f, 1e10f) << "a negative resistance is taken as 1e-12 ohms";
}

// Doubling the signal stage's level doubles the small-signal output.
TYPED_TEST(FourTriode, InputScaledByTheSignalStage) {
    using S = typename TestFixture::T;
    constexpr int q = TestFixture::k;
    const double rate = this->owner.rate();
    for (const char* id : {"pre_07", "pre_08"}) {
        double level[2];
        for (int n = 0; n < 2; ++n) {
            auto make = [&] {
                auto m = create(this->owner, id);
                // The record comes back as an array the caller owns, hence the unique_ptr. It is
                // patched and handed back before prepare, so that the preparation sees the new
                // level.
                std::unique_ptr<char[]> rec(m->OnGetPreset());
                // The level is the first float of the signal stage's block, so the block's offset
                // is also the level's. It differs between the two records and is taken from the
                // structure, not written as a number.
                const size_t at = std::string(id) == "pre_07" ? offsetof(PRESET_PRE_07, signalIOSet)
                                                              : offsetof(PRESET_PRE_08, signalIOSet);
                const float l = n ? 0.4f : 0.2f;
                std::memcpy(rec.get() + at, &l, 4);
                m->OnSetPreset(rec.get(), m->OnGetPresetSize());
                m->prepare();
                return m;
            };
            // Two modules with the same record are run, one on the sine and one on silence.
            // Subtracting the second output removes the stages' own settling, which at an input of
            // 1e-4 could otherwise disturb the measured level.
            auto a = make(), b = make();
            const std::vector<double> x = sine(rate, 1000, 1e-4, 0.5);
            std::vector<double> y = render(*a, x);
            const std::vector<double> z = render(*b, std::vector<double>(x.size(), 0.0));
            for (size_t i = 0; i < y.size(); ++i) y[i] -= z[i];
            level[n] = Tone{y, rate, size_t(0.1 * rate)}.level(1000);
        }
        // The factor of 2 holds for small signals, where the triodes are nearly linear, and is
        // allowed to be off by 1%.
        EXPECT_NEAR(level[1] / level[0], 2.0, 0.02) << id;
    }
    (void)sizeof(S), (void)q;
}

TYPED_TEST(FourTriode, TweakLists) {
    auto tube = [](auto& t) { return tubeMeter(t); };
    const char* t = "tweak_tube_v2.png";
    auto& o = this->orange;
    // The slots must agree with image07: triodes 2, 3 and 4 use slots 2, 4 and 5. The signal stage
    // is cast to its base class because the list keeps an untyped pointer, and a base part need
    // not share the address of the whole object.
    expectTweakList(o, {
        {TWEAK_TYPE_TUBE, t, "Input stage", 1, &o.preset.tubes[0], tube(o.inputTube)},
        {TWEAK_TYPE_TUBE, t, "Triode", 2, &o.preset.tubes[2], tube(o.triodeTube2)},
        {TWEAK_TYPE_TUBE, t, "Triode", 3, &o.preset.tubes[4], tube(o.triodeTube3)},
        {TWEAK_TYPE_TUBE, t, "Triode", 4, &o.preset.tubes[5], tube(o.triodeTube4)},
        {TWEAK_TYPE_PICTURE, "tweak_arrow_right.png", nullptr, 5, nullptr, nullptr},
        {TWEAK_TYPE_TONESTACK, "tweak_tonestack.png", "Tonestack (Orange)", 6, &o.preset.tonestack, nullptr},
        {TWEAK_TYPE_SIGNALIO, "tweak_signalio.png", "Signal input / output", 7, &o.preset.signalIOSet,
         static_cast<Vw_qwxcSignalIO*>(&o.signalIO)},
    });
    auto& r = this->red;
    // The rows match pre_07's in order and numbering, but the records are named members instead of
    // array slots. Presence has no row of its own.
    expectTweakList(r, {
        {TWEAK_TYPE_TUBE, t, "Input stage", 1, &r.preset.inputStage, tube(r.inputTube)},
        {TWEAK_TYPE_TUBE, t, "Triode", 2, &r.preset.triode2, tube(r.triodeTube2)},
        {TWEAK_TYPE_TUBE, t, "Triode", 3, &r.preset.triode3, tube(r.triodeTube3)},
        {TWEAK_TYPE_TUBE, t, "Triode", 4, &r.preset.triode4, tube(r.triodeTube4)},
        {TWEAK_TYPE_PICTURE, "tweak_arrow_right.png", nullptr, 5, nullptr, nullptr},
        {TWEAK_TYPE_TONESTACK, "tweak_tonestack.png", "Tonestack (Red)", 6, &r.preset.tonestack, nullptr},
        {TWEAK_TYPE_SIGNALIO, "tweak_signalio.png", "Signal input / output", 7, &r.preset.signalIOSet,
         static_cast<Vw_qwxcSignalIO*>(&r.signalIO)},
    });
}

}  // namespace
