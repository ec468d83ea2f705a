// Setup records from presets are outside bytes: whatever they hold, every section
// built from them must have finite coefficients and no pole outside the unit circle.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "filters/qwxcRCFilterPair.h"
#include "filters/qwxcSignalIO.h"

namespace {

// Turns one fuzzer input into two setup records, builds filter sections from them and aborts when
// a section breaks the rules, which the fuzzer reports as a crash. The entry point fills the
// records, and run sets up a signal stage and a filter pair at two rates in float and double.
// check tests those eight sections before 64 sine samples pass through them.
template <typename T, int k>
void check(const qwxcGenfilter<T, k>& f) {
    const T c[] = {f.nb0, f.nb1, f.nb2, f.na1, f.na2, f.firstPole, f.firstB0, f.firstB1, f.mixGain};
    for (T v : c)
        if (!std::isfinite(v)) std::abort();
    const T eps = T(1e-6);  // rounding at the edge of the stability triangle
    // Written as a negated condition so that a NaN would abort too. A double pole at 1 has na2 = 1
    // and na1 = -2, and 2 <= 1 + 1 still passes.
    if (!(std::fabs(f.na2) <= T(1) + eps && std::fabs(f.na1) <= T(1) + f.na2 + eps)) std::abort();
    if (!(std::fabs(f.firstPole) <= T(1))) std::abort();
}

template <typename T, int k>
void run(const SIGNALIO_SET& io, const GENFILTER_RC_PAIR_SET& rc, float rate) {
    // refresh takes a writable pointer, so each run works on its own copy and the next one starts
    // from the same bytes.
    SIGNALIO_SET record = io;
    qwxcSignalIO<T, k> stage;
    stage.samplerate = rate;
    stage.refresh(&record);
    for (int i = 0; i < 3; ++i) {
        check(stage.inputFilter[i]);
        check(stage.outputFilter[i]);
    }
    GENFILTER_RC_PAIR_SET pair = rc;
    qwxcRCFilterPair<T, k> p;
    p.set(T(rate), &pair);
    check(p.first);
    check(p.second);
    for (int n = 0; n < 64; ++n) {
        const T x = T(std::sin(0.1 * n));
        stage.process_output(stage.process_input(x, n & 1), n & 1);
        p.first.inline_process_1st_denorm(p.second.inline_process_1st_denorm(x, 0), 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SIGNALIO_SET io;
    GENFILTER_RC_PAIR_SET rc;
    std::memcpy(static_cast<void*>(&io), data, size < sizeof io ? size : sizeof io);
    if (size > sizeof io) {
        const size_t rest = size - sizeof io;
        std::memcpy(static_cast<void*>(&rc), data + sizeof io, rest < sizeof rc ? rest : sizeof rc);
    }
    for (float rate : {44100.0f, 192000.0f}) {
        run<float, 0>(io, rc, rate);
        run<double, 1>(io, rc, rate);
    }
    return 0;
}
