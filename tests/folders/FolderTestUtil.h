// Log capture for the folder tests: qwxMessage logs each box's text, so a test
// can see which boxes were asked for.
#pragma once

#include <string>
#include <vector>

namespace foldertest {

void installLogCapture();
void clearLog();
// Records whose text holds the given text in its escaped log form.
int loggedCount(const std::string& text);
std::string htmlEscaped(const std::string& text);

}  // namespace foldertest
