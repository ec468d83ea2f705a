// Two RC networks of a circuit (a high pass and a low pass, or a band pass, or a
// high shelf in place of the low pass) as two filter sections.
#pragma once

#include <cstring>
#include <type_traits>

#include "filters/qwxcGenfilter.h"
#include "qwxStorage/qwxRecordFields.h"

struct GENFILTER_RC_PAIR_SET {
    float32le R1;         // high-pass network, ohms
    float32le C1;         // farads; 0 or less: no high pass
    float32le R2;         // low-pass network, ohms
    float32le C2;         // farads; 0 or less: no low pass
    float32le shelfFreq;  // Hz; 0 or less: no shelf
    float32le shelfDB;
    float32le gain;       // linear output gain of the pair
    float32le Q;          // 0 or less: 0.707
    float32le bandFreq;   // above 0: a band pass instead of everything else
    int32le reserved[2];

    GENFILTER_RC_PAIR_SET() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }
};

static_assert(sizeof(GENFILTER_RC_PAIR_SET) == 44, "GENFILTER_RC_PAIR_SET is 44 bytes");
static_assert(std::is_trivially_copyable<GENFILTER_RC_PAIR_SET>::value, "GENFILTER_RC_PAIR_SET is plain bytes");

template <typename T, int k>
class qwxcRCFilterPair {
public:
    qwxcRCFilterPair();

    int set(T samplerate, GENFILTER_RC_PAIR_SET* record);
    static void getRCfromFreq(T highPassFreq, T lowPassFreq, T gain, GENFILTER_RC_PAIR_SET* record);

    qwxcGenfilter<T, k> first;   // high pass or band pass
    qwxcGenfilter<T, k> second;  // low pass or high shelf
    bool firstActive;
    bool secondActive;
};

extern template class qwxcRCFilterPair<float, 0>;
extern template class qwxcRCFilterPair<double, 1>;
