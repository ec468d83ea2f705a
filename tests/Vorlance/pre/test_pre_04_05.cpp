// pre_04 and pre_05, the two-triode preamps: record images, the gain pot and
// its compensation, the deep and the bright switch measured against their
// closed forms at -80 dBFS, and the tweak lists.
#include <cmath>
#include <complex>

#include "Vorlance/pre/pre_04.h"
#include "Vorlance/pre/pre_05.h"
#include "tests/Vorlance/pre/PreampTestSupport.h"

using namespace pretest;

namespace {

// Both modules hang on one engine, so owner is declared first: its engine must exist before deep
// and bright take its address, and it is destroyed after them. The constructor runs postCtor on
// both but leaves them unprepared, which lets a test look at the fresh record or change it before
// calling prepare. The suite is instantiated for the types in Engines, so a check has to hold for
// each sample type and quality listed there.
template <typename E>
class TwoTriode : public testing::Test {
public:
    using T = typename E::Sample;
    static constexpr int k = E::quality;
    TwoTriode() : owner(48000), deep(&owner.engine), bright(&owner.engine) {
        deep.postCtor();
        bright.postCtor();
    }
    Owner<T, k> owner;
    pre_04<T, k> deep;
    pre_05<T, k> bright;
};
TYPED_TEST_SUITE(TwoTriode, Engines);

// The two modules share one record layout, so one builder serves both. Offsets are written as
// block start plus place in the block: the triode blocks begin at 4 and 184, 180 bytes apart, so
// 184 + 88 is byte 272. Field values travel as double, which holds any 32-bit integer exactly, so
// words given by their bits under 'i' lose nothing. The casts on model and switchValue are needed
// because brace initialisation refuses a non-constant int where a double is expected.
ImageSpec image(float inputCk, int model, int switchValue) {
    return {648,
            {{4, 184}, {184, 364}},
            {{0, 'f', 5},
             {4, 'i', 4}, {4 + 28, 'i', 5}, {4 + 36, 'f', 0.75}, {4 + 40, 'f', 375}, {4 + 80, 'f', 1}, {4 + 84, 'f', 1},
             {4 + 88, 'f', 1.5}, {4 + 92, 'f', inputCk}, {4 + 96, 'f', 100}, {4 + 112, 'f', 68},
             {4 + 116, 'i', int32_t(0x80000000u)},  // -0.0: only the sign bit
             {184, 'i', 4}, {184 + 28, 'i', 5}, {184 + 36, 'f', 0.75}, {184 + 40, 'f', 375}, {184 + 80, 'f', 1},
             {184 + 84, 'f', 1}, {184 + 88, 'i', 0x3f851eb8}, {184 + 92, 'f', 5}, {184 + 96, 'f', 100},
             {184 + 112, 'f', 34}, {184 + 116, 'i', 0},
             {364, 'f', 5}, {368, 'f', 5}, {372, 'f', 5}, {376, 'f', 0}, {380, 'i', double(model)},
             {512, 'f', 0}, {516, 'i', double(switchValue)}}};
}

TYPED_TEST(TwoTriode, RecordImagesAndReset) {
    // The defaults differ in three places: the first triode's word at 92, the tone stack model and
    // the switch word. Deep starts off with 0, bright starts on with 2006.
    expectImage(this->deep, image(5, 7, 0));
    expectImage(this->bright, image(25, 1, 2006));
}

TYPED_TEST(TwoTriode, GainPotAndCompensation) {
    for (auto* m : std::initializer_list<qwxcModuleCore<typename TestFixture::T, TestFixture::k>*>{&this->deep,
                                                                                               &this->bright}) {
        m->prepare();
        // outputGain and gainSplit are not reached through the base pointer, hence the choice by
        // address. The split is bound once as a reference, while gain() reads afresh, so both
        // follow later paramToCore calls.
        auto& split = m == &this->deep ? this->deep.gainSplit : this->bright.gainSplit;
        auto gain = [&] { return double(m == &this->deep ? this->deep.outputGain : this->bright.outputGain); };
        // With gain 5 and output level 0 the exponent is -(36 + 5 / 2) = -38.5, and exp(-38.5 /
        // 8.656) is 0.011705.
        EXPECT_NEAR(gain(), 0.011705, 2e-6);
        EXPECT_NEAR(double(split.level), 0.1, 1e-6);
        // The compensation takes off half the gain value: 14 gives -36 - 7 = -43, and -4 gives -36
        // + 2 = -34, although both lie outside the knob's 0 to 10.
        const std::pair<float, double> table[] = {{0, std::exp(-36 / 8.656)}, {10, std::exp(-41 / 8.656)},
                                                  {14, std::exp(-43 / 8.656)}, {-4, std::exp(-34 / 8.656)},
                                                  // held at the level page's top, never infinite
                                                  {-1e30f, std::exp(32 / 8.656)}};
        for (const auto& [g, want] : table) {
            m->paramToCore(106, g);
            // The tolerance is absolute for small gains and relative above 1. At the top, exp(32 /
            // 8.656) is about 40.3, where neighbouring floats are some 4e-6 apart, so a fixed 1e-7
            // could not be met.
            EXPECT_NEAR(gain(), want, 1e-7 * std::max(1.0, want)) << g << ": the compensation keeps the value unclamped";
        }
        m->paramToCore(106, 10.0f);
        EXPECT_EQ(split.level, 1);
        m->paramToCore(106, 0.0f);
        // The pot is logarithmic: 0, 5 and 10 give 0.01, 0.1 and 1, a factor of ten for five
        // steps. Even at 0 some signal passes.
        EXPECT_NEAR(double(split.level), 0.01, 1e-7);
        m->paramToCore(106, 14.0f);
        EXPECT_EQ(split.level, 1) << "the split clamps";
    }
}

// A stored level that is not a number acts as 0.5 and is stored so by the next preparation.
TYPED_TEST(TwoTriode, NanLevelIsStoredSanitised) {
    auto& m = this->deep;
    m.preset.outputLevel = NAN;
    m.prepare();
    EXPECT_EQ(m.preset.outputLevel.raw(), 0.5f);
    // The sanitised 0.5 enters the same sum as a normal level: 0.5 - 36 - 2.5 = -38, the 2.5 being
    // half of the default gain 5.
    EXPECT_NEAR(double(m.outputGain), std::exp((0.5 - 36 - 2.5) / 8.656), 1e-7);
}

TYPED_TEST(TwoTriode, SwitchesUseTheirBoolOnly) {
    auto& d = this->deep;
    d.prepare();
    // The argument's type picks the overload: true reaches the bool entry, 1.0f the float entry.
    // Deep is switched on here first, because otherwise finding it off after the float call would
    // prove nothing.
    EXPECT_EQ(d.paramToCore(19, true), 1);
    EXPECT_EQ(d.preset.deep.stored(), 2006);
    EXPECT_TRUE(d.toneStack.voicingSwitch);
    EXPECT_EQ(d.paramToCore(19, 1.0f), 1) << "the float entry carries bool false";
    EXPECT_FALSE(d.toneStack.voicingSwitch);
    EXPECT_EQ(d.preset.deep.stored(), 0);
    int32le odd;
    odd = 1234;
    // The word is copied in as raw bytes to get past the setter, which in this test stores just
    // 2006 or 0. The void pointer keeps compilers from warning about a raw copy into a class type.
    std::memcpy(static_cast<void*>(&d.preset.deep), &odd, 4);
    // Starting from true shows that the false below was really written by paramFromCore.
    bool on = true;
    EXPECT_EQ(d.paramFromCore(19, on), 1);
    EXPECT_FALSE(on) << "only 2006 is on";
    // A preparation after unprepare derives the tone stack's flag from the record again, so the
    // odd word 1234 is now tested on the sound side too.
    d.unprepare();
    d.prepare();
    EXPECT_FALSE(d.toneStack.voicingSwitch);
    d.paramToCore(245, 7.0f);
    EXPECT_EQ(float(d.toneStack.record.mid), 7.0f);
    // Ids 245 and 2 reach the same mid knob: the value written through one is read through the
    // other.
    EXPECT_EQ(answer(d, 2), 7.0f);

    auto& b = this->bright;
    b.prepare();
    EXPECT_TRUE(b.brightOn);
    b.paramToCore(20, false);
    EXPECT_FALSE(b.brightOn);
    EXPECT_EQ(b.preset.bright.stored(), 0);
    float f;
    // Each module answers its own switch: 19 belongs to pre_04 and 20 to pre_05. A return of 0
    // marks an id the module does not know, so f is not looked at here.
    for (int id : {19, 0, 107}) EXPECT_EQ(b.paramFromCore(id, f), 0) << id;
    EXPECT_EQ(d.paramFromCore(20, f), 0);
}

// With bright off the high-pass is neither run nor updated.
TYPED_TEST(TwoTriode, BrightOffLeavesTheHighPassAsItWas) {
    auto& b = this->bright;
    b.prepare();
    render(b, noise(this->owner.rate(), 0.1, 0.01));
    // The first render ran with bright on and left a history in the filter. These copies of
    // channel 0 are compared exactly, since a filter that is skipped keeps its last bits.
    const auto y1 = b.gainSplit.filter.y1[0], x1 = b.gainSplit.filter.x1[0];
    b.paramToCore(20, false);
    render(b, noise(this->owner.rate(), 0.1, 0.01, 9));
    EXPECT_EQ(b.gainSplit.filter.y1[0], y1);
    EXPECT_EQ(b.gainSplit.filter.x1[0], x1);
}

// Deep on over deep off, at -80 dBFS, is model 7's response with the flag over
// its response without, measured on a tone stack alone.
TYPED_TEST(TwoTriode, DeepSwitchAgainstModelSeven) {
    using S = typename TestFixture::T;
    constexpr int q = TestFixture::k;
    const double rate = this->owner.rate();
    // A new tone stack is built for each call, so no filter memory passes from one frequency or
    // flag to the next. The record is zeroed before its knobs are set, because setup gets the
    // whole structure. The flag is set after setup and recalculate comes last, so that the
    // coefficients are worked out with it.
    auto stack = [&](bool flag, double f) {
        qwxcTonestack<S, q> t;
        TONESTACK_SET r;
        std::memset(static_cast<void*>(&r), 0, sizeof r);
        r.bass = r.mid = r.treble = 5.0f;
        r.model = 7;
        t.setup(S(rate), &r);
        t.voicingSwitch = flag;
        t.recalculate();
        const std::vector<double> in = sine(rate, f, 1e-4, 0.6);
        std::vector<double> out(in.size());
        for (size_t i = 0; i < in.size(); ++i) out[i] = double(t.inline_process(S(in[i]), 0));
        // The first 0.1 s is left out as settling. The remaining 0.5 s still holds 20 periods at
        // 40 Hz, the lowest frequency tried.
        return Tone{out, rate, size_t(0.1 * rate)}.level(f);
    };
    for (double f : {40.0, 100.0, 400.0, 1000.0, 4000.0}) {
        // Dividing the two switch positions cancels the triodes and the output gain, which are the
        // same in both, and leaves the tone stack's change.
        const double measured = smallSignalLevel(this->owner, "pre_04", {{19, 1}}, f) /
                                smallSignalLevel(this->owner, "pre_04", {{19, 0}}, f);
        const double model = stack(true, f) / stack(false, f);
        EXPECT_NEAR(measured / model, 1.0, 0.01) << f << " Hz " << measured << " " << model;
    }
}

// Bright on over bright off at gain 0: |k + (1 - k) H(f)| / k, H the pot's
// first-order high-pass y = g (1 + p) / 2 (x - x1) + p y1 at the bright corner.
TYPED_TEST(TwoTriode, BrightSwitchAgainstTheSplitsForm) {
    const double rate = this->owner.rate();
    const double pot = 0.01;
    // The two parts of a 1 megohm pot in parallel: 1e6 * 0.01 * 0.99 = 9900 ohms, which puts the
    // corner near 134 kHz.
    const double rpar = 1e6 * pot * (1 - pot);
    const double corner = 1 / (6.283 * double(1.2e-10f) * rpar);
    // A corner this high needs both limits. At a rate of 48000, g is 0.9 / (134000 / 24000), about
    // 0.16, and the pole uses 0.49 * 48000 = 23520 Hz instead of the true corner.
    const double g = corner > 0.45 * rate ? 0.9 / (corner / (0.5 * rate)) : 1.0;
    const double p = std::exp(-6.283 * std::min(corner, 0.49 * rate) / rate);
    for (double f : {500.0, 2000.0, 8000.0}) {
        const std::complex<double> z1 = std::polar(1.0, -2 * M_PI * f / rate);
        const std::complex<double> H = g * (1 + p) / 2 * (1.0 - z1) / (1.0 - p * z1);
        // The form runs from 1, where H is 0 at DC, up to 100 if H were 1, since the pot alone
        // passes 0.01.
        const double form = std::abs(pot + (1 - pot) * H) / pot;
        // At gain 0 the pot leaves a hundredth of the input: a level well above the
        // real-time stage's resolution at its grid bias, and still far from clipping.
        const double measured = smallSignalLevel(this->owner, "pre_05", {{106, 0}, {20, 1}}, f, 1e-2) /
                                smallSignalLevel(this->owner, "pre_05", {{106, 0}, {20, 0}}, f, 1e-2);
        EXPECT_NEAR(measured / form, 1.0, 0.01) << f << " Hz";
    }
}

TYPED_TEST(TwoTriode, TweakLists) {
    auto tube = [](auto& t) { return tubeMeter(t); };
    auto& d = this->deep;
    // Rows run in list order with numbers from 1, and the picture row takes a number although it
    // has neither record nor sound object. The tone stack has a record but a null object.
    expectTweakList(d, {
        {TWEAK_TYPE_TUBE, "tweak_tube_v2.png", "Input stage", 1, &d.preset.inputStage, tube(d.inputTube)},
        {TWEAK_TYPE_TONESTACK, "tweak_tonestack.png", "Tonestack", 2, &d.preset.tonestack, nullptr},
        {TWEAK_TYPE_TUBE, "tweak_tube_v2.png", "Triode", 3, &d.preset.triode, tube(d.triodeTube)},
        {TWEAK_TYPE_PICTURE, "tweak_arrow_right.png", nullptr, 4, nullptr, nullptr},
    });
    auto& b = this->bright;
    expectTweakList(b, {
        {TWEAK_TYPE_TUBE, "tweak_tube_v2.png", "Input stage", 1, &b.preset.inputStage, tube(b.inputTube)},
        {TWEAK_TYPE_TONESTACK, "tweak_tonestack.png", "Tonestack", 2, &b.preset.tonestack, nullptr},
        {TWEAK_TYPE_TUBE, "tweak_tube_v2.png", "Triode", 3, &b.preset.triode, tube(b.triodeTube)},
    });
}

}  // namespace
