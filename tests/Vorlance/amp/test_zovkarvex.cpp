// The Zov and Karvex amplifiers: their record images and defaults, the channel
// rules (selection, false from a host, stale flags, two flags in one record), the
// knob formulas, hostile records and input, and what they do to a signal per
// channel: golden arrays, THD and frequency response.
//
// VLX_PRINT_GOLDEN=1 rewrites tests/fixtures/Vorlance/amp/zovkarvex_golden.txt.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "Vorlance/amp/amp_ostrelKarvex.h"
#include "Vorlance/amp/amp_ostrelZov.h"
#include "tests/Vorlance/amp/AmpTestSupport.h"

// The preamp shares the Zov amp's record, parameters and most of its chain.

using namespace amptest;
using namespace vlxmod;

namespace {

// Checks the Zov and Karvex modules in both engines, from stored bytes to finished sound. A typed
// module is created from its own identity, its record is edited through knobs or directly, and
// preparation turns that record into the running chain, whose public fields the tests then read.
// Channel selection exists twice, as flags in the record and as flags of the chain, and much of
// the checking is about keeping the two in step. The sound tests share one list of settings whose
// order the table of limits follows row by row.
template <typename M, typename T, int k>
std::unique_ptr<M> make(Owner<T, k>& owner) {
    auto m = create(owner, M::identity.moduleId);
    return std::unique_ptr<M>(dynamic_cast<M*>(m.release()));
}

// Copies the record out byte for byte. OnGetPreset hands over a new array, so it is freed here;
// the vector stays valid when the module changes later.
template <typename M>
std::vector<unsigned char> image(M& m) {
    char* p = m.OnGetPreset();
    std::vector<unsigned char> v(p, p + m.OnGetPresetSize());
    delete[] p;
    return v;
}

const float kNan = std::nanf("");

// ---- Records.

TEST(ZovKarvexRecords, ImagesAndDefaultsAtTheirOffsets) {
    // An owner belongs to one sample type and engine number, so the float and double modules need
    // one each.
    Owner<float, 0> of(48000);
    Owner<double, 1> od(48000);
    auto zf = make<amp_ostrelZov<float, 0>>(of);
    auto zd = make<amp_ostrelZov<double, 1>>(od);
    auto kf = make<amp_ostrelKarvex<float, 0>>(of);
    auto kd = make<amp_ostrelKarvex<double, 1>>(od);
    ASSERT_TRUE(zf && zd && kf && kd);
    // Taken before a preparation, which writes into the tube records and would spoil the
    // comparison with the defaults.
    const auto z = image(*zf), k = image(*kf);
    EXPECT_EQ(z.size(), 2720u);
    EXPECT_EQ(k.size(), 2696u);
    // A record must not depend on the precision of the engine, or a setting saved from one would
    // load differently in the other.
    EXPECT_EQ(z, image(*zd)) << "both engines write the same defaults";
    EXPECT_EQ(k, image(*kd));

    // Nine tube records of 180 bytes run from 4 to 1624, then three tone stacks of 148 bytes at
    // 1624, 1772 and 1920. An entry such as 1264 + 96 is a tube's base plus a field. The order of
    // the entries does not matter, but each kind must match: 'i' reads an integer word, 'f' a
    // float.
    expectFields(z, {{0, 'i', 2006},         {4 + 40, 'f', 340},      {4 + 96, 'f', 150},     {4 + 112, 'f', 50},
                     {184 + 92, 'f', 0.47},  {184 + 24, 'f', 140},    {544 + 116, 'f', -4},   {544 + 112, 'f', 260},
                     {904 + 116, 'f', 0},    {904 + 92, 'f', 0.01},   {1084 + 40, 'f', 480},  {1084 + 72, 'f', 0},
                     {1084 + 84, 'f', 1},    {1084 + 124, 'i', 2006}, {1084 + 116, 'f', -12}, {1264 + 96, 'f', 100},
                     {1264 + 24, 'f', 10.5}, {1444, 'i', 15},         {1444 + 96, 'f', 4},    {1444 + 56, 'f', 0.99},
                     {1444 + 60, 'i', 2},    {1624, 'f', 10},         {1624 + 4, 'f', 7},     {1624 + 16, 'i', 17},
                     {1772 + 4, 'f', 6},     {1772 + 16, 'i', 16},    {1920 + 16, 'i', 15},   {2068, 'f', 10},
                     {2072, 'f', 5},         {2084, 'f', 5},          {2088, 'f', 10},        {2092, 'f', 5},
                     {2096, 'f', 10},        {2100, 'i', 4},          {2108, 'f', 0.02},      {2112, 'f', 0.0008},
                     {2116, 'f', 5},         {2120, 'i', 2006},       {2124, 'f', 0.1},       {2180, 'f', 1},
                     {2184, 'f', 0},         {2188, 'i', -1},         {2192, 'f', 10},        {2196, 'f', 12000},
                     {2200, 'f', 0.05},      {2204, 'f', 0.5},        {2208, 'f', 0.0003},    {2264, 'i', 2006},
                     {2268, 'i', 0},         {2272, 'i', 0},          {2276, 'i', 2006},      {2280, 'i', 2006},
                     {2284, 'f', 6500},      {2288, 'f', 0.7},        {2292, 'f', -5},        {2296, 'f', 1},
                     {2300, 'f', 1.68e6},    {2304, 'f', 1e6},        {2308, 'f', 3},         {2324, 'f', 10},
                     {2348, 'f', 0.2}});
    // The same field of the tube before it, at 1084 + 72, is expected to be 0, so the two halves
    // are not copies of each other.
    EXPECT_NE(amptest::f32(z, 1264 + 72), 0.0f) << "the negative half keeps the template's dynamic bias";
    expectZero(z, 2592, 2720);
    // The words of the first tone stack after its model number, 128 bytes up to the next stack at
    // 1772.
    expectZero(z, 1624 + 20, 1624 + 148);

    // The tubes and tone stacks lie at the same offsets as in the Zov record. The settings after
    // them do not line up: 2284 holds 3 here and 6500 there.
    expectFields(k, {{0, 'i', 2006},        {4 + 24, 'f', 17},     {4 + 76, 'f', 1.4},   {4 + 92, 'f', 1.25},
                     {184 + 96, 'f', 150},  {364 + 112, 'f', 500}, {364 + 24, 'f', 78},  {724 + 92, 'f', 0.022},
                     {1084 + 40, 'f', 380}, {1084 + 116, 'f', -6}, {1084 + 72, 'f', 0},  {1264 + 124, 'i', 2006},
                     {1444 + 96, 'f', 1},   {1444 + 60, 'i', 2},   {1624 + 16, 'i', 22}, {1772 + 16, 'i', 20},
                     {1920, 'f', 5.5},      {1920 + 4, 'f', 4},    {1920 + 8, 'f', 7},   {1920 + 16, 'i', 20},
                     {2068, 'f', 10},       {2072, 'f', 5},        {2076, 'f', 10},      {2080, 'f', 7},
                     {2084, 'f', 9},        {2088, 'f', 5},        {2092, 'f', 5},       {2096, 'f', 5},
                     {2116, 'f', 5},        {2180, 'f', 1},        {2184, 'f', 0},       {2188, 'i', 5},
                     {2204, 'f', -1},       {2264, 'i', 0},        {2268, 'i', 2006},    {2272, 'i', 0},
                     {2284, 'f', 3},        {2324, 'f', 0.3}});
    expectZero(k, 2568, 2696);

    // The preamp: the same record, its own output-stage class setting, no cabinet.
    auto pf = make<pre_ostrelZov<float, 0>>(of);
    auto pd = make<pre_ostrelZov<double, 1>>(od);
    ASSERT_TRUE(pf && pd);
    const auto pre = image(*pf);
    EXPECT_EQ(pre, image(*pd));
    // One word may differ, at 1500. It is 0.99 in the amp and 0.25 in the preamp.
    EXPECT_EQ(differingWords(z, pre), std::vector<int>{1444 + 56});
    EXPECT_FLOAT_EQ(amptest::f32(pre, 1444 + 56), 0.25f);
    EXPECT_EQ(amptest::i32(pre, 1444 + 60), 2);
    EXPECT_EQ(pf->prefersDefaultCabinet(), "");
    EXPECT_EQ(pd->prefersDefaultCabinet(), "");
    EXPECT_EQ(pf->getCategory(), 4);
    EXPECT_EQ(entry("pre_ostrelZov")->category, 0) << "listed with the preamps";
    EXPECT_EQ(zf->prefersDefaultCabinet(), "Ostrel Collection/Zov 4x12/bo bm3 (b).ewav");
    EXPECT_EQ(zd->prefersDefaultCabinet(), "Ostrel Collection/Zov 4x12/bo bm3 (b).ewav");
    EXPECT_EQ(kf->prefersDefaultCabinet(), "Ostrel Collection/Karvex 4x12/md441 (a).ewav");
    EXPECT_EQ(kd->prefersDefaultCabinet(), "Ostrel Collection/Karvex 4x12/md441 (a).ewav");

    // A preparation writes the supply's dip into every tube record.
    zf->prepare();
    kd->prepare();
    // The last tube starts at 4 + 8 * 180 = 1444, so its dip is at 1480. The image is read again
    // on each pass because the earlier copies predate the preparation.
    for (int t = 0; t < 9; ++t) {
        EXPECT_FLOAT_EQ(amptest::f32(image(*zf), 4 + 180 * t + 36), 0.95f) << "Zov tube " << t;
        EXPECT_FLOAT_EQ(amptest::f32(image(*kd), 4 + 180 * t + 36), 0.95f) << "Karvex tube " << t;
    }
}

TEST(ZovKarvexRecords, ResetKeepsTheWordsNoDefaultNames) {
    Owner<float, 0> o(48000);
    auto z = make<amp_ostrelZov<float, 0>>(o);
    auto k = make<amp_ostrelKarvex<float, 0>>(o);
    // The reference is what creation leaves behind. Whatever differs from it after the reset is a
    // word the reset did not write.
    const auto freshZ = image(*z), freshK = image(*k);
    z->paramToCore(181, true);
    z->paramToCore(245, 2.0f);
    z->paramToCore(106, 8.0f);
    // Reserved words have no default, so a reset has nothing to write there. They are set directly
    // because no knob reaches them.
    z->preset.toneStackCrunch.reserved[3] = 77;
    z->preset.reserved[5] = 9;
    k->paramToCore(180, true);
    k->paramToCore(107, 1.0f);
    k->preset.diodeGate.reserved[1] = 5;
    // An empty block makes the module load its defaults in place.
    z->OnSetPreset(nullptr, 0);
    k->OnSetPreset(nullptr, 0);
    const std::vector<int> changedZ = differingWords(freshZ, image(*z));
    const std::vector<int> changedK = differingWords(freshK, image(*k));
    // The offsets are in bytes while the fields are words: reserved[3] lies 12 bytes in and
    // reserved[5] 20. The moved knobs must not show up in this list.
    EXPECT_EQ(changedZ, (std::vector<int>{int(offsetof(PRESET_AMP_OSTRELZOV, toneStackCrunch.reserved) + 12),
                                          int(offsetof(PRESET_AMP_OSTRELZOV, reserved) + 20)}));
    EXPECT_EQ(changedK, (std::vector<int>{int(offsetof(PRESET_AMP_OSTRELKARVEX, diodeGate.reserved) + 4)}));
}

// The tweak board: captions (pictures by file where they have none) by column.
template <typename M>
std::string board(M& m) {
    // The dialog starts at column 1 here, so the numbers in the string are those an item was
    // given, counted from 1.
    tweakModuleDialog d;
    d.currentColumn = 1;
    EXPECT_EQ(m.setupTweakableList(&d), 1);
    std::string s;
    // No item on these boards has column 0, so the first one opens a group.
    int column = 0;
    for (const TWEAK_PARAM& t : d.tweakList) {
        // The assignment inside the call updates the remembered column while its number is
        // printed. Items of the same column are joined with commas.
        if (t.column != column) s += "|" + std::to_string(column = t.column) + ":";
        else s += ",";
        // The caption wins; without one an arrow picture becomes ">", another picture "?", and an
        // item with neither becomes "item". Two boards can thus be compared as plain text.
        s += t.label && *t.label ? t.label : t.file.empty() ? "item" : t.file == "tweak_arrow_right.png" ? ">" : "?";
    }
    return s;
}

TEST(ZovKarvexRecords, TweakBoards) {
    Owner<float, 0> o(48000);
    // Column -1 stands between 16 and 17 because the string follows the order of the list, not of
    // the columns. The Zov preamp must give the same string as the amp.
    const std::string zovBoard =
        "|1:Triode (V1A)|2:Tonestack Clean,Crunch & Ultra Gain|3:Clean Gain,>|4:Triode (V1B)|5:>,Triode (V2A)|6:>,>"
        "|7:>,Triode (V2B)|8:>,Tonestack Ultra|9:>,Tonestack Crunch|10:>,Ultra & Crunch Volume|11:>,Triode (V3A)"
        "|12:Channel merge|13:Triode (V3B)|14:Master Volume|15:LTP (Positive input),LTP (Negative input)"
        "|16:Output stage|-1:Power supply,Output transformer,Feedback loop (NFB)|17:Signal input / output";
    EXPECT_EQ(board(*make<amp_ostrelZov<float, 0>>(o)), zovBoard);
    EXPECT_EQ(board(*make<pre_ostrelZov<float, 0>>(o)), zovBoard);
    EXPECT_EQ(board(*make<amp_ostrelKarvex<float, 0>>(o)),
              "|1:Triode (V1B)|2:Tonestack Clean,>|3:Clean Gain,Crunch & Lead Gain|4:Triode (V1A)|5:>,Triode (V2B)"
              "|6:>,>|7:>,Triode (V2A)|8:>,Tonestack Lead|9:>,Tonestack Crunch|10:>,Lead & Crunch Volume"
              "|11:>,Triode (V3B)|12:Channel merge|13:>,Triode (V3A)|14:Master Volume"
              "|15:LTP (Positive input),LTP (Negative input)|16:Output stage|-1:Power supply,Output "
              "transformer,Feedback loop (NFB)|17:Signal input / output");
}

// ---- Channels.

// Channel flags as (clean, crunch, ultra) of the record, and of the running chain.
template <typename M>
std::string flags(M& m) {
    // Gives for instance "010/010" for Crunch: on the left what the module reports from its
    // record, on the right what the chain is running. Unequal halves mean that the two have come
    // apart.
    std::string s;
    for (int id : {182, 181, 180}) {
        bool b = false;
        m.paramFromCore(id, b);
        s += b ? '1' : '0';
    }
    s += '/';
    s += m.run.cleanOn ? '1' : '0';
    s += m.run.crunchOn ? '1' : '0';
    s += m.run.ultraOn ? '1' : '0';
    return s;
}

// Runs one set of channel rules on a given module. The first argument is the state after preparing
// an untouched record, which is Ultra for Zov and Crunch for Karvex; the second says which stored
// flag wins when two are set.
template <typename M>
void channelSequences(const std::string& freshFlags, bool lastStoredWins = false) {
    struct Step {
        int id;
        bool on;
        const char* flags;
    };
    // The steps of a row act on one module in turn. A true replaces the former selection. A false
    // clears the selection even when it names another channel, as 182 false does while Ultra is
    // on.
    const std::vector<std::vector<Step>> cases = {
        {{182, true, "100/100"}, {181, true, "010/010"}, {180, true, "001/001"}},
        {{181, false, "000/000"}},  // a host's false: no channel
        {{180, true, "001/001"}, {182, false, "000/000"}, {181, true, "010/010"}},
        {{182, true, "100/100"}, {182, true, "100/100"}},
    };
    for (const auto& steps : cases) {
        Owner<float, 0> o(48000);
        auto m = make<M>(o);
        // Skips the three record flags and the slash. The chain's flags are filled by the
        // preparation, not at creation.
        EXPECT_EQ(flags(*m).substr(4), "000") << "run-time flags start false";
        m->prepare();
        EXPECT_EQ(flags(*m), freshFlags);
        for (const Step& s : steps) {
            // A false that clears the selection still counts as handled and returns 1.
            EXPECT_EQ(m->paramToCore(s.id, s.on), 1);
            EXPECT_EQ(flags(*m), s.flags) << s.id << (s.on ? " true" : " false");
        }
    }
    // Stored selections: none, and two at once (the first of Clean, Crunch, Ultra wins).
    const struct {
        bool clean, crunch, ultra;
        const char* prepared;
    } stored[] = {{false, false, false, "000/000"}, {true, false, true, "100/100"}, {false, true, true, "010/010"}};
    for (auto s : stored) {
        // Both stored rows with two flags include Ultra, so for this module Ultra is expected in
        // both, where the others take Clean or Crunch.
        if (lastStoredWins && s.ultra) s.prepared = "001/001";  // the preamp reads all three flags first
        Owner<float, 0> o(48000);
        auto m = make<M>(o);
        // Leaves the chain on Clean. If the later preparation failed to clear old flags, a stored
        // selection of Crunch or of nothing would show Clean as well.
        m->paramToCore(182, true);  // stale run-time flags from before
        m->prepare();
        auto p = image(*m);
        // Used for its record alone: assigning through the named fields puts the flags where they
        // belong, whatever their order in memory.
        M scratch(&o.engine);
        scratch.preset.channelClean = s.clean;
        scratch.preset.channelCrunch = s.crunch;
        scratch.preset.channelUltra = s.ultra;
        // Replaces just the three flag words, 12 bytes from 2264, and leaves the rest of the
        // record as it was. Both amplifiers keep the flags there.
        std::memcpy(&p[2264], reinterpret_cast<char*>(&scratch.preset) + 2264, 12);
        m->OnSetPreset(reinterpret_cast<char*>(p.data()), int(p.size()));
        // The new block alone does not rebuild the chain in this sequence; taking it down and
        // preparing again makes it read the stored flags.
        m->unprepare();
        m->prepare();
        EXPECT_EQ(flags(*m), s.prepared);
    }
}

TEST(ZovKarvexChannels, SequencesOfSelectionsFalsesAndStoredFlags) {
    channelSequences<amp_ostrelZov<float, 0>>("001/001");
    channelSequences<amp_ostrelKarvex<float, 0>>("010/010");
    channelSequences<pre_ostrelZov<float, 0>>("001/001", true);
}

TEST(ZovKarvexChannels, KnobsFollowTheSelectedChannel) {
    Owner<float, 0> o(48000);
    auto z = make<amp_ostrelZov<float, 0>>(o);
    z->prepare();
    // Changes bass, gain and Fat while Crunch is selected. After the switch to Ultra, its bass
    // must still have the default 10.
    z->paramToCore(181, true);
    z->paramToCore(244, 3.0f);
    z->paramToCore(106, 2.0f);
    z->paramToCore(183, false);
    z->paramToCore(180, true);
    EXPECT_FLOAT_EQ(float(z->preset.toneStackUltra.bass), 10.0f);
    // Starts from a value no knob has, so a read that writes nothing would be noticed.
    float v = -1;
    z->paramFromCore(244, v);
    EXPECT_FLOAT_EQ(v, 10.0f);
    bool fat = false;
    z->paramFromCore(183, fat);
    EXPECT_TRUE(fat) << "Ultra's Fat";
    z->paramToCore(181, true);
    z->paramFromCore(244, v);
    EXPECT_FLOAT_EQ(v, 3.0f) << "Crunch's values come back";
    z->paramFromCore(106, v);
    EXPECT_FLOAT_EQ(v, 2.0f);
    z->paramToCore(182, true);
    z->paramFromCore(183, fat);
    EXPECT_FALSE(fat) << "while Clean, 183 reads Crunch's Fat";
    v = -1;
    z->paramFromCore(107, v);
    EXPECT_FLOAT_EQ(v, 0.0f) << "Zov answers 0 for 107 while Clean";
    const auto before = image(*z);
    // Writes meant for a channel control must not land in Crunch or Ultra by accident, so the
    // whole image is compared and not one field.
    z->paramToCore(107, 9.0f);
    z->paramToCore(183, true);
    EXPECT_EQ(image(*z), before) << "107 and 183 store nothing while Clean";
    EXPECT_EQ(z->paramToCore(4, true), 0);
    EXPECT_EQ(z->paramToCore(260, true), 0);

    auto k = make<amp_ostrelKarvex<float, 0>>(o);
    k->prepare();
    k->paramToCore(182, true);
    // Here the call reports success without writing to the variable, so the marker must come back
    // unchanged. Zov writes a 0 in the same case, and a caller has to cope with both.
    v = -7;
    EXPECT_EQ(k->paramFromCore(107, v), 1);
    EXPECT_FLOAT_EQ(v, -7.0f) << "Karvex leaves 107 unanswered while Clean";
    for (int id : {4, 183, 205, 247, 261}) EXPECT_EQ(k->paramToCore(id, 1.0f), 0) << id;
    // Deselects Clean although it names Crunch, leaving no channel. The image is taken afterwards,
    // so the comparison covers the two knob writes alone.
    k->paramToCore(181, false);
    const auto none = image(*k);
    k->paramToCore(244, 1.0f);
    k->paramToCore(106, 1.0f);
    EXPECT_EQ(image(*k), none) << "with no channel a knob changes no field";
    EXPECT_TRUE(!k->run.cleanOn && !k->run.crunchOn && !k->run.ultraOn);
}

// ---- Formulas.

template <bool Preamp>
void zovKnobs() {
    // Runs in the double engine, where tolerances as tight as 1e-9 test the formulas and not float
    // rounding. The amp and the preamp go through the same checks.
    Owner<double, 1> o(48000);
    auto z = make<ZovModel<double, 1, Preamp>>(o);
    z->prepare();
    const struct {
        // The rows follow 0.3 to the power 2 * (1 - v / 10), with v held to the knob's range: 5
        // gives 0.3, while 0 and -3 give 0.09. A NaN counts as 0.5, which gives 0.3 to the power
        // 1.9, the same as 0.09 to the power 0.95.
        float v;
        double master;
    } masters[] = {{10, 1.0}, {5, 0.3}, {0, 0.09}, {-3, 0.09}, {kNan, std::pow(0.09, 0.95)}};
    for (const auto& c : masters) {
        z->paramToCore(23, c.v);
        EXPECT_NEAR(z->masterGain, c.master, 1e-6) << c.v;
    }
    EXPECT_TRUE(std::isnan(z->preset.master.raw())) << "stored as it came";
    // Unity lies at 55, and each 8.656 below it divides the gain by e. The lowest float must give
    // 0.
    for (const auto& [v, g] : std::vector<std::pair<float, double>>{
             {55, 1.0}, {55 - 8.656f, std::exp(-1.0)}, {0, std::exp(-55 / 8.656)}, {-FLT_MAX, 0}}) {
        z->paramToCore(248, v);
        EXPECT_NEAR(z->outputGain, g, 1e-6 * std::max(1.0, g)) << v;
    }
    // The values fit 1 - 0.1 to the power v / 5: 0.9 at 5 and 0.99 at 10. At 20 the result stays
    // 0.99, so the coefficient remains below 1.
    for (const auto& [v, c] : std::vector<std::pair<float, double>>{{0, 0}, {5, 0.9}, {10, 0.99}, {20, 0.99}}) {
        z->paramToCore(247, v);
        EXPECT_NEAR(z->presenceCoeff, c, 1e-6) << v;
    }
    const struct {
        // The corner falls as the knob rises, from 697 Hz to 43.6 Hz, so its tolerance is one
        // percent of the expected value and not a fixed number.
        float v;
        double freq, dB;
    } resonances[] = {{0, 697, -0.065}, {5, 74.8, -1.3}, {10, 43.6, -17}};
    for (const auto& r : resonances) {
        z->paramToCore(261, r.v);
        EXPECT_NEAR(z->resonanceFilter.freq, r.freq, 0.01 * r.freq) << r.v;
        EXPECT_NEAR(z->resonanceFilter.dB, r.dB, 0.05) << r.v;
    }
    // The shelf gain between two points of its table is their blend.
    double f, dB;
    const double r = 0.375;  // half way from 0.25 to 0.5
    // Solves r = 0.05 to the power 2 * (1 - v / 10) for the knob, which gives about 8.36. That
    // places the taper at 0.375, midway between two table points, and the expected -9.25 dB is the
    // mean of their gains.
    ZovModel<double, 1, Preamp>::resonanceShelf(float(10 * (1 - std::log(r) / (2 * std::log(0.05)))), f, dB);
    EXPECT_NEAR(dB, -9.25, 1e-3);

    // Fat and the gain pot on Ultra and Crunch.
    z->paramToCore(180, true);
    // Fat is on by default and puts the corner at 714 Hz; switching it off moves it to 1480. Both
    // are exact because the corner is one of two fixed values.
    EXPECT_DOUBLE_EQ(z->fatHighPass.freq, 714);
    z->paramToCore(183, false);
    EXPECT_DOUBLE_EQ(z->fatHighPass.freq, 1480);
    z->paramToCore(182, true);
    EXPECT_DOUBLE_EQ(z->fatHighPass.freq, 1480) << "Clean leaves it";
    EXPECT_NEAR(z->cleanGainCoeff, 1.0, 1e-9);
    z->paramToCore(106, 0.0f);
    // The clean taper ends at 0.2 squared, 0.04, so the channel is turned down at 0 but not muted.
    EXPECT_NEAR(z->cleanGainCoeff, 0.04, 1e-9);
    z->paramToCore(180, true);
    z->paramToCore(106, 10.0f);
    // The fully open pot, 1e6, in parallel with 220000 gives about 180328. Times 1.69646e-9 and
    // inverted, that is a corner near 3269.
    EXPECT_NEAR(z->gainPotLowPass.freq, 1 / (1 / (1 / 1e6 + 1 / 220000.0) * 1.69646e-9), 1);
    EXPECT_NEAR(z->gainPotLowPass.gain, 1e6 / 1.22e6, 1e-6);
    z->paramToCore(107, 5.0f);
    EXPECT_NEAR(z->volumeGain, 0.2, 1e-6);
    z->paramToCore(181, true);
    z->paramToCore(106, 0.0f);
    EXPECT_NEAR(z->gainPotLowPass.gain, 2000 / 222000.0, 1e-6);
    // With 2000 in place of 1e6 the same formula would ask for about 297 kHz. The corner is
    // therefore held to 0.49 of the sample rate, where the filter can still be computed.
    EXPECT_NEAR(z->gainPotLowPass.freq, 0.49 * z->getSampleRate(), 1) << "the low pass stops short of Nyquist";
}

TEST(ZovKarvexFormulas, ZovKnobs) {
    zovKnobs<false>();
    zovKnobs<true>();
}

TEST(ZovKarvexFormulas, KarvexKnobs) {
    Owner<float, 0> o(48000);
    auto k = make<amp_ostrelKarvex<float, 0>>(o);
    k->prepare();
    // Crunch is selected in a fresh record. Its taper is 0.15 to the power 2 * (1 - v / 10),
    // giving 0.15 for a drive of 5; 0.0225 to the power 0.1 is the same taper at 9, about 0.684.
    EXPECT_NEAR(k->driveGain, 0.15, 1e-6);
    EXPECT_NEAR(k->volumeGain, std::pow(0.0225, 0.1), 1e-6);
    EXPECT_FLOAT_EQ(k->channelVoicing[0].freq, 380);
    const struct {
        // A -1 marks the value a row does not check. Crunch ends at 0.0225, which is 0.15 squared,
        // and Ultra at 0.09, which is 0.3 squared; 15 acts as 10.
        int channel, id;
        float v;
        double drive, volume;
    } cases[] = {{181, 106, 0, 0.0225, -1}, {181, 106, 10, 1, -1}, {181, 107, 0, -1, 0.0225},
                 {180, 106, 0, 0.09, -1},   {180, 106, 15, 1, -1}, {180, 107, 5, -1, 0.3}};
    for (const auto& c : cases) {
        k->paramToCore(c.channel, true);
        k->paramToCore(c.id, c.v);
        if (c.drive >= 0) {
            EXPECT_NEAR(k->driveGain, c.drive, 1e-6) << c.channel << " " << c.id << " " << c.v;
        }
        if (c.volume >= 0) {
            EXPECT_NEAR(k->volumeGain, c.volume, 1e-6) << c.channel << " " << c.id << " " << c.v;
        }
    }
    // The master is linear, v / 10, with no upper limit, so 20 doubles the signal where Zov's
    // master would stop at 1. A NaN counts as 0.5 and gives 0.05.
    for (const auto& [v, g] : std::vector<std::pair<float, double>>{{10, 1}, {20, 2}, {kNan, 0.05}}) {
        k->paramToCore(23, v);
        EXPECT_NEAR(k->masterGain, g, 1e-6) << v;
    }
    // The same law as in Zov, but with unity at 32 in place of 55.
    for (const auto& [v, g] :
         std::vector<std::pair<float, double>>{{32, 1}, {32 - 8.656f, std::exp(-1.0)}, {-FLT_MAX, 0}}) {
        k->paramToCore(248, v);
        EXPECT_NEAR(k->outputGain, g, 1e-6) << v;
    }
    // Preparing a NaN master stores what the sanitiser made of it.
    k->preset.master = kNan;
    // A module that is already prepared has to be taken down first, so that the preparation goes
    // through the master field again.
    k->unprepare();
    k->prepare();
    EXPECT_FLOAT_EQ(k->preset.master.raw(), 0.5f);
}

TEST(ZovKarvexFormulas, NoiseGateIsSetUpOncePerNewValue) {
    Owner<float, 0> o(48000);
    auto z = make<amp_ostrelZov<float, 0>>(o);
    z->prepare();
    // Runs the gate before the marker is planted, so that work done on the first samples cannot be
    // mistaken for a new set-up.
    render(*z, guitar(o.rate(), 0.1));
    // No set-up is expected to produce this number. Finding it later proves the coefficients were
    // left alone, and losing it proves they were written.
    z->noiseGate.sets[0].b0 = 123.0f;  // marks the coefficients a set-up would write again
    z->paramToCore(205, 3.0f);
    EXPECT_EQ(z->noiseGate.sets[0].b0, 123.0f) << "the same value sets nothing up";
    z->paramToCore(205, 7.0f);
    EXPECT_NE(z->noiseGate.sets[0].b0, 123.0f);
    EXPECT_FLOAT_EQ(float(z->noiseGate.record.potPosition), 7.0f);
}

TEST(ZovKarvexFormulas, BypassedTransformerFeedsNothingBack) {
    Owner<float, 0> o(48000);
    auto z = make<amp_ostrelZov<float, 0>>(o);
    auto k = make<amp_ostrelKarvex<float, 0>>(o);
    // Must be set before the preparation, which derives the bypass flag from it. The assertion
    // confirms that before anything is concluded from the silence in the loop.
    z->preset.outputTransformer.type = 0;
    k->preset.outputTransformer.type = 0;
    z->prepare();
    k->prepare();
    ASSERT_TRUE(z->transformer.bypass && k->transformer.bypass);
    render(*z, guitar(o.rate(), 0.1));
    render(*k, guitar(o.rate(), 0.1));
    // Exactly zero after a signal has gone through, so nothing of the transformer's output was
    // stored for the next sample.
    EXPECT_EQ(z->feedback[0], 0.0f);
    EXPECT_EQ(k->feedback[0], 0.0f);
}

// The signal levels' filters run in the chain's own loop: with all six on, at any
// block length, the output is that of the chain without them between their own
// block steps.
template <typename M, typename T, int k>
void levelFiltersAroundTheChain() {
    Owner<T, k> o(48000);
    const std::vector<double> in = guitar(o.rate(), 0.15);
    // Clean and Ultra take different branches of the chain. The Crunch flag is off by default in
    // the Zov record and stays so.
    for (int channel : {int(zovkarvex::SELECT_CLEAN), int(zovkarvex::SELECT_ULTRA)}) {
        auto set = [&](M& m, bool on) {
            SIGNALIO_SET& s = m.preset.signalIO;
            s.level = 1.0f;  // with the output level at unity, neither scale rounds
            setBands(s, on);
            // At 55 the exponent of the output law is zero and the gain is 1. Another value would
            // multiply in a different place on the two sides of the comparison and change the last
            // bits.
            m.preset.outputAdjust = 55.0f;
            m.preset.channelClean = channel == zovkarvex::SELECT_CLEAN;
            m.preset.channelUltra = channel == zovkarvex::SELECT_ULTRA;
            m.prepare();
        };
        auto off = make<M, T, k>(o);
        set(*off, false);
        // The filters as a prepared module with them on holds them, at rest.
        auto fresh = make<M, T, k>(o);
        set(*fresh, true);
        // A copy, so its filter states belong to this reference path. It comes from a module that
        // has processed nothing, which gives the same resting start as the modules under test.
        qwxcSignalIO<T, k> io = fresh->io;
        // Converted to the engine's own type before filtering; doing this step in double would
        // give other bits than the chain's loop.
        std::vector<T> x(in.begin(), in.end());
        io.process_input_block(x.data(), int(x.size()), 0);
        const std::vector<double> chain = render(*off, std::vector<double>(x.begin(), x.end()));
        std::vector<T> want(chain.begin(), chain.end());
        io.process_output_block(want.data(), int(want.size()), 0);
        // One sample, two odd lengths and a power of two, so that block edges fall at many
        // different points of the signal.
        for (int block : {1, 7, 64, 301}) {
            auto on = make<M, T, k>(o);
            set(*on, true);
            const std::vector<double> got = render(*on, in, block);
            // Cast back to the engine's type for an exact comparison. A float survives the trip
            // through double unchanged.
            for (size_t n = 0; n < got.size(); ++n)
                ASSERT_EQ(T(got[n]), want[n]) << M::identity.moduleId << " channel " << channel << " block " << block
                                              << " sample " << n;
        }
    }
}

TEST(ZovKarvexFormulas, LevelFiltersAroundTheChainAtEveryBlockLength) {
    levelFiltersAroundTheChain<amp_ostrelZov<float, 0>, float, 0>();
    levelFiltersAroundTheChain<amp_ostrelZov<double, 1>, double, 1>();
    levelFiltersAroundTheChain<pre_ostrelZov<float, 0>, float, 0>();
}

// The Karvex pipeline runs over chunks of a block: a long block that crosses its
// chunks gives the bits of the same signal one sample at a time.
template <typename T, int k>
void karvexAcrossChunks() {
    Owner<T, k> o(48000);
    const std::vector<double> in = guitar(o.rate(), 0.15);
    for (int channel : {int(zovkarvex::SELECT_CLEAN), int(zovkarvex::SELECT_ULTRA)}) {
        // Slot 0 takes the sample-by-sample run and slot 1 the long blocks, in the order of the
        // lengths in the next array.
        std::vector<double> out[2];
        const int blocks[2] = {1, 2048};
        for (int b = 0; b < 2; ++b) {
            // A new module for each length, so both runs start from the same state. The channel is
            // chosen before the preparation.
            auto m = make<amp_ostrelKarvex<T, k>, T, k>(o);
            m->paramToCore(channel, true);
            m->prepare();
            out[b] = render(*m, in, blocks[b]);
        }
        // Checked first because the loop indexes both arrays by the length of one.
        ASSERT_EQ(out[0].size(), out[1].size());
        for (size_t n = 0; n < out[0].size(); ++n)
            ASSERT_EQ(T(out[0][n]), T(out[1][n])) << "channel " << channel << " sample " << n;
    }
}

// The input triodes run in double precision in both engines; the float engines'
// add each section's input first, the order their float results were tuned with.
template <typename Stage>
constexpr bool inputFirst() {
    // True when neither the stage's filter nor that of its unit adds the input last. The negation
    // used for the double engines therefore asks that at least one of them does.
    return !Stage::Filter::Sums::inputLast && !Stage::Unit::Filter::Sums::inputLast;
}
// Checked while compiling, without running a module: decltype takes the type of each input stage
// from the class itself. Changing the order of the sums would alter the last bits of the float
// output, so the build stops instead.
static_assert(inputFirst<decltype(amp_ostrelKarvex<float, 0>::v1a)>() &&
                  inputFirst<decltype(amp_ostrelKarvex<float, 0>::v1b)>() &&
                  inputFirst<decltype(ZovModel<float, 0, false>::v1a)>() &&
                  inputFirst<decltype(ZovModel<float, 0, false>::v1b)>() &&
                  inputFirst<decltype(ZovModel<float, 0, true>::v1a)>(),
              "float engines' double stages keep the input-first sums");
static_assert(!inputFirst<decltype(amp_ostrelKarvex<double, 1>::v1a)>() &&
                  !inputFirst<decltype(ZovModel<double, 1, false>::v1a)>(),
              "mix-down engines' stages take the double order");

TEST(ZovKarvexFormulas, KarvexLongBlocksGiveTheSampleBySampleBits) {
    karvexAcrossChunks<float, 0>();
    karvexAcrossChunks<double, 1>();
}

// ---- Hostile records and input.

template <typename M, typename T, int k>
void hostile() {
    Owner<T, k> o(48000);
    auto m = make<M, T, k>(o);
    // The signal begins with eleven NaNs, one in every 37 samples up to 370, and an infinity at
    // 401, so bad samples reach a chain that is also working from a bad record.
    std::vector<double> in = guitar(o.rate(), 0.2);
    for (size_t i = 0; i < 400; i += 37) in[i] = std::nan("");
    in[401] = INFINITY;
    // Checks start well after the last bad input at 401. Output before that is not judged; what
    // matters is that no filter or feedback state holds on to a NaN.
    const size_t finiteFrom = 4096;
    for (int round = 0; round < 4; ++round) {
        m->resetPreset();
        // Views the record as 32-bit words so that a float can be stored over integer fields and
        // flags too. Word 0 is skipped by the loop and keeps its value.
        auto* words = reinterpret_cast<float32le*>(&m->preset);
        const int n = int(sizeof m->preset / 4);
        for (int w = 1; w < n; ++w) {
            // Round 0 turns the rest of the record into NaN. Round 1 sets every third word to
            // infinity, so broken fields stand beside valid ones and are combined with them.
            if (round == 0) words[w] = kNan;
            if (round == 1 && w % 3 == 0) words[w] = INFINITY;
        }
        // Finite but meaningless choices: no channel selected, a tube number of 999 and a negative
        // tone-stack model. Each must end in a usable stage and not in a read outside a table.
        if (round == 2) {
            m->preset.channelClean = m->preset.channelCrunch = m->preset.channelUltra = false;
            m->preset.tubeV2A.tubeType = 999;
            m->preset.toneStackCrunch.model = -5;
        }
        // Two channels at once, the case where the chain has to settle on one.
        if (round == 3) m->preset.channelClean = m->preset.channelUltra = true;
        // The module is reused between rounds, so it is taken down and prepared again to work from
        // the new record.
        m->unprepare();
        m->prepare();
        const std::vector<double> out = render(*m, in);
        for (size_t i = finiteFrom; i < out.size(); ++i)
            ASSERT_TRUE(std::isfinite(out[i])) << M::identity.moduleId << " round " << round << " sample " << i;
    }
}

TEST(ZovKarvexHostile, NanRecordsAndNanInputGiveFiniteOutputOnceInputIsFinite) {
    hostile<amp_ostrelZov<float, 0>, float, 0>();
    hostile<amp_ostrelZov<double, 1>, double, 1>();
    hostile<amp_ostrelKarvex<float, 0>, float, 0>();
    hostile<amp_ostrelKarvex<double, 1>, double, 1>();
    hostile<pre_ostrelZov<float, 0>, float, 0>();
    hostile<pre_ostrelZov<double, 1>, double, 1>();
}

// ---- Sound.

// ids 180 to 183 as booleans
using Setting = KnobSetting;

// The order is part of the contract. The limits further down are matched by position, and the
// final comparison relies on six entries per module: clean, clean-low, then the distorting ones.
// An empty knob list plays the default channel, Ultra for Zov and Crunch for Karvex.
const std::vector<Setting>& settings() {
    static const std::vector<Setting> list = {
        {"amp_ostrelZov", "clean", {{182, 1}}},
        {"amp_ostrelZov", "clean-low", {{182, 1}, {106, 3}, {246, 6}}},
        {"amp_ostrelZov", "crunch", {{181, 1}}},
        {"amp_ostrelZov", "crunch-hot", {{181, 1}, {106, 9}, {107, 8}, {183, 0}}},
        {"amp_ostrelZov", "ultra", {}},
        {"amp_ostrelZov", "ultra-low", {{106, 2}, {107, 3}, {23, 6}, {247, 2}}},
        {"pre_ostrelZov", "clean", {{182, 1}}},
        {"pre_ostrelZov", "clean-low", {{182, 1}, {106, 3}, {246, 6}}},
        {"pre_ostrelZov", "crunch", {{181, 1}}},
        {"pre_ostrelZov", "crunch-hot", {{181, 1}, {106, 9}, {107, 8}, {183, 0}}},
        {"pre_ostrelZov", "ultra", {}},
        {"pre_ostrelZov", "ultra-low", {{106, 2}, {107, 3}, {23, 6}, {247, 2}}},
        {"amp_ostrelKarvex", "clean", {{182, 1}}},
        {"amp_ostrelKarvex", "clean-low", {{182, 1}, {106, 4}, {244, 8}}},
        {"amp_ostrelKarvex", "crunch", {}},
        {"amp_ostrelKarvex", "crunch-hot", {{106, 9}, {107, 10}}},
        {"amp_ostrelKarvex", "ultra", {{180, 1}}},
        {"amp_ostrelKarvex", "ultra-low", {{180, 1}, {106, 3}, {107, 4}}},
    };
    return list;
}

template <typename T, int k>
std::unique_ptr<qwxcModuleCore<T, k>> prepared(Owner<T, k>& owner, const Setting& s) {
    // The knobs are applied in the order listed. A channel switch has to come before the gain and
    // tone knobs, since those are stored for whichever channel is selected at that moment.
    auto m = create(owner, s.module);
    for (const auto& [id, value] : s.knobs) {
        // Ids 180 to 183 are switches, so their number from the table is turned into a bool.
        if (id >= 180 && id <= 183) m->paramToCore(id, value != 0);
        else m->paramToCore(id, value);
    }
    m->prepare();
    return m;
}

// Wraps the function template in an object, which can be passed to a helper and called there for
// either engine. A bare template name could not be passed.
const auto kPrepared = [](auto& owner, const Setting& s) { return prepared(owner, s); };

TEST(ZovKarvexSound, GoldenArraysBothEngines) {
    expectGuitarGolden(std::string(VLX_FIXTURES_DIR) + "/Vorlance/amp/zovkarvex_golden.txt",
                       "tests/Vorlance/amp/test_zovkarvex.cpp", settings(), kPrepared);
}

// The response up to 12 kHz; no bound on its peak.
template <typename T, int k>
Measured measure(const Setting& s, const SoundBounds& b) {
    return measureSetting<T, k>(kPrepared, s, b, {50, 200, 1000, 4000, 12000}, 1.2, 0.7);
}

// Per setting, both engines: the clean channels are bright (their gain split passes
// the treble and scales the rest), the lead channels distort and thin the bass.
TEST(ZovKarvexSound, DistortionAndFrequencyResponseBothEngines) {
    // One row for each entry of settings(), in the same order, because both are read with the same
    // index. A setting inserted there without a row here would shift the limits of those after it.
    const SoundBounds bounds[] = {
        {0.05, 0.2, 9, 15, -1, 17, kUnbounded},         // Zov clean
        {0.002, 0.02, -21, -13, 11, 38, kUnbounded},    // Zov clean, gain 3
        {0.25, 0.55, 18, 25, -24, 4, kUnbounded},       // Zov crunch
        {0.28, 0.6, 22, 29, -16, 7, kUnbounded},        // Zov crunch, hot, Fat off
        {0.28, 0.6, 21, 28, -15, 8, kUnbounded},        // Zov ultra
        {0.22, 0.5, 4, 10, -25, 11, kUnbounded},        // Zov ultra, low gain
        {0.06, 0.22, 8, 15, -1, 17, kUnbounded},        // Zov preamp clean
        {0.0015, 0.012, -22, -13, 11, 38, kUnbounded},  // Zov preamp clean, gain 3
        {0.25, 0.55, 18, 25, -25, 8, kUnbounded},       // Zov preamp crunch
        {0.28, 0.6, 22, 29, -17, 7, kUnbounded},        // Zov preamp crunch, hot, Fat off
        {0.28, 0.6, 21, 28, -16, 8, kUnbounded},        // Zov preamp ultra
        {0.22, 0.5, 3, 10, -26, 15, kUnbounded},        // Zov preamp ultra, low gain
        {0.035, 0.12, 5, 11, -8, 28, kUnbounded},       // Karvex clean
        {0.002, 0.012, -8, -1, -4, 40, kUnbounded},     // Karvex clean, volume 4
        {0.28, 0.55, 30, 37, -3, 1, kUnbounded},        // Karvex crunch
        {0.28, 0.55, 30, 37, 0, 6, kUnbounded},         // Karvex crunch, hot
        {0.3, 0.6, 27, 34, 1, 9, kUnbounded},           // Karvex ultra
        {0.33, 0.65, 22, 29, 1, 7, kUnbounded},         // Karvex ultra, low gain
    };
    std::vector<Measured> rt, md;
    for (size_t i = 0; i < settings().size(); ++i) {
        // Both engines are held to the same limits first and compared with each other afterwards.
        rt.push_back(measure<float, 0>(settings()[i], bounds[i]));
        md.push_back(measure<double, 1>(settings()[i], bounds[i]));
        const std::string name = std::string(settings()[i].module) + "/" + settings()[i].name;
        EXPECT_NEAR(rt[i].mid, md[i].mid, 1.5) << name << ": the engines agree on the gain";
        // The allowed gap is 35 percent of the mix-down figure, so 0.02 may be off by 0.007 and
        // 0.4 by 0.14. A fixed gap would be meaningless for the clean settings.
        EXPECT_NEAR(rt[i].thd, md[i].thd, 0.35 * md[i].thd) << name << ": and on the distortion";
    }
    // These indexes are the clean setting of each module. The next entry is clean with less gain
    // and the one after it Crunch, so the checks compare neighbours within one module.
    for (size_t amp : {0, 6, 12}) {
        EXPECT_GT(rt[amp].thd, 5 * rt[amp + 1].thd) << settings()[amp].module << ": less gain, cleaner";
        EXPECT_GT(rt[amp + 2].thd, 3 * rt[amp].thd) << settings()[amp].module << ": the lead branch distorts";
    }
}

}  // namespace
