// Setup records of the circuit models come from presets: whatever bytes they hold,
// set-up must not crash and a block of audio through the model must stay finite.
// Input: one flag byte, then the tone stack, transformer, supply, diode, diode gate
// and harmonic converger records in that order (missing bytes read as 0).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "circuits/qwxcDiode.h"
#include "circuits/qwxcDiodeGate.h"
#include "circuits/qwxcHarmonicConverger.h"
#include "circuits/qwxcPowerSupply.h"
#include "circuits/qwxcTonestack.h"
#include "circuits/qwxcTransformer.h"

namespace {

// Holds one decoded input. It is filled field by field, so padding between the members takes up
// none of the input bytes, and run reads it through a const reference and copies each record, so
// both precisions start from the same values.
struct Records {
    uint8_t flags;
    TONESTACK_SET tonestack;
    TRANSFORMER_SET transformer;
    RECTIFIER_SET supply;
    DIODE_SET diode;
    DIODEGATE_SET gate;
    HARMONICCONVERGER_SET converger;
};

template <typename T>
void finite(T v) {
    // False for NaN and for both infinities; the abort ends the process, which the fuzzer reports
    // as a crash on this input.
    if (!std::isfinite(v)) std::abort();
}

template <typename T, int k>
void run(const Records& in, T rate) {
    // Bit 0 sets both the voicing switch and the diode's smoothing, bit 1 goes to the transformer,
    // and the other six bits have no effect.
    const bool flag0 = in.flags & 1, flag1 = in.flags & 2;

    qwxcTonestack<T, k> stack;
    TONESTACK_SET ts = in.tonestack;
    stack.setup(rate, &ts);
    if (flag0) {
        stack.voicingSwitch = true;
        stack.recalculate();
    }

    qwxcTransformer<T, k> transformer;
    TRANSFORMER_SET tr = in.transformer;
    transformer.setup(rate, &tr, flag1, 0.5f);

    qwxcPowerSupply<T, k> supply;
    RECTIFIER_SET ps = in.supply;
    supply.setup(rate, &ps);
    finite(supply.getDipVoltage());
    finite(supply.getEffectivness());

    qwxcDiode<T, k> diode;
    DIODE_SET di = in.diode;
    diode.setup(rate, &di, flag0);

    qwxcDiodeGate<T, k> gate;
    DIODEGATE_SET dg = in.gate;
    gate.setup(float(rate), &dg);

    qwxcHarmonicConverger<T, k> converger;
    HARMONICCONVERGER_SET hc = in.converger;
    converger.setup(rate, &hc);
    // The converger takes no part in the loop below, so its values are checked here, straight
    // after set-up.
    finite(converger.level);
    finite(converger.drive);
    finite(converger.inverseDrive);

    // Even n feeds channel 0 and odd n channel 1, 256 samples each. The sine peaks near 1 up to n
    // = 255 and at 0.01 afterwards, so the models also run on a quiet signal after a loud one.
    for (int n = 0; n < 512; ++n) {
        const int ch = n & 1;
        const T x = T(std::sin(0.05 * n) * (n < 256 ? 1.0 : 0.01));
        finite(stack.inline_process(x, ch));
        // The tap is read after this sample's recharge and drain, so the transformer gets the
        // level that already includes the current load.
        supply.recharge(ch);
        supply.drain(x, ch);
        const T level = supply.getTap(1, ch);
        finite(level);
        T before = 0;
        finite(transformer.process(x, ch, level, before));
        finite(diode.clip(T(20) * x));
        finite(gate.process(x, x, ch));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Records in;
    std::memset(static_cast<void*>(&in), 0, sizeof in);
    const size_t fields[] = {1, sizeof(TONESTACK_SET), sizeof(TRANSFORMER_SET), sizeof(RECTIFIER_SET),
                             sizeof(DIODE_SET), sizeof(DIODEGATE_SET), sizeof(HARMONICCONVERGER_SET)};
    unsigned char* targets[] = {&in.flags,
                                reinterpret_cast<unsigned char*>(&in.tonestack),
                                reinterpret_cast<unsigned char*>(&in.transformer),
                                reinterpret_cast<unsigned char*>(&in.supply),
                                reinterpret_cast<unsigned char*>(&in.diode),
                                reinterpret_cast<unsigned char*>(&in.gate),
                                reinterpret_cast<unsigned char*>(&in.converger)};
    size_t at = 0;
    for (int i = 0; i < 7 && at < size; ++i) {
        // The last field reached may be filled only in part: with size 3, flags takes one byte and
        // the tone stack record at most the other two. Bytes beyond the last record are ignored.
        const size_t n = size - at < fields[i] ? size - at : fields[i];
        std::memcpy(targets[i], data + at, n);
        at += n;
    }
    run<float, 0>(in, 44100.0f);
    run<double, 1>(in, 96000.0);
    return 0;
}
