// pre_03: its record image, the two volumes and their compensation, the tremolo
// on channel II, the channel I shelf at the module's rate, and the tweak list.
#include <cmath>

#include "Vorlance/pre/pre_03.h"
#include "tests/Vorlance/pre/PreampTestSupport.h"

using namespace pretest;

namespace {

template <typename E>
class Pre03 : public testing::Test {
public:
    using T = typename E::Sample;
    static constexpr int k = E::quality;
    Pre03() : owner(48000), mod(&owner.engine) { mod.postCtor(); }
    Owner<T, k> owner;
    pre_03<T, k> mod;
};
TYPED_TEST_SUITE(Pre03, Engines);

// The tubes come whole from template 1; the tone stack and the tremolo keep the
// bytes no default names.
const ImageSpec kImage = {
    804,
    {{8, 188}, {188, 368}, {368, 548}},
    {{0, 'f', 5}, {4, 'f', 5},
     {8, 'i', 1}, {8 + 28, 'i', 2}, {8 + 36, 'f', 0.75}, {8 + 40, 'f', 360}, {8 + 88, 'f', 1.6}, {8 + 92, 'f', 10},
     {8 + 96, 'f', 150}, {8 + 116, 'f', 0},
     {188, 'i', 1}, {188 + 28, 'i', 5}, {188 + 36, 'f', 0.75}, {188 + 40, 'f', 360}, {188 + 88, 'f', 1.6},
     {188 + 92, 'f', 10}, {188 + 96, 'f', 100}, {188 + 116, 'f', -2},
     {368, 'i', 1}, {368 + 28, 'i', 5}, {368 + 36, 'f', 0.75}, {368 + 40, 'f', 380}, {368 + 80, 'f', 1},
     {368 + 84, 'f', 0.75}, {368 + 88, 'f', 1}, {368 + 92, 'f', 0}, {368 + 112, 'f', 170}, {368 + 116, 'f', 0},
     {368 + 124, 'i', 2006},
     {548, 'f', 5}, {552, 'f', 5}, {556, 'f', 5}, {560, 'f', 0}, {564, 'i', 4},
     {696, 'f', 0},
     {700, 'f', 6}, {704, 'f', 0}, {720, 'i', 2006}}};

TYPED_TEST(Pre03, RecordImageAndReset) { expectImage(this->mod, kImage); }

TYPED_TEST(Pre03, DefaultsAndForeignIds) {
    auto& m = this->mod;
    const std::pair<int, float> table[] = {{106, 5}, {107, 5}, {244, 5}, {2, 5}, {3, 5},
                                           {249, 0}, {28, 0},  {166, 0}, {167, 6}};
    for (const auto& [id, value] : table) EXPECT_EQ(answer(m, id), value) << id;
    float f;
    for (int id : {0, 19, 20, 108, 199}) {
        EXPECT_EQ(m.paramToCore(id, 1.0f), 0) << id;
        EXPECT_EQ(m.paramFromCore(id, f), 0) << id;
    }
}

// The louder channel sets the compensation, half a unit per step.
TYPED_TEST(Pre03, LouderVolumeSetsTheCompensation) {
    auto& m = this->mod;
    m.prepare();
    EXPECT_NEAR(double(m.outputGain), 0.01858, 1e-5);
    EXPECT_NEAR(double(m.gainSplit1.level), 0.1, 1e-6);
    m.paramToCore(106, 7.0f);
    const double at7 = double(m.outputGain);
    EXPECT_NEAR(at7, std::exp((0 - 32 - 3.5) / 8.656), 1e-7);
    m.paramToCore(107, 6.0f);
    EXPECT_EQ(double(m.outputGain), at7) << "the quieter channel moves nothing";
    m.paramToCore(107, 8.0f);
    EXPECT_NEAR(double(m.outputGain) / at7, std::exp(-0.5 / 8.656), 1e-6);
    EXPECT_EQ(answer(m, 249), 0.0f);
    m.paramToCore(107, 10.0f);
    EXPECT_EQ(m.gainSplit2.level, 1);
}

// Knob and preparation give one depth span; the speed steps the phase at the
// module's rate, and works before the first preparation too.
TYPED_TEST(Pre03, TremoloDepthAndSpeed) {
    using S = typename TestFixture::T;
    auto& m = this->mod;
    m.paramToCore(167, 5.0f);
    EXPECT_NEAR(double(m.tremolo.increment), 5.0 * 256 / 44100, 1e-9);
    m.paramToCore(166, 10.0f);
    std::vector<S> knob(m.tremolo.gains.table, m.tremolo.gains.table + 256);
    m.prepare();
    std::vector<S> prepared(m.tremolo.gains.table, m.tremolo.gains.table + 256);
    EXPECT_EQ(knob, prepared);
    EXPECT_NEAR(double(*std::min_element(knob.begin(), knob.end())), 0.0, 1e-6);
    EXPECT_NEAR(double(*std::max_element(knob.begin(), knob.end())), 1.0, 1e-6);
    EXPECT_NEAR(double(m.tremolo.increment), 5.0 * 256 / this->owner.rate(), 1e-9);
    m.paramToCore(166, 0.0f);
    for (S g : m.tremolo.gains.table) EXPECT_EQ(g, S(1));
}

// Channel II swings at the tremolo rate: the output's power has its component there.
TYPED_TEST(Pre03, TremoloModulatesAtItsRate) {
    auto m = prepared(this->owner, "pre_03", {{166, 10}, {167, 4}, {106, 0}, {107, 10}});
    const double rate = this->owner.rate();
    const std::vector<double> out = render(*m, sine(rate, 1000, dBFS(-20), 1.5));
    std::vector<double> power(out.size());
    for (size_t i = 0; i < out.size(); ++i) power[i] = out[i] * out[i];
    Tone envelope{power, rate, size_t(0.5 * rate)};
    const double at = envelope.level(4);
    EXPECT_GT(at, 5 * envelope.level(3));
    EXPECT_GT(at, 5 * envelope.level(5));
}

TYPED_TEST(Pre03, BlocksAndChannels) {
    Owner<typename TestFixture::T, TestFixture::k> other(48000);
    auto a = prepared(this->owner, "pre_03", {{166, 8}, {167, 7}});
    auto b = prepared(other, "pre_03", {{166, 8}, {167, 7}});
    const std::vector<double> in = noise(this->owner.rate(), 0.3, 0.1);
    EXPECT_EQ(render(*a, in, int(in.size())), render(*b, in, 64));

    // A second audio channel starts on the first one's phase.
    auto& m = this->mod;
    m.paramToCore(167, 3.0f);
    m.prepare();
    render(m, in, 64, 1);
    const auto phase = m.tremolo.readPhase[0];
    EXPECT_NE(phase, 0);
    render(m, std::vector<double>(1, 0.0), 1, 2);
    EXPECT_EQ(m.tremolo.readPhase[1], m.tremolo.readPhase[0]);
}

// Speeds far out of range, before and after the first preparation: the phase stays
// in the table and the output finite.
TYPED_TEST(Pre03, HostileSpeeds) {
    const float speeds[] = {1e30f, -1e30f, INFINITY, -INFINITY, NAN, -3.0f};
    for (float v : speeds) {
        for (bool before : {true, false}) {
            Owner<typename TestFixture::T, TestFixture::k> own(48000);
            auto m = create(own, "pre_03");
            auto* p = dynamic_cast<pre_03<typename TestFixture::T, TestFixture::k>*>(m.get());
            ASSERT_NE(p, nullptr);
            p->paramToCore(166, 10.0f);
            if (!before) p->prepare();
            p->paramToCore(167, v);
            if (before) p->prepare();
            const std::vector<double> out = render(*p, noise(own.rate(), 0.2, 0.05), 64, 2);
            EXPECT_TRUE(allFinite(out)) << v;
            for (int c = 0; c < 2; ++c) {
                EXPECT_GE(p->tremolo.readPhase[c], 0) << v;
                EXPECT_LT(p->tremolo.readPhase[c], 256) << v;
            }
        }
    }
    // A negative speed runs the phase backwards.
    auto& m = this->mod;
    m.prepare();
    m.paramToCore(167, -5.0f);
    render(m, std::vector<double>(10, 0.0), 10, 1);
    EXPECT_NEAR(double(m.tremolo.readPhase[0]), 256 - 10 * 5.0 * 256 / this->owner.rate(), 1e-4);
}

// The channel I shelf follows the module's rate: after a change of rate the module
// sounds as a fresh one at that rate; its low end sits at -6 dB on the 8.656 scale.
TYPED_TEST(Pre03, ChannelShelfAtTheModulesRate) {
    using S = typename TestFixture::T;
    constexpr int q = TestFixture::k;
    Owner<S, q> first(44100);
    pre_03<S, q> m(&first.engine);
    m.postCtor();
    m.prepare();
    first.engine.setExternalSampleRate(96000);
    m.unprepare();
    m.prepare();
    Owner<S, q> other(96000);
    pre_03<S, q> fresh(&other.engine);
    fresh.postCtor();
    fresh.prepare();
    ASSERT_EQ(first.rate(), other.rate());
    const std::vector<double> in = sine(first.rate(), 300, dBFS(-80), 0.05);
    EXPECT_EQ(render(m, in), render(fresh, in));
    const auto& s = m.channel1Shelf;
    EXPECT_NEAR(double((s.firstB0 + s.firstB1) / (S(1) - s.firstPole)), std::exp(-6 / 8.656), 1e-3);
    EXPECT_NEAR(double((s.firstB0 - s.firstB1) / (S(1) + s.firstPole)), 1.0, 0.02);
}

TYPED_TEST(Pre03, TweakList) {
    auto& m = this->mod;
    auto tube = [](auto& t) { return tubeMeter(t); };
    expectTweakList(m, {
        {TWEAK_TYPE_TUBE, "tweak_tube_v2.png", "Input stage (Channel I)", 1, &m.preset.inputStage1, tube(m.inputTube1)},
        {TWEAK_TYPE_TUBE, "tweak_tube_v2.png", "Input stage (Channel II)", 1, &m.preset.inputStage2,
         tube(m.inputTube2)},
        {TWEAK_TYPE_TUBE, "tweak_tube_v2.png", "Triode", 2, &m.preset.triode, tube(m.triodeTube)},
        {TWEAK_TYPE_PICTURE, "tweak_arrow_right.png", nullptr, 3, nullptr, nullptr},
        {TWEAK_TYPE_TONESTACK, "tweak_tonestack.png", "Tonestack", 4, &m.preset.tonestack, nullptr},
    });
}

}  // namespace
