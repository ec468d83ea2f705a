// The speaker model's block form against its per-sample form, in floats.
#include "tests/Vorlance/speaker/SpeakerSetups.h"

TEST(SpeakerModel, BlocksGiveTheSamplesOneByOneInSinglePrecision) { vlxspeaker::blocksAsSamples<float, 0>(); }
