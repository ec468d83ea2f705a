/*
 * Collects set-up steps during static initialisation and runs one phase on request.
 */
#include "TestMain.h"

#include <vector>

namespace vlxtest {

namespace {
struct Step {
    TestSetupFunction step;
    bool beforeToolkit;
};
std::vector<Step>& steps() {
    // Built on first use, so registrations from other files find it ready.
    static std::vector<Step> all;
    return all;
}
}  // namespace

TestSetup::TestSetup(TestSetupFunction step, bool beforeToolkit) { steps().push_back({step, beforeToolkit}); }

void runTestSetups(bool beforeToolkit) {
    for (const Step& s : steps())
        if (s.beforeToolkit == beforeToolkit) s.step();
}

}  // namespace vlxtest
