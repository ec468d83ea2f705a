// One speaker type in its cabinet, picked up by a microphone: eight band filters
// from the type's speaker-model file, a fixed low shelf and high cut, then the
// break-up stage, the cabinet box and the microphone stage.
#pragma once

#include <algorithm>
#include <cstring>
#include <type_traits>

#include <wx/string.h>

#include "filters/qwxcGenfilter.h"
#include "qwxModeling/cabinetBox.h"
#include "qwxModeling/miking.h"
#include "qwxModeling/speaker_dist.h"
#include "qwxStorage/qwxRecordFields.h"

// Which speaker-model file a preset uses.
struct SPEAKER_MODEL_SET {
    int32le speakerModel;  // the number in "speakers/model_<n>.eq8"; 0 is the page's "None"
    int32le reserved[4];

    SPEAKER_MODEL_SET() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};
static_assert(sizeof(SPEAKER_MODEL_SET) == 20, "SPEAKER_MODEL_SET is 20 bytes");

// The speaker-model file in its current layout: the byte image of a stored eq8
// module block (its two head words, then the equaliser's record).
struct SPEAKER_MODEL_FILE {
    int32le head[2];  // written 2006, 2006; not examined
    boolxe bandOn[8];
    boolxe bandSecondOrder[8];
    GENFILTER_SET_V1_padded band[8];
    int32le reserved[6];

    SPEAKER_MODEL_FILE() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};
static_assert(sizeof(SPEAKER_MODEL_FILE) == 384, "SPEAKER_MODEL_FILE is 384 bytes");
static_assert(offsetof(SPEAKER_MODEL_FILE, bandOn) == 8 && offsetof(SPEAKER_MODEL_FILE, bandSecondOrder) == 40 &&
                  offsetof(SPEAKER_MODEL_FILE, band) == 72 && offsetof(SPEAKER_MODEL_FILE, reserved) == 360,
              "SPEAKER_MODEL_FILE field offsets");

// The older layout, read and converted, never written.
struct SPEAKER_MODEL_FILE_V1 {
    int32le head;
    int32le bandOn[8];
    int32le bandSecondOrder[8];
    GENFILTER_SET_V1 band[8];
};
static_assert(sizeof(SPEAKER_MODEL_FILE_V1) == 228, "SPEAKER_MODEL_FILE_V1 is 228 bytes");

// "<folder>/speakers/model_<n>.eq8"
wxString speakerModelPath(const wxString& folder, int model);
// The current layout of an older file's contents.
SPEAKER_MODEL_FILE speakerModelConverted(const SPEAKER_MODEL_FILE_V1& old);

template <typename T, int k>
class speaker_model {
public:
    speaker_model() {}
    virtual ~speaker_model() {}
    speaker_model(const speaker_model&) = delete;
    speaker_model& operator=(const speaker_model&) = delete;

    // Reads the file of that number from the resource folder and sets the bands
    // and the fixed filters for sampleRate. A file of the older layout is used and
    // rewritten in the current one (through a temporary file, so a failed rewrite
    // keeps it as it was). On failure every band is off; with `report` the user is
    // told in a box posted to the GUI thread. True when the bands came from the file.
    bool loadSpeakerModelFromDisk(float sampleRate, int model, bool report = true);

    inline float process(float sample, int c) {
        float s = sample;
        for (int i = 0; i < 8; ++i) {
            if (!bandOn[i]) continue;
            s = float(bandSecondOrder[i] ? band[i].inline_process_2nd_denorm(T(s), c)
                                         : band[i].inline_process_1st_denorm(T(s), c));
        }
        s = float(lowShelf.inline_process_2nd_denorm(T(s), c));
        s = float(highCut.inline_process_2nd_denorm(T(s), c));
        s = float(dist.process(T(s), c));
        s = float(box.process(T(s), c));
        return mic.process(s, c);
    }

    // count samples of channel c in place, each as process() gives it: every band
    // and fixed filter over the whole block in turn, then the break-up stage over
    // the block, then the box and the microphone. The samples between the steps
    // are rounded to single precision, as process() hands them on.
    __attribute__((always_inline)) inline void processBlock(T* s, int count, int c) {
        if (count <= 0) return;
        for (int i = 0; i < 8; ++i) {
            if (!bandOn[i]) continue;
            if (bandSecondOrder[i])
                filterBlock(band[i], band[i].section(c), s, count, c);
            else
                filterBlock(band[i], band[i].firstSection(c), s, count, c);
        }
        filterBlock(lowShelf, lowShelf.section(c), s, count, c);
        filterBlock(highCut, highCut.section(c), s, count, c);
        auto same = [](T x) { return x; };
        auto rounded = [](T x) { return T(float(x)); };
        dist.processBlock(s, count, c, same, rounded);
        switch (mic.micOff ? 0 : mic.stageCount) {
            case 0: boxAndMicBlock<0>(s, count, c); break;
            case 1: boxAndMicBlock<1>(s, count, c); break;
            case 2: boxAndMicBlock<2>(s, count, c); break;
            case 3: boxAndMicBlock<3>(s, count, c); break;
            default: boxAndMicBlock<4>(s, count, c); break;
        }
    }

    miking<T, k> mic;
    cabinetBox<T, k> box;
    speaker_dist<T, k> dist;
    bool bandOn[8] = {};
    bool bandSecondOrder[8] = {};
    qwxcGenfilter<T, k> band[8];
    qwxcGenfilter<T, k> lowShelf;
    qwxcGenfilter<T, k> highCut;

private:
    void setBands(float sampleRate, const SPEAKER_MODEL_FILE& file);

    enum { kRun = 64 };
    typedef qwxcDelayline<T, k> Line;

    // A run of n samples through a line whose delay is at least n: its reads
    // cannot see its writes, so all the reads go first. Without a line the input
    // passes.
    static inline void delayRun(Line& line, const T* x, T* y, int n) {
        if (line.length < 1) {
            std::memcpy(y, x, sizeof(T) * size_t(n));
            return;
        }
        line.readBlock(y, n);
        line.writeBlock(x, n);
    }

    // box.process() then mic.process() on each sample, as processBlock() rounds
    // between them, with the microphone's stages counted by Stages (0 also when it
    // is off). The delay lines go a run at a time, no run longer than the
    // shortest delay, so that the per-sample loops hold only the sections, in
    // locals.
    template <int Stages>
    __attribute__((always_inline)) inline void boxAndMicBlock(T* s, int count, int c) {
        Line* reflections = box.reflections[c];
        const int paths = mic.micOff ? 0 : mic.speakerCount;
        int run = kRun;
        for (int p = 0; p < 5; ++p)
            if (reflections[p].length >= 1) run = std::min(run, reflections[p].lag());
        for (int j = 0; j < paths; ++j)
            if (mic.paths[j][c].length >= 1) run = std::min(run, mic.paths[j][c].lag());
        auto highPass = box.highPass.firstSection(c);
        auto lowPass = box.lowPass.firstSection(c);
        auto width = box.widthResonance.section(c);
        auto height = box.heightResonance.section(c);
        auto depth = box.depthResonance.section(c);
        // The stages one by one, so that they stay in registers.
        typename qwxcGenfilter<T, k>::Section s0 = mic.stages[0][c].section(c), s1 = mic.stages[1][c].section(c),
                                              s2 = mic.stages[2][c].section(c), s3 = mic.stages[3][c].section(c);
        auto cone = mic.coneShelf.firstSection(c);
        T gain[8];
        for (int j = 0; j < paths; ++j) gain[j] = T(mic.pathGain[j][c]);
        T delayed[8][kRun];
        float sum[kRun];
        for (int at = 0; at < count; at += run) {
            const int n = std::min(run, count - at);
            T* x = s + at;
            for (int p = 0; p < 5; ++p) delayRun(reflections[p], x, delayed[p], n);
            for (int i = 0; i < n; ++i) {
                const T r = (((delayed[0][i] + delayed[1][i]) + delayed[2][i]) + delayed[3][i]) + delayed[4][i];
                const T h = highPass(r);
                const T l = lowPass(x[i]);
                T y = l + (h * T(0.2)) * T(0.25);
                y = depth(height(width(y)));
                x[i] = T(float(y));
            }
            if (mic.micOff) continue;
            for (int j = 0; j < paths; ++j) delayRun(mic.paths[j][c], x, delayed[j], n);
            for (int i = 0; i < n; ++i) sum[i] = 0.0f;
            for (int j = 0; j < paths; ++j)
                for (int i = 0; i < n; ++i) sum[i] = float(T(sum[i]) + delayed[j][i] * gain[j]);
            for (int i = 0; i < n; ++i) {
                float v = sum[i];
                if constexpr (Stages > 0) v = float(s0(T(v)));
                if constexpr (Stages > 1) v = float(s1(T(v)));
                if constexpr (Stages > 2) v = float(s2(T(v)));
                if constexpr (Stages > 3) v = float(s3(T(v)));
                x[i] = T(float(cone(T(v))));
            }
        }
        box.highPass.put(highPass, c);
        box.lowPass.put(lowPass, c);
        box.widthResonance.put(width, c);
        box.heightResonance.put(height, c);
        box.depthResonance.put(depth, c);
        if constexpr (Stages > 0) mic.stages[0][c].put(s0, c);
        if constexpr (Stages > 1) mic.stages[1][c].put(s1, c);
        if constexpr (Stages > 2) mic.stages[2][c].put(s2, c);
        if constexpr (Stages > 3) mic.stages[3][c].put(s3, c);
        mic.coneShelf.put(cone, c);
    }

    // One section in locals over the block, each output rounded as process() does.
    template <class Section>
    __attribute__((always_inline)) static inline void filterBlock(qwxcGenfilter<T, k>& f, Section step, T* s,
                                                                  int count, int c) {
        for (int i = 0; i < count; ++i) s[i] = T(float(step(s[i])));
        f.put(step, c);
    }
};

extern template class speaker_model<float, 0>;
extern template class speaker_model<double, 1>;
