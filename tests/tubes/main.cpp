// Test runner of the tube stages: the toolkit is initialised for the log's strings.
#include <gtest/gtest.h>
#include <wx/init.h>

#include "TubeHelpers.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer init;
    if (!init.IsOk()) return 1;
    return RUN_ALL_TESTS();
}
