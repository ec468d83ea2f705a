// The speaker model's block form against its per-sample form, in floats.
#include "tests/Vorlance/speaker/SpeakerSetups.h"

TEST(SpeakerModel, BlocksGiveTheSamplesOneByOneInSinglePrecision) { vlxspeaker::blocksAsSamples<float, 0>(); }
TEST(SpeakerModel, TheBoxFlushesAsSamplesInSinglePrecision) {
    vlxspeaker::boxFlushesAsSamples<16, float, 0>();
    vlxspeaker::boxFlushesAsSamples<32, float, 0>();
}
TEST(SpeakerModel, TheLanesFlushAsSamplesInSinglePrecision) {
    vlxspeaker::lanesFlushAsSamples<16, float, 0>();
    vlxspeaker::lanesFlushAsSamples<32, float, 0>();
}
