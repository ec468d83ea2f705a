// For test programs that read the session log through tests/support/LogCapture.h.
#include "LogCapture.h"
#include "TestMain.h"

VLX_TEST_SETUP(captureSessionLog) { vlxtest::installLogCapture(); }
