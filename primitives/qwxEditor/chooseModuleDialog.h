// The module chooser: a bar of category buttons over a scrolling list of tiles
// (logo, name, description, "Select") for the modules of the chosen category.
// The caller reads m_iSelectedModule after ShowModal: the index in the module
// list it passed, or -1.
#pragma once

#include <vector>

#include <wx/dialog.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>

#include "qwxAudioPlugin/qwxEngineTypes.h"

extern int g_selectedModuleCategory;

class chooseModuleDialog : public wxDialog {
public:
    chooseModuleDialog();
    chooseModuleDialog(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                       long style);
    bool Create(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    ~chooseModuleDialog() override;

    void loadCategoriesAndModules(std::vector<MODULE_CORE_CATEGORIES>& categories,
                                  std::vector<MODULE_CORE_INFO>& modules, int category);
    void pressButtonInGroup(int category);
    void OnSelectCategory(wxCommandEvent& event);
    void OnSelectModule(wxCommandEvent& event);
    void PopulateScrollWindow();
    wxWindow* createOneModulePanel(wxWindow* parent, int index);
    static bool ShowToolTips() { return true; }

    int m_iSelectedModule = -1;
    wxPanel* m_pListPanel = nullptr;
    bool m_bCentred = false;
    std::vector<MODULE_CORE_CATEGORIES> m_vCategories;
    std::vector<MODULE_CORE_INFO> m_vModules;
    wxBoxSizer* m_pCategoryBar = nullptr;
    wxScrolledWindow* m_pListWindow = nullptr;
    // The screen width the column rule uses; tests set it.
    int m_iScreenWidthOverride = -1;

private:
    void CreateControls();
    wxDECLARE_DYNAMIC_CLASS(chooseModuleDialog);
    wxDECLARE_EVENT_TABLE();
};
