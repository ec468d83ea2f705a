// What the convolvers share when they read an impulse-response wave file: the
// checks on what the file claims, and one message that names why a load failed.
#pragma once

#include <cstddef>
#include <new>

#include <wx/string.h>

#include "qwxMessage/qwxMessage.h"  // qwxPostMessagesHere, taken around every load

class qwxmmFileHandling;

// Sample rates an impulse file may declare; anything else is damage, not a rate.
enum { QWX_IMPULSE_MIN_RATE = 1000, QWX_IMPULSE_MAX_RATE = 768000 };

// Longest impulse, in samples per channel, that rate conversion may produce.
enum { QWX_IMPULSE_MAX_CONVERTED = 1 << 21 };

enum qwxImpulseFault {
    QWX_IMPULSE_LOADED = 0,
    QWX_IMPULSE_REPORTED,      // the wave reader has already told the user
    QWX_IMPULSE_FOLDER,        // a folder opened where a file was expected
    QWX_IMPULSE_NOT_WAVE,
    QWX_IMPULSE_CHANNELS,
    QWX_IMPULSE_RATE,
    QWX_IMPULSE_RUN_RATE,
    QWX_IMPULSE_NOT_ENCODED,
    QWX_IMPULSE_NO_SAMPLES,
    QWX_IMPULSE_NOT_FILE       // a pipe, device or socket, refused unopened
};

// After the reader failed to open path: REPORTED when the file itself could not be
// opened (the reader showed why), NOT_WAVE when it opened but was refused.
qwxImpulseFault qwxImpulseOpenFault(const wxString& path);

// True when something other than a regular file or a folder is at path: opening
// a pipe or a device can block, so the loaders refuse it without opening it.
bool qwxImpulseIsSpecialFile(const wxString& path);

inline bool qwxImpulseRateOk(int rate) { return rate >= QWX_IMPULSE_MIN_RATE && rate <= QWX_IMPULSE_MAX_RATE; }
inline bool qwxImpulseRunRateOk(float rate) { return rate >= 100.0f && rate <= float(QWX_IMPULSE_MAX_RATE) * 2.0f; }

// Frames of input that are enough for at most `limit` samples after converting
// from fileRate to rate (a few more than needed, so the kept ones are exact).
int qwxImpulseInputFor(int limit, float fileRate, float rate);

// Shows "Could not load file %s" with a second line naming the cause, at most
// once per failure; REPORTED shows nothing more. Always posted, never modal here:
// the convolvers load while their owner holds the engine lock.
void qwxReportImpulseFault(const wxString& path, qwxImpulseFault fault, int value);

// The samples of an opened impulse file, read after its layout and rates passed
// the checks above: interleaved, `frames` per channel, freed by the caller with delete[].
struct qwxImpulseSamples {
    float* data = nullptr;
    int frames = 0;
    int channels = 0;
    int fileRate = 0;
};

// Checks channels, the file's rate and the running rate, then reads at most
// maxFrames frames; a fault comes with the value that caused it in detail.
qwxImpulseFault qwxReadImpulseSamples(qwxmmFileHandling& file, float rate, int maxFrames,
                                      qwxImpulseSamples& samples, int& detail);

// Hands the samples to use() in the sample type T: as they are for float, through
// an exact widened copy otherwise. False when that copy cannot be made.
template <typename T, typename Use>
bool qwxUseImpulseSamplesAs(const qwxImpulseSamples& samples, Use&& use) {
    if constexpr (sizeof(T) == sizeof(float)) {
        use(samples.data);
        return true;
    } else {
        const size_t n = size_t(samples.frames) * size_t(samples.channels);
        T* wide = new (std::nothrow) T[n];
        if (!wide) return false;
        for (size_t i = 0; i < n; ++i) wide[i] = T(samples.data[i]);
        use(wide);
        delete[] wide;
        return true;
    }
}

// A NUL-ended name read from a fixed field of `size` bytes, never past it.
wxString qwxImpulseNameFromField(const char* field, int size);
