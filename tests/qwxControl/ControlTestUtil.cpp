/*
 * Gives control tests a live frame and panel, input to feed them and ways to read the result.
 * SetUp points the global resource folder at a temporary one, which writePng fills with pictures.
 * Mouse events go straight to a window's handler, and the scroll and button events that climb to
 * the panel are recorded by id. Queued work runs only when flush, pump or a modal loop lets it.
 * Pixels are read from the composed faces of the controls, not from the screen.
 */
#include "ControlTestUtil.h"

#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/time.h>
#include <wx/utils.h>

namespace ctltest {

void writePng(const std::string& root, const std::string& rel, int w, int h,
              const std::function<Px(int, int)>& pixel) {
    wxImage img(w, h);
    img.InitAlpha();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Px p = pixel(x, y);
            img.SetRGB(x, y, p.r, p.g, p.b);
            img.SetAlpha(x, y, p.a);
        }
    const wxString path = wxString::FromUTF8(root + "/" + rel);
    // Also creates missing parent folders, and accepts those that exist.
    wxFileName::Mkdir(wxFileName(path).GetPath(), 0755, wxPATH_MKDIR_FULL);
    ASSERT_TRUE(img.SaveFile(path, wxBITMAP_TYPE_PNG)) << rel;
}

void mouse(wxWindow* w, wxEventType type, int x, int y, bool leftDown) {
    wxMouseEvent e(type);
    e.SetPosition(wxPoint(x, y));
    e.m_leftDown = leftDown;
    e.SetEventObject(w);
    e.SetId(w->GetId());
    // The handlers have run when this returns. Coordinates are relative to w, and the real pointer
    // does not move.
    w->GetEventHandler()->ProcessEvent(e);
}

void flush() {
    // A handler may queue further events, so one round is not enough; the idle step also deletes
    // destroyed windows.
    for (int i = 0; i < 3; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

void pump(int ms) {
    const wxLongLong end = wxGetLocalTimeMillis() + ms;
    while (wxGetLocalTimeMillis() < end) {
        wxMilliSleep(2);
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
    }
}

void whenModal(std::function<void()> action) {
    // Call this before ShowModal, which blocks; the queued action then runs inside its loop.
    wxTheApp->CallAfter([action]() { action(); });
}

Px facePixel(qwxControl* c, int x, int y) {
    boost::shared_ptr<qwxBitmap> f = c->getFace();
    // Magenta with alpha 0 stands for "no such pixel".
    if (!f || !f->usable() || !f->inside(x, y)) return Px{255, 0, 255, 0};
    const unsigned char* p = f->px(x, y);
    // The store keeps alpha first, this Px keeps it last.
    return Px{p[1], p[2], p[3], p[0]};
}

void saveShot(wxWindow* panel, const std::string& name) {
    const wxSize size = panel->GetClientSize();
    qwxBitmap shot(size.x, size.y);
    shot.set(wxColour(40, 40, 48), true);
    for (wxWindow* child : panel->GetChildren()) {
        qwxControl* c = dynamic_cast<qwxControl*>(child);
        if (!c || !c->composeFace()) continue;
        const wxPoint at = c->GetPosition();
        shot.fastBlit2(c->getFace().get(), at.x, at.y, c->m_iWidth, c->m_iHeight, 0, 0);
    }
    wxImage img = shot.cloneToImage();
    img.SaveFile(wxString(VLX_SHOT_DIR) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
}

void ControlTest::SetUp() {
    g_resourceDirectory = wxString::FromUTF8(m_dir.path());
    frame = new wxFrame(nullptr, wxID_ANY, "controls", wxPoint(0, 0), wxSize(800, 400));
    panel = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(750, 300));
    // A second child keeps the frame from stretching the panel over its client area.
    new wxWindow(frame, wxID_ANY, wxPoint(760, 0), wxSize(1, 1));
    panel->SetBackgroundColour(wxColour(40, 40, 48));
    panel->Bind(wxEVT_SCROLL_THUMBTRACK, [this](wxScrollEvent& e) { scrolls.push_back(e.GetId()); });
    panel->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { clicks.push_back(e.GetId()); });
    frame->Show();
    // Engines made by earlier tests may have replaced the log target.
    vlxtest::installLogCapture();
    vlxtest::clearLog();
}

void ControlTest::TearDown() {
    frame->Destroy();
    // Destroy only marks the frame for deletion; flush carries it out while the resource folder is
    // still set.
    flush();
    g_resourceDirectory.clear();
}

}  // namespace ctltest
