// Runs a test program with the GUI toolkit started (message boxes, text drawing
// and windows need it); setup, when given, runs after the toolkit is up.
#pragma once

namespace vlxtest {

int runGuiTests(int argc, char** argv, void (*setup)() = nullptr);

// Delivers what the toolkit has waiting: posted events, the active loop's
// events, idle work (pending deletions among it).
void flushGuiEvents();

}  // namespace vlxtest
