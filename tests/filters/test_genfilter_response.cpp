// Responses of every set-up type against closed forms: from the coefficients and
// measured with sines through the processing forms, both precisions, three rates.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include "tests/support/AllocGuard.h"
#include "Response.h"
#include "filters/qwxcGenfilter.h"
#include "tests/support/Precisions.h"

using vlxtest::cplx;

namespace {

// The second template argument follows the sample type, 1 for double and 0 otherwise, so the typed
// tests below only have to name T.
template <typename T>
using Filter = qwxcGenfilter<T, std::is_same<T, double>::value ? 1 : 0>;

// Tolerances. Coefficients rounded to single precision move a low corner at 192 kHz
// by up to a few parts in a thousand; double precision is limited by the measurement.
template <typename T>
struct Tol;
// The primary template is only declared, so a sample type without its own specialisation here
// fails to compile instead of running with unsuitable limits.
template <>
struct Tol<float> {
    static constexpr double coef = 1e-2;      // relative, complex
    static constexpr double measured = 1e-2;  // relative, complex
    static constexpr double floor = 2e-2;     // absolute error allowed in a notch
};
template <>
struct Tol<double> {
    static constexpr double coef = 1e-6;
    static constexpr double measured = 2e-4;
    static constexpr double floor = 1e-3;
};
// Matched first-order sections against their analogue RC forms, below a tenth of the rate.
constexpr double kFirstOrderDb = 0.05;

// One request as a caller would make it: freq in Hz, dB and Q are the values before any limiting.
// The limits are applied again in secondOrderReference, so a row may lie outside them. Rows of
// types without a gain carry 0 dB.
struct Case {
    const char* name;
    int type;
    double freq, dB, Q;
};

// A row with a new type number also needs a branch in apply and in both reference functions;
// without one it falls into their default branches and is compared with the wrong form.
const Case kCases[] = {
    {"peaking boost", 1, 1000, 6, 0.7},
    {"peaking narrow cut", 1, 3000, -12, 4},
    {"peaking beyond 1000 dB is flat", 1, 1000, 1500, 1},
    {"low shelf boost", 2, 300, 9, 0.9},
    {"low shelf cut, slope held at 1.9", 2, 400, -6, 3},
    {"high shelf boost", 3, 800, 6, 0.7},
    {"high shelf cut, slope held at 0.5", 3, 600, -9, 0.2},
    {"low pass", 4, 900, 0, 0.707},
    {"low pass resonant", 4, 700, 0, 3},
    {"low pass Q floor", 4, 2000, 0, 0.01},
    {"high pass", 5, 150, 0, 0.5},
    {"notch", 6, 1000, 0, 2},
    {"band pass", 7, 2500, 0, 1.5},
    {"low shelf centred", 8, 400, 6, 1},
    {"high shelf centred", 9, 900, -6, 1},
    {"low pass mix, Q held at 1.9", 10, 1000, -12, 3},
    {"high pass mix, Q held at 0.5", 11, 500, 6, 0.3},
};
const double kRates[] = {44100, 48000, 192000};

// The types whose Q is held between 0.5 and 1.9 in the second-order section.
bool isShelfOrMix(int type) { return type == 2 || type == 3 || (type >= 8 && type <= 11); }
// Linear gain as the first-order and mix paths compute it. The divisor is 8.656, not 20 / ln 10 =
// 8.686, so 6 dB gives 2.00003 where 10^(6/20) gives 1.99526. The second-order reference uses the
// power of ten, so the two conversions cannot be swapped.
double levelGain(double dB) { return std::exp(dB / 8.656); }

template <typename T>
void apply(Filter<T>& f, const Case& c, T fs) {
    // Rounding to T happens before the set-up call, so the float run sees rounded parameters while
    // the references keep working in double.
    const T fr = T(c.freq), d = T(c.dB), q = T(c.Q);
    switch (c.type) {
        case 1: f.setupEQ(fs, fr, d, q); break;
        case 2: f.setupLS(fs, fr, d, q); break;
        case 3: f.setupHS(fs, fr, d, q); break;
        case 4: f.setupLP(fs, fr, q); break;
        case 5: f.setupHP(fs, fr, q); break;
        case 7: f.setupBP(fs, fr, q); break;
        case 8: f.setupLSm(fs, fr, d, q); break;
        case 9: f.setupHSm(fs, fr, d, q); break;
        case 10: f.setupLPm(fs, fr, d, q); break;
        case 11: f.setupHPm(fs, fr, d, q); break;
        // The record is given only frequency, Q and type, so the sample rate has to be in the
        // member before set is called.
        default: {  // the notch has no set-up of its own
            GENFILTER_SET r;
            r.freq = float(c.freq);
            r.Q = float(c.Q);
            r.type = c.type;
            f.samplerate = fs;
            f.set(&r);
        }
    }
}

// Bilinear prototype of the second-order section.
cplx secondOrderReference(const Case& c, double f, double fs) {
    // The limits are applied in this order: corner below 0.49 of the rate, Q at least 0.05, then
    // the narrower range for shelves and mixes. A low pass asking for Q 0.01 gets 0.05, one asking
    // for 3 keeps it, and a shelf asking for 3 gets 1.9.
    const double fr = std::min(c.freq, 0.49 * fs);
    double Q = c.Q > 0.05 ? c.Q : 0.05;
    if (isShelfOrMix(c.type)) Q = std::min(std::max(Q, 0.5), 1.9);
    // A gain beyond 1000 dB either way counts as 0 dB, so the 1500 dB row gives A = 1 and a flat
    // peaking response.
    const double dB = std::fabs(c.dB) <= 1000 ? c.dB : 0.0;
    // A is the square root of the linear gain: 6 dB is a gain of 1.995 and A = 1.413.
    const double A = std::sqrt(std::pow(10.0, dB / 20.0));
    const cplx s = vlxtest::bilinearS(f, fs, 6.283 * fr / fs);
    switch (c.type) {
        case 1: return vlxtest::proto::peaking(s, A, Q);
        case 2:
        case 8: return vlxtest::proto::lowShelf(s, A, Q);
        case 3:
        case 9: return vlxtest::proto::highShelf(s, A, Q);
        case 4:
        case 10: return vlxtest::proto::lowPass(s, Q);
        case 5:
        case 11: return vlxtest::proto::highPass(s, Q);
        case 6: return vlxtest::proto::notch(s, Q);
        default: return vlxtest::proto::bandPass(s, Q);
    }
}

// Analogue first-order section; the corner in true Hz is freq * 6.283 / 2 pi.
cplx firstOrderReference(const Case& c, double f) {
    // The factor is about 0.99997, so a nominal 1000 Hz corner really sits at 999.97 Hz.
    const double k = 6.283 / (2.0 * vlxtest::kPi);
    const double fr = c.freq;
    switch (c.type) {
        case 4:
        case 10: return vlxtest::rcLowPass(f, fr * k);
        case 5:
        case 11: return vlxtest::rcHighPass(f, fr * k);
        // Read as zero, pole and DC gain, the arguments keep the gain at 1 far above the shelf.
        // For 300 Hz and +9 dB, r is 0.354, which puts the zero near 849 Hz, the pole at 300 Hz
        // and the DC gain at 2.83. A cut swaps the roles of zero and pole, making it the inverse
        // of the equal boost.
        case 2: {
            const double r = levelGain(-c.dB);
            return c.dB >= 0 ? vlxtest::rcShelf(f, k * fr / r, k * fr, 1.0 / r)
                             : vlxtest::rcShelf(f, k * fr, k * fr * r, 1.0 / r);
        }
        // DC gain stays 1 and the pole-to-zero ratio sets the gain at the top: 800 Hz and +6 dB
        // put the zero at 400 Hz and the pole at 800 Hz, a gain of 2.
        case 3: {
            const double h = levelGain(c.dB);
            return c.dB >= 0 ? vlxtest::rcShelf(f, k * fr / h, k * fr, 1.0)
                             : vlxtest::rcShelf(f, k * fr, k * fr * h, 1.0);
        }
        // Half the gain goes to each side of freq, so freq is the geometric mean of the corners.
        // At 400 Hz and +6 dB, u is 0.707, the zero lands at 566 Hz, the pole at 283 Hz and the DC
        // gain is 2.
        case 8: {
            const double u = levelGain(-c.dB / 2);
            return vlxtest::rcShelf(f, k * fr / u, k * fr * u, 1.0 / (u * u));
        }
        case 9: {
            const double w = levelGain(c.dB / 2);
            return vlxtest::rcShelf(f, k * fr / w, k * fr * w, 1.0);
        }
        default: return 1.0;
    }
}

// Logarithmic spacing with both ends included; lo must be positive and n at least 2, since n - 1
// is a divisor. For example, 20 to 20000 in 4 points gives 20, 200, 2000, 20000.
std::vector<double> grid(double lo, double hi, int n) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i) v.push_back(lo * std::pow(hi / lo, double(i) / (n - 1)));
    return v;
}

template <typename T>
class GenfilterResponse : public ::testing::Test {};
using Precisions = vlxtest::BothSampleTypes;
TYPED_TEST_SUITE(GenfilterResponse, Precisions);

TYPED_TEST(GenfilterResponse, SecondOrderMatchesBilinearPrototype) {
    using T = TypeParam;
    for (double fs : kRates) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(int(fs)) + " Hz");
            Filter<T> f;
            apply(f, c, T(fs));
            for (double fq : grid(20.0, 0.45 * fs, 40)) {
                const cplx got = vlxtest::biquadResponse(f.nb0, f.nb1, f.nb2, f.na1, f.na2, fq, fs);
                EXPECT_LT(vlxtest::relError(got, secondOrderReference(c, fq, fs)), Tol<T>::coef) << "at " << fq;
            }
            // The wait follows the pole radius, because poles close to the unit circle, as with a
            // low corner at 192 kHz, let the transient ring for much longer.
            const int settle = vlxtest::settleSamples(vlxtest::poleRadius(f.na1, f.na2));
            for (double fq : {0.3 * c.freq, c.freq, 2.7 * c.freq, 0.4 * fs}) {
                // The cap matters only for high corners: the table's highest, 3000 Hz, reaches
                // 8100 Hz, still below 17640 Hz at the lowest rate.
                fq = std::min(fq, 0.4 * fs);
                // Each frequency runs on a fresh copy, so no state carries over from the previous
                // sine. The copy is made before the guard, which therefore covers just the
                // measurement, including measureSine itself.
                Filter<T> run = f;
                vlxtest::AllocGuard guard;
                const cplx got = vlxtest::measureSine<T>(
                    [&run](T x) { return run.inline_process_2nd_denorm(x, 1); }, fq, fs, settle);
                EXPECT_EQ(guard.allocations(), 0);
                EXPECT_LT(vlxtest::relError(got, secondOrderReference(c, fq, fs), Tol<T>::floor), Tol<T>::measured) << "at " << fq;
            }
        }
    }
}

TYPED_TEST(GenfilterResponse, FirstOrderMatchesRcForms) {
    using T = TypeParam;
    for (double fs : kRates) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(int(fs)) + " Hz");
            Filter<T> f;
            apply(f, c, T(fs));
            // These types leave the first-order section as an exact identity, so the coefficients
            // are compared without tolerance and the reference's default branch is not needed.
            const bool passThrough = c.type == 1 || c.type == 6 || c.type == 7;
            if (passThrough) {
                EXPECT_EQ(f.firstPole, T(0));
                EXPECT_EQ(f.firstB0, T(1));
                EXPECT_EQ(f.firstB1, T(0));
                continue;
            }
            for (double fq : grid(20.0, fs / 10, 30)) {
                const cplx got = vlxtest::firstOrderResponse(f.firstB0, f.firstB1, f.firstPole, fq, fs);
                const cplx want = firstOrderReference(c, fq);
                // Only the magnitude is held against the analogue form; phase is checked further
                // down, against the response of the filter's own coefficients.
                EXPECT_NEAR(vlxtest::toDb(std::abs(got)), vlxtest::toDb(std::abs(want)), kFirstOrderDb) << "at " << fq;
            }
            // Exact ends: DC gain K of the shelves and the low pass, Nyquist gain 1 of the high pass.
            const cplx dc = vlxtest::firstOrderResponse(f.firstB0, f.firstB1, f.firstPole, 0.0, fs);
            if (c.type == 5 || c.type == 11) {
                const cplx ny = vlxtest::firstOrderResponse(f.firstB0, f.firstB1, f.firstPole, fs / 2, fs);
                EXPECT_NEAR(std::abs(ny), 1.0, 1e-5);
                EXPECT_NEAR(std::abs(dc), 0.0, 1e-6);
            } else {
                EXPECT_NEAR(std::abs(dc), std::abs(firstOrderReference(c, 0.0)), 2e-5 * std::abs(dc) + 1e-6);
            }
            const int settle = vlxtest::settleSamples(std::fabs(double(f.firstPole)));
            // The highest corner reaching this point is 2000 Hz, so the upper sine is at most 4000
            // Hz and stays under a tenth of 44100 Hz, where kFirstOrderDb applies. A higher corner
            // in the table would leave that range.
            for (double fq : {0.5 * c.freq, 2.0 * c.freq}) {
                Filter<T> run = f;
                const cplx got =
                    vlxtest::measureSine<T>([&run](T x) { return run.inline_process_1st_denorm(x, 0); }, fq, fs, settle);
                const cplx want = vlxtest::firstOrderResponse(f.firstB0, f.firstB1, f.firstPole, fq, fs);
                EXPECT_LT(vlxtest::relError(got, want), Tol<T>::measured) << "at " << fq;
                EXPECT_NEAR(vlxtest::toDb(std::abs(got)), vlxtest::toDb(std::abs(firstOrderReference(c, fq))),
                            kFirstOrderDb)
                    << "at " << fq;
            }
        }
    }
}

// Mix form: y + (x - y) m with m = exp(dB / 8.656): types 10 and 11 keep one band and
// scale the other by the band gain.
TYPED_TEST(GenfilterResponse, MixFormScalesTheOtherBand) {
    using T = TypeParam;
    for (double fs : kRates) {
        for (const Case& c : kCases) {
            if (c.type != 10 && c.type != 11) continue;
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(int(fs)) + " Hz");
            Filter<T> f;
            apply(f, c, T(fs));
            const double m = levelGain(c.dB);
            EXPECT_NEAR(f.mixGain, m, 1e-6 * m);
            const int settle = vlxtest::settleSamples(std::fabs(double(f.firstPole)));
            for (double fq : {30.0, c.freq, 0.4 * fs}) {
                Filter<T> run = f;
                const cplx got =
                    vlxtest::measureSine<T>([&run](T x) { return run.inline_process_1stp(x, 0); }, fq, fs, settle);
                const cplx h1 = vlxtest::firstOrderResponse(f.firstB0, f.firstB1, f.firstPole, fq, fs);
                // The sum is complex, so the phase of the section counts too. Where h1 is 1 the
                // result is 1, and where h1 is 0 it is m.
                EXPECT_LT(vlxtest::relError(got, h1 + (1.0 - h1) * m), Tol<T>::measured) << "at " << fq;
            }
            // Well inside the kept band the response is 1, inside the other it is m.
            Filter<T> run = f;
            // 30 Hz lies far enough below both mix corners: at 500 Hz and +6 dB the result is only
            // about 0.012 dB under m. A mix row with a much lower corner would miss the 0.05 dB
            // limit.
            const cplx low =
                vlxtest::measureSine<T>([&run](T x) { return run.inline_process_1stp(x, 0); }, 30.0, fs, settle);
            EXPECT_NEAR(vlxtest::toDb(std::abs(low)), vlxtest::toDb(c.type == 10 ? 1.0 : m), 0.05);
        }
    }
}

// The anti-alias set-up and the two flat set-ups.
TYPED_TEST(GenfilterResponse, AntiAliasAndNone) {
    using T = TypeParam;
    for (double fs : kRates) {
        Filter<T> f;
        f.setupAA(T(fs));
        EXPECT_EQ(f.type, 4);
        EXPECT_NEAR(f.freq, 0.375 * fs, 1e-3);
        EXPECT_NEAR(f.Q, 0.7, 1e-6);
        EXPECT_EQ(f.gain, T(1));
        // The expected low pass goes through the same reference as the table rows; its corner of
        // 0.375 of the rate, 18000 Hz at 48 kHz, is under the 0.49 limit and stays unchanged.
        const Case aa{"aa", 4, 0.375 * fs, 0, 0.7};
        for (double fq : grid(20.0, 0.45 * fs, 20))
            EXPECT_LT(vlxtest::relError(vlxtest::biquadResponse(f.nb0, f.nb1, f.nb2, f.na1, f.na2, fq, fs),
                                        secondOrderReference(aa, fq, fs)),
                      Tol<T>::coef);
    }
    for (bool mute : {false, true}) {
        // Built with 96000, so the 44100 expected below has to come from setupNONE, and the
        // responses are evaluated at that rate.
        Filter<T> f(1, 96000);
        f.setupNONE(mute);
        EXPECT_EQ(f.type, 2);
        EXPECT_EQ(f.samplerate, T(44100));
        EXPECT_EQ(f.freq, T(1000));
        const double want = mute ? 0.0 : 1.0;
        for (double fq : grid(20.0, 20000.0, 20)) {
            EXPECT_NEAR(std::abs(vlxtest::biquadResponse(f.nb0, f.nb1, f.nb2, f.na1, f.na2, fq, 44100)), want, 1e-5);
            EXPECT_NEAR(std::abs(vlxtest::firstOrderResponse(f.firstB0, f.firstB1, f.firstPole, fq, 44100)), want,
                        1e-5);
        }
    }
}

// At 0 dB the shelves are flat in both sections.
TYPED_TEST(GenfilterResponse, ShelvesFlatAtZeroDb) {
    using T = TypeParam;
    // At 0 dB, A is 1 and each first-order shelf has its zero and pole at the same frequency, so
    // they cancel; the tolerance leaves room for coefficient rounding.
    for (int type : {2, 3, 8, 9}) {
        Filter<T> f;
        apply(f, Case{"flat", type, 700, 0, 0.8}, T(48000));
        for (double fq : grid(20.0, 20000.0, 15)) {
            EXPECT_NEAR(std::abs(vlxtest::biquadResponse(f.nb0, f.nb1, f.nb2, f.na1, f.na2, fq, 48000)), 1.0, 1e-5);
            EXPECT_NEAR(std::abs(vlxtest::firstOrderResponse(f.firstB0, f.firstB1, f.firstPole, fq, 48000)), 1.0,
                        1e-5);
        }
    }
}

}  // namespace
