/*
 * Builds impulse responses from physical parameters and writes them out as 24-bit wave files. The
 * cabinet model sends a unit impulse through a chain of filters and delays that work in place on
 * one buffer; the room model adds discrete arrivals to shaped noise, and the spring model runs a
 * feedback loop. Each of the three fades its tail first and sets the peak second, so the stored
 * peak is 0.9 even if the fade has touched the loudest sample. The catalogue holds the parameters
 * and note text of each file, render picks the model from the entry's kind, and writeEwav turns
 * the samples into chunks.
 */
#include "IrModel.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <wx/string.h>

#include "qwxmmFileHandling/qwxmmFileHandling.h"

namespace irgen {

namespace {

const double kPi = 3.14159265358979323846;
const double kSound = 343.0;  // m/s

// One biquad of the usual cookbook forms, run on a whole signal.
struct Biquad {
    // The defaults pass a signal through unchanged. a0 is not stored because make has divided it
    // out; run subtracts the a1 and a2 terms, so their signs follow the denominator.
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;

    static Biquad make(double b0, double b1, double b2, double a0, double a1, double a2) {
        Biquad f;
        f.b0 = b0 / a0;
        f.b1 = b1 / a0;
        f.b2 = b2 / a0;
        f.a1 = a1 / a0;
        f.a2 = a2 / a0;
        return f;
    }
    // The numerator sums to zero, which blocks DC, and the gain at the top of the band is 1. At hz
    // itself the gain equals q, so a q above 0.707 leaves a bump at the corner. hz has to stay
    // below half the rate and q above zero.
    static Biquad highPass(double rate, double hz, double q) {
        const double w = 2 * kPi * hz / rate, c = std::cos(w), al = std::sin(w) / (2 * q);
        return make((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + al, -2 * c, 1 - al);
    }
    // Mirror of highPass: unity at DC, a zero at half the rate, and again a gain of q at hz.
    static Biquad lowPass(double rate, double hz, double q) {
        const double w = 2 * kPi * hz / rate, c = std::cos(w), al = std::sin(w) / (2 * q);
        return make((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + al, -2 * c, 1 - al);
    }
    // A is the square root of the wanted gain, since it appears once in the numerator and once in
    // the denominator. For 6 dB A is 1.413 and the gain at the centre is A * A, about 2.0. With 0
    // dB both halves are equal and the filter changes nothing, but q must still be nonzero.
    static Biquad peak(double rate, const Peak& p) {
        const double A = std::pow(10.0, p.db / 40), w = 2 * kPi * p.hz / rate, c = std::cos(w);
        const double al = std::sin(w) / (2 * p.q);
        return make(1 + al * A, -2 * c, 1 - al * A, 1 + al / A, -2 * c, 1 - al / A);
    }
    // Gain is A * A at DC and 1 at the top of the band; highShelf is the reverse. The square root
    // of two in al corresponds to a Q of 0.707, which keeps the step free of overshoot.
    static Biquad lowShelf(double rate, double hz, double db) {
        const double A = std::pow(10.0, db / 40), w = 2 * kPi * hz / rate, c = std::cos(w);
        const double al = std::sin(w) / 2 * std::sqrt(2.0), s = 2 * std::sqrt(A) * al;
        return make(A * ((A + 1) - (A - 1) * c + s), 2 * A * ((A - 1) - (A + 1) * c), A * ((A + 1) - (A - 1) * c - s),
                    (A + 1) + (A - 1) * c + s, -2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - s);
    }
    static Biquad highShelf(double rate, double hz, double db) {
        const double A = std::pow(10.0, db / 40), w = 2 * kPi * hz / rate, c = std::cos(w);
        const double al = std::sin(w) / 2 * std::sqrt(2.0), s = 2 * std::sqrt(A) * al;
        return make(A * ((A + 1) + (A - 1) * c + s), -2 * A * ((A - 1) + (A + 1) * c), A * ((A + 1) + (A - 1) * c - s),
                    (A + 1) - (A - 1) * c + s, 2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - s);
    }
    // The history starts at zero on each call, so one filter can serve several signals and each is
    // treated as following silence. The input must be saved in x1 before v is overwritten with the
    // output.
    void run(std::vector<double>& x) const {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : x) {
            const double y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = y;
            v = y;
        }
    }
};

// First-order low-pass by matched pole, unity at DC.
void onePoleLowPass(std::vector<double>& x, double rate, double hz) {
    // p is the share of the previous output that is kept: 14000 Hz at 48000 gives about 0.16. It
    // nears 1 as hz nears 0, where the output would fade to nothing, so hz must be positive.
    const double p = std::exp(-2 * kPi * hz / rate);
    double y = 0;
    for (double& v : x) v = y = (1 - p) * v + p * y;
}

// y[n] += g * x[n - d] with a fractional delay (linear interpolation).
void addDelayed(std::vector<double>& x, double delaySamples, double gain) {
    // The copy keeps this a single echo. Reading from x would pick up samples that already hold
    // the echo and turn it into a feedback comb.
    const std::vector<double> in = x;
    // Truncation splits the delay into whole and fractional samples: 2.25 gives d = 2 and f =
    // 0.25, so sample n receives 0.75 of in[n - 2] and 0.25 of in[n - 3]. The delay must not be
    // negative, or the index would pass the end of the copy.
    const int d = int(delaySamples);
    const double f = delaySamples - d;
    for (size_t n = 0; n < x.size(); ++n) {
        const long i = long(n) - d;
        double v = 0;
        if (i >= 0) v += (1 - f) * in[size_t(i)];
        if (i - 1 >= 0) v += f * in[size_t(i - 1)];
        x[n] += gain * v;
    }
}

// One gain is used for the whole vector, so interleaved stereo keeps its left-right balance. A
// silent signal is left as it is, which avoids a division by zero.
void normalisePeak(std::vector<double>& x, double to) {
    double p = 0;
    for (double v : x) p = std::max(p, std::fabs(v));
    if (p > 0)
        for (double& v : x) v *= to / p;
}

// Half a Hann window over the last `frames` samples of each channel.
void fadeOut(std::vector<double>& x, int channels, int frames) {
    const int total = int(x.size()) / channels;
    for (int i = 0; i < frames && i < total; ++i) {
        // Using i + 1 makes the last weight exactly the zero of the window, so the response ends
        // in silence. With 4 frames the weights are 0.854, 0.5, 0.146 and 0.
        const double w = 0.5 * (1 + std::cos(kPi * (i + 1) / frames));
        for (int c = 0; c < channels; ++c) x[size_t((total - frames + i) * channels + c)] *= w;
    }
}

// A small, fixed random source, the same on every machine.
struct Noise {
    // A zero state would stay zero for ever. The 32-bit seed changes only the lower half of the
    // constant, so the upper half keeps the state nonzero for any seed.
    uint64_t s;
    explicit Noise(unsigned seed) : s(0x9E3779B97F4A7C15ull ^ seed) {}
    double uniform() {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        // The product wraps modulo 2^64 on purpose. Its top 53 bits fit a double exactly and are
        // scaled to the range from -1 up to, but not including, 1.
        return double((s * 0x2545F4914F6CDD1Dull) >> 11) / double(1ull << 53) * 2 - 1;
    }
    // Four uniform values have a summed variance of 4/3; the factor is the square root of 3/4 and
    // brings it to 1. The result is only roughly normal and stays within about 3.46 either way.
    // Each call advances the source by four steps.
    double gaussian() { return (uniform() + uniform() + uniform() + uniform()) * 0.8660254; }
};

}  // namespace

// Modes within 5 percent of each other count as one, not just exactly equal ones, and the first
// keeps its frequency. A box of 0.70 x 0.72 x 0.34 m gives 245 Hz and 238 Hz, merged into 245 Hz
// at 4.5 dB, then 504 Hz at 3 dB. The dimensions must be nonzero.
std::vector<Peak> boxModes(const CabinetParams& cabinet) {
    std::vector<Peak> modes;
    for (double L : {cabinet.height, cabinet.width, cabinet.depth}) {
        const double hz = kSound / (2 * L);
        bool merged = false;
        for (Peak& m : modes)
            if (std::fabs(m.hz - hz) < 0.05 * hz) {
                // The loop goes on after a match, so a mode that lies between two earlier ones,
                // such as 103 Hz between 100 and 106 Hz, raises both.
                m.db += 1.5;
                merged = true;
            }
        if (!merged) modes.push_back({hz, 3.0, 6.0});
    }
    return modes;
}

std::vector<double> renderCabinet(const CabinetParams& s) {
    const double rate = CABINET_RATE;
    // From here to the fade each step is linear and starts from silence, so x is at each point the
    // response of the chain so far. Swapping filters would change only rounding; the fade and the
    // peak setting have to stay last.
    std::vector<double> x(CABINET_FRAMES, 0.0);
    x[0] = 1.0;

    // Low end: the box's compliance against the cone.
    switch (s.back) {
        case CLOSED_BACK: Biquad::highPass(rate, s.lowCorner, s.lowQ).run(x); break;
        // The path is the depth plus half the width: 0.26 and 0.70 m make 0.61 m, or about 85
        // samples. Lows arrive nearly in opposite phase and are reduced, to 0.65 at DC before the
        // high-pass is counted.
        case OPEN_BACK:
            Biquad::highPass(rate, s.lowCorner, s.lowQ).run(x);
            // The back wave reaches the front around the side walls, inverted.
            addDelayed(x, (s.depth + 0.5 * s.width) / kSound * rate, -0.35);
            break;
        // Two equal sections double the slope to 24 dB per octave below the port tuning. Their
        // gains multiply, so a lowQ of 0.8 leaves 0.64 at the corner, and the small peak just
        // above it fills part of that dip.
        case PORTED_BACK:
            Biquad::highPass(rate, s.lowCorner, s.lowQ).run(x);
            Biquad::highPass(rate, s.lowCorner, s.lowQ).run(x);
            Biquad::peak(rate, {s.lowCorner * 1.15, 3.0, 2.0}).run(x);
            break;
    }
    Biquad::peak(rate, s.cone).run(x);
    for (const Peak& m : boxModes(s)) Biquad::peak(rate, m).run(x);
    // Both entries of breakup are always run, so a cabinet with a single mode needs a second one
    // of 0 dB with a nonzero q.
    for (const Peak& b : s.breakup) Biquad::peak(rate, b).run(x);
    // The two Q values belong together: they split a fourth-order Butterworth low-pass into two
    // sections. Their product is about 0.707, which puts the response 3 dB down at topCorner with
    // no bump before it.
    Biquad::lowPass(rate, s.topCorner, 0.54).run(x);
    Biquad::lowPass(rate, s.topCorner, 1.31).run(x);

    // The other speakers of the baffle, farther from the microphone.
    const double spacing = 0.32;
    // Speaker 0 is the one under the microphone. Index 3 occurs only with four speakers and is the
    // diagonal of the square, 0.45 m away. At 0.03 m the neighbours arrive about 41 samples late
    // and the diagonal about 59. Each pass delays the sum so far, so faint echoes of echoes at
    // 0.0025 appear as well.
    for (int n = 1; n < s.speakers; ++n) {
        const double side = spacing * (n == 3 ? std::sqrt(2.0) : 1.0);
        const double extra = std::sqrt(s.micDistance * s.micDistance + side * side) - s.micDistance;
        addDelayed(x, extra / kSound * rate, 0.05);
    }

    // Microphone: its own voice, then where it stands.
    switch (s.mic) {
        case DYNAMIC_MIC:
            Biquad::highPass(rate, 70, 0.6).run(x);
            Biquad::peak(rate, {5200, 3.5, 1.4}).run(x);
            Biquad::lowPass(rate, 13000, 0.7).run(x);
            break;
        case CONDENSER_MIC:
            Biquad::highPass(rate, 30, 0.7).run(x);
            Biquad::highShelf(rate, 9000, 2.0).run(x);
            break;
        case RIBBON_MIC:
            Biquad::highPass(rate, 40, 0.6).run(x);
            Biquad::lowPass(rate, 9000, 0.6).run(x);
            break;
    }
    // Off the dust cap the cone's high end fades; off axis too.
    onePoleLowPass(x, rate, 14000 * (1 - 0.65 * s.micOffset));
    // On axis the corner is 20000 Hz; at 45 degrees it drops to 13250 Hz. The formula stays
    // positive only up to about 133 degrees.
    onePoleLowPass(x, rate, 20000 - 150 * s.micAngle);
    // Directional microphones close to the grille lift the bass.
    if (s.mic != CONDENSER_MIC) Biquad::lowShelf(rate, 160, 6.0 * std::exp(-s.micDistance / 0.08)).run(x);
    // The floor bounce at the microphone's distance.
    addDelayed(x, (std::sqrt(s.micDistance * s.micDistance + 0.6 * 0.6) - s.micDistance) / kSound * rate, 0.05);

    fadeOut(x, 1, CABINET_FRAMES / 4);
    normalisePeak(x, 0.9);
    return x;
}

std::vector<double> renderRoom(const RoomParams& r) {
    const double rate = ROOM_RATE;
    const int n = ROOM_FRAMES;
    std::vector<double> x(size_t(n) * 2, 0.0);
    // Both ears draw from the same source one after the other, so the right tail continues the
    // sequence where the left stopped and the two differ. Changing the loop order or the number of
    // draws changes the output for a given seed.
    Noise noise(r.seed);
    // Source and the two ears in the room, metres from one corner.
    const double src[3] = {0.3 * r.length, 0.5 * r.width, 1.2};
    for (int c = 0; c < 2; ++c) {
        const double ear[3] = {0.7 * r.length, 0.5 * r.width + (c ? 0.09 : -0.09), 1.2};
        const double dims[3] = {r.length, r.width, r.height};
        // Direct sound and the six first-order images, 1/r with wall absorption.
        for (int image = -1; image < 6; ++image) {
            double p[3] = {src[0], src[1], src[2]};
            double g = 1.0;
            if (image >= 0) {
                const int axis = image / 2;
                p[axis] = image % 2 ? 2 * dims[axis] - src[axis] : -src[axis];
                g = 0.7;
            }
            const double d = std::sqrt((p[0] - ear[0]) * (p[0] - ear[0]) + (p[1] - ear[1]) * (p[1] - ear[1]) +
                                       (p[2] - ear[2]) * (p[2] - ear[2]));
            const double at = d / kSound * rate;
            const int i = int(at);
            // An arrival between two samples is shared by both in proportion, which keeps the
            // small time differences between the ears. One that would reach past the buffer is
            // dropped.
            if (i + 1 < n) {
                const double f = at - i;
                x[size_t(i) * 2 + c] += g / d * (1 - f);
                x[size_t(i + 1) * 2 + c] += g / d * f;
            }
        }
        // Diffuse tail: decaying noise, darker as it decays; each ear its own.
        const double start = 0.012 * rate;
        // exp(-6.907755) is 0.001, or -60 dB, so the envelope reaches that level after rt60
        // seconds: 67200 samples for 1.4 s.
        const double decay = 6.907755 / (r.rt60 * rate);
        double y = 0;
        for (int i = 0; i < n; ++i) {
            const double t = i / rate;
            // The cutoff slides from 12500 Hz at the start towards 1500 Hz and is about 5550 Hz
            // after half a second. A lower cutoff also passes less noise power, which adds to the
            // decay of the envelope.
            const double hz = 1500 + 11000 * std::exp(-t / 0.5);
            const double p = std::exp(-2 * kPi * hz / rate);
            const double onset = i < start ? 0.0 : 1 - std::exp(-(i - start) / (0.01 * rate));
            // The noise is drawn and filtered during the silent first 12 ms too, so the filter has
            // settled when the onset opens and each ear uses the same number of draws.
            y = (1 - p) * noise.gaussian() + p * y;
            x[size_t(i) * 2 + c] += 0.12 * onset * std::exp(-decay * i) * y;
        }
    }
    fadeOut(x, 2, int(0.15 * rate));
    normalisePeak(x, 0.9);
    return x;
}

std::vector<double> renderSpring(const SpringParams& s) {
    const double rate = SPRING_RATE;
    const int n = SPRING_FRAMES;
    std::vector<double> x(size_t(n), 0.0);
    // The delay has to cover at least one sample, because loop[0] is read on the first step.
    const int D = int(s.delay * rate);
    // After rt60 / delay passes the gains multiply to 0.001. With 0.033 s and 2.2 s that is about
    // 67 passes at 0.90 each.
    const double g = std::pow(10.0, -3.0 * s.delay / s.rt60);
    // One pass through the spring: a chain of first-order all-passes spreads the
    // frequencies in time (the chirp), the loop loses highs and a little level.
    const int SECTIONS = SPRING_SECTIONS;
    // Each section remembers its own last input and output, which is all the state a first-order
    // all-pass needs.
    std::vector<double> apX(SECTIONS, 0.0), apY(SECTIONS, 0.0);
    std::vector<double> loop(size_t(D), 0.0);
    int at = 0;
    double lp = 0;
    for (int i = 0; i < n; ++i) {
        // The impulse enters once. The slot at this position still holds the value written D steps
        // earlier, so it must be read before it is overwritten below; that gap is the delay.
        double v = (i == 0 ? 1.0 : 0.0) + g * loop[size_t(at)];
        for (int k = 0; k < SECTIONS; ++k) {
            // The gain is 1 at all frequencies and only the delay varies. At a dispersion of 0.6 a
            // section holds low frequencies for 4 samples and the highest for 0.25, so 80 of them
            // spread one pass between 320 and 20 samples.
            const double y = -s.dispersion * v + apX[size_t(k)] + s.dispersion * apY[size_t(k)];
            apX[size_t(k)] = v;
            apY[size_t(k)] = y;
            v = y;
        }
        // The weights sum to 1, so lows pass at full level and highs lose more on each round. With
        // g below 1 the loop gain stays under 1 and the ringing dies away.
        lp = 0.55 * v + 0.45 * lp;
        loop[size_t(at)] = lp;
        if (++at >= D) at = 0;
        x[size_t(i)] = lp;
    }
    // These filters stand outside the loop and colour the result once; inside it their loss would
    // build up with each pass.
    Biquad::highPass(rate, 120, 0.7).run(x);
    Biquad::lowPass(rate, 4500, 0.7).run(x);
    fadeOut(x, 1, int(0.2 * rate));
    normalisePeak(x, 0.9);
    return x;
}

namespace {

// The values fill CabinetParams by position, so a field added or moved there has to be followed
// here, and the two break-up peaks become its array.
CabinetParams cab(Back back, double h, double w, double d, int speakers, double low, double lowQ, Peak cone, Peak b1,
                Peak b2, double top, Microphone mic, double offset, double distance, double angle) {
    return {back, h, w, d, speakers, low, lowQ, cone, {b1, b2}, top, mic, offset, distance, angle};
}

// The name tables are indexed by the enum values, so a new back or microphone needs its text at
// the same position. snprintf cuts off text that would not fit the buffer.
std::string describe(const std::string& path, const CabinetParams& s) {
    const char* backs[] = {"closed back", "open back", "ported back"};
    const char* mics[] = {"dynamic", "condenser", "ribbon"};
    char text[512];
    std::snprintf(text, sizeof text,
                  "%s: tools/irgen cabinet model, %s, box %.2fx%.2fx%.2f m, %d speaker(s), low corner %.0f Hz Q %.2f, "
                  "cone %.0f Hz %+.1f dB, break-up %.0f Hz %+.1f dB and %.0f Hz %+.1f dB, roll-off %.0f Hz, %s "
                  "microphone, offset %.2f, distance %.3f m, %.0f deg off axis; 48000 Hz, %d frames",
                  path.c_str(), backs[s.back], s.height, s.width, s.depth, s.speakers, s.lowCorner, s.lowQ, s.cone.hz,
                  s.cone.db, s.breakup[0].hz, s.breakup[0].db, s.breakup[1].hz, s.breakup[1].db, s.topCorner,
                  mics[s.mic], s.micOffset, s.micDistance, s.micAngle, int(CABINET_FRAMES));
    return text;
}

// The path gets the impulses/ prefix, while the notes carry the bare name. The room and spring
// parameters stay zero, as render does not read them for this kind.
ImpulseFile cabinetFile(const std::string& name, const CabinetParams& s) {
    ImpulseFile f{"impulses/" + name, ImpulseFile::CABINET, s, {}, {}, ""};
    f.notes = describe(name, s);
    return f;
}

}  // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<ImpulseFile>& catalogue() {
    static const std::vector<ImpulseFile> files = [] {
        // Box of a 4x12 and a 2x12 (inner, metres); 12-inch cones break up between
        // 1.5 and 5 kHz and fall away above about 5.5 kHz.
        std::vector<ImpulseFile> v;
        const Peak cone4{95, 4.0, 2.0}, cone2{105, 3.5, 1.8};
        v.push_back(cabinetFile("Default 4x12.ewav",
                                cab(CLOSED_BACK, 0.70, 0.72, 0.34, 4, 85, 1.0, cone4, {2300, 6, 4}, {3900, 5, 5}, 5600,
                                    DYNAMIC_MIC, 0.3, 0.03, 0)));
        v.push_back(cabinetFile("Vintage 4x12.ewav",
                                cab(CLOSED_BACK, 0.72, 0.74, 0.36, 4, 80, 1.1, cone4, {1900, 6, 3.5}, {3300, 6, 5}, 5000,
                                    DYNAMIC_MIC, 0.45, 0.04, 0)));
        v.push_back(cabinetFile("Misc/Fox 2x12 AlNiCo.ewav",
                                cab(OPEN_BACK, 0.50, 0.70, 0.26, 2, 100, 0.6, cone2, {2600, 7, 4}, {4300, 5, 5}, 6000,
                                    RIBBON_MIC, 0.2, 0.05, 0)));
        v.push_back(cabinetFile("British Collection/1972/u87.ewav",
                                cab(CLOSED_BACK, 0.74, 0.74, 0.35, 4, 78, 1.0, cone4, {2100, 6, 4}, {3600, 5, 5}, 5300,
                                    CONDENSER_MIC, 0.3, 0.15, 0)));
        v.push_back(cabinetFile("British Collection/Flex 4x12/sm57 (off axis).ewav",
                                cab(CLOSED_BACK, 0.70, 0.72, 0.34, 4, 88, 0.9, cone4, {2500, 6, 4}, {4100, 5, 5}, 5800,
                                    DYNAMIC_MIC, 0.3, 0.03, 45)));
        v.push_back(cabinetFile("Ostrel Collection/Drovan 4x12/md441 (a).ewav",
                                cab(CLOSED_BACK, 0.71, 0.73, 0.35, 4, 84, 1.0, cone4, {2200, 6, 4}, {3800, 5, 5}, 5500,
                                    DYNAMIC_MIC, 0.2, 0.03, 0)));
        // Same box and microphone type as the entry above; only the offset differs. Moving from
        // 0.2 to 0.7 lowers the dust cap filter from 12180 to 7630 Hz.
        v.push_back(cabinetFile("Ostrel Collection/Drovan 4x12/sm7 (b).ewav",
                                cab(CLOSED_BACK, 0.71, 0.73, 0.35, 4, 84, 1.0, cone4, {2200, 6, 4}, {3800, 5, 5}, 5500,
                                    DYNAMIC_MIC, 0.7, 0.03, 0)));
        v.push_back(cabinetFile("Ostrel Collection/Karvex 4x12/md441 (a).ewav",
                                cab(PORTED_BACK, 0.72, 0.75, 0.38, 4, 75, 0.8, cone4, {2000, 6, 4}, {3500, 6, 5}, 5400,
                                    DYNAMIC_MIC, 0.2, 0.03, 0)));
        v.push_back(cabinetFile("Ostrel Collection/Zov 4x12/bo bm3 (b).ewav",
                                cab(CLOSED_BACK, 0.73, 0.75, 0.37, 4, 82, 1.0, cone4, {2400, 6, 4}, {4000, 5, 5}, 5700,
                                    RIBBON_MIC, 0.7, 0.08, 0)));
        v.push_back(cabinetFile("Ostrel Collection/Lumen 2x12/md421.ewav",
                                cab(OPEN_BACK, 0.48, 0.68, 0.25, 2, 105, 0.6, cone2, {2700, 7, 4}, {4500, 5, 5}, 6200,
                                    DYNAMIC_MIC, 0.3, 0.04, 0)));
        v.push_back(cabinetFile("Ostrel Collection/Emberon 4x12/sm57 (b).ewav",
                                cab(CLOSED_BACK, 0.70, 0.72, 0.34, 4, 86, 1.0, cone4, {2300, 6, 4}, {3900, 5, 5}, 5600,
                                    DYNAMIC_MIC, 0.7, 0.03, 0)));

        // The notes of the room and spring entries are plain text, unlike those of the cabinets,
        // which describe builds from the parameters. A changed number has to be changed in both
        // places.
        ImpulseFile room{"reverbs/Default.ewav", ImpulseFile::ROOM, {}, {9.0, 6.5, 3.4, 1.4, 11}, {}, ""};
        room.notes =
            "reverbs/Default.ewav: tools/irgen room model, 9.0x6.5x3.4 m, direct sound and six first-order "
            "reflections, diffuse tail RT60 1.4 s darkening as it decays, two ears 0.18 m apart; 48000 Hz stereo, "
            "76800 frames";
        v.push_back(room);
        ImpulseFile lumen{"reverbs/Amps/Lumen spring.ewav", ImpulseFile::SPRING, {}, {}, {0.033, 2.2, 0.6}, ""};
        lumen.notes =
            "reverbs/Amps/Lumen spring.ewav: tools/irgen spring model, 33 ms per pass, RT60 2.2 s, dispersion "
            "0.6 over 80 all-pass sections; 48000 Hz mono, 72000 frames";
        v.push_back(lumen);
        ImpulseFile emberon{"reverbs/Amps/Emberon.ewav", ImpulseFile::SPRING, {}, {}, {0.041, 1.8, 0.5}, ""};
        emberon.notes =
            "reverbs/Amps/Emberon.ewav: tools/irgen spring model, 41 ms per pass, RT60 1.8 s, dispersion 0.5 over "
            "80 all-pass sections; 48000 Hz mono, 72000 frames";
        v.push_back(emberon);
        return v;
    }();
    return files;
}

std::vector<double> render(const ImpulseFile& f, int& channels, int& rate) {
    switch (f.kind) {
        case ImpulseFile::ROOM:
            channels = 2;
            rate = ROOM_RATE;
            return renderRoom(f.room);
        case ImpulseFile::SPRING:
            channels = 1;
            rate = SPRING_RATE;
            return renderSpring(f.spring);
        // CABINET lands here, and having a default means that each path sets channels and rate and
        // returns samples.
        default:
            channels = 1;
            rate = CABINET_RATE;
            return renderCabinet(f.cabinet);
    }
}

// The chunks go out as format, notes, then samples, and the first failure ends the write with
// false. samples is interleaved, so its size should be a multiple of channels.
bool writeEwav(const std::string& path, const std::vector<double>& samples, int channels, int rate,
               const std::string& notes) {
    qwxmmFileHandling wave(wxString::FromUTF8(path.c_str()), QWX_CONTAINER_RIFF, true);
    if (!wave.IsOpened()) return false;
    unsigned char fmt[16];
    // Writes the lowest byte first, as RIFF requires, whatever the byte order of the host.
    auto put = [](unsigned char* p, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) p[i] = (unsigned char)(v >> (8 * i));
    };
    put(fmt, 1, 2);
    put(fmt + 2, uint32_t(channels), 2);
    put(fmt + 4, uint32_t(rate), 4);
    // Bytes per second, then bytes per frame: 48000 Hz stereo gives 288000 and 6.
    put(fmt + 8, uint32_t(rate * channels * 3), 4);
    put(fmt + 12, uint32_t(channels * 3), 2);
    put(fmt + 14, 24, 2);
    if (!wave.WriteCompleteChunk(QWX_CHUNK_FMT, fmt, 16)) return false;

    // LIST/INFO: ISFT names the generator, ICMT the model and its arguments.
    std::vector<unsigned char> info = {'I', 'N', 'F', 'O'};
    // The stored size counts the closing zero but not the padding byte that keeps the next entry
    // on an even offset. A text of 20 characters is stored with size 21 and takes 22 bytes.
    auto sub = [&info](const char* id, const std::string& text) {
        info.insert(info.end(), id, id + 4);
        const uint32_t n = uint32_t(text.size() + 1);
        unsigned char size[4];
        for (int i = 0; i < 4; ++i) size[i] = (unsigned char)(n >> (8 * i));
        info.insert(info.end(), size, size + 4);
        info.insert(info.end(), text.begin(), text.end());
        info.push_back(0);
        if (n & 1) info.push_back(0);
    };
    sub("ISFT", "Vorlance tools/irgen");
    sub("ICMT", notes);
    if (!wave.WriteCompleteChunk(QWX_CHUNK_LIST, info.data(), int64_t(info.size()))) return false;

    // The encoding is chosen after the format and notes chunks and before the samples; a refusal
    // stops the write before any sample data goes out.
    if (!wave.setEncoding(5, wxString())) return false;
    std::vector<unsigned char> pcm(samples.size() * 3);
    for (size_t i = 0; i < samples.size(); ++i) {
        // A peak of 0.9 becomes 7549746. The limits differ by one because a 24-bit integer reaches
        // one step further down than up; without them a louder sample would wrap to the opposite
        // sign.
        double v = std::round(samples[i] * 8388607.0);
        if (v > 8388607.0) v = 8388607.0;
        if (v < -8388608.0) v = -8388608.0;
        // The value goes through int32_t first because converting a negative double straight to an
        // unsigned type is undefined. The low three bytes are then its 24-bit two's complement
        // form: -1 becomes FF FF FF.
        put(&pcm[i * 3], uint32_t(int32_t(v)), 3);
    }
    return wave.WriteCompleteChunk(QWX_CHUNK_DATA, pcm.data(), int64_t(pcm.size()));
}

}  // namespace irgen
