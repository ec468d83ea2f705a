// The host tests use the toolkit's strings and files; the log is captured so tests
// can see what was logged.
#include <gtest/gtest.h>

#include <wx/init.h>

#include "tests/support/LogCapture.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer init;
    if (!init.IsOk()) return 1;
    vlxtest::installLogCapture();
    return RUN_ALL_TESTS();
}
