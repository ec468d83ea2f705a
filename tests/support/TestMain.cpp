/*
 * Brackets the toolkit's start between the two set-up phases; GoogleTest's result becomes the exit
 * code.
 */
#include <gtest/gtest.h>
#include <wx/init.h>

#include "TestMain.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    vlxtest::runTestSetups(true);
    wxInitializer toolkit(argc, argv);
    if (!toolkit.IsOk()) return 1;
    vlxtest::runTestSetups(false);
    return RUN_ALL_TESTS();
}
