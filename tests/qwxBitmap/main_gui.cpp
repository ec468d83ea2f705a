// Test runner with the GUI toolkit started (text drawing needs a display).
#include "tests/support/GuiTestMain.h"

int main(int argc, char** argv) { return vlxtest::runGuiTests(argc, argv); }
