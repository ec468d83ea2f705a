// The speaker model's box and microphone step in floats, in vectors of 32 bytes.
#include "tests/Vorlance/speaker/SpeakerSetups.h"

namespace vlxspeaker {
VLX_SPEAKER_STEP(, float, 0, 2, 32)
}  // namespace vlxspeaker
