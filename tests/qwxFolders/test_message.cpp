// A missing shared data folder is reported in a real message box.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/msgdlg.h>

#include "qwxFolders/qwxFolders.h"
#include "qwxMessage/qwxMessage.h"
#include "tests/support/TestSupport.h"

namespace {

struct Box {
    long style;
    std::string message, title;
};

TEST(FolderMessage, MissingSharedFolderShowsTheBoxAndKeepsThePath) {
    vlxtest::TempDir dir;
    const std::string missing = dir.file("Ostrel Electronics/Vorlance");
    // Nothing creates this path inside the fresh temporary folder, so the lookup has to miss. The
    // overwrite flag replaces any value the caller's environment already holds.
    setenv("VORLANCE_SHARED_DIR", missing.c_str(), 1);

    std::vector<Box> boxes;
    qwxMessageSetDialogRunner([&boxes](wxMessageDialog& d) {
        boxes.push_back({d.GetMessageDialogStyle(), d.GetMessage().utf8_string(), d.GetTitle().utf8_string()});
        return wxID_OK;
    });
    g_qwxMessageTitle = "Vorlance";

    EXPECT_EQ(qwxSetupSharedRoot("Vorlance", "Ostrel Electronics").utf8_string(), missing);
    // The resource root builds on the shared root, so it is asked for second. An empty sub-path
    // gives the same folder and must not raise a second box.
    EXPECT_EQ(qwxSetupResourceRootShared("").utf8_string(), missing);
    // The runner holds a reference to the local boxes, so it must be cleared before they go out of
    // scope.
    qwxMessageSetDialogRunner(nullptr);

    ASSERT_EQ(boxes.size(), 1u);
    // wxOK is 0x4 and wxICON_HAND 0x200, so both bits must be set.
    EXPECT_EQ(boxes[0].style & (wxOK | wxICON_HAND), 0x204);
    EXPECT_EQ(boxes[0].style & (wxCANCEL | wxYES_NO | wxICON_INFORMATION | wxICON_QUESTION), 0);
    EXPECT_EQ(boxes[0].message,
              "Could not find directory \"" + missing + "\"\nVorlance may not be installed properly.");
    EXPECT_EQ(boxes[0].title, "Vorlance");
}

}  // namespace
