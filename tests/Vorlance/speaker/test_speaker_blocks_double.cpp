// The speaker model's block form against its per-sample form, in doubles.
#include "tests/Vorlance/speaker/SpeakerSetups.h"

TEST(SpeakerModel, BlocksGiveTheSamplesOneByOneInDoublePrecision) { vlxspeaker::blocksAsSamples<double, 1>(); }
TEST(SpeakerModel, TheBoxFlushesAsSamplesInDoublePrecision) {
    vlxspeaker::boxFlushesAsSamples<16, double, 1>();
    vlxspeaker::boxFlushesAsSamples<32, double, 1>();
}
TEST(SpeakerModel, TheLanesFlushAsSamplesInDoublePrecision) {
    vlxspeaker::lanesFlushAsSamples<16, double, 1>();
    vlxspeaker::lanesFlushAsSamples<32, double, 1>();
}
