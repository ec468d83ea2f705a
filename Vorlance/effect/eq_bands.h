// The band mechanism of the equalisers: per band a frequency, gain, Q, type, an
// on switch and a first/second-order choice, retuned at once on a parameter and
// run in series, band 1 first.
#pragma once

#include <climits>
#include <cstddef>

#include "Vorlance/VlxModule.h"
#include "filters/qwxcGenfilter.h"

enum VlxEqBandField { VLX_EQ_FREQ, VLX_EQ_GAIN, VLX_EQ_Q, VLX_EQ_TYPE, VLX_EQ_ON, VLX_EQ_SECOND_ORDER };

template <int N>
struct VlxEqParamTable {
    VLX_PARAM p[6 * N];
};

// The table of N bands whose flags and band records start at the given offsets.
// Types are stored as sent: the filter ignores numbers it does not know.
template <int N>
constexpr VlxEqParamTable<N> vlxEqParams(size_t onAt, size_t secondOrderAt, size_t bandsAt) {
    VlxEqParamTable<N> t{};
    for (int n = 0; n < N; ++n) {
        const VLX_EQ_BAND_IDS& b = VLX_EQ_BANDS[n];
        const size_t r = bandsAt + 36 * size_t(n);
        t.p[6 * n + 0] = vlxFloatParam(b.freq, r + 0);
        t.p[6 * n + 1] = vlxFloatParam(b.gain, r + 4);
        t.p[6 * n + 2] = vlxFloatParam(b.q, r + 8);
        t.p[6 * n + 3] = vlxIntParam(b.type, r + 16, INT_MIN, INT_MAX);
        t.p[6 * n + 4] = vlxBoolParam(b.on, onAt + 4 * size_t(n));
        t.p[6 * n + 5] = vlxBoolParam(b.secondOrder, secondOrderAt + 4 * size_t(n));
    }
    return t;
}

// Which of the first `bands` bands and which of its fields an id names.
inline bool vlxEqBandOf(int id, int bands, int& band, int& field) {
    for (int n = 0; n < bands; ++n) {
        const VLX_EQ_BAND_IDS& b = VLX_EQ_BANDS[n];
        const int ids[] = {b.freq, b.gain, b.q, b.type, b.on, b.secondOrder};
        for (int f = 0; f < 6; ++f)
            if (ids[f] == id) {
                band = n;
                field = f;
                return true;
            }
    }
    return false;
}

inline void vlxEqBandDefaults(GENFILTER_SET& b, float freq) {
    b.freq = freq;
    b.dB = 0.0f;
    b.Q = 0.7f;
    b.gainDB = 0.0f;
    b.type = GENFILTER_EQ;
}

// N bands. With PerChannel, each band has a filter per channel (history slot 0);
// otherwise one filter per band keeps both channels' histories.
template <typename T, int k, int N, bool PerChannel>
struct VlxEqBands {
    using Filter = qwxcGenfilter<T, k>;
    static constexpr int kFilters = PerChannel ? 2 : 1;

    Filter filter[N][kFilters];
    bool on[N] = {};
    bool secondOrder[N] = {};

    template <typename Record>
    void prepare(const Record& p, float sampleRate) {
        for (int n = 0; n < N; ++n) {
            secondOrder[n] = bool(p.eqSecondOrder[n]);
            on[n] = bool(p.eqOn[n]);
            for (Filter& f : filter[n]) {
                f.setSamplerate(T(sampleRate));
                f.set(const_cast<GENFILTER_SET*>(&p.eq[n]));
            }
        }
    }

    // Applies one band field; `type` is the number the filter receives.
    void apply(int band, int field, float v, int type) {
        if (field == VLX_EQ_ON) {
            on[band] = v != 0.0f;
            return;
        }
        if (field == VLX_EQ_SECOND_ORDER) {
            secondOrder[band] = v != 0.0f;  // both sections are always current
            return;
        }
        for (Filter& f : filter[band]) {
            switch (field) {
                case VLX_EQ_FREQ: f.setFreq(T(v)); break;
                case VLX_EQ_GAIN: f.setDB(T(v)); break;
                case VLX_EQ_Q: f.setQ(T(v)); break;
                default: f.setType(type); break;
            }
        }
    }

    void process(qwxSafeStorage<T>* channels, int count, int channelCount) {
        if (channelCount > 2) channelCount = 2;
        for (int c = 0; c < channelCount; ++c) {
            const int slot = PerChannel ? 0 : c;
            T* s = channels[c].data();
            for (int i = 0; i < count; ++i) {
                T x = s[i];
                for (int n = 0; n < N; ++n) {
                    if (!on[n]) continue;
                    Filter& f = filter[n][PerChannel ? c : 0];
                    x = secondOrder[n] ? f.inline_process_2nd_denorm(x, slot) : f.inline_process_1st_denorm(x, slot);
                }
                s[i] = x;
            }
        }
    }
};
