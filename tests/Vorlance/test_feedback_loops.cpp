// The negative feedback of the power sections with one stage disabled on its tube
// page ("Disable circuit"): the stage passes its input on at unity, and the loop
// keeps the gain its formula gives, normalised by the stages' final gains (a
// disabled stage's is 1). Only a stage that set-up could not build at all leaves
// the loop open (the word sweep's unbuilt loops).
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "Vorlance/amp/amp_03.h"
#include "Vorlance/amp/amp_ostrelDrovan.h"
#include "Vorlance/amp/amp_ostrelEmberon.h"
#include "Vorlance/amp/amp_ostrelLumen.h"
#include "Vorlance/amp/amp_ostrelZov.h"
#include "Vorlance/power/power_03.h"
#include "Vorlance/power/power_05.h"
#include "Vorlance/power/power_ostrelEmberon.h"
#include "qwxModeling/tweakModuleDialog.h"
#include "tests/Vorlance/ModuleHarness.h"
#include "tests/Vorlance/WordSweep.h"

using namespace vlxmod;

namespace {

// The loop's gain as the module runs it, and as its formula gives it from the
// stages' final gains and the stored amount.
struct Loop {
    double gain;
    double formula;
};

struct Row {
    const char* id;
    const char* stage;  // the tube page's caption
    std::function<Loop(qwxcModuleCore<float, 0>&)> readFloat;
    std::function<Loop(qwxcModuleCore<double, 1>&)> readDouble;
};

template <template <typename, int> class M, typename Read>
Row row(const char* id, const char* stage, Read read) {
    return {id, stage, [read](qwxcModuleCore<float, 0>& m) { return read(dynamic_cast<M<float, 0>&>(m)); },
            [read](qwxcModuleCore<double, 1>& m) { return read(dynamic_cast<M<double, 1>&>(m)); }};
}

template <typename Tube>
double g(const Tube& t) {
    return double(t.getFinalStageGain());
}

// factor x amount / p, a p of 0 taken as 1.
double normalised(double factor, double amount, double p) { return factor * amount / (p == 0 ? 1 : p); }

// The push-pull loop over both halves of the pair: p = gO (gP + gN).
template <typename Loop_>
double bothHalves(const Loop_& l, double factor, double amount) {
    return normalised(factor, amount, g(l.output) * (g(l.ltpPositive) + g(l.ltpNegative)));
}

template <typename Emberon_, typename Gain_>
Loop emberonLoop(const Emberon_& m, Gain_ gain) {
    return Loop{double(gain), normalised(8, m.preset.nfbAmount,
                                         g(m.stageOutput) * g(m.stageV3A) * g(m.stageV3B) * std::exp(6.5 / 8.656) *
                                             (1 + m.preset.stageLevel))};
}

std::vector<Row> rows() {
    auto power03 = [](auto& m) { return Loop{double(m.loop.feedbackGain), bothHalves(m.loop, 0.9 * 2, m.preset.nfb)}; };
    return {
        row<power_03>("power_03", "LTP (Positive input)", power03),
        row<power_03>("power_03", "LTP (Negative input)", power03),
        row<power_03>("power_03", "Output stage", power03),
        // The negative half takes no part in power_05's normalisation.
        row<power_05>("power_05", "LTP (Positive input)",
                      [](auto& m) {
                          return Loop{double(m.loop.feedbackGain),
                                      normalised(0.9 * 2, m.preset.nfb, g(m.loop.output) * g(m.loop.ltpPositive))};
                      }),
        row<amp_03>("amp_03", "Output stage",
                    [](auto& m) {
                        return Loop{double(m.feedbackFactor),
                                    normalised(0.9 * 2, m.preset.feedbackAmount,
                                               g(m.outputTube) * (g(m.ltpPositiveTube) + g(m.ltpNegativeTube)))};
                    }),
        row<amp_ostrelDrovan>(
            "amp_ostrelDrovan", "LTP (Negative input)",
            [](auto& m) {
                return Loop{double(m.power.feedbackGain), bothHalves(m.power, 0.9 * 4.02, m.preset.feedback)};
            }),
        row<amp_ostrelZov>("amp_ostrelZov", "Output stage",
                           [](auto& m) {
                               return Loop{double(m.feedbackGain),
                                           normalised(0.9 * 1.5, m.preset.negativeFeedback,
                                                      g(m.outputTube) * (g(m.ltpPositive) + g(m.ltpNegative)))};
                           }),
        // p = 2 gOut gV3B gV3A.
        row<amp_ostrelLumen>("amp_ostrelLumen", "Output stage",
                             [](auto& m) {
                                 return Loop{double(m.nfbCoefficient),
                                             normalised(0.9 * 0.75, m.preset.nfbAmount,
                                                        2 * g(m.stageOutput) * g(m.stageV3B) * g(m.stageV3A))};
                             }),
        // p = gOut gV3A gV3B exp(6.5 / 8.656) (1 + trim).
        row<amp_ostrelEmberon>("amp_ostrelEmberon", "Output stage",
                               [](auto& m) { return emberonLoop(m, m.feedbackGain); }),
        row<power_ostrelEmberon>("power_ostrelEmberon", "Output stage",
                                 [](auto& m) { return emberonLoop(m, m.nfbGain); }),
    };
}

// The tube page's "Disable circuit" box for the stage of that caption, and the
// feedback page's amount: the records the tweak list publishes, edited in place.
template <typename T, int k>
bool disableStage(qwxcModuleCore<T, k>& m, const std::string& caption) {
    tweakModuleDialog d;
    m.setupTweakableList(&d);
    for (const TWEAK_PARAM& item : d.tweakList)
        if (item.type == TWEAK_TYPE_TUBE && item.record && item.label == caption) {
            static_cast<TUBE_SET*>(item.record)->disabled = true;
            return true;
        }
    return false;
}

template <typename T, int k>
void setFeedbackAmount(qwxcModuleCore<T, k>& m, float amount) {
    tweakModuleDialog d;
    m.setupTweakableList(&d);
    for (const TWEAK_PARAM& item : d.tweakList)
        if (item.type == TWEAK_TYPE_NFB && item.record) *static_cast<float32le*>(item.record) = amount;
}

// A plucked note, decaying over the whole second.
std::vector<double> pluck(double rate) {
    std::vector<double> in(static_cast<size_t>(rate));
    for (size_t i = 0; i < in.size(); ++i) {
        const double t = double(i) / rate;
        in[i] = 0.4 * std::exp(-3 * t) * (std::sin(2 * M_PI * 110 * t) + 0.5 * std::sin(2 * M_PI * 330 * t + 1));
    }
    return in;
}

template <typename T, int k, typename Read>
void keepsTheLoop(const Row& r, Read read) {
    const char* engine = k ? " (mix-down)" : " (real time)";
    Owner<T, k> owner(48000);
    auto m = create(owner, r.id);
    ASSERT_TRUE(m);
    m->prepare();
    const Loop built = read(*m);
    ASSERT_TRUE(disableStage(*m, r.stage)) << r.id << ": no stage " << r.stage;
    m->unprepare();
    m->prepare();
    const Loop disabled = read(*m);
    // The disabled stage's final gain of 1 enters the formula in place of its own.
    EXPECT_NE(disabled.formula, built.formula) << r.stage << engine;
    EXPECT_NE(disabled.gain, 0.0) << r.stage << engine << ": the loop is open";
    EXPECT_NEAR(disabled.gain, disabled.formula, 1e-6 * std::fabs(disabled.formula)) << r.stage << engine;

    const std::vector<double> in = pluck(owner.rate());
    const std::vector<double> closed = render(*m, in);
    EXPECT_TRUE(allFinite(closed)) << r.stage << engine;
    EXPECT_LT(peak(closed), vlxsweep::kBound) << r.stage << engine;
    // And the loop acts on the sound: open, the module sounds otherwise.
    setFeedbackAmount(*m, 0.0f);
    m->unprepare();
    m->prepare();
    EXPECT_EQ(read(*m).gain, 0.0);
    const std::vector<double> open = render(*m, in);
    double difference = 0;
    for (size_t i = 0; i < in.size(); ++i) difference = std::max(difference, std::fabs(closed[i] - open[i]));
    EXPECT_GT(difference, 0.01 * peak(closed)) << r.stage << engine << ": the feedback does not act";
}

class DisabledStage : public testing::TestWithParam<Row> {};

TEST_P(DisabledStage, KeepsTheLoopItsFormulaGives) {
    keepsTheLoop<float, 0>(GetParam(), GetParam().readFloat);
    keepsTheLoop<double, 1>(GetParam(), GetParam().readDouble);
}

void PrintTo(const Row& r, std::ostream* os) { *os << r.id << " " << r.stage; }

std::string rowName(const testing::TestParamInfo<Row>& p) {
    std::string s = std::string(p.param.id) + "_" + p.param.stage;
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

INSTANTIATE_TEST_SUITE_P(PowerSections, DisabledStage, testing::ValuesIn(rows()), rowName);

}  // namespace
