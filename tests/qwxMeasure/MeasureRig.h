// Modules with closed-form responses for the measuring pages, each counting the
// calls a measurement makes on it, and a nothrow-allocation failure switch.
#pragma once

#include <atomic>
#include <complex>
#include <string>
#include <vector>

#include "filters/qwxcRCFilterPair.h"
#include "qwxAudioPlugin/qwxcModuleCore.h"
#include "tests/support/BareEngine.h"

namespace measuretest {

enum class Kind { Identity, Inverter, Delay, Peaking, Cubic, Fir, Silent, RCPair };

class AnalyticModule : public qwxcModuleCore<float, 0> {
public:
    AnalyticModule(vlxtest::BareEngine<float, 0>* e, Kind kind, double param = 0);

    const char* getName() override { return "test_analytic"; }
    int getCategory() override { return 6; }
    qwxModulePanel* OnGetGUI(qwxGenericGUI*, wxPoint&) override { return nullptr; }
    void OnPrepare() override {}
    int OnSetPreset(char*, int) override { return 1; }
    int OnGetPresetSize() override { return 4; }
    char* OnGetPreset() override { return reinterpret_cast<char*>(&dummy); }
    void processSamples(qwxSafeStorage<float>* channels, int count, int channelCount) override;

    // The calls a run makes, in order: S/s skip counter up/down, L/l lock
    // taken/released, P one offline block.
    void doSkipProcessing() override;
    void dontSkipProcessing() override;
    void enterGUISection() override;
    void leaveGUISection() override;
    void processSamples32bit(float** channels, int count, int channelCount) override;

    // The peaking section's closed form H(e^jw) at a frequency in Hz.
    std::complex<double> response(double hz) const;

    Kind kind;
    double param;
    std::vector<float> taps;          // Fir
    qwxcRCFilterPair<float, 0> pair;  // RCPair: set by the test, run as a tone stack runs it
    // A start-up thump added to every kind's output: thump e^(-t / thumpSeconds)
    // from the first sample processed, as a coupling capacitor charging from rest.
    double thump = 0, thumpSeconds = 0.25;
    std::string events;               // GUI thread only
    std::atomic<int> skipChanges{0};  // raises and lowers, readable from any thread
    int lockDepth = 0;
    bool pushedUnlocked = false;
    long samplesPushed = 0;

private:
    double b[3] = {1, 0, 0}, a[3] = {1, 0, 0};
    std::vector<double> history[2];
    double x1[2] = {0, 0}, x2[2] = {0, 0}, y1[2] = {0, 0}, y2[2] = {0, 0};
    long thumpSamples = 0;
    int dummy = 0;
    unsigned guard[4];
};

// An engine at a rate and one analytic module in it.
struct Rig {
    Rig(Kind kind, double param, float rate);
    vlxtest::BareEngine<float, 0> engine;
    AnalyticModule module;
    int skipCount() const { return engine.getSkipProcessingCount(); }
};

// Makes the n-th nothrow array allocation of at least minBytes from now fail
// (0 switches it off).
void failNthNothrowAllocation(int n, size_t minBytes = 4096);
// Whether the armed failure has happened.
bool allocationFailed();

}  // namespace measuretest
