#include <gtest/gtest.h>
#include <wx/init.h>

#include "EngineDoubles.h"

std::vector<std::string>& engineCalls() {
    static std::vector<std::string> calls;
    return calls;
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer toolkit(argc, argv);
    if (!toolkit.IsOk()) return 1;
    return RUN_ALL_TESTS();
}
