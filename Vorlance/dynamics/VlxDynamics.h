// What the compressors and the limiter share. compressor_simple and limiter run
// one gain computer on the soft-knee curve cell: a rectified, smoothed level looks
// up a gain table. compressor2 and compressor_tube run one RMS step: the amount
// by which the averaged level lies above the threshold, smoothed with attack and
// release, lowered by the ratio in dB.
#pragma once

#include <cfloat>
#include <cmath>
#include <limits>
#include <type_traits>

#include "Vorlance/VlxModule.h"
#include "effects/qwxCompressorRMS.h"
#include "effects/qwxcSimpleCompressor.h"
#include "qwxStorage/qwxMath.h"

// ---------------------------------------------------------------- curve dynamics

// The record of compressor_simple and of limiter.
struct PRESET_SIMPLE_DYNAMICS {
    SIMPLECOMPRESSOR_SET compressor;  // threshold dB, knee factor, detector speed ms
    float32le outputLevelDb;
    int32le reserved[8];

    PRESET_SIMPLE_DYNAMICS() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_SIMPLE_DYNAMICS) == 80, "PRESET_SIMPLE_DYNAMICS is 80 bytes");
static_assert(offsetof(PRESET_SIMPLE_DYNAMICS, compressor) == 0 &&
                  offsetof(PRESET_SIMPLE_DYNAMICS, outputLevelDb) == 44 &&
                  offsetof(PRESET_SIMPLE_DYNAMICS, reserved) == 48,
              "PRESET_SIMPLE_DYNAMICS field offsets");
static_assert(offsetof(SIMPLECOMPRESSOR_SET, knee) == 4 && offsetof(SIMPLECOMPRESSOR_SET, speedMs) == 8,
              "SIMPLECOMPRESSOR_SET field offsets");

// The parameter rows of a curve module whose output level answers `outputId`.
// Id 110 is the knee over 100, which the module converts itself; the stored knee
// keeps to 1..100000 (the limiter's 5000 is a compression of 50).
#define VLX_CURVE_DYNAMICS_PARAMS(outputId)                                                                          \
    {                                                                                                                \
        vlxFloatParam(VLX_PARAM_THRESHOLD, offsetof(PRESET_SIMPLE_DYNAMICS, compressor.thresholdDb)),                \
            vlxWithRange(vlxFloatParam(VLX_PARAM_COMPRESSION, offsetof(PRESET_SIMPLE_DYNAMICS, compressor.knee)), 1, \
                         100000),                                                                                    \
            vlxFloatParam(VLX_PARAM_ATTACK_SPEED, offsetof(PRESET_SIMPLE_DYNAMICS, compressor.speedMs)),             \
            vlxFloatParam(outputId, offsetof(PRESET_SIMPLE_DYNAMICS, outputLevelDb)),                                \
            vlxWithFlags(vlxFloatParam(VLX_PARAM_GAIN_REDUCTION, 0), VLX_PARAM_PANEL_ONLY | VLX_PARAM_METER),        \
    }

// The two modules on the curve cell. Derived gives identity, writeDefaults,
// OnPrepare (inside its own log scope, calling prepareCurves) and
// applyOutputLevel, which sets outputGain from the stored level.
template <typename Derived, typename T, int k>
class VlxCurveDynamics : public VlxModule<Derived, PRESET_SIMPLE_DYNAMICS, T, k> {
public:
    using Base = VlxModule<Derived, PRESET_SIMPLE_DYNAMICS, T, k>;
    using Base::OnParamFromCore;
    using Base::OnParamToCore;
    using Compressor = qwxcSimpleCompressor<T, k>;

    explicit VlxCurveDynamics(qwxcGenericNative<T, k>* owner) : Base(owner) {}

    // Id 110 stores compression x 100 as the knee, never below 1 (NaN too).
    int OnParamToCore(int id, float f, int i, bool b) override {
        if (id == VLX_PARAM_GAIN_REDUCTION) return 0;
        if (id != VLX_PARAM_COMPRESSION) return Base::OnParamToCore(id, f, i, b);
        const float knee = f * 100.0f;
        this->preset.compressor.knee = knee >= 1.0f ? knee : 1.0f;
        curveChanged();
        return 1;
    }

    int OnParamFromCore(int id, float& f, int& i, bool& b) override {
        if (id == VLX_PARAM_GAIN_REDUCTION) {
            f = gainReductionDb();
            return 0;
        }
        if (id == VLX_PARAM_COMPRESSION) {
            f = float(this->preset.compressor.knee) / 100.0f;
            return 1;
        }
        return Base::OnParamFromCore(id, f, i, b);
    }

    void applyParam(int id, float v) {
        if (id == VLX_PARAM_THRESHOLD) {
            curveChanged();
        } else if (id == VLX_PARAM_ATTACK_SPEED) {
            for (Compressor& c : compressors) c.setSpeedMs(T(v));
        } else {
            derived().applyOutputLevel();
        }
    }

    // Channel c follows compressor c; no look-ahead, no delay.
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override {
        if (channelCount > 2) channelCount = 2;
        for (int c = 0; c < channelCount; ++c) {
            Compressor& comp = compressors[c];
            if (!comp.ready) continue;  // no table: set-up found no memory
            T* s = channels[c].data();
            const T g = outputGain;
            for (int i = 0; i < count; ++i) s[i] = comp.process(s[i]) * g;
        }
    }

    // The curve's gain at a detector level; 1 before the first set-up.
    T curveGain(T level) const {
        const Compressor& c = compressors[0];
        return c.ready ? c.table.lookupUpValue(level, 0) : T(1);
    }

    // What the meter shows: the gain of compressor 0's latest level, in dB.
    float gainReductionDb() const {
        if (!compressors[0].ready) return 0.0f;
        return qwxGainToDb(float(curveGain(compressors[0].level)));
    }

    Compressor compressors[2];
    T outputGain = 1;

protected:
    // Both compressors from the record; a knee below 1 from a loaded record counts as 1.
    // The detectors keep their history: a new preparation goes on at the level it had.
    void setupCompressors(bool clearLevel) {
        SIMPLECOMPRESSOR_SET s = this->preset.compressor;
        if (!(float(s.knee) >= 1.0f)) s.knee = 1.0f;
        compressors[0].setup(T(this->getSampleRate()), &s, clearLevel);
        compressors[1].setupLike(compressors[0], &s, clearLevel);
    }

    void prepareCurves() {
        setupCompressors(true);
        derived().applyOutputLevel();
    }

private:
    void curveChanged() {
        setupCompressors(false);
        derived().applyOutputLevel();
    }
    Derived& derived() { return static_cast<Derived&>(*this); }
};

// ---------------------------------------------------------------- RMS dynamics

// The most that a compression below 1 may raise the signal: +24 dB.
inline constexpr double VLX_RMS_MAX_GAIN = 15.848931924611133;

// The single-precision step's level of each mean square in place, in dB:
// float(8.685889638065037 * log(|sqrt(double(v))| + 1e-25)), as libm gives it.
void vlxRmsLevelsDb(float* v, int n);
// g = float(exp(0.11512925464970228 * double(v))) kept to VLX_RMS_MAX_GAIN, as libm gives it.
void vlxRmsGainsOfDb(const float* v, float* g, int n);

// One frame of the RMS step: `power` is the frame's summed power with the 1e-25
// offset. A state that a non-finite sample drove out of range starts again from
// silence, so one bad sample does not hold the gain for good.
template <typename T, int k>
inline T vlxRmsGain(qwxCompressorRMS<T, k>& c, T power) {
    T g = c.gainOf(power);
    if (!(c.meanSquare <= std::numeric_limits<T>::max())) c.initRuntime();
    if (!(g <= T(VLX_RMS_MAX_GAIN))) g = T(VLX_RMS_MAX_GAIN);
    return g;
}

// The RMS step's mean square after one frame of summed power p, and whether its
// state then restarts from silence.
template <typename T, int k>
__attribute__((always_inline)) inline T vlxRmsMeanSquare(T& ms, T coef, T p, bool& restart) {
    ms = p + coef * (ms - p);
    const T v = ms;
    restart = !(ms <= std::numeric_limits<T>::max());
    if (restart) ms = T(SimpleComp<T, k>::DC);
    return v;
}

// The rest of the RMS step over m <= 64 frames from their mean squares v (which it
// overwrites) and restarts: the level, the envelope and the gain.
template <typename T, int k>
inline void vlxRmsGainsOfMeanSquares(qwxCompressorRMS<T, k>& c, T* v, const bool* restart, T* g, int m) {
    const double dc = SimpleComp<T, k>::DC;
    if constexpr (std::is_same<T, float>::value) {
        vlxRmsLevelsDb(v, m);
    } else {
        for (int i = 0; i < m; ++i) v[i] = T(8.685889638065037 * std::log(std::fabs(std::sqrt(double(v[i]))) + dc));
    }
    T env = c.envDb;
    const T threshold = c.threshDb, attack = c.attack.coef, release = c.release.coef;
    const double slope = double(c.ratio) - 1.0;
    for (int i = 0; i < m; ++i) {
        const T excess = v[i] - threshold;
        const T over = T(double(excess > T(0) ? excess : T(0)) + dc);
        const T coef = over > env ? attack : release;
        env = over + coef * (env - over);
        v[i] = T((double(env) - dc) * slope);
        if (restart[i]) env = T(dc);
    }
    c.envDb = env;
    if constexpr (std::is_same<T, float>::value) {
        vlxRmsGainsOfDb(v, g, m);
    } else {
        for (int i = 0; i < m; ++i) {
            const T e = T(std::exp(0.11512925464970228 * double(v[i])));
            g[i] = e <= T(VLX_RMS_MAX_GAIN) ? e : T(VLX_RMS_MAX_GAIN);
        }
    }
}

// vlxRmsGain over n frames, one step of the RMS step at a time over a piece: the
// recursions are short, the logarithm and the exponential long but independent
// from frame to frame, so apart they overlap. Each step rounds as gainOf does,
// and a restart falls after its frame as there: the same gains.
template <typename T, int k>
inline void vlxRmsGains(qwxCompressorRMS<T, k>& c, const T* power, T* gain, int n) {
    constexpr int kPiece = 64;
    T v[kPiece];
    bool restart[kPiece];
    for (int at = 0; at < n; at += kPiece) {
        const int m = n - at < kPiece ? n - at : kPiece;
        const T* p = power + at;
        T ms = c.meanSquare;
        const T msCoef = c.meanSquareDetector.coef;
        for (int i = 0; i < m; ++i) v[i] = vlxRmsMeanSquare<T, k>(ms, msCoef, p[i], restart[i]);
        c.meanSquare = ms;
        vlxRmsGainsOfMeanSquares(c, v, restart, gain + at, m);
    }
}

// The slope factor of a compression C: 1 / max(0.01, C).
template <typename T>
inline T vlxRmsRatio(float compression) {
    return T(1) / (compression > 0.01f ? T(compression) : T(0.01f));
}

// The meter's reading: C times the reduction in dB now applied, kept to the
// float range (a hostile threshold can put the envelope near the top of it).
template <typename T, int k>
inline float vlxRmsMeter(const qwxCompressorRMS<T, k>& c) {
    const double v = (1.0 / double(c.ratio) - 1.0) * double(c.envDb);
    return float(v > double(FLT_MAX) ? double(FLT_MAX) : v < -double(FLT_MAX) ? -double(FLT_MAX) : v);
}

// The two modules on the RMS step: its compressor, the output gain and the meter
// (id 120, written with the answer 0, never written to).
template <typename Derived, typename Record, typename T, int k>
class VlxRmsDynamics : public VlxModule<Derived, Record, T, k> {
public:
    using Base = VlxModule<Derived, Record, T, k>;
    using Base::OnParamFromCore;
    using Base::OnParamToCore;

    explicit VlxRmsDynamics(qwxcGenericNative<T, k>* owner) : Base(owner) {}

    int OnParamToCore(int id, float f, int i, bool b) override {
        return id == VLX_PARAM_GAIN_REDUCTION ? 0 : Base::OnParamToCore(id, f, i, b);
    }
    int OnParamFromCore(int id, float& f, int& i, bool& b) override {
        if (id != VLX_PARAM_GAIN_REDUCTION) return Base::OnParamFromCore(id, f, i, b);
        f = vlxRmsMeter(compressor);
        return 0;
    }

    qwxCompressorRMS<T, k> compressor;
    T outputGain = 1;

protected:
    // The settings both modules share; false for an id that is not one of them.
    bool applyRmsParam(int id, float v) {
        switch (id) {
            case VLX_PARAM_COMPRESSION: compressor.setRatio(vlxRmsRatio<T>(v)); return true;
            case VLX_PARAM_THRESHOLD: compressor.setThresh(T(v)); return true;
            case VLX_PARAM_ATTACK: compressor.setAttack(T(v)); return true;
            case VLX_PARAM_RELEASE: compressor.setRelease(T(v)); return true;
            default: return false;
        }
    }
};

// Retunes the step from sanitised settings at a rate and starts it from silence.
template <typename T, int k>
void vlxRmsPrepare(qwxCompressorRMS<T, k>& c, T rate, float attackMs, float releaseMs, float thresholdDb,
                   float compression) {
    c.setSampleRate(rate);  // attack, release and the 5 ms window
    c.setAttack(T(attackMs));
    c.setRelease(T(releaseMs));
    c.setRatio(vlxRmsRatio<T>(compression));
    c.setThresh(T(thresholdDb));
    c.initRuntime();
}

// The most an output level may amplify, +120 dB: a stored level far outside its
// range still gives a finite output.
inline constexpr double VLX_MAX_LEVEL_GAIN = 1e6;

// A level in dB as a gain; the most negative float mutes.
template <typename T>
inline T vlxLevelGain(float dB) {
    const T g = qwxDbToGainIn<T>(T(dB));
    return g <= T(VLX_MAX_LEVEL_GAIN) ? g : T(VLX_MAX_LEVEL_GAIN);
}
