// The splitter and merge modules: identity, their shared record, the merge's
// parameters and its gain table.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "ModuleTestSupport.h"
#include "qwxAudioPlugin/qwxSplitters.h"
#include "tests/support/Precisions.h"

using namespace moduletest;

// Holds only the engine rig. The tests create their own modules, since they need different kinds,
// and do so after the rig exists, so the engine outlives them.
template <typename P>
class SplitterTest : public ::testing::Test {
protected:
    using Sample = typename P::Sample;
    static constexpr int Quality = P::k;
    Rig<Sample, Quality> rig;
};

using Instances = vlxtest::BothPrecisions;
TYPED_TEST_SUITE(SplitterTest, Instances);

namespace {

// Declared without a general body: only the two specialisations below exist, so a further
// precision would need its own. The returned pointer owns the module.
template <typename T, int k>
std::unique_ptr<qwxcModuleCore<T, k>> make(int kind, qwxcGenericNative<T, k>* engine);

template <>
std::unique_ptr<qwxcModuleCore<float, 0>> make(int kind, qwxcGenericNative<float, 0>* e) {
    // The number is the one isSplitterModule() reports: 1 and 2 are the two splitters, and 3
    // reaches the merge through the default branch.
    switch (kind) {
        case 1: return std::unique_ptr<qwxcModuleCore<float, 0>>(utl_splitter_a<float, 0>::allocator_f0(e));
        case 2: return std::unique_ptr<qwxcModuleCore<float, 0>>(utl_splitter_b<float, 0>::allocator_f0(e));
        default: return std::unique_ptr<qwxcModuleCore<float, 0>>(utl_splitter_merge<float, 0>::allocator_f0(e));
    }
}

// A separate body is needed because the factory function has a different name for each precision,
// here allocator_d1 instead of allocator_f0.
template <>
std::unique_ptr<qwxcModuleCore<double, 1>> make(int kind, qwxcGenericNative<double, 1>* e) {
    switch (kind) {
        case 1: return std::unique_ptr<qwxcModuleCore<double, 1>>(utl_splitter_a<double, 1>::allocator_d1(e));
        case 2: return std::unique_ptr<qwxcModuleCore<double, 1>>(utl_splitter_b<double, 1>::allocator_d1(e));
        default: return std::unique_ptr<qwxcModuleCore<double, 1>>(utl_splitter_merge<double, 1>::allocator_d1(e));
    }
}

}  // namespace

TYPED_TEST(SplitterTest, FactoriesAndIdentity) {
    using T = typename TestFixture::Sample;
    constexpr int K = TestFixture::Quality;
    const char* names[] = {"utl_splitter_a", "utl_splitter_b", "utl_splitter_merge"};
    CountingHooks hooks;
    for (int kind = 1; kind <= 3; ++kind) {
        auto m = make<T, K>(kind, &this->rig.engine);
        ASSERT_TRUE(m);
        EXPECT_STREQ(m->getName(), names[kind - 1]);
        EXPECT_EQ(m->getCategory(), 6);
        EXPECT_EQ(m->isSplitterModule(), kind);
        // The 88 bytes are an 8-byte head followed by the 80-byte record.
        EXPECT_EQ(m->getPresetSize(10), 88);
        wxPoint where(0, 64);
        EXPECT_EQ(m->OnGetGUI(nullptr, where), CountingHooks::fakePanel());
        // The hook list grows by one on each pass, so its size equals kind, and back() is the
        // entry made by this module.
        ASSERT_EQ(int(hooks.created.size()), kind);
        EXPECT_EQ(hooks.created.back().kind, kind);
        // Compared as the base pointer that the hook receives, since a base part can lie at
        // another address than the whole object.
        EXPECT_EQ(hooks.created.back().module, static_cast<Vw_miscCoreAccess*>(m.get()));
    }
}

// The splitters keep their record but own none of the merge's parameters.
TYPED_TEST(SplitterTest, SplittersAnswerNoMergeParameter) {
    using T = typename TestFixture::Sample;
    for (int kind = 1; kind <= 2; ++kind) {
        auto m = make<T, TestFixture::Quality>(kind, &this->rig.engine);
        float f = -1;
        bool b = false;
        // In the merge these ids are the mix (141), pan A (230) and pan B (231); 19 below is the
        // inversion of path B.
        for (int id : {141, 230, 231}) {
            EXPECT_EQ(m->paramToCore(id, 10.0f), 0);
            EXPECT_EQ(m->paramFromCore(id, f), 0);
        }
        EXPECT_EQ(m->paramToCore(19, true), 0);
        EXPECT_EQ(m->paramFromCore(19, b), 0);
        // The on/off switch is handled by the module base, so it works even in a module that owns
        // no parameters here.
        EXPECT_EQ(m->paramToCore(QWX_PARAM_ONOFF, false), 1);
        EXPECT_FALSE(m->enabled);
    }
}

TYPED_TEST(SplitterTest, DefaultRecordAndReset) {
    using T = typename TestFixture::Sample;
    // Built as the concrete type and not through make(), because the test reaches into the preset
    // field.
    utl_splitter_merge<T, TestFixture::Quality> m(&this->rig.engine);
    // The caller owns the block that getPreset() returns and must free it as an array.
    std::unique_ptr<char[]> block(m.getPreset(10));
    // Little-endian bytes: D6 07 is 0x07D6 = 2006, the stored form of "on". After the 8-byte head
    // come three floats of 50.0 (0x42480000) for the mix and the pans, then a zero for no
    // inversion; the remaining 64 bytes are zero.
    const unsigned char expected[24] = {0xD6, 0x07, 0, 0, 0, 0, 0, 0,  // on, stereo
                                        0, 0, 0x48, 0x42, 0, 0, 0x48, 0x42, 0, 0, 0x48, 0x42, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(block.get(), expected, 24));
    for (int i = 24; i < 88; ++i) EXPECT_EQ(block[i], 0) << i;

    m.paramToCore(141, 10.0f);
    m.paramToCore(19, true);
    m.preset.reserved[3] = 99;
    // A null payload of length 0 counts as a reset to the defaults and still returns 1.
    EXPECT_EQ(m.OnSetPreset(nullptr, 0), 1);
    EXPECT_EQ(m.preset.mix.raw(), 50.0f);
    EXPECT_FALSE(m.preset.invertB);
    EXPECT_EQ(m.preset.reserved[3], 99);  // a reset keeps the reserved words

    // A payload longer than the record is cut at 80 bytes.
    std::vector<char> big(200, 0);
    EXPECT_EQ(m.OnSetPreset(big.data(), 200), 1);
    // Unlike a reset, a loaded payload does overwrite the reserved words: the 99 is replaced by a
    // zero from the block.
    EXPECT_EQ(m.preset.reserved[3], 0);
}

// One row of the gain table: the settings, one constant input value per path and side, and the
// expected output. In mono rows outR is not looked at, because the right output must stay
// untouched.
struct GainCase {
    const char* name;
    float mix, panA, panB;
    bool invert;
    int channels;
    float aL, aR, bL, bR;    // inputs
    float outL, outR;        // expected
};

// out = A * gainA + B * gainB with m = mix / 100, s = -1 when inverted,
// a = panA / 50, b = panB / 50: left (2 - a)(1 - m) and (2 - b) s m, right
// a (1 - m) and b s m; mono (1 - m) and s m.
const GainCase kGainCases[] = {
    {"defaults, stereo", 50, 50, 50, false, 2, 1.0f, 0.4f, 0.2f, -0.6f, 0.6f, -0.1f},
    {"mix 0 is path A", 0, 50, 50, false, 2, 0.3f, -0.7f, 5.0f, 5.0f, 0.3f, -0.7f},
    {"mix 100 is path B", 100, 50, 50, false, 2, 5.0f, 5.0f, 0.3f, -0.7f, 0.3f, -0.7f},
    {"mix 100 inverted", 100, 50, 50, true, 2, 5.0f, 5.0f, 0.3f, -0.7f, -0.3f, 0.7f},
    {"mix 50 inverted, equal paths", 50, 50, 50, true, 2, 0.8f, -0.3f, 0.8f, -0.3f, 0.0f, 0.0f},
    {"pan A hard left", 0, 0, 50, false, 2, 0.5f, 0.25f, 1.0f, 1.0f, 1.0f, 0.0f},
    {"pan A hard right", 0, 100, 50, false, 2, 0.5f, 0.25f, 1.0f, 1.0f, 0.0f, 0.5f},
    {"pan B left at mix 75", 75, 50, 0, false, 2, 1.0f, 1.0f, 1.0f, 1.0f, 0.25f + 1.5f, 0.25f},
    {"mono ignores the pans", 25, 0, 100, false, 1, 1.0f, 0.0f, 2.0f, 0.0f, 0.75f + 0.5f, 0.0f},
    {"mono inverted", 25, 50, 50, true, 1, 1.0f, 0.0f, 2.0f, 0.0f, 0.75f - 0.5f, 0.0f},
    {"mix not finite counts as 0.5", std::numeric_limits<float>::quiet_NaN(), 50, 50, false, 1, 1.0f, 0, 0, 0,
     0.995f, 0.0f},
    {"denormal pan counts as 0", 0, 1e-40f, 50, false, 2, 1.0f, 1.0f, 0, 0, 2.0f, 0.0f},
    {"infinite pan counts as 0.5", 0, std::numeric_limits<float>::infinity(), 50, false, 2, 1.0f, 1.0f, 0, 0,
     1.99f, 0.01f},
    // Finite values beyond the panel's 0..100 work as its ends.
    {"huge mix and pan A are 100", 3e38f, 3e38f, 50, false, 2, 1.0f, 1.0f, 0.3f, -0.7f, 0.3f, -0.7f},
    {"mix far below 0 is 0", -1e9f, 250, -40, false, 2, 0.5f, 0.25f, 1.0f, 1.0f, 0.0f, 0.5f},
};

TYPED_TEST(SplitterTest, MergeGainTable) {
    using T = typename TestFixture::Sample;
    // One module serves all the rows, so each row sets all four parameters; otherwise a setting
    // would leak in from the row before.
    utl_splitter_merge<T, TestFixture::Quality> m(&this->rig.engine);
    for (const GainCase& c : kGainCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m.paramToCore(141, c.mix), 1);
        EXPECT_EQ(m.paramToCore(230, c.panA), 1);
        EXPECT_EQ(m.paramToCore(231, c.panB), 1);
        EXPECT_EQ(m.paramToCore(19, c.invert), 1);
        qwxSafeStorage<T> a[2], b[2], out[2];
        for (int ch = 0; ch < 2; ++ch) {
            a[ch].enlarge(3);
            b[ch].enlarge(3);
            out[ch].enlarge(3);
        }
        for (int i = 0; i < 3; ++i) {
            a[0][i] = T(c.aL);
            a[1][i] = T(c.aR);
            b[0][i] = T(c.bL);
            b[1][i] = T(c.bR);
            // A marker that no row produces, by which a write to the right channel in mono would
            // be seen.
            out[1][i] = T(-9);
        }
        // For "pan B left at mix 75", m = 0.75, a = 1 and b = 0. Left is 1 * 0.25 + 2 * 0.75 =
        // 1.75 and right is 1 * 0.25 + 0 = 0.25. An infinite pan A is taken as 0.5, so a = 0.01
        // and the left and right gains are 1.99 and 0.01.
        m.processSamplesFX(a, b, out, 3, c.channels);
        for (int i = 0; i < 3; ++i) {
            // The tolerance absorbs rounding, as the gains and inputs are not all exact in float.
            EXPECT_NEAR(double(out[0][i]), c.outL, 1e-5);
            EXPECT_NEAR(double(out[1][i]), c.channels == 2 ? c.outR : -9.0, 1e-5);
        }
    }
}

TYPED_TEST(SplitterTest, MergeWritesNothingForEmptyCalls) {
    using T = typename TestFixture::Sample;
    utl_splitter_merge<T, TestFixture::Quality> m(&this->rig.engine);
    qwxSafeStorage<T> a[2], b[2], out[2];
    for (int ch = 0; ch < 2; ++ch) {
        a[ch].enlarge(4);
        b[ch].enlarge(4);
        out[ch].enlarge(4);
        for (int i = 0; i < 4; ++i) out[ch][i] = T(7);
    }
    // Zero samples and then zero channels: either one alone must leave the marker 7 in every
    // output slot.
    m.processSamplesFX(a, b, out, 0, 2);
    m.processSamplesFX(a, b, out, 4, 0);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4; ++i) EXPECT_EQ(out[ch][i], T(7));
}

TYPED_TEST(SplitterTest, MergeParametersReadBackSafe) {
    using T = typename TestFixture::Sample;
    utl_splitter_merge<T, TestFixture::Quality> m(&this->rig.engine);
    float f = 0;
    // Starts as true so that the false read back further down is known to come from the module.
    bool b = true;
    int i = 0;
    m.paramToCore(230, std::numeric_limits<float>::infinity());
    EXPECT_EQ(m.paramFromCore(230, f), 1);
    // The same replacement value that acts in the gain table is read back, so a caller never
    // receives an infinity.
    EXPECT_EQ(f, 0.5f);
    m.paramToCore(231, 12.5f);
    EXPECT_EQ(m.paramFromCore(231, f), 1);
    EXPECT_EQ(f, 12.5f);
    // A value beyond the range reads back as the one that acts; the record keeps it.
    m.paramToCore(141, -1e9f);
    EXPECT_EQ(m.paramFromCore(141, f), 1);
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(m.preset.mix.raw(), -1e9f);
    EXPECT_EQ(m.paramFromCore(19, b), 1);
    EXPECT_FALSE(b);
    m.paramToCore(19, true);
    // True is stored as 2006, not 1, the same number that stands for "on" at the start of the
    // default record.
    EXPECT_EQ(m.preset.invertB.stored(), 2006);
    // The id next to the mix is not owned, so both directions answer 0.
    EXPECT_EQ(m.paramToCore(142, 1.0f), 0);
    EXPECT_EQ(m.paramFromCore(142, f), 0);
    EXPECT_EQ(m.paramFromCore(141, i), 1);  // the int form is answered, the int left alone
    EXPECT_EQ(i, 0);
}

// Preparing applies the stored record through the module's own parameters.
TYPED_TEST(SplitterTest, PrepareAppliesTheStoredRecord) {
    using T = typename TestFixture::Sample;
    utl_splitter_merge<T, TestFixture::Quality> m(&this->rig.engine);
    // Writing to the record directly bypasses paramToCore(), so the working gains are not
    // recomputed yet.
    m.preset.mix = 100.0f;
    m.preset.panB = 0.0f;
    m.preset.invertB = true;
    // From the defaults m = 0.5, b = 1 and s = 1: (2 - 1) * 0.5 = 0.5.
    EXPECT_EQ(m.gainBLeft, 0.5f);  // still the gains of the defaults
    m.prepare();
    // Now m = 1, b = 0 and s = -1, so the left gain of B is (2 - 0) * -1 * 1 = -2. The right one
    // is 0 * -1 * 1, where a negative zero would also compare equal to 0. In mono, A gets 1 - 1 =
    // 0 and B gets -1.
    EXPECT_EQ(m.gainBLeft, -2.0f);
    EXPECT_EQ(m.gainBRight, 0.0f);
    EXPECT_EQ(m.gainAMono, 0.0f);
    EXPECT_EQ(m.gainBMono, -1.0f);
}
