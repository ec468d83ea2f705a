// The convolution reverb: its record and parameters, the file it loads, its
// wet and dry mix, and a tail that plays on across a reload.
#include <gtest/gtest.h>

#include <cmath>

#include "Vorlance/effect/reverb_3.h"
#include "qwxAudioPlugin/qwxModuleBlock.h"
#include "tests/Vorlance/CabinetTestSupport.h"
#include "tests/Vorlance/ModuleHarness.h"
#include "tests/support/LogCapture.h"

using namespace vlxmod;

namespace {

// Checks the convolution reverb through a small holder that owns one module and reaches its
// convolver. The tests set parameters by number, prepare the module and then read the convolver's
// gains and partition count or render guitar sound through it. The convolver is missing until a
// preparation or a file name makes it, so tests look at it only after one of these. The holder
// declares its owner before the module, since the module is created from that owner and must be
// destroyed first.
template <typename T, int k>
struct Reverb {
    explicit Reverb(float hostRate = 48000) : owner(hostRate), core(create(owner, "reverb_3")) {}
    reverb_3<T, k>& m() { return *static_cast<reverb_3<T, k>*>(core.get()); }
    // Gives null both when no convolver exists yet and when the one present is not of radix 9, so
    // a single assertion covers both.
    qwxcFFTConvolver<T, k, 9, 512>* fft() { return dynamic_cast<qwxcFFTConvolver<T, k, 9, 512>*>(m().fft); }
    Owner<T, k> owner;
    std::unique_ptr<qwxcModuleCore<T, k>> core;
};

template <typename T, int k>
void freshAndFirstPreparation() {
    cabtest::ShippedFolder data;
    Reverb<T, k> r;
    reverb_3<T, k>& m = r.m();
    wxString name;
    bool relative = false;
    float wet = 0;
    // The file name is filled in although the call returns 0; the two reads after it return 1.
    EXPECT_EQ(m.paramFromCore(VLX_PARAM_IMPULSE_FILE, name), 0);
    EXPECT_EQ(name, "Default.ewav");
    EXPECT_EQ(m.paramFromCore(VLX_PARAM_IMPULSE_RELATIVE, relative), 1);
    EXPECT_TRUE(relative);
    EXPECT_EQ(m.paramFromCore(VLX_PARAM_REVERB_AMOUNT, wet), 1);
    EXPECT_FLOAT_EQ(wet, 10.0f);
    EXPECT_TRUE(m.preset.convolution.halfRate);
    EXPECT_EQ(m.OnGetPresetSize(), 400);
    EXPECT_STREQ(m.getName(), "reverb_3");
    EXPECT_EQ(m.getCategory(), 3) << "the module's own answer";
    EXPECT_EQ(entry("reverb_3")->category, 1) << "filed under the effects";
    EXPECT_EQ(m.OnDefaultProcessingChannels(), 2);
    EXPECT_FALSE(m.doesAcceptDefaultCabinets());
    EXPECT_FALSE(m.fft);

    // Recording starts before the preparation so that a message raised while the file loads is
    // counted.
    vlxtest::LogRecorder log;
    m.prepare();
    ASSERT_TRUE(r.fft()) << "radix 9";
    EXPECT_EQ(m.radix, 9);
    EXPECT_GT(r.fft()->partitionCount, 0) << "reverbs/Default.ewav loaded";
    EXPECT_EQ(log.boxes(), 0);
    EXPECT_FLOAT_EQ(r.fft()->wetGain, 0.1f);
    EXPECT_FLOAT_EQ(r.fft()->dryGain, 0.9f);
}

TEST(Reverb3, FreshModuleAndItsFirstPreparation) {
    freshAndFirstPreparation<float, 0>();
    freshAndFirstPreparation<double, 1>();
}

// 162 sets a tenth of its value as the wet level; a non-finite one reaches the
// convolver as 0.5 and reads back 5.
TEST(Reverb3, AmountSetsTheWetAndDryGains) {
    cabtest::ShippedFolder data;
    const struct {
        float amount;
        float wet, dry, readBack;
    } cases[] = {{50, 0.5f, 0.5f, 50}, {0, 0, 1, 0}, {100, 1, 0, 100}, {INFINITY, 0.05f, 0.95f, 5}};
    // Wet is the amount over 100 and dry the rest up to 1: 50 gives 0.5 and 0.5. The infinite
    // amount reads back as 5, hence 0.05 and 0.95.
    for (auto t : cases) {
        Reverb<float, 0> r;
        reverb_3<float, 0>& m = r.m();
        EXPECT_EQ(m.paramToCore(VLX_PARAM_REVERB_AMOUNT, t.amount), 1) << "before any preparation: stored only";
        m.prepare();
        EXPECT_FLOAT_EQ(r.fft()->wetGain, t.wet) << t.amount;
        EXPECT_FLOAT_EQ(r.fft()->dryGain, t.dry) << t.amount;
        // No case expects -1, so a read that leaves the variable untouched fails.
        float back = -1;
        m.paramFromCore(VLX_PARAM_REVERB_AMOUNT, back);
        EXPECT_FLOAT_EQ(back, t.readBack) << t.amount;
    }
    // 0 leaves the dry signal alone.
    Reverb<float, 0> r;
    r.m().paramToCore(VLX_PARAM_REVERB_AMOUNT, 0.0f);
    r.m().prepare();
    const std::vector<double> in = guitar(r.m().getSampleRate(), 0.05);
    std::vector<double> exact(in.size());
    // The float engine sees each sample rounded to single precision. The expected values take the
    // same rounding, which lets the comparison be exact.
    for (size_t i = 0; i < in.size(); ++i) exact[i] = double(float(in[i]));
    EXPECT_EQ(render(r.m(), in, 256, 2), exact);
}

// A reload (the engine prepares again after a preset) keeps the tail that is
// already composed: at least a partition of output goes on as if nothing had
// happened, instead of breaking off.
TEST(Reverb3, TheTailSurvivesAReload) {
    cabtest::ShippedFolder data;
    Reverb<float, 0> a, b;
    // Two equal modules get the same input; only b is reloaded, so a shows how the tail would have
    // gone on. At amount 100 the dry gain is 0 and the output is the reverb alone.
    for (Reverb<float, 0>* r : {&a, &b}) {
        r->m().paramToCore(VLX_PARAM_REVERB_AMOUNT, 100.0f);
        r->m().prepare();
    }
    const double rate = a.m().getSampleRate();
    std::vector<double> burst = guitar(rate, 0.1);
    const std::vector<double> quiet(size_t(0.3 * rate), 0.0);
    render(a.m(), burst, 256, 2);
    render(b.m(), burst, 256, 2);
    // The caller owns the returned block, and it has to stay alive until setPreset has read it.
    std::unique_ptr<char[]> block(b.m().getPreset(QWX_MODULE_BLOCK_V10));
    b.m().setPreset(block.get(), b.m().getPresetSize(QWX_MODULE_BLOCK_V10), QWX_MODULE_BLOCK_V10);
    b.m().unprepare();
    b.m().prepare();
    const std::vector<double> kept = render(a.m(), quiet, 256, 2);
    const std::vector<double> reloaded = render(b.m(), quiet, 256, 2);
    // Without this, two silent outputs would agree on every sample and the comparison below would
    // prove nothing.
    EXPECT_GT(peak(kept), 0.01) << "a tail to keep";
    size_t same = 0;
    while (same < kept.size() && std::fabs(kept[same] - reloaded[same]) <= 1e-6 * peak(kept)) ++same;
    EXPECT_GE(same, 512u) << "a partition at half rate";
    // The matching stretch must itself be audible, as agreement over 512 near-silent samples would
    // not show a surviving tail.
    EXPECT_GT(peak(std::vector<double>(reloaded.begin(), reloaded.begin() + 512)), 0.001);
}

// 118 false opens a full path as it is; a file that cannot be loaded gives one
// message, keeps the name and leaves only the dry share.
TEST(Reverb3, PathsAndUnusableFiles) {
    cabtest::ScratchFolder folder;
    ASSERT_TRUE(folder.copy("reverbs/Default.ewav", "reverbs/A/b.ewav"));
    ASSERT_TRUE(folder.copy("reverbs/Default.ewav", "elsewhere/room.ewav"));
    // Relative names are looked up under reverbs, so A/b.ewav finds the first copy. The failing
    // rows are an absent file, an empty name and one of 300 characters.
    const struct {
        bool relative;
        std::string name;
        bool loads;
    } cases[] = {{true, "A/b.ewav", true},
                 {false, folder.file("elsewhere/room.ewav"), true},
                 {true, "missing.ewav", false},
                 {true, "", false},
                 {true, std::string(300, 'y'), false}};
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        Reverb<float, 0> r;
        reverb_3<float, 0>& m = r.m();
        vlxtest::LogRecorder log;
        // The flag goes first because setting the name loads the file at once, with no preparation
        // in between.
        m.paramToCore(VLX_PARAM_IMPULSE_RELATIVE, t.relative);
        m.paramToCore(VLX_PARAM_IMPULSE_FILE, wxString::FromUTF8(t.name.c_str()));
        ASSERT_TRUE(r.fft()) << "a file name makes the convolver";
        EXPECT_EQ(r.fft()->partitionCount > 0, t.loads);
        EXPECT_EQ(log.boxes(), t.loads ? 0 : 1);
        wxString stored;
        m.paramFromCore(VLX_PARAM_IMPULSE_FILE, stored);
        // A stored name keeps at most 255 characters: the one of 300 comes back cut, shorter ones
        // whole.
        EXPECT_EQ(stored.utf8_string(), t.name.substr(0, 255));
        if (!t.loads) {
            const std::vector<double> in = guitar(m.getSampleRate(), 0.05);
            const std::vector<double> out = render(m, in, 256, 2);
            ASSERT_TRUE(allFinite(out));
            double worst = 0;
            // The amount is still the default 10, so the dry share is 0.9 and anything beyond
            // rounding would come from the wet path.
            for (size_t i = 0; i < in.size(); ++i) worst = std::max(worst, std::fabs(out[i] - 0.9 * in[i]));
            EXPECT_LT(worst, 1e-5) << "the wet path is silent";
        }
    }
}

}  // namespace
