// The toolkit is initialised once for the whole run (strings, files, log records).
#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/log.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer init(argc, argv);
    if (!init.IsOk()) return 1;
    wxLog::EnableLogging(false);
    return RUN_ALL_TESTS();
}
