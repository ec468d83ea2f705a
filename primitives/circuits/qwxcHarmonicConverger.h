// Stage of the Zov amplifier and preamp: a band-limiting low pass, three high
// passes, a level, a drive factor and an output-transformer section.
#pragma once

#include <type_traits>

#include "circuits/qwxcTransformer.h"
#include "filters/qwxcGenfilter.h"
#include "qwxStorage/qwxRecordFields.h"

struct HARMONICCONVERGER_SET {
    float32le frequency;  // Hz, corner of the band-limiting low pass
    float32le Q;
    float32le levelDb;
    float32le drive;
};

static_assert(sizeof(HARMONICCONVERGER_SET) == 16, "HARMONICCONVERGER_SET is 16 bytes");
static_assert(std::is_trivially_copyable<HARMONICCONVERGER_SET>::value, "HARMONICCONVERGER_SET is plain bytes");

template <typename T, int k>
class qwxcHarmonicConverger {
public:
    qwxcHarmonicConverger();
    virtual ~qwxcHarmonicConverger() {}

    void loadTemplate(HARMONICCONVERGER_SET* record);
    void setup(T sampleRate, HARMONICCONVERGER_SET* record);

    qwxcGenfilter<T, k> lowPass;
    qwxcGenfilter<T, k> highPass[3];
    T level;
    T drive;
    T inverseDrive;
    qwxcTransformer<T, k> transformer;
};

extern template class qwxcHarmonicConverger<float, 0>;
extern template class qwxcHarmonicConverger<double, 1>;
