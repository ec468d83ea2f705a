// The shipped speaker-model files are the generator's, and respond as their
// documented features say: measured on the bands of each file as the speaker
// model reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "SpeakerModels.h"
#include "tests/filters/Response.h"
#include "tests/support/TestSupport.h"

namespace {

// A file that cannot be read gives an empty vector, which then fails the callers' comparison of
// bytes or size.
std::vector<unsigned char> shipped(int number) {
    return vlxtest::readBytes(std::string(VLX_SOURCE_DIR) + "/data/" + spkgen::speakerFileName(number));
}

// The magnitude in dB of a file's bands, as the speaker model sets them up.
double levelDb(const SPEAKER_MODEL_FILE& file, double rate, double hz) {
    vlxtest::cplx h = 1.0;
    // The bands act in series, so their complex responses multiply. With no band on, h stays 1 and
    // the level is 0 dB.
    for (int i = 0; i < 8; ++i) {
        if (!file.bandOn[i]) continue;
        GENFILTER_SET record;
        // Takes the stored record byte for byte, so the filter is set from what the file holds.
        std::memcpy(static_cast<void*>(&record), &file.band[i], sizeof record);
        qwxcGenfilter<double, 1> f;
        f.samplerate = rate;
        f.set(&record);
        h *= file.bandSecondOrder[i] ? vlxtest::biquadResponse(f.nb0, f.nb1, f.nb2, f.na1, f.na2, hz, rate)
                                     : vlxtest::firstOrderResponse(f.firstB0, f.firstB1, f.firstPole, hz, rate);
    }
    return vlxtest::toDb(std::abs(h));
}

TEST(Spkgen, ShippedFilesAreTheGenerators) {
    // Fixes the count first, since the loop over an empty list would pass without comparing
    // anything.
    ASSERT_EQ(spkgen::speakerTypes().size(), 9u);
    for (const spkgen::SpeakerType& t : spkgen::speakerTypes()) {
        SCOPED_TRACE(t.name);
        const SPEAKER_MODEL_FILE image = spkgen::speakerFile(t);
        const unsigned char* p = reinterpret_cast<const unsigned char*>(&image);
        // Compares the complete image, so one differing byte anywhere in the structure fails.
        EXPECT_EQ(shipped(t.number), std::vector<unsigned char>(p, p + sizeof image));
    }
}

TEST(Spkgen, ResponsesHaveTheirDocumentedFeatures) {
    const double rate = 44100, third = std::pow(2.0, 1.0 / 3.0);
    for (const spkgen::SpeakerType& t : spkgen::speakerTypes()) {
        SCOPED_TRACE(t.name);
        const std::vector<unsigned char> bytes = shipped(t.number);
        // Must stop the test here on a wrong size, because the copy below reads a full structure
        // from the bytes.
        ASSERT_EQ(bytes.size(), sizeof(SPEAKER_MODEL_FILE));
        SPEAKER_MODEL_FILE file;
        std::memcpy(static_cast<void*>(&file), bytes.data(), sizeof file);
        auto at = [&](double hz) { return levelDb(file, rate, hz); };
        if (t.bands.empty()) {
            for (double hz : {50.0, 500.0, 5000.0, 15000.0}) EXPECT_NEAR(at(hz), 0.0, 1e-9) << "None is flat";
            continue;
        }
        // The features are found by position in the list, so a type with bands needs at least
        // seven, in this order.
        const spkgen::Band& low = t.bands[0];
        const spkgen::Band& resonance = t.bands[1];
        const spkgen::Band& presence = t.bands[4];
        const spkgen::Band& breakup = t.bands[5];
        const spkgen::Band& top = t.bands[6];
        for (const spkgen::Band* peak : {&presence, &breakup}) {
            // A peak must stand above its neighbours a third of an octave away: one at 2000 Hz is
            // held against about 1587 and 2520 Hz.
            const double centre = at(peak->hz);
            EXPECT_GT(centre, at(peak->hz / third)) << peak->stands;
            EXPECT_GT(centre, at(peak->hz * third)) << peak->stands;
        }
        // Compares the resonance with the level one octave below the low band's frequency.
        EXPECT_GT(at(resonance.hz) - at(low.hz / 2), 12.0) << "roll-off below the resonance";
        EXPECT_GT(at(breakup.hz) - at(top.hz * 2), 15.0) << "roll-off above break-up";
        // Steps by a tenth of the frequency (20, 22, 24.2 and so on), which spaces the points
        // evenly in octaves, and holds the whole range below 12 dB.
        for (double hz = 20; hz < 20000; hz *= 1.1) EXPECT_LT(at(hz), 12.0) << hz;
        std::printf("%-32s resonance %+5.1f dB, presence %+5.1f, break-up %+5.1f, octave above roll-off %+6.1f\n",
                    t.name, at(resonance.hz), at(presence.hz), at(breakup.hz), at(top.hz * 2));
    }
}

}  // namespace
