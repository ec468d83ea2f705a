#include "GuiTestMain.h"

#include "TestMain.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
// Made by hand rather than by the toolkit's app macro, whose wxGetApp() this
// file would never use.
class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};
}  // namespace

namespace vlxtest {

void flushGuiEvents() {
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            while (loop->Pending()) loop->Dispatch();
        wxTheApp->ProcessIdle();
    }
}

int runGuiTests(int argc, char** argv, void (*setup)()) {
    // The arguments as given, for a fresh start if the display refuses us.
    std::vector<char*> original(argv, argv + argc);
    original.push_back(nullptr);
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (the build does it) needs no display.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    // Log messages go to stderr: the toolkit's own target would show what is
    // left unread in a modal box at exit, which waits for a click that no test
    // run gives.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxApp::SetInstance(new TestApp);
    runTestSetups(true);
    if (!wxEntryStart(argc, argv)) {
        // A display shared by many test programs at once now and then refuses a
        // connection; a few fresh starts, then a clear word.
        const char* tries = std::getenv("VLX_GUI_START_TRIES");
        const int n = tries ? std::atoi(tries) : 0;
        if (n < 5) {
            usleep(300000);
            setenv("VLX_GUI_START_TRIES", std::to_string(n + 1).c_str(), 1);
            execv("/proc/self/exe", original.data());
        }
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr, "The toolkit could not start on display %s\n", display ? display : "(none)");
        return 2;
    }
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
