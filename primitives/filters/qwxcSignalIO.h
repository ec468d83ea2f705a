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

    // One channel's level and filters in locals, stepped a sample at a time: a loop
    // over many samples keeps them in registers (the members may alias the samples),
    // and its filters overlap from one sample to the next. Rounds exactly as
    // process_input and process_output; put() writes the history back.
    struct Steps {
        typedef typename qwxcGenfilter<T, k>::Section Section;
        T level;
        Section in[3], out[3];
        bool inOn[3], outOn[3];
        inline T input(T x) { return inputBands(x * level); }
        inline T inputBands(T x) {
            for (int f = 0; f < 3; ++f)
                if (inOn[f]) x = in[f](x);
            return x;
        }
        inline T output(T x) {
            for (int f = 0; f < 3; ++f)
                if (outOn[f]) x = out[f](x);
            return x;
        }
    };
    Steps steps(int channel) const {
        Steps s;
        s.level = level;
        for (int f = 0; f < 3; ++f) {
            s.in[f] = inputFilter[f].section(channel), s.out[f] = outputFilter[f].section(channel);
            s.inOn[f] = inputActive[f], s.outOn[f] = outputActive[f];
        }
        return s;
    }
    void put(const Steps& s, int channel) {
        for (int f = 0; f < 3; ++f) inputFilter[f].put(s.in[f], channel), outputFilter[f].put(s.out[f], channel);
    }

    // The same steps over a block in place. The level runs as a pass of its own,
    // which vectorises, and with no band on a side that is all.
    void process_input_block(T* x, int n, int channel) {
        for (int i = 0; i < n; ++i) x[i] = x[i] * level;
        if (!(inputActive[0] || inputActive[1] || inputActive[2])) return;
        Steps s = steps(channel);
        for (int i = 0; i < n; ++i) x[i] = s.inputBands(x[i]);
        put(s, channel);
    }

    void process_output_block(T* x, int n, int channel) {
        if (!(outputActive[0] || outputActive[1] || outputActive[2])) return;
        Steps s = steps(channel);
        for (int i = 0; i < n; ++i) x[i] = s.output(x[i]);
        put(s, channel);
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
