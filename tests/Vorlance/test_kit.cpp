// The module kit on a small module of its own: a float, a boolean and an enum.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/Vorlance/ModuleHarness.h"

using namespace vlxmod;

namespace {

// Four 4-byte fields' worth of layout rules the tests lean on: level sits at offset 0, and 12
// bytes of fields plus 5 reserved words of 4 make the 32 bytes asserted below. The reserved words
// have no parameter and no default, so they show which bytes a copy touched.
struct PRESET_KIT_PROBE {
    float32le level;
    int32le mode;  // 0..3
    boolxe flag;
    int32le reserved[5];
};
static_assert(sizeof(PRESET_KIT_PROBE) == 32, "probe record");

inline constexpr VLX_PARAM kit_probe_params[] = {
    vlxFloatParam(VLX_PARAM_DRIVE, offsetof(PRESET_KIT_PROBE, level)),
    vlxIntParam(14, offsetof(PRESET_KIT_PROBE, mode), 0, 3),
    vlxBoolParam(VLX_PARAM_CLEAN, offsetof(PRESET_KIT_PROBE, flag)),
};
inline constexpr VLX_MODULE_IDENTITY kit_probe_identity =
    vlxIdentity("kit_probe", VLX_CATEGORY_TOOLS, 2, kit_probe_params);

template <typename T, int k>
class kit_probe : public VlxModule<kit_probe<T, k>, PRESET_KIT_PROBE, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = kit_probe_identity;
    explicit kit_probe(qwxcGenericNative<T, k>* e) : VlxModule<kit_probe<T, k>, PRESET_KIT_PROBE, T, k>(e) {
        // Fills the record with the defaults through writeDefaults. This has to wait for the
        // constructor body: the base is built before this class's own members, so a call from
        // there would reach defaultsWritten and applied before they exist.
        this->OnSetPreset(nullptr, 0);
    }
    // Leaves reserved alone; the copy test relies on a reset to defaults not clearing it.
    void writeDefaults() {
        this->preset.level = 2.0f;
        this->preset.mode = 1;
        this->preset.flag = true;
        ++defaultsWritten;
    }
    // Keeps each id and value as the kit hands them on, so a test can compare what was sent with
    // what the module is told to use.
    void applyParam(int id, float v) { applied.push_back({id, v}); }

    // Right behind the record: a copy that ran past it would land here.
    uint32_t canary = 0xCCFDFEFAu;
    int defaultsWritten = 0;
    std::vector<std::pair<int, float>> applied;
};

using Probe = kit_probe<float, 0>;

TEST(ModuleKit, IdentityAndRegistryEntryComeFromOneObject) {
    qwxModuleCoreList list;
    vlxRegisterModule<kit_probe>(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_STREQ(list[0].moduleId, "kit_probe");
    EXPECT_EQ(list[0].category, VLX_CATEGORY_TOOLS);
    EXPECT_TRUE(list[0].userSelectable);
    Owner<double, 1> owner(44100);
    // The factory hands over a raw pointer that the caller must delete. The owner is declared
    // first, so its engine outlives the module.
    std::unique_ptr<qwxcModuleCore<double, 1>> m(list[0].factoryD1(&owner.engine));
    ASSERT_TRUE(m);
    m->postCtor();
    EXPECT_STREQ(m->getName(), "kit_probe");
    EXPECT_EQ(m->getCategory(), VLX_CATEGORY_TOOLS);
    EXPECT_EQ(m->getCurrentProcessingChannels(), 2);
    EXPECT_EQ(m->OnGetPresetSize(), 32);
}

TEST(ModuleKit, PresetCopiesStayInsideTheRecord) {
    Owner<float, 0> owner(44100);
    Probe m(&owner.engine);
    std::vector<char> big(4096, char(0x11));
    EXPECT_EQ(m.OnSetPreset(big.data(), int(big.size())), 1);
    EXPECT_EQ(m.canary, 0xCCFDFEFAu);
    // The last word of the record: 0x11 in all four bytes shows that the copy reached the end,
    // while the canary shows that it stopped there.
    EXPECT_EQ(m.preset.reserved[4], 0x11111111);

    // A shorter block leaves the rest as it was; a negative size copies nothing.
    PRESET_KIT_PROBE before = m.preset;
    float32le level;
    level = 7.5f;
    EXPECT_EQ(m.OnSetPreset(reinterpret_cast<char*>(&level), 4), 1);
    EXPECT_EQ(float(m.preset.level), 7.5f);
    // Only the first 4 bytes were sent, so the other 28 of the 32 must match the snapshot.
    EXPECT_EQ(0, std::memcmp(reinterpret_cast<char*>(&m.preset) + 4, reinterpret_cast<char*>(&before) + 4, 28));
    EXPECT_EQ(m.OnSetPreset(big.data(), -5), 1);
    EXPECT_EQ(float(m.preset.level), 7.5f);

    // Without data: the defaults, and only the fields they name.
    m.OnSetPreset(nullptr, 0);
    EXPECT_EQ(float(m.preset.level), 2.0f);
    EXPECT_EQ(int(m.preset.mode), 1);
    // Still the fill from the first load, since writeDefaults names no reserved word.
    EXPECT_EQ(m.preset.reserved[4], 0x11111111);
}

TEST(ModuleKit, IntegerFieldsAreHeldToTheirRange) {
    Owner<float, 0> owner(44100);
    Probe m(&owner.engine);
    struct {
        int sent, stored;
    } table[] = {{2, 2}, {-1, 0}, {4, 3}, {1 << 30, 3}, {int(0x80000000u), 0}};
    for (const auto& row : table) {
        EXPECT_EQ(m.paramToCore(14, row.sent), 1);
        int back = -9;
        EXPECT_EQ(m.paramFromCore(14, back), 1);
        EXPECT_EQ(back, row.stored) << row.sent;
        // The module is told the bounded value, not the sent one: 4 is stored as 3 and applied as
        // 3.0.
        EXPECT_EQ(m.applied.back(), (std::pair<int, float>{14, float(row.stored)}));
    }
    // A whole record bypasses paramToCore, yet its mode is held to the same range: 99 becomes 3.
    PRESET_KIT_PROBE hostile = m.preset;
    hostile.mode = 99;
    m.OnSetPreset(reinterpret_cast<char*>(&hostile), sizeof hostile);
    EXPECT_EQ(int(m.preset.mode), 3);
}

TEST(ModuleKit, FloatsAreStoredRawAndUsedSanitised) {
    Owner<float, 0> owner(44100);
    Probe m(&owner.engine);
    struct {
        float sent, used;
    } table[] = {{3.25f, 3.25f}, {NAN, 0.5f}, {INFINITY, 0.5f}, {-INFINITY, 0.5f}, {1e-40f, 0.0f}};
    for (const auto& row : table) {
        m.paramToCore(VLX_PARAM_DRIVE, row.sent);
        EXPECT_EQ(m.applied.back().second, row.used);
        float raw = m.preset.level.raw();
        // Compared as bytes because NaN never equals itself; for 1e-40, a denormal, the bits stay
        // in the record although it is used as 0.
        EXPECT_EQ(0, std::memcmp(&raw, &row.sent, 4)) << "the record keeps what was sent";
        float back = -1;
        m.paramFromCore(VLX_PARAM_DRIVE, back);
        EXPECT_EQ(back, row.used);
    }
}

TEST(ModuleKit, EachKindReachesOnlyItsOwnOutput) {
    Owner<float, 0> owner(44100);
    Probe m(&owner.engine);
    m.paramToCore(VLX_PARAM_CLEAN, false);
    EXPECT_EQ(m.preset.flag.stored(), 0);
    m.paramToCore(VLX_PARAM_CLEAN, true);
    EXPECT_EQ(m.preset.flag.stored(), 2006);
    // Starting values that no read here should return, so an output written by mistake shows up.
    float f = -1;
    int i = -1;
    bool b = false;
    EXPECT_EQ(m.OnParamFromCore(VLX_PARAM_CLEAN, f, i, b), 1);
    EXPECT_TRUE(b);
    EXPECT_EQ(f, -1.0f);
    EXPECT_EQ(i, -1);
    b = true;
    EXPECT_EQ(m.OnParamFromCore(VLX_PARAM_DRIVE, f, i, b), 1);
    EXPECT_EQ(f, 2.0f);
    EXPECT_EQ(i, -1);
    EXPECT_TRUE(b);
    // Not its own: refused, nothing written, nothing applied.
    const size_t applied = m.applied.size();
    EXPECT_EQ(m.OnParamToCore(VLX_PARAM_BASS, 1.0f, 1, true), 0);
    EXPECT_EQ(m.OnParamFromCore(VLX_PARAM_BASS, f, i, b), 0);
    EXPECT_EQ(m.applied.size(), applied);
}

}  // namespace
