// One speaker type in its cabinet, picked up by a microphone: eight band filters
// from the type's speaker-model file, a fixed low shelf and high cut, then the
// break-up stage, the cabinet box and the microphone stage.
#pragma once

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
        for (int i = 0; i < count; ++i) s[i] = T(mic.process(float(box.process(s[i], c)), c));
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
