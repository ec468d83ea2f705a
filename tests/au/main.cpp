// The effect starts the toolkit itself, as inside a host.
#include "tests/support/PluginTestMain.h"

int main(int argc, char** argv) { return vlxtest::runPluginTests(argc, argv, "vlx-au"); }
