#include "GuiTestMain.h"

#include "TestMain.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

namespace {
// Made by hand rather than by the toolkit's app macro, whose wxGetApp() this
// file would never use.
class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};
}  // namespace

namespace vlxtest {

int runGuiTests(int argc, char** argv, void (*setup)()) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (the build does it) needs no display.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    wxApp::SetInstance(new TestApp);
    runTestSetups(true);
    if (!wxEntryStart(argc, argv)) return 2;
    if (!wxTheApp || !wxTheApp->CallOnInit()) return 2;
    wxInitAllImageHandlers();
    runTestSetups(false);
    if (setup) setup();
    const int rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}

}  // namespace vlxtest
