// Soft clipping curve of a diode pair: linear up to the knee, logarithmic above it,
// tabulated over inputs 0..30 and applied symmetrically.
#pragma once

#include <cmath>
#include <cstring>
#include <type_traits>

#include "filters/qwxcAutoLut.h"
#include "qwxStorage/qwxRecordFields.h"

struct DIODE_SET {
    float32le knee;      // input level up to which the signal passes unchanged
    float32le hardness;  // curvature above the knee; 0 clips flat at the knee
    boolxe normalize;    // scale the table to read 10 at the top of its range
    int32le type;        // template 1..11
    int32le reserved[16];

    DIODE_SET() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }
};

static_assert(sizeof(DIODE_SET) == 80, "DIODE_SET is 80 bytes");
static_assert(std::is_trivially_copyable<DIODE_SET>::value, "DIODE_SET is plain bytes");

template <typename T, int k>
class qwxcDiode : public qwxcLutTransferFunction<T, k> {
public:
    enum { TABLE_SIZE = 8192 };

    qwxcDiode();
    T transferFunction(T x) override;
    virtual ~qwxcDiode() {}

    static void loadTemplate(int type, DIODE_SET& record);
    void setup(T sampleRate, DIODE_SET* record, bool smooth);
    T fromVolt() { return 0; }

    // sign(x) * curve(|x|); the table is only ever read from its first entry on.
    inline T clip(T x) const {
        const T y = table.lookupUpValue(std::fabs(x), 0);
        return x >= T(0) ? y : -y;
    }

    DIODE_SET record;
    qwxcAutoLut<TABLE_SIZE, 1, T, k> table;
    // The curve's figures are single precision in both engines; the table follows the sample type.
    float hardnessValue;
    float inverseHardness;
    float kneeValue;

private:
    void takeValues();
    bool buildTable(bool smooth);
};

extern template class qwxcDiode<float, 0>;
extern template class qwxcDiode<double, 1>;
