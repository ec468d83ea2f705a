// A speaker-model file is outside bytes: whatever it holds, loading it never
// crashes, and the model it sets up puts out finite samples.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include <sys/stat.h>

#include "qwxFolders/qwxFolders.h"
#include "qwxModeling/speaker_model.h"
#include "tests/support/TempFolder.h"

namespace {

// One scratch resource folder for the whole run.
const std::string& folder() {
    static const std::string path = [] {
        const std::string root = vlxtest::makeTempFolder("vlx-fuzz-speaker");
        if (root.empty()) std::abort();
        ::mkdir((root + "/speakers").c_str(), 0755);
        static const std::string removal = "rm -rf '" + root + "'";
        std::atexit([] { (void)!std::system(removal.c_str()); });
        return root;
    }();
    return path;
}

template <typename T, int k>
void run(float rate) {
    speaker_model<T, k> m;
    m.loadSpeakerModelFromDisk(rate, 1, false);
    CABINETBOX_SET cab;
    cab.height = 0.55f;
    cab.width = 0.4f;
    cab.depth = 0.22f;
    cab.speakerCount = 2;
    MIKING_SET mic;
    mic.distance = 0.15f;
    mic.micOn = 1;
    mic.micModel = 1;
    SPEAKER_DIST_SET dist;
    dist.stressA = 1.2f;
    dist.stressB = 2.4f;
    m.box.setup(rate, &cab);
    m.mic.setup(rate, &mic, &cab);
    m.dist.setupA(T(rate), &dist);
    m.dist.setupB(T(rate), &dist);
    for (int n = 0; n < 512; ++n) {
        const float y = m.process(0.05f * float(std::sin(0.07 * n)), n & 1);
        if (!std::isfinite(y)) std::abort();
    }
}

// The input as the file of speaker model 1 (each load may rewrite an older layout).
void put(const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen((folder() + "/speakers/model_1.eq8").c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_resourceDirectory = wxString::FromUTF8(folder().c_str());
    put(data, size);
    run<float, 0>(44100);
    put(data, size);
    run<double, 1>(192000);
    return 0;
}
