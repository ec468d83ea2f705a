#include <cstdlib>

#include <gtest/gtest.h>
#include <wx/init.h>

#include "FolderTestUtil.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // A UTF-8 locale for the environment the set-up adopts, whatever the caller's.
    setenv("LC_ALL", "C.UTF-8", 0);
    wxInitializer init;
    if (!init.IsOk()) return 1;
    foldertest::installLogCapture();
    return RUN_ALL_TESTS();
}
