// Prints one hash per amplifier, preamp and power module and precision of its
// output on the guitar test signal (blocks of 256 and of 100 frames, one and two
// channels, denormals flushed as on the audio thread). Two builds whose lists
// match process these modules bit for bit alike; a speed change is checked so.
#include <pmmintrin.h>
#include <xmmintrin.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "Vorlance/amp/EmberonFamily.h"
#include "Vorlance/amp/LumenFamily.h"
#include "qwxFolders/qwxFolders.h"
#include "tests/Vorlance/ModuleHarness.h"

namespace {

// Xors a byte in and then multiplies, modulo 2^64, so the result depends on byte order. Passing
// the last result as h chains several buffers into one hash; with n of 0, h comes back unchanged.
uint64_t fnv(uint64_t h, const void* data, size_t n) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// Parameter messages sent before the preparation: id and value (a button is on when not 0).
using Settings = std::vector<std::pair<int, float>>;

// Renders the same input four times, in the order 256/1, 256/2, 100/1, 100/2 (frames/channels),
// and chains the outputs into one hash. Changing that order or the start value changes the hashes
// of modules whose sound is the same, so lists made before and after could not be compared.
template <typename T, int k>
uint64_t fingerprint(const std::string& id, const std::vector<double>& in, const Settings& settings) {
    uint64_t h = 1469598103934665603ull;
    for (int block : {256, 100})
        for (int channels : {1, 2}) {
            // A new engine and module for each run keep filter state and tails of one run out of
            // the next. The owner is declared first because the module is created on it and has to
            // be gone before it.
            vlxmod::Owner<T, k> owner(48000.0f);
            auto m = vlxmod::create(owner, id);
            // A module that cannot be created shows up as a hash of 0 rather than stopping the
            // list.
            if (!m) return 0;
            // One number fills the float, integer and button forms of the message: 8 goes out as
            // 8.0, 8 and true, 0 as 0.0, 0 and false. Messages go out in list order.
            for (const auto& s : settings) m->OnParamToCore(s.first, s.second, int(s.second), s.second != 0.0f);
            m->prepare();
            const std::vector<double> out = vlxmod::render(*m, in, block, channels);
            // The raw bytes are hashed, with no tolerance: a change in the last bit counts, and so
            // does 0.0 turning into -0.0.
            h = fnv(h, out.data(), out.size() * sizeof(double));
        }
    return h;
}

// Searching backwards from position 0 can match only at the start, so "power_01" passes while an
// id with "amp_" further in does not.
bool ours(const std::string& id) {
    for (const char* prefix : {"amp_", "pre_", "power_"})
        if (id.rfind(prefix, 0) == 0) return true;
    return false;
}

// Set-ups beyond the defaults whose signal paths the defaults leave out.
struct Variant {
    // Must equal a registry id exactly; a variant whose id is not found there is left out without
    // a message.
    const char* id;
    // Only the printed label; the command-line filter does not look at it.
    const char* name;
    Settings settings;
};

const std::vector<Variant>& variants() {
    static const std::vector<Variant> list = {
        {"amp_07", "amp_07/voicing0", {{180, 1}}},
        {"amp_07", "amp_07/voicing1", {{181, 1}}},
        {"amp_07", "amp_07/voicing3", {{183, 1}}},
        {"amp_07", "amp_07/voicing4", {{198, 1}}},
        {"amp_09", "amp_09/tremolo", {{VLX_PARAM_TREMOLO_DEPTH, 8}, {VLX_PARAM_TREMOLO_SPEED, 6}}},
        {"amp_09", "amp_09/normal-off", {{VLX_PARAM_GAIN_1, 0}}},
        {"amp_ostrelZov", "amp_ostrelZov/clean", {{182, 1}}},
        {"amp_ostrelZov", "amp_ostrelZov/crunch", {{181, 1}}},
        {"pre_ostrelZov", "pre_ostrelZov/clean", {{182, 1}}},
        {"pre_ostrelZov", "pre_ostrelZov/crunch", {{181, 1}}},
        {"amp_ostrelKarvex", "amp_ostrelKarvex/clean", {{182, 1}}},
        {"amp_ostrelKarvex", "amp_ostrelKarvex/ultra", {{180, 1}}},
        {"amp_ostrelDrovan", "amp_ostrelDrovan/rhythm", {{VLX_PARAM_TYPE_A, 1}}},
        {"amp_ostrelDrovan", "amp_ostrelDrovan/crunch", {{VLX_PARAM_TYPE_A, 1}, {VLX_PARAM_TYPE_C, 1}}},
        {"amp_ostrelDrovan", "amp_ostrelDrovan/bright", {{VLX_PARAM_TYPE_A, 1}, {VLX_PARAM_TYPE_B, 1}}},
        {"pre_ostrelDrovan", "pre_ostrelDrovan/rhythm", {{VLX_PARAM_TYPE_A, 1}}},
        {"pre_ostrelDrovan", "pre_ostrelDrovan/crunch", {{VLX_PARAM_TYPE_A, 1}, {VLX_PARAM_TYPE_C, 1}}},
        {"pre_ostrelDrovan", "pre_ostrelDrovan/bright", {{VLX_PARAM_TYPE_A, 1}, {VLX_PARAM_TYPE_B, 1}}},
        {"amp_ostrelDrovanplus", "amp_ostrelDrovanplus/rhythm", {{VLX_PARAM_TYPE_A, 1}}},
        {"amp_ostrelDrovanplus", "amp_ostrelDrovanplus/crunch", {{VLX_PARAM_TYPE_A, 1}, {VLX_PARAM_TYPE_C, 1}}},
        {"amp_ostrelDrovanplus", "amp_ostrelDrovanplus/bright", {{VLX_PARAM_TYPE_A, 1}, {VLX_PARAM_TYPE_B, 1}}},
        {"amp_ostrelLumen", "amp_ostrelLumen/lead", {{VLX_PARAM_CLEAN, 0}, {VLX_PARAM_GAIN_2, 8}}},
        {"amp_ostrelLumen", "amp_ostrelLumen/lead-spring", {{VLX_PARAM_CLEAN, 0}, {VLX_PARAM_REVERB_AMOUNT, 60}}},
        {"amp_ostrelLumen",
         "amp_ostrelLumen/spring-boost",
         {{VLX_PARAM_REVERB_AMOUNT, 100}, {VLX_PARAM_LUMEN_BOOST, 1}}},
        {"pre_ostrelLumen", "pre_ostrelLumen/lead", {{VLX_PARAM_CLEAN, 0}, {VLX_PARAM_GAIN_2, 8}}},
        {"pre_ostrelLumen", "pre_ostrelLumen/lead-spring", {{VLX_PARAM_CLEAN, 0}, {VLX_PARAM_REVERB_AMOUNT, 60}}},
        {"pre_ostrelLumen",
         "pre_ostrelLumen/spring-boost",
         {{VLX_PARAM_REVERB_AMOUNT, 100}, {VLX_PARAM_LUMEN_BOOST, 1}}},
        {"amp_ostrelEmberon", "amp_ostrelEmberon/lead", {{VLX_PARAM_CLEAN, 0}, {VLX_PARAM_GAIN_1, 8}}},
        {"amp_ostrelEmberon",
         "amp_ostrelEmberon/lead-boosts",
         {{VLX_PARAM_CLEAN, 0}, {VLX_PARAM_EMBERON_GAIN_BOOST, 1}, {VLX_PARAM_EMBERON_VOLUME_BOOST, 1}}},
        {"amp_ostrelEmberon",
         "amp_ostrelEmberon/dark-spring",
         {{VLX_PARAM_EMBERON_BRIGHT, 0}, {VLX_PARAM_REVERB_AMOUNT, 100}}},
        {"pre_ostrelEmberon", "pre_ostrelEmberon/lead", {{VLX_PARAM_CLEAN, 0}, {VLX_PARAM_GAIN_1, 8}}},
        {"pre_ostrelEmberon",
         "pre_ostrelEmberon/lead-boosts",
         {{VLX_PARAM_CLEAN, 0}, {VLX_PARAM_EMBERON_GAIN_BOOST, 1}, {VLX_PARAM_EMBERON_VOLUME_BOOST, 1}}},
        {"pre_ostrelEmberon",
         "pre_ostrelEmberon/dark-spring",
         {{VLX_PARAM_EMBERON_BRIGHT, 0}, {VLX_PARAM_REVERB_AMOUNT, 100}}},
    };
    return list;
}

// The first hash is single precision with k = 0, the second double precision with k = 1. Names
// longer than 24 characters, such as "amp_ostrelDrovanplus/rhythm" with 27, are printed whole and
// push the hashes to the right.
void print(const std::string& name, const std::string& id, const std::vector<double>& in, const Settings& settings) {
    std::printf("%-24s %016llx %016llx\n", name.c_str(), (unsigned long long)fingerprint<float, 0>(id, in, settings),
                (unsigned long long)fingerprint<double, 1>(id, in, settings));
    // Finished lines stay in a redirected list even if a later module crashes.
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    // Both modes belong to the calling thread and must be set before any rendering: this one
    // zeroes denormal results, the next one denormal inputs.
    _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
    _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
    const char* only = argc > 1 ? argv[1] : nullptr;
    // The springs' impulses come from the source tree's data, so the reverbs run.
    g_sharedDirectory = VLX_SOURCE_DIR "/data";
    const std::vector<double> in = vlxmod::guitar(48000.0, 1.0);
    for (const MODULE_CORE_INFO& e : vlxmod::registry()) {
        const std::string id = e.moduleId;
        // The optional argument is a case-sensitive part of the module id: "ostrelLumen" picks the
        // amp_ and pre_ modules with all their variants, while "tremolo" picks nothing.
        if (!ours(id) || (only && id.find(only) == std::string::npos)) continue;
        // The defaults come first, then the module's variants in table order, so two lists line up
        // row by row.
        print(id, id, in, {});
        for (const Variant& v : variants())
            if (id == v.id) print(v.name, id, in, v.settings);
    }
    // The program does not compare hashes, and a hash of 0 does not change the exit code; the
    // lists have to be compared outside.
    return 0;
}
