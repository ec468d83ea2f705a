// What the pedals do to a signal: the treble booster's response against its four
// bilinear prototypes, each pedal's Mix 0 output against its dry formula, golden
// arrays and THD at two settings, the diode distortion rising as its supply
// charges, both engines agreeing at one rate, block sizes, and hostile settings.
//
// VLX_PRINT_GOLDEN=1 rewrites tests/fixtures/Vorlance/pedal/golden.txt from the
// same renders instead of comparing.
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>

#include "tests/Vorlance/pedal/PedalTestSupport.h"
#include "tests/filters/Response.h"
#include "tests/support/AllocGuard.h"

using namespace amptest;
using namespace pedaltest;
using namespace vlxmod;
using vlxtest::cplx;

namespace {

double dbGain(double dB) { return std::exp(dB / 8.656); }

using Setting = KnobSetting;

template <typename T, int k>
std::unique_ptr<qwxcModuleCore<T, k>> prepared(Owner<T, k>& owner, const char* id,
                                              const std::vector<std::pair<int, float>>& knobs) {
    auto m = create(owner, id);
    for (const auto& [param, value] : knobs) {
        if (param == VLX_PARAM_GERMANIUM)
            m->paramToCore(param, value != 0);
        else
            m->paramToCore(param, value);
    }
    m->prepare();
    return m;
}

const auto kPrepared = [](auto& owner, const Setting& s) { return prepared(owner, s.module, s.knobs); };

// ---- The treble booster is four sections: a boosting high pass, two shelves, a low pass.

struct BoosterCase {
    float gain, cool, noise;
};

cplx boosterReference(const BoosterCase& c, double f, double fs) {
    auto s = [&](double corner) { return vlxtest::bilinearS(f, fs, 6.283 * std::min(corner, 0.49 * fs) / fs); };
    const double shelfDb = -0.75 * c.cool;
    const double A = std::sqrt(std::pow(10.0, shelfDb / 20.0));
    const double noiseHz = 400.0 * std::exp(3.0 * (1.0 - 0.1 * c.noise));
    const cplx shelf = vlxtest::proto::highShelf(s(10000), A, 0.7);
    return dbGain(16.0 + 2.0 * c.gain + c.cool) * vlxtest::proto::highPass(s(40.0 * c.cool + 300.0), 0.5) * shelf *
           shelf * vlxtest::proto::lowPass(s(noiseHz), 0.7);
}

template <typename T, int k>
void boosterResponse() {
    const BoosterCase cases[] = {{5, 5, 5}, {0, 0, 0}, {10, 10, 10}, {2, 7, 3}};
    for (const BoosterCase& c : cases) {
        Owner<T, k> owner(48000);
        auto m = prepared(owner, "treblebooster", {{149, c.gain}, {154, c.cool}, {205, c.noise}});
        const double fs = owner.rate();
        qwxSafeStorage<T> buffer[2];
        buffer[0].enlarge(1);
        buffer[1].enlarge(1);
        auto step = [&](T x) {
            buffer[0].data()[0] = x;
            m->processSamples(buffer, 1, 1);
            return buffer[0].data()[0];
        };
        for (double f : {60.0, 250.0, 700.0, 2000.0, 6000.0, 12000.0, 18000.0}) {
            const cplx want = boosterReference(c, f, fs);
            const cplx got = vlxtest::measureSine<T>(step, f, fs, int(fs * 0.05));
            EXPECT_LT(vlxtest::relError(got, want), 2e-3) << f << " Hz, gain " << c.gain << " cool " << c.cool
                                                        << " noise " << c.noise << (k ? " mix-down" : " real-time");
        }
    }
}

TEST(PedalSound, TrebleBoosterFollowsItsFourPrototypes) {
    boosterResponse<float, 0>();
    boosterResponse<double, 1>();
}

// ---- Mix 0: the dry formula of each pedal; the chain still runs but is not heard.

template <typename T, int k>
void dryPaths() {
    const struct {
        const char* id;
        double factor;  // output / input at Mix 0 and the default level
    } pedals[] = {{"ped_tkl01", -10 * dbGain(-20)},
                  {"ped_tkl03", 10 * dbGain(-11)},
                  {"ped_tkl04", 2 * dbGain(1)},
                  {"ped_guvnor", 10 * dbGain(-19)},
                  {"ped_screamer", 10 * dbGain(-16.5)}};
    for (const auto& p : pedals) {
        Owner<T, k> owner(48000);
        auto m = prepared(owner, p.id, {{VLX_PARAM_PEDAL_MIX, 0}});
        const std::vector<double> in = guitar(owner.rate(), 0.2);
        const std::vector<double> out = render(*m, in);
        double worst = 0;
        for (size_t i = 0; i < in.size(); ++i) worst = std::max(worst, std::fabs(out[i] - p.factor * in[i]));
        EXPECT_LT(worst, 2e-6 * peak(in) * std::fabs(p.factor)) << p.id << (k ? " mix-down" : " real-time");
    }
}

TEST(PedalSound, MixZeroIsTheDryFormula) {
    dryPaths<float, 0>();
    dryPaths<double, 1>();
}

// ---- Golden arrays and distortion at two settings of each nonlinear pedal.

const std::vector<Setting>& settings() {
    static const std::vector<Setting> list = {
        {"ped_tkl01", "default", {}},
        {"ped_tkl01", "hot", {{234, 9}, {153, 6}, {154, 3}, {239, 7}, {236, 14}}},
        {"ped_tkl03", "default", {}},
        {"ped_tkl03", "hot", {{234, 9}, {235, 6}, {154, 5}, {240, 7}}},
        {"ped_tkl04", "default", {}},
        {"ped_tkl04", "hot", {{234, 8}, {235, 9}, {233, -0.8f}}},
        {"ped_guvnor", "default", {}},
        {"ped_guvnor", "hot", {{234, 10}, {239, 9}, {238, 7}}},
        {"ped_screamer", "drive0", {{234, 0}}},
        {"ped_screamer", "drive10", {{234, 10}, {240, 7}, {237, 6}}},
        {"ped_screamer", "germanium", {{VLX_PARAM_GERMANIUM, 1}}},
    };
    return list;
}

TEST(PedalSound, GoldenArrays) {
    expectGuitarGolden(std::string(VLX_FIXTURES_DIR) + "/Vorlance/pedal/golden.txt",
                       "tests/Vorlance/pedal/test_pedal_sound.cpp", settings(), kPrepared);
}

// THD at 400 Hz, amplitude 0.2, within stated bounds per setting (both engines);
// more gain distorts more, except in the overdrive whose second window clips at
// every Gain.
template <typename T, int k>
void distortion() {
    const std::pair<double, double> bounds[] = {
        {0.20, 0.45}, {0.40, 0.65},  // tkl01: three triodes
        {0.001, 0.05}, {0.15, 0.35},  // tkl03: lightly clipped at Gain 3
        {0.001, 0.02}, {0.15, 0.35},  // tkl04
        {0.10, 0.25}, {0.10, 0.25},  // guvnor
        {0.04, 0.14}, {0.12, 0.30},  // screamer: Drive 0 and 10
        {0.05, 0.20},                // screamer: Germanium, a lower knee on a smaller clipped share
    };
    ASSERT_EQ(std::size(bounds), settings().size());
    double thd[std::size(bounds)];
    for (size_t i = 0; i < settings().size(); ++i) {
        const Setting& s = settings()[i];
        const std::string name = std::string(s.module) + "/" + s.name + (k ? " mix-down" : " real-time");
        thd[i] = settingTone<T, k>(kPrepared, s, 400, 0.2, 0.75, 0.5).thd(400);
        if (std::getenv("VLX_PRINT_MEASURES")) std::printf("%s: THD %.4f\n", name.c_str(), thd[i]);
        EXPECT_GE(thd[i], bounds[i].first) << name;
        EXPECT_LE(thd[i], bounds[i].second) << name;
    }
    for (size_t i : {0, 2, 4, 8}) EXPECT_GT(thd[i + 1], thd[i] * 1.3) << settings()[i].module << ": more gain";
}

TEST(PedalSound, DistortionRealTime) { distortion<float, 0>(); }
TEST(PedalSound, DistortionMixDown) { distortion<double, 1>(); }

// ---- The diode distortion's supply starts charged: it plays at its level from the start.

TEST(PedalSound, DiodeDistortionPlaysAtOnceFromItsChargedSupply) {
    Owner<float, 0> owner(48000);
    auto m = prepared(owner, "ped_tkl03", {});
    const double rate = owner.rate();
    const std::vector<double> out = render(*m, sine(1000, rate, 0.1, size_t(rate * 0.5)));
    auto rms = [&](double from, double to) {
        double s = 0;
        const size_t a = size_t(from * rate), b = size_t(to * rate);
        for (size_t i = a; i < b; ++i) s += out[i] * out[i];
        return std::sqrt(s / double(b - a));
    };
    // Only the onset of the stages' offsets (some 50 ms) stands between the start and the full level.
    EXPECT_GT(rms(0.0, 0.025), 0.5 * rms(0.4, 0.5)) << "no rise from near silence";
    EXPECT_NEAR(rms(0.05, 0.1), rms(0.4, 0.5), 0.02 * rms(0.4, 0.5)) << "no rise while a supply charges";
    EXPECT_GT(rms(0.4, 0.5), 1e-3);
}

// ---- Both engines at one internal rate agree; block sizes do not matter.

TEST(PedalSound, BothEnginesAgreeAtOneRate) {
    // Peak and energy of the difference, the three overdriven triodes of ped_tkl01 included.
    for (const char* id : kPedals) {
        Owner<float, 0> f(48000);
        Owner<double, 1> d(12000);  // four times that is 48 kHz inside
        ASSERT_EQ(f.rate(), d.rate());
        auto a = prepared(f, id, {});
        auto b = prepared(d, id, {});
        const std::vector<double> in = guitar(f.rate(), 0.3);
        const std::vector<double> x = render(*a, in), y = render(*b, in);
        const double scale = peak(y);
        ASSERT_GT(scale, 1e-4) << id;
        double worst = 0, diff = 0, energy = 0;
        for (size_t i = 0; i < x.size(); ++i) {
            worst = std::max(worst, std::fabs(x[i] - y[i]));
            diff += (x[i] - y[i]) * (x[i] - y[i]);
            energy += y[i] * y[i];
        }
        const double relative = std::sqrt(diff / energy);
        if (std::getenv("VLX_PRINT_MEASURES"))
            std::printf("%s: float against double %.3g of peak, %.3g of energy\n", id, worst / scale, relative);
        EXPECT_LT(worst, 2e-3 * scale) << id;
        EXPECT_LT(relative, 1e-3) << id;
    }
}

TEST(PedalSound, BlockSizesGiveTheSameOutputWithoutAllocating) {
    for (const char* id : kPedals) {
        std::vector<float> reference;
        for (int block : {256, 1, 13, 64}) {
            Owner<float, 0> owner(48000);
            auto m = prepared(owner, id, {});
            const std::vector<double> in = guitar(owner.rate(), 0.1);
            std::vector<float> out(in.begin(), in.end());
            qwxSafeStorage<float> buffers[2];
            buffers[0].enlarge(block);
            buffers[1].enlarge(block);
            vlxtest::AllocGuard guard;
            for (size_t at = 0; at < out.size(); at += size_t(block)) {
                const int n = int(std::min(out.size() - at, size_t(block)));
                std::copy(out.begin() + long(at), out.begin() + long(at) + n, buffers[0].data());
                m->processSamples(buffers, n, 1);
                std::copy(buffers[0].data(), buffers[0].data() + n, out.begin() + long(at));
            }
            EXPECT_EQ(guard.allocations(), 0) << id;
            if (reference.empty())
                reference = out;
            else
                EXPECT_EQ(out, reference) << id << " in blocks of " << block;
        }
    }
}

// Two channels: the same settings, a history each; identical input gives identical
// output on both, and the first channel sounds as it does alone.
TEST(PedalSound, TwoChannelsKeepHistoriesOfTheirOwn) {
    for (const char* id : kPedals) {
        Owner<double, 1> owner(48000);
        auto mono = prepared(owner, id, {});
        auto stereo = prepared(owner, id, {});
        const std::vector<double> in = guitar(owner.rate(), 0.05);
        const int n = int(in.size());
        qwxSafeStorage<double> buffers[2];
        buffers[0].enlarge(n);
        buffers[1].enlarge(n);
        std::copy(in.begin(), in.end(), buffers[0].data());
        std::copy(in.begin(), in.end(), buffers[1].data());
        stereo->processSamples(buffers, n, 2);
        const std::vector<double> alone = render(*mono, in, n);
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(buffers[0].data()[i], buffers[1].data()[i]) << id << " sample " << i;
            ASSERT_EQ(buffers[0].data()[i], alone[size_t(i)]) << id << " sample " << i;
        }
    }
}

// ---- Hostile settings: past every range, NaN in every field; the output stays finite.

template <typename T, int k>
void hostile() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Setting> cases = {
        {"ped_tkl01", "muffler -1", {{153, -1}}},
        {"ped_tkl01", "muffler -5, gain 40", {{153, -5}, {234, 40}}},
        {"ped_tkl03", "gain 40", {{234, 40}, {235, 40}, {154, 40}, {240, 40}}},
        {"ped_tkl03", "below", {{234, -40}, {235, -40}, {154, -40}, {240, -40}}},
        {"ped_tkl04", "gain 40", {{234, 40}, {235, 40}, {233, 40}, {236, 32}}},
        {"ped_tkl04", "feedback -40", {{233, -40}}},
        {"ped_tkl04", "feedback 1, gains 10", {{233, 1}, {234, 10}, {235, 10}}},
        {"ped_tkl04", "feedback -1, gains 10", {{233, -1}, {234, 10}, {235, 10}}},
        {"ped_guvnor", "gain 40", {{234, 40}, {237, 40}, {238, -40}, {239, 40}}},
        {"ped_screamer", "drive 40", {{234, 40}, {240, 40}, {237, 40}, {238, -40}}},
        {"treblebooster", "all 40", {{149, 40}, {154, 40}, {205, 40}}},
        {"treblebooster", "all -40", {{149, -40}, {154, -40}, {205, -40}}},
    };
    for (const Setting& s : cases) {
        Owner<T, k> owner(48000);
        auto m = prepared(owner, s.module, s.knobs);
        EXPECT_TRUE(allFinite(render(*m, guitar(owner.rate(), 0.3)))) << s.module << " " << s.name;
    }
    // NaN in every float word of the record, and NaN sent for every id the module owns.
    for (const char* id : kPedals) {
        Owner<T, k> owner(48000);
        auto m = create(owner, id);
        std::vector<unsigned char> image = recordBytes(*m);
        for (size_t i = 0; i + 3 < image.size(); i += 4) std::memcpy(&image[i], &nan, 4);
        m->OnSetPreset(reinterpret_cast<char*>(image.data()), int(image.size()));
        m->prepare();
        EXPECT_TRUE(allFinite(render(*m, guitar(owner.rate(), 0.2)))) << id << ": NaN record";
        auto* shape = dynamic_cast<Vw_vlxModuleShape*>(m.get());
        ASSERT_NE(shape, nullptr);
        const VLX_MODULE_IDENTITY& identity = shape->getIdentity();
        for (int n = 0; n < identity.paramCount; ++n) {
            if (identity.params[n].kind == VLX_KIND_FLOAT) m->paramToCore(identity.params[n].id, nan);
        }
        EXPECT_TRUE(allFinite(render(*m, guitar(owner.rate(), 0.2)))) << id << ": NaN sent";
    }
}

TEST(PedalSound, HostileSettingsGiveFiniteOutput) {
    hostile<float, 0>();
    hostile<double, 1>();
}

}  // namespace
