// Plot tests run with the toolkit started and the layout handlers registered.
#include "qwxControl/qwxControlXmlHandlers.h"
#include "tests/support/GuiTestMain.h"
#include "tests/support/LogCapture.h"

int main(int argc, char** argv) {
    return vlxtest::runGuiTests(argc, argv, [] {
        vlxtest::installLogCapture();
        qwxRegisterControlXmlHandlers();
    });
}
