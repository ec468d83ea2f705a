/*
 * Sorts every failure to load an impulse-response wave file into one fault code and turns that
 * code into one message. A loader rules out pipes and devices by path, asks for the cause when the
 * open fails, and otherwise has the samples checked and read from the opened file. The fault then
 * goes to qwxReportImpulseFault with the offending number. No state is kept between calls.
 */
#include "qwxConvolver/qwxcImpulseFile.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <sys/stat.h>

#include <wx/filename.h>
#include <wx/msgdlg.h>

#include "qwxMessage/qwxLog.h"
#include "qwxMessage/qwxMessage.h"
#include "qwxmmFileHandling/qwxFile.h"
#include "qwxmmFileHandling/qwxmmFileHandling.h"

qwxImpulseFault qwxImpulseOpenFault(const wxString& path) {
    // The reader reports exactly the files that its own open fails on.
    qwxFile probe(path, qwxOpenRead);
    if (!probe.IsOpened()) return QWX_IMPULSE_REPORTED;
    // A folder can be opened for reading too, so a successful open does not prove that path is a
    // file.
    return wxDirExists(path) ? QWX_IMPULSE_FOLDER : QWX_IMPULSE_NOT_WAVE;
}

bool qwxImpulseIsSpecialFile(const wxString& path) {
    struct stat info;
    // A path that cannot be examined counts as ordinary, which leaves the failure to the normal
    // open. stat follows links, so a link to a pipe is seen as a pipe.
    if (path.empty() || ::stat(path.fn_str(), &info) != 0) return false;
    return !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

qwxImpulseFault qwxReadImpulseSamples(qwxmmFileHandling& file, float rate, int maxFrames,
                                      qwxImpulseSamples& samples, int& detail) {
    // The old data pointer is overwritten, not freed, so samples must own nothing on entry.
    samples = qwxImpulseSamples();
    samples.channels = file.getWaveChannels();
    samples.fileRate = file.getWaveSampleRate();
    if (samples.channels != 1 && samples.channels != 2) {
        detail = samples.channels;
        return QWX_IMPULSE_CHANNELS;
    }
    if (!qwxImpulseRateOk(samples.fileRate)) {
        detail = samples.fileRate;
        return QWX_IMPULSE_RATE;
    }
    if (!qwxImpulseRunRateOk(rate)) {
        detail = int(rate);
        return QWX_IMPULSE_RUN_RATE;
    }
    samples.data = file.getWaveData(maxFrames, samples.frames, QWX_CHUNK_DATA);
    if (!samples.data || samples.frames <= 0) {
        // Freed here so that data is null after every fault and the caller has nothing to delete.
        delete[] samples.data;
        samples.data = nullptr;
        TKLLOG(TKL_LOG_VERBOSE, "No impulse file loaded.");
        return QWX_IMPULSE_NO_SAMPLES;
    }
    return QWX_IMPULSE_LOADED;
}

int qwxImpulseInputFor(int limit, float fileRate, float rate) {
    if (limit <= 0) return 0;
    // Written as negations so that a NaN rate is caught as well.
    if (!(fileRate > 0.0f) || !(rate > 0.0f)) return limit;
    // 1000 samples at 44100 Hz from a 48000 Hz file take 1088.4 frames, so 1089 plus 8 gives 1097.
    // The cap below keeps the cast to int in range.
    const double frames = std::ceil(double(limit) * double(fileRate) / double(rate)) + 8.0;
    return frames >= double(INT_MAX / 2) ? INT_MAX / 2 : int(frames);
}

void qwxReportImpulseFault(const wxString& path, qwxImpulseFault fault, int value) {
    if (fault == QWX_IMPULSE_LOADED || fault == QWX_IMPULSE_REPORTED) return;
    qwxPostMessagesHere post;
    if (fault == QWX_IMPULSE_FOLDER) {
        // Its report names a folder as such.
        const wxScopedCharBuffer name = path.mb_str(wxConvLocal);
        // A name that the local encoding cannot express converts to nothing and is passed as UTF-8
        // instead.
        reportProblemWithFile(name.data() && name.length() ? name.data() : path.utf8_string().c_str());
        return;
    }
    char cause[160] = {0};
    switch (fault) {
        case QWX_IMPULSE_NOT_WAVE: std::snprintf(cause, sizeof cause, "It is not a RIFF/WAVE file."); break;
        case QWX_IMPULSE_CHANNELS:
            std::snprintf(cause, sizeof cause, "It has %d channels; an impulse file has 1 or 2.", value);
            break;
        case QWX_IMPULSE_RATE:
            std::snprintf(cause, sizeof cause, "Its sample rate of %d Hz is outside %d to %d Hz.", value,
                          int(QWX_IMPULSE_MIN_RATE), int(QWX_IMPULSE_MAX_RATE));
            break;
        case QWX_IMPULSE_RUN_RATE:
            std::snprintf(cause, sizeof cause, "The processing rate of %d Hz cannot be used.", value);
            break;
        case QWX_IMPULSE_NOT_FILE: std::snprintf(cause, sizeof cause, "It is not a regular file."); break;
        case QWX_IMPULSE_NOT_ENCODED:
            std::snprintf(cause, sizeof cause, "Only encoded impulse files are accepted here.");
            break;
        default: std::snprintf(cause, sizeof cause, "It holds no samples that can be read."); break;
    }
    qwxMessage(wxOK, "Could not load file %s\n%s", path.utf8_string().c_str(), cause);
}

wxString qwxImpulseNameFromField(const char* field, int size) {
    if (!field || size <= 0) return wxString();
    const void* end = std::memchr(field, 0, size_t(size));
    const size_t n = end ? size_t(static_cast<const char*>(end) - field) : size_t(size);
    // A field filled to its last byte has no NUL; the copy supplies the one that c_str() needs.
    const std::string name(field, n);
    return qwxFileNameFromNarrow(name.c_str());
}
