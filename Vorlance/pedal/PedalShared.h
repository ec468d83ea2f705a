// What the drive pedals share: their registry identity, filter-record defaults,
// the dry/wet pair, the diode's one-sided lookup and the guard words of a module.
// The preamps built to the same shape use these too.
#pragma once

#include <cstdint>

#include "Vorlance/VlxModule.h"
#include "circuits/qwxcDiode.h"
#include "filters/qwxcGenfilter.h"
#include "qwxMessage/qwxMessage.h"
#include "qwxStorage/qwxLevel.h"

namespace pedal {

// A stomp box that starts mono and reads its stored floats without log lines.
template <size_t N>
constexpr VLX_MODULE_IDENTITY identity(const char* moduleId, const VLX_PARAM (&params)[N]) {
    return vlxQuietIdentity(vlxIdentity(moduleId, VLX_CATEGORY_STOMPBOXES, 1, params), VLX_CATEGORY_STOMPBOXES);
}

// The five leading fields of a filter record; its reserved words keep what they hold.
inline void setFilter(GENFILTER_SET& f, float freq, float dB, float Q, float gainDB, int type) {
    f.freq = freq;
    f.dB = dB;
    f.Q = Q;
    f.gainDB = gainDB;
    f.type = type;
}

// Mix in percent of processed signal: the wet share in single precision, the dry
// share as its complement in the engine's own.
template <typename T>
void mixShares(float percent, T& wet, T& dry) {
    wet = T(0.01f * percent);
    dry = T(1) - wet;
}

// Clips only the positive half; the negative half passes.
template <typename T, int k>
inline T positiveHalf(const qwxcDiode<T, k>& d, T x) {
    return x >= T(0) ? d.table.lookupUpValue(x, 0) : x;
}

// A diode's table from a template, in a set-up record of its own.
template <typename T, int k>
void diodeFromTemplate(qwxcDiode<T, k>& d, int type, T sampleRate) {
    DIODE_SET set;
    qwxcDiode<T, k>::loadTemplate(type, set);
    d.setup(sampleRate, &set, true);
}

// Guard words round a module's own members: the first after the record, the
// second at the end of the object. A check outside the audio path still posts its
// box rather than opening it, since it may run inside a destructor.
struct GuardWords {
    uint32_t word = QWX_GUARD_BYTES;
};

template <typename Core>
void placeGuards(Core& core, GuardWords& afterRecord, GuardWords& atEnd) {
    core.pCheckGuardBytes00 = &afterRecord.word;
    core.pCheckGuardBytes01 = &atEnd.word;
}

template <typename Core>
void checkGuardsPosted(Core& core, const char* step) {
    qwxMessageSetAudioPath(true);
    core.checkGuardBytes(step);
    qwxMessageSetAudioPath(false);
}

}  // namespace pedal
