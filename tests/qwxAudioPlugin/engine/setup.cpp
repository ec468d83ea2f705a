// The engine tests' calls record and the one scratch folder of the whole run.
#include "EngineDoubles.h"
#include "qwxFolders/qwxFolders.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestSupport.h"

std::vector<std::string>& engineCalls() {
    static std::vector<std::string> calls;
    return calls;
}

// The folders are set once per process: give the whole run one scratch folder.
VLX_TEST_SETUP(sharedScratchFolder) {
    static vlxtest::TempDir shared;
    qwxSetupSharedRoot("Vorlance", "Ostrel Electronics");
    qwxSetupResourceRootShared("");
}
