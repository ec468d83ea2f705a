// The tone controls that amplifiers and preamps share: bass, middle and treble
// under either of their two ids, and the parameter rows that store them.
#pragma once

#include <cstddef>

#include "Vorlance/VlxModule.h"
#include "Vorlance/VlxModuleIds.h"

namespace vlxtone {

// Bass, middle and treble under either of their two ids, into the stack's own
// copy of its record; false for any other id.
template <typename Tonestack>
bool toneControl(Tonestack& tonestack, int id, float v) {
    switch (id) {
        case VLX_PARAM_BASS:
        case VLX_PARAM_AMP_BASS: tonestack.record.bass = v; break;
        case VLX_PARAM_MID:
        case VLX_PARAM_AMP_MID: tonestack.record.mid = v; break;
        case VLX_PARAM_TREBLE:
        case VLX_PARAM_AMP_TREBLE: tonestack.record.treble = v; break;
        default: return false;
    }
    tonestack.recalculate();
    return true;
}

}  // namespace vlxtone

// The six parameter rows of a record's embedded TONESTACK_SET: 1/244, 2/245, 3/246.
#define VLX_TONE_PARAMS(Record, field)                                                                 \
    vlxFloatParam(VLX_PARAM_BASS, offsetof(Record, field.bass)),                                       \
        vlxFloatParam(VLX_PARAM_AMP_BASS, offsetof(Record, field.bass)),                               \
        vlxFloatParam(VLX_PARAM_MID, offsetof(Record, field.mid)),                                     \
        vlxFloatParam(VLX_PARAM_AMP_MID, offsetof(Record, field.mid)),                                 \
        vlxFloatParam(VLX_PARAM_TREBLE, offsetof(Record, field.treble)),                               \
        vlxFloatParam(VLX_PARAM_AMP_TREBLE, offsetof(Record, field.treble))
