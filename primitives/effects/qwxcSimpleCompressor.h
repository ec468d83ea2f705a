// Feed-forward compressor with a logarithmic soft knee: the static curve is
// tabulated once as a gain table over 0..20, and per sample the rectified input
// is smoothed by a first-order low-pass whose corner follows the speed setting.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "filters/qwxcAutoLut.h"
#include "filters/qwxcGenfilter.h"
#include "qwxStorage/qwxRecordFields.h"

struct SIMPLECOMPRESSOR_SET {
    float32le thresholdDb;
    float32le knee;     // curve steepness above the threshold; 0 is a hard ceiling
    float32le speedMs;  // time of the level-smoothing low-pass
    int32le reserved[8];

    SIMPLECOMPRESSOR_SET() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }
};

static_assert(sizeof(SIMPLECOMPRESSOR_SET) == 44, "SIMPLECOMPRESSOR_SET is 44 bytes");
static_assert(std::is_trivially_copyable<SIMPLECOMPRESSOR_SET>::value, "SIMPLECOMPRESSOR_SET is plain bytes");

template <typename T, int k>
class qwxcSimpleCompressor : public qwxcLutTransferFunction<T, k> {
public:
    enum { TABLE_SIZE = 2048 };
    static constexpr T TABLE_TOP = 20;

    qwxcSimpleCompressor() : smoothing(1, 44100) {}
    virtual ~qwxcSimpleCompressor() {}

    void setup(T sampleRate, SIMPLECOMPRESSOR_SET* record, bool reset);
    // The same set-up with the curve table copied from a compressor already set up
    // from this record at this rate: one tabulation serves both channels.
    void setupLike(const qwxcSimpleCompressor& other, SIMPLECOMPRESSOR_SET* record, bool reset);
    void setSpeedMs(T ms);
    T transferFunction(T x) override;

    // One sample of the object's channel; the owners apply their make-up gain after it.
    inline T process(T x) {
        T r = std::fabs(x);
        if (!(r <= TABLE_TOP)) r = TABLE_TOP;
        level = smoothing.inline_process_1st_denorm(r, 0);
        return x * table.lookupUpValue(level, 0);
    }

    T level = 0;
    T knee = 0;
    T invKnee = 1;
    T threshold = 0;
    T sampleRate = 44100;
    bool ready = false;
    qwxcAutoLut<TABLE_SIZE, 1, T, k> table;
    qwxcGenfilter<T, k> smoothing;

private:
    void setupDetector(T sampleRate, SIMPLECOMPRESSOR_SET* record, bool reset);
    void readCurve(SIMPLECOMPRESSOR_SET* record);
};

extern template class qwxcSimpleCompressor<float, 0>;
extern template class qwxcSimpleCompressor<double, 1>;
