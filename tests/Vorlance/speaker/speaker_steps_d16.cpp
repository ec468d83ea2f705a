// The speaker model's box and microphone step in doubles, in vectors of 16 bytes.
#include "tests/Vorlance/speaker/SpeakerSetups.h"

namespace vlxspeaker {
VLX_SPEAKER_STEP(, double, 1, 2, 16)
}  // namespace vlxspeaker
