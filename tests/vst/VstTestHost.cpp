/*
 * Plays the host for a VST 2 plug-in: loads its library once, creates effects through a named
 * entry point, drives them through their dispatcher and logs what they ask of the host. The
 * answers and the log sit in one object shared by all effects, so tests set and read them through
 * host(). An effect is constructed, started, fed with MIDI and audio, then closed, by hand or by
 * its destructor. The remaining functions make test signals, measure levels and handle files.
 */
#include "VstTestHost.h"

#include <dlfcn.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace vsttest {

// Returns copies in the order the calls came, so later callbacks do not disturb the result.
std::vector<HostCall> HostAnswers::callsOf(VstInt32 opcode) const {
    std::vector<HostCall> out;
    for (const HostCall& c : calls)
        if (c.opcode == opcode) out.push_back(c);
    return out;
}

HostAnswers& host() {
    // The callback is a plain function with no context argument of its own, so it finds its state
    // here.
    static HostAnswers answers;
    return answers;
}

namespace {

VstIntPtr copyText(void* ptr, const std::string& text) {
    if (!ptr) return 0;
    // Hosts fill at most 64 characters and the zero.
    const size_t n = std::min<size_t>(text.size(), 64);
    // Writes up to 65 bytes, which the plug-in's buffer must hold; a text of 70 characters arrives
    // as its first 64.
    std::memcpy(ptr, text.data(), n);
    static_cast<char*>(ptr)[n] = 0;
    return 1;
}

}  // namespace

VstIntPtr hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    HostAnswers& h = host();
    // Logged before the answer is chosen, so requests that merely get 0 show up too. The ptr
    // argument is not kept.
    h.calls.push_back({effect, opcode, index, value, opt});
    switch (opcode) {
        case audioMasterVersion: return h.version;
        case audioMasterGetSampleRate: return h.sampleRate;
        case audioMasterGetBlockSize: return 512;
        case audioMasterWantMidi: return 1;
        case audioMasterGetProductString: return copyText(ptr, h.product);
        case audioMasterGetVendorString: return copyText(ptr, h.vendor);
        case audioMasterGetVendorVersion: return 7;
        case audioMasterAutomate:
        case audioMasterBeginEdit:
        case audioMasterEndEdit: return 1;
        default: return 0;
    }
}

Bundle::Bundle() {
    // RTLD_NOW makes an unresolved function fail here, with a message, rather than at its first
    // call in the middle of a test.
    handle = dlopen(VLX_VST_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    if (!handle) error = dlerror();
}

Bundle& Bundle::get() {
    static Bundle bundle;
    return bundle;
}

VstPluginMainProc Bundle::entry(const char* name) const {
    // Null stands for a library that did not load as well as for a name it does not export.
    return handle ? reinterpret_cast<VstPluginMainProc>(dlsym(handle, name)) : nullptr;
}

Effect::Effect(const char* entryName) {
    VstPluginMainProc main = Bundle::get().entry(entryName);
    // The plug-in may call back while its entry point runs, so answers it should see must be set
    // before the effect is constructed.
    if (main) effect = main(&hostCallback);
}

Effect::~Effect() {
    close();
}

void Effect::close() {
    if (!effect) return;
    // Processing is switched off before effClose, after which the plug-in may have freed the
    // effect. Clearing the pointer makes a second close do nothing and later dispatches return 0.
    dispatch(effMainsChanged, 0, 0);
    dispatch(effClose);
    effect = nullptr;
}

VstIntPtr Effect::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    return effect ? effect->dispatcher(effect, opcode, index, value, ptr, opt) : 0;
}

void Effect::start(float rate, int block) {
    // Opens first, then sets rate and block size while processing is still off, and switches it on
    // last. Blocks passed to process later should not exceed the size announced here.
    dispatch(effOpen);
    dispatch(effSetSampleRate, 0, 0, nullptr, rate);
    dispatch(effSetBlockSize, 0, block);
    dispatch(effMainsChanged, 0, 1);
}

std::string Effect::text(VstInt32 opcode, VstInt32 index) {
    // Guard bytes past the largest limit show an overrun.
    char buffer[256];
    // A reply without its ending zero runs on into the filler: three such letters come back as 255
    // characters. The zero in the last byte bounds the read.
    std::memset(buffer, 'X', sizeof buffer);
    buffer[sizeof buffer - 1] = 0;
    dispatch(opcode, index, 0, buffer);
    return std::string(buffer, strnlen(buffer, sizeof buffer));
}

std::vector<unsigned char> Effect::chunk(bool bank) {
    void* data = nullptr;
    // Index 0 asks for the whole bank and 1 for the current program. The memory stays the
    // plug-in's, so the bytes are copied out at once.
    const VstIntPtr size = dispatch(effGetChunk, bank ? 0 : 1, 0, &data);
    if (!data || size <= 0) return {};
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    return std::vector<unsigned char>(bytes, bytes + size);
}

void Effect::setChunk(const std::vector<unsigned char>& bytes) {
    // The dispatcher takes a writable pointer, so the plug-in gets a copy and the caller's bytes
    // stay as they are. The chunk is sent as a single program, index 1.
    std::vector<unsigned char> copy(bytes);
    dispatch(effSetChunk, 1, VstIntPtr(copy.size()), copy.empty() ? nullptr : copy.data());
}

void Effect::sendMidi(unsigned char status, unsigned char data1, unsigned char data2, VstInt32 byteSize) {
    VstMidiEvent midi;
    std::memset(&midi, 0, sizeof midi);
    midi.type = kVstMidiType;
    midi.byteSize = byteSize;
    midi.midiData[0] = char(status);
    midi.midiData[1] = char(data1);
    midi.midiData[2] = char(data2);
    VstEvents events;
    std::memset(&events, 0, sizeof events);
    events.numEvents = 1;
    // A MIDI event starts with the same fields as the general one, and its type tells the plug-in
    // which it is. Both structures live on this stack, so the plug-in must copy what it needs
    // during the call.
    events.events[0] = reinterpret_cast<VstEvent*>(&midi);
    dispatch(effProcessEvents, 0, 0, &events);
}

void Effect::process(const std::vector<float>& left, const std::vector<float>& right, std::vector<float>& outLeft,
                     std::vector<float>& outRight, int block) {
    const size_t frames = left.size();
    outLeft.assign(frames, 0.0f);
    outRight.assign(frames, 0.0f);
    const size_t n0 = size_t(block);
    std::vector<float> inL(n0), inR(n0), oL(n0), oR(n0);
    // Feeds the signal in blocks, the last one perhaps shorter: 1000 frames at block 512 run as
    // 512 and 488. The block must be positive, and right at least as long as left.
    for (size_t at = 0; at < frames; at += size_t(block)) {
        const int n = int(std::min(frames - at, size_t(block)));
        std::copy(left.begin() + long(at), left.begin() + long(at) + n, inL.begin());
        std::copy(right.begin() + long(at), right.begin() + long(at) + n, inR.begin());
        float* ins[2] = {inL.data(), inR.data()};
        float* outs[2] = {oL.data(), oR.data()};
        // Called directly, without the null check that dispatch has, so the effect must be loaded
        // and not yet closed.
        effect->processReplacing(effect, ins, outs, n);
        std::copy(oL.begin(), oL.begin() + n, outLeft.begin() + long(at));
        std::copy(oR.begin(), oR.begin() + n, outRight.begin() + long(at));
    }
}

std::vector<float> sine(double frequency, double amplitude, double rate, int frames) {
    std::vector<float> x(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) x[size_t(i)] = float(amplitude * std::sin(2 * M_PI * frequency * i / rate));
    return x;
}

// Covers from up to but not including to, and needs at least one sample. A full-scale sine reads
// about -3 dB; silence is held at -240 dB.
double rmsDb(const std::vector<float>& x, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(x[i]) * double(x[i]);
    const double rms = std::sqrt(sum / double(to - from));
    return 20 * std::log10(std::max(rms, 1e-12));
}

// Correlates the span with a cosine and a sine, so the tone's phase does not matter. The factor 2
// restores the peak amplitude: a sine of 0.5 over whole periods reads about -6 dB. Over a broken
// period the reading shifts a little, and other tones leak in.
double toneDb(const std::vector<float>& x, double frequency, double rate, size_t from, size_t to) {
    const double w = 2 * M_PI * frequency / rate;
    double re = 0, im = 0;
    for (size_t i = from; i < to; ++i) {
        re += double(x[i]) * std::cos(w * double(i));
        im -= double(x[i]) * std::sin(w * double(i));
    }
    const double amplitude = 2 * std::hypot(re, im) / double(to - from);
    return 20 * std::log10(std::max(amplitude, 1e-12));
}

// A missing file reads as empty, just like a file of no bytes.
std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string fixture(const std::string& name) {
    return std::string(VLX_FIXTURES_DIR) + "/" + name;
}

std::string sharedDir() {
    const char* dir = std::getenv("VORLANCE_SHARED_DIR");
    // An unset variable becomes an empty string, since a std::string cannot be built from null.
    return dir ? dir : "";
}

bool writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return bool(out);
}

}  // namespace vsttest
