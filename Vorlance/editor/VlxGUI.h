// The product's editor: the skin's layout and pictures, the editor window with
// its scroll bar, and the chain header as the rack's first panel.
#pragma once

#include "qwxEditor/qwxGenericGUI.h"

class VlwGUI : public qwxGenericGUI {
public:
    VlwGUI(Vw_miscNativeAccess* engine, wxWindow* parent);
    ~VlwGUI() override;

    bool OnCreatePanel() override;
    void OnRefreshGUI() override;
    bool OnUnhandledDroppedFile(wxString& path) override;
    qwxModulePanel* createHeaderPanel(wxPoint& position) override;
    qwxModulePanel* OnCreateSplitterPanel(int kind, Vw_miscCoreAccess* module, const wxPoint& position) override;

    void OnSize(wxSizeEvent& event);
    void OnMove(wxMoveEvent& event);
    void OnScrollbar(wxScrollEvent& event);

    // Handlers and layout files go into the process-wide loader once: hosts
    // open editors again and again. False when neither layout file loaded.
    static bool loadLayoutOnce();
    // How many times the layout files were loaded in this process.
    static int layoutLoadCount();

private:
    wxDECLARE_EVENT_TABLE();
};
