// The one main of the headless test programs (tests/support/TestMain.cpp, linked by
// every vlx_test): it starts GoogleTest and the toolkit without a display, runs the
// program's set-up steps, then the tests. A program adds its steps with
//   VLX_TEST_SETUP(name) { ... }                 after the toolkit is up
//   VLX_TEST_SETUP_BEFORE_TOOLKIT(name) { ... }  before it (locale, environment)
// A program that defines its own main() keeps it; this one is then not linked in.
#pragma once

namespace vlxtest {

using TestSetupFunction = void (*)();

// Registers one set-up step; steps of one phase run in registration order.
struct TestSetup {
    TestSetup(TestSetupFunction step, bool beforeToolkit);
};

// Runs the registered steps of one phase.
void runTestSetups(bool beforeToolkit);

}  // namespace vlxtest

#define VLX_TEST_SETUP_PHASE(name, before)                                \
    static void name();                                                   \
    static const ::vlxtest::TestSetup name##Registration(&name, before); \
    static void name()
#define VLX_TEST_SETUP(name) VLX_TEST_SETUP_PHASE(name, false)
#define VLX_TEST_SETUP_BEFORE_TOOLKIT(name) VLX_TEST_SETUP_PHASE(name, true)
