// A module's settings record arrives in program chunks and in module-parameter
// files: whatever its bytes, the module must take it and put out finite samples
// below the sweep's bound for a guitar-like input, in both engines.
// Input: the module's id, a zero byte, a byte that picks the engine and the rate,
// then the record (a shorter one leaves the rest of the fresh record as it is).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <wx/log.h>

#include "qwxAudioPlugin/qwxModuleBlock.h"
#include "tests/Vorlance/WordSweep.h"

namespace {

template <typename T, int k>
void run(const std::string& id, float rate, const uint8_t* record, size_t size) {
    vlxmod::Owner<T, k> owner(rate);
    auto m = vlxmod::create(owner, id);
    if (!m) return;
    const int blockSize = m->getPresetSize(QWX_MODULE_BLOCK_V10);
    const int head = blockSize - m->OnGetPresetSize();
    std::unique_ptr<char[]> block(m->getPreset(QWX_MODULE_BLOCK_V10));
    if (!block) return;
    std::memcpy(block.get() + head, record, std::min(size, size_t(blockSize - head)));
    m->setPreset(block.get(), blockSize, QWX_MODULE_BLOCK_V10);
    m->prepare();
    // Plucked-string-like input: a decaying sum of harmonics near 0.4 peak, long
    // enough for a delay's taps and feedback to come round.
    const bool echoes = vlxsweep::sweepSeconds(id) > 1;
    std::vector<double> in(size_t(echoes ? vlxsweep::sweepSeconds(id) * owner.rate() : 4096));
    for (size_t i = 0; i < in.size(); ++i) {
        const double t = double(i) / owner.rate();
        in[i] = 0.4 * std::exp(-3 * t) * (std::sin(2 * M_PI * 110 * t) + 0.5 * std::sin(2 * M_PI * 330 * t + 1));
    }
    const std::vector<double> out = vlxmod::render(*m, in, 256, m->getCurrentProcessingChannels());
    for (double y : out)
        if (!(std::fabs(y) < vlxsweep::kBound)) std::abort();
    m->unprepare();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (wxLog::EnableLogging(false), true);
    (void)quiet;
    const void* zero = std::memchr(data, 0, size);
    if (!zero) return 0;
    const size_t idLength = size_t(static_cast<const uint8_t*>(zero) - data);
    if (idLength + 2 > size) return 0;
    const std::string id(reinterpret_cast<const char*>(data), idLength);
    if (!vlxmod::entry(id)) return 0;
    const uint8_t pick = data[idLength + 1];
    const float rates[4] = {44100, 48000, 96000, 22050};
    const float rate = rates[pick & 3];
    const uint8_t* record = data + idLength + 2;
    const size_t recordSize = size - idLength - 2;
    if (pick & 4) run<double, 1>(id, rate, record, recordSize);
    else run<float, 0>(id, rate, record, recordSize);
    return 0;
}
