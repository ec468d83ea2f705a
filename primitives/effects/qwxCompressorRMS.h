// Root-mean-square compressor with separate attack and release, built from one-pole
// envelope detectors with time constants in milliseconds.
#pragma once

#include <cmath>

// One-pole smoother whose state lives with the caller, so one set of coefficients can drive any
// variable passed to run. The coefficient depends on both time and rate, and each setter
// recomputes it.
template <typename T, int k>
class EnvelopeDetector {
public:
    explicit EnvelopeDetector(T timeMs = 1, T rate = 44100) : sampleRate(rate), ms(timeMs) { setCoef(); }
    virtual ~EnvelopeDetector() {}

    // A time of 0 follows the input at once. Negative and non-finite times would make
    // the recursion grow or freeze; they count as 0.
    virtual void setTc(T timeMs) {
        ms = timeMs > T(0) && std::isfinite(timeMs) ? timeMs : T(0);
        setCoef();
    }
    virtual T getTc() const { return ms; }
    virtual void setSampleRate(T rate) {
        sampleRate = rate;
        setCoef();
    }
    virtual T getSampleRate() const { return sampleRate; }
    // After the set time the state has covered about 63% of a step: 10 ms at 44100 Hz gives
    // exp(-1/441), about 0.9977 per sample. A time of 0 divides to minus infinity, so the
    // coefficient is 0 and run copies its input.
    virtual void setCoef() { coef = T(std::exp(-1000.0 / (double(ms) * double(sampleRate)))); }

    inline void run(T input, T& state) const { state = input + coef * (state - input); }

    T sampleRate;
    T ms;
    T coef = 0;
};

template <typename T, int k>
class AttRelEnvelope {
public:
    AttRelEnvelope(T attackMs = 10, T releaseMs = 100) : attack(attackMs), release(releaseMs) {}
    virtual ~AttRelEnvelope() {}

    // Attack and release times below 0.1 ms become 0.1 ms.
    virtual void setAttack(T ms) { attack.setTc(ms < T(0.1f) ? T(0.1f) : ms); }
    virtual T getAttack() const { return attack.getTc(); }
    virtual void setRelease(T ms) { release.setTc(ms < T(0.1f) ? T(0.1f) : ms); }
    virtual T getRelease() const { return release.getTc(); }
    virtual void setSampleRate(T rate) {
        attack.setSampleRate(rate);
        release.setSampleRate(rate);
    }
    virtual T getSampleRate() const { return attack.getSampleRate(); }

    EnvelopeDetector<T, k> attack;
    EnvelopeDetector<T, k> release;
};

template <typename T, int k>
class SimpleComp : public AttRelEnvelope<T, k> {
public:
    // Keeps the logarithm's argument above zero in silence, flooring the key near -500 dB, and
    // gives the envelope a tiny nonzero resting value.
    static constexpr double DC = 1e-25;

    SimpleComp() {}

    virtual void setThresh(T dB) { threshDb = dB; }
    // The slope above the threshold, output dB per input dB: 1 leaves the level alone, 0.25
    // compresses 4:1, 0 holds it at the threshold.
    virtual void setRatio(T r) { ratio = r; }
    virtual T getThresh() const { return threshDb; }
    virtual T getRatio() const { return ratio; }
    // Clears the running state only; threshold, ratio and times stay.
    virtual void initRuntime() { envDb = T(DC); }

    T threshDb = 0;
    T ratio = 1;
    T envDb = T(DC);
};

template <typename T, int k>
class SimpleCompRms : public SimpleComp<T, k> {
public:
    SimpleCompRms() : meanSquareDetector(5) {}

    // The window detector is outside the base class's pair, so it needs the rate too, or its
    // window would be timed for the old one.
    void setSampleRate(T rate) override {
        SimpleComp<T, k>::setSampleRate(rate);
        meanSquareDetector.setSampleRate(rate);
    }
    void initRuntime() override {
        SimpleComp<T, k>::initRuntime();
        meanSquare = T(SimpleComp<T, k>::DC);
    }
    virtual void setWindow(T ms) { meanSquareDetector.setTc(ms); }
    virtual T getWindow() const { return meanSquareDetector.getTc(); }

    EnvelopeDetector<T, k> meanSquareDetector;
    T meanSquare = T(SimpleComp<T, k>::DC);
};

template <typename T, int k>
class qwxCompressorRMS : public SimpleCompRms<T, k> {
public:
    // Steps the detectors with one frame's summed power (the dc offset included)
    // and answers the gain of that frame.
    inline T gainOf(T power) {
        const double dc = SimpleComp<T, k>::DC;
        this->meanSquareDetector.run(power, this->meanSquare);
        const double r = std::fabs(std::sqrt(double(this->meanSquare)));
        // The factor is 20 / ln 10. Power is a sum over the pair, so two steady samples of 0.5
        // give 0.5, a root of 0.707 and a key of -3 dB.
        const T keyDb = T(8.685889638065037 * std::log(r + dc));
        const T excess = keyDb - this->threshDb;
        const T over = T(double(excess > T(0) ? excess : T(0)) + dc);
        // A rising overshoot takes the attack time, a falling or equal one the release time.
        // Smoothing is in dB, on the overshoot rather than the gain.
        if (over > this->envDb)
            this->attack.run(over, this->envDb);
        else
            this->release.run(over, this->envDb);
        // The offset comes off again so that a resting envelope gives unity gain. An envelope of 8
        // dB at ratio 0.25 gives -6 dB, a gain of about 0.5.
        const T reductionDb = T((double(this->envDb) - dc) * (double(this->ratio) - 1.0));
        return T(std::exp(0.11512925464970228 * double(reductionDb)));
    }

    // One sample pair in place; a mono owner passes its sample as both.
    inline void process(T& a, T& b) {
        const double dc = SimpleComp<T, k>::DC;
        // The power is taken before either sample is scaled, and both get the same gain, which
        // keeps their balance.
        const T gain = gainOf(T(double(a) * double(a) + double(b) * double(b) + dc));
        a *= gain;
        b *= gain;
    }
};

// These must stay in step with the instantiations in the source file; a type listed only here
// would fail to link where its code is needed.
extern template class EnvelopeDetector<float, 0>;
extern template class EnvelopeDetector<double, 1>;
extern template class AttRelEnvelope<float, 0>;
extern template class AttRelEnvelope<double, 1>;
extern template class SimpleComp<float, 0>;
extern template class SimpleComp<double, 1>;
extern template class SimpleCompRms<float, 0>;
extern template class SimpleCompRms<double, 1>;
extern template class qwxCompressorRMS<float, 0>;
extern template class qwxCompressorRMS<double, 1>;
