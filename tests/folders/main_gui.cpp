// Runner with the GUI toolkit started, so message boxes are real dialogs.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include "FolderTestUtil.h"

namespace {
class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};
}  // namespace

wxIMPLEMENT_APP_NO_MAIN(TestApp);

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (the build does it) needs no display.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    if (!wxEntryStart(argc, argv)) return 2;
    if (!wxTheApp || !wxTheApp->CallOnInit()) return 2;
    foldertest::installLogCapture();
    const int rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
