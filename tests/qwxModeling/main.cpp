// Board and page tests run with the toolkit started and the project's own skin
// folder as the resource folder.
#include "qwxFolders/qwxFolders.h"
#include "tests/support/GuiTestMain.h"
#include "tests/support/LogCapture.h"

int main(int argc, char** argv) {
    return vlxtest::runGuiTests(argc, argv, [] {
        vlxtest::installLogCapture();
        g_resourceDirectory = VLX_SOURCE_DIR;
    });
}
