// The folder tests read the shared log capture: qwxMessage logs each box's text,
// so a test can see which boxes were asked for.
#pragma once

#include "tests/support/LogCapture.h"

namespace foldertest {
using vlxtest::clearLog;
using vlxtest::htmlEscaped;
using vlxtest::installLogCapture;
using vlxtest::loggedCount;
}  // namespace foldertest
