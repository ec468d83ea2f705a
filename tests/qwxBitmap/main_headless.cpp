// Test runner without a display: the toolkit's base and image handlers only.
#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/init.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer init(argc, argv);
    if (!init.IsOk()) return 2;
    wxInitAllImageHandlers();
    return RUN_ALL_TESTS();
}
