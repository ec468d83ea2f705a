// The Lumen and Emberon family records and the parameters of the four halves:
// byte images against the layouts' offsets and defaults, the pot networks and
// output laws against their formulas, refused ids, the spring reverb's level and
// file rule, and hostile records.
#include <cfloat>
#include <cmath>
#include <limits>

#include "tests/Vorlance/lumenemberon/LumenEmberonTestSupport.h"

using namespace letest;

namespace {

// Checks records as raw bytes first and as behaviour after. Fresh images are compared with tables
// of these words, then the same images are taken again after parameter changes, preparation,
// loading and reset. The parameter tests set values through the module core and compare the fields
// derived from them with formulas worked out here. The last groups render sound, to show when the
// spring plays and that odd records still give finite output. Offsets count bytes from the start
// of the record.
struct Word {
    size_t at;
    char kind;  // 'f' float, 'i' int
    double value;
};

// Table values are doubles narrowed to float before comparing, so 0.47 matches the float nearest
// to it. Ints must match exactly. The image must reach past the highest offset, which is why
// callers assert its size first.
void expectWords(const std::vector<unsigned char>& b, const std::vector<Word>& words, const char* what) {
    for (const Word& w : words) {
        if (w.kind == 'f')
            EXPECT_FLOAT_EQ(f32(b, w.at), float(w.value)) << what << " float at " << w.at;
        else
            EXPECT_EQ(i32(b, w.at), int32_t(w.value)) << what << " int at " << w.at;
    }
}

// Gives the byte offset of each differing word, in rising order. Bytes are compared, not numbers,
// so equal NaNs match while 0 and -0 differ. The walk stops at the shorter image, so a difference
// in length goes unnoticed here.
std::vector<size_t> differingWords(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    std::vector<size_t> at;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        if (std::memcmp(&a[i], &b[i], 4) != 0) at.push_back(i);
    return at;
}

// The range is half open: from is checked, to is not.
bool allZero(const std::vector<unsigned char>& b, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
        if (b[i]) return false;
    return true;
}

template <typename T, int k>
std::vector<unsigned char> freshImage(const char* id) {
    // The owner is declared before the module so that it is destroyed after it. The module is not
    // prepared, so the image still holds the dip values from before preparation.
    Owner<T, k> owner(48000);
    auto m = create(owner, id);
    return recordBytes(*m);
}

// ---- Names, categories, channels and default cabinets.

TEST(Identity, CategoriesChannelsAndCabinets) {
    struct Case {
        const char* id;
        int registryCategory, reportedCategory;
        const char* cabinet;
    };
    // The registry's category and the one the module reports are separate values: pre_ostrelLumen
    // is registered under 0 but reports 4, while pre_ostrelEmberon gives 0 for both.
    for (const Case& c : {Case{"pre_ostrelLumen", 0, 4, ""}, Case{"power_ostrelLumen", 2, 4, ""},
                          Case{"amp_ostrelLumen", 4, 4, "Ostrel Collection/Lumen 2x12/md421.ewav"},
                          Case{"pre_ostrelEmberon", 0, 0, ""}, Case{"power_ostrelEmberon", 2, 4, ""},
                          Case{"amp_ostrelEmberon", 4, 4, "Ostrel Collection/Emberon 4x12/sm57 (b).ewav"}}) {
        const MODULE_CORE_INFO* e = entry(c.id);
        ASSERT_NE(e, nullptr) << c.id;
        EXPECT_EQ(e->category, c.registryCategory) << c.id;
        Owner<float, 0> owner(48000);
        auto m = create(owner, c.id);
        EXPECT_STREQ(m->getName(), c.id);
        EXPECT_EQ(m->getCategory(), c.reportedCategory) << c.id;
        EXPECT_EQ(m->OnDefaultProcessingChannels(), 1) << c.id;
        EXPECT_EQ(m->prefersDefaultCabinet(), wxString(c.cabinet)) << c.id;
        // The cabinet a complete amp names is a file the installation ships.
        if (*c.cabinet) {
            EXPECT_FALSE(vlxtest::readBytes(std::string(VLX_SOURCE_DIR "/data/impulses/") + c.cabinet).empty())
                << c.cabinet;
        }
    }
    // The preamp's second float factory makes the same module.
    Owner<float, 0> owner(48000);
    // The factory hands over a raw pointer, which the unique_ptr owns from here. It dies before
    // the owner whose engine it was given.
    std::unique_ptr<qwxcModuleCore<float, 0>> alias(pre_ostrelLumen<float, 0>::allocator_f0_alias(&owner.engine));
    ASSERT_NE(alias, nullptr);
    EXPECT_STREQ(alias->getName(), "pre_ostrelLumen");
}

// ---- Lumen record.

const std::vector<Word> kLumenDefaults = {
    {0, 'i', 2006},     {4, 'f', 5},        {8, 'f', 5},        {12, 'f', 5},        {376, 'i', 0},
    // tubeV1A
    {16, 'i', 16},      {16 + 96, 'f', 150}, {16 + 88, 'f', 1.5}, {16 + 92, 'f', 22}, {16 + 112, 'f', 68},
    {16 + 24, 'f', 4},  {16 + 40, 'f', 260},
    // tubeV1B, V2A, V2B, V3A
    {196 + 112, 'f', 190}, {196 + 40, 'f', 275}, {380 + 92, 'f', 0.47}, {380 + 24, 'f', 150}, {380 + 112, 'f', 0},
    {560 + 96, 'f', 100}, {560 + 88, 'f', 1.0}, {740 + 124, 'i', 2006}, {740 + 96, 'f', 100},
    // tubeV3B
    {920 + 96, 'f', 68}, {920 + 24, 'f', 30}, {920 + 124, 'i', 2006}, {920 + 144, 'i', 2006}, {920 + 40, 'f', 275},
    // outputStage
    {1100, 'i', 8}, {1100 + 36, 'f', 0.75}, {1100 + 96, 'f', 1.0}, {1100 + 92, 'f', 0.01}, {1100 + 56, 'f', 0.99},
    {1100 + 40, 'f', 332}, {1100 + 88, 'f', 0}, {1100 + 60, 'i', 2},
    // tone stack, supply, feedback, level, transformer
    {1280, 'f', 7}, {1284, 'f', 5}, {1288, 'f', 7}, {1296, 'i', 12},
    {1428, 'i', 4}, {1432, 'i', 0}, {1436, 'f', 0.02}, {1440, 'f', 0.0008}, {1444, 'f', 5}, {1448, 'i', 2006},
    {1452, 'f', 0.1}, {1508, 'f', 1}, {1512, 'f', 0},
    {1516, 'i', 5}, {1520, 'f', 10}, {1524, 'f', 12000}, {1528, 'f', 0.05}, {1532, 'f', -1}, {1536, 'f', 0.0003},
    // spring reverb flags and level
    {1592 + 256, 'i', 2006}, {1592 + 260, 'i', 2006}, {1592 + 264, 'f', 0}, {1592 + 268, 'i', 0}};

TEST(LumenRecord, FreshImagesHoldTheNamedDefaults) {
    for (const char* id : {"amp_ostrelLumen", "pre_ostrelLumen", "power_ostrelLumen"}) {
        const auto b = freshImage<float, 0>(id);
        // Asserted before the words are read, since the table reaches offset 1860.
        ASSERT_EQ(b.size(), 2300u) << id;
        expectWords(b, kLumenDefaults, id);
        EXPECT_STREQ(reinterpret_cast<const char*>(&b[1592]), "Amps/Lumen spring.ewav") << id;
        // The name has 22 characters and its terminator sits at 22, so the unused rest of the
        // 256-byte field starts at 23.
        EXPECT_TRUE(allZero(b, 1592 + 23, 1592 + 256)) << id;
        EXPECT_TRUE(allZero(b, 1592 + 272, 1928)) << id;
        EXPECT_TRUE(allZero(b, 2172, 2300)) << id << ": the reserved words";
        EXPECT_FLOAT_EQ(f32(b, 1928), std::string(id) == "power_ostrelLumen" ? 10.0f : 0.17f) << id;
        EXPECT_EQ(b, (freshImage<double, 1>(id))) << id << ": both engines write the same bytes";
    }
    // The two halves differ only in the input level.
    const std::vector<size_t> levelWord = {1928};
    EXPECT_EQ(differingWords(freshImage<float, 0>("pre_ostrelLumen"), freshImage<float, 0>("power_ostrelLumen")),
              levelWord);
    // The complete Lumen has no voicing of its own in the record, unlike the Emberon, whose
    // complete amp departs from its preamp in a list of words.
    EXPECT_EQ((freshImage<float, 0>("amp_ostrelLumen")), (freshImage<float, 0>("pre_ostrelLumen")));
}

template <typename M>
void expectDipWritten(M& m, const std::vector<size_t>& tubes, float dip) {
    // Prepares the module itself, since the dip is written then and not at creation. The dip lies
    // 36 bytes into a tube's record.
    m.core->prepare();
    const auto b = recordBytes(*m.core);
    for (size_t t : tubes) EXPECT_FLOAT_EQ(f32(b, t + 36), dip) << "tube record at " << t;
}

TEST(LumenRecord, PreparationWritesTheSupplyDipIntoEveryTube) {
    // Tube records are 180 bytes long, but a lone int at 376 lies between the second and the
    // third, so the offsets do not advance evenly.
    const std::vector<size_t> tubes = {16, 196, 380, 560, 740, 920, 1100};
    Made<pre_ostrelLumen, float, 0> pre("pre_ostrelLumen");
    expectDipWritten(pre, tubes, 0.95f);
    Made<power_ostrelLumen, double, 1> power("power_ostrelLumen");
    // The Lumen power half writes the dip into the preamp tubes as well. The Emberon's power half
    // leaves its preamp tubes at zero.
    expectDipWritten(power, tubes, 0.95f);
    Made<amp_ostrelLumen, float, 0> amp("amp_ostrelLumen");
    expectDipWritten(amp, tubes, 0.95f);
}

// A reset after parameter changes gives the fresh record; words no default names keep theirs.
template <typename T, int k>
void resetKeepsUnnamedWords(const char* id, size_t reservedFrom, size_t size,
                            const std::vector<std::pair<int, float>>& moves) {
    Owner<T, k> owner(48000);
    auto m = create(owner, id);
    const auto fresh = recordBytes(*m);
    for (const auto& [pid, v] : moves) m->paramToCore(pid, v);
    // Preparing changes the record too, by writing the dips, so the reset has to undo more than
    // the parameter moves.
    m->prepare();
    std::vector<unsigned char> b = recordBytes(*m);
    // A pattern no default would leave behind: were the reserved words cleared or rewritten by the
    // reset, the byte check below would fail.
    for (size_t i = reservedFrom; i < size; ++i) b[i] = 0x5a;
    m->OnSetPreset(reinterpret_cast<char*>(b.data()), int(b.size()));
    // A null record of size 0 asks for the defaults.
    m->OnSetPreset(nullptr, 0);
    const auto reset = recordBytes(*m);
    for (size_t i = reservedFrom; i < size; ++i) ASSERT_EQ(reset[i], 0x5a) << id << " byte " << i;
    std::vector<unsigned char> expect = fresh;
    // The fresh image gets the same pattern, so the comparison covers the whole record and any
    // word left from the moves or from preparation is reported by its offset.
    for (size_t i = reservedFrom; i < size; ++i) expect[i] = 0x5a;
    EXPECT_EQ(differingWords(expect, reset), std::vector<size_t>{}) << id;
}

TEST(LumenRecord, ResetGivesTheDefaultsAndKeepsTheReservedWords) {
    resetKeepsUnnamedWords<float, 0>("pre_ostrelLumen", 2172, 2300, {{106, 2}, {107, 9}, {248, 3}, {162, 40}});
    resetKeepsUnnamedWords<double, 1>("power_ostrelLumen", 2172, 2300, {{248, -7}});
    // The moves are floats, and a switch id given a float takes false, so {4, 0} selects the lead
    // channel.
    resetKeepsUnnamedWords<float, 0>("amp_ostrelLumen", 2172, 2300, {{250, 1}, {244, 9}, {4, 0}});
}

// ---- Emberon record.

const std::vector<Word> kEmberonShared = {
    {1440, 'i', 2006}, {1444, 'f', 6}, {1448, 'f', 4}, {1452, 'f', 10}, {1460, 'i', 18}, {1592, 'i', 2006},
    {1596, 'f', 10},   {1600, 'f', 6}, {1604, 'f', 4}, {1608, 'f', 7},  {1616, 'i', 19}, {1748, 'f', 5},
    {1752, 'f', 5},    {1756, 'i', 0}, {1760, 'i', 0}, {1764, 'f', 5},  {1768, 'f', 5},
    // supply, feedback, stage level, output
    {1772, 'i', 4}, {1780, 'f', 0.02}, {1784, 'f', 0.0008}, {1788, 'f', 5}, {1792, 'i', 2006}, {1796, 'f', 0.1},
    {1852, 'f', 1}, {1856, 'f', 1}, {1860, 'f', 0},
    // transformer
    {1864, 'i', 5}, {1868, 'f', 10}, {1872, 'f', 10000}, {1876, 'f', 0.05}, {1880, 'f', 0.31}, {1884, 'f', 0.0003},
    // diode gate
    {1940, 'f', 1680000}, {1944, 'f', 1000000}, {1948, 'f', 5}, {1952, 'f', 1e-9}, {1956, 'f', 0},
    {1960, 'f', 1000}, {1964, 'f', 10}, {1968, 'f', -3.5},
    // V3A, V3B, output stage
    {900, 'i', 1}, {900 + 24, 'f', 2}, {900 + 96, 'f', 400}, {1080 + 124, 'i', 2006}, {1080 + 144, 'i', 2006},
    {1260, 'i', 10}, {1260 + 40, 'f', 480}, {1260 + 56, 'f', 0.25}, {1260 + 60, 'i', 2}, {1260 + 96, 'f', 4},
    // spring reverb
    {2232 + 256, 'i', 2006}, {2232 + 260, 'i', 2006}, {2232 + 264, 'f', 0}, {2232 + 268, 'i', 0}};

TEST(EmberonRecord, FreshImagesHoldTheNamedDefaults) {
    const auto pre = freshImage<float, 0>("pre_ostrelEmberon");
    const auto power = freshImage<float, 0>("power_ostrelEmberon");
    ASSERT_EQ(pre.size(), 2696u);
    ASSERT_EQ(power.size(), 2696u);
    expectWords(pre, kEmberonShared, "pre");
    expectWords(power, kEmberonShared, "power");
    expectWords(pre, {{0, 'i', 1}, {24, 'f', 17}, {40, 'f', 340}, {112, 'f', 50}, {180 + 124, 'i', 2006},
                      {540 + 24, 'f', 5}, {720 + 112, 'f', 260}, {720 + 40, 'f', 380}},
                "pre triodes");
    EXPECT_FLOAT_EQ(f32(pre, 1988), 0.02f);
    EXPECT_FLOAT_EQ(f32(power, 1988), 10.0f);
    // The first 900 bytes are five tube records of 180 bytes. The output side starts at 900 with
    // V3A.
    EXPECT_TRUE(allZero(power, 0, 900)) << "the power amp writes no preamp triode";
    // Outside those triodes only the word at 1988 may differ, 0.02 in the preamp against 10 in the
    // power half.
    for (size_t at : differingWords(pre, power)) EXPECT_TRUE(at < 900 || at == 1988) << at;
    EXPECT_STREQ(reinterpret_cast<const char*>(&pre[2232]), "Amps/Emberon.ewav");
    EXPECT_TRUE(allZero(pre, 2232 + 17, 2232 + 256));
    EXPECT_TRUE(allZero(pre, 2568, 2696));
    // V1B with and without its cathode capacitor.
    std::vector<unsigned char> noCap(pre.begin() + 180, pre.begin() + 360), cap(pre.begin() + 360, pre.begin() + 540);
    // V1B is stored twice, at 180 and 360. Both slices start at zero, so these offsets are
    // relative to a tube record: the capacitor's value at 92 and the flag at 124, which is 2006 in
    // the first and 0 in the second.
    const std::vector<size_t> capWords = {92, 124};
    EXPECT_EQ(differingWords(noCap, cap), capWords);
    EXPECT_FLOAT_EQ(f32(cap, 92), 0.47f);
    EXPECT_EQ(i32(cap, 124), 0);
    EXPECT_EQ(pre, (freshImage<double, 1>("pre_ostrelEmberon")));
    EXPECT_EQ(power, (freshImage<double, 1>("power_ostrelEmberon")));
}

// The complete amplifier's own voicing, against the preamp's defaults.
TEST(EmberonRecord, TheCompleteAmpsDefaults) {
    const auto amp = freshImage<float, 0>("amp_ostrelEmberon");
    const auto pre = freshImage<float, 0>("pre_ostrelEmberon");
    ASSERT_EQ(amp.size(), 2696u);
    expectWords(amp, {{40, 'f', 380}, {180 + 40, 'f', 380}, {360 + 40, 'f', 380}, {540 + 40, 'f', 380},
                      {720 + 40, 'f', 420}, {900 + 40, 'f', 420}, {900 + 96, 'f', 220}, {1080 + 40, 'f', 420},
                      {1444, 'f', 8}, {1448, 'f', 4}, {1452, 'f', 6}, {1596, 'f', 2}, {1764, 'f', 10},
                      {1768, 'f', 10}, {1788, 'f', 15}, {1780, 'f', 0.005}, {1784, 'f', 0.0008}, {1796, 'f', 0},
                      {1988, 'f', 0.08}, {2232 + 264, 'f', 5}, {1880, 'f', 0.31}, {1872, 'f', 10000},
                      {1440, 'i', 2006}, {1592, 'i', 2006}, {1756, 'i', 0}, {1760, 'i', 0}},
                "amp");
    // Must list the differences completely and in rising order. Some entries are sums from the
    // table above: 220 is 180 + 40, 996 is 900 + 96 and 2496 is 2232 + 264. Words such as 1448 and
    // 1872 are checked above but left out here, because both modules hold the same value.
    const std::vector<size_t> voiced = {40,   220,  400,  580,  760,  940,  996,  1120, 1444, 1452, 1596,
                                        1764, 1768, 1780, 1788, 1796, 1988, 2496};
    EXPECT_EQ(differingWords(pre, amp), voiced) << "the amp differs from the preamp only where it is voiced";
    EXPECT_TRUE(allZero(amp, 2568, 2696));
    EXPECT_EQ(amp, (freshImage<double, 1>("amp_ostrelEmberon")));
    resetKeepsUnnamedWords<double, 1>("amp_ostrelEmberon", 2568, 2696, {{247, 1}, {4, 0}, {245, 9}, {162, 80}});
}

TEST(EmberonRecord, DipBeforeAndAfterPreparation) {
    Made<pre_ostrelEmberon, float, 0> pre("pre_ostrelEmberon");
    const auto before = recordBytes(*pre.core);
    // Eight tube records of 180 bytes fill the first 1440 bytes. All of them start with a dip of
    // 0.85, which preparation replaces.
    for (size_t t = 0; t < 1440; t += 180) EXPECT_FLOAT_EQ(f32(before, t + 36), 0.85f) << t;
    expectDipWritten(pre, {0, 180, 360, 540, 720, 900, 1080, 1260}, 0.95f);
    Made<power_ostrelEmberon, float, 0> power("power_ostrelEmberon");
    expectDipWritten(power, {900, 1080, 1260}, 0.95f);
    // The complete amp's supply sags by nothing: its dip is 1.
    Made<amp_ostrelEmberon, double, 1> amp("amp_ostrelEmberon");
    // The expected dip is an argument of the next call and is read before that function prepares
    // anything, so the supply must have been prepared already.
    amp.core->prepare();
    expectDipWritten(amp, {0, 180, 360, 540, 720, 900, 1080, 1260}, amp->supply.getDipVoltage());
    // Preparation must not put a dip into the triodes the power half leaves empty.
    EXPECT_TRUE(allZero(recordBytes(*power.core), 0, 900));
}

TEST(EmberonRecord, ASwitchWordOfOneIsOff) {
    Made<pre_ostrelEmberon, float, 0> m("pre_ostrelEmberon");
    auto b = recordBytes(*m.core);
    // Writes the int 1 in little-endian order over the default 2006 of the bright switch. A
    // nonzero word is thus not enough to turn it on.
    b[1592] = 1;
    b[1593] = b[1594] = b[1595] = 0;
    m.core->OnSetPreset(reinterpret_cast<char*>(b.data()), int(b.size()));
    // Starts true so that only a real answer can make it false.
    bool bright = true;
    float f = 0;
    int i = 0;
    EXPECT_EQ(m.core->OnParamFromCore(19, f, i, bright), 1);
    EXPECT_FALSE(bright);
    resetKeepsUnnamedWords<float, 0>("pre_ostrelEmberon", 2568, 2696, {{106, 2}, {4, 0}, {244, 1}});
}

// ---- Parameters against their formulas.

double taper(double v, double base) {
    // The position is limited to 0..10, and the result runs from base squared at 0 through base at
    // 5 to 1 at 10. With base 0.3 that is 0.09, 0.3 and 1.
    const double y = std::min(std::max(v / 10, 0.0), 1.0);
    return std::pow(base, 2 * (1 - y));
}

TEST(LumenParams, PotNetworksAndOutputLaw) {
    Made<pre_ostrelLumen, float, 0> m("pre_ostrelLumen");
    m.core->prepare();
    struct Case {
        float v;
        double e, lowPass, shelf, shelfDb;
    };
    // e is the taper with base 0.3. The frequencies follow it linearly: the low pass is 12000 -
    // 4000e and the shelf 450 + 520e, so e = 0.3 gives 10800 and 606.
    for (const Case& c : {Case{0, 0.09, 11640, 496.8, -32.7}, Case{5, 0.3, 10800, 606, -23.3},
                          Case{10, 1.0, 8000, 970, -14.8}}) {
        m.core->paramToCore(106, c.v);
        EXPECT_NEAR(m->normalGain, c.e, 1e-5) << c.v;
        EXPECT_NEAR(m->filter0.freq, c.lowPass, 0.05) << c.v;
        EXPECT_NEAR(m->filter14.freq, c.shelf, 0.05) << c.v;
        EXPECT_NEAR(m->filter14.dB, c.shelfDb, 0.1) << c.v;
    }
    for (float v : {0.0f, 2.5f, 5.0f, 7.5f, 10.0f}) {
        m.core->paramToCore(107, v);
        // A 1 megohm pot split at the wiper: R1 lies above it, R2 below, and 2.2 megohms load the
        // lower part. At 5 the taper is 0.05, so R1 is 950k, R2 is 50k and Rp is 48.9k, which
        // gives 48.9 / 998.9 = 0.0489.
        const double t = taper(v, 0.05), R1 = (1 - t) * 1e6, R2 = 1e6 - R1;
        const double Rp = R2 > 0 ? 1 / (1 / R2 + 1 / 2.2e6) : 1;
        EXPECT_NEAR(m->preGainFactor, Rp / (R1 + Rp), 1e-5) << v;
        const double Rpar = R1 > 0 ? 1 / (1 / R1 + 1 / Rp) : 1;
        // The corner comes from R1 and Rp in parallel with 470 pF. At 10 R1 is zero and the 1 ohm
        // stand-by value would put it far above the audio band, so it is held at 0.49 of the rate,
        // 23520 Hz. The tolerance grows with the frequency.
        EXPECT_NEAR(m->filter15.freq, std::min(1 / (Rpar * 6.283185 * 4.7e-10), 0.49 * 48000.0),
                    2e-4 * m->filter15.freq + 0.5)
            << v;
        m.core->paramToCore(250, v);
        EXPECT_NEAR(m->postGainFactor, taper(v, 0.3), 1e-6) << v;
    }
    m.core->paramToCore(107, 5.0f);
    EXPECT_NEAR(m->preGainFactor, 0.0489, 1e-4);
    EXPECT_NEAR(m->filter15.freq, 7283, 2);
    // The law is exp((v - 44) / 8.656), so 44 is exactly unity and 0 gives about 0.0062.
    m.core->paramToCore(248, 44.0f);
    EXPECT_EQ(m->outputGain, 1.0f);
    m.core->paramToCore(248, 0.0f);
    EXPECT_NEAR(m->outputGain, std::exp(-44 / 8.656), 1e-7);
    m.core->paramToCore(4, false);
    EXPECT_FALSE(m->cleanChannelActive);
    EXPECT_FLOAT_EQ(m->reverbSend, 0.0425f);
}

// A refused id answers 0 and leaves every byte as it was.
template <typename T, int k>
void expectRefused(const char* id, std::initializer_list<int> ids) {
    Owner<T, k> owner(48000);
    auto m = create(owner, id);
    const auto before = recordBytes(*m);
    for (int pid : ids) {
        // A float, an int and a bool that could each change a record go in together, so whichever
        // kind an id might take, a write would show in the final comparison.
        EXPECT_EQ(m->OnParamToCore(pid, 7.0f, 3, true), 0) << id << " id " << pid;
        float f = -1;
        int i = -1;
        bool b = false;
        EXPECT_EQ(m->OnParamFromCore(pid, f, i, b), 0) << id << " id " << pid;
    }
    EXPECT_EQ(recordBytes(*m), before) << id;
}

TEST(Params, IdsTheModulesDoNotOwnAreRefused) {
    expectRefused<float, 0>("pre_ostrelLumen", {1, 2, 3, 28, 247, 260});
    expectRefused<double, 1>("power_ostrelLumen", {4, 106, 107, 162, 180, 250, 28, 260, 244});
    expectRefused<float, 0>("pre_ostrelEmberon", {247, 261, 250, 180});
    // Id 28 appears only in the Lumen lists, because the Emberon power half accepts it.
    expectRefused<double, 1>("power_ostrelEmberon", {162, 4, 106, 19, 244});
    expectRefused<float, 0>("amp_ostrelLumen", {1, 2, 3, 28, 247, 260});
    expectRefused<double, 1>("amp_ostrelEmberon", {180, 250, 260});
}

TEST(Params, OutputLawsOfEachHalf) {
    struct Case {
        const char* id;
        float v;
        double gain;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The gain is exp((v - unity) / 8.656), with unity at 20 for the Lumen modules, 16 for the
    // Emberon power half and complete amp, and 5 for the Emberon preamp. Lumen at 32 gives exp(12
    // / 8.656) = 4.0001. NaN counts as 0.5, hence exp(-19.5 / 8.656) = 0.1051, and -FLT_MAX
    // underflows to 0.
    for (const Case& c : {Case{"power_ostrelLumen", 20, 1.0}, Case{"power_ostrelLumen", 0, 0.0992},
                          Case{"power_ostrelLumen", -32, 0.00246}, Case{"power_ostrelLumen", 32, 4.0001},
                          Case{"power_ostrelLumen", nan, 0.1051}, Case{"power_ostrelLumen", -FLT_MAX, 0},
                          Case{"pre_ostrelEmberon", 5, 1.0}, Case{"pre_ostrelEmberon", 5 + 8.656f, M_E},
                          Case{"power_ostrelEmberon", 16, 1.0}, Case{"power_ostrelEmberon", 0, 0.1575},
                          Case{"power_ostrelEmberon", -32, std::exp(-48 / 8.656)}, Case{"amp_ostrelLumen", 20, 1.0},
                          Case{"amp_ostrelLumen", 0, 0.0992}, Case{"amp_ostrelEmberon", 16, 1.0},
                          Case{"amp_ostrelEmberon", 0, 0.1575}}) {
        Owner<float, 0> owner(48000);
        auto m = create(owner, c.id);
        m->paramToCore(248, c.v);
        // No law gives a negative gain, so -1 remains only when none of the casts below fits. A
        // module added to the cases needs its own cast.
        float gain = -1;
        if (auto* p = dynamic_cast<power_ostrelLumen<float, 0>*>(m.get())) gain = p->outputGain;
        if (auto* p = dynamic_cast<pre_ostrelEmberon<float, 0>*>(m.get())) gain = p->outputGain;
        if (auto* p = dynamic_cast<power_ostrelEmberon<float, 0>*>(m.get())) gain = p->outputGain;
        if (auto* p = dynamic_cast<amp_ostrelLumen<float, 0>*>(m.get())) gain = p->outputGain;
        if (auto* p = dynamic_cast<amp_ostrelEmberon<float, 0>*>(m.get())) gain = p->outputGain;
        // Absolute tolerance for gains up to 1 and relative above that.
        EXPECT_NEAR(gain, c.gain, 1e-4 * std::max(1.0, c.gain)) << c.id << " at " << c.v;
        float back = -1;
        m->paramFromCore(248, back);
        // Large values come back as given, even -FLT_MAX. Only NaN is replaced when read.
        EXPECT_FLOAT_EQ(back, std::isnan(c.v) ? 0.5f : c.v) << c.id;
    }
    // Id 28 is the Emberon's second name for its output level.
    Owner<double, 1> owner(48000);
    auto m = create(owner, "power_ostrelEmberon");
    m->paramToCore(28, 9.0f);
    float back = 0;
    m->paramFromCore(248, back);
    EXPECT_FLOAT_EQ(back, 9.0f);
}

// Runs for the preamp and the complete amp, which share one record type. It writes through the
// common ids and looks at the fields of both channels, so a write that lands in the wrong channel
// or in both is caught.
template <template <typename, int> class M, typename T, int k>
void channelRouting(const char* id) {
    SCOPED_TRACE(id);
    Made<M, T, k> m(id);
    m.core->prepare();
    // A reference into the live module, so later parameter writes are seen without fetching the
    // record again.
    PRESET_PRE_OSTRELEMBERON& p = m->preset;
    m.core->paramToCore(106, 3.0f);
    m.core->paramToCore(244, 2.0f);
    m.core->paramToCore(3, 1.0f);
    EXPECT_FLOAT_EQ(p.firstGainClean, 3.0f);
    EXPECT_FLOAT_EQ(p.toneStackClean.bass, 2.0f);
    EXPECT_FLOAT_EQ(p.toneStackClean.treble, 1.0f);
    // The channels use different tapers: base 0.15 for the clean volume, so 3 gives about 0.070,
    // and base 0.3 for the lead, so 8 gives about 0.618.
    EXPECT_NEAR(m->cleanVolume, taper(3, 0.15), 1e-6);
    m.core->paramToCore(4, false);
    EXPECT_FALSE(m->isClean);
    m.core->paramToCore(106, 8.0f);
    m.core->paramToCore(245, 9.0f);
    EXPECT_FLOAT_EQ(p.firstGainLead, 8.0f);
    EXPECT_FLOAT_EQ(p.toneStackLead.mid, 9.0f);
    EXPECT_FLOAT_EQ(p.firstGainClean, 3.0f) << "the clean channel's fields stay";
    EXPECT_FLOAT_EQ(p.toneStackClean.mid, 4.0f) << "the clean channel's fields stay";
    EXPECT_NEAR(m->leadVolume, taper(8, 0.3), 1e-6);
    float v = 0;
    m.core->paramFromCore(106, v);
    EXPECT_FLOAT_EQ(v, 8.0f);
    m.core->paramToCore(4, true);
    m.core->paramFromCore(106, v);
    EXPECT_FLOAT_EQ(v, 3.0f) << "reading after a switch sees the other channel";

    // The lead's second-gain divider, with and without the volume boost.
    m.core->paramToCore(4, false);
    for (bool boost : {false, true})
        for (float g : {0.0f, 5.0f, 10.0f}) {
            m.core->paramToCore(20, boost);
            m.core->paramToCore(107, g);
            // The wiper's lower part is shunted by 150k, or by 100 megohms with the boost, which
            // hardly loads it. At 5 the lower part is 150k, so the leg is 75k without boost. The
            // upper 850k beside 3.9 megohms makes 698k, and the divider is 75 / 773 = 0.097. With
            // the boost it rises to about 0.177.
            const double t = taper(g, 0.15), lower = t * 1e6, shunt = boost ? 1e8 : 1.5e5;
            const double lowerLeg = lower > 0 ? 1 / (1 / shunt + 1 / lower) : 1;
            const double upper = (1 - t) * 1e6;
            // At 10 nothing is left above the wiper, and 1 ohm replaces the division by zero, so
            // the divider comes out just under 1.
            const double upperLeg = upper > 0 ? 1 / (1 / upper + 1 / 3.9e6) : 1;
            EXPECT_NEAR(m->leadDivider, lowerLeg / (upperLeg + lowerLeg), 1e-5) << boost << " " << g;
            // The lead tone stack is loaded by both legs in series, about 773k in the unboosted
            // case at 5, so a change of gain or boost has to update it as well.
            EXPECT_NEAR(m->leadToneStack.loadOverride, upperLeg + lowerLeg, 1e-3 * (upperLeg + lowerLeg));
        }
    // The float form of a switch id carries false.
    m.core->paramToCore(19, 1.0f);
    EXPECT_FALSE(bool(p.bright));
}

TEST(EmberonParams, GainAndToneIdsWriteTheSelectedChannel) {
    channelRouting<pre_ostrelEmberon, float, 0>("pre_ostrelEmberon");
    channelRouting<amp_ostrelEmberon, double, 1>("amp_ostrelEmberon");
}

template <template <typename, int> class M>
void presenceReachesTheNetwork(const char* id) {
    Made<M, double, 1> m(id);
    m.core->prepare();
    m.core->paramToCore(247, 7.0f);
    m.core->paramToCore(261, 2.0f);
    // Exact comparison holds because 7 and 2 are the same number in float and double.
    EXPECT_EQ(m->presence.presenceKnob, 7.0);
    EXPECT_EQ(m->presence.resonanceKnob, 2.0);
    m.core->paramToCore(247, std::numeric_limits<float>::infinity());
    float back = 0;
    m.core->paramFromCore(247, back);
    // Infinity reads back as the same 0.5 that NaN gives for the output level, while the record
    // keeps the raw value.
    EXPECT_FLOAT_EQ(back, 0.5f);
    EXPECT_TRUE(std::isinf(float(m->preset.presence.raw()))) << "stored as it came";
}

TEST(EmberonParams, PresenceAndResonanceReachTheNetwork) {
    presenceReachesTheNetwork<power_ostrelEmberon>("power_ostrelEmberon");
    presenceReachesTheNetwork<amp_ostrelEmberon>("amp_ostrelEmberon");
}

// ---- The spring reverb.

using Conv9 = qwxcFFTConvolver<float, 0, 9, 512>;

// Each case builds a new module, renders the same pluck and is compared with the dry output sample
// for sample. Exact equality is meant: a spring that is off must not touch a single bit.
template <template <typename, int> class M>
void reverbLevelAndRule(const char* id) {
    // Redirects the shared data folder until this function returns, so it has to stand before the
    // first module is made and outlive the last.
    ScratchReverbs data;
    auto renderWith = [&](float level, const char* name, bool relative, int prepares = 1) {
        Made<M, float, 0> m(id);
        setName(m->preset.springReverb, name);
        // setName cuts a long name and ends it properly, so the 300-character case needs its
        // 256-byte field refilled with no terminator at all.
        if (std::strlen(name) >= sizeof m->preset.springReverb.fileName)  // no end within the field
            std::memset(m->preset.springReverb.fileName, 'a', sizeof m->preset.springReverb.fileName);
        m->preset.springReverb.relative = relative;
        m->preset.springReverb.halfRate = false;
        m.core->paramToCore(162, level);
        // The full-level case prepares twice, so a second preparation must leave the spring
        // playing and its delay unchanged.
        for (int n = 0; n < prepares; ++n) m.core->prepare();
        if (std::string(id).find("Emberon") != std::string::npos) m.core->paramToCore(4, false);  // the lead, with more signal
        auto out = render(*m.core, pluck(m.owner.rate(), 0.4));
        EXPECT_TRUE(allFinite(out)) << id << " " << name;
        return std::make_pair(out, m->reverb.usable);
    };
    const auto dry = renderWith(0, "Amps/tiny.wav", true);
    // usable speaks of the file rule alone: it is true here although the level is zero.
    EXPECT_TRUE(dry.second);
    EXPECT_EQ(renderWith(0.2f, "Amps/tiny.wav", true).first, dry.first) << id << ": at the threshold the spring is off";
    EXPECT_NE(renderWith(0.25f, "Amps/tiny.wav", true).first, dry.first) << id << ": above it the spring plays";
    const auto full = renderWith(100, "Amps/tiny.wav", true, 2).first;
    // Finds the first sample where the wet output leaves the dry one. The impulse file starts with
    // its loudest tap, so the difference should appear as soon as the convolver's delay allows.
    size_t first = 0;
    while (first < full.size() && full[first] == dry.first[first]) ++first;
    EXPECT_GE(first, 256u) << id << ": the wet path lags by one partition";
    // Reaching the end would mean the spring never sounded, and the delay check above would then
    // pass for nothing.
    EXPECT_LT(first, full.size()) << id;

    std::string unterminated(300, 'a');
    // In turn: an absolute path, a leading parent step, parent steps inside the name, a good name
    // not marked relative, and a name without an end. The second leads back to the file that plays
    // above, so it is refused for its form and not because it is missing.
    for (auto [name, relative] : {std::pair<const char*, bool>{"/tmp/Amps/tiny.wav", true},
                                  {"../reverbs/Amps/tiny.wav", true}, {"Amps/../../x.wav", true},
                                  {"Amps/tiny.wav", false}, {unterminated.c_str(), true}}) {
        auto [out, usable] = renderWith(100, name, relative);
        EXPECT_FALSE(usable) << id << " " << name;
        EXPECT_EQ(out, dry.first) << id << " " << name << ": the reverb stays off";
    }
    auto [missing, usable] = renderWith(100, "Amps/none.wav", true);
    // A missing file is no breach of the rule, so usable stays true and only the sound is absent.
    EXPECT_TRUE(usable);
    EXPECT_EQ(missing, dry.first) << id << ": a file that is not there leaves the reverb silent";
}

TEST(SpringReverb, LevelThresholdLatencyAndFileRule) {
    reverbLevelAndRule<pre_ostrelLumen>("pre_ostrelLumen");
    reverbLevelAndRule<pre_ostrelEmberon>("pre_ostrelEmberon");
    reverbLevelAndRule<amp_ostrelLumen>("amp_ostrelLumen");
    reverbLevelAndRule<amp_ostrelEmberon>("amp_ostrelEmberon");
}

TEST(SpringReverb, WetGainFollowsTheTaperAndIsKeptAcrossPreparations) {
    ScratchReverbs data;
    Made<pre_ostrelLumen, float, 0> m("pre_ostrelLumen");
    setName(m->preset.springReverb, "Amps/tiny.wav");
    m.core->paramToCore(162, 35.0f);
    EXPECT_EQ(m->reverb.conv, nullptr) << "nothing before the first preparation";
    float back = 0;
    m.core->paramFromCore(162, back);
    // The level is kept in the record, so it can be set and read while no convolver exists.
    // Preparation then has to apply it.
    EXPECT_FLOAT_EQ(back, 35.0f);
    m.core->prepare();
    // The cast succeeds only for exactly these template arguments, so it checks the convolver's
    // size as well as its presence.
    auto* conv = dynamic_cast<Conv9*>(m->reverb.conv);
    ASSERT_NE(conv, nullptr) << "radix 9";
    // The 0..100 level is divided by ten before the taper: 35 becomes 3.5 and 0.3 to the power 1.3
    // is about 0.209.
    EXPECT_NEAR(conv->wetGain, taper(3.5, 0.3), 1e-6);
    // From here on the level reaches the running convolver without another preparation.
    m.core->paramToCore(162, 100.0f);
    EXPECT_NEAR(conv->wetGain, 1.0, 1e-6);
    m.core->paramToCore(162, 50.0f);
    EXPECT_NEAR(conv->wetGain, 0.3, 1e-6);
    EXPECT_TRUE(conv->active);
    // 0.1 lies below the 0.2 threshold, so the convolver is switched off rather than run at a tiny
    // gain.
    m.core->paramToCore(162, 0.1f);
    EXPECT_FALSE(conv->active);
    m.core->unprepare();
    m.core->prepare();
    EXPECT_EQ(m->reverb.conv, conv) << "kept while its radix stays";

    Made<power_ostrelLumen, float, 0> power("power_ostrelLumen");
    power.core->prepare();
    EXPECT_EQ(power->reverb.conv, nullptr) << "the power half never plays the spring, so never makes it";
}

// ---- Hostile records.

template <typename T, int k>
void hostile(const char* id, uint32_t word) {
    Owner<T, k> owner(48000);
    auto m = create(owner, id);
    std::vector<unsigned char> b(size_t(m->OnGetPresetSize()));
    // Lays the same little-endian word over the whole record, so each field meets it in its own
    // reading: as a float, an int, a switch or part of the file name.
    for (size_t i = 0; i + 3 < b.size(); i += 4)
        for (int n = 0; n < 4; ++n) b[i + size_t(n)] = uint8_t(word >> (8 * n));
    m->OnSetPreset(reinterpret_cast<char*>(b.data()), int(b.size()));
    m->prepare();
    // Both channel counts run on the same prepared module, so the second render starts from
    // whatever state the first one left.
    for (int ch : {1, 2}) {
        const auto out = render(*m, pluck(owner.rate(), 0.2, 0.8), 256, ch);
        EXPECT_TRUE(allFinite(out)) << id << " word " << std::hex << word << " channels " << ch;
    }
}

TEST(Hostile, EveryWordNaNInfiniteDenormalOrABadSwitch) {
    for (const char* id : {"pre_ostrelLumen", "power_ostrelLumen", "pre_ostrelEmberon", "power_ostrelEmberon",
                           "amp_ostrelLumen", "amp_ostrelEmberon"})
        for (uint32_t w : {0x7fc00000u, 0x7f800000u, 0xff800000u, 0x00000001u, 1u, 0xffffffffu, 2006u, 0x4e6e6b28u}) {
            // One pattern means different things by field: 0xffffffff is NaN as a float and -1 as
            // an int, and 1 is a denormal float but also a switch word that counts as off. Both
            // engines must cope with all of them.
            hostile<float, 0>(id, w);
            hostile<double, 1>(id, w);
        }
}

TEST(Hostile, EmberonPowerWithABypassedTransformerDecaysToSilence) {
    Made<power_ostrelEmberon, float, 0> m("power_ostrelEmberon");
    // Both fields are set before preparation. Type 0 is the bypass, and the feedback is raised
    // from its default of 5 to 10 so that a loop that sustains itself would show.
    m->preset.outputTransformer.type = 0;
    m->preset.nfbAmount = 10.0f;
    m.core->prepare();
    std::vector<double> in(size_t(m.owner.rate() * 4), 0.0);
    // A tenth of a second of tone, eleven cycles at 110 Hz, and then silence for the rest of about
    // four seconds.
    for (size_t i = 0; i < 4800; ++i) in[i] = 0.8 * std::sin(2 * M_PI * 110 * double(i) / 48000);
    const auto out = render(*m.core, in);
    ASSERT_TRUE(allFinite(out));
    // Shows that the tone came through at all. Without this, a dead output would pass the silence
    // check on the last 4800 samples.
    EXPECT_GT(peak(out), 1e-3);
    EXPECT_LT(peak(out, out.size() - 4800), 1e-6);
}

}  // namespace
