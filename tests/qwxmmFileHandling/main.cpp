/*
 * Runs the linked tests once wxWidgets is initialised and the log capture installed.
 */
#include <gtest/gtest.h>
#include <wx/init.h>

#include "LogCapture.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    wxInitializer init;
    if (!init.IsOk()) return 1;
    wavetest::installLogCapture();
    return RUN_ALL_TESTS();
}
