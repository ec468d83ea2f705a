/*
 * Holds the table of speaker responses and turns an entry into the file image that the tool's main
 * function writes to disk. Each numbered entry is built from a few frequencies, gains and Qs,
 * which expand into eight filter bands ordered from low to high. The main loop takes each entry in
 * turn, asks for its path and its image, and writes the image's bytes unchanged.
 */
#include "SpeakerModels.h"

#include <cstdio>

namespace spkgen {

namespace {
// The roles of the eight bands, the same in every type.
const char* const kLow = "low-end roll-off below the cone's resonance";
const char* const kRes = "the cone's resonance in the cabinet";
const char* const kLowMid = "low-mid body";
const char* const kMid = "midrange";
const char* const kPresence = "presence peak";
const char* const kBreakup = "cone break-up peak";
const char* const kTop = "roll-off above break-up";
const char* const kTop2 = "steeper roll-off further up";

// The pass filters get 0 dB, since only the peaks carry a gain. The last band is derived from top:
// 5000 Hz gives a second low pass at 7000 Hz, so the two together fall more steeply.
SpeakerType type(int number, const char* name, float low, float lowQ, float res, float resDb, float resQ,
                 float lowMid, float lowMidDb, float mid, float midDb, float presence, float presenceDb,
                 float presenceQ, float breakup, float breakupDb, float breakupQ, float top) {
    return {number,
            name,
            {{5, low, 0, lowQ, kLow},
             {1, res, resDb, resQ, kRes},
             {1, lowMid, lowMidDb, 0.9f, kLowMid},
             {1, mid, midDb, 1.1f, kMid},
             {1, presence, presenceDb, presenceQ, kPresence},
             {1, breakup, breakupDb, breakupQ, kBreakup},
             {4, top, 0, 0.9f, kTop},
             {4, top * 1.4f, 0, 0.6f, kTop2}}};
}
}  // namespace

const std::vector<SpeakerType>& speakerTypes() {
    // Built once, on the first call, so the returned reference stays valid afterwards.
    static const std::vector<SpeakerType> all = {
        {0, "None", {}},
        type(1, "Early ceramic 25 W, 12 in.", 75, 0.9f, 105, 3, 1.6f, 400, -1.5f, 1200, 2, 2500, 4, 2.5f, 3800, 5,
             4, 5000),
        type(2, "British ceramic 30 W, 12 in.", 80, 0.8f, 100, 3.5f, 1.8f, 500, -2, 1500, 1, 2600, 5, 2.2f, 4100, 6,
             4, 5800),
        type(3, "Alnico 15 W, 12 in.", 70, 0.8f, 90, 4, 1.5f, 300, 1, 1000, 1.5f, 2200, 3, 2, 3400, 4.5f, 3.5f,
             4600),
        type(4, "Heavy ceramic 75 W, 12 in.", 85, 0.9f, 110, 3, 1.7f, 600, -3, 1400, -1, 3000, 4, 2, 4500, 5, 3.5f,
             6000),
        type(5, "Clean ceramic 100 W, 12 in.", 70, 0.8f, 95, 2.5f, 1.5f, 450, -1, 1800, 1, 3200, 3, 2, 5200, 5, 3,
             6800),
        type(6, "Open ceramic 10 in.", 110, 0.8f, 140, 3, 1.6f, 500, 1, 1600, 2, 2800, 4, 2.4f, 4300, 5, 3.5f, 5600),
        type(7, "Jazz 15 in.", 55, 0.8f, 70, 4, 1.4f, 250, 1.5f, 900, -1, 1800, 2, 2, 2800, 4, 3, 3600),
        type(8, "Neodymium 12 in.", 90, 0.9f, 115, 2.5f, 1.8f, 700, -2.5f, 1900, 1.5f, 3100, 6, 2.5f, 4700, 6, 4,
             6200),
    };
    return all;
}

SPEAKER_MODEL_FILE speakerFile(const SpeakerType& t) {
    SPEAKER_MODEL_FILE f;
    f.head[0] = 2006;
    f.head[1] = 2006;
    // Entry 0 has no bands, so the loop body never runs for it. Bands past the eighth would be
    // dropped silently.
    for (size_t i = 0; i < t.bands.size() && i < 8; ++i) {
        const Band& b = t.bands[i];
        f.bandOn[i] = true;
        f.bandSecondOrder[i] = true;
        f.band[i].freq = b.hz;
        f.band[i].dB = b.db;
        f.band[i].Q = b.q;
        // The band's own gain goes into dB above; this separate field stays at zero.
        f.band[i].gainDB = 0.0f;
        f.band[i].type = b.type;
    }
    return f;
}

std::string speakerFileName(int number) {
    // Even the longest int needs only 31 bytes here, including the terminator.
    char name[64];
    std::snprintf(name, sizeof name, "speakers/model_%d.eq8", number);
    return name;
}

}  // namespace spkgen
