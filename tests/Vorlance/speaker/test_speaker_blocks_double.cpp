// The speaker model's block form against its per-sample form, in doubles.
#include "tests/Vorlance/speaker/SpeakerSetups.h"

TEST(SpeakerModel, BlocksGiveTheSamplesOneByOneInDoublePrecision) { vlxspeaker::blocksAsSamples<double, 1>(); }
