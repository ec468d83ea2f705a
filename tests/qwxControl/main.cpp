// Control tests run with the toolkit started; message boxes answer OK at once.
#include <wx/msgdlg.h>

#include "qwxControl/qwxControlXmlHandlers.h"
#include "qwxMessage/qwxMessage.h"
#include "tests/support/GuiTestMain.h"
#include "tests/support/LogCapture.h"

int main(int argc, char** argv) {
    return vlxtest::runGuiTests(argc, argv, [] {
        vlxtest::installLogCapture();
        qwxMessageSetDialogRunner([](wxMessageDialog&) { return int(wxID_OK); });
        qwxRegisterControlXmlHandlers();
    });
}
