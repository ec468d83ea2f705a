/*
 * Records signals at numbered probe points while a harness runs a routine sample by sample, and
 * turns the recordings into level and phase curves. The generator probe overwrites its sample with
 * a sine sweep, and the other probes store what passes them; each counts its own calls and
 * publishes a finished copy after a full sweep. The display code works from those finished copies
 * by FFT. Probes are kept in the order of their first call, and the level control and the titled
 * plots take entry 0 as the generator, so the generator has to be called first.
 */
#include "qwxModeling/qwxBodeFlogger.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include <wx/intl.h>

#include "plot/qwxAutoGraph.h"
#include "qwxModeling/bodeSpectrum.h"
#include "qwxModeling/qwxMultipleBodePresenter.h"
#include "qwxModeling/tweakModuleDialog.h"
#include "qwxModeling/tweakTubePages.h"

qwxBodeFlogger::qwxBodeFlogger(int length, double amplitude)
    : recordLength(length > 0 ? length : 1), sweepAmplitude(amplitude) {
    // One multiplication per sample raises the phase increment 22050-fold over a recording,
    // whatever its length. The length was raised to at least 1, so the exponent stays finite.
    sweepRatio = std::pow(22050.0, 1.0 / double(recordLength));
}

qwxBodeFlogger::~qwxBodeFlogger() {}

void qwxBodeFlogger::restartSweep() {
    sweepPhase = 0;
    sweepIncrement = kStartIncrement;
    sweepRatio = std::pow(22050.0, 1.0 / double(recordLength));
}

// The loudest excursion over the probes sets the next sweep's level: a quieter
// level at once, a louder one half-way.
void qwxBodeFlogger::adjustLevel() {
    const int n = recordLength;
    double highest = 0;
    // Entry 0 is skipped as the generator; a probe's excursion is its highest sample less its
    // mean, so a constant offset does not count.
    for (size_t i = 1; i < probes.size(); ++i) {
        const double* v = probes[i]->live.data();
        double peak = 0, sum = 0;
        for (int j = 0; j < n; ++j) {
            peak = std::max(peak, v[j]);
            sum += v[j];
        }
        highest = std::max(highest, peak - sum / double(n));
    }
    // An excursion of 20 gives 0.0005, taken at once if the level is 0.001; an excursion of 5
    // gives 0.002, and the level moves to 0.0015.
    const double candidate = highest == 0 ? 1.0 : 0.01 / highest;
    sweepAmplitude = sweepAmplitude > candidate ? candidate : (candidate + sweepAmplitude) * 0.5;
}

void qwxBodeFlogger::probe_line(double& sample, bool enabled, int line, const char* name) {
    if (!enabled) return;
    FLOGGER_PROBE* p = nullptr;
    for (const auto& q : probes)
        if (q->line == line) {
            p = q.get();
            break;
        }
    if (!p) {
        auto made = std::make_unique<FLOGGER_PROBE>();
        made->line = line;
        made->name = name ? wxString::FromUTF8(name) : wxString();
        // The probe joins the list only when both buffers exist, so a failed allocation leaves no
        // half-made entry and the next call tries again.
        if (!made->live.enlarge(recordLength) || !made->finished.enlarge(recordLength)) return;
        p = made.get();
        probes.push_back(std::move(made));
    }
    const bool generator = line == -1;
    if (generator) {
        if (p->writeIndex < 0) {
            // Silence during the pre-roll lets the routine under test settle before the sweep
            // starts.
            sample = 0;
        } else {
            sample = sweepAmplitude * std::sin(sweepPhase);
            sweepPhase += sweepIncrement;
            sweepIncrement *= sweepRatio;
        }
    }
    if (p->writeIndex >= 0) p->live[p->writeIndex] = sample;
    // A round takes 8192 pre-roll calls plus recordLength recorded ones, 40960 at the default
    // length. Every probe must be reached once per sample to stay in step with the generator.
    if (++p->writeIndex == recordLength) {
        p->finished.enlarge(recordLength);
        std::memcpy(p->finished.data(), p->live.data(), sizeof(double) * size_t(recordLength));
        p->writeIndex = -kPreRoll;
        if (generator) {
            adjustLevel();
            restartSweep();
        }
    }
}

namespace {

const double kHalfPi = 1.570796251296997;
const double kPi = 3.141592502593994;

// The quotient loses the signs of the parts, so the result lies within a quarter turn of zero and
// is ambiguous by pi; that is why the unwrapping below moves in steps of pi, not 2 pi.
double binPhase(double re, double im) {
    if (re != 0) return std::atan(im / re);
    return im >= 0 ? kHalfPi : -kHalfPi;
}

}  // namespace

BODE_CURVES qwxBodeFlogger::calculateBode(int index, int reference) const {
    BODE_CURVES out;
    const int count = int(probes.size());
    if (index < 0 || index >= count || reference < 0 || reference >= count) return out;
    const int n = recordLength;
    const int h = n / 2;
    const bodeSpectrum x = bodeRealSpectrum(probes[size_t(index)]->finished.data(), n);
    const bodeSpectrum y = bodeRealSpectrum(probes[size_t(reference)]->finished.data(), n);
    // The curves are allocated after this test, so a spectrum of unexpected size also returns both
    // as null.
    if (int(x.re.size()) != h || int(y.re.size()) != h) return out;
    out.db.reset(new double[size_t(h)]);
    out.phase.reset(new double[size_t(h)]);
    double previous = 0;
    for (int k = 0; k < h; ++k) {
        const size_t b = size_t(k);
        const double a = std::sqrt(x.re[b] * x.re[b] + x.im[b] * x.im[b]) * 10000.0;
        double r = std::sqrt(y.re[b] * y.re[b] + y.im[b] * y.im[b]) * 10000.0;
        if (r == 0) r = 9.999999747378752e-05;
        const float ratio = float(a / r);
        // A ratio of zero has no logarithm and is reported as the lowest float value.
        out.db[b] = ratio > 0 ? double(float(8.656 * double(std::log(ratio)))) : -double(FLT_MAX);
        // Keeps the phase within 0.95 pi of the previous bin. After 1.5, a raw -1.5 is 3.0 away
        // and becomes about 1.64.
        double d = binPhase(x.re[b], x.im[b]) - binPhase(y.re[b], y.im[b]);
        while (d - previous > 2.984512877464294) d -= kPi;
        while (d - previous < -2.984512877464294) d += kPi;
        out.phase[b] = d;
        previous = d;
    }
    return out;
}

void qwxBodeFlogger::displayPlot(wxWindow* parent, float sampleRate, const wxString& title) {
    if (!parent) return;
    const int h = recordLength / 2;
    if (!title.empty()) {
        for (size_t i = 1; i < probes.size(); ++i) {
            BODE_CURVES c = calculateBode(int(i), 0);
            if (!c.db || h < 2) continue;
            // Bin 0 is 0 Hz, below the sweep's start, so it borrows the values of bin 1; the test
            // above ensures that bin 1 exists.
            c.db[0] = c.db[1];
            c.phase[0] = c.phase[1];
            AUTOGRAPH_INTERNAL(parent, c.db.get(), (unsigned long)h, 0.0f, 0.5f * sampleRate, wxKeyCode(13),
                               c.phase.get(), 8.0f, "dB", "Radians", "Hz", title);
        }
        return;
    }
    // The presenter lives on the stack and copies the samples it is given; it has to last until
    // the modal run returns.
    qwxMultipleBodePresenter presenter(parent, 10000, wxGetTranslation("qwxMultipleBodePresenter"),
                                       wxDefaultPosition, wxSize(400, 300),
                                       wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX);
    for (const auto& p : probes) {
        wxString label = p->line == -1 ? wxString("Reference") : wxString::Format("Probe at line: %d", p->line);
        if (!p->name.empty()) label += " (" + p->name + ")";
        presenter.add(p->finished.data(), recordLength, sampleRate, label, "Hz", 0.5f * sampleRate);
    }
    for (const wxString& path : simulatorFiles) presenter.add(path);
    tweakRunModal(&presenter);
}

namespace {

// The tube page's view of the recorder.
class bodeTubeRecorder : public tweakBodeRecorder {
public:
    int probeLength() const override { return flogger.recordLength; }
    void probe_line(double& sample, bool active, int tag, const char* name) override {
        flogger.probe_line(sample, active, tag, name);
    }
    void displayPlot(wxWindow* parent, float sampleRate, const wxString& title) override {
        flogger.displayPlot(parent, sampleRate, title);
    }
    // Each recorder owns its flogger, so probes and sweep level start afresh with every recorder
    // made.
    qwxBodeFlogger flogger{32768, 0.001};
};

tweakBodeRecorder* makeTubeRecorder() { return new bodeTubeRecorder; }

}  // namespace

void qwxBodeInstallTubeHook() {
    tweakTubeTestHooks hooks = tweakGetTubeTestHooks();
    hooks.makeBodeRecorder = &makeTubeRecorder;
    tweakSetTubeTestHooks(hooks);
}
