// Any bytes as a program chunk, read by an engine with a chain in place, which is
// then written again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "EngineRig.h"

namespace {

struct Scratch {
    std::unique_ptr<presettest::Folder> folder;
    std::unique_ptr<presettest::Wrapper> wrapper;
    std::unique_ptr<presettest::Engine<float, 0>> engine;
    Scratch() {
        wxInitialize();
        wxLog::EnableLogging(false);
        folder = std::make_unique<presettest::Folder>();
        wrapper = std::make_unique<presettest::Wrapper>();
        engine = std::make_unique<presettest::Engine<float, 0>>(wrapper.get());
        engine->postCtor(-1, -1);
    }
};

Scratch& scratch() {
    static Scratch s;
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Scratch& s = scratch();
    presettest::Engine<float, 0>& e = *s.engine;
    if (e.names().empty()) {
        e.insert("tst_tone");
        e.insert("utl_splitter_merge");
    }
    std::vector<unsigned char> bytes(data, data + size);
    e.setPreset(bytes.empty() ? nullptr : reinterpret_cast<char*>(bytes.data()), int(bytes.size()), false);
    if (e.getSkipProcessingCount() != 0) std::abort();
    char* chunk = nullptr;
    int length = 0;
    if (e.getPreset(&chunk, &length)) {
        // What the engine writes, it reads back to the same chain.
        const size_t before = e.names().size();
        if (!e.setPreset(chunk, length, false) || e.names().size() != before) std::abort();
        delete[] chunk;
    }
    return 0;
}
