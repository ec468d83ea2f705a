// The preferences tests use the toolkit's strings, colours and logging.
#include <gtest/gtest.h>

#include <wx/init.h>
#include <wx/log.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer init;
    if (!init.IsOk()) return 1;
    // Made once here: the toolkit creates its default target lazily and not thread-safely.
    wxLog::GetActiveTarget();
    return RUN_ALL_TESTS();
}
