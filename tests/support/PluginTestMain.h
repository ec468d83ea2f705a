// The main of the plug-in shell tests. The plug-in starts the toolkit itself, as
// inside a host, and finds its data in a shared data folder of this run's own, with
// the shipped key file, so options written by one test reach no other program.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

namespace vlxtest {

// pattern: the scratch folder's mkdtemp pattern, such as "/tmp/vlx-vst-XXXXXX".
inline int runPluginTests(int argc, char** argv, std::string pattern) {
    ::testing::InitGoogleTest(&argc, argv);
    const char* dir = mkdtemp(&pattern[0]);
    if (!dir) return 2;
    {
        std::ifstream in(std::string(VLX_SOURCE_DIR) + "/data/keys/utility_keys.txt", std::ios::binary);
        std::ofstream out(std::string(dir) + "/utility_keys.txt", std::ios::binary);
        out << in.rdbuf();
    }
    setenv("VORLANCE_SHARED_DIR", dir, 1);
    // A toolkit assertion inside the plug-in fails the test; the toolkit loads with the plug-in.
    setenv("G_DEBUG", "fatal-criticals", 1);
    const int rc = RUN_ALL_TESTS();
    const std::string remove = std::string("rm -rf '") + dir + "'";
    if (std::system(remove.c_str()) != 0) return rc ? rc : 3;
    return rc;
}

}  // namespace vlxtest
