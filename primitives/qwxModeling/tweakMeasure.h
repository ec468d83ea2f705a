// What the measuring pages share: one measurement run of a module on the GUI
// thread (audio output silenced, engine lock, a silent block before and after the
// test signal), the test signals, the 8192-point spectrum and its levels and
// unwrapped phases, the trace scales and the impulse-response capture. Nothing
// here touches a window, so benchmarks and tests run it without a display.
//
// Order on every path, failed allocations included: counter up, lock, push,
// unlock, counter down. The guards below keep it.
#pragma once

#include <wx/colour.h>
#include <wx/string.h>

#include "circuits/qwxcTube3.h"
#include "qwxStorage/qwxSafeStorage.h"

class Vw_miscCoreAccess;
class qwxGraph;

enum {
    tweakSpectrumSize = 8192,
    tweakSpectrumBins = 4096,
    tweakSilentBlock = 1024,
    tweakImpulseAt = 4096,
    tweakTubeSettle = 44100
};

// Keeps the engine's skip counter raised while it lives: the audio thread outputs
// silence and never waits for the lock.
class tweakSkipGuard {
public:
    explicit tweakSkipGuard(Vw_miscCoreAccess* module);
    ~tweakSkipGuard();
    tweakSkipGuard(const tweakSkipGuard&) = delete;
    tweakSkipGuard& operator=(const tweakSkipGuard&) = delete;

private:
    Vw_miscCoreAccess* m;
};

// Holds the engine lock from construction to leave() or destruction.
class tweakLockGuard {
public:
    explicit tweakLockGuard(Vw_miscCoreAccess* module);
    ~tweakLockGuard() { leave(); }
    void leave();
    tweakLockGuard(const tweakLockGuard&) = delete;
    tweakLockGuard& operator=(const tweakLockGuard&) = delete;

private:
    Vw_miscCoreAccess* m;
};

// The pages' spectrum: qwxRealSpectrum (qwxModeling/realSpectrum.h) in single
// precision.
bool tweakRealSpectrum(const float* samples, int n, float* re, float* im);

// 8.656 ln(x) with the logarithm in single precision (levels of the response
// pages); the lowest float for x <= 0.
float tweakLevelOfMagnitude(float x);

// How far a settled module's output to silence may stray from its mean (-140 dB),
// and the silent blocks the settling may take: eight seconds at the module's rate.
const float tweakQuietPeak = 1e-7f;
int tweakSettleBlocks(float rate);

// Runs test buffers through the module under the engine lock: silent blocks until
// one comes out settled (tweakQuietPeak, at most tweakSettleBlocks), the buffers
// in blocks of `block` samples (0: in one call), the mono mix into the first
// channel when there are two, another silent block. The caller holds a
// tweakSkipGuard. False, the module untouched, when the silent block cannot be
// allocated.
bool tweakPushThrough(Vw_miscCoreAccess* module, float** channels, int channelCount, int count, int block);

// The impulse's height. A single sample carries little energy at low frequencies,
// so the height trades two faults: at 0.01 a high-gain channel's first stages clip
// the click and their bias shift reads as 15 dB or more of bass that small signals
// never get; much lower, a float model's own residue after the click fills the
// bass bins.
const float tweakImpulseHeight = 0.003f;

// The impulse measurement: tweakImpulseHeight at sample 4096 of 8192 in both
// channels, pushed in 8 blocks, mixed, Hann-windowed; per bin the level (0 dB =
// unity gain) and the unwrapped phase, and the three trackers (each starting at 0).
struct tweakResponse {
    qwxSafeStorage<float> level;
    qwxSafeStorage<float> phase;
    float maxL = 0, minQ = 0, maxQ = 0;
};
bool tweakMeasureImpulse(Vw_miscCoreAccess* module, tweakResponse& result);

// The sine test signal: frequency f at level dB (exp(dB / 8.656) peak), phase 0
// on the first sample, accumulated in single precision.
void tweakSineSignal(float* out, int count, float f, float dB, float rate);

// The decaying burst of the transient page: silence up to a quarter of the
// window, then a sine at full level whose amplitude halves every halfLifeMs.
void tweakBurstSignal(float* out, int count, float f, float dB, float halfLifeMs, float rate);

// The harmonic-distortion analysis: the sine through the module (two channels,
// one call), window, spectrum, levels relative to the strongest bin of the band,
// and the peak of each harmonic 1 .. harmonics (-200 where none was found).
struct tweakThdResult {
    qwxSafeStorage<float> level;
    float bin = 0;         // the fundamental's bin position
    float alinearity = 0;  // of the frequency axis
    float peak[12] = {};
};
bool tweakMeasureThd(Vw_miscCoreAccess* module, float f, float dB, int harmonics, tweakThdResult& result);
// The label of harmonic n (1 .. 12) at frequency (truncated) and level.
wxString tweakHarmonicLabel(int n, int frequency, float level);

// One trace of the oscilloscope and transient pages: the input signal and what
// the module (tube null: one channel, one call, under the lock) or the tube
// stage (settled with 44100 samples of silence first, no lock) made of it. The
// caller holds a tweakSkipGuard on the module path.
struct tweakTrace {
    qwxSafeStorage<float> out;
    qwxSafeStorage<float> in;
    int count = 0;
    float peakOut = 0, peakIn = 0;
};
bool tweakAllocateTrace(tweakTrace& trace, int count);
bool tweakProcessTrace(Vw_miscCoreAccess* module, qwxcTube3<float, 0>* tube, tweakTrace& trace);
// The y range of a trace: 1.5 times its peak either way; -1 .. +1 for a silent one.
void tweakTraceRange(float peak, float& low, float& high);
// Puts both traces on a plot over a time axis in ms: output on slot 0, input on
// slot 1, each slot in its colour, the legend at the top right.
void tweakPlotTraces(qwxGraph* graph, tweakTrace& trace, float rate, const wxColour& outAxis, const wxColour& inAxis);

// Puts a response on a plot: levels on slot 0, phases on slot 1, the phase range
// from the trackers; the caller sets the level range.
void tweakPlotResponse(qwxGraph* graph, tweakResponse& response, float alinearity);

// The impulse-response capture: at least a second of silence, then a unit
// impulse at sample 100, in stereo blocks of 1024 under the lock with the output
// silenced; interleaved, normalised to a peak of 1 and trimmed at -48 dB.
// Returns the interleaved frames (delete[] by the caller; null when the buffers
// cannot be allocated) and sets frames to the trimmed count.
float* tweakCaptureIR(Vw_miscCoreAccess* module, int& frames, int& channels);
// Frames of the capture before trimming: whole blocks of 1024 covering a second.
int tweakCaptureFrames(float rate);
// Normalises interleaved stereo frames to a peak of 1 and removes the frames
// below -48 dB at both ends; answers the remaining frame count.
int tweakNormaliseAndTrim(float* interleaved, int frames);

// The warping of the frequency axis that the frequency-response and the
// impulse-response pages share (their sliders, 1 .. 12); never stored.
extern float g_TweakFanalyzerAlinearity;
