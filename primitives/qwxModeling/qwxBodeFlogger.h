// The Bode recorder: measures level and phase between probe points inside a
// routine that a harness runs sample by sample. The generator probe (line -1)
// writes a logarithmic sine sweep from 1 Hz to 22050 Hz (at 44100 Hz) after a
// silent pre-roll, its level set from sweep to sweep; every other probe records
// its line's signal. The last complete sweep of each probe is compared with the
// generator by FFT, in plain plot windows or in the Bode presenter.
// GUI thread only; it never touches a module core or the engine lock.
#pragma once

#include <memory>
#include <vector>

#include <wx/string.h>

#include "qwxStorage/qwxSafeStorage.h"

class wxWindow;

struct FLOGGER_PROBE {
    int line = -1;  // source line of the probe; -1 is the generator
    wxString name;
    qwxSafeStorage<double> live;      // the recording in progress
    qwxSafeStorage<double> finished;  // the last complete recording
    int writeIndex = -8192;           // negative: pre-roll
};

// Magnitude (dB) and phase (radians) per bin, N/2 values each; both null when
// the probe or the reference does not exist.
struct BODE_CURVES {
    std::unique_ptr<double[]> db, phase;
};

class qwxBodeFlogger {
public:
    enum { kPreRoll = 8192 };
    static constexpr double kStartIncrement = 0.0001424716553287982;  // 1 Hz at 44100 Hz, 2 pi taken as 6.283

    explicit qwxBodeFlogger(int length = 32768, double amplitude = 0.001);
    virtual ~qwxBodeFlogger();
    qwxBodeFlogger(const qwxBodeFlogger&) = delete;
    qwxBodeFlogger& operator=(const qwxBodeFlogger&) = delete;

    void probe_line(double& sample, bool enabled, int line, const char* name);
    BODE_CURVES calculateBode(int index, int reference) const;
    // A title opens one plot window per probe; an empty title the presenter.
    void displayPlot(wxWindow* parent, float sampleRate, const wxString& title);

    std::vector<std::unique_ptr<FLOGGER_PROBE>> probes;
    std::vector<wxString> simulatorFiles;
    int recordLength;
    double sweepPhase = 0;
    double sweepIncrement = kStartIncrement;
    double sweepRatio;
    double sweepAmplitude;

private:
    void restartSweep();
    void adjustLevel();
};

// Installs the recorder as the tube page's "Bode..." recorder, keeping the other
// test hooks as they are.
void qwxBodeInstallTubeHook();
