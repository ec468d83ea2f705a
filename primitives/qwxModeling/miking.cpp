/*
 * Prepares the simulated pair of microphones: the set-up turns the placement and cabinet records
 * into one delay length and one gain per speaker and channel, then loads a row of the model table
 * into the filter sections. The header's sample loop sums the delayed paths, runs the sections in
 * table order and ends with the treble shelf, using the state written here. Until a set-up has
 * switched the microphone on, that loop returns its input.
 */
#include "qwxModeling/miking.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int PK = GENFILTER_EQ, LS = GENFILTER_LS, HS = GENFILTER_HS, HP = GENFILTER_HP;

float within(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
}  // namespace

// The micModel value in a preset indexes this table, so moving a row changes what stored presets
// select. The number after the name must match the sections filled in, at most three.
const MIKING_MODEL mikingModels[MIKING_MODEL_COUNT] = {
    {"SX57", 2, {{HP, 150, 1.0f, 0}, {PK, 6300, 0.7f, 6}}},
    {"MDX421 U", 2, {{HS, 2300, 1.0f, 3}, {HP, 140, 1.3f, 0}}},
    {"MDX441 Normal", 2, {{PK, 7100, 0.4f, 10}, {HP, 75, 0.8f, 0}}},
    {"MDX441 6dB Bass cut", 3, {{PK, 7100, 0.4f, 10}, {HP, 75, 0.8f, 0}, {LS, 190, 1.0f, -6}}},
    {"MDX441 9dB Bass cut", 3, {{PK, 7100, 0.4f, 10}, {HP, 75, 0.8f, 0}, {LS, 190, 1.0f, -9}}},
    {"MDX441 12dB Bass cut", 3, {{PK, 7100, 0.4f, 10}, {HP, 75, 0.8f, 0}, {LS, 190, 1.0f, -12}}},
    {"MDX441 18dB Bass cut", 3, {{PK, 7100, 0.4f, 10}, {HP, 75, 0.8f, 0}, {LS, 190, 1.0f, -18}}},
    {"UX87 Omni", 2, {{PK, 9000, 0.5f, 9}, {HP, 49, 0.7f, 0}}},
    {"UX87 Cardioid", 2, {{PK, 9000, 0.5f, 3}, {HP, 72, 0.7f, 0}}},
    {"UX87 Figure 8", 2, {{PK, 6000, 0.5f, 3}, {HP, 127, 0.8f, 0}}},
    {"UX87 Omni Bass cut", 2, {{PK, 9000, 0.5f, 9}, {HP, 49, 0.1f, 0}}},
    {"UX87 Cardioid Bass cut", 2, {{PK, 9000, 0.5f, 3}, {HP, 72, 0.1f, 0}}},
    {"UX87 Figure 8 Bass cut", 2, {{PK, 6000, 0.5f, 3}, {HP, 127, 0.2f, 0}}},
    {"KMX84", 1, {{HP, 10, 0.1f, 0}}},
    {"X414 Omni", 1, {{PK, 6300, 0.4f, 5}}},
    {"X414 Cardioid", 2, {{PK, 6300, 0.4f, 9}, {PK, 2000, 2.0f, -3}}},
    {"X414 Omni 75 Hz cut", 2, {{PK, 6300, 0.4f, 5}, {HP, 75, 0.7f, 0}}},
    {"X414 Cardioid 75 Hz cut", 3, {{PK, 6300, 0.4f, 9}, {PK, 2000, 2.0f, -3}, {HP, 75, 0.7f, 0}}},
    {"X414 Omni 150 Hz cut", 2, {{PK, 6300, 0.4f, 5}, {HP, 150, 0.7f, 0}}},
    {"X414 Cardioid 150 Hz cut", 3, {{PK, 6300, 0.4f, 9}, {PK, 2000, 2.0f, -3}, {HP, 150, 0.7f, 0}}},
};

template <typename T, int k>
void miking<T, k>::setup(float rate, MIKING_SET* mic, CABINETBOX_SET* cabinet) {
    for (auto& speaker : paths)
        for (auto& path : speaker) path.setLength(0);
    micOff = int(mic->micOn) == 0;
    if (micOff) return;
    // The position arrays below hold four entries and are indexed by speaker, so this count must
    // not exceed 4. A count other than 2 or 4 leaves its speakers at the cabinet's centre.
    speakerCount = cabinetSpeakerCount(cabinet->speakerCount);

    // Outside input from presets, held to what the microphone page offers.
    const float distance = within(mic->distance, MIKING_MIN_DISTANCE, MIKING_MAX_DISTANCE);
    const float angle = within(mic->angle, 0.0f, MIKING_MAX_ANGLE);
    const float offset = within(mic->coneOffset, 0.0f, 1.0f);
    const float width = cabinetSize(cabinet->width);
    const float height = cabinetSize(cabinet->height);

    coneShelf.setupHSm(T(rate), T(4500), T(0), T(0.5f));
    // 0 dB at the centre, -3 dB at offset 1; an offset of 0.5 gives -1.5 dB.
    coneShelf.setDB(T(-3.0f * offset));

    float sx[4] = {0, 0, 0, 0}, sy[4] = {0, 0, 0, 0};
    if (speakerCount == 2) {
        sx[0] = width / 4, sx[1] = -width / 4;
    } else if (speakerCount == 4) {
        sx[0] = width / 4, sy[0] = height / 4;
        sx[1] = -width / 4, sy[1] = height / 4;
        sx[2] = width / 4, sy[2] = -height / 4;
        sx[3] = -width / 4, sy[3] = -height / 4;
    }
    for (int c = 0; c < 2; ++c) {
        const float x = float(double(offset * std::cos(angle)) + (c == 0 ? -0.11 : 0.11));
        const float y = offset * std::sin(angle);
        float sum = 0.0f;
        for (int j = 0; j < speakerCount; ++j) {
            const float dx = x - sx[j], dy = y - sy[j];
            const float d = std::sqrt(dx * dx + dy * dy + distance * distance);
            const int length = cabinetDelay(d * rate / CABINET_SOUND_SPEED);
            paths[j][c].setLength(length);
            // The gain follows the delay actually set, converted back to metres; the 0.01 floor
            // avoids dividing by zero when the length is 0.
            pathGain[j][c] = 1.0f / std::max(0.01f, float(length) * CABINET_SOUND_SPEED / rate);
            sum += pathGain[j][c];
        }
        // Makes each channel's gains add up to 1. Paths of 0.1 m and 0.3 m first get 10 and 3.33,
        // which become 0.75 and 0.25.
        for (int j = 0; j < speakerCount; ++j) pathGain[j][c] /= sum;
    }

    const int model = mic->micModel;
    // By now the paths, gains and shelf already follow the new records; only the sections stay
    // behind.
    if (model < 0 || model >= MIKING_MODEL_COUNT) return;
    const MIKING_MODEL& m = mikingModels[model];
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < m.stageCount; ++s) {
            qwxcGenfilter<T, k>& f = stages[s][c];
            const MIKING_STAGE& st = m.stages[s];
            f.setSamplerate(T(rate));
            f.setType(st.type);
            f.setQ(T(st.q));
            f.setFreq(T(st.freq));
            if (st.type != HP) f.setDB(T(st.dB));
        }
    stageCount = m.stageCount;
}

// The set-up body is visible only here, so each pair the header declares extern needs its
// instantiation here, or linking fails.
template class miking<float, 0>;
template class miking<double, 1>;
