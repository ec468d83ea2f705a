// The format hooks as the engine calls them: parameter changes made in the
// editor reach the host as automation with their edit gestures, normalised.
#include <gtest/gtest.h>

#include <memory>

#include "VstTestHost.h"
#include "qwxAudioPlugin/VST/qwxDllApp.h"
#include "qwxAudioPlugin/VST/qwxVSTWrapper.h"
#include "qwxAudioPlugin/VST/wxVstEditor.h"

using namespace vsttest;

namespace {

class HooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        host() = HostAnswers();
        wrapper = std::make_unique<qwxVSTWrapper>(&hostCallback);
        ASSERT_NE(wrapper->currentEngine, nullptr);
        host().calls.clear();
    }
    std::unique_ptr<qwxVSTWrapper> wrapper;
};

TEST_F(HooksTest, EditorChangesReachTheHostNormalised) {
    Vw_miscNativeAccess* engine = wrapper->currentEngine;
    // Output level (id 28, host index 18, -32..32 dB) at 8 dB, in one gesture.
    ASSERT_TRUE(engine->automationToHost(28, 8.0f));
    engine->endEditGesture();
    const auto automate = host().callsOf(audioMasterAutomate);
    ASSERT_EQ(automate.size(), 1u);
    EXPECT_EQ(automate[0].index, 18);
    EXPECT_FLOAT_EQ(automate[0].opt, 0.625f);
    ASSERT_EQ(host().callsOf(audioMasterBeginEdit).size(), 1u);
    EXPECT_EQ(host().callsOf(audioMasterBeginEdit)[0].index, 18);
    ASSERT_EQ(host().callsOf(audioMasterEndEdit).size(), 1u);
    EXPECT_EQ(host().callsOf(audioMasterEndEdit)[0].index, 18);
    // The value went through the effect's own setter before the host heard of it.
    EXPECT_FLOAT_EQ(wrapper->getParameter(18), 0.625f);

    // Booleans are exactly 0 or 1 (id 4, host index 16).
    for (bool on : {true, false}) {
        host().calls.clear();
        ASSERT_TRUE(engine->automationToHost(4, on));
        ASSERT_EQ(host().callsOf(audioMasterAutomate).size(), 1u);
        EXPECT_EQ(host().callsOf(audioMasterAutomate)[0].index, 16);
        EXPECT_EQ(host().callsOf(audioMasterAutomate)[0].opt, on ? 1.0f : 0.0f);
    }
}

// 0.1 of a step inside the integer's interval; the top value stays within 0..1.
TEST_F(HooksTest, IntegersLandInsideTheirStep) {
    const struct {
        int value, minimum, maximum;
        float expected;
    } cases[] = {{3, 0, 5, 0.62f}, {0, 0, 5, 0.02f}, {-2, -4, 4, 0.2625f}, {5, 0, 5, 1.0f}, {7, 0, 5, 1.0f},
                 {-1, 0, 5, 0.0f}};
    for (const auto& c : cases) {
        host().calls.clear();
        wrapper->OnSendAutomationToHost(3, c.value, c.minimum, c.maximum);
        ASSERT_EQ(host().callsOf(audioMasterAutomate).size(), 1u);
        EXPECT_FLOAT_EQ(host().callsOf(audioMasterAutomate)[0].opt, c.expected) << c.value;
    }
    EXPECT_STREQ(wrapper->OnGetFormatType(), "VST");
}

TEST_F(HooksTest, AWrappedInstanceTellsTheHostNothing) {
    wrapper->vendorSpecific(QWX_VST_VENDOR_INDEX, QWX_VST_VENDOR_RTAS, nullptr, 0);
    wrapper->currentEngine->automationToHost(28, 8.0f);
    wrapper->currentEngine->endEditGesture();
    wrapper->OnSendAutomationToHost(3, 3, 0, 5);
    EXPECT_TRUE(host().calls.empty());
    // Its engine's stock holds no plug-in host module any more.
    char id[] = "vsthost";
    EXPECT_EQ(wrapper->currentEngine->findFirstFromStock(id), -1);
}

// Making and running instances starts no toolkit; the editor's first size
// query does, once for the process, and every editor counts as one user.
TEST_F(HooksTest, TheToolkitStartsWithTheEditorOnceForAllInstances) {
    const int users = qwxToolkitUsers();
    {
        qwxVSTWrapper second(&hostCallback);
        float in[64] = {0}, out[2][64];
        float* ins[2] = {in, in};
        float* outs[2] = {out[0], out[1]};
        second.processReplacing(ins, outs, 64);
        void* chunk = nullptr;
        EXPECT_GT(second.getChunk(&chunk, false), 0);
        EXPECT_EQ(qwxToolkitUsers(), users);
        if (users == 0) {
            EXPECT_EQ(wxAppConsole::GetInstance(), nullptr);
        }

        ERect* rect = nullptr;
        ASSERT_TRUE(wrapper->getVstEditor()->getRect(&rect));
        ASSERT_TRUE(second.getVstEditor()->getRect(&rect));
        ASSERT_TRUE(second.getVstEditor()->getRect(&rect));
        EXPECT_EQ(qwxToolkitUsers(), users + 2);
        // Without a display the toolkit runs without an application object.
        wxAppConsole* app = wxAppConsole::GetInstance();
        EXPECT_EQ(app != nullptr, qwxToolkitHasDisplay());
        EXPECT_EQ(rect->bottom, second.currentEngine->getGUISize().GetHeight());
        qwxVSTWrapper third(&hostCallback);
        third.getVstEditor()->getRect(&rect);
        EXPECT_EQ(wxAppConsole::GetInstance(), app);
    }
    EXPECT_EQ(qwxToolkitUsers(), users + 1);
    EXPECT_EQ(getBundlePackageName(), std::string("Vorlance.vst"));
}

}  // namespace
