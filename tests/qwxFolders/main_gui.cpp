// Runner with the GUI toolkit started, so message boxes are real dialogs.
#include "FolderTestUtil.h"
#include "tests/support/GuiTestMain.h"

int main(int argc, char** argv) { return vlxtest::runGuiTests(argc, argv, [] { foldertest::installLogCapture(); }); }
