// Reading record byte images field by field, tweak lists, the amplifiers' feedback
// loop, and the two amplifier kinds over both engines for typed tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Vorlance/amp/amp_01.h"
#include "Vorlance/amp/amp_03.h"
#include "Vorlance/amp/amp_04.h"
#include "Vorlance/amp/amp_05.h"
#include "Vorlance/amp/amp_06.h"
#include "tests/Vorlance/ModuleHarness.h"
#include "tests/Vorlance/ModuleSound.h"

namespace amptest {

inline float f32(const std::vector<unsigned char>& b, int at) {
    uint32_t u = uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

inline int32_t i32(const std::vector<unsigned char>& b, int at) {
    return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24);
}

// One field of a byte image: a float32 or an int32 at a byte offset.
struct Field {
    int offset;
    char kind;  // 'f' or 'i'
    double value;
};

inline void expectFields(const std::vector<unsigned char>& b, const std::vector<Field>& fields) {
    for (const Field& f : fields) {
        if (f.kind == 'f')
            EXPECT_FLOAT_EQ(f32(b, f.offset), float(f.value)) << "float at " << f.offset;
        else
            EXPECT_EQ(i32(b, f.offset), int32_t(f.value)) << "int at " << f.offset;
    }
}

inline void expectZero(const std::vector<unsigned char>& b, int from, int to) {
    for (int i = from; i < to; ++i) EXPECT_EQ(b[size_t(i)], 0) << "byte " << i;
}

// The offsets at which two images differ.
inline std::vector<int> differingWords(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    std::vector<int> at;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        if (std::memcmp(&a[i], &b[i], 4) != 0) at.push_back(int(i));
    return at;
}

// One expected item of a module's tweak list.
struct TweakItem {
    int type;
    const char* picture;
    const char* label;
    int column;
    const void* record;
    const void* live;
    int options = 0;  // the lock mask of a filter item
    int count = -1;   // live objects of a filter or dB item; -1: not checked
};

template <typename Tube>
const void* tubeMeter(Tube& t) {
    return static_cast<Vw_qwxcTube*>(&t);
}

// A dialog's tweak list against the expected items.
inline void expectTweakItems(const tweakModuleDialog& d, const std::vector<TweakItem>& expected) {
    ASSERT_EQ(d.tweakList.size(), expected.size());
    for (size_t i = 0; i < d.tweakList.size(); ++i) {
        const TWEAK_PARAM& got = d.tweakList[i];
        const TweakItem& want = expected[i];
        EXPECT_EQ(got.type, want.type) << i;
        EXPECT_EQ(got.file, want.picture) << i;
        EXPECT_STREQ(got.label ? got.label : "", want.label ? want.label : "") << i;
        EXPECT_EQ(got.column, want.column) << i;
        EXPECT_EQ(got.record, want.record) << i;
        EXPECT_EQ(got.dspObject, want.live) << i;
        EXPECT_EQ(got.options, want.options) << i;
        if (want.count >= 0) {
            EXPECT_EQ(got.count, want.count) << i;
        }
    }
}

// The module's tweak list, started in column 1, against the expected items.
template <typename Module>
void expectTweakList(Module& m, const std::vector<TweakItem>& expected) {
    tweakModuleDialog d;
    d.currentColumn = 1;
    EXPECT_EQ(m.setupTweakableList(&d), 1);
    expectTweakItems(d, expected);
}

using vlxmod::Tone;

// The feedback loop of an amplifier whose output stage follows a long-tailed pair:
// 1.8 over the three stages' gain and a sample carried while it plays; none at
// feedback 0 (and, where zeroAfterPlaying, none carried after playing then); and no
// runaway when the transformer is bypassed (a bypassed transformer writes no
// feedback sample).
template <typename Amp>
void expectFeedbackLoop(Amp& a, const std::vector<double>& in, bool zeroAfterPlaying) {
    using S = std::decay_t<decltype(a.feedbackSample[0])>;
    a.prepare();
    const S F = a.outputTube.getFinalStageGain() *
                (a.ltpPositiveTube.getFinalStageGain() + a.ltpNegativeTube.getFinalStageGain());
    EXPECT_NEAR(double(a.feedbackFactor), 1.8 / double(F), 1e-6 / double(F));
    vlxmod::render(a, in);
    EXPECT_NE(a.feedbackSample[0], 0);

    a.preset.feedbackAmount = 0.0f;
    a.unprepare();
    a.prepare();
    EXPECT_EQ(a.feedbackFactor, 0);
    if (zeroAfterPlaying) {
        vlxmod::render(a, in);
        EXPECT_EQ(a.feedbackSample[0], 0);
    }

    a.preset.feedbackAmount = 1.0e5f;  // a loop gain far past one
    a.preset.transformer.type = 0;
    a.unprepare();
    a.prepare();
    a.feedbackSample[0] = S(0.25);  // a sample left over from before the bypass
    std::vector<double> longer = in;
    longer.resize(in.size() * 4, 0.0);
    const std::vector<double> out = vlxmod::render(a, longer);
    ASSERT_TRUE(vlxmod::allFinite(out));
    EXPECT_EQ(a.feedbackSample[0], 0);
    EXPECT_LT(vlxmod::peak(out), 1.0);
}

// The three input and the three output equaliser bands at 6, -4 and 3 dB (the output
// ones inverted), on or off.
inline void setBands(SIGNALIO_SET& s, bool on) {
    const float dB[3] = {6, -4, 3};
    for (int i = 0; i < 3; ++i) {
        s.input[i].dB = dB[i], s.output[i].dB = -dB[i];
        s.inputOn[i] = s.outputOn[i] = on;
    }
}

// A fresh module rendered at each of these block lengths (render(block)) gives want,
// bit for bit, sample by sample.
template <typename T>
void expectEveryBlockGives(const std::vector<T>& want, const std::function<std::vector<double>(int)>& render,
                           const std::string& what) {
    for (int block : {1, 63, 64, 65, 256, 301}) {
        const std::vector<double> got = render(block);
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t n = 0; n < got.size(); ++n)
            ASSERT_EQ(T(got[n]), want[n]) << what << ", block " << block << " sample " << n;
    }
}

// For each set of knobs (parameter id, value), with the equaliser bands on: fresh
// modules rendered at every block length give the chain stepped sample by sample by
// step(module, input) on a module set up the same way.
template <typename Amp, typename T, typename Host, typename Step>
void expectBlocksGiveTheSteps(Host* host, const std::vector<std::vector<std::pair<int, float>>>& knobs, Step step) {
    const std::vector<double> in = vlxmod::guitar(48000, 0.1);
    for (const auto& set : knobs) {
        auto prepared = [&](Amp& m) {
            m.postCtor();
            m.prepare();
            setBands(m.preset.signalIO, true);
            m.unprepare();
            m.prepare();
            for (const auto& [id, v] : set) m.paramToCore(id, v);
        };
        Amp ref(host);
        prepared(ref);
        std::vector<T> want(in.size());
        for (size_t n = 0; n < in.size(); ++n) want[n] = step(ref, T(in[n]));
        expectEveryBlockGives<T>(
            want,
            [&](int block) {
                Amp m(host);
                prepared(m);
                return vlxmod::render(m, in, block);
            },
            std::to_string(set.size()) + " knobs");
    }
}

template <typename T, int k>
struct Engine {
    using Sample = T;
    static constexpr int quality = k;
};
using Engines = testing::Types<Engine<float, 0>, Engine<double, 1>>;

// Low corners of the filter page for filters their module runs through the
// first-order section only, which must keep the corner asked.
struct FirstOrderPageCorner {
    float freq, dB;
    int type;
};
inline constexpr FirstOrderPageCorner kFirstOrderPageCorners[] = {
    {1, -32, GENFILTER_LS}, {11, -32, GENFILTER_HS}, {2, 0, GENFILTER_LP}, {2, 0, GENFILTER_HP}};

// The filter a plain set() makes of the record at that rate.
template <typename T, int k>
qwxcGenfilter<T, k> askedFilter(const GENFILTER_SET& record, double rate) {
    qwxcGenfilter<T, k> asked;
    asked.setSamplerate(T(rate));
    GENFILTER_SET copy = record;
    asked.set(&copy);
    return asked;
}

template <typename T, int k>
void expectSameFirstOrder(const qwxcGenfilter<T, k>& got, const qwxcGenfilter<T, k>& asked) {
    EXPECT_EQ(got.freq, asked.freq);
    EXPECT_EQ(got.firstPole, asked.firstPole);
    EXPECT_EQ(got.firstB0, asked.firstB0);
    EXPECT_EQ(got.firstB1, asked.firstB1);
}

}  // namespace amptest
