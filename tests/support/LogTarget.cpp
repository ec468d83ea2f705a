// For test programs that log from several threads: the toolkit makes its default
// log target lazily and not thread-safely, so it is made once here.
#include <wx/log.h>

#include "TestMain.h"

VLX_TEST_SETUP(defaultLogTarget) { wxLog::GetActiveTarget(); }
