// Drives page controls the way the toolkit does when the user moves them.
#pragma once

#include <wx/checkbox.h>
#include <wx/choice.h>

#include "qwxControl/qwxSlider.h"

namespace tweaktest {

// A slider moved to v: the slider writes its bound field, then the page hears a thumb-track event.
inline void moveSlider(qwxSlider* s, float v) {
    s->setValue(v);
    wxScrollEvent ev(wxEVT_SCROLL_THUMBTRACK, s->GetId(), int(v), 0);
    ev.SetEventObject(s);
    s->GetEventHandler()->ProcessEvent(ev);
}

inline void choose(wxChoice* c, int index) {
    c->SetSelection(index);
    wxCommandEvent ev(wxEVT_CHOICE, c->GetId());
    ev.SetEventObject(c);
    ev.SetInt(index);
    c->GetEventHandler()->ProcessEvent(ev);
}

inline void tick(wxCheckBox* c, bool on) {
    c->SetValue(on);
    wxCommandEvent ev(wxEVT_CHECKBOX, c->GetId());
    ev.SetEventObject(c);
    ev.SetInt(on ? 1 : 0);
    c->GetEventHandler()->ProcessEvent(ev);
}

inline void click(wxWindow* page, int id) {
    wxCommandEvent ev(wxEVT_BUTTON, id);
    ev.SetEventObject(page);
    page->GetEventHandler()->ProcessEvent(ev);
}

}  // namespace tweaktest
