/*
 * Runs the tests through the shared GUI runner, whose result becomes the exit status.
 */
#include "tests/support/GuiTestMain.h"

int main(int argc, char** argv) {
    return vlxtest::runGuiTests(argc, argv);
}
