// Test runner of the convolvers: the toolkit is initialised for strings and files,
// and the session log is captured.
#include <gtest/gtest.h>
#include <wx/init.h>

#include "ConvTestSupport.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    wxInitializer init;
    if (!init.IsOk()) return 1;
    convtest::installLogCapture();
    return RUN_ALL_TESTS();
}
