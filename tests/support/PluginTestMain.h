// The main of the plug-in shell tests. The plug-in starts the toolkit itself, as
// inside a host, and finds its data in a shared data folder of this run's own, with
// the shipped data (key file, skin), so options written by one test reach no other
// program.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/TempFolder.h"

namespace vlxtest {

// prefix: the name of the run's scratch folder, such as "vlx-vst". It holds the
// data folder and the temporary folder the tests are given. A death test's child
// runs this main again: it works in its parent's folders (given in the
// environment), and what it leaves there goes when the parent removes them.
inline int runPluginTests(int argc, char** argv, const std::string& prefix) {
    ::testing::InitGoogleTest(&argc, argv);
    const char* const kOwner = "VLX_PLUGIN_TEST_SCRATCH";
    if (getenv(kOwner)) return RUN_ALL_TESTS();
    const std::string root = makeTempFolder(prefix);
    if (root.empty()) return 2;
    const std::string dir = root + "/shared", tmp = root + "/tmp";
    const std::string install = std::string("'") + VLX_SOURCE_DIR + "/scripts/install-data.sh' '" + dir + "' >/dev/null";
    int rc = mkdir(tmp.c_str(), 0700) == 0 && std::system(install.c_str()) == 0 ? 0 : 2;
    if (rc == 0) {
        // The shells are tested from an empty chain; the first bank has tests of its own.
        std::remove((dir + "/banks/0.bank").c_str());
        setenv("VORLANCE_SHARED_DIR", dir.c_str(), 1);
        setenv("TMPDIR", tmp.c_str(), 1);
        setenv(kOwner, root.c_str(), 1);
        // A toolkit assertion inside the plug-in fails the test; the toolkit loads with the plug-in.
        setenv("G_DEBUG", "fatal-criticals", 1);
        rc = RUN_ALL_TESTS();
    }
    const std::string remove = std::string("rm -rf '") + root + "'";
    if (std::system(remove.c_str()) != 0) return rc ? rc : 3;
    return rc;
}

}  // namespace vlxtest
