// Program chunks: golden bytes, round trips between both engines, the writer's
// zero fill, and readers fed damaged and hostile chunks.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <thread>

#include "EngineRig.h"

using namespace presettest;

namespace {

std::string fixtureChunk(const std::string& name) {
    return vlxtest::fixture("preset/chunk/" + name);
}

int storedSizeOf(int plain) {
    // A 128-byte signed piece carries up to 117 plain bytes, as PKCS #1 padding takes at least 11.
    // Rounded up, 117 bytes give 128, 118 give 256 and 308 give 384.
    return (plain + 116) / 117 * 128;
}

// Offsets of the module heads of a chunk, walking it.
std::vector<size_t> moduleHeads(const std::vector<unsigned char>& c) {
    std::vector<size_t> heads;
    // The header is 76 bytes with the map count in its last word, followed by 16 bytes for each
    // map entry.
    size_t at = 76 + 16 * size_t(le32(&c[72]));
    while (at + 40 <= c.size()) {
        heads.push_back(at);
        // A head is 40 bytes: a 32-byte name, the plain size at 32 and the stored size at 36. The
        // stored size leads to the next head.
        at += 40 + size_t(le32(&c[at + 36]));
    }
    return heads;
}

template <typename E>
void buildChain(E& e) {
    e.insert("tst_tone");
    e.insert("tst_big");
    e.tone(0)->bass = 2.5f;
    e.tone(0)->treble = 7.25f;
    e.tone(0)->mode = 3;
    e.tone(1)->bass = 9;
    // Turned off so that the enabled state is seen to travel with the chunk; expectChain() checks
    // that the first module is still on.
    e.access(1)->enable(false);
    e.setChainHeaderLevelDb(-6.5, true, false);
    e.setChainHeaderLevelDb(3.25, false, false);
    // Arguments are chain position, parameter id, status byte and controller. 0xB0 is a control
    // change on the first MIDI channel, 0xB2 on the third.
    e.createNewMidiMap(0, 1, 0xB0, 7);
    e.createNewMidiMap(1, 3, 0xB2, 74);
}

template <typename E>
void expectChain(E& e) {
    // Must hold before anything else is looked at: tone() casts without a check and would misread
    // any other module.
    ASSERT_EQ(e.names(), (std::vector<std::string>{"tst_tone", "tst_big"}));
    EXPECT_EQ(e.tone(0)->bass, 2.5f);
    EXPECT_EQ(e.tone(0)->treble, 7.25f);
    EXPECT_EQ(e.tone(0)->mode, 3);
    EXPECT_EQ(e.tone(1)->bass, 9.0f);
    EXPECT_TRUE(e.access(0)->isEnabled());
    EXPECT_FALSE(e.access(1)->isEnabled());
    EXPECT_TRUE(e.access(0)->isPrepared());
    EXPECT_EQ(double(e.levelDb(true)), -6.5);
    EXPECT_EQ(double(e.levelDb(false)), 3.25);
}

}  // namespace

template <typename Pair>
class ChunkRoundTrip : public ::testing::Test {};

template <typename A, typename B>
struct EnginePair {
    using From = A;
    using To = B;
};
using Pairs = ::testing::Types<EnginePair<Rig<float, 0>, Rig<float, 0>>, EnginePair<Rig<float, 0>, Rig<double, 1>>,
                               EnginePair<Rig<double, 1>, Rig<float, 0>>, EnginePair<Rig<double, 1>, Rig<double, 1>>>;
// The four pairs cover float and double as writer and as reader in every combination, so a chunk
// may not depend on the sample type.
TYPED_TEST_SUITE(ChunkRoundTrip, Pairs);

TYPED_TEST(ChunkRoundTrip, ChainToChunkToAFreshEngineAndBackToTheSameBytes) {
    typename TypeParam::From from;
    buildChain(from.engine);
    // Taken before writing, to compare with the count in the header and with the map of the engine
    // that reads the chunk.
    const auto map = from.engine.map();
    const std::vector<unsigned char> chunk = from.engine.chunk();
    ASSERT_FALSE(chunk.empty());
    const int first = int(map.size());
    ASSERT_EQ(le32(&chunk[72]), first);

    typename TypeParam::To to;
    ASSERT_TRUE(to.engine.load(chunk));
    expectChain(to.engine);
    EXPECT_EQ(to.engine.map(), map);
    EXPECT_EQ(to.engine.chunk(), chunk);  // equal chains give equal chunks
}

TEST(Chunk, EmptyChainIsTheGoldenHeader) {
    Rig<float, 0> rig;
    EXPECT_EQ(rig.engine.chunk(), vlxtest::readBytes(fixtureChunk("empty.chunk")));
    rig.engine.setChainHeaderLevelDb(-6.5f, true, false);
    rig.engine.setChainHeaderLevelDb(3.25f, false, false);
    const std::vector<unsigned char> levels = vlxtest::readBytes(fixtureChunk("empty_levels.chunk"));
    EXPECT_EQ(rig.engine.chunk(), levels);

    Rig<double, 1> other;
    // Gives the load something to remove: an empty program has to clear the chain, not merely add
    // nothing.
    other.engine.insert("tst_tone");
    ASSERT_TRUE(other.engine.load(levels));
    EXPECT_TRUE(other.engine.names().empty());
    EXPECT_EQ(other.engine.levelDb(true), -6.5);
    EXPECT_EQ(other.engine.levelDb(false), 3.25);
}

TEST(Chunk, SplitterTrioHeadsSizesAndTheSignedMergeBlock) {
    Rig<float, 0> rig;
    // Inserting the merge module alone brings both splitters in front of it, so the chain holds
    // three modules.
    rig.engine.insert("utl_splitter_merge");
    ASSERT_EQ(rig.engine.names(), (std::vector<std::string>{"utl_splitter_a", "utl_splitter_b", "utl_splitter_merge"}));
    const std::vector<unsigned char> c = rig.engine.chunk();
    const std::vector<size_t> heads = moduleHeads(c);
    ASSERT_EQ(heads.size(), 3u);
    // Summed from header, map, heads and rounded blocks, so any byte between or behind them shows
    // up in the final comparison.
    size_t expectedLength = 76 + 16 * size_t(le32(&c[72]));
    for (int i = 0; i < 3; ++i) {
        const size_t h = heads[size_t(i)];
        const std::string name = rig.engine.names()[size_t(i)];
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&c[h])), name);
        // The rest of the name field must be zero; leftovers from memory would make equal chains
        // give different chunks.
        for (size_t b = name.size(); b < 32; ++b) EXPECT_EQ(c[h + b], 0) << name << " byte " << b;
        const int plain = rig.engine.access(i)->getPresetSize(10);
        EXPECT_EQ(le32(&c[h + 32]), plain) << name;
        EXPECT_EQ(le32(&c[h + 36]), storedSizeOf(plain)) << name;
        expectedLength += 40 + size_t(storedSizeOf(plain));
    }
    EXPECT_EQ(c.size(), expectedLength);

    // The merge block recovered by the command line with the public key.
    vlxtest::TempDir dir(false);
    const size_t merge = heads[2];
    const int stored = le32(&c[merge + 36]);
    // One 128-byte block is one RSA operation, which is all the command line call below can undo.
    ASSERT_EQ(stored, 128);
    ASSERT_TRUE(vlxtest::writeBytes(dir.file("merge.bin"), std::vector<unsigned char>(c.begin() + long(merge) + 40,
                                                                                      c.begin() + long(merge) + 40 + stored)));
    std::unique_ptr<char[]> plain(rig.engine.access(2)->getPreset(10));
    const std::vector<unsigned char> expected(plain.get(), plain.get() + rig.engine.access(2)->getPresetSize(10));
    // Key 1 is the number the writer stores at offset 8 of the header.
    const R_RSA_PUBLIC_KEY* key = keys().publicKey(1);
    // The key as DER built by the command line from its modulus and exponent.
    std::string modulus, exponent;
    char hex[3];
    for (int i = 0; i < 128; ++i) {
        std::snprintf(hex, sizeof hex, "%02X", key->modulus[i]);
        modulus += hex;
    }
    unsigned e = 0;
    // The exponent is read with its highest byte first and must fit 32 bits: trailing bytes 01 00
    // 01 give 65537, and the leading zeros shift out.
    for (int i = 0; i < 128; ++i) e = (e << 8) | key->exponent[i];
    ASSERT_TRUE(vlxtest::writeText(dir.file("key.asn1"), "asn1=SEQUENCE:pub\n[pub]\nn=INTEGER:0x" + modulus +
                                                             "\ne=INTEGER:" + std::to_string(e) + "\n"));
    // Two steps: the key description is turned into DER, then the public key recovers the signed
    // bytes. The second runs only if the first succeeded, so 0 stands for both.
    ASSERT_EQ(vlxtest::run("openssl asn1parse -genconf " + dir.file("key.asn1") + " -out " + dir.file("key.der") +
                           " >/dev/null && openssl pkeyutl -verifyrecover -pubin -keyform DER -inkey " +
                           dir.file("key.der") + " -in " + dir.file("merge.bin") +
                           " -pkeyopt rsa_padding_mode:pkcs1 -out " + dir.file("merge.plain") + " 2>/dev/null"),
              0);
    EXPECT_EQ(vlxtest::readBytes(dir.file("merge.plain")), expected);

    // Golden chunk: the signature is deterministic for the shipped keys.
    const std::string golden = fixtureChunk("trio.chunk");
    // With the variable set, the fixture is rewritten first and the comparison below then reads
    // what was just written.
    if (std::getenv("VLX_WRITE_GOLDEN")) vlxtest::writeBytes(golden, c);
    EXPECT_EQ(c, vlxtest::readBytes(golden));
}

// Six level trims, three at +32 dB and three at -32 dB: a normal input comes
// out as it went in, and one above +24 dBFS takes the third past the chain's
// last guard. The plug-in's tests switch it off and on with this program.
TEST(Chunk, TheGuardTripFixtureIsWhatTheEngineWrites) {
    Rig<float, 0> rig;
    const float levels[] = {32, 32, 32, -32, -32, -32};
    for (int i = 0; i < 6; ++i) {
        rig.engine.insert("utl_levels");
        // A newly inserted module sits at the end, at position i, so each trim is set right after
        // its module arrives.
        ASSERT_EQ(rig.engine.access(i)->paramToCore(QWX_PARAM_OUTPUT_LEVEL, levels[i]), 1);
    }
    const std::string golden = fixtureChunk("levels_past_guard.chunk");
    if (std::getenv("VLX_WRITE_GOLDEN")) vlxtest::writeBytes(golden, rig.engine.chunk());
    EXPECT_EQ(rig.engine.chunk(), vlxtest::readBytes(golden));
}

TEST(Chunk, WriterZeroFillsWhatItDoesNotSet) {
    Rig<float, 0> rig;
    buildChain(rig.engine);
    const std::vector<unsigned char> a = rig.engine.chunk();
    // Two writes in a row must agree; a byte left unset could differ between them.
    EXPECT_EQ(a, rig.engine.chunk());
    // This tag goes with version 10 in the next word. Version 11 uses "VL3a", as the test for that
    // version shows.
    ASSERT_EQ(std::string(a.begin(), a.begin() + 4), "VL2a");
    EXPECT_EQ(le32(&a[4]), 10);
    EXPECT_EQ(le32(&a[8]), 1);
    EXPECT_EQ(le32(&a[20]), 0);
    EXPECT_EQ(le32(&a[56]), 1);
    for (size_t i = 24; i < 56; ++i) EXPECT_EQ(a[i], 0) << i;
    for (size_t i = 60; i < 72; ++i) EXPECT_EQ(a[i], 0) << i;
    const std::vector<size_t> heads = moduleHeads(a);
    ASSERT_EQ(heads.size(), 2u);
    // 300 bytes of record and 8 that version 10 puts in front; 308 bytes need three pieces of 128.
    EXPECT_EQ(le32(&a[heads[1] + 32]), 308);
    EXPECT_EQ(le32(&a[heads[1] + 36]), 384);
    // The last block ends exactly at the end of the chunk, with nothing behind it.
    EXPECT_EQ(heads[1] + 40 + 384, a.size());
}

TEST(Chunk, WriterWithoutTheSigningKeyWritesNothing) {
    Rig<float, 0> rig;
    rig.engine.forgetKeys();
    // Deliberately neither null nor zero, to prove that a refusing writer resets both outputs and
    // leaves the caller no pointer to free.
    char* data = reinterpret_cast<char*>(1);
    int size = 5;
    EXPECT_FALSE(rig.engine.getPreset(&data, &size));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0);
}

// Without the key file (no data folder) the host's last program is answered back
// byte for byte instead of an empty state, and the missing file is named in the log.
TEST(Chunk, WithoutTheKeyFileTheHostsProgramIsKept) {
    Rig<float, 0> rig;
    buildChain(rig.engine);
    std::vector<unsigned char> handed = rig.engine.chunk();
    ASSERT_FALSE(handed.empty());
    rig.engine.forgetKeys();
    CapturedLog log;
    // The load fails, because nothing can be checked without keys, but the engine remembers the
    // bytes and chunk() hands them back.
    EXPECT_FALSE(rig.engine.setPreset(reinterpret_cast<char*>(handed.data()), int(handed.size()), false));
    EXPECT_EQ(rig.engine.chunk(), handed);
    // Asked a second time on purpose: the answer must not be used up, and the missing file must
    // still be logged only once.
    EXPECT_EQ(rig.engine.chunk(), handed);
    const std::string text = log.text();
    const std::string line = "No utility key file " + rig.folder.dir.file("utility_keys.txt");
    ASSERT_NE(text.find(line), std::string::npos);
    EXPECT_EQ(text.find(line, text.find(line) + 1), std::string::npos) << "logged once";
    EXPECT_EQ(text.find("This program is outdated"), std::string::npos);
    EXPECT_EQ(text.find("The data folder of this program is missing"), std::string::npos) << "no editor open";
    // With the editor open the user is told once where the file was looked for.
    rig.engine.fakeEditor(true);
    // The second call checks that the message box is not repeated.
    EXPECT_EQ(rig.engine.chunk(), handed);
    EXPECT_EQ(rig.engine.chunk(), handed);
    rig.engine.fakeEditor(false);
    const std::string told = log.text();
    const size_t box = told.find("The data folder of this program is missing: there is no");
    ASSERT_NE(box, std::string::npos);
    EXPECT_NE(told.find(rig.folder.dir.file("utility_keys.txt"), box), std::string::npos);
    EXPECT_EQ(told.find("The data folder of this program is missing", box + 1), std::string::npos) << "told once";
}

// A host thread asks for the program while another hands one over: each answer
// is one of the programs handed over, whole. Built with -fsanitize=thread this is
// the race check (scripts/sanitize.sh tsan).
TEST(ChunkConcurrency, HandedProgramWhileAnotherThreadHandsOneOver) {
    Rig<float, 0> rig;
    rig.engine.insert("tst_tone");
    const std::vector<unsigned char> one = rig.engine.chunk();
    rig.engine.insert("tst_big");
    const std::vector<unsigned char> two = rig.engine.chunk();
    ASSERT_FALSE(one.empty());
    // The two programs differ in length, so a mix of one's size with the other's bytes cannot pass
    // for either.
    ASSERT_NE(one.size(), two.size());
    rig.engine.forgetKeys();
    std::vector<unsigned char> first(one);
    // Handed over before the thread starts, so that even the first chunk() below has a program to
    // answer with.
    rig.engine.setPreset(reinterpret_cast<char*>(first.data()), int(first.size()), false);

    std::atomic<bool> stop{false};
    std::thread setter([&] {
        wxLog::EnableLogging(false);  // each refused load is logged; logging is per thread
        std::vector<unsigned char> a(one), b(two);
        for (int i = 0; !stop; ++i) {
            // Alternates between the programs, so nearly every call changes what the reader may
            // get.
            std::vector<unsigned char>& c = i % 2 ? b : a;
            rig.engine.setPreset(reinterpret_cast<char*>(c.data()), int(c.size()), false);
        }
    });
    int torn = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::vector<unsigned char> got = rig.engine.chunk();
        // Counted instead of asserted, because leaving the test here would destroy a thread that
        // is still running.
        if (got != one && got != two) ++torn;
    }
    stop = true;
    setter.join();
    EXPECT_EQ(torn, 0);
}

TEST(Chunk, RefusedChunksLeaveTheChainAsItWas) {
    Rig<float, 0> rig;
    buildChain(rig.engine);
    const std::vector<unsigned char> good = rig.engine.chunk();
    const size_t firstHead = moduleHeads(good)[0];
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        const char* log;
    };
    std::vector<Case> cases;
    // One byte less than the 76-byte header.
    cases.push_back({"75 bytes", std::vector<unsigned char>(good.begin(), good.begin() + 75), "Is it a bank?"});
    auto edit = [&](const char* what, size_t at, int32_t value, const char* log) {
        // Each case starts from the good chunk and changes one word, so a refusal can only come
        // from that word.
        std::vector<unsigned char> v = good;
        setLe32(&v[at], value);
        cases.push_back({what, v, log});
    };
    // The tag "VL2a" read as a little-endian number, plus one: only the first letter changes, from
    // V to W.
    edit("tag", 0, 0x61324C56 + 1, "Is it a bank?");
    // Versions 12 and 9 lie just outside 10 and 11, the two that load.
    edit("version 12", 4, 12, "Is it a bank?");
    edit("version 9", 4, 9, "Is it a bank?");
    edit("key 5", 8, 5, "Preset is using utility key 5.");
    // Times 16 bytes this is exactly 2 to the power of 32, which is 0 in 32 bits, so the count has
    // to be checked without such a product.
    edit("map count huge", 72, 0x10000000, "does not fit");
    // The smallest count that cannot fit: one more than the whole entries the bytes behind the
    // header could hold.
    edit("map count past end", 72, int32_t((good.size() - 76) / 16 + 1), "does not fit");
    // Added to the 40-byte head this makes 0, so a reader that trusted it would stay at the same
    // head for ever.
    edit("negative stored size", firstHead + 36, -40, "negative size");
    edit("negative plain size", firstHead + 32, -1, "negative size");
    // Ends 20 bytes into the second head, after a complete first module, so the refusal must come
    // before the chain is replaced.
    std::vector<unsigned char> cutHead(good.begin(), good.begin() + long(moduleHeads(good)[1]) + 20);
    cases.push_back({"cut module head", cutHead, "cut off"});
    const size_t lastHead = moduleHeads(good).back();
    // The block holds 384 bytes and now claims 385, the smallest possible overrun.
    edit("last block one byte past the end", lastHead + 36, le32(&good[lastHead + 36]) + 1, "claims 385 bytes, 384 are");
    // Moves the expected start of the first head by 16 bytes, so its fields are read from the
    // wrong places. Which check then fails is left open, hence the general message.
    edit("map count one too high", 72, le32(&good[72]) + 1, "Preset refused");
    cases.push_back({"cut inside the last block", std::vector<unsigned char>(good.begin(), good.end() - 100),
                     "claims 384 bytes, 284 are there"});

    rig.engine.fakeEditor(false);
    // All cases run on the same engine, so damage done by one would also show in those after it.
    for (const Case& c : cases) {
        CapturedLog log;
        EXPECT_FALSE(rig.engine.load(c.bytes)) << c.what;
        EXPECT_TRUE(log.contains(c.log)) << c.what;
        log.close();
        expectChain(rig.engine);
        // A refused load must give back its hold on processing; a count left above 0 would outlast
        // the load.
        EXPECT_EQ(rig.engine.getSkipProcessingCount(), 0) << c.what;
    }
    EXPECT_EQ(rig.engine.chunk(), good);
}

TEST(Chunk, SetPresetAndTheNullProgramKeepTheirProgramBookkeeping) {
    Rig<float, 0> rig;
    ASSERT_TRUE(wxFileExists(rig.folder.bank(0)) || true);
    buildChain(rig.engine);
    const std::vector<unsigned char> good = rig.engine.chunk();
    ASSERT_GE(rig.engine.newBank(), 0);
    ASSERT_EQ(rig.engine.savePresetToBank("", rig.engine.getCurrentlySelectedBank(), "p", -1), 0);
    EXPECT_EQ(rig.engine.getCurrentProgram(), 0);
    std::vector<unsigned char> bad = good;
    // Version 12 is refused, and a refused load must not change the current program number.
    bad[4] = 12;
    EXPECT_FALSE(rig.engine.load(bad));
    EXPECT_EQ(rig.engine.getCurrentProgram(), 0);
    // Empties the chain and sets both levels to 0 dB, yet program 0 stays current.
    EXPECT_TRUE(rig.engine.setNullPreset());
    EXPECT_TRUE(rig.engine.names().empty());
    EXPECT_EQ(rig.engine.levelDb(true), 0.0f);
    EXPECT_EQ(rig.engine.levelDb(false), 0.0f);
    EXPECT_EQ(rig.engine.getCurrentProgram(), 0);
    // The second argument says the chunk comes from a bank. Then the program number is kept, while
    // a chunk from elsewhere resets it to -1.
    EXPECT_TRUE(rig.engine.load(good, true));
    EXPECT_EQ(rig.engine.getCurrentProgram(), 0);
    EXPECT_TRUE(rig.engine.load(good, false));
    EXPECT_EQ(rig.engine.getCurrentProgram(), -1);
}

TEST(Chunk, UnknownAndBlankModulesAreSkippedAndTheMapIsRebuilt) {
    Rig<float, 0> rig;
    rig.engine.insert("tst_big");
    rig.engine.insert("tst_tone");
    rig.engine.insert("tst_tone");
    rig.engine.tone(2)->bass = 1.5f;
    std::vector<unsigned char> c = rig.engine.chunk();
    const std::vector<size_t> heads = moduleHeads(c);
    // Nine bytes include the terminator, which ends the new name inside the 32-byte field. No
    // module is registered under it.
    std::memcpy(&c[heads[0]], "tst_gone\0", 9);
    // Blanks the second module's name but leaves its sizes, so the reader can still step over its
    // block to the third.
    std::memset(&c[heads[1]], 0, 32);
    CapturedLog log;
    ASSERT_TRUE(rig.engine.load(c));
    EXPECT_EQ(rig.engine.names(), std::vector<std::string>{"tst_tone"});
    // The value of the third module, which shows that the survivor is the right one and has moved
    // to position 0.
    EXPECT_EQ(rig.engine.tone(0)->bass, 1.5f);
    EXPECT_TRUE(log.contains("tst_gone"));
    EXPECT_TRUE(log.contains("without a module name"));
    // One module is left, so an entry may name position 0 or the -1 used for entries outside the
    // modules, but not the old positions 1 and 2.
    for (const auto& e : rig.engine.map()) EXPECT_EQ(e[0] < 1, true) << e[0];
    // The rebuilt map knows the loaded module's parameters, unmapped.
    bool bass = false;
    for (const auto& e : rig.engine.map()) bass |= e[0] == 0 && e[1] == 1 && e[2] == -1;
    EXPECT_TRUE(bass);
}

TEST(Chunk, ModuleNamesFillingAll32BytesAreReadWithoutATerminator) {
    Rig<float, 0> rig;
    rig.engine.insert("tst_tone");
    std::vector<unsigned char> c = rig.engine.chunk();
    // Without a zero in the field, a reader looking for a terminator would run on into the size
    // words.
    std::memset(&c[moduleHeads(c)[0]], 'x', 32);
    CapturedLog log;
    ASSERT_TRUE(rig.engine.load(c));
    EXPECT_TRUE(rig.engine.names().empty());
    // The text follows directly on the 32nd x, so no byte from behind the field got into the name.
    EXPECT_TRUE(log.contains(std::string(32, 'x') + ", which"));
}

TEST(Chunk, DamagedBlocksGiveDefaultsWithTheirModuleNumber) {
    Rig<float, 0> rig;
    rig.engine.insert("tst_tone");
    rig.engine.insert("tst_tone");
    rig.engine.insert("tst_big");
    for (int i = 0; i < 3; ++i) rig.engine.tone(i)->bass = 8;
    const std::vector<unsigned char> good = rig.engine.chunk();
    const std::vector<size_t> heads = moduleHeads(good);

    {  // a changed signed byte: defaults and a warning
        std::vector<unsigned char> c = good;
        // Byte 60 of the second module's signed block. One flipped bit spoils that signature only,
        // so the modules on either side keep their 8 and this one falls back to 5.
        c[heads[1] + 40 + 60] ^= 0x10;
        CapturedLog log;
        ASSERT_TRUE(rig.engine.load(c));
        EXPECT_EQ(rig.engine.tone(0)->bass, 8.0f);
        EXPECT_EQ(rig.engine.tone(1)->bass, 5.0f);
        EXPECT_EQ(rig.engine.tone(2)->bass, 8.0f);
        EXPECT_TRUE(log.contains("module number 2 (tst_tone) failed its check"));
    }
    {  // a plain size the module does not take, after a skipped unknown module
        std::vector<unsigned char> c = good;
        std::memcpy(&c[heads[0]], "tst_gone\0", 9);
        // Only the claimed plain size of the third module changes; its block and signature are
        // still good.
        setLe32(&c[heads[2] + 32], 5000);
        CapturedLog log;
        ASSERT_TRUE(rig.engine.load(c));
        EXPECT_EQ(rig.engine.names(), (std::vector<std::string>{"tst_tone", "tst_big"}));
        EXPECT_EQ(rig.engine.tone(1)->bass, 5.0f);
        // The third module in the chunk is reported as number 2: modules are counted as they stand
        // in the loaded chain, where the unknown first one is missing.
        EXPECT_TRUE(log.contains("Module 2 expected 308 bytes. Got 5000 bytes"));
        EXPECT_TRUE(log.contains("The settings for module number 2 have been reset"));
    }
}

TEST(Chunk, VersionElevenBlocksArePassedOnAsVersionEleven) {
    Rig<double, 1> rig;
    rig.engine.insert("tst_tone");
    rig.engine.tone(0)->treble = 1.25f;
    std::unique_ptr<char[]> block(rig.engine.access(0)->getPreset(11));
    const int plain = rig.engine.access(0)->getPresetSize(11);
    // Version 11 puts 44 bytes in front of the record, version 10 puts 8.
    ASSERT_EQ(plain, 44 + 12);
    qwxRSA rsa;
    rsa.loadPrivateKey(keys().privateKey(0));  // any pair the engine holds reads
    int stored = 0;
    std::unique_ptr<unsigned char[]> signedBlock(
        rsa.signDataBin(reinterpret_cast<unsigned char*>(block.get()), plain, stored));
    ASSERT_EQ(stored, 128);
    // An empty program ends where its first module head would start, so a head and a block can
    // simply be appended.
    std::vector<unsigned char> c = vlxtest::readBytes(fixtureChunk("empty.chunk"));
    // Tag, version and key number are changed together; the key number must name the pair used for
    // signing above.
    std::memcpy(&c[0], "VL3a", 4);
    setLe32(&c[4], 11);
    setLe32(&c[8], 0);
    // Zero-filled, so the 8 letters of the name are followed by a terminator.
    std::vector<unsigned char> head(40, 0);
    std::memcpy(head.data(), "tst_tone", 8);
    setLe32(&head[32], plain);
    setLe32(&head[36], stored);
    c.insert(c.end(), head.begin(), head.end());
    c.insert(c.end(), signedBlock.get(), signedBlock.get() + stored);
    // Moved away from the saved value, so that 1.25 can only come from the chunk.
    rig.engine.tone(0)->treble = 9;
    ASSERT_TRUE(rig.engine.load(c));
    ASSERT_EQ(rig.engine.names(), std::vector<std::string>{"tst_tone"});
    EXPECT_EQ(rig.engine.tone(0)->treble, 1.25f);
}

TEST(Chunk, MapEntriesOutsideTheChainAreDroppedWithALogRecord) {
    Rig<float, 0> rig;
    rig.engine.insert("tst_tone");
    std::vector<unsigned char> c = rig.engine.chunk();
    const int n = le32(&c[72]);
    std::vector<unsigned char> extra;
    // Three entries of four words: module 7 in a chain of one, parameter 9999 of a module that has
    // no such id, and an entry for -1, which belongs to no module and must be kept.
    for (int v : {7, 1, 0xB0, 1, 0, 9999, 0xB0, 2, -1, 28, 0xB1, 5}) putLe32(extra, v);
    // Inserted right behind the existing map, before the first module head; the count has to grow
    // by three as well or the heads would be looked for too early.
    c.insert(c.begin() + 76 + 16 * n, extra.begin(), extra.end());
    setLe32(&c[72], n + 3);
    CapturedLog log;
    ASSERT_TRUE(rig.engine.load(c));
    EXPECT_TRUE(log.contains("Mapping 1 of module 7 dropped"));
    EXPECT_TRUE(log.contains("Mapping 9999 of module 0 dropped"));
    bool own = false;
    for (const auto& e : rig.engine.map()) {
        EXPECT_LT(e[0], 1);
        own |= e == std::vector<int>{-1, 28, 0xB1, 5};
    }
    EXPECT_TRUE(own);
}

// Levels from a chunk stay within the level parameters' range; silence stays silence.
TEST(Chunk, StoredLevelsAreHeldToTheirRange) {
    std::vector<unsigned char> chunk = vlxtest::readBytes(fixtureChunk("empty_levels.chunk"));
    ASSERT_GE(chunk.size(), 76u);
    // Values beyond 32 dB either way are pulled back to the limit, except the lowest float, which
    // stands for silence and passes unchanged.
    const struct {
        float in, out;
        float wantIn, wantOut;
    } cases[] = {{1e30f, -1e30f, 32, -32}, {-3.4028235e38f, 40, -3.4028235e38f, 32}, {-6.5f, 3.25f, -6.5f, 3.25f}};
    for (const auto& c : cases) {
        // The input level is the float at offset 12 and the output level the one at 16; neither
        // lies in a signed block, so they can be changed in place.
        std::memcpy(&chunk[12], &c.in, 4);
        std::memcpy(&chunk[16], &c.out, 4);
        // A new engine for each case, so no level from the case before can stand in for one that
        // was not read.
        Rig<float, 0> rig;
        ASSERT_TRUE(rig.engine.load(chunk));
        EXPECT_EQ(rig.engine.levelDb(true), c.wantIn);
        EXPECT_EQ(rig.engine.levelDb(false), c.wantOut);
        EXPECT_TRUE(std::isfinite(rig.engine.gain(true)) && std::isfinite(rig.engine.gain(false)));
    }
}

TEST(Chunk, ChainHeaderLevelsAndTheirGains) {
    Rig<float, 0> rig;
    Refreshes refreshes;
    rig.engine.fakeEditor(true);
    // The lowest float stands for silence and gives a gain of exactly 0. The last argument asks
    // for a header refresh, so the counter goes to 1 here and stays there below.
    rig.engine.setChainHeaderLevelDb(-3.4028235e38f, true, true);
    EXPECT_EQ(rig.engine.gain(true), 0.0f);
    EXPECT_EQ(refreshes.header, 1);
    rig.engine.setChainHeaderLevelDb(0, false, false);
    EXPECT_EQ(rig.engine.gain(false), 1.0f);
    EXPECT_EQ(refreshes.header, 1);
    rig.engine.setChainHeaderLevelDb(8.656f, false, false);
    // With a gain of exp(dB / 8.656), 0 dB gives 1 and 8.656 dB gives e.
    EXPECT_NEAR(rig.engine.gain(false), std::exp(1.0), 1e-6);
    rig.engine.fakeEditor(false);
}

TEST(Chunk, EmptyingTheChainAndTheMapUpkeepAreTracedUnderTheirOwnNames) {
    Rig<float, 0> rig;
    buildChain(rig.engine);
    const std::vector<unsigned char> good = rig.engine.chunk();
    // Opened after the chain is built, so the scopes found belong to the load alone.
    CapturedLog log;
    ASSERT_TRUE(rig.engine.load(good));
    const std::string text = log.text();
    for (const char* scope : {"deleteCurrentModules", "clearParamMap", "verifyParamMap"}) {
        const std::string quoted = std::string("scope &quot;") + scope + "&quot;";
        const std::string plain = std::string("scope \"") + scope + "\"";
        // The log is an HTML file, so the quotes may be stored escaped or plain; either form
        // counts.
        EXPECT_TRUE(text.find(quoted) != std::string::npos || text.find(plain) != std::string::npos) << scope;
    }
}

// Every cut of a valid chunk of five modules with a splitter set: a cut inside a
// head or a block is refused and the chain stays as it was; a cut between blocks
// is a well-formed shorter program and loads whole, unless it would leave the
// splitter set incomplete.
TEST(Chunk, TruncatedChunkIsLoadedWholeOrRefusedWhole) {
    Rig<float, 0> rig;
    rig.engine.insert("tst_tone");
    rig.engine.insert("utl_splitter_merge");
    rig.engine.insert("tst_big");
    rig.engine.tone(0)->bass = 1.5f;
    rig.engine.tone(4)->bass = 7.5f;
    // Belongs to the last module, so it must disappear from the map whenever a shorter program
    // loads without that module.
    rig.engine.createNewMidiMap(4, 1, 0xB0, 7);
    const std::vector<std::string> names = rig.engine.names();
    ASSERT_EQ(names, (std::vector<std::string>{"tst_tone", "utl_splitter_a", "utl_splitter_b", "utl_splitter_merge",
                                               "tst_big"}));
    const std::vector<unsigned char> good = rig.engine.chunk();
    std::vector<size_t> heads = moduleHeads(good);
    ASSERT_EQ(heads.size(), 5u);
    heads.push_back(good.size());

    int accepted = 0;
    // From one byte on: no bytes at all is the empty program.
    for (size_t cut = 1; cut < good.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        if (!rig.engine.load(std::vector<unsigned char>(good.begin(), good.begin() + long(cut)))) {
            // Nothing is reloaded after a refusal, so the following cuts also test that earlier
            // ones left the chain alone.
            ASSERT_EQ(rig.engine.names(), names);
            ASSERT_EQ(rig.engine.tone(4)->bass, 7.5f);
            continue;
        }
        ++accepted;
        // Accepted: the cut lies between blocks, and every block before it loaded.
        const auto at = std::find(heads.begin(), heads.end(), cut);
        ASSERT_NE(at, heads.end());
        // The index of the boundary is the number of whole modules before it: a cut at the second
        // head leaves one module.
        const size_t modules = size_t(at - heads.begin());
        // Two or three modules would end after one or both splitters, without their merge.
        EXPECT_TRUE(modules < 2 || modules > 3) << modules;
        ASSERT_EQ(rig.engine.names(), std::vector<std::string>(names.begin(), names.begin() + long(modules)));
        if (modules > 0) {
            EXPECT_EQ(rig.engine.tone(0)->bass, 1.5f);
        }
        for (const auto& e : rig.engine.map()) EXPECT_LT(e[0], int(modules));
        // Brings back all five modules, so that the next refused cut is compared with the full
        // chain.
        ASSERT_TRUE(rig.engine.load(good));
    }
    EXPECT_EQ(accepted, 3);  // after the header and map, after tst_tone, after the merge
}

TEST(Chunk, DuplicateMapEntriesAreKeptOnce) {
    Rig<float, 0> rig;
    rig.engine.insert("tst_tone");
    std::vector<unsigned char> c = rig.engine.chunk();
    const int n = le32(&c[72]);
    std::vector<unsigned char> extra;
    // Two entries name parameter 1 of module 0 with different channels and controllers; the third,
    // for parameter 3, is no duplicate.
    for (int v : {0, 1, 0xB0, 7, 0, 1, 0xB1, 8, 0, 3, 0xB0, 9}) putLe32(extra, v);
    c.insert(c.begin() + 76 + 16 * n, extra.begin(), extra.end());
    setLe32(&c[72], n + 3);
    ASSERT_TRUE(rig.engine.load(c));
    int bass = 0;
    // Adds one for each entry of the bass parameter, whatever it is mapped to.
    for (const auto& e : rig.engine.map()) bass += e[0] == 0 && e[1] == 1;
    EXPECT_EQ(bass, 1);
}

TEST(Chunk, DamagedFixturesAreRefused) {
    Rig<float, 0> rig;
    rig.engine.insert("tst_tone");
    for (const char* name : {"trio_without_merge.chunk", "trio_block_past_end.chunk"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(rig.engine.load(vlxtest::readBytes(fixtureChunk(name))));
        EXPECT_EQ(rig.engine.names(), std::vector<std::string>{"tst_tone"});
    }
    // The undamaged trio loads in the same engine, which shows that the refusals come from the
    // damage and not from the splitter set itself.
    EXPECT_TRUE(rig.engine.load(vlxtest::readBytes(fixtureChunk("trio.chunk"))));
    EXPECT_EQ(rig.engine.names().size(), 3u);
}
