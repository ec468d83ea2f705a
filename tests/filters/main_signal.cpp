// The toolkit is initialised once for the whole run (log calls on error paths).
#include <gtest/gtest.h>
#include <wx/init.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer init(argc, argv);
    if (!init.IsOk()) return 1;
    return RUN_ALL_TESTS();
}
