// Module blocks: versions 10 and 11 against hand-built byte files, and blocks
// that are short, long, empty or of an unknown version.
#include <gtest/gtest.h>

#include <memory>

#include "ModuleTestSupport.h"
#include "qwxAudioPlugin/qwxSplitters.h"

using namespace moduletest;

namespace {

using Bytes = std::vector<unsigned char>;

// Takes ownership of the raw block and copies it out. The pointer carries no length, so that comes
// from getPresetSize for the same version. A version without a block gives an empty result.
Bytes blockOf(qwxcModuleCore<float, 0>& m, int version) {
    std::unique_ptr<char[]> b(m.getPreset(version));
    if (!b) return Bytes();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(b.get());
    return Bytes(p, p + m.getPresetSize(version));
}

Bytes fixture(const char* name) {
    Bytes b = vlxtest::readBytes(vlxtest::fixture(std::string("module/") + name));
    // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
    // value. A missing file is reported by name and the caller goes on with no bytes.
    EXPECT_FALSE(b.empty()) << name;
    return b;
}

// The pointer holds only until the vector is resized or destroyed.
char* chars(Bytes& b) { return reinterpret_cast<char*>(b.data()); }

class BlockTest : public ::testing::Test {
protected:
    // The module takes the engine's address, so rig must stay declared above it: it is built first
    // and destroyed last.
    Rig<float, 0> rig;
    Recorder<float, 0> module{&rig.engine};
    Capture log;

    // Each field differs from its default, and the four bytes of mode differ from each other, so a
    // lost field or a swapped byte order shows up.
    void setRecord() {
        module.record.level = 0.75f;
        module.record.mode = 0x01020304;
        module.record.flag = true;
    }
    bool recordIsDefault() {
        // Exact float comparison works here because 0.25 and the 0.75 of setRecord have exact
        // binary forms.
        return module.record.level.raw() == 0.25f && module.record.mode == 3 && !module.record.flag;
    }
};

}  // namespace

TEST_F(BlockTest, SizesPerVersion) {
    EXPECT_EQ(module.getPresetSize(10), 12 + 8);
    EXPECT_EQ(module.getPresetSize(11), 12 + 44);
    // Versions on either side of 10 and 11 have size 0, and no block is made for them.
    EXPECT_EQ(module.getPresetSize(12), 0);
    EXPECT_EQ(module.getPresetSize(9), 0);
    EXPECT_EQ(module.getPreset(12), nullptr);
}

TEST_F(BlockTest, WritesVersion10And11ByteForByte) {
    setRecord();
    module.enabled = true;
    module.setCurrentProcessingChannels(1);
    EXPECT_EQ(blockOf(module, 10), fixture("recorder_v10_on_mono.bin"));

    // The opposite state of the version 10 case, so both values of the on/off and channel settings
    // get written.
    module.enabled = false;
    module.setCurrentProcessingChannels(2);
    EXPECT_EQ(blockOf(module, 11), fixture("recorder_v11_off_stereo.bin"));
}

TEST_F(BlockTest, ReadsVersion10And11) {
    // Starts from off, so that the switch to on below can only come from the block.
    module.enabled = false;
    Bytes v10 = fixture("recorder_v10_on_mono.bin");
    EXPECT_EQ(module.setPreset(chars(v10), int(v10.size()), 10), module.setResult);
    EXPECT_TRUE(module.enabled);
    EXPECT_EQ(module.getCurrentProcessingChannels(), 1);
    EXPECT_EQ(module.record.level.raw(), 0.75f);
    EXPECT_EQ(module.record.mode, 0x01020304);
    EXPECT_TRUE(module.record.flag);
    // An exact size leads to a single call with the payload, 20 - 8 = 12 bytes, and no call for
    // defaults before it.
    ASSERT_EQ(module.setCalls, std::vector<int>{12});
    EXPECT_EQ(log.countAny("size differs"), 0);

    // Bytes 8 to 43 of version 11 are skipped whatever they hold.
    module.resetRecord();
    Bytes v11 = fixture("recorder_v11_noisy_head.bin");
    EXPECT_EQ(module.setPreset(chars(v11), int(v11.size()), 11), module.setResult);
    EXPECT_FALSE(module.enabled);
    EXPECT_EQ(module.getCurrentProcessingChannels(), 2);
    EXPECT_EQ(module.record.mode, 0x01020304);
    // Written back, the block equals the fixture with the ordinary head, so the odd bytes that
    // were skipped on reading are not carried along.
    EXPECT_EQ(blockOf(module, 11), fixture("recorder_v11_off_stereo.bin"));
}

TEST_F(BlockTest, OnlyExactly2006IsTrueInTheHead) {
    Bytes v10 = fixture("recorder_v10_on_mono.bin");
    // 2006 is 0x07D6, stored as D6 07 00 00. Replacing the two low bytes turns the word into 1,
    // which an ordinary bool test would take as true. The word at byte 4 gets the same change.
    v10[0] = 1;
    v10[1] = 0;
    v10[4] = 1;
    v10[5] = 0;
    // Starts from mono, so ending on 2 channels proves that the second word was read as false and
    // applied.
    module.setCurrentProcessingChannels(1);
    module.setPreset(chars(v10), int(v10.size()), 10);
    EXPECT_FALSE(module.enabled);
    EXPECT_EQ(module.getCurrentProcessingChannels(), 2);
}

TEST_F(BlockTest, MergeRecordRoundTripsByteForByte) {
    utl_splitter_merge<float, 0> merge(&rig.engine);
    Bytes in = fixture("merge_v10_on_stereo.bin");
    ASSERT_EQ(int(in.size()), merge.getPresetSize(10));
    // Off and mono are the opposite of what the block holds, so both checks after the read need a
    // real change.
    merge.enabled = false;
    merge.setCurrentProcessingChannels(1);
    EXPECT_EQ(merge.setPreset(chars(in), int(in.size()), 10), 1);
    EXPECT_TRUE(merge.enabled);
    EXPECT_EQ(merge.getCurrentProcessingChannels(), 2);
    float mix = 0, panB = 0;
    bool invert = false;
    EXPECT_EQ(merge.paramFromCore(QWX_PARAM_SPLIT_MIX, mix), 1);
    EXPECT_EQ(merge.paramFromCore(QWX_PARAM_SPLIT_PAN_B, panB), 1);
    EXPECT_EQ(merge.paramFromCore(QWX_PARAM_SPLIT_INVERT_B, invert), 1);
    EXPECT_EQ(mix, 25.0f);
    EXPECT_EQ(panB, 100.0f);
    EXPECT_TRUE(invert);
    // Reserved values must survive the read as well, or the byte comparison at the end would fail.
    EXPECT_EQ(merge.preset.reserved[0], 7);
    EXPECT_EQ(merge.preset.reserved[15], -1);

    std::unique_ptr<char[]> out(merge.getPreset(10));
    ASSERT_TRUE(out);
    EXPECT_EQ(Bytes(out.get(), out.get() + in.size()), in);
}

// Runs each bad block against a module holding a non-default record, then checks the order of hook
// calls, the head state, the log and the result.
TEST_F(BlockTest, HostileBlocksLeaveTheModuleOnItsDefaults) {
    Bytes good = fixture("recorder_v10_on_mono.bin");
    Bytes big = good;
    big.resize(good.size() + 4, 0xEE);
    Bytes v11 = fixture("recorder_v11_off_stereo.bin");
    struct Case {
        const char* name;
        const Bytes* bytes;  // null: a null pointer
        int size;
        int version;
        bool smallerOk;
        // Needs the first 8 bytes to be present. The version 11 block cut to 30 bytes still has
        // them, though its 44-byte head is incomplete; a block of 5 bytes does not.
        bool headTaken;  // the on/off and mono words are read
    };
    const Case cases[] = {
        {"4 bytes short", &good, 16, 10, false, true},
        {"4 bytes short, module takes smaller ones", &good, 16, 10, true, true},
        {"shorter than its head", &good, 5, 10, true, false},
        {"empty", &good, 0, 10, false, false},
        {"null with a size", nullptr, 20, 10, true, false},
        {"negative size", &good, -20, 10, true, false},
        {"version 11 cut inside its head", &v11, 30, 11, true, true},
        {"4 bytes too long", &big, 24, 10, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for every case, so nothing left by the previous one can pass for a result.
        setRecord();
        module.enabled = false;  // the fixture's head says on and mono
        module.setCurrentProcessingChannels(2);
        module.smallerOk = c.smallerOk;
        module.setCalls.clear();
        log.clear();
        Bytes copy = c.bytes ? *c.bytes : Bytes();
        char* data = c.bytes ? chars(copy) : nullptr;

        const int result = module.setPreset(data, c.size, c.version);

        // The version 11 fixture says off and stereo, the same as the starting state, so only the
        // version 10 blocks can show a change from their head.
        const bool v10head = c.bytes == &good || c.bytes == &big;
        EXPECT_EQ(module.enabled, c.headTaken && v10head);
        EXPECT_EQ(module.getCurrentProcessingChannels(), c.headTaken && v10head ? 1 : 2);
        EXPECT_EQ(log.count(TKL_LOG_STATUS, "Module preset size differs from current version, probably an old "
                                             "version. Applying default values first."),
                  1);
        // Fatal, because the next line reads the first element.
        ASSERT_FALSE(module.setCalls.empty());
        EXPECT_EQ(module.setCalls[0], 0);  // defaults first
        if (c.smallerOk && c.size == 16) {
            // A module that takes older records gets the payload it holds.
            EXPECT_EQ(module.setCalls, (std::vector<int>{0, 8}));
            EXPECT_EQ(result, module.setResult);
            continue;
        }
        EXPECT_EQ(module.setCalls.size(), 1u);
        // This 1 comes from the recorder's null branch; setResult would be 5.
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(recordIsDefault());
        // Reached with sizes 16, 5, 0 and -20. The 5 and -20 cases are refused even though
        // smallerOk is true, since they leave no payload after the head.
        if (c.size < 20) {
            EXPECT_EQ(log.count(TKL_LOG_STATUS, "Module does not accept older version presets"), 1);
        }
    }
}

TEST_F(BlockTest, UnknownVersionChangesNothing) {
    Bytes good = fixture("recorder_v10_on_mono.bin");
    setRecord();
    module.enabled = false;
    // Unlike a wrong size, an unknown version returns 0 without applying defaults or logging.
    EXPECT_EQ(module.setPreset(chars(good), int(good.size()), 12), 0);
    EXPECT_FALSE(module.enabled);
    EXPECT_TRUE(module.setCalls.empty());
    EXPECT_TRUE(log.records.empty());
}

// Only the payload after the head counts: 20 - 8 = 12 just fits the record, 21 - 8 = 13 does not,
// and 57 - 44 = 13 fails in the same way. The 16-byte block passes although smallerOk is false, so
// that setting plays no part here.
TEST_F(BlockTest, AcceptsPayloadsNoLargerThanTheRecord) {
    EXPECT_TRUE(module.acceptsPresetWithSize(20, 10));
    EXPECT_TRUE(module.acceptsPresetWithSize(16, 10));
    EXPECT_FALSE(module.acceptsPresetWithSize(21, 10));
    EXPECT_TRUE(module.acceptsPresetWithSize(56, 11));
    EXPECT_FALSE(module.acceptsPresetWithSize(57, 11));
    EXPECT_TRUE(module.acceptsPresetWithSize(100000, 12));  // payload 0
}

TEST_F(BlockTest, ResetSwitchesOnAndKeepsTheChannels) {
    setRecord();
    module.enabled = false;
    module.setCurrentProcessingChannels(1);
    // Gives 1, the result of the recorder's defaults branch, and not the 5 it returns for real
    // data.
    EXPECT_EQ(module.resetPreset(), 1);
    EXPECT_TRUE(module.enabled);
    EXPECT_EQ(module.getCurrentProcessingChannels(), 1);
    EXPECT_TRUE(recordIsDefault());
}
