// Passive bass/middle/treble network of a guitar amplifier, built from component
// values as up to eight RC sections that are summed (or split into bands).
#pragma once

#include <cstdint>
#include <type_traits>

#include "filters/qwxcRCFilterPair.h"
#include "qwxStorage/qwxRecordFields.h"

// Stored inside module presets. Owners zero their whole preset record and write
// the pots and the model themselves, so the record has no constructor of its own.
struct TONESTACK_SET {
    float32le bass;    // 0..10
    float32le mid;     // 0..10
    float32le treble;  // 0..10
    float32le extra;   // an owner's own fourth control; not read here
    int32le model;     // model id of the tone-stack table; 9 is "No tonestack"
    boolxe reservedFlag;
    float32le reservedValue;
    unsigned char reservedBytes[12];
    int32le reserved[27];
};

static_assert(sizeof(TONESTACK_SET) == 148, "TONESTACK_SET is 148 bytes");
static_assert(std::is_trivially_copyable<TONESTACK_SET>::value, "TONESTACK_SET is plain bytes");

template <typename T, int k>
class qwxcTonestack {
public:
    qwxcTonestack();
    virtual ~qwxcTonestack() {}

    void setup(T sampleRate, TONESTACK_SET* record);
    void recalculate();

    void setBassLin10(T position);
    void setMidLin10(T position);
    void setTrebleLin10(T position);

    // Three sections of the Marshall-type network; RX -1 means no treble shunt.
    void recalculateMarshallVariant(T R4, T R1, T R2, T R3, T C1, T C2, T C3, T RL, T RX, T B, T M, T Tr);
    // Three sections of the Karvex clean network from the scaled pot positions.
    void recalculateKarvexcleanVariant(T b, T m, T t);

    // One pair: its low pass first, then its high pass, each only when active.
    inline T pairStep(int n, T x, int channel) {
        qwxcRCFilterPair<T, k>& p = pairs[n];
        const T v = lowPassed(n, x, channel);
        return p.firstActive ? p.first.inline_process_1st_denorm(v, channel) : v;
    }

    // Three pairs summed, each with its high pass: the parallel form's sum, in its
    // order, with no loop; only the low passes are tested.
    inline T threePairs(T x, int channel) {
        const T a = pairs[0].first.inline_process_1st_denorm(lowPassed(0, x, channel), channel);
        const T b = pairs[1].first.inline_process_1st_denorm(lowPassed(1, x, channel), channel);
        const T c = pairs[2].first.inline_process_1st_denorm(lowPassed(2, x, channel), channel);
        T y = 0;
        y += a;
        y += b;
        y += c;
        return y;
    }
    // Pair n's low pass, when active.
    inline T lowPassed(int n, T x, int channel) {
        return pairs[n].secondActive ? pairs[n].second.inline_process_1st_denorm(x, channel) : x;
    }

    inline T inline_process(T x, int channel) {
        // The network most models build; recalculate() notes it.
        if (threeHighPasses) return threePairs(x, channel);
        if (parallel) {
            T y = 0;
            for (int n = 0; n < sectionCount; ++n) y += pairStep(n, x, channel);
            return y;
        }
        // Band split: each band sees what the higher bands left over.
        T r = x;
        T y = 0;
        for (int n = 0; n < sectionCount; ++n) {
            const T a = pairStep(n, r, channel);
            y += T(bandWeights[n]) * a;
            r -= a;
        }
        return y + r * T(bandWeights[4]);
    }

    int32_t sectionCount;
    qwxcRCFilterPair<T, k> pairs[8];
    GENFILTER_RC_PAIR_SET pairSets[8];
    // Band weights and rate are single precision in both engines; loadOverride is not.
    float bandWeights[5];
    bool voicingSwitch;
    float sampleRate;
    TONESTACK_SET record;
    bool parallel;
    T loadOverride;
    // A parallel network of three pairs that all have their high pass.
    bool threeHighPasses = false;

private:
    void addSection(T hpR, T hpC, T lpR, T lpC, T gain);
    void addFromFreq(T highPassFreq, T lowPassFreq, T gain);
    // Builds the sections of the record's model; returns the make-up level in dB.
    T buildModel(T b, T m, T t);
    bool sectionsFinite() const;
    bool findThreeHighPasses() const;
};

extern template class qwxcTonestack<float, 0>;
extern template class qwxcTonestack<double, 1>;
