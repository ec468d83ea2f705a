// Input level and equaliser bands at a module's entry, equaliser bands at its exit.
#pragma once

#include <cstring>
#include <type_traits>

#include "filters/qwxcGenfilter.h"
#include "qwxStorage/qwxRecordFields.h"

struct SIGNALIO_SET {
    float32le level;  // linear input factor, not dB
    GENFILTER_SET input[3];
    GENFILTER_SET output[3];
    boolxe inputOn[3];
    boolxe outputOn[3];

    SIGNALIO_SET() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }
};

static_assert(sizeof(SIGNALIO_SET) == 244, "SIGNALIO_SET is 244 bytes");
static_assert(std::is_trivially_copyable<SIGNALIO_SET>::value, "SIGNALIO_SET is plain bytes");

// What the signal input/output editing page applies its edits through.
class Vw_qwxcSignalIO {
public:
    virtual void refresh(SIGNALIO_SET* record) = 0;

protected:
    ~Vw_qwxcSignalIO() = default;
};

template <typename T, int k>
class qwxcSignalIO : public Vw_qwxcSignalIO {
public:
    qwxcSignalIO();
    void refresh(SIGNALIO_SET* record) override;
    virtual ~qwxcSignalIO() {}

    int loadTemplate(SIGNALIO_SET* record);

    inline T process_input(T x, int channel) {
        T y = x * level;
        for (int i = 0; i < 3; ++i)
            if (inputActive[i]) y = inputFilter[i].inline_process_2nd_denorm(y, channel);
        return y;
    }

    inline T process_output(T x, int channel) {
        for (int i = 0; i < 3; ++i)
            if (outputActive[i]) x = outputFilter[i].inline_process_2nd_denorm(x, channel);
        return x;
    }

    // The same steps over a block in place, one filter after the other.
    void process_input_block(T* x, int n, int channel) {
        for (int i = 0; i < n; ++i) x[i] = x[i] * level;
        for (int f = 0; f < 3; ++f)
            if (inputActive[f]) inputFilter[f].process_2nd_denorm_block(x, n, channel);
    }

    void process_output_block(T* x, int n, int channel) {
        for (int f = 0; f < 3; ++f)
            if (outputActive[f]) outputFilter[f].process_2nd_denorm_block(x, n, channel);
    }

    T level;
    qwxcGenfilter<T, k> inputFilter[3];
    qwxcGenfilter<T, k> outputFilter[3];
    bool inputActive[3];
    bool outputActive[3];
    float samplerate;  // written by the owner before each refresh
};

extern template class qwxcSignalIO<float, 0>;
extern template class qwxcSignalIO<double, 1>;
