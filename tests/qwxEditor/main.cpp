// Editor tests run with the toolkit started; the system's message boxes are
// recorded and answer OK at once.
#include <wx/msgdlg.h>

#include "EditorRig.h"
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
        // As the product's editor does: no toolkit panel handler.
        qwxRegisterEditorXmlHandlers();
    });
}
