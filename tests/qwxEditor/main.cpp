// Editor tests run with the toolkit started; the system's message boxes are
// recorded and answer OK at once.
#include <wx/msgdlg.h>

#include "EditorRig.h"
#include "qwxControl/qwxControlXmlHandlers.h"
#include "qwxEditor/qwxModulePanel.h"
#include "qwxMessage/qwxMessage.h"
#include "tests/support/GuiTestMain.h"
#include "tests/support/LogCapture.h"

int main(int argc, char** argv) {
    return vlxtest::runGuiTests(argc, argv, [] {
        vlxtest::installLogCapture();
        qwxMessageSetDialogRunner([](wxMessageDialog& d) {
            edtest::shownMessages().push_back(d.GetMessage().utf8_string());
            return int(wxID_OK);
        });
        wxInitAllImageHandlers();
        qwxRegisterControlXmlHandlers();
        // Every "wxPanel" of a skin goes through the editor's own handler.
        wxXmlResource::Get()->InitAllHandlers();
        wxXmlResource::Get()->InsertHandler(new wxPanelXmlHandler2());
    });
}
