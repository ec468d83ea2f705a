// Tube records travel inside presets: any 180 bytes must set a stage up without a
// crash, and every processing form must then give finite output.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "circuits/qwxcTube3.h"

namespace {

template <typename T, int k>
void run(const TUBE_SET& record, float rate, float drive) {
    TUBE_SET a = record, b = record;
    qwxcTube3<T, k> first, second;
    first.setup(rate, &a);
    second.setup(rate, &b);
    first.makeLTPpair(&second, 16000);
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < 4096; ++i)
            if (!std::isfinite(first.lut.rows[r].data()[i])) std::abort();
    for (int i = 0; i < 512; ++i) {
        const T x = T(drive * std::sin(0.07 * i));
        const int ch = i & 1;
        T o1, o2;
        first.process_ltp(x, 0, o1, o2, 1, ch);
        const T y = first.process_triode(x, 1, ch) + first.process_triode_os(x, T(0.5), ch) +
                    second.process_pentode(x, -x, T(0.8), ch) + second.process_push_pull_sag(x, -x, 1, ch) +
                    second.process_fennick(x, 1, ch) + o1 + o2;
        if (!std::isfinite(y)) std::abort();
    }
    T block[128];
    for (int i = 0; i < 128; ++i) block[i] = T(drive * std::sin(0.2 * i));
    first.processSamples(nullptr, 64);
    first.processSamples(block, 128);
    for (T v : block)
        if (!std::isfinite(v)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TUBE_SET record;
    std::memcpy(static_cast<void*>(&record), data, size < sizeof record ? size : sizeof record);
    // A byte past the record picks the rate and the drive, so both are explored too.
    const uint8_t extra = size > sizeof record ? data[sizeof record] : 0;
    const float rates[4] = {44100, 48000, 96000, 22050};
    const float rate = rates[extra & 3];
    const float drive = float(1 << ((extra >> 2) & 7)) * 0.05f;
    run<float, 0>(record, rate, drive);
    run<double, 1>(record, rate, drive);
    return 0;
}
