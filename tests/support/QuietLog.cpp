// For test programs whose log records are only wanted where a test captures them.
#include <wx/log.h>

#include "TestMain.h"

VLX_TEST_SETUP(quietLog) { wxLog::EnableLogging(false); }
