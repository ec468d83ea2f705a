// The effect starts the toolkit itself, as inside a host; its data come from a
// shared data folder of this run's own, with the shipped data (key file, skin).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    char pattern[] = "/tmp/vlx-au-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) return 2;
    const std::string install = std::string("'") + VLX_SOURCE_DIR + "/scripts/install-data.sh' '" + dir + "' >/dev/null";
    if (std::system(install.c_str()) != 0) return 2;
    setenv("VORLANCE_SHARED_DIR", dir, 1);
    setenv("G_DEBUG", "fatal-criticals", 1);
    const int rc = RUN_ALL_TESTS();
    const std::string remove = std::string("rm -rf '") + dir + "'";
    if (std::system(remove.c_str()) != 0) return rc ? rc : 3;
    return rc;
}
