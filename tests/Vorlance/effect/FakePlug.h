// A VST 2 plug-in living in the test process: the vsthost tests put its AEffect
// straight into the module's host, answer its calls from plain members and
// record what the host asked.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "platform/VstPluginInterface.h"
#include "qwxVSThost/qwxVSThost.h"

namespace vsttest {

// Stands in for a loaded effect: the embedded AEffect carries static callbacks, and its object
// pointer leads all of them but process back to the FakePlug whose members hold the answers and
// the record. A test fills chunk, params or programs, calls plugInto, lets the host talk to the
// plug-in, and checks what was recorded; pullOut ends the stay. Since effect.object, and the
// host's pointer after plugInto, are addresses inside this instance, it must not be copied or
// moved and must outlive its time in the host.
struct FakePlug {
    AEffect effect;
    std::vector<unsigned char> chunk;   // effGetChunk's answer; empty: no chunk
    std::vector<unsigned char> gotChunk;  // the last effSetChunk
    int setChunkCalls = 0;
    std::vector<float> params;
    std::vector<std::pair<int, float>> setParams;
    std::vector<std::string> programs;
    int program = -1;
    int programNameAsks = 0;
    float rate = 0;
    int block = 0;
    std::vector<int> opcodes;
    ERect rect{0, 0, 300, 400};
    bool giveRect = true;
    uintptr_t editorParent = 0;

    explicit FakePlug(int32_t id = 0x46616b65, int paramCount = 0) {
        std::memset(&effect, 0, sizeof effect);
        effect.magic = kEffectMagic;
        effect.dispatcher = &dispatch;
        effect.setParameter = &setParameter;
        effect.getParameter = &getParameter;
        effect.processReplacing = &process;
        effect.numInputs = 2;
        effect.numOutputs = 2;
        effect.uniqueID = id;
        effect.object = this;
        effect.flags = effFlagsCanReplacing;
        params.assign(size_t(paramCount), 0.25f);
        effect.numParams = paramCount;
    }
    // Puts the plug-in into a host as if it had been loaded from a file.
    void plugInto(qwxVSThost& host, const char* name = "Fake Plug") {
        // Setting the pointer directly dispatches nothing, so opcodes gains no entry from this
        // step.
        host.effect = &effect;
        host.pluginName = name;
        effect.resvd1 = reinterpret_cast<VstIntPtr>(&host);
    }
    // Takes it out again, so the host's unloading never calls into a dead object.
    static void pullOut(qwxVSThost& host) {
        // Must come first: whatever closing the editor asks of the plug-in still finds the effect
        // in place.
        host.closeGUI();
        host.effect = nullptr;
    }
    int count(int opcode) const {
        int n = 0;
        for (int o : opcodes) n += o == opcode;
        return n;
    }

    static FakePlug& of(AEffect* e) { return *static_cast<FakePlug*>(e->object); }
    // strncpy pads with zeros up to 63 bytes, so the buffer needs that much room even for "dB".
    static void text(void* ptr, const std::string& s) { std::strncpy(static_cast<char*>(ptr), s.c_str(), 63); }

    static VstIntPtr dispatch(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
        FakePlug& p = of(e);
        // Recorded before the switch, so opcodes that fall to the default are counted too.
        p.opcodes.push_back(opcode);
        switch (opcode) {
            case effSetSampleRate: p.rate = opt; return 0;
            case effSetBlockSize: p.block = int(value); return 0;
            // Hands out a pointer into chunk itself, so resizing chunk afterwards invalidates what
            // the host was given. When chunk is empty, *ptr stays untouched.
            case effGetChunk:
                if (p.chunk.empty()) return 0;
                *static_cast<void**>(ptr) = p.chunk.data();
                return VstIntPtr(p.chunk.size());
            case effSetChunk:
                ++p.setChunkCalls;
                p.gotChunk.assign(static_cast<unsigned char*>(ptr), static_cast<unsigned char*>(ptr) + value);
                return 0;
            case effSetProgram: p.program = int(value); return 0;
            case effGetProgramNameIndexed:
                // Counted before the range check, so requests past the last program show up as
                // well.
                ++p.programNameAsks;
                if (index < 0 || size_t(index) >= p.programs.size()) return 0;
                text(ptr, p.programs[size_t(index)]);
                return 1;
            case effGetParamLabel: text(ptr, "dB"); return 0;
            case effGetParamName: text(ptr, "Param " + std::to_string(index)); return 0;
            case effGetParamDisplay: {
                const float v = index >= 0 && size_t(index) < p.params.size() ? p.params[size_t(index)] : 0;
                // The cast cuts the fraction: an untouched parameter at 0.25 reads "25%", and
                // 0.999 would read "99%".
                text(ptr, std::to_string(int(v * 100)) + "%");
                return 0;
            }
            case effEditGetRect:
                *static_cast<ERect**>(ptr) = p.giveRect ? &p.rect : nullptr;
                return p.giveRect;
            case effEditOpen: p.editorParent = reinterpret_cast<uintptr_t>(ptr); return 1;
            default: return 0;
        }
    }
    static void setParameter(AEffect* e, VstInt32 index, float v) {
        FakePlug& p = of(e);
        // An index out of range is still recorded here, though it changes nothing in params.
        p.setParams.emplace_back(index, v);
        if (index >= 0 && size_t(index) < p.params.size()) p.params[size_t(index)] = v;
    }
    static float getParameter(AEffect* e, VstInt32 index) {
        FakePlug& p = of(e);
        return index >= 0 && size_t(index) < p.params.size() ? p.params[size_t(index)] : 0.0f;
    }
    // Passes the signal through.
    static void process(AEffect*, float** in, float** out, VstInt32 n) {
        // Expects two channels on both sides. Buffers processed in place are skipped, because
        // memcpy must not be given overlapping memory.
        for (int c = 0; c < 2; ++c)
            if (in[c] != out[c]) std::memcpy(out[c], in[c], size_t(n) * sizeof(float));
    }
};

}  // namespace vsttest
