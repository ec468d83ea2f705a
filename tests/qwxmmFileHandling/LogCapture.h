// The wave tests read the shared log capture.
#pragma once

#include "tests/support/LogCapture.h"

namespace wavetest {
using vlxtest::clearLog;
using vlxtest::installLogCapture;
using vlxtest::logged;
using vlxtest::messageCount;
using vlxtest::messaged;
}  // namespace wavetest
