/*
 * Checks the layout of a window's shown descendants and saves pictures of windows. The check goes
 * down the tree depth first, comparing each shown child with its parent's room and its later
 * siblings, and gathers readable fault lines in one list. An empty list means that nothing was
 * found. The starting window's own place is not checked.
 */
#include "tests/support/LayoutFaults.h"

#include <functional>

#include <wx/bookctrl.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/scrolwin.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/window.h>

namespace vlxtest {

std::vector<std::string> layoutFaults(wxWindow* window) {
    std::vector<std::string> faults;
    auto nameOf = [](wxWindow* w) {
        const wxString label = w->GetLabel();
        return std::string(wxString(w->GetClassInfo()->GetClassName()).utf8_str()) +
               (label.empty() ? std::string() : " \"" + std::string(label.utf8_str()) + "\"");
    };
    // A std::function, because the lambda has to call itself by name.
    std::function<void(wxWindow*)> visit = [&](wxWindow* parent) {
        std::vector<wxWindow*> shown;
        // Skipping a hidden child skips its whole subtree. Top-level children, such as dialogs,
        // are placed on the screen and not inside the parent.
        for (wxWindow* c : parent->GetChildren())
            if (c->IsShown() && !c->IsTopLevel()) shown.push_back(c);
        // Child rectangles count from the corner of the visible client area. In a window scrolled
        // down by 40 pixels the room therefore starts at (0, -40), and a child scrolled out of
        // sight still lies inside it.
        wxRect room(wxPoint(0, 0), parent->GetClientSize());
        // A scrolled window's children lie in its whole scrolled area.
        if (auto* scrolled = dynamic_cast<wxScrollHelperBase*>(parent))
            room = wxRect(scrolled->CalcScrolledPosition(wxPoint(0, 0)), parent->GetVirtualSize());
        for (size_t i = 0; i < shown.size(); ++i) {
            wxWindow* c = shown[i];
            const wxRect r = c->GetRect();
            // A book sizes its pages over its whole area, tabs aside. (dynamic_cast:
            // the toolkit's cast macro casts before it checks.)
            if (!room.Contains(r) && !dynamic_cast<wxBookCtrlBase*>(parent))
                faults.push_back(nameOf(c) + " leaves " + nameOf(parent));
            // A box frames the controls laid out in it: only the others count.
            if (!dynamic_cast<wxStaticBox*>(c))
                for (size_t j = i + 1; j < shown.size(); ++j)
                    if (!dynamic_cast<wxStaticBox*>(shown[j]) && r.Intersects(shown[j]->GetRect()))
                        faults.push_back(nameOf(c) + " overlaps " + nameOf(shown[j]));
            if (auto* t = dynamic_cast<wxStaticText*>(c)) {
                wxClientDC dc(t);
                dc.SetFont(t->GetFont());
                // Each line is measured by itself, so a 120 pixel line in a 100 pixel box is a
                // fault even when the other lines fit, and one label can be reported several
                // times.
                for (const wxString& line : wxSplit(t->GetLabel(), '\n')) {
                    wxCoord w = 0, h = 0;
                    dc.GetTextExtent(line, &w, &h);
                    if (w > r.width || h > r.height) faults.push_back(nameOf(c) + " does not fit its box");
                }
            }
            visit(c);
        }
    };
    visit(window);
    return faults;
}

bool saveWindowShot(wxWindow* window, const std::string& path) {
    const wxSize size = window->GetClientSize();
    if (size.x <= 0 || size.y <= 0) return false;
    wxBitmap shot(size.x, size.y, 24);
    {
        // The inner scope ends the memory DC, which releases the bitmap before it is converted.
        wxMemoryDC memory(shot);
        wxClientDC screen(window);
        memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    }
    return shot.ConvertToImage().SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
}

}  // namespace vlxtest
