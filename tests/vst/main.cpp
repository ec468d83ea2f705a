// Our host dlopens the built bundle; the plug-in starts the toolkit with it.
#include "tests/support/PluginTestMain.h"

int main(int argc, char** argv) { return vlxtest::runPluginTests(argc, argv, "vlx-vst"); }
