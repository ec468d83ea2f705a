// Setup records from presets are outside bytes: whatever they hold, every effect cell
// built from them must run a block in bounded time and give finite samples for
// finite input.
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "effects/qwxCompressorRMS.h"
#include "effects/qwxcChorus.h"
#include "effects/qwxcDelayline.h"
#include "effects/qwxcPhaser.h"
#include "effects/qwxcReverbchannel.h"
#include "effects/qwxcSimpleCompressor.h"
#include "effects/qwxcTremolo.h"
#include "effects/qwxcVibrato.h"

namespace {

const int kBlock = 1024;

// The position moves by the full request even past the end of the input, so each field keeps its
// offset however short the input is, and whatever the input doesn't cover reads as zero.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    void fill(void* target, size_t n) {
        std::memset(target, 0, n);
        // The position can already lie beyond the end, where the unsigned size - at would wrap to
        // a huge count. With size 3, at 1 and n 4, two bytes are copied and the other two stay
        // zero.
        const size_t take = at < size ? std::min(n, size - at) : 0;
        if (take) std::memcpy(target, data + at, take);
        at += n;
    }
    float value() {
        float32le f;
        fill(&f, sizeof f);
        return float(f);
    }
};

// Aborting is what makes the fuzzer record the input as a failure. Float samples widen to double
// exactly, so an infinity or NaN is still seen here.
void check(double y) {
    if (!std::isfinite(y)) std::abort();
}

// A block per cell must not take anywhere near a second.
struct BlockTimer {
    // The clock starts at the declaration and is read in the destructor, so a timer declared after
    // a cell's setup covers the sample loop alone.
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    ~BlockTimer() {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(2)) std::abort();
    }
};

// The order of the reads below is the byte layout of an input: moving, adding or resizing one
// gives later fields of saved inputs other values.
template <typename T, int k>
void run(Reader r, double rate, const std::vector<double>& audio) {
    PHASER_SET ps;
    CHORUS_SET cs;
    TREMOLO_SET ts;
    VIBRATO_SET vs;
    SIMPLECOMPRESSOR_SET ss;
    r.fill(&ps, sizeof ps);
    r.fill(&cs, sizeof cs);
    r.fill(&ts, sizeof ts);
    r.fill(&vs, sizeof vs);
    r.fill(&ss, sizeof ss);
    const float reverbLength = r.value(), modulation = r.value(), spread = r.value();
    int32le lineLength, lineDelay;
    r.fill(&lineLength, 4);
    r.fill(&lineDelay, 4);
    const float attack = r.value(), release = r.value(), window = r.value(), threshold = r.value();
    // Folds the value into 0..1, so -2 becomes about 0.964; a NaN stays NaN.
    const float ratio = std::fabs(std::tanh(r.value()));
    const float phaseAt = r.value();

    {
        qwxcPhaser<T, k> p;
        p.setup(T(rate), ps);
        p.updateStereoPhase(2);
        BlockTimer timer;
        for (int n = 0; n < kBlock; ++n) {
            check(p.processSample(T(audio[n]), n & 1));
            // Both entries run on the same object, so channel 0 mixes swept and fixed-phase
            // samples in one state.
            check(p.processSampleAtPhase(T(audio[n]), 0, T(phaseAt)));
        }
    }
    {
        qwxcChorus<T, k> c;
        c.setup(T(rate), &cs, 1);
        BlockTimer timer;
        for (int n = 0; n < kBlock; ++n) check(c.processSample(T(audio[n])));
    }
    {
        qwxcTremolo<T, k> t;
        t.setup(T(rate), &ts);
        BlockTimer timer;
        for (int n = 0; n < kBlock; ++n) check(t.process_variable(T(audio[n]), n & 1));
    }
    {
        qwxcVibrato<T, k> v;
        v.setup(T(rate), vs);
        v.restart(2, T(spread));
        BlockTimer timer;
        for (int n = 0; n < kBlock; ++n) {
            check(v.process(T(audio[n]), n & 1));
            check(v.process_plain(T(audio[n])));
        }
    }
    {
        qwxcSimpleCompressor<T, k> s;
        s.setup(T(rate), &ss, true);
        BlockTimer timer;
        for (int n = 0; n < kBlock; ++n) check(s.process(T(audio[n])));
    }
    {
        qwxCompressorRMS<T, k> c;
        c.setSampleRate(T(rate));
        c.setAttack(T(attack));
        c.setRelease(T(release));
        c.setWindow(T(window));
        c.setRatio(T(ratio));
        c.setThresh(T(threshold));
        c.initRuntime();
        BlockTimer timer;
        for (int n = 0; n < kBlock; ++n) {
            T a = T(audio[n]), b = T(-audio[n]);
            c.process(a, b);
            check(a);
            check(b);
        }
    }
    {
        qwxcReverbchannel<T, k> rc;
        // A NaN fails the comparison too, so it gets 1 just as -7 does, while 3.5 passes
        // unchanged.
        rc.setup(T(rate), T(reverbLength), std::fabs(spread) < 4 ? T(spread) : T(1));
        rc.setModulationLin10(T(modulation));
        BlockTimer timer;
        for (int n = 0; n < kBlock; ++n) check(rc.inline_process_modulation(T(audio[n])));
    }
    {
        // Lengths are capped, so keep them small here to stay fast.
        qwxcDelayline<T, k> line(int32_t(lineLength) % 100000);
        // Unlike the length, the delay isn't reduced: negative values and ones beyond the line
        // reach setDelay as they are.
        line.setDelay(lineDelay);
        for (int n = 0; n < kBlock; ++n) check(line.inline_process(T(audio[n])));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const double rates[] = {44100, 48000, 88200, 96000, 192000, 22050};
    Reader r{data, size};
    uint8_t choice = 0;
    r.fill(&choice, 1);
    // The whole byte takes part, top bit included: 0x80 is 128, and 128 % 6 = 2 picks 88200 in
    // double precision. Empty input leaves 0, so 44100 in single.
    const double rate = rates[choice % 6];

    // Audio from the bytes after the records, a sine where they run out; always finite.
    const size_t recordBytes = 1 + 104 + 352 + 40 + 32 + 44 + 4 * 12 + 8;
    std::vector<double> audio(kBlock);
    for (int n = 0; n < kBlock; ++n) {
        const size_t at = recordBytes + 2 * size_t(n);
        if (at + 1 < size) {
            int16_t v;
            std::memcpy(&v, data + at, 2);
            // Full 16-bit range maps to -4 up to just under 4, so cells are also driven well above
            // 1.
            audio[n] = v / 8192.0;
        } else {
            audio[n] = 0.7 * std::sin(0.05 * n);
        }
    }
    if (choice & 0x80)
        run<double, 1>(r, rate, audio);
    else
        run<float, 0>(r, rate, audio);
    return 0;
}
