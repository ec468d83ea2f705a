// Small VST 2 plug-ins of our own for the host tests, one source built as several
// .so files; the variant is chosen by PLUG_* definitions.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/VstPluginInterface.h"

#ifndef PLUG_ID
// The tests compare ids with this value, which is 1365724721 in decimal. Like the defaults below
// it, the build can replace it for one variant.
#define PLUG_ID 0x51674e31
#endif
#ifndef PLUG_INPUTS
#define PLUG_INPUTS 2
#endif
#ifndef PLUG_OUTPUTS
#define PLUG_OUTPUTS 2
#endif
#ifndef PLUG_PRODUCT
#define PLUG_PRODUCT "Test Gain"
#endif
#ifndef PLUG_EFFECT
#define PLUG_EFFECT "Gain FX"
#endif
#ifndef PLUG_MIDI_ANSWER
// The answer to "receiveVstMidiEvent". In VST 2, -1 is a plain no, while 0 means that the plug-in
// does not know.
#define PLUG_MIDI_ANSWER (-1)
#endif

namespace {

// One instance of the plug-in. The AEffect given to the host lies inside it and its object field
// points back here, so both live and die together.
struct Plug {
    AEffect effect;
    audioMasterCallback host;
    float params[2] = {0.5f, 0.25f};
    // Holds both parameters as raw bytes, two floats of four. The host gets a pointer to it from
    // effGetChunk, so the memory stays the plug-in's and lasts until effClose.
    unsigned char chunk[8];
    long program = 0;
    long midiSeen = 0;
};

// The recorder's log: one line per call, appended to the file named by VLX_VSTREC.
void record(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Opens and closes the file for each line, so a line is on disk even if the plug-in crashes right
// after it, and lines from the helper process and from the host end up in one file. Without the
// variable nothing is recorded.
void record(const char* format, ...) {
    const char* path = std::getenv("VLX_VSTREC");
    if (!path) return;
    FILE* f = std::fopen(path, "a");
    if (!f) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(f, format, args);
    va_end(args);
    std::fputc('\n', f);
    std::fclose(f);
}

void recordTime(Plug* p, const char* when) {
    // The host answers with the address of its VstTimeInfo as an integer, or 0 if it has none.
    const VstIntPtr answer = p->host(&p->effect, audioMasterGetTime, 0, 0, nullptr, 0);
    if (!answer) {
        record("time %s none", when);
        return;
    }
    const VstTimeInfo* t = reinterpret_cast<const VstTimeInfo*>(answer);
    record("time %s flags=%x pos=%g rate=%g nanos=%g ppq=%g tempo=%g sig=%d/%d", when, t->flags, t->samplePos,
           t->sampleRate, t->nanoSeconds, t->ppqPos, t->tempo, t->timeSigNumerator, t->timeSigDenominator);
}

#ifdef PLUG_FDCHECK
// What the plug-in finds open in its process: its product name tells.
void describeFds(char* out) {
    // F_GETFD fails on a descriptor that is not open, so this asks without reading anything.
    const bool stdinOpen = fcntl(0, F_GETFD) != -1;
    int extra = 0;
    DIR* d = opendir("/proc/self/fd");
    while (struct dirent* e = d ? readdir(d) : nullptr) {
        const int fd = std::atoi(e->d_name);
        // The listing includes the descriptor that opendir itself uses; counting it would always
        // give one too many. The standard streams are left out as well.
        if (e->d_name[0] != '.' && fd > 2 && fd != dirfd(d)) ++extra;
    }
    if (d) closedir(d);
    std::sprintf(out, "stdin=%s fds=%d", stdinOpen ? "open" : "closed", extra);
}
#endif

void putText(void* ptr, const char* text) {
#ifdef PLUG_FDCHECK
    (void)text;
    describeFds(static_cast<char*>(ptr));
    return;
#endif
#ifdef PLUG_UNTERMINATED
    (void)text;
    // Fills 256 bytes and writes no terminator. The host's buffer must be at least that long, and
    // the host must end the text itself.
    std::memset(ptr, 'U', 256);
#else
    std::strcpy(static_cast<char*>(ptr), text);
#endif
}

VstIntPtr dispatcher(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    // All state is reached through object, so several instances can be open at once.
    Plug* p = static_cast<Plug*>(e->object);
    switch (opcode) {
        case effOpen:
            record("open");
#ifdef PLUG_CRASH
            // Raised after the log line, so the record still shows that the plug-in was opened.
            raise(SIGSEGV);
#endif
#ifdef PLUG_HANG
            for (;;) pause();
#endif
#ifdef PLUG_FORK
            // A process left behind, holding the helper's standard output.
            if (fork() == 0)
                for (;;) pause();
#endif
            recordTime(p, "open");
            return 0;
        case effClose:
            record("close");
            // The effect is part of p, so the host's AEffect pointer is dead once this returns.
            delete p;
            return 0;
        case effSetSampleRate: record("rate %g", opt); return 0;
        case effSetBlockSize: record("block %ld", static_cast<long>(value)); return 0;
        case effMainsChanged: record("mains %ld", static_cast<long>(value)); return 0;
        // In the PLUG_BADCHUNK variant the program also chooses which bad chunk effGetChunk
        // returns.
        case effSetProgram: record("program %ld", static_cast<long>(value)); p->program = value; return 0;
        case effGetProgramNameIndexed:
            // Valid indexes are 0 and 1, matching numPrograms. For others the 0 says there is no
            // name, and the buffer is left as it was.
            if (index < 0 || index > 1) return 0;
            std::strcpy(static_cast<char*>(ptr), index == 0 ? "First" : "Second");
            return 1;
        case effGetEffectName: putText(ptr, PLUG_EFFECT); return 1;
        case effGetProductString: putText(ptr, PLUG_PRODUCT); return 1;
        case effGetVendorString: putText(ptr, "Vorlance tests"); return 1;
        case effCanDo:
            if (ptr && std::strcmp(static_cast<const char*>(ptr), "receiveVstMidiEvent") == 0) return PLUG_MIDI_ANSWER;
            return 0;
        case effProcessEvents: {
            const VstEvents* ev = static_cast<const VstEvents*>(ptr);
            for (VstInt32 i = 0; i < ev->numEvents; ++i) {
                // Counts events, not calls: a call with three events adds three.
                ++p->midiSeen;
                const VstMidiEvent* m = reinterpret_cast<const VstMidiEvent*>(ev->events[i]);
                // The mask is needed because midiData is plain char: where that is signed, 0x90
                // would be widened to a negative int and print as ffffff90.
                record("midi n=%d type=%d size=%d flags=%d delta=%d data=%02x %02x %02x %02x", ev->numEvents,
                       m->type, m->byteSize, m->flags, m->deltaFrames, m->midiData[0] & 0xff, m->midiData[1] & 0xff,
                       m->midiData[2] & 0xff, m->midiData[3] & 0xff);
            }
            return 1;
        }
        case effGetChunk: {
#ifdef PLUG_BADCHUNK
            static unsigned char small[4];
            // Three answers no host can use: program 0 claims 1 GiB for a buffer of 4 bytes,
            // program 1 gives a negative size, and any other a null pointer with size 100.
            if (p->program == 0) {
                *static_cast<void**>(ptr) = small;
                return 1 << 30;
            }
            if (p->program == 1) {
                *static_cast<void**>(ptr) = small;
                return -5;
            }
            *static_cast<void**>(ptr) = nullptr;
            return 100;
#else
            // A snapshot: later parameter changes do not show in the chunk until the host asks
            // again.
            std::memcpy(p->chunk, p->params, sizeof p->params);
            *static_cast<void**>(ptr) = p->chunk;
            return sizeof p->chunk;
#endif
        }
        case effSetChunk:
            record("setchunk %ld", static_cast<long>(value));
            // Takes only a chunk of exactly 8 bytes; with another size the call is logged and the
            // parameters stay.
            if (value == sizeof p->chunk) std::memcpy(p->params, ptr, sizeof p->params);
            return 0;
        default:
            // Opcodes without a case are logged by number, so a test can also see calls it did not
            // expect.
            record("disp %d", opcode);
            return 0;
    }
}

void setParameter(AEffect* e, VstInt32 index, float value) {
    Plug* p = static_cast<Plug*>(e->object);
    record("setparam %d %g", index, value);
    // An index out of range is logged above but writes nothing.
    if (index >= 0 && index < 2) p->params[index] = value;
}

// Index 100 reports how many MIDI events arrived.
enum { kMidiSeenIndex = 100 };

float getParameter(AEffect* e, VstInt32 index) {
    Plug* p = static_cast<Plug*>(e->object);
    // A float holds whole numbers exactly up to 16777216, far more than the tests send. Index 100
    // lies outside numParams, so it hides no real parameter.
    if (index == kMidiSeenIndex) return static_cast<float>(p->midiSeen);
    return index >= 0 && index < 2 ? p->params[index] : 0.0f;
}

// Unused, and marked so, in the PLUG_NOPROC variant, which never hands it to the host.
[[maybe_unused]] void processReplacing(AEffect* e, float** in, float** out, VstInt32 frames) {
    [[maybe_unused]] Plug* p = static_cast<Plug*>(e->object);
#ifdef PLUG_RECORD_TIME
    recordTime(p, "block");
#endif
    record("process frames=%d", frames);
#if !defined(PLUG_MIXER) && !defined(PLUG_SPLITTER)
    // The default parameter of 0.5 gives a gain of 1, so an untouched plug-in passes sound through
    // unchanged.
    const float gain = 2.0f * p->params[0];
#endif
    for (VstInt32 i = 0; i < frames; ++i) {
#if defined(PLUG_MIXER)
        // Outputs written in order, each from the inputs: shared buffers would show.
        out[0][i] = in[0][i] + in[1][i] + in[2][i];
        // With inputs 1, 2 and 3 the outputs are 6 and -1. If out[0] shared its buffer with in[0],
        // this line would read the 6 just written and give 4.
        out[1][i] = in[0][i] - in[1][i];
        out[2][i] = 1.0f;
#elif defined(PLUG_SPLITTER)
        out[0][i] = in[0][i];
        out[1][i] = -in[0][i];
#else
        // Outputs beyond the last input repeat input 0, so a plug-in with one input and two
        // outputs plays it on both.
        for (int c = 0; c < PLUG_OUTPUTS; ++c) out[c][i] = gain * in[c < PLUG_INPUTS ? c : 0][i];
#endif
    }
}

[[maybe_unused]] AEffect* makeEffect(audioMasterCallback host) {
    // No effect exists yet, so the host is asked with null. A missing callback or version 0 makes
    // the plug-in refuse to load.
    if (!host || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0) == 0) return nullptr;
#ifdef PLUG_NULL_EFFECT
    return nullptr;
#endif
#ifdef PLUG_BADMAGIC
    // A host never closes an effect of the wrong magic: nothing of it is on the heap.
    static Plug kept;
    Plug* p = &kept;
#else
    Plug* p = new Plug;
#endif
    // Clears the AEffect only; the parameters and counters keep the values their initialisers gave
    // them.
    std::memset(&p->effect, 0, sizeof p->effect);
    p->host = host;
    AEffect& e = p->effect;
#ifdef PLUG_BADMAGIC
    e.magic = 0x12345678;
#else
    e.magic = kEffectMagic;
#endif
    e.dispatcher = dispatcher;
    e.setParameter = setParameter;
    e.getParameter = getParameter;
#ifndef PLUG_NOPROC
    // Without this line the pointer stays null from the memset while the flags below still promise
    // the function.
    e.processReplacing = processReplacing;
#endif
    e.numPrograms = 2;
    e.numParams = 2;
    e.numInputs = PLUG_INPUTS;
    e.numOutputs = PLUG_OUTPUTS;
    e.flags = effFlagsCanReplacing | effFlagsProgramChunks;
    e.uniqueID = PLUG_ID;
    e.version = 1;
    // Must be set before the effect is returned, since every callback finds its instance through
    // it.
    e.object = p;
    return &e;
}

}  // namespace

#if defined(PLUG_ENTRY_MACHO) || defined(PLUG_ENTRY_BOTH)
extern "C" __attribute__((visibility("default"))) AEffect* main_macho(audioMasterCallback host) {
#ifdef PLUG_ENTRY_BOTH
    // Entered here, the plug-in reports another id.
    AEffect* e = makeEffect(host);
    // The changed id tells a test which of the two entry points the host called. makeEffect may
    // return null, hence the check.
    if (e) e->uniqueID = 0x4d61636f;
    return e;
#else
    return makeEffect(host);
#endif
}
#endif

#if defined(PLUG_ENTRY_MAIN)
// Exported as "main"; the name cannot be spelt as a C++ function.
extern "C" __attribute__((visibility("default"))) AEffect* plugMainOnly(audioMasterCallback host) __asm__("main");
extern "C" AEffect* plugMainOnly(audioMasterCallback host) { return makeEffect(host); }
#endif

#if !defined(PLUG_ENTRY_MACHO) && !defined(PLUG_ENTRY_MAIN) && !defined(PLUG_NO_ENTRY)
// Also built for PLUG_ENTRY_BOTH, which is not in the condition, so that variant exports both
// names.
extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host) {
    return makeEffect(host);
}
#endif

#ifdef PLUG_NO_ENTRY
// Gives the library something to export, so it loads normally and only the search for an entry
// point fails.
extern "C" __attribute__((visibility("default"))) int notAPlugin() { return 1; }
#endif
