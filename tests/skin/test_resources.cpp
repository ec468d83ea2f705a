// The parts of the skin that the toolkit's own handlers build: the face menu
// and the empty panel. (The skinned controls' handlers build the rest.)
#include <gtest/gtest.h>

#include <memory>

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/xrc/xh_menu.h>
#include <wx/xrc/xh_panel.h>
#include <wx/xrc/xmlres.h>

#include "SkinFiles.h"

using namespace skintest;

TEST(SkinResources, FaceMenuAndEmptyPanelBuildWithTheToolkitHandlers) {
    // A resource object of its own keeps these handlers apart from the global one, and the flag
    // makes it ignore subclass attributes, so only plain toolkit classes are built.
    wxXmlResource res(wxXRC_NO_SUBCLASSING);
    // The resource object takes ownership of the handlers and deletes them.
    res.AddHandler(new wxMenuXmlHandler);
    res.AddHandler(new wxMenuBarXmlHandler);
    res.AddHandler(new wxPanelXmlHandler);
    ASSERT_TRUE(res.Load(skinPath("skin.xrc")));
    ASSERT_TRUE(res.Load(skinPath("Vorlance.xrc")));

    // The loaded menu is attached to no window, so the test has to free it.
    std::unique_ptr<wxMenu> menu(res.LoadMenu("IDS_POPUP_ON_MODULE_FACE"));
    ASSERT_TRUE(menu);
    for (const char* id : {"IDS_REPLACE_MODULE", "IDS_INSERT_MODULE_BEFORE", "IDS_INSERT_MODULE_AFTER",
                           "IDS_INSERT_MODULE_LAST", "IDS_DELETE_MODULE", "IDS_DELETE_ALL_MODULES", "IDS_RESET",
                           "IDS_LOAD_PRESET", "IDS_SAVE_PRESET", "IDS_TWEAK"})
        EXPECT_TRUE(menu->FindItem(wxXmlResource::GetXRCID(id))) << id;
    for (const char* id : {"IDS_FORCE_MONO", "IDS_FORCE_STEREO"}) {
        // FindItem gives null for an unknown id, so the pointer is checked before use.
        wxMenuItem* item = menu->FindItem(wxXmlResource::GetXRCID(id));
        ASSERT_TRUE(item) << id;
        EXPECT_TRUE(item->IsCheckable()) << id;
    }

    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "skin");
    wxPanel* panel = res.LoadPanel(frame, "IDS_EMPTYPANEL");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->GetSize(), wxSize(750, 64));
    // Takes the panel with it, as the frame is its parent.
    frame->Destroy();
}
