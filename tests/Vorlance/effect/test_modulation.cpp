// The modulation effects measured: delay sweeps against their rate and depth,
// closed forms with the modulation off, the tremolo's gain envelope, bounded
// steps at control changes, channels in step, and hostile records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Vorlance/effect/chorus.h"
#include "Vorlance/effect/flanger.h"
#include "Vorlance/effect/fx_tremolo.h"
#include "Vorlance/effect/vibrato.h"
#include "tests/Vorlance/ModuleHarness.h"

using namespace vlxmod;

namespace {

template <typename M, typename T, int k>
struct Rig {
    explicit Rig(const char* id, float hostRate = 48000) : owner(hostRate), core(create(owner, id)) {}
    M& m() { return *static_cast<M*>(core.get()); }
    double rate() { return core->getSampleRate(); }
    Owner<T, k> owner;
    std::unique_ptr<qwxcModuleCore<T, k>> core;
};

std::vector<double> ramp(size_t n, double step) {
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i) x[i] = double(i) * step;
    return x;
}

std::vector<double> sine(double rate, double hz, double seconds, double amplitude) {
    std::vector<double> x(size_t(rate * seconds));
    for (size_t i = 0; i < x.size(); ++i) x[i] = amplitude * std::sin(2 * M_PI * hz * double(i) / rate);
    return x;
}

double largestStep(const std::vector<double>& v, size_t from, size_t to) {
    double s = 0;
    for (size_t i = from + 1; i < to; ++i) s = std::max(s, std::fabs(v[i] - v[i - 1]));
    return s;
}

// With a ramp in, a linearly interpolated delay line gives the delay itself:
// out = (1 - w) x + w y and y = (n - D) * step.
template <typename T, int k>
void chorusSweep(double speed, double depth) {
    Rig<chorus<T, k>, T, k> r("chorus");
    chorus<T, k>& m = r.m();
    m.paramToCore(VLX_PARAM_MOD_FEEDBACK, 0.0f);
    m.paramToCore(VLX_PARAM_MOD_COLORING, 0.0f);
    m.paramToCore(VLX_PARAM_MOD_MIX, 100.0f);
    m.paramToCore(VLX_PARAM_MOD_SPEED, float(speed));
    m.paramToCore(VLX_PARAM_MOD_DEPTH, float(depth));
    m.prepare();
    const double sr = r.rate();
    const double step = 1e-5;
    const std::vector<double> in = ramp(size_t(sr), step);
    const std::vector<double> out = render(m, in, 256);
    const double base = float(20.0f * float(sr) / 1000.0f);
    const double u = depth * sr * 5 / 44100;
    const double hz = speed * 0.0045 * 44100 / 256;
    double worst = 0, lo = 1e9, hi = -1e9;
    // The single-precision phase drifts by a fraction of a table step over a second.
    const double phaseSlack = sizeof(T) == 4 ? 0.005 : 2e-4;
    for (size_t n = size_t(2 * (base + 2 * u)) + 100; n < in.size(); ++n) {
        const double y = (out[n] - 0.5 * in[n]) / 0.5;
        const double d = double(n) - y / step;
        const double expected = 1 + base + u + u * std::sin(2 * M_PI * hz * double(n + 1) / sr);
        worst = std::max(worst, std::fabs(d - expected));
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    EXPECT_LT(worst, 0.05 + phaseSlack * u) << "delay follows u + u sin(2 pi f t), rate " << sr << " speed " << speed;
    if (speed * 1.0 >= 1.3) {  // at least a whole cycle measured
        EXPECT_NEAR(hi - lo, 2 * u, 0.05 + 1e-3 * u) << "peak-to-peak sweep";
        EXPECT_NEAR(lo, 1 + base, 0.05 + 1e-3 * u);
    }
}

TEST(Chorus, DelaySweepFollowsSpeedAndDepth) {
    const struct {
        double speed, depth;
    } cases[] = {{10, 10}, {5, 2}, {2, 0}, {0, 7}};
    for (auto c : cases) {
        chorusSweep<float, 0>(c.speed, c.depth);
        chorusSweep<double, 1>(c.speed, c.depth);
    }
}

// Depth and feedback 0, no colouring: out = x (1 - w) + w x[n - 1 - base].
template <typename T, int k>
void chorusClosedForm(float delayMs, float mix) {
    Rig<chorus<T, k>, T, k> r("chorus", 44100);
    chorus<T, k>& m = r.m();
    m.paramToCore(VLX_PARAM_MOD_DEPTH, 0.0f);
    m.paramToCore(VLX_PARAM_MOD_FEEDBACK, 0.0f);
    m.paramToCore(VLX_PARAM_MOD_COLORING, 0.0f);
    m.paramToCore(VLX_PARAM_MOD_DELAY, delayMs);
    m.paramToCore(VLX_PARAM_MOD_MIX, mix);
    m.prepare();
    const double sr = r.rate();
    const std::vector<double> in = guitar(sr, 0.3);
    const std::vector<double> out = render(m, in, 256);
    const double w = mix * 0.5 * 0.01;
    const size_t lag = size_t(1 + std::lround(delayMs * sr / 1000));
    double worst = 0;
    for (size_t n = 0; n < in.size(); ++n) {
        const double y = n >= lag ? in[n - lag] : 0.0;
        worst = std::max(worst, std::fabs(out[n] - (in[n] * (1 - w) + y * w)));
    }
    EXPECT_LT(worst, 1e-6) << delayMs << " ms, mix " << mix;
}

TEST(Chorus, ClosedFormWithoutModulation) {
    for (auto c : {std::pair<float, float>{20, 90}, {0, 100}, {50, 0}}) {
        chorusClosedForm<float, 0>(c.first, c.second);
        chorusClosedForm<double, 1>(c.first, c.second);
    }
}

// A second voice runs width x 128 table steps ahead; the tweak page retunes voice 0.
TEST(Chorus, WidthAndTweakItems) {
    Rig<chorus<float, 0>, float, 0> r("chorus", 44100);
    chorus<float, 0>& m = r.m();
    m.prepare();
    EXPECT_FLOAT_EQ(m.voices[1].phase - m.voices[0].phase, 9 * 12.8f);
    m.paramToCore(VLX_PARAM_MOD_WIDTH, 4.0f);
    EXPECT_FLOAT_EQ(m.voices[1].phase - m.voices[0].phase, 4 * 12.8f);
    EXPECT_FLOAT_EQ(m.voices[0].coloringAmount, 0.5f);
    EXPECT_FLOAT_EQ(m.voices[0].fixedDelay, 882.0f);
    EXPECT_FLOAT_EQ(m.voices[0].feedbackCoef, 0.38f);
    EXPECT_EQ(m.voices[0].length, 8820);
}

// Three filter items on voice 0's colouring filters, one live filter each, no
// controller; the record they edit is the one the voices are set up from.
TEST(Chorus, TweakItemsAreTheColoringFilters) {
    Rig<chorus<double, 1>, double, 1> r("chorus");
    chorus<double, 1>& m = r.m();
    m.prepare();
    tweakModuleDialog d;
    EXPECT_EQ(m.setupTweakableList(&d), 1);
    ASSERT_EQ(d.tweakList.size(), 3u);
    const char* labels[] = {"Filter coloring 1", "Filter coloring 2", "Filter coloring 3"};
    for (int j = 0; j < 3; ++j) {
        const TWEAK_PARAM& t = d.tweakList[size_t(j)];
        EXPECT_EQ(t.type, TWEAK_TYPE_GENFILTER_D);
        EXPECT_STREQ(t.label, labels[j]);
        EXPECT_EQ(t.record, &m.preset.chorusSet.filter[j]);
        EXPECT_EQ(t.dspObject, &m.voices[0].coloringFilters[j]);
        EXPECT_EQ(t.count, 1);
        EXPECT_EQ(t.options, 0);
    }
}

// At one rate the two voices agree: the double one computes each sample's path
// in single precision too. The oscillator stands at the second voice's offset,
// a fractional table position, so that a phase kept at two precisions cannot
// drift apart over the run.
TEST(Chorus, FloatAndDoubleVoicesAgree) {
    PRESET_CHORUS fresh;
    Rig<chorus<float, 0>, float, 0> r("chorus");
    CHORUS_SET set = r.m().preset.chorusSet;
    set.speed = 0.0f;
    set.depth = 8.0f;
    for (float coloring : {5.0f, 10.0f}) {
        set.coloring = coloring;
        qwxcChorus<float, 0> a;
        qwxcChorus<double, 1> b;
        a.setup(48000.0f, &set, 1);
        b.setup(48000.0, &set, 1);
        const std::vector<double> in = guitar(48000, 0.5);
        double worst = 0;
        bool single = true;
        for (double x : in) {
            const double y = b.processColored(x);
            single = single && y == double(float(y));
            worst = std::max(worst, std::fabs(double(a.processColored(float(x))) - y));
        }
        EXPECT_TRUE(single) << "the double voice's samples are single-precision values";
        // What is left is the colouring filters' coefficients, rounded apart.
        EXPECT_LT(worst, 2e-4) << coloring;
    }
}

// Both mixes 0: the two stages pass their input; what is left is the 5500 Hz
// low pass and the output level less 3 dB.
template <typename T, int k>
void flangerDry(float levelDb) {
    Rig<flanger<T, k>, T, k> r("flanger");
    flanger<T, k>& m = r.m();
    m.paramToCore(VLX_PARAM_MOD_MIX, 0.0f);
    m.paramToCore(VLX_PARAM_MOD_MIX_2, 0.0f);
    m.paramToCore(VLX_PARAM_EFFECT_OUTPUT_LEVEL, levelDb);
    m.prepare();
    const double sr = r.rate();
    const std::vector<double> in = guitar(sr, 0.2);
    const std::vector<double> out = render(m, in, 256);
    qwxcGenfilter<double, 1> lp;
    lp.setupLP(sr, 5500, 0.5);
    const double g = std::exp((levelDb - 3) / 8.656);
    double worst = 0;
    for (size_t n = 0; n < in.size(); ++n) {
        const double e = lp.inline_process_2nd_denorm(double(T(in[n])), 0) * g;
        worst = std::max(worst, std::fabs(out[n] - e));
    }
    EXPECT_LT(worst, 2e-5) << levelDb;
}

TEST(Flanger, BothMixesZeroLeaveTheLowPass) {
    for (float db : {0.0f, 12.0f, -16.0f}) {
        flangerDry<float, 0>(db);
        flangerDry<double, 1>(db);
    }
}

// The one-pass form (both tone stacks side by side, in one step a sample where
// their pairs allow) against the stages one at a time, bit for bit, over tone-stack
// models of every pair layout, in blocks of 100 (a part group at each end), of one
// whole piece and of several, whose phases the piece before works out, and of one to
// four groups and a sample, where the low pass's turns are cut short; halfway the
// speed moves, so those worked out before are not the ones, to one at which both
// lines' phases wrap within a few pieces.
TEST(Flanger, OnePassMatchesTheStagesInTurn) {
    const int models[][2] = {{1, 0}, {0, 1}, {1, 1}, {2, 2}, {8, 8}, {9, 9}, {16, 16}, {2, 9}, {0, 16}};
    for (const int block : {5, 9, 13, 17, 100, 256, 700})
        for (const auto& model : models) {
            Rig<flanger<float, 0>, float, 0> a("flanger"), b("flanger");
            for (flanger<float, 0>* m : {&a.m(), &b.m()}) {
                m->paramToCore(VLX_PARAM_MOD_FEEDBACK, 8.0f);
                m->preset.chorusSet.toneStack.model = model[0];
                m->preset.chorusSet2.toneStack.model = model[1];
                m->prepare();
            }
            flanger<float, 0>& m = b.m();
            const std::vector<double> in = guitar(a.rate(), 0.3);
            const size_t half = in.size() / 2 / size_t(block) * size_t(block);
            std::vector<float> x(in.begin(), in.end());
            std::vector<double> out;
            for (const auto& part : {std::make_pair(size_t(0), half), std::make_pair(half, in.size())}) {
                const std::vector<double> y =
                    render(a.m(), std::vector<double>(in.begin() + long(part.first), in.begin() + long(part.second)),
                           block);
                out.insert(out.end(), y.begin(), y.end());
                for (size_t at = part.first; at < part.second; at += size_t(block)) {
                    const int n = int(std::min(part.second - at, size_t(block)));
                    float* s = x.data() + at;
                    m.stage1[0].processBlock(s, n);
                    m.stage2[0].processBlock(s, n);
                    for (int i = 0; i < n; ++i) s[i] = m.lowPass.inline_process_2nd_denorm(s[i], 0) * m.outputGain;
                }
                a.m().paramToCore(VLX_PARAM_MOD_SPEED, 400.0f);
                m.paramToCore(VLX_PARAM_MOD_SPEED, 400.0f);
            }
            size_t differ = 0;
            for (size_t i = 0; i < x.size(); ++i) differ += float(out[i]) != x[i] ? 1 : 0;
            EXPECT_EQ(differ, 0u) << block << ": " << model[0] << " " << model[1];
        }
}

// Silence in, every tone-stack filter and the low pass starting from states at and
// just above the flush limit, of both signs: the one-pass form flushes each value
// the stages in turn do, down to the sign of zero (compared as bits).
TEST(Flanger, OnePassFlushesAsTheStagesInTurn) {
    const float states[] = {1.3e-38f, -1.2e-38f, 2.2e-38f, -2.3e-38f, 3.0e-38f, -0.0f, 1.17549435e-38f, -4.0e-38f};
    const int models[][2] = {{1, 0}, {1, 1}, {8, 8}, {16, 16}, {2, 9}};
    for (const int block : {13, 256})
        for (const auto& model : models) {
            Rig<flanger<float, 0>, float, 0> a("flanger"), b("flanger");
            for (flanger<float, 0>* m : {&a.m(), &b.m()}) {
                m->preset.chorusSet.toneStack.model = model[0];
                m->preset.chorusSet2.toneStack.model = model[1];
                m->prepare();
                int at = 0;
                for (qwxcChorus<float, 0>* st : {&m->stage1[0], &m->stage2[0]})
                    for (auto& pair : st->toneStack.pairs)
                        for (qwxcGenfilter<float, 0>* f : {&pair.first, &pair.second}) {
                            f->x1[0] = states[at++ % 8];
                            f->y1[0] = states[at++ % 8];
                        }
                m->lowPass.x1[0] = states[1];
                m->lowPass.x2[0] = states[2];
                m->lowPass.y1[0] = states[3];
                m->lowPass.y2[0] = states[0];
            }
            const std::vector<double> out = render(a.m(), std::vector<double>(600, 0.0), block);
            flanger<float, 0>& m = b.m();
            std::vector<float> x(out.size(), 0.0f);
            for (size_t at = 0; at < x.size(); at += size_t(block)) {
                const int n = int(std::min(x.size() - at, size_t(block)));
                float* s = x.data() + at;
                m.stage1[0].processBlock(s, n);
                m.stage2[0].processBlock(s, n);
                for (int i = 0; i < n; ++i) s[i] = m.lowPass.inline_process_2nd_denorm(s[i], 0) * m.outputGain;
            }
            size_t differ = 0;
            for (size_t i = 0; i < x.size(); ++i) {
                const float y = float(out[i]);
                differ += std::memcmp(&y, &x[i], sizeof y) != 0 ? 1 : 0;
            }
            EXPECT_EQ(differ, 0u) << block << ": " << model[0] << " " << model[1];
            const float low[2] = {a.m().lowPass.y1[0], a.m().lowPass.y2[0]}, ref[2] = {m.lowPass.y1[0], m.lowPass.y2[0]};
            EXPECT_EQ(std::memcmp(low, ref, sizeof low), 0) << block << ": " << model[0] << " " << model[1];
        }
}

// The second stage follows at fixed ratios; scaled fields read back as written.
TEST(Flanger, SecondStageRatiosAndReadBack) {
    Rig<flanger<float, 0>, float, 0> r("flanger", 44100);
    flanger<float, 0>& m = r.m();
    m.prepare();
    const struct {
        int id;
        float value;
    } cases[] = {{VLX_PARAM_MOD_FEEDBACK, 3.3f}, {VLX_PARAM_MOD_SPEED, 7.0f}, {VLX_PARAM_MOD_DELAY, 10.0f},
                 {VLX_PARAM_MOD_DEPTH, 4.0f}};
    for (auto c : cases) {
        m.paramToCore(c.id, c.value);
        float back = -1;
        EXPECT_EQ(m.paramFromCore(c.id, back), 1);
        EXPECT_NEAR(back, c.value, 1e-5f) << c.id;
    }
    const CHORUS_SET& a = m.preset.chorusSet;
    const CHORUS_SET& b = m.preset.chorusSet2;
    EXPECT_FLOAT_EQ(float(a.feedback), 0.9f * 3.3f);
    EXPECT_FLOAT_EQ(float(b.feedback), -0.85f * float(a.feedback));
    EXPECT_FLOAT_EQ(float(b.speed), 2.71f * 0.2f * 7.0f);
    EXPECT_FLOAT_EQ(float(b.delayMs), 3.9f);
    EXPECT_FLOAT_EQ(float(b.depth), 0.67f * 4.0f);
    EXPECT_FLOAT_EQ(m.stage2[0].feedbackCoef, float(b.feedback) * 0.095f);
    EXPECT_FLOAT_EQ(m.stage2[1].fixedDelay, 3.9f * 44.1f);
    EXPECT_NEAR(m.stage1[0].increment, 1.4 * 0.0045, 1e-7);
}

// Digital mode on DC: the output is the gain itself. One cycle lasts
// 1 / speed, the gain swings from 1 to 1 - depth / 10, after a load and after
// a knob move alike.
template <typename T, int k>
void tremoloEnvelope(float speed, float depth, bool byKnob) {
    Rig<fx_tremolo<T, k>, T, k> r("fx_tremolo");
    fx_tremolo<T, k>& m = r.m();
    m.paramToCore(VLX_PARAM_TUBE_CHARACTER, false);
    m.paramToCore(VLX_PARAM_TREMOLO_SPEED, speed);
    if (!byKnob) m.paramToCore(VLX_PARAM_TREMOLO_DEPTH, depth);
    m.prepare();
    if (byKnob) m.paramToCore(VLX_PARAM_TREMOLO_DEPTH, depth);
    const double sr = r.rate();
    const size_t period = size_t(std::lround(sr / speed));
    const std::vector<double> out = render(m, std::vector<double>(3 * period, 1.0), 256);
    double lo = 2, hi = -1, drift = 0;
    for (size_t n = period; n < 2 * period; ++n) {
        lo = std::min(lo, out[n]);
        hi = std::max(hi, out[n]);
        drift = std::max(drift, std::fabs(out[n + period] - out[n]));
    }
    EXPECT_NEAR(hi, 1.0, 1e-3) << speed << " Hz depth " << depth;
    EXPECT_NEAR(lo, 1.0 - depth * 0.1, 1e-3) << speed << " Hz depth " << depth << (byKnob ? " by knob" : " loaded");
    EXPECT_LT(drift, 2e-3) << "one cycle lasts 1 / speed";
}

TEST(FxTremolo, GainEnvelopePeriodAndDepth) {
    const struct {
        float speed, depth;
    } cases[] = {{6, 7}, {2, 10}, {10, 3}, {4, 0}};
    for (auto c : cases)
        for (bool byKnob : {false, true}) {
            tremoloEnvelope<float, 0>(c.speed, c.depth, byKnob);
            tremoloEnvelope<double, 1>(c.speed, c.depth, byKnob);
        }
}

// A second channel joining starts in step with the first.
template <typename T, int k>
void tremoloChannelsInStep(bool tube) {
    Rig<fx_tremolo<T, k>, T, k> r("fx_tremolo");
    fx_tremolo<T, k>& m = r.m();
    m.paramToCore(VLX_PARAM_TUBE_CHARACTER, tube);
    m.prepare();
    const std::vector<double> in = sine(r.rate(), 330, 0.5, 0.3);
    qwxSafeStorage<T> b[2];
    b[0].enlarge(256);
    b[1].enlarge(256);
    double worst = 0;
    for (size_t at = 0; at + 256 <= in.size(); at += 256) {
        const int channels = at < in.size() / 3 ? 1 : 2;
        for (int i = 0; i < 256; ++i) b[0].data()[i] = b[1].data()[i] = T(in[at + size_t(i)]);
        m.processSamples(b, 256, channels);
        if (channels == 2 && !tube)
            for (int i = 0; i < 256; ++i) worst = std::max(worst, double(std::fabs(b[0].data()[i] - b[1].data()[i])));
    }
    EXPECT_EQ(m.tremolo.readPhase[1], m.tremolo.readPhase[0]);
    EXPECT_EQ(worst, 0.0);
}

TEST(FxTremolo, MonoToStereoChannelsInStep) {
    for (bool tube : {false, true}) {
        tremoloChannelsInStep<float, 0>(tube);
        tremoloChannelsInStep<double, 1>(tube);
    }
}

// Digital vibrato: the read-back delay swings (value + 1) x L x 0.45 x amount
// with L = rate / 40 and amount = 0.06 depth / (0.5 speed + 1).
template <typename T, int k>
void vibratoSweep(float speed, float depth) {
    Rig<vibrato<T, k>, T, k> r("vibrato");
    vibrato<T, k>& m = r.m();
    m.paramToCore(VLX_PARAM_TUBE_CHARACTER, false);
    m.paramToCore(VLX_PARAM_MOD_SPEED, speed);
    m.paramToCore(VLX_PARAM_MOD_DEPTH, depth);
    m.prepare();
    const double sr = r.rate();
    const double step = 1e-5;
    const std::vector<double> in = ramp(size_t(sr), step);
    const std::vector<double> out = render(m, in, 256);
    const double L = std::floor(sr / 40);
    const double amount = std::min(1.0, 0.03 * depth * 2 / (speed * 0.5 + 1));
    double lo = 1e9, hi = -1e9;
    for (size_t n = size_t(sr / 4); n < in.size(); ++n) {
        const double d = double(n) - out[n] / step;
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    EXPECT_NEAR(hi - lo, 2 * L * 0.45 * amount, 0.05 + 2e-3 * L * amount) << speed << " Hz depth " << depth;
    // The largest pitch deviation is the sweep's slope: 2 pi f x L x 0.45 x amount / rate.
}

TEST(Vibrato, DelaySweepFollowsSpeedAndDepth) {
    const struct {
        float speed, depth;
    } cases[] = {{3, 3}, {8, 10}, {1.5f, 1}};
    for (auto c : cases) {
        vibratoSweep<float, 0>(c.speed, c.depth);
        vibratoSweep<double, 1>(c.speed, c.depth);
    }
}

// A rate change keeps the oscillator's phase, so the output moves no faster
// than it does without the change.
template <typename M, typename T, int k>
void rateChangeIsSmooth(const char* id, int param, float from, float to) {
    Rig<M, T, k> a(id), b(id);
    for (auto* r : {&a, &b}) {
        r->m().paramToCore(param, from);
        r->m().prepare();
    }
    const std::vector<double> in = sine(a.rate(), 220, 1.0, 0.5);
    const size_t half = in.size() / 2 / 256 * 256;
    const std::vector<double> first(in.begin(), in.begin() + long(half)), second(in.begin() + long(half), in.end());
    std::vector<double> steady = render(a.m(), first, 256);
    std::vector<double> changed = render(b.m(), first, 256);
    const std::vector<double> s2 = render(a.m(), second, 256);
    b.m().paramToCore(param, to);
    const std::vector<double> c2 = render(b.m(), second, 256);
    steady.insert(steady.end(), s2.begin(), s2.end());
    changed.insert(changed.end(), c2.begin(), c2.end());
    const double calm = largestStep(steady, half / 2, steady.size());
    const double across = largestStep(changed, half - 64, half + 64);
    EXPECT_LT(across, 1.25 * calm) << id << " " << param << ": " << from << " -> " << to;
}

TEST(ModulationEffects, RateChangesDoNotClick) {
    rateChangeIsSmooth<chorus<float, 0>, float, 0>("chorus", VLX_PARAM_MOD_SPEED, 1, 9);
    rateChangeIsSmooth<chorus<double, 1>, double, 1>("chorus", VLX_PARAM_MOD_SPEED, 9, 0);
    rateChangeIsSmooth<flanger<float, 0>, float, 0>("flanger", VLX_PARAM_MOD_SPEED, 0.5f, 8);
    rateChangeIsSmooth<flanger<double, 1>, double, 1>("flanger", VLX_PARAM_MOD_SPEED, 8, 0.5f);
    rateChangeIsSmooth<fx_tremolo<float, 0>, float, 0>("fx_tremolo", VLX_PARAM_TREMOLO_SPEED, 6, 10);
    rateChangeIsSmooth<fx_tremolo<double, 1>, double, 1>("fx_tremolo", VLX_PARAM_TREMOLO_SPEED, 10, 1);
}

// Records no control can make: every float of the set hostile in turn.
template <typename M, typename T, int k>
void survivesHostileRecords(const char* id, int floats) {
    const float hostile[] = {1e30f, -1e30f, NAN, INFINITY, -5.0f, -2.5f, 1e-40f};
    for (int field = 0; field < floats; ++field)
        for (float v : hostile) {
            Rig<M, T, k> r(id, 44100);
            float32le* f = reinterpret_cast<float32le*>(&r.m().preset) + field;
            *f = v;
            r.m().prepare();
            const std::vector<double> out = render(r.m(), guitar(r.rate(), 0.25), 256, 2);
            ASSERT_TRUE(allFinite(out)) << id << " field " << field << " = " << v;
        }
}

TEST(ModulationEffects, HostileRecordsGiveFiniteOutput) {
    survivesHostileRecords<chorus<float, 0>, float, 0>("chorus", 8);
    survivesHostileRecords<chorus<double, 1>, double, 1>("chorus", 8);
    survivesHostileRecords<flanger<float, 0>, float, 0>("flanger", 8);
    survivesHostileRecords<vibrato<float, 0>, float, 0>("vibrato", 3);
    survivesHostileRecords<vibrato<double, 1>, double, 1>("vibrato", 3);
    survivesHostileRecords<fx_tremolo<float, 0>, float, 0>("fx_tremolo", 4);
}

}  // namespace
