/*
 * Converts a record into the filters, level and drive factors of the stage. setup() works on a
 * local copy, so falling back to the template leaves the caller's record as it was.
 */
#include "circuits/qwxcHarmonicConverger.h"

#include <algorithm>
#include <cmath>

#include "qwxMessage/qwxLog.h"
#include "qwxStorage/qwxLevel.h"

// A drive of 15 is what a record drive of 1 gives.
template <typename T, int k>
qwxcHarmonicConverger<T, k>::qwxcHarmonicConverger()
    : level(1), drive(15), inverseDrive(T(1) / T(15)) {}

template <typename T, int k>
void qwxcHarmonicConverger<T, k>::loadTemplate(HARMONICCONVERGER_SET* r) {
    r->frequency = 6500.0f;
    r->Q = 0.7f;
    r->levelDb = -5.0f;
    r->drive = 1.0f;
}

template <typename T, int k>
void qwxcHarmonicConverger<T, k>::setup(T sampleRate, HARMONICCONVERGER_SET* source) {
    TKL_SCOPE("qwxcHarmonicConverger::setup");
    HARMONICCONVERGER_SET r = *source;
    auto levelOf = [](const HARMONICCONVERGER_SET& s) { return T(qwxDbToGain(s.levelDb)); };
    // The floor of 0.1 keeps the factor at 1.5 or more, so its inverse stays finite. A stored 1e38
    // overflows single precision once multiplied by 15 and is rejected below.
    auto driveOf = [](const HARMONICCONVERGER_SET& s) { return T(15) * T(std::max(float(s.drive), 0.1f)); };
    // Judged in single precision, so that both engines accept the same records.
    if (!std::isfinite(float(levelOf(r))) || !std::isfinite(float(driveOf(r)))) {
        TKLLOG(TKL_LOG_ERROR, "Harmonic converger record (level %g dB, drive %g) is not usable; template used",
               double(r.levelDb.raw()), double(r.drive.raw()));
        // Replaces the whole copy, frequency and Q included, not just the failing figure.
        loadTemplate(&r);
    }

    lowPass.setupLP(sampleRate, T(float(r.frequency)), T(float(r.Q)));
    level = levelOf(r);
    highPass[0].setupHP(sampleRate, T(400), T(0.5f));
    highPass[1].setupHP(sampleRate, T(400), T(0.5f));
    highPass[2].setupHP(sampleRate, T(100), T(0.5f));
    drive = driveOf(r);
    inverseDrive = T(1) / drive;

    TRANSFORMER_SET core;
    core.type = 3;
    transformer.setup(sampleRate, &core, false, 0.0f);
}

template class qwxcHarmonicConverger<float, 0>;
template class qwxcHarmonicConverger<double, 1>;
