// The text file tests use the toolkit's strings, files and logging.
#include <gtest/gtest.h>

#include <wx/init.h>
#include <wx/log.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer init;
    if (!init.IsOk()) return 1;
    wxLog::GetActiveTarget();
    return RUN_ALL_TESTS();
}
