/*
 * Lets the user pick a module from tiles filtered by category. Create lays out an empty bar and
 * scroll area, then loadCategoriesAndModules adds the category buttons and shows the first list. A
 * category click stores the category in g_selectedModuleCategory and has PopulateScrollWindow
 * build a new panel of tiles. A tile's Select button stores the module's index in
 * m_iSelectedModule and ends the modal loop. Window ids carry the data between these steps: 20000
 * plus module index, 21000 plus category.
 */
#include "qwxEditor/chooseModuleDialog.h"

#include <algorithm>
#include <set>

#include <wx/filefn.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/button.h>

#include "qwxBitmap/qwxBitmap.h"
#include "qwxControl/qwxPushButton.h"
#include "qwxControl/qwxStaticControls.h"
#include "qwxEditor/qwxModuleInfo.h"
#include "qwxFolders/qwxFolders.h"
#include "qwxMessage/qwxLog.h"
#include "qwxMessage/qwxMessage.h"

// Global rather than a member, so the next dialog in the same run opens on the last category
// unless its caller passes another one.
int g_selectedModuleCategory = 0;

wxIMPLEMENT_DYNAMIC_CLASS(chooseModuleDialog, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(chooseModuleDialog, wxDialog)
    EVT_COMMAND_RANGE(20000, 20999, wxEVT_COMMAND_BUTTON_CLICKED, chooseModuleDialog::OnSelectModule)
    EVT_COMMAND_RANGE(21000, 21999, wxEVT_COMMAND_BUTTON_CLICKED, chooseModuleDialog::OnSelectCategory)
wxEND_EVENT_TABLE()
// clang-format on

chooseModuleDialog::chooseModuleDialog() {}

chooseModuleDialog::chooseModuleDialog(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos,
                                       const wxSize& size, long style) {
    Create(parent, id, caption, pos, size, style);
}

bool chooseModuleDialog::Create(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos,
                                const wxSize& size, long style) {
    // Stays -1 until a Select button is clicked. Callers have to read this member to learn the
    // choice, as OnSelectModule passes -1 to EndModal whichever module was picked.
    m_iSelectedModule = -1;
    m_pListPanel = nullptr;
    m_bCentred = false;
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style, "dialog")) return false;
    CreateControls();
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

chooseModuleDialog::~chooseModuleDialog() {}

void chooseModuleDialog::CreateControls() {
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    m_pCategoryBar = new wxBoxSizer(wxHORIZONTAL);
    top->Add(m_pCategoryBar, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    m_pListWindow = new wxScrolledWindow(this, 10019, wxDefaultPosition, wxSize(-1, 512), wxNO_BORDER, "panel");
    m_pListWindow->SetBackgroundColour(wxColour(255, 255, 255));
    top->Add(m_pListWindow, 0, wxGROW | wxALL, 5);
    m_pListWindow->SetScrollbars(1, 1, 0, 0);
    // An invisible spacer that keeps the dialog at least 410 wide, 400 plus a border of 5 on both
    // sides, however few tiles there are.
    top->Add(400, 1, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
}

// Call once after a successful Create: the buttons are appended to the bar and a second call would
// add another set. A category of -1 keeps the one chosen before.
void chooseModuleDialog::loadCategoriesAndModules(std::vector<MODULE_CORE_CATEGORIES>& categories,
                                                  std::vector<MODULE_CORE_INFO>& modules, int category) {
    m_vCategories = categories;
    m_vModules = modules;
    if (category != -1) g_selectedModuleCategory = category;
    for (const MODULE_CORE_CATEGORIES& c : m_vCategories) {
        wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
        m_pCategoryBar->Add(column, 0, wxALIGN_CENTER_VERTICAL);
        // Category 3 gets id 21003, and OnSelectCategory subtracts 21000 to get 3 back. The event
        // table ends at 21999, so categories have to lie in 0..999.
        const int id = 21000 + c.category;
        qwxPushButton* button =
            new qwxPushButton(this, id, wxDefaultPosition, wxSize(64, 64), wxNO_BORDER, wxDefaultValidator, "control");
        button->setType(c.buttonType);
        button->setToolTip(wxString(), false);
        button->setBitmapPath("skins");
        button->m_iGroup = 1;
        button->setHSLModifiers(wxString());
        button->m_bSticky = true;
        column->Add(button, 0, wxALIGN_CENTER_HORIZONTAL);
        qwxStaticText* label =
            new qwxStaticText(this, -1, wxDefaultPosition, wxSize(64, 14), wxNO_BORDER, wxDefaultValidator, "control");
        label->setAdditionalID_int(id);
        label->setAdditionalID(wxString());
        label->setLabel(wxString::FromUTF8(c.name ? c.name : ""));
        column->Add(label, 0, wxALIGN_CENTER_HORIZONTAL);
    }
    Fit();
    Layout();
    pressButtonInGroup(g_selectedModuleCategory);
}

void chooseModuleDialog::pressButtonInGroup(int category) {
    // No button exists for a remembered category that is not in this list. The tiles are still
    // rebuilt, and come out empty unless there are no categories at all.
    if (qwxPushButton* b = dynamic_cast<qwxPushButton*>(FindWindow(21000 + category))) b->press(true, false);
    PopulateScrollWindow();
}

void chooseModuleDialog::OnSelectCategory(wxCommandEvent& event) {
    g_selectedModuleCategory = event.GetId() - 21000;
    if (qwxPushButton* b = dynamic_cast<qwxPushButton*>(FindWindow(event.GetId()))) b->press(true, false);
    PopulateScrollWindow();
}

void chooseModuleDialog::OnSelectModule(wxCommandEvent& event) {
    m_iSelectedModule = event.GetId() - 20000;
    if (IsModal()) EndModal(-1);
}

void chooseModuleDialog::PopulateScrollWindow() {
    m_pListWindow->Scroll(0, 0);
    // Has to be paired with the Thaw below, so no return may come between them.
    Freeze();
    // Deletes the old tiles with their panel. The category buttons are children of the dialog, so
    // the one whose click led here survives.
    if (m_pListPanel) m_pListPanel->Destroy();
    m_pListPanel = new wxPanel(m_pListWindow, -1, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
                               "panel");
    const int screen = m_iScreenWidthOverride >= 0 ? m_iScreenWidthOverride : wxSystemSettings::GetMetric(wxSYS_SCREEN_X);
    // Two tiles of 400 need 800 pixels: a screen of 810 gets two columns, one of 809 a single
    // column.
    const int columns = screen >= 810 ? 2 : 1;
    TKLLOG(TKL_LOG_STATUS, "Screen width is %d pixels. Using %d columns in module chooser", screen, columns);
    wxFlexGridSizer* grid = new wxFlexGridSizer(columns, 0, 0);
    m_pListPanel->SetSizer(grid);
    for (int i = 0; i < int(m_vModules.size()); ++i) {
        // Without categories every module passes. The index stays that of m_vModules, not the
        // place in the filtered list, because the Select ids are made from it.
        if (!m_vCategories.empty() && m_vModules[i].category != g_selectedModuleCategory) continue;
        if (wxWindow* tile = createOneModulePanel(m_pListPanel, i)) grid->Add(tile, 0);
    }
    grid->Fit(m_pListPanel);
    m_pListPanel->Layout();
    const wxSize size = m_pListPanel->GetSize();
    m_pListWindow->SetVirtualSize(size);
    // Adds the scrollbar's width so that the vertical bar does not cover the tiles.
    m_pListWindow->SetMinSize(wxSize(size.x + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X), 512));
    // One vertical unit is one pixel, so a panel 1500 high gives 1500 units. The horizontal range
    // is a single unit of 10 pixels.
    m_pListWindow->SetScrollbars(10, 1, 1, size.y, 0, 0);
    Thaw();
    Fit();
    Layout();
    Refresh(true);
    Update();
    // Centres after the first fill, when the real size is known. Later category changes leave the
    // dialog where the user moved it.
    if (!m_bCentred) {
        Centre(wxBOTH | wxCENTRE_ON_SCREEN);
        m_bCentred = true;
    }
}

wxWindow* chooseModuleDialog::createOneModulePanel(wxWindow* parent, int index) {
    const MODULE_CORE_INFO& info = m_vModules[size_t(index)];
    if (!info.userSelectable) return nullptr;
    const wxString id = wxString::FromUTF8(info.moduleId ? info.moduleId : "");
    wxPanel* tile = new wxPanel(parent, -1, wxPoint(0, 0), wxSize(400, -1), wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    tile->SetBackgroundColour(wxColour(255, 255, 255));
    wxBoxSizer* outer = new wxBoxSizer(wxVERTICAL);
    tile->SetSizer(outer);
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    outer->Add(row, 0);

    qwxStaticBitmap* logo = new qwxStaticBitmap(tile, -1, wxDefaultPosition, wxDefaultSize, 0);
    wxString logoFile = wxString::Format("skins/%s_logo.jpg", id);
    // The test needs the full path, while setBitmapFile below is given the path relative to the
    // resource directory.
    if (!wxFileExists(g_resourceDirectory + "/" + logoFile)) {
        qwxMessage(wxOK | wxICON_ERROR, "jpg logo for module %s does not exist.", (const char*)id.utf8_str());
        logoFile = "skins/no_logo.jpg";
    }
    logo->setBitmapFile(logoFile);
    if (logo->m_pPicture) logo->m_pPicture->drawFrame(wxColour(0, 0, 0));
    logo->refreshControl(false);
    row->Add(logo, 0, wxALL, 5);

    wxBoxSizer* right = new wxBoxSizer(wxVERTICAL);
    row->Add(right, 0);
    wxBoxSizer* title = new wxBoxSizer(wxHORIZONTAL);
    right->Add(title, 0);
    wxButton* select = new wxButton(tile, 20000 + index, "Select", wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "button");
    title->Add(select, 0, wxALL, 5);

    // Both stay empty unless the module's text was found and opened; a file found but not opened
    // is passed over without a log entry.
    wxString name, description;
    const qwxModuleInfo text = qwxReadModuleInfo(id, id, "No description available");
    if (!text.found) {
        // Reported once per module and run: the list is rebuilt at every category click.
        static std::set<wxString> reported;
        if (reported.insert(id).second)
            TKLLOG(TKL_LOG_WARNING, "*.ini file for module %s does not exist.", (const char*)id.utf8_str());
    } else if (text.opened) {
        name = text.name;
        description = text.description;
        qwxPseudoAndWin2NativeRCTM(name);
        qwxPseudoAndWin2NativeRCTM(description);
    }
    wxStaticText* nameLabel = new wxStaticText(tile, -1, name);
    // The name wraps in what the tile leaves it beside the logo and the button, so
    // a long one takes two lines instead of being cut at the tile's edge.
    const int room = tile->GetSize().x - logo->GetBestSize().x - select->GetBestSize().x - 3 * 10;
    // The 30 taken off covers borders of 5 on both sides of logo, button and name. With a logo 100
    // wide and a button 80 wide, 400 - 100 - 80 - 30 leaves 190; the result is held within
    // 80..250.
    nameLabel->Wrap(std::max(80, std::min(250, room)));
    title->Add(nameLabel, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    wxStaticText* descLabel = new wxStaticText(tile, -1, "Description: " + description);
    descLabel->Wrap(250);
    right->Add(descLabel, 0, wxALL, 5);
    // Comes after both Wrap calls, which settle the label heights, and after the room was worked
    // out from the tile's initial width of 400, which Fit may change.
    outer->Fit(tile);
    tile->Layout();
    return tile;
}
