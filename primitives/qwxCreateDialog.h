// The second step of a dialog's two-step creation as the system's dialogs take it:
// events kept from the parent, the window made, the controls built by `build`,
// the size fitted to the sizer, centred on the parent.
#pragma once

#include <wx/dialog.h>
#include <wx/sizer.h>

template <typename Build>
bool qwxCreateDialog(wxDialog* dialog, wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                     const wxSize& size, long style, Build build) {
    dialog->SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!dialog->wxDialog::Create(parent, id, caption, pos, size, style, "dialog")) return false;
    build();
    if (dialog->GetSizer()) dialog->GetSizer()->SetSizeHints(dialog);
    dialog->Centre(wxBOTH);
    return true;
}
