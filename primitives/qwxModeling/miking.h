// Microphones in front of the cabinet: per output channel one delay path per
// speaker, weighted by the inverse of its length, then the microphone model's
// sections and a treble shelf that deepens off the cone's centre. The two
// channels listen through two microphones 0.22 m apart.
#pragma once

#include <cstring>
#include <type_traits>

#include "effects/qwxcDelayline.h"
#include "filters/qwxcGenfilter.h"
#include "qwxModeling/cabinetBox.h"
#include "qwxStorage/qwxRecordFields.h"

// The microphone placement inside speaker-model presets.
struct MIKING_SET {
    float32le distance;    // m from the plane of the speakers
    float32le coneOffset;  // 0 at the cone's centre, 1 at its edge
    float32le angle;       // direction of the offset, radians; 0 along the width
    int32le micOn;         // 0: off, the stage passes its input
    int32le micModel;      // 0 .. MIKING_MODEL_COUNT - 1
    int32le reserved[4];

    MIKING_SET() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};
static_assert(sizeof(MIKING_SET) == 36, "MIKING_SET is 36 bytes");
static_assert(std::is_trivially_copyable<MIKING_SET>::value, "MIKING_SET is plain bytes");

enum { MIKING_MODEL_COUNT = 20 };

// What the microphone page offers; stored values are held to it before use.
inline constexpr float MIKING_MIN_DISTANCE = 0.01f;  // m
inline constexpr float MIKING_MAX_DISTANCE = 5.0f;
inline constexpr float MIKING_MAX_ANGLE = 6.28f;  // radians

// One section of a microphone model: the filter type (1 peak, 2 low shelf,
// 3 high shelf, 5 high pass), frequency, Q and band gain.
struct MIKING_STAGE {
    int type;
    float freq;
    float q;
    float dB;
};
struct MIKING_MODEL {
    const char* name;  // as the microphone page lists it
    int stageCount;
    MIKING_STAGE stages[3];
};
extern const MIKING_MODEL mikingModels[MIKING_MODEL_COUNT];

template <typename T, int k>
class miking {
public:
    miking() {}
    virtual ~miking() {}
    miking(const miking&) = delete;
    miking& operator=(const miking&) = delete;

    // Rebuilds the paths (silent) and retunes the sections from the two records,
    // which it reads and does not change. A model outside the list is refused:
    // the sections keep what the last set-up gave them.
    void setup(float sampleRate, MIKING_SET* mic, CABINETBOX_SET* cabinet);

    inline float process(float x, int c) {
        if (micOff) return x;
        float sum = 0.0f;
        for (int j = 0; j < speakerCount; ++j)
            sum = float(T(sum) + paths[j][c].inline_process(T(x)) * T(pathGain[j][c]));
        for (int s = 0; s < stageCount; ++s) sum = float(stages[s][c].inline_process_2nd_denorm(T(sum), c));
        return float(coneShelf.inline_process_1st_denorm(T(sum), c));
    }

    // Nothing passes through a path before the first set-up.
    int speakerCount = 0;
    qwxcDelayline<T, k> paths[8][2];  // [speaker][channel]
    float pathGain[8][2] = {};
    bool micOff = true;
    int stageCount = 0;
    qwxcGenfilter<T, k> stages[4][2];  // [stage][channel]; each section serves one channel
    qwxcGenfilter<T, k> coneShelf;
};

extern template class miking<float, 0>;
extern template class miking<double, 1>;
