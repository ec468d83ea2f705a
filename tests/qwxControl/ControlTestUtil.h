// A shown frame with a 750-pixel panel, a resource folder of generated skin
// pictures, synthetic mouse events and the events the panel receives.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

#include "qwxControl/qwxControl.h"
#include "qwxFolders/qwxFolders.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace ctltest {

struct Px {
    unsigned char r, g, b, a;
};

// Writes a PNG below the resource folder (folders are created).
void writePng(const std::string& root, const std::string& rel, int w, int h,
              const std::function<Px(int, int)>& pixel);
inline void writeFlat(const std::string& root, const std::string& rel, int w, int h, Px p) {
    writePng(root, rel, w, h, [p](int, int) { return p; });
}

// Sends a mouse event to the window as the toolkit would.
void mouse(wxWindow* w, wxEventType type, int x, int y, bool leftDown);
// Runs queued events and delayed deletions.
void flush();
// Runs the toolkit (timers included) for about ms milliseconds.
void pump(int ms);
// Runs the action once the next modal loop is running (a dialog's test driver).
void whenModal(std::function<void()> action);
// The first shown top-level window of type T, or null.
template <typename T>
T* findTopLevel() {
    for (wxWindow* w : wxTopLevelWindows)
        if (T* t = dynamic_cast<T*>(w))
            if (t->IsShown()) return t;
    return nullptr;
}
// The face pixel (r, g, b) at (x, y).
Px facePixel(qwxControl* c, int x, int y);
// Draws the faces of the panel's controls at their positions into one picture
// and saves it as a PNG in the build tree (for looking at).
void saveShot(wxWindow* panel, const std::string& name);

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string root() const { return m_dir.path(); }

    vlxtest::TempDir m_dir{true};
    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    std::vector<int> scrolls;  // ids of thumb-track events that reached the panel
    std::vector<int> clicks;   // ids of button commands that reached the panel
};

}  // namespace ctltest
