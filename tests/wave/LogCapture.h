// Collects the session log's records so tests can see what was logged and which
// message boxes were asked for (their text is logged as a quoted Status record).
#pragma once

#include <string>
#include <vector>

namespace wavetest {

void installLogCapture();
void clearLog();
// True when a record holds the text (compared in its escaped log form).
bool logged(const std::string& text);
// True when a message box with exactly this text was asked for.
bool messaged(const std::string& text);
int messageCount();

}  // namespace wavetest
