#include <cstdlib>

#include "FolderTestUtil.h"
#include "tests/support/TestMain.h"

// A UTF-8 locale for the environment the set-up adopts, whatever the caller's.
VLX_TEST_SETUP_BEFORE_TOOLKIT(utf8Environment) { setenv("LC_ALL", "C.UTF-8", 0); }
VLX_TEST_SETUP(captureFolderLog) { foldertest::installLogCapture(); }
