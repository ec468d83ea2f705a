// Host automation: values in 0..1 and in the parameter's own unit, scaled and
// clamped to the catalogue's range, the cache of positions while no module
// owns a parameter, refused values, and edit gestures as the host sees them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ChainTestSupport.h"
#include "tests/support/Precisions.h"

using namespace chaintest;

namespace {

// Host indices of the catalogue ids rec_auto answers.
enum { H_PED_GAIN = 0, H_CLEAN = 16, H_OUT_VOL = 18 };
const int ID_PED_GAIN = 234;

template <typename R>
class Automation : public ::testing::Test {};
using Precisions = vlxtest::ForBothEngines<Rig>;
TYPED_TEST_SUITE(Automation, Precisions);

TYPED_TEST(Automation, PositionsScaleIntoTheRangeByType) {
    const struct {
        int type;
        float minimum, maximum;
        float position;
        float received;  // float and integer parameters
        bool on;         // boolean parameters
        float readBack;
    } cases[] = {
        {2, -20, 20, 0.25f, -10.0f, false, 0.25f},
        {2, 0, 10, 1.0f, 10.0f, false, 1.0f},
        {2, 0, 10, 7.0f, 10.0f, false, 1.0f},    // clamped to the range
        {2, 0, 10, -3.0f, 0.0f, false, 0.0f},
        {1, 0, 10, 0.3f, 3, false, 0.3f},
        {1, 0, 10, 0.299f, 3, false, 0.3f},      // 2.99 raised by 0.01
        {1, 0, 10, 0.29f, 2, false, 0.2f},
        {4, 0, 1, 0.5f, 0, false, 0.0f},
        {4, 0, 1, 0.51f, 0, true, 1.0f},
        {2, 5, 5, 0.8f, 5.0f, false, 0.5f},      // no span: reads back as 0.5
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.position));
        TypeParam rig;
        auto& e = rig.engine;
        AUTO_PARAMETER_INFO& info = e.getParamTypeInfo()[ID_PED_GAIN];
        info.type = c.type;
        info.minimum = c.minimum;
        info.maximum = c.maximum;
        e.insert("rec_auto");
        EXPECT_TRUE(e.setPluginAutomationFloat_0_1(H_PED_GAIN, c.position));
        const auto& v = e.at(0)->values[ID_PED_GAIN];
        if (c.type == 2) {
            EXPECT_FLOAT_EQ(v.f, c.received);
        }
        if (c.type == 1) {
            EXPECT_EQ(v.i, int(c.received));
        }
        if (c.type == 4) {
            EXPECT_EQ(v.b, c.on);
        }
        EXPECT_NEAR(e.getHostAutomationFloat_0_1_Now(H_PED_GAIN), c.readBack, 1e-6);
    }
}

TYPED_TEST(Automation, OwnUnitFormClampsAndAnswersInUnits) {
    TypeParam rig;
    auto& e = rig.engine;
    e.insert("rec_auto");
    EXPECT_TRUE(e.setPluginAutomationFloat(H_OUT_VOL, 6.0f));
    EXPECT_FLOAT_EQ(e.at(0)->values[28].f, 6.0f);
    EXPECT_FLOAT_EQ(e.getHostAutomationFloat_Now(H_OUT_VOL), 6.0f);
    // An absurd level stays within the catalogue's -32..32.
    EXPECT_TRUE(e.setPluginAutomationFloat(H_OUT_VOL, 1e30f));
    EXPECT_FLOAT_EQ(e.at(0)->values[28].f, 32.0f);
    EXPECT_TRUE(e.setPluginAutomationFloat(H_OUT_VOL, -std::numeric_limits<float>::max()));
    EXPECT_FLOAT_EQ(e.at(0)->values[28].f, -32.0f);
    EXPECT_TRUE(std::isfinite(e.getHostAutomationFloat_Now(H_OUT_VOL)));

    // A switch the host set to 0.7 reads back as 0.7 while it is on.
    EXPECT_TRUE(e.setPluginAutomationFloat(H_CLEAN, 0.7f));
    EXPECT_TRUE(e.at(0)->values[4].b);
    EXPECT_FLOAT_EQ(e.getHostAutomationFloat_Now(H_CLEAN), 0.7f);
    e.at(0)->values[4].b = false;
    EXPECT_FLOAT_EQ(e.getHostAutomationFloat_Now(H_CLEAN), 0.0f);
}

TYPED_TEST(Automation, WithoutAnOwnerTheCacheAnswersWithinZeroToOne) {
    TypeParam rig;
    auto& e = rig.engine;
    AUTO_PARAMETER_INFO* outVol = e.getAutomatableParameterInfo(H_OUT_VOL);
    EXPECT_EQ(outVol->value, 0.0f);
    EXPECT_EQ(e.getHostAutomationFloat_0_1_Now(H_OUT_VOL), 0.0f);  // the minimum's position
    EXPECT_EQ(e.getHostAutomationFloat_Now(H_OUT_VOL), -32.0f);

    EXPECT_FALSE(e.setPluginAutomationFloat_0_1(H_OUT_VOL, 0.75f));
    EXPECT_EQ(outVol->value, 0.75f);
    EXPECT_FLOAT_EQ(e.getHostAutomationFloat_0_1_Now(H_OUT_VOL), 0.75f);
    EXPECT_FLOAT_EQ(e.getHostAutomationFloat_Now(H_OUT_VOL), 16.0f);
    EXPECT_FALSE(e.setPluginAutomationFloat(H_OUT_VOL, -16.0f));
    EXPECT_FLOAT_EQ(outVol->value, 0.25f);
    EXPECT_FLOAT_EQ(e.getHostAutomationFloat_Now(H_OUT_VOL), -16.0f);
    // The engine's own level is not a module and stays as it was.
    EXPECT_EQ(e.levelDb(false), 0);

    // A module added later is not given the cached value; it answers for itself.
    e.insert("rec_auto");
    EXPECT_TRUE(e.at(0)->writes.empty());
    EXPECT_EQ(e.getHostAutomationFloat_0_1_Now(H_OUT_VOL), 0.5f);  // its 0 dB
}

TYPED_TEST(Automation, RefusedValuesAndIndicesChangeNothing) {
    TypeParam rig;
    auto& e = rig.engine;
    e.insert("rec_auto");
    ASSERT_TRUE(e.setPluginAutomationFloat_0_1(H_PED_GAIN, 0.4f));
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        EXPECT_FALSE(e.setPluginAutomationFloat_0_1(H_PED_GAIN, bad));
        EXPECT_FALSE(e.setPluginAutomationFloat(H_PED_GAIN, bad));
    }
    EXPECT_FLOAT_EQ(e.getAutomatableParameterInfo(H_PED_GAIN)->value, 0.4f);
    EXPECT_FLOAT_EQ(e.at(0)->values[ID_PED_GAIN].f, 4.0f);
    EXPECT_TRUE(e.setPluginAutomationFloat_0_1(H_PED_GAIN, std::numeric_limits<float>::denorm_min()));
    EXPECT_EQ(e.at(0)->values[ID_PED_GAIN].f, 0.0f);

    for (int h : {-1, 33, 1 << 30}) {
        EXPECT_FALSE(e.setPluginAutomationFloat_0_1(h, 0.5f));
        EXPECT_FALSE(e.setPluginAutomationFloat(h, 0.5f));
        EXPECT_EQ(e.getHostAutomationFloat_0_1_Now(h), 0.0f);
        EXPECT_EQ(e.getHostAutomationFloat_Now(h), 0.0f);
    }
}

TYPED_TEST(Automation, SwitchedOffByTheOptions) {
    TypeParam rig;
    auto& e = rig.engine;
    e.insert("rec_auto");
    ASSERT_TRUE(vlxtest::writeText(rig.folder.dir.file("options.ini"), "[options]\nenable automation=0\n"));
    e.applyAllOptions();
    EXPECT_TRUE(e.setPluginAutomationFloat_0_1(H_PED_GAIN, 0.5f));
    EXPECT_TRUE(e.setPluginAutomationFloat(H_PED_GAIN, 5.0f));
    EXPECT_TRUE(e.at(0)->writes.empty());
    EXPECT_EQ(e.getHostAutomationFloat_0_1_Now(H_PED_GAIN), 0.0f);
    EXPECT_TRUE(e.automationToHost(ID_PED_GAIN, 1.0f));
    e.beginEditGesture();
    e.endEditGesture();
    EXPECT_TRUE(rig.wrapper.hooks.empty());
}

TYPED_TEST(Automation, HostValuesRefreshTheOwnersPanelByPosting) {
    TypeParam rig;
    auto& e = rig.engine;
    Hooks hooks;
    e.insert("rec_auto");
    e.at(0)->panel = fakePanel();
    e.setPluginAutomationFloat_0_1(H_PED_GAIN, 0.5f);
    e.setPluginAutomationFloat(H_CLEAN, 1.0f);
    EXPECT_EQ(hooks.count("reflect"), 2);
    EXPECT_EQ(hooks.count("reflect now"), 0);
    e.at(0)->panel = nullptr;
}

TYPED_TEST(Automation, GesturesFrameTheFloatReports) {
    TypeParam rig;
    auto& e = rig.engine;
    auto& hooks = rig.wrapper.hooks;
    qwxControlCallback* control = e.getControlCallbacks();

    control->OncbOnMouseLeftClickDown();
    EXPECT_TRUE(e.automationToHost(ID_PED_GAIN, 2.5f));
    EXPECT_TRUE(e.automationToHost(ID_PED_GAIN, 3.0f));
    EXPECT_TRUE(e.automationToHost(28, -6.0f));  // another parameter: no new begin
    control->OncbOnMouseLeftClickUp();
    EXPECT_EQ(hooks, (std::vector<std::string>{"begin 0", "float 0 2.5 0 10", "float 0 3 0 10", "float 18 -6 -32 32",
                                               "end 0"}));

    // A click without a change reports nothing; booleans and integers open nothing.
    hooks.clear();
    control->OncbOnMouseLeftClickDown();
    control->OncbOnMouseLeftClickUp();
    control->OncbOnMouseLeftClickDown();
    EXPECT_TRUE(e.automationToHost(4, true));
    EXPECT_TRUE(e.automationToHost(ID_PED_GAIN, 7));
    control->OncbOnMouseLeftClickUp();
    EXPECT_EQ(hooks, (std::vector<std::string>{"bool 16 true", "int 0 7 0 10"}));

    // A second grab while a gesture is open ends that gesture first.
    hooks.clear();
    e.beginEditGesture();
    e.automationToHost(ID_PED_GAIN, 1.0f);
    e.beginEditGesture();
    e.automationToHost(28, 2.0f);
    e.endEditGesture();
    EXPECT_EQ(hooks, (std::vector<std::string>{"begin 0", "float 0 1 0 10", "end 0", "begin 18", "float 18 2 -32 32",
                                               "end 18"}));

    // Ids without a host index, or outside the catalogue, are refused.
    hooks.clear();
    for (int id : {1, 5, -1, 512, 100000}) {
        EXPECT_FALSE(e.automationToHost(id, 1.0f)) << id;
        EXPECT_FALSE(e.automationToHost(id, true)) << id;
        EXPECT_FALSE(e.automationToHost(id, 1)) << id;
    }
    EXPECT_TRUE(hooks.empty());
}

}  // namespace
