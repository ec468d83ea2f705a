// Test runner of the filter primitives: the toolkit is initialised for its strings.
#include <gtest/gtest.h>
#include <wx/init.h>


int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer init;
    if (!init.IsOk()) return 1;
    return RUN_ALL_TESTS();
}
