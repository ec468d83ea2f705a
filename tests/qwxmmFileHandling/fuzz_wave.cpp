// Feeds arbitrary bytes to the wave reader as a RIFF and as a Wave64 file: every
// query and the whole chunk walk must end in a result, never a crash.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include <wx/log.h>

#include "tests/support/FuzzInput.h"
#include "qwxmmFileHandling/qwxmmFileHandling.h"

namespace {

// Formats every record (so the log paths run too) and drops it.
class DropLog : public wxLog {
protected:
    void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override {}
};

const std::string& scratchPath() {
    static const std::string path = vlxtest::fuzzScratchFolder("wave") + "/input.wav";
    return path;
}

void exercise(const wxString& name, int container) {
    {
        qwxmmFileHandling wave(name, container, false);
        wave.getWaveChannels();
        wave.getWaveSampleRate();
        wave.getWaveSamples();
        int frames = 0;
        delete[] wave.getWaveData(100000, frames, QWX_CHUNK_DATA);
        int encoding = 0;
        wxString text;
        wave.getEncoding(encoding, text);
    }
    {
        qwxmmFileHandling walk(name, container, false);
        char* payload = nullptr;
        int size = 0, index = 0;
        for (int i = 0; i < 64 && walk.ReadNextChunk(&payload, size, index); ++i) {
            walk.figureOutChunkId(nullptr);
            delete[] payload;
        }
        walk.FindChunkPosition(QWX_CHUNK_QWXE);
        walk.ValidateCurrentChunk();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        delete wxLog::SetActiveTarget(new DropLog);
        wxLog::SetLogLevel(~0ul);
        return true;
    }();
    (void)ready;

    const std::string& path = scratchPath();
    if (!vlxtest::writeFuzzInput(path, data, size)) return 0;

    const wxString name(path);
    exercise(name, QWX_CONTAINER_RIFF);
    exercise(name, QWX_CONTAINER_W64);
    std::remove(path.c_str());
    return 0;
}
