// Platform tests run with the toolkit started and the window services installed.
#include "platform/qwxWindowServices.h"
#include "tests/support/GuiTestMain.h"

int main(int argc, char** argv) {
    return vlxtest::runGuiTests(argc, argv, [] { qwxInstallWindowServices(); });
}
