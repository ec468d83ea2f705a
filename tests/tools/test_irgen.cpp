// The shipped impulse files are the generator's, and sound as its model says:
// measured on the files themselves, as the modules read them.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <memory>
#include <string>

#include "IrModel.h"
#include "qwxmmFileHandling/qwxmmFileHandling.h"

namespace {

std::string shipped(const irgen::ImpulseFile& f) { return std::string(VLX_SOURCE_DIR) + "/data/" + f.path; }

struct Loaded {
    std::vector<double> samples;
    int channels = 0, rate = 0, frames = 0, encoding = 0;
};

Loaded load(const std::string& path) {
    Loaded l;
    qwxmmFileHandling wave(wxString::FromUTF8(path.c_str()), QWX_CONTAINER_RIFF, false);
    if (!wave.IsOpened()) return l;
    wxString text;
    wave.getEncoding(l.encoding, text);
    l.channels = wave.getWaveChannels();
    l.rate = wave.getWaveSampleRate();
    std::unique_ptr<float[]> data(wave.getWaveData(1 << 20, l.frames, QWX_CHUNK_DATA));
    if (data) l.samples.assign(data.get(), data.get() + size_t(l.frames) * size_t(l.channels));
    return l;
}

std::string fileBytes(const std::string& path) {
    std::string s;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char b[4096];
        size_t n;
        while ((n = std::fread(b, 1, sizeof b, f)) > 0) s.append(b, n);
        std::fclose(f);
    }
    return s;
}

// |H(f)| in dB of one channel of an impulse response, by its direct Fourier sum.
double levelDb(const std::vector<double>& h, int channels, int channel, double rate, double hz) {
    std::complex<double> sum = 0;
    const std::complex<double> step = std::polar(1.0, -2 * M_PI * hz / rate);
    std::complex<double> w = 1;
    for (size_t n = channel; n < h.size(); n += size_t(channels)) {
        sum += h[n] * w;
        w *= step;
    }
    return 20 * std::log10(std::abs(sum) + 1e-30);
}

}  // namespace

// Each file the modules and the amplifiers name is in data/, scrambled, naming
// its generator, and is exactly what the generator renders today.
TEST(ImpulseFiles, ShippedFilesAreTheGeneratorsOwn) {
    for (const irgen::ImpulseFile& f : irgen::catalogue()) {
        SCOPED_TRACE(f.path);
        const Loaded l = load(shipped(f));
        int channels = 0, rate = 0;
        const std::vector<double> fresh = irgen::render(f, channels, rate);
        ASSERT_EQ(l.channels, channels);
        EXPECT_EQ(l.rate, rate);
        EXPECT_EQ(l.encoding, 5) << "the samples are stored scrambled";
        ASSERT_EQ(l.samples.size(), fresh.size());
        double worst = 0;
        for (size_t i = 0; i < fresh.size(); ++i) worst = std::max(worst, std::fabs(l.samples[i] - fresh[i]));
        EXPECT_LT(worst, 1.5 / 8388608.0) << "regenerate with: vlx_irgen data";
        const std::string bytes = fileBytes(shipped(f));
        EXPECT_NE(bytes.find("Vorlance tools/irgen"), std::string::npos);
        EXPECT_NE(bytes.find(f.notes), std::string::npos);
    }
}

// The cabinet model's resonances, measured on the file: the break-up modes
// stand out of their third-octave neighbourhood, the box rolls the bass off
// below its corner, and the cone falls away above break-up.
TEST(ImpulseFiles, CabinetResponsesShowTheModelsResonances) {
    std::printf("%-52s %8s %8s %8s %8s %8s %8s\n", "file", "bu1 dB", "bu2 dB", "cone dB", "box dB", "lows dB",
                "highs dB");
    for (const irgen::ImpulseFile& f : irgen::catalogue()) {
        if (f.kind != irgen::ImpulseFile::CABINET) continue;
        SCOPED_TRACE(f.path);
        const Loaded l = load(shipped(f));
        ASSERT_EQ(l.frames, int(irgen::CABINET_FRAMES));
        const irgen::CabinetParams& s = f.cabinet;
        auto at = [&](double hz) { return levelDb(l.samples, 1, 0, l.rate, hz); };
        auto prominence = [&](double hz) {
            const double third = std::pow(2.0, 1.0 / 3);
            return at(hz) - 0.5 * (at(hz / third) + at(hz * third));
        };
        const double bu1 = prominence(s.breakup[0].hz), bu2 = prominence(s.breakup[1].hz);
        const double cone = prominence(s.cone.hz);
        const double lows = at(2 * s.lowCorner) - at(s.lowCorner / 4);
        const double highs = at(s.breakup[0].hz) - at(2 * s.topCorner);
        double box = 1e9;
        for (const irgen::Peak& m : irgen::boxModes(s)) box = std::min(box, prominence(m.hz));
        std::printf("%-52s %8.2f %8.2f %8.2f %8.2f %8.2f %8.2f\n", f.path.c_str(), bu1, bu2, cone, box, lows, highs);
        EXPECT_GT(bu1, 2.0);
        EXPECT_GT(bu2, 2.0);
        EXPECT_GT(cone, 1.5);
        EXPECT_GT(box, 0.5) << "a box mode does not show";
        EXPECT_GT(lows, 24.0) << "two octaves below the corner against one above";
        EXPECT_GT(highs, 24.0) << "an octave above the roll-off against the first break-up mode";
    }
}

// Energy decay of one channel from its end (Schroeder), in dB against the total.
std::vector<double> decayCurve(const std::vector<double>& x, int channels, int channel) {
    std::vector<double> e(x.size() / size_t(channels));
    double sum = 0;
    for (size_t i = e.size(); i-- > 0;) e[i] = sum += x[i * size_t(channels) + size_t(channel)] * x[i * size_t(channels) + size_t(channel)];
    for (double& v : e) v = 10 * std::log10(v / sum + 1e-30);
    return e;
}

double firstBelow(const std::vector<double>& curve, double db, double rate) {
    for (size_t i = 0; i < curve.size(); ++i)
        if (curve[i] < db) return double(i) / rate;
    return 1e9;
}

// The default reverb is a room: a diffuse tail whose decay time is the stated
// one (from the -5 to -25 dB span of the energy decay), the two ears hear
// different tails, and it has died away at the file's end.
TEST(ImpulseFiles, RoomIsADecayingDiffuseTail) {
    for (const irgen::ImpulseFile& f : irgen::catalogue()) {
        if (f.kind != irgen::ImpulseFile::ROOM) continue;
        const Loaded l = load(shipped(f));
        ASSERT_EQ(l.channels, 2);
        ASSERT_EQ(l.frames, int(irgen::ROOM_FRAMES));
        for (int c = 0; c < 2; ++c) {
            const std::vector<double> curve = decayCurve(l.samples, 2, c);
            const double rt = 3 * (firstBelow(curve, -25, l.rate) - firstBelow(curve, -5, l.rate));
            std::printf("%s channel %d: RT60 %.3f s (stated %.2f s)\n", f.path.c_str(), c, rt, f.room.rt60);
            EXPECT_NEAR(rt, f.room.rt60, 0.25 * f.room.rt60);
            EXPECT_LT(curve[curve.size() - size_t(0.05 * l.rate)], -60.0);
        }
        double ab = 0, aa = 0, bb = 0;
        for (int i = int(0.1 * l.rate); i < l.frames; ++i) {
            const double a = l.samples[size_t(2 * i)], b = l.samples[size_t(2 * i + 1)];
            ab += a * b;
            aa += a * a;
            bb += b * b;
        }
        EXPECT_LT(std::fabs(ab) / std::sqrt(aa * bb), 0.2) << "the two tails are one";
    }
}

// The spring tanks echo once per pass through the spring (delay line and
// chirp together) and decay.
TEST(ImpulseFiles, SpringsEchoOncePerPass) {
    for (const irgen::ImpulseFile& f : irgen::catalogue()) {
        if (f.kind != irgen::ImpulseFile::SPRING) continue;
        SCOPED_TRACE(f.path);
        const Loaded l = load(shipped(f));
        ASSERT_EQ(l.channels, 1);
        ASSERT_EQ(l.frames, int(irgen::SPRING_FRAMES));
        // Envelope autocorrelation: its strongest lag past 5 ms is the pass time.
        std::vector<double> env(l.samples.size());
        for (size_t i = 0; i < env.size(); ++i) env[i] = std::fabs(l.samples[i]);
        int best = 0;
        double bestValue = -1;
        for (int lag = int(0.005 * l.rate); lag < int(0.08 * l.rate); ++lag) {
            double v = 0;
            for (size_t i = 0; i + size_t(lag) < env.size(); i += 2) v += env[i] * env[i + size_t(lag)];
            if (v > bestValue) bestValue = v, best = lag;
        }
        const double a = f.spring.dispersion;
        const double pass = f.spring.delay + irgen::SPRING_SECTIONS * (1 + a) / (1 - a) / l.rate;
        EXPECT_NEAR(double(best) / l.rate, pass, 0.002);
        const std::vector<double> curve = decayCurve(l.samples, 1, 0);
        EXPECT_LT(curve[curve.size() - size_t(0.05 * l.rate)], -50.0);
    }
}
