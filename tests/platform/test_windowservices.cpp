// The top-level window additions: the style added to every top-level window
// created afterwards (and, with stay-on-top, the hint that keeps it in front of
// the host's window), and the list of windows whose mouse events pass on.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/time.h>
#include <wx/utils.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "platform/qwxWindowServices.h"

namespace {

void pump(int ms) {
    const wxLongLong end = wxGetLocalTimeMillis() + ms;
    while (wxGetLocalTimeMillis() < end) {
        wxMilliSleep(2);
        wxTheApp->Yield(true);
    }
}

unsigned long xidOf(wxWindow* w) {
    GdkWindow* g = gtk_widget_get_window(w->GetHandle());
    return g ? GDK_WINDOW_XID(g) : 0;
}

struct ServicesTest : ::testing::Test {
    void TearDown() override {
        qwxSetTlwAlwaysStyle(0);
        qwxSetTlwHostWindow(0);
    }
};

TEST_F(ServicesTest, AddedStyleReachesWindowsCreatedAfterwards) {
    wxDialog* plain = new wxDialog(nullptr, wxID_ANY, "plain");
    plain->Show();
    pump(50);
    EXPECT_FALSE(plain->HasFlag(wxSTAY_ON_TOP));

    wxFrame* host = new wxFrame(nullptr, wxID_ANY, "host", wxPoint(0, 0), wxSize(200, 100));
    host->Show();
    pump(50);
    const unsigned long hostId = xidOf(host);
    ASSERT_NE(hostId, 0u);
    qwxSetTlwHostWindow(hostId);
    qwxSetTlwAlwaysStyle(wxSTAY_ON_TOP);
    EXPECT_EQ(qwxGetTlwAlwaysStyle(), wxSTAY_ON_TOP);
    wxDialog* onTop = new wxDialog(nullptr, wxID_ANY, "on top");
    onTop->Show();
    pump(50);
    EXPECT_TRUE(onTop->HasFlag(wxSTAY_ON_TOP));
    EXPECT_FALSE(plain->HasFlag(wxSTAY_ON_TOP));  // earlier windows keep theirs
    // Stay-on-top means transient for the host window.
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    Window transientFor = 0;
    ASSERT_TRUE(XGetTransientForHint(display, xidOf(onTop), &transientFor));
    EXPECT_EQ(transientFor, hostId);
    onTop->Destroy();
    plain->Destroy();
    host->Destroy();
    pump(20);
}

TEST_F(ServicesTest, ListedWindowsLeaveTheirMouseEventsUnhandled) {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "editor");
    int seen = 0;
    frame->Bind(wxEVT_LEFT_DOWN, [&seen](wxMouseEvent&) { ++seen; });
    auto press = [frame]() {
        wxMouseEvent e(wxEVT_LEFT_DOWN);
        e.SetEventObject(frame);
        return frame->GetEventHandler()->ProcessEvent(e);
    };
    EXPECT_TRUE(press());
    EXPECT_EQ(seen, 1);
    beginIgnoreMouseProcessing(frame);
    beginIgnoreMouseProcessing(frame);
    EXPECT_FALSE(press());
    EXPECT_EQ(seen, 1);
    endIgnoreMouseProcessing(frame);
    EXPECT_TRUE(shouldIgnoreMouseProcessing(frame));  // listed twice
    EXPECT_FALSE(press());
    endIgnoreMouseProcessing(frame);
    EXPECT_FALSE(shouldIgnoreMouseProcessing(frame));
    endIgnoreMouseProcessing(frame);  // not listed: nothing happens
    EXPECT_TRUE(press());
    EXPECT_EQ(seen, 2);
    // Other events of a listed window are handled as ever.
    beginIgnoreMouseProcessing(frame);
    int sized = 0;
    frame->Bind(wxEVT_SIZE, [&sized](wxSizeEvent&) { ++sized; });
    wxSizeEvent size(wxSize(10, 10));
    size.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(size);
    EXPECT_EQ(sized, 1);
    endIgnoreMouseProcessing(frame);
    frame->Destroy();
    pump(10);
}

}  // namespace
