// The main of the plug-in shell tests. The plug-in starts the toolkit itself, as
// inside a host, and finds its data in a shared data folder of this run's own, with
// the shipped data (key file, skin), so options written by one test reach no other
// program.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace vlxtest {

// pattern: the scratch folder's mkdtemp pattern, such as "/tmp/vlx-vst-XXXXXX".
inline int runPluginTests(int argc, char** argv, std::string pattern) {
    ::testing::InitGoogleTest(&argc, argv);
    const char* dir = mkdtemp(&pattern[0]);
    if (!dir) return 2;
    const std::string install = std::string("'") + VLX_SOURCE_DIR + "/scripts/install-data.sh' '" + dir + "' >/dev/null";
    if (std::system(install.c_str()) != 0) return 2;
    // The shells are tested from an empty chain; the first bank has tests of its own.
    std::remove((std::string(dir) + "/banks/0.bank").c_str());
    setenv("VORLANCE_SHARED_DIR", dir, 1);
    // A toolkit assertion inside the plug-in fails the test; the toolkit loads with the plug-in.
    setenv("G_DEBUG", "fatal-criticals", 1);
    const int rc = RUN_ALL_TESTS();
    const std::string remove = std::string("rm -rf '") + dir + "'";
    if (std::system(remove.c_str()) != 0) return rc ? rc : 3;
    return rc;
}

}  // namespace vlxtest
