// Writes the speaker-model files of every documented speaker type into a data
// folder (speakers/ beneath it). Usage: spkgen <data folder>
#include <cstdio>
#include <string>

#include <sys/stat.h>

#include "SpeakerModels.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    ::mkdir((root + "/speakers").c_str(), 0755);
    int failed = 0;
    for (const spkgen::SpeakerType& t : spkgen::speakerTypes()) {
        const std::string path = root + "/" + spkgen::speakerFileName(t.number);
        const SPEAKER_MODEL_FILE image = spkgen::speakerFile(t);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        bool ok = f && std::fwrite(&image, sizeof image, 1, f) == 1;
        if (f && std::fclose(f) != 0) ok = false;
        if (!ok) {
            std::fprintf(stderr, "could not write %s\n", path.c_str());
            ++failed;
        } else {
            std::printf("%s  %s\n", path.c_str(), t.name);
        }
    }
    return failed ? 1 : 0;
}
