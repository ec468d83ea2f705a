// Test runner of the circuit models: the toolkit is initialised for the log and the
// model names.
#include <gtest/gtest.h>
#include <wx/init.h>

#include "CircuitTestUtil.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer init;
    if (!init.IsOk()) return 1;
    return RUN_ALL_TESTS();
}
