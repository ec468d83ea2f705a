// Module blocks come from program chunks and parameter files: any bytes, any
// size, any version must be read without touching memory outside the block, and
// a block of the exact size must come back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "ModuleTestSupport.h"
#include "qwxAudioPlugin/qwxSplitters.h"

using namespace moduletest;

namespace {

template <typename T, int k>
std::unique_ptr<qwxcModuleCore<T, k>> make(int kind, TestEngine<T, k>* e) {
    switch (kind) {
        case 0: return std::unique_ptr<qwxcModuleCore<T, k>>(new utl_splitter_a<T, k>(e));
        case 1: return std::unique_ptr<qwxcModuleCore<T, k>>(new utl_splitter_merge<T, k>(e));
        default: {
            auto* r = new Recorder<T, k>(e);
            r->smallerOk = kind == 3;
            return std::unique_ptr<qwxcModuleCore<T, k>>(r);
        }
    }
}

template <typename T, int k>
void run(TestEngine<T, k>* engine, int kind, int version, const uint8_t* bytes, size_t size) {
    auto m = make<T, k>(kind, engine);
    // An exact-size heap copy, so that a read past the block is caught.
    std::unique_ptr<char[]> block(new char[size ? size : 1]);
    if (size) std::memcpy(block.get(), bytes, size);
    const int n = int(size);
    m->acceptsPresetWithSize(n, version);
    m->setPreset(size ? block.get() : nullptr, n, version);
    if (n == m->getPresetSize(version) && n > 0) {
        const int head = version == 10 ? 8 : 44;
        std::unique_ptr<char[]> out(m->getPreset(version));
        if (!out || std::memcmp(out.get() + head, block.get() + head, size_t(n - head)) != 0) std::abort();
        const bool on = std::memcmp(block.get(), "\xd6\x07\x00\x00", 4) == 0;
        if (m->enabled != on) std::abort();
    }
    m->prepare();
    qwxSafeStorage<T> a[2], b[2], o[2];
    for (int c = 0; c < 2; ++c) {
        a[c].enlarge(16);
        b[c].enlarge(16);
        o[c].enlarge(16);
    }
    m->processSamplesFX(a, b, o, 16, 2);
    m->unprepare();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (wxLog::EnableLogging(false), true);
    // Destroyed at exit, so that their scratch folders go with them.
    static Rig<float, 0> realTime;
    static Rig<double, 1> mixDown;
    (void)quiet;
    if (size < 1) return 0;
    const int versions[] = {10, 11, 12, -1};
    const int version = versions[data[0] & 3];
    const int kind = (data[0] >> 2) & 3;
    run(&realTime.engine, kind, version, data + 1, size - 1);
    run(&mixDown.engine, kind, version, data + 1, size - 1);
    return 0;
}
