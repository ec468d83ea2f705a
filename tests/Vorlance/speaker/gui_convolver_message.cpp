// A cabinet or speaker-model file that cannot be read is told to the user once,
// in a box the GUI thread shows after the call (and its engine lock) has returned.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <wx/app.h>
#include <wx/msgdlg.h>

#include "Vorlance/speaker/convolver.h"
#include "qwxFolders/qwxFolders.h"
#include "qwxMessage/qwxMessage.h"
#include "tests/Vorlance/CabinetTestSupport.h"
#include "tests/Vorlance/ModuleHarness.h"
#include "tests/support/GuiTestMain.h"

using namespace vlxmod;

namespace {

// The message boxes shown from here on: how many, how many inside a call (while
// inCall is set), and the last one's text.
struct Boxes {
    Boxes() {
        qwxMessageSetDialogRunner([this](wxMessageDialog& d) {
            ++shown;
            shownInCall += inCall;
            text = d.GetMessage().utf8_string();
            return wxID_OK;
        });
        wxTheApp->ProcessPendingEvents();
        shown = 0;
    }
    ~Boxes() { qwxMessageSetDialogRunner(nullptr); }
    bool inCall = false;
    int shown = 0, shownInCall = 0;
    std::string text;
};

TEST(ConvolverMessage, IsShownOnceAfterTheLockIsReleased) {
    cabtest::ScratchFolder folder;
    Owner<float, 0> owner(48000);
    auto core = create(owner, "convolver");
    ASSERT_TRUE(core);
    core->prepare();
    Boxes boxes;
    boxes.inCall = true;
    core->paramToCore(VLX_PARAM_IMPULSE_FILE, wxString("not there.ewav"));
    boxes.inCall = false;
    EXPECT_EQ(boxes.shown, 0) << "nothing is shown inside the call";
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(boxes.shown, 1);
    EXPECT_EQ(boxes.shownInCall, 0);
    EXPECT_NE(boxes.text.find("not there.ewav"), std::string::npos) << boxes.text;
}

// A speaker-model file that cannot be loaded: the box comes after the preparation
// has released the lock, once, and not again at the next preparation.
TEST(SpeakerModelMessage, IsShownOnceAfterThePreparation) {
    vlxtest::TempDir resources(false);
    const wxString old = g_resourceDirectory;
    g_resourceDirectory = wxString::FromUTF8(resources.path().c_str());
    Owner<float, 0> owner(48000);
    auto core = create(owner, "speaker_01");
    ASSERT_TRUE(core);
    Boxes boxes;
    for (int round = 0; round < 2; ++round) {
        boxes.inCall = true;
        core->unprepare();
        core->prepare();
        boxes.inCall = false;
        wxTheApp->ProcessPendingEvents();
    }
    EXPECT_EQ(boxes.shown, 1);
    EXPECT_EQ(boxes.shownInCall, 0) << "nothing is shown under the engine lock";
    EXPECT_NE(boxes.text.find("The speaker model you selected could not be loaded."), std::string::npos) << boxes.text;
    g_resourceDirectory = old;
}

// A program the engine cannot read (it names a key this build lacks), loaded on
// the GUI thread as a host does: the box comes after the load and its lock.
TEST(ProgramMessage, IsPostedNotShownInsideTheLoad) {
    cabtest::ScratchFolder folder;
    ASSERT_TRUE(folder.copy("keys/utility_keys.txt", "utility_keys.txt"));
    Owner<float, 0> owner(48000);
    std::vector<char> chunk(76, 0);
    std::memcpy(chunk.data(), owner.engine.getEditionFileformatTag(), 4);
    chunk[4] = 11;   // version
    chunk[8] = 99;   // key number
    Boxes boxes;
    boxes.inCall = true;
    EXPECT_FALSE(owner.engine.setPreset(chunk.data(), int(chunk.size()), false));
    boxes.inCall = false;
    EXPECT_EQ(boxes.shown, 0) << "nothing is shown inside the load";
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(boxes.shown, 1);
    EXPECT_NE(boxes.text.find("This program is outdated!"), std::string::npos) << boxes.text;
}

}  // namespace

int main(int argc, char** argv) { return vlxtest::runGuiTests(argc, argv, nullptr); }
