// What the convolvers share when they read an impulse-response wave file: the
// checks on what the file claims, and one message that names why a load failed.
#pragma once

#include <wx/string.h>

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
    QWX_IMPULSE_NO_SAMPLES
};

// After the reader failed to open path: REPORTED when the file itself could not be
// opened (the reader showed why), NOT_WAVE when it opened but was refused.
qwxImpulseFault qwxImpulseOpenFault(const wxString& path);

inline bool qwxImpulseRateOk(int rate) { return rate >= QWX_IMPULSE_MIN_RATE && rate <= QWX_IMPULSE_MAX_RATE; }
inline bool qwxImpulseRunRateOk(float rate) { return rate >= 100.0f && rate <= float(QWX_IMPULSE_MAX_RATE) * 2.0f; }

// Frames of input that are enough for at most `limit` samples after converting
// from fileRate to rate (a few more than needed, so the kept ones are exact).
int qwxImpulseInputFor(int limit, float fileRate, float rate);

// Shows "Could not load file %s" with a second line naming the cause, at most
// once per failure; REPORTED shows nothing more. Always posted, never modal here:
// the convolvers load while their owner holds the engine lock.
void qwxReportImpulseFault(const wxString& path, qwxImpulseFault fault, int value);

// While alive, message boxes asked for on this thread are logged and posted to
// the GUI thread instead of being shown (the wave reader's own boxes included).
class qwxPostMessagesHere {
public:
    qwxPostMessagesHere();
    ~qwxPostMessagesHere();
    qwxPostMessagesHere(const qwxPostMessagesHere&) = delete;
    qwxPostMessagesHere& operator=(const qwxPostMessagesHere&) = delete;
};

// A NUL-ended name read from a fixed field of `size` bytes, never past it.
wxString qwxImpulseNameFromField(const char* field, int size);
