// The wooden box around the speaker: five short reflections whose delays follow
// the cabinet's height, width and depth, and a broad resonance at the first
// standing wave along each of them. Sound travels at 330 m/s here.
#pragma once

#include <cstring>
#include <type_traits>

#include "effects/qwxcDelayline.h"
#include "filters/qwxcGenfilter.h"
#include "qwxStorage/qwxRecordFields.h"

// The cabinet inside speaker-model presets; the cabinet and speaker pages edit it.
struct CABINETBOX_SET {
    float32le height;  // m
    float32le width;   // m
    float32le depth;   // m
    int32le speakerCount;
    int32le reserved[4];

    CABINETBOX_SET() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};
static_assert(sizeof(CABINETBOX_SET) == 32, "CABINETBOX_SET is 32 bytes");
static_assert(std::is_trivially_copyable<CABINETBOX_SET>::value, "CABINETBOX_SET is plain bytes");

// What the cabinet pages offer. A stored record is outside input: its sizes are
// held to this range before any delay length is computed from them.
inline constexpr float CABINETBOX_MIN_SIZE = 0.1f;  // m
inline constexpr float CABINETBOX_MAX_SIZE = 2.0f;  // m
// No delay line of the cabinet or the microphone stage is longer than this.
inline constexpr int CABINET_MAX_DELAY = 1 << 16;
inline constexpr float CABINET_SOUND_SPEED = 330.0f;  // m/s

// A stored dimension as the stages use it: sanitised, then within the pages' range.
float cabinetSize(float32le stored);
// The speaker counts the stages build are 1, 2 and 4. A stored count of 1 to 8
// is taken as the nearest of those (3 as 2, 5 to 8 as 4); a count below 1 or
// above 8 is refused and counts as one speaker (the owner logs it).
int cabinetSpeakerCount(int stored);
// A delay length in whole samples, within 0 and CABINET_MAX_DELAY.
int cabinetDelay(float samples);

template <typename T, int k>
class cabinetBox {
public:
    cabinetBox();
    virtual ~cabinetBox() {}
    cabinetBox(const cabinetBox&) = delete;
    cabinetBox& operator=(const cabinetBox&) = delete;

    // Rebuilds the reflections (silent) and retunes the filters; histories are kept.
    void setup(float rate, CABINETBOX_SET* set);

    inline T process(T x, int c) {
        qwxcDelayline<T, k>* line = reflections[c];
        const T r = line[0].inline_process(x) + line[1].inline_process(x) + line[2].inline_process(x) +
                    line[3].inline_process(x) + line[4].inline_process(x);
        const T h = highPass.inline_process_1st_denorm(r, c);
        const T l = lowPass.inline_process_1st_denorm(x, c);
        T y = l + (h * T(0.2)) * T(0.25);
        y = widthResonance.inline_process_2nd_denorm(y, c);
        y = heightResonance.inline_process_2nd_denorm(y, c);
        return depthResonance.inline_process_2nd_denorm(y, c);
    }

    // The five path lengths of a record at a rate (what setup builds).
    static void pathLengths(float rate, CABINETBOX_SET* set, int lengths[5]);

    qwxcDelayline<T, k> reflections[2][5];  // [channel][path]; length 0 passes the sample through
    qwxcGenfilter<T, k> lowPass;
    qwxcGenfilter<T, k> highPass;
    qwxcGenfilter<T, k> widthResonance;
    qwxcGenfilter<T, k> heightResonance;
    qwxcGenfilter<T, k> depthResonance;
};

extern template class cabinetBox<float, 0>;
extern template class cabinetBox<double, 1>;
