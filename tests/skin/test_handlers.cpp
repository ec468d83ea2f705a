// Every layout of the shipped skin built by the project's own handlers, the way
// the editor builds them: no picture may fail to load and no file may be missing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/xrc/xmlres.h>

#include "SkinFiles.h"
#include "qwxEditor/qwxModulePanel.h"
#include "qwxFolders/qwxFolders.h"
#include "qwxMessage/qwxLog.h"
#include "qwxMessage/qwxMessage.h"
#include "tests/support/LogCapture.h"

using namespace skintest;

namespace {

bool isComplaint(const vlxtest::LogRecorder::Record& r) {
    return r.level == TKL_LOG_WARNING || r.level == TKL_LOG_ERROR || r.level == wxLOG_Warning ||
           r.level == wxLOG_Error;
}

}  // namespace

TEST(SkinHandlers, EveryLayoutBuildsWithEveryPicture) {
    // The layouts name their pictures under "skins" in the resource folder.
    const wxString savedRoot = g_resourceDirectory;
    g_resourceDirectory = VLX_SOURCE_DIR;
    qwxRegisterEditorXmlHandlers();
    vlxtest::LogRecorder log;
    int boxes = 0;  // a missing picture would ask for one; answered at once
    qwxMessageSetDialogRunner([&](wxMessageDialog&) {
        ++boxes;
        return int(wxID_OK);
    });
    ASSERT_TRUE(wxXmlResource::Get()->Load(skinPath("Vorlance.xrc")));
    ASSERT_TRUE(wxXmlResource::Get()->Load(skinPath("skin.xrc")));

    int built = 0;
    for (const auto& entry : layouts()) {
        const Layout& layout = entry.second;
        if (layout.cls != "wxPanel") continue;
        SCOPED_TRACE(entry.first);
        log.clear();
        boxes = 0;
        wxFrame* frame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(entry.first.c_str()));
        wxPanel* panel = new wxPanel;
        EXPECT_TRUE(wxXmlResource::Get()->LoadPanel(panel, frame, wxString::FromUTF8(entry.first.c_str())));
        for (const LayoutControl& c : layout.controls)
            EXPECT_TRUE(panel->FindWindow(wxXmlResource::GetXRCID(wxString::FromUTF8(c.name.c_str()))))
                << c.name << " was not built";
        for (const auto& r : log.records) EXPECT_FALSE(isComplaint(r)) << r.text;
        EXPECT_EQ(log.countAny("Bitmap not ok"), 0);
        EXPECT_EQ(boxes, 0);
        frame->Destroy();
        ++built;
    }
    EXPECT_GT(built, 10) << "the module panels, the header and the empty panel";

    log.clear();
    std::unique_ptr<wxMenu> menu(wxXmlResource::Get()->LoadMenu("IDS_POPUP_ON_MODULE_FACE"));
    EXPECT_TRUE(menu);
    for (const auto& r : log.records) EXPECT_FALSE(isComplaint(r)) << r.text;
    wxXmlResource::Get()->Unload(skinPath("Vorlance.xrc"));
    wxXmlResource::Get()->Unload(skinPath("skin.xrc"));
    qwxMessageSetDialogRunner(nullptr);
    g_resourceDirectory = savedRoot;
}
