// The system's message boxes are recorded and answer OK at once.
#include <string>
#include <vector>

#include <wx/msgdlg.h>

#include "qwxMessage/qwxMessage.h"
#include "tests/support/GuiTestMain.h"
#include "tests/support/LogCapture.h"

// Shared by all tests, so one that changes it has to put wxID_OK back afterwards.
int g_messageAnswer = wxID_OK;

// Built on first use and handed out by reference, so recording and clearing work on one list.
std::vector<std::string>& editorMessages() {
    static std::vector<std::string> list;
    return list;
}

int main(int argc, char** argv) {
    return vlxtest::runGuiTests(argc, argv, [] {
        vlxtest::installLogCapture();
        qwxMessageSetDialogRunner([](wxMessageDialog& d) {
            editorMessages().push_back(d.GetMessage().utf8_string());
            return g_messageAnswer;
        });
    });
}
