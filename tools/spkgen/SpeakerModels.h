// The project's speaker-model files "speakers/model_0.eq8" to "model_8.eq8": one
// documented response per speaker type, each feature of it one band of the
// file. README.md documents the responses.
#pragma once

#include <string>
#include <vector>

#include "qwxModeling/speaker_model.h"

namespace spkgen {

// One band: a filter type of GENFILTER_SET (1 peak, 4 low pass, 5 high pass), its
// frequency, band gain and Q, and what it stands for in the response.
struct Band {
    int type;
    float hz;
    float db;
    float q;
    const char* stands;
};

struct SpeakerType {
    int number;        // file number; 0 is the page's "None"
    const char* name;  // as the README lists it
    std::vector<Band> bands;  // at most 8; missing bands are off
};

const std::vector<SpeakerType>& speakerTypes();

// The file image of a type: current layout, every used band on and second order.
SPEAKER_MODEL_FILE speakerFile(const SpeakerType& type);

// "speakers/model_<n>.eq8"
std::string speakerFileName(int number);

}  // namespace spkgen
