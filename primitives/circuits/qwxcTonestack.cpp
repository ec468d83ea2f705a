/*
 * Turns a stored model id and three pot positions into filter sections. recalculate() is the
 * central path: it scales the pots, has buildModel() fill pairSets and return a make-up level,
 * checks the numbers, folds the level into the gains and only then hands the sets to the pairs
 * that inline_process() runs. setup() and the pot setters end there, while voicingSwitch or
 * loadOverride changed directly has no effect until recalculate() runs again. Models either sum
 * their sections or, with parallel off, split the signal into weighted bands.
 */
#include "circuits/qwxcTonestack.h"

#include <cmath>
#include <cstring>

#include "circuits/qwxCircuitMath.h"
#include "qwxMessage/qwxLog.h"
#include "qwxStorage/qwxLevel.h"

namespace {

// Counts elements of a true array only; on a pointer, such as the BandTables members, it would
// give a wrong number.
#define N_OF(a) int(sizeof(a) / sizeof((a)[0]))

// Sher'ff model.
const iARRAY sherffBassGainDb[] = {{1, -11.5f}, {0.7f, -14}, {0.5f, -17.4f}, {0.2f, -22.4f}, {0.1f, -26.2f}, {0, -31.2f}};
// Positions rise here but fall in the bass table above; both orders go to the same lookup.
// buildModel() passes the row counts of the Sher'ff tables as plain numbers, so adding a row means
// changing the call too.
const iARRAY sherffMidHPFreq[] = {{0, 380}, {0.1f, 340}, {0.2f, 330}, {0.3f, 320}, {0.4f, 300}, {0.7f, 270}, {1, 260}};
// Used at a fifth of these values: position 0 gives 0.2 x 1600 = 320 Hz, below the 380 Hz
// high-pass corner at the same position.
const iARRAY sherffMidLPFreq[] = {{0, 1600}, {0.1f, 1500}, {0.2f, 1400}, {0.3f, 1300},
                                  {0.4f, 1200}, {0.7f, 1100}, {1, 980}};
// buildModel() adds 12 dB to these, so the range in use is -38 to -1.8 dB.
const iARRAY sherffMidGainDb[] = {{0, -50}, {0.1f, -35.7f}, {0.2f, -25.2f}, {0.3f, -23.6f},
                                  {0.4f, -21.6f}, {0.7f, -19.3f}, {1, -13.8f}};
const iARRAY sherffTrebleGainDb[] = {{0, -50}, {1, -20}};

// Band-split models: levels in dB and corners in Hz over 0..250, descending.
struct BandTables {
    // Five levels but four corners: the first four levels weight the bands split off by the
    // corners, the fifth weights what is left below them. Entries 0 and 1 follow treble, 2 and 3
    // middle, and level 4 bass.
    const iARRAY* db[5];
    int dbCount[5];
    const iARRAY* freq[4];
    int freqCount[4];
};

// Only differences from the 250 row count, since bandSplit subtracts it: at 100 this band sits at
// -10.6 - 10 = -20.6 dB, and at 250 at 0 dB.
const iARRAY zovCrunchDb0[] = {{250, 10}, {200, -0.5f}, {150, -6.1f}, {100, -10.6f}, {50, -16}, {25, -20.5f}, {5, -28}};
const iARRAY zovCrunchDb1[] = {{250, 12.5f}, {200, 1.36f}, {150, -4.3f}, {100, -9}, {50, -14.7f}, {25, -19.4f}, {5, -27}};
const iARRAY zovCrunchDb2[] = {{250, 1.1f}, {200, -7.2f}, {150, -12}, {100, -16}, {50, -21}, {25, -25}, {5, -35}};
const iARRAY zovCrunchDb3[] = {{250, -0.2f}, {200, -9}, {150, -14}, {100, -18}, {50, -22}, {25, -26}, {5, -35}};
const iARRAY zovCrunchDb4[] = {{250, 16}, {200, 7}, {150, 0.5f}, {100, -5.5f}, {50, -13}, {25, -20}, {5, -35}};
const iARRAY zovCrunchFreq0[] = {{250, 20000}, {200, 11000}, {150, 8300}, {100, 7350}, {50, 7000}};
const iARRAY zovCrunchFreq1[] = {{250, 17500}, {200, 7000}, {150, 5000}, {100, 4300}, {50, 3886}, {25, 3750}, {5, 3600}};
const iARRAY zovCrunchFreq2[] = {{250, 655}, {200, 480}, {150, 420}, {100, 390}, {50, 370}};
const iARRAY zovCrunchFreq3[] = {{250, 610}, {200, 425}, {150, 375}, {100, 355}, {50, 350}};

const iARRAY zovUltraDb0[] = {{250, 11.9f}, {200, 2}, {150, -3.6f}, {100, -8.5f}, {50, -15}, {25, -20}, {5, -28}};
const iARRAY zovUltraDb1[] = {{250, 14}, {200, 4.4f}, {150, -1.5f}, {100, -6.9f}, {50, -13.5f}, {25, -18.8f}, {5, -27}};
const iARRAY zovUltraDb2[] = {{250, 2}, {200, -5}, {150, -9.6f}, {100, -14}, {50, -19.5f}, {25, -25}, {5, -35}};
const iARRAY zovUltraDb3[] = {{250, 0.5f}, {200, -7.2f}, {150, -12}, {100, -16}, {50, -21}, {25, -25}, {5, -33}};
const iARRAY zovUltraDb4[] = {{250, 16}, {200, 7}, {150, 0.6f}, {100, -5.5f}, {50, -13.4f}, {25, -19}, {5, -24}};
const iARRAY zovUltraFreq0[] = {{250, 22000}, {200, 11200}, {150, 8200}, {100, 7000}, {50, 6500}};
const iARRAY zovUltraFreq1[] = {{250, 19000}, {200, 8000}, {150, 5300}, {100, 4300}, {50, 3750}, {25, 3600}, {5, 3425}};
const iARRAY zovUltraFreq2[] = {{250, 660}, {200, 490}, {150, 425}, {100, 390}, {50, 370}, {25, 350}};
const iARRAY zovUltraFreq3[] = {{250, 610}, {200, 420}, {150, 360}, {100, 337}};

// The order of the tables must match the at[] array in bandSplit, which picks the pot for each
// index.
const BandTables zovCrunch = {
    {zovCrunchDb0, zovCrunchDb1, zovCrunchDb2, zovCrunchDb3, zovCrunchDb4},
    {N_OF(zovCrunchDb0), N_OF(zovCrunchDb1), N_OF(zovCrunchDb2), N_OF(zovCrunchDb3), N_OF(zovCrunchDb4)},
    {zovCrunchFreq0, zovCrunchFreq1, zovCrunchFreq2, zovCrunchFreq3},
    {N_OF(zovCrunchFreq0), N_OF(zovCrunchFreq1), N_OF(zovCrunchFreq2), N_OF(zovCrunchFreq3)}};

// Also the Karvex crunch and lead model, which shares these values.
const BandTables zovUltra = {
    {zovUltraDb0, zovUltraDb1, zovUltraDb2, zovUltraDb3, zovUltraDb4},
    {N_OF(zovUltraDb0), N_OF(zovUltraDb1), N_OF(zovUltraDb2), N_OF(zovUltraDb3), N_OF(zovUltraDb4)},
    {zovUltraFreq0, zovUltraFreq1, zovUltraFreq2, zovUltraFreq3},
    {N_OF(zovUltraFreq0), N_OF(zovUltraFreq1), N_OF(zovUltraFreq2), N_OF(zovUltraFreq3)}};

#undef N_OF

// Looks up in single precision for both engines, so they read the same tables with a float
// position.
template <typename T>
inline T table(const iARRAY* t, int n, T x) {
    return T(getInterArray(t, n, float(x)));
}

}  // namespace

template <typename T, int k>
qwxcTonestack<T, k>::qwxcTonestack()
    : sectionCount(0), voicingSwitch(false), sampleRate(44100), parallel(true), loadOverride(0) {
    // The record has no constructor, so without this its pots and model would be indeterminate
    // until setup().
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    for (int n = 0; n < 8; ++n) std::memset(static_cast<void*>(&pairSets[n]), 0, sizeof pairSets[n]);
    for (int n = 0; n < 5; ++n) bandWeights[n] = 1;
}

template <typename T, int k>
void qwxcTonestack<T, k>::setup(T rate, TONESTACK_SET* source) {
    sampleRate = float(rate);
    // The source may be the object's own record; memcpy on overlapping memory is undefined, hence
    // the test.
    if (source != &record) std::memcpy(static_cast<void*>(&record), source, sizeof record);
    // Cleared on each setup, unlike loadOverride, which is kept. An owner that wants the switch on
    // sets it afterwards and calls recalculate().
    voicingSwitch = false;
    recalculate();
}

template <typename T, int k>
void qwxcTonestack<T, k>::setBassLin10(T position) {
    // Takes 0..10 and rebuilds the whole network, not just the bass section. If the positions
    // prove unusable, recalculate() overwrites all three pots, not only this one.
    record.bass = float(position);
    recalculate();
}

template <typename T, int k>
void qwxcTonestack<T, k>::setMidLin10(T position) {
    record.mid = float(position);
    recalculate();
}

template <typename T, int k>
void qwxcTonestack<T, k>::setTrebleLin10(T position) {
    record.treble = float(position);
    recalculate();
}

template <typename T, int k>
void qwxcTonestack<T, k>::addSection(T hpR, T hpC, T lpR, T lpC, T gain) {
    // Further sections are dropped silently once the arrays are full. The largest models below add
    // four.
    if (sectionCount >= 8) return;
    GENFILTER_RC_PAIR_SET& s = pairSets[sectionCount++];
    s.R1 = float(hpR);
    s.C1 = float(hpC);
    s.R2 = float(lpR);
    s.C2 = float(lpC);
    s.gain = float(gain);
}

template <typename T, int k>
void qwxcTonestack<T, k>::addFromFreq(T highPassFreq, T lowPassFreq, T gain) {
    // A frequency of -1 marks a corner the caller does not want. The full check comes first
    // because the call below advances sectionCount.
    if (sectionCount >= 8) return;
    qwxcRCFilterPair<T, k>::getRCfromFreq(highPassFreq, lowPassFreq, gain, &pairSets[sectionCount++]);
}

template <typename T, int k>
void qwxcTonestack<T, k>::recalculateMarshallVariant(T R4, T R1, T R2, T R3, T C1, T C2, T C3, T RL, T RX, T B,
                                                     T M, T Tr) {
    using namespace qwxcircuit;
    T R1t = R1;
    // With a shunt, the part of the treble pot below Tr lies parallel to RX: R1 220000, Tr 0.5 and
    // RX 110000 give 110000 + 55000 = 165000 ohms. At Tr 0 that part counts as 1 ohm.
    if (RX > T(0)) R1t = R1 - R1 * Tr + (R1 * Tr > T(0) ? par(RX, R1 * Tr) : T(1));
    // Treble section, with the pot position as its gain. The 1 ohm fallback keeps a zero
    // resistance out of par() and the high pass.
    addSection((R1t > T(0) && RL > T(0)) ? par(RL, R1t) : T(1), C1, 0, 0, Tr);
    // Level loss in dB for loads under 500000 ohms: model 12 with its voicing switch on has 220000
    // parallel to 500000, about 152778 ohms, giving -3.97 dB. Larger loads cost nothing.
    const T L = T(float(RL > T(500000) ? 0.0 : (double(RL) - 500000.0) * 4.0 / 350000.0));
    // Bass section: raising treble takes up to 3 dB off it, and a bass pot at 0 silences it.
    addSection(R2 * B, C2, R4, C3, qwxDbToGainIn(T(-3) * Tr) * B * qwxDbToGainIn(L));
    // Middle section, a divider of the middle pot against R4: 22000 over 22000 + 56000 gives 0.28
    // at full middle, and 0 at M = 0.
    addSection(R4, C3, 0, 0, qwxDbToGainIn(L) * R3 * M / (R3 * M + R4));
}

template <typename T, int k>
void qwxcTonestack<T, k>::recalculateKarvexcleanVariant(T b, T m, T t) {
    using namespace qwxcircuit;
    const T R4 = 68000, R1 = 250000, R2 = 250000, R3 = 50000;
    const T C1 = T(2.7e-10f), C2 = T(9.9999994e-8f), C3 = T(4.7e-8f);
    const T B = taper(b, T(0.1f)), M = m, Tr = t;
    // Half the middle pot serves as both low-pass resistor and divider leg, so full middle gives
    // 25000 / 93000 = 0.27.
    const T Rm = R3 * M * T(0.5);
    addSection(R1, C1, 0, 0, Tr);
    addSection(R2 * B, C2, R4, C3 * T(0.5), qwxDbToGainIn(T(-3) * Tr) * B);
    addSection(R4, C3 * T(0.5), Rm, T(1.5e-8f), Rm / (R4 + Rm));
}

template <typename T, int k>
T qwxcTonestack<T, k>::buildModel(T b, T m, T t) {
    using namespace qwxcircuit;
    using F = qwxcGenfilter<T, k>;

    // D is Rs plus the 25000 ohm middle pot: 33000 + 25000 = 58000, or 47000 + 25000 = 72000.
    // Changing Rs in a call means changing D with it.
    auto british = [&](T Ct, T Cx, T Rs, T D) {
        addSection(220000, Ct, 0, 0, t);
        // The unused part of the middle pot is in series with the bass pot, so raising the middle
        // also moves the bass corner; at m = 1 the 25000 terms cancel.
        addSection(T(1000000) * F::getLogB(b) + T(25000) - T(25000) * m, Cx, Rs, Cx, 1);
        addSection(Rs, Cx, 0, 0, T(25000) * m / D);
    };
    // Rm is the middle resistance already scaled by the caller. With 10000 against Rs 100000 the
    // middle gain is 1/11, about 0.09.
    auto tweed = [&](T Ct, T Rm, T Cm, T Rs) {
        addSection(250000, Ct, 0, 0, F::getLogA(t));
        addSection(T(250000) * F::getLogB(b), T(9.9999994e-8f), Rs, Cm, 1);
        addSection(Rs, Cm, 0, 0, Rm / (Rm + Rs));
    };
    auto bandSplit = [&](const BandTables& tb) {
        // Makes inline_process() feed each band with what the earlier ones left, so the order of
        // the sections matters here.
        parallel = false;
        // Mirrored taper: the curve is applied to the distance from full, then turned back.
        const T Bp = T(1) - taper(T(1) - b, T(0.3f));
        const T Mp = T(1) - taper(T(1) - m, T(0.3f));
        const T Tp = T(1) - taper(T(1) - t, T(0.3f));
        const T xT = T(250) * Tp, xM = T(250) * Mp, xB = T(250) * Bp;
        const T at[5] = {xT, xT, xM, xM, xB};
        // At position 250 every weight is 1, and the bands plus the remainder then add up to the
        // input again.
        for (int n = 0; n < 5; ++n)
            bandWeights[n] =
                float(qwxDbToGainIn(table(tb.db[n], tb.dbCount[n], at[n]) - table(tb.db[n], tb.dbCount[n], T(250))));
        // Gain 1 is needed because inline_process() subtracts each band from the signal; scaling
        // belongs in bandWeights.
        for (int n = 0; n < 4; ++n) addFromFreq(table(tb.freq[n], tb.freqCount[n], at[n]), T(-1), T(1));
    };
    const T bTaper = taper(b, T(0.3f));

    // The ids are stored in presets, so existing numbers must keep their meaning. Each case
    // returns its make-up in dB, which recalculate() applies.
    switch (int32_t(record.model)) {
        case 9:
            // Even without a tone stack one section is needed, as none means silence; 1 megohm
            // with 22 nF puts the high pass near 7 Hz.
            addSection(1000000, T(2.2e-8f), 0, 0, 1);
            return 0;
        case 0:
            british(T(4.7e-10f), T(2.2e-8f), 33000, 58000);
            return -5;
        case 10:
            british(T(2.5e-10f), T(2.2e-8f), 33000, 58000);
            return -5;
        case 6:
            british(T(6.8e-10f), T(2e-8f), 47000, 72000);
            return -5;
        case 1:
            tweed(T(2.5e-10f), T(10000) * m, T(4.7e-8f), 100000);
            return -1;
        case 7:
            // No middle pot: only the voicing switch changes the middle path.
            tweed(T(5e-10f), voicingSwitch ? T(2000) : T(8200), voicingSwitch ? T(9.4e-8f) : T(4.7e-8f), 100000);
            return -1;
        case 3:
            tweed(T(1.5e-10f), T(30000) * m, T(4.7e-8f), 75000);
            return -2;
        case 8: {
            const T Ra = T(1000000) * F::getLogA(b);
            const T Rt = T(1000000) * F::getLogA(t);
            // At most about 9901 ohms, since 10000 lies parallel to the rest of the bass pot.
            const T u = par(T(1000000) - Ra, T(10000));
            addSection((T(1000000) - Rt) + par(Rt, T(600000)), T(4.7e-11f), 0, 0,
                       F::getLogA(t) * T(0.64102566f));
            // Independent of bass, with a fixed corner near 23 Hz; treble lowers its gain from
            // 0.060 at Rt = 0 to 0.023 at Rt = 1000000.
            addSection(156000, T(4.4e-8f), 0, 0, T(600000) / (T(600000) + Rt) * T(0.060240965f));
            addSection(T(156000) + u, T(2.2e-8f), par(par(T(156000), T(600000)), T(1000000) - u),
                       T(2.2e-8f), Ra / (Ra + T(156000)) * T(600000) / (T(600000) + u + Rt));
            return 0;
        }
        case 2: {
            // Bass and middle enter the tables through the logarithmic taper, while treble is
            // looked up at its plain position.
            const T A = F::getLogA(b), M = F::getLogA(m);
            addFromFreq(T(-1), T(350), qwxDbToGainIn(table(sherffBassGainDb, 6, A)));
            addFromFreq(table(sherffMidHPFreq, 7, M), T(0.2) * table(sherffMidLPFreq, 7, M),
                        qwxDbToGainIn(table(sherffMidGainDb, 7, M) + T(12)));
            addFromFreq(T(5000), T(-1), qwxDbToGainIn(table(sherffTrebleGainDb, 2, t)));
            // No pot acts on this section, so a signal around 2300 Hz remains with all three at 0.
            addFromFreq(T(2300), T(2300), qwxDbToGainIn(T(-30)));
            return 6;
        }
        case 4:
            recalculateMarshallVariant(56000, 220000, 1000000, 22000, T(2.2e-10f), T(2.2e-8f), T(2.2e-8f), 1000000,
                                       -1, bTaper, m, t);
            return -3;
        case 5:
            recalculateMarshallVariant(47000, 220000, 1000000, 25000, T(5e-10f), T(2e-8f), T(2e-8f), 1000000, -1,
                                       bTaper, m, t);
            return 0;
        case 11:
            recalculateMarshallVariant(47000, 250000, 1000000, 25000, T(5.7e-10f), T(2.2e-8f), T(2.2e-8f), 500000,
                                       -1, bTaper, m, t);
            return T(-2.6f);
        case 12:
            recalculateMarshallVariant(68000, 250000, 1000000, 25000, voicingSwitch ? T(4.6999997e-8f) : T(2.7e-10f),
                                       T(2.2e-8f), T(2.2e-8f),
                                       voicingSwitch ? par(T(220000), T(500000)) : T(500000), -1, bTaper, m, t);
            return T(-2.6f);
        case 13:
            recalculateMarshallVariant(47000, 250000, 1000000, 25000, T(4.7e-10f), T(2.2e-8f), T(2.2e-8f), 1000000,
                                       -1, bTaper, m, t);
            return -5;
        case 14:
            recalculateMarshallVariant(33000, 250000, 1000000, 25000, T(5.7e-10f), T(2.2e-8f), T(2.2e-8f), 1000000,
                                       -1, bTaper, m, t);
            return -5;
        case 17:
            // Middle and treble are tapered here and in models 18 and 19, while the other callers
            // of this network pass them linear.
            recalculateMarshallVariant(100000, 250000, 250000, 10000, T(2.7e-10f), T(9.9999994e-8f), T(2.2e-8f),
                                       1500000, -1, bTaper, taper(m, T(0.3f)), taper(t, T(0.2f)));
            return T(-3.7f);
        case 18:
            recalculateMarshallVariant(100000, 250000, 1000000, 20000, T(2.7e-10f), T(9.9999994e-8f), T(3.3e-8f),
                                       750000, -1, taper(b, T(0.05f)), taper(m, T(0.3f)), taper(t, T(0.3f)));
            return 0;
        case 19:
            recalculateMarshallVariant(56000, 250000, 1000000, 25000, T(2.7e-10f), T(2.2e-8f), T(2.2e-8f),
                                       loadOverride > T(0) ? loadOverride : T(500000), -1, bTaper,
                                       taper(m, T(0.3f)), taper(t, T(0.3f)));
            return 0;
        case 22:
            // Takes the untapered bass position, since the function applies its own taper.
            recalculateKarvexcleanVariant(b, m, t);
            return T(-2.9f);
        case 16:
            // A make-up other than 0 dB would scale the bands before they are subtracted, and they
            // would no longer add up to the input.
            bandSplit(zovCrunch);
            return 0;
        case 15:
        case 20:
            bandSplit(zovUltra);
            return 0;
        default:
            return 0;  // not a model: no sections, silence
    }
}

namespace {
// Far above any network's own gain (a few units), far below what overflows.
constexpr float kSectionGainLimit = 1e6f;
}  // namespace

// Run before any pair is set, so that bad values never reach the running filters.
template <typename T, int k>
bool qwxcTonestack<T, k>::sectionsFinite() const {
    using qwxcircuit::storedFinite;
    for (int n = 0; n < sectionCount; ++n) {
        const GENFILTER_RC_PAIR_SET& s = pairSets[n];
        // Tests the stored fields directly, because reading a NaN gain through its field gives 0.5
        // and would hide it.
        if (!storedFinite(s.R1) || !storedFinite(s.C1) || !storedFinite(s.R2) || !storedFinite(s.C2) ||
            !storedFinite(s.gain))
            return false;
        // A pot stored far past its travel can give a finite section gain so large
        // that the first loud sample overflows.
        if (std::fabs(s.gain.raw()) > kSectionGainLimit) return false;
    }
    // The weights are read only in the band split; in the parallel form they may be left over from
    // an earlier model.
    if (!parallel) {
        for (int n = 0; n < 5; ++n)
            if (!std::isfinite(bandWeights[n])) return false;
    }
    return true;
}

template <typename T, int k>
bool qwxcTonestack<T, k>::findThreeHighPasses() const {
    // Valid only after the pairs have been set, as firstActive belongs to them and not to
    // pairSets.
    if (!parallel || sectionCount != 3) return false;
    for (int n = 0; n < 3; ++n)
        if (!pairs[n].firstActive) return false;
    return true;
}

template <typename T, int k>
void qwxcTonestack<T, k>::recalculate() {
    // Cleared first because the early return below would otherwise leave inline_process() running
    // the previous model's three pairs.
    threeHighPasses = false;
    bool usable = false;
    // The first pass uses the stored pots, the second the 5, 5, 5 fallback.
    for (int attempt = 0; attempt < 2 && !usable; ++attempt) {
        for (int n = 0; n < 8; ++n) std::memset(static_cast<void*>(&pairSets[n]), 0, sizeof pairSets[n]);
        sectionCount = 0;
        // Only bandSplit switches this off, so it has to be restored before each build.
        parallel = true;

        const T b = T(float(record.bass)) / T(10);
        const T m = T(float(record.mid)) / T(10);
        const T t = T(float(record.treble)) / T(10);
        const T makeup = buildModel(b, m, t);
        // An unknown model leaves here with its pots untouched and no sections, so the output is
        // 0.
        if (sectionCount == 0) return;

        // Checked before and after the make-up level: the field reader would turn a
        // NaN gain into 0.5, and the level may overflow a huge one.
        usable = sectionsFinite();
        if (usable) {
            const T G = qwxDbToGainIn(makeup);
            // Scaling each gain scales the whole sum without a multiply per sample: at -5 dB, a
            // factor of 0.562, model 0's full middle gain of 0.431 becomes 0.242.
            for (int n = 0; n < sectionCount; ++n) pairSets[n].gain = float(T(float(pairSets[n].gain)) * G);
            usable = sectionsFinite();
        }
        if (usable) break;

        // Pots far outside 0..10 take the logarithmic tapers out of their domain.
        TKLLOG(TKL_LOG_ERROR, "Tone stack: pot positions %g, %g, %g give no usable network; using 5, 5, 5",
               double(record.bass.raw()), double(record.mid.raw()), double(record.treble.raw()));
        // Written into the record itself, so an owner that reads or stores it afterwards finds 5
        // and not the rejected position.
        record.bass = 5.0f;
        record.mid = 5.0f;
        record.treble = 5.0f;
    }
    // If the fallback fails as well, the stack goes silent rather than run on unusable values.
    if (!usable) sectionCount = 0;
    for (int n = 0; n < sectionCount; ++n) pairs[n].set(T(sampleRate), &pairSets[n]);
    threeHighPasses = findThreeHighPasses();
}

template class qwxcTonestack<float, 0>;
template class qwxcTonestack<double, 1>;
