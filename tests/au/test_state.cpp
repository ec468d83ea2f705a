// Saved state: the engine's program chunk rides in the class-info dictionary,
// comes back in a fresh instance, and hostile states leave the chain as it was.
#include <gtest/gtest.h>

#include "AuHost.h"
#include "qwxAudioPlugin/Vw_miscNativeAccess.h"

using namespace autest;

namespace {

TEST(AuState, RoundTripsTheChainIntoAFreshInstance) {
    std::vector<unsigned char> chunk;
    AUPropertyValue state;
    int modules = 0;
    {
        // The source unit is closed at the end of this block, so the saved state has to stand on
        // its own when it is restored below.
        Unit u;
        u.addModule("amp_01");
        u.addModule();
        modules = u.modules();
        ASSERT_EQ(modules, 4);
        chunk = u.chunk();
        ASSERT_FALSE(chunk.empty());
        ASSERT_EQ(u.saveState(state), noErr);
    }
    ASSERT_EQ(state.kind, AUPropertyValue::Dictionary);
    const AUPropertyValue* saved = state.find("qwxAuWrapperPreset");
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->kind, AUPropertyValue::Data);
    // The entry must equal the chunk fetched separately before the save, so the engine's data is
    // stored unaltered and fetching it twice gives the same bytes.
    EXPECT_EQ(saved->bytes, chunk);
    for (const char* key : {"version", "type", "subtype", "manufacturer", "data", "name"})
        EXPECT_NE(state.find(key), nullptr) << key;

    Unit fresh;
    ASSERT_EQ(fresh.modules(), 0);
    ASSERT_EQ(fresh.restoreState(state), noErr);
    EXPECT_EQ(fresh.modules(), modules);
    // Stricter than the module count: saving the restored chain again must reproduce every byte.
    EXPECT_EQ(fresh.chunk(), chunk);
}

TEST(AuState, HostileStatesLeaveTheChainAsItWas) {
    Unit source;
    source.addModule("amp_01");
    source.addModule();
    AUPropertyValue good;
    ASSERT_EQ(source.saveState(good), noErr);
    const std::vector<unsigned char> chunk = good.find("qwxAuWrapperPreset")->bytes;
    // The cases below cut the chunk to 40 bytes or drop its last 9, and both cuts have to fall
    // inside it.
    ASSERT_GT(chunk.size(), 80u);

    // Works on a copy of the good state with one entry set, so a refusal can be put down to that
    // entry.
    auto with = [&](const char* key, const AUPropertyValue& value) {
        AUPropertyValue s = good;
        s.set(key, value);
        return s;
    };
    std::vector<unsigned char> flipped = chunk;
    // XOR with a nonzero mask changes each of the first four bytes for certain; the rest of the
    // chunk stays intact.
    for (size_t i = 0; i < 4; ++i) flipped[i] ^= 0x5A;
    AUPropertyValue noVersion = good;
    // Relies on the version being the first entry of the saved dictionary.
    noVersion.entries.erase(noVersion.entries.begin());
    AUPropertyValue notDictionary = AUPropertyValue::ofData(chunk.data(), chunk.size());

    // Two outcomes are expected. An unusable chunk inside a matching dictionary still gives noErr,
    // so the status does not tell whether a chain was loaded. A wrong identity, a part entry or a
    // missing version is refused with an error.
    const struct {
        const char* what;
        AUPropertyValue state;
        OSStatus expected;
    } cases[] = {
        {"chunk as a string", with("qwxAuWrapperPreset", AUPropertyValue::ofString("chunk")), noErr},
        {"chunk as a number", with("qwxAuWrapperPreset", AUPropertyValue::ofNumber(7)), noErr},
        {"empty chunk", with("qwxAuWrapperPreset", AUPropertyValue::ofData(nullptr, 0)), noErr},
        {"truncated header", with("qwxAuWrapperPreset", AUPropertyValue::ofData(chunk.data(), 40)), noErr},
        {"cut module block", with("qwxAuWrapperPreset", AUPropertyValue::ofData(chunk.data(), chunk.size() - 9)), noErr},
        {"foreign tag", with("qwxAuWrapperPreset", AUPropertyValue::ofData(flipped.data(), flipped.size())), noErr},
        {"other subtype", with("subtype", AUPropertyValue::ofNumber(fourCC("XXXX"))), kAudioUnitErr_InvalidPropertyValue},
        {"other maker", with("manufacturer", AUPropertyValue::ofNumber(1)), kAudioUnitErr_InvalidPropertyValue},
        {"version 1", with("version", AUPropertyValue::ofNumber(1)), kAudioUnitErr_InvalidPropertyValue},
        {"a part", with("part", AUPropertyValue::ofNumber(0)), kAudioUnitErr_InvalidPropertyValue},
        {"no version", noVersion, kAudioUnitErr_InvalidPropertyValue},
        {"not a dictionary", notDictionary, kAudioUnitErr_InvalidPropertyValue},
    };
    for (const auto& c : cases) {
        Unit target;
        // The target's chain differs from the source's, which also has amp_01, so a state applied
        // by mistake would change both the count and the chunk.
        target.addModule();
        const std::vector<unsigned char> before = target.chunk();
        const int modules = target.modules();
        EXPECT_EQ(target.restoreState(c.state), c.expected) << c.what;
        EXPECT_EQ(target.modules(), modules) << c.what;
        EXPECT_EQ(target.chunk(), before) << c.what;
    }

    // The dictionary comes only whole, as one value.
    Unit target;
    // Four bytes are fewer than a whole AUPropertyValue, so even the good state is refused.
    EXPECT_EQ(AudioUnitSetProperty(target.unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &good, 4),
              kAudioUnitErr_InvalidPropertyValue);
}

}  // namespace
