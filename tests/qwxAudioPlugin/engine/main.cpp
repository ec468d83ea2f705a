#include <gtest/gtest.h>
#include <wx/init.h>

#include "EngineDoubles.h"
#include "qwxFolders/qwxFolders.h"
#include "tests/support/TestSupport.h"

std::vector<std::string>& engineCalls() {
    static std::vector<std::string> calls;
    return calls;
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer toolkit(argc, argv);
    if (!toolkit.IsOk()) return 1;
    // The folders are set once per process: give the whole run one scratch folder.
    vlxtest::TempDir shared;
    qwxSetupSharedRoot("Vorlance", "Ostrel Electronics");
    qwxSetupResourceRootShared("");
    return RUN_ALL_TESTS();
}
