// Collects the session log's records so tests can see what was logged and which
// message boxes were asked for (qwxMessage logs each box's text as a quoted Status
// record inside its "qwxMessage" scope). Records hold HTML-escaped text.
#pragma once

#include <string>

namespace vlxtest {

void installLogCapture();
void clearLog();
std::string htmlEscaped(const std::string& text);
// Records that hold the text, compared in its escaped log form.
int loggedCount(const std::string& text);
bool logged(const std::string& text);
// Boxes asked for since the last clearLog, and whether one had exactly this text.
int messageCount();
bool messaged(const std::string& text);

}  // namespace vlxtest
