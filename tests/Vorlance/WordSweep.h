// Hostile words in a module's settings record, alone or a few together: the
// record goes in through a module block, the module is prepared and plays a
// guitar-like signal, and what comes out is measured. Shared by the suite's
// sample and the whole sweep (tests/Vorlance/word_sweep.cpp).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "qwxAudioPlugin/qwxModuleBlock.h"
#include "tests/Vorlance/ModuleHarness.h"

namespace vlxsweep {

struct Hostile {
    const char* name;
    float value;
};

// The words that break arithmetic: not numbers, the float range's ends, and a
// large negative that passes any "not finite" test.
inline const std::vector<Hostile>& hostileValues() {
    static const std::vector<Hostile> values = {{"nan", std::numeric_limits<float>::quiet_NaN()},
                                                {"+inf", std::numeric_limits<float>::infinity()},
                                                {"-inf", -std::numeric_limits<float>::infinity()},
                                                {"+3e38", 3e38f},
                                                {"-3e38", -3e38f},
                                                {"-1e9", -1e9f}};
    return values;
}

// Output beyond this is no sound any stage should make from a guitar.
constexpr double kBound = 1e6;

// One word of the record (byte offset from the record's start) and what it holds.
struct Word {
    int offset;
    float value;
};

struct Outcome {
    bool finite = true;
    double peak = 0;
    double firstBadSeconds = -1;  // the first sample that is not finite or beyond the bound
    bool kept = true;             // the module hands the block back as it was given
    bool ok() const { return finite && peak < kBound && kept; }
};

// Long enough for the signal to reach every tap at the stored times and come
// round the feedback a few times.
inline double sweepSeconds(const std::string& id) {
    if (id == "delay" || id == "delay2") return 2.5;
    if (id == "stereo_delay" || id == "fx_02") return 1.5;
    return 0.4;
}

template <typename T, int k>
class WordRig {
public:
    WordRig(const std::string& id, float hostRate, double seconds) : owner(hostRate), module(vlxmod::create(owner, id)) {
        if (!module) return;
        size = module->getPresetSize(QWX_MODULE_BLOCK_V10);
        head = size - module->OnGetPresetSize();
        std::unique_ptr<char[]> block(module->getPreset(QWX_MODULE_BLOCK_V10));
        if (block) fresh.assign(block.get(), block.get() + size);
        in = vlxmod::guitar(owner.rate(), seconds);
    }

    bool ready() const { return module && !fresh.empty(); }
    int recordWords() const { return (size - head) / 4; }
    double rate() { return owner.rate(); }

    // The fresh record, word by word.
    std::vector<Word> freshWords() const {
        std::vector<Word> words;
        for (int w = 0; w < recordWords(); ++w) {
            const uint32_t u = qwxfield::loadLE<uint32_t>(reinterpret_cast<const unsigned char*>(&fresh[size_t(head + 4 * w)]));
            float v;
            std::memcpy(&v, &u, 4);
            words.push_back({4 * w, v});
        }
        return words;
    }

    Outcome run(const std::vector<Word>& words) {
        Outcome o;
        std::vector<char> block = fresh;
        for (const Word& w : words) {
            uint32_t u;
            std::memcpy(&u, &w.value, 4);
            qwxfield::storeLE(reinterpret_cast<unsigned char*>(block.data() + head + w.offset), u);
        }
        module->setPreset(block.data(), size, QWX_MODULE_BLOCK_V10);
        std::unique_ptr<char[]> again(module->getPreset(QWX_MODULE_BLOCK_V10));
        o.kept = again && std::memcmp(again.get(), block.data(), size_t(size)) == 0;
        module->unprepare();
        module->prepare();
        const std::vector<double> out = render();
        // VLX_TRACE=1 prints the peak of each of the first 40 blocks: a runaway shows as
        // a rise by orders of magnitude from block to block.
        if (std::getenv("VLX_TRACE"))
            for (size_t b = 0; b < 40 && 256 * b < out.size(); ++b) {
                double pk = 0;
                for (size_t i = 256 * b; i < 256 * (b + 1) && i < out.size(); ++i) pk = std::max(pk, std::fabs(out[i]));
                std::printf("block %zu: %g\n", b, pk);
            }
        for (size_t i = 0; i < out.size(); ++i) {
            const double a = std::fabs(out[i]);
            const bool bad = !std::isfinite(a) || a >= kBound;
            if (!std::isfinite(a)) o.finite = false;
            else o.peak = std::max(o.peak, a);
            if (bad && o.firstBadSeconds < 0) o.firstBadSeconds = double(i) / owner.rate();
        }
        return o;
    }

private:
    // The merge of the parallel paths mixes them and does nothing in place: it
    // gets the signal on both paths, as the chain walk hands them over.
    std::vector<double> render() {
        const int channels = module->getCurrentProcessingChannels();
        if (module->isSplitterModule() != QWX_SPLITTER_MERGE) return vlxmod::render(*module, in, 256, channels);
        const int block = 256;
        qwxSafeStorage<T> path[2], mixed[2];
        for (int c = 0; c < 2; ++c) {
            path[c].enlarge(block);
            mixed[c].enlarge(block);
        }
        std::vector<double> out(in.size());
        for (size_t at = 0; at < in.size(); at += size_t(block)) {
            const int n = int(std::min(in.size() - at, size_t(block)));
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i) path[c].data()[i] = T(in[at + size_t(i)]);
            module->processSamplesFX(path, path, mixed, n, channels);
            for (int i = 0; i < n; ++i) out[at + size_t(i)] = double(mixed[0].data()[i]);
        }
        return out;
    }

    vlxmod::Owner<T, k> owner;
    std::unique_ptr<qwxcModuleCore<T, k>> module;
    int size = 0;
    int head = 0;
    std::vector<char> fresh;
    std::vector<double> in;
};

}  // namespace vlxsweep
