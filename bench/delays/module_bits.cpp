// Prints a digest of the output bits of the effect, pedal, dynamics and cabinet modules
// (both engines, one and two channels, defaults and knobs moved, uneven blocks,
// a loud signal with silence and tiny tails), one line per case, so that a speed
// change can be checked bit for bit against the build before it: run both and
// diff the lines. Usage: module_bits [module id ...] (all listed ones by default).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "qwxFolders/qwxFolders.h"
#include "tests/Vorlance/ModuleHarness.h"

namespace {

const char* const kModules[] = {
    "delay",  "delay2",        "reverb_2",        "fx_02",        "fx_volume", "flanger",
    "chorus", "vibrato",       "fx_tremolo",      "stereo_delay", "reverb_3",  "fx_01",
    "fx_03",  "treblebooster", "compressor_tube", "compressor2",  "limiter",   "compressor_simple",
    "convolver", "speaker_01"};

// The cabinets read their impulse and speaker-model files from the source tree's
// data/ folder; the other modules keep the folders they had.
bool isCabinet(const std::string& id) { return id == "convolver" || id == "speaker_01"; }

// Knob settings tried after the defaults: id, value (ids a module does not own are refused).
const struct {
    int id;
    float value;
} kKnobs[] = {{140, 12.0f}, {141, 35.0f}, {142, 7.0f}, {143, 3.0f}, {144, 8.5f}, {145, 2.0f}, {146, 6.0f},
               // the cabinets: half rate, high resolution, bass, treble, both stresses hard
               {117, 1.0f}, {119, 1.0f}, {150, 6.0f}, {152, -5.0f}, {173, 9.0f}, {174, 10.0f}};
const int kCabinetKnobs = 7;  // the first of the cabinets' knobs

// The cabinets' break-up stage runs past both ends of its tables only on a signal
// this much louder, with both stresses hard.
const double kLoud = 40.0;

const int kSplits[] = {256, 1, 13, 64, 255, 2, 7, 100, 31};

struct Digest {
    uint64_t h = 1469598103934665603ull;
    void add(const void* p, size_t n) {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
};

// Loud plucks, then silence with a tiny tail, then the plucks again quietly.
std::vector<double> signal(double rate) {
    std::vector<double> g = vlxmod::guitar(rate, 1.5);
    std::vector<double> s(g);
    s.resize(g.size() + size_t(rate * 0.5), 0.0);
    for (size_t i = g.size(); i < g.size() + 64; ++i) s[i] = 1e-30 * double(i % 7);
    for (double v : g) s.push_back(v * 1e-3);
    return s;
}

template <typename T, int k>
uint64_t run(const char* id, int channels, int knob, bool& owned, double gain = 1.0) {
    vlxmod::Owner<T, k> owner(48000);
    std::unique_ptr<qwxcModuleCore<T, k>> m = vlxmod::create(owner, id);
    owned = false;
    if (!m) return 0;
    m->setCurrentProcessingChannels(channels);
    m->prepare();
    if (knob < 0) {
        owned = true;
    } else if (isCabinet(id)) {
        // The cabinets answer 0 to every id they apply; their switches take a bool.
        const int knobId = kKnobs[knob].id;
        if (knobId == 117 || knobId == 119)
            m->paramToCore(knobId, true);
        else
            m->paramToCore(knobId, kKnobs[knob].value);
        owned = true;
    } else {
        owned = m->paramToCore(kKnobs[knob].id, kKnobs[knob].value) != 0;
    }
    if (!owned) return 0;
    if (gain != 1.0) {
        m->paramToCore(173, 9.0f);
        m->paramToCore(174, 10.0f);
    }
    std::vector<double> x = signal(owner.rate());
    for (double& v : x) v *= gain;
    const int most = 1024;
    qwxSafeStorage<T> buffers[2];
    buffers[0].enlarge(most);
    buffers[1].enlarge(most);
    Digest d;
    size_t at = 0;
    for (int s = 0; at < x.size(); s = (s + 1) % int(sizeof kSplits / sizeof kSplits[0])) {
        const int n = int(std::min(size_t(kSplits[s]), x.size() - at));
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i) buffers[c].data()[i] = T(x[at + size_t(i)] * (c ? -0.7 : 1.0));
        m->processSamples(buffers, n, channels);
        for (int c = 0; c < channels; ++c) d.add(buffers[c].data(), sizeof(T) * size_t(n));
        at += size_t(n);
    }
    return d.h;
}

template <typename T, int k>
void report(const char* id) {
    const bool cabinet = isCabinet(id);
    const int knobs = cabinet ? int(sizeof kKnobs / sizeof kKnobs[0]) : kCabinetKnobs;
    for (int channels = 1; channels <= 2; ++channels) {
        for (int knob = -1; knob < knobs; ++knob) {
            if (cabinet && knob >= 0 && knob < kCabinetKnobs) continue;
            bool owned = false;
            const uint64_t h = run<T, k>(id, channels, knob, owned);
            if (!owned) continue;
            std::printf("%-18s %s ch%d knob%-4d %016llx\n", id, k ? "double" : "float ", channels,
                        knob < 0 ? 0 : kKnobs[knob].id, static_cast<unsigned long long>(h));
        }
        if (cabinet) {
            bool owned = false;
            const uint64_t h = run<T, k>(id, channels, -1, owned, kLoud);
            std::printf("%-18s %s ch%d loud     %016llx\n", id, k ? "double" : "float ", channels,
                        static_cast<unsigned long long>(h));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> ids;
    for (int i = 1; i < argc; ++i) ids.push_back(argv[i]);
    if (ids.empty())
        for (const char* id : kModules) ids.push_back(id);
    for (const std::string& id : ids) {
        if (!vlxmod::entry(id)) {
            std::printf("%-18s not registered\n", id.c_str());
            continue;
        }
        const wxString shared = g_sharedDirectory, resources = g_resourceDirectory;
        if (isCabinet(id)) g_sharedDirectory = g_resourceDirectory = wxString::FromUTF8(VLX_SOURCE_DIR "/data");
        report<float, 0>(id.c_str());
        report<double, 1>(id.c_str());
        g_sharedDirectory = shared;
        g_resourceDirectory = resources;
    }
    return 0;
}
