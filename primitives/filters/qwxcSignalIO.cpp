/*
 * Turns a stored record into the input level and the six band filters that the process methods
 * run. The constructor leaves the level at 0 and the bands off, so process_input scales its input
 * by 0 until a refresh. loadTemplate only fills a record; its values take effect once refresh is
 * given that record.
 */
#include "filters/qwxcSignalIO.h"

#include "qwxStorage/qwxLevel.h"

template <typename T, int k>
qwxcSignalIO<T, k>::qwxcSignalIO()
    : level(0),
      inputFilter{qwxcGenfilter<T, k>(1, 44100), qwxcGenfilter<T, k>(1, 44100), qwxcGenfilter<T, k>(1, 44100)},
      outputFilter{qwxcGenfilter<T, k>(1, 44100), qwxcGenfilter<T, k>(1, 44100), qwxcGenfilter<T, k>(1, 44100)},
      inputActive{false, false, false},
      outputActive{false, false, false},
      samplerate(44100) {}

template <typename T, int k>
int qwxcSignalIO<T, k>::loadTemplate(SIGNALIO_SET* record) {
    struct Band {
        float freq, Q;
        int type;
    };
    static const Band inputs[3] = {{160, 0.5f, 2}, {550, 0.4f, 1}, {4250, 0.5f, 3}};
    static const Band outputs[3] = {{50, 0.5f, 2}, {750, 0.4f, 1}, {4250, 0.5f, 3}};
    auto write = [](GENFILTER_SET& band, const Band& b) {
        band.freq = b.freq;
        band.Q = b.Q;
        band.type = b.type;
        band.dB = 0.0f;
        band.gainDB = 0.0f;
    };
    for (int i = 0; i < 3; ++i) {
        write(record->input[i], inputs[i]);
        write(record->output[i], outputs[i]);
        // Bands start switched off, so the frequencies above are only starting points for when one
        // is turned on.
        record->inputOn[i] = false;
        record->outputOn[i] = false;
    }
    record->level = qwxDbToGain(-20.0f);
    return 0;
}

template <typename T, int k>
void qwxcSignalIO<T, k>::refresh(SIGNALIO_SET* record) {
    // A stored level is outside input: ten times the nominal volt is already far
    // past what any stage takes, and keeps the products finite.
    const float l = record->level;
    // 3 stays 3 and 25 becomes 10; a negative level keeps its sign and so inverts the signal.
    level = T(l < -10.0f ? -10.0f : l > 10.0f ? 10.0f : l);
    for (int i = 0; i < 3; ++i) {
        inputFilter[i].samplerate = T(samplerate);
        inputFilter[i].set(&record->input[i]);
        outputFilter[i].samplerate = T(samplerate);
        outputFilter[i].set(&record->output[i]);
        // Switched-off bands have their filters set too; the flag only decides whether the process
        // methods run them.
        inputActive[i] = bool(record->inputOn[i]);
        outputActive[i] = bool(record->outputOn[i]);
    }
}

template class qwxcSignalIO<float, 0>;
template class qwxcSignalIO<double, 1>;
