// The Drovan family: record images and defaults at their offsets, the parameter
// formulas, channel behaviour, tweak lists and hostile records.
#include <cfloat>
#include <cmath>
#include <limits>

#include "Vorlance/amp/amp_ostrelDrovan.h"
#include "Vorlance/amp/amp_ostrelDrovanplus.h"
#include "Vorlance/amp/pre_ostrelDrovan.h"
#include "Vorlance/power/power_ostrelDrovan.h"
#include "tests/Vorlance/amp/AmpTestSupport.h"

using namespace amptest;
using namespace vlxmod;

namespace {

// Checks the Drovan modules through their module interface: a module is created by id, given knob
// values or a whole record, prepared, and run over a test signal. The first tests compare record
// bytes at fixed offsets, so a moved field or changed default shows at once. The next ones compare
// what a knob leaves in the running chain with the formula behind it. The later ones compare
// rendered audio, bit for bit where two runs must agree and within limits where two engines
// differ. Direct edits of a record come before the preparation that builds the chain from it.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Returns the owning pointer together with a typed view of the same object. The view is null when
// the id creates another class, so callers assert it before use, and it is valid only while the
// first half of the pair lives.
template <typename M, typename T, int k>
std::pair<std::unique_ptr<qwxcModuleCore<T, k>>, M*> make(Owner<T, k>& owner, const char* id) {
    auto m = create(owner, id);
    M* typed = dynamic_cast<M*>(m.get());
    return {std::move(m), typed};
}

// ---- Records.

// The fields the three Drovan modules share, by byte offset.
std::vector<Field> drovanShared(float ioLevel, float classAB) {
    // The tubes at 1452, 1632 and 1812 are written as base plus field, so 1812 + 96 is the word at
    // 1908. The two arguments are the defaults that vary between the modules: the level at 2332
    // and the word at 1868, which is 1812 + 56.
    return {{0, 'i', 2006},       {544, 'f', 5},    {548, 'f', 5},      {1992, 'f', 5},    {1996, 'f', 5},
            {2000, 'f', 5},       {2008, 'i', 11},  {2012, 'i', 2006},  {2016, 'f', 5},    {2140, 'f', 7},
            {2144, 'f', 10},      {2148, 'f', 5},   {2152, 'f', 10},    {2156, 'i', 4},    {2164, 'f', 0.02},
            {2168, 'f', 0.0008},  {2172, 'f', 5},   {2176, 'i', 2006},  {2180, 'f', 0.1},  {2236, 'f', 1},
            {2240, 'f', 0},       {2244, 'i', 5},   {2248, 'f', 10},    {2252, 'f', 14000}, {2256, 'f', 0.05},
            {2260, 'f', 0.5},     {2264, 'f', 0.0003}, {2320, 'i', 0},  {2324, 'i', 0},    {2328, 'i', 0},
            {2332, 'f', ioLevel}, {2444, 'f', 200}, {2448, 'f', 4},     {2452, 'f', 0.5},  {2456, 'f', 0},
            {2460, 'i', 2},       {2552, 'i', 0},   {1812 + 60, 'i', 2}, {1868, 'f', classAB},
            {1812 + 96, 'f', 4},  {1812 + 40, 'f', 480}, {1452 + 96, 'f', 82}, {1632 + 96, 'f', 100},
            {1452 + 116, 'f', -12}, {1452 + 24, 'f', 19.5}, {1632 + 24, 'f', 10.5}};
}

TEST(DrovanRecord, DefaultsAtTheirOffsets) {
    Owner<float, 0> owner(48000);
    struct Row {
        const char* id;
        float ioLevel, classAB;
    } rows[] = {{"amp_ostrelDrovan", 1, 0.99f}, {"pre_ostrelDrovan", 1, 0.25f}, {"power_ostrelDrovan", 10, 0.99f}};
    // Kept in the order of the rows, because the comparisons after the loop index it: 0 is the
    // amp, 1 the preamp, 2 the power module.
    std::vector<std::vector<unsigned char>> images;
    for (const Row& r : rows) {
        auto m = create(owner, r.id);
        ASSERT_TRUE(m) << r.id;
        EXPECT_EQ(m->OnGetPresetSize(), 2704);
        const auto b = recordBytes(*m);
        expectFields(b, drovanShared(r.ioLevel, r.classAB));
        // The last 128 bytes hold no default, so a field added there, or a record that was not
        // cleared, fails here.
        expectZero(b, 2576, 2704);
        images.push_back(b);
    }
    // The head's tube records: V1A, the two V1B that differ only in the cathode capacitor, and the cascade.
    const auto& amp = images[0];
    // Tube records are 180 bytes long. Three start at 4, two floats fill 544 to 552, and the next
    // tube starts at 552, which is why the bases stop being 4 plus a multiple of 180.
    expectFields(amp, {{4 + 96, 'f', 220}, {4 + 88, 'f', 1.82}, {4 + 112, 'f', 68}, {4 + 40, 'f', 340},
                       {4 + 24, 'f', 13},  {184 + 92, 'f', 1.5}, {364 + 92, 'f', 23}, {552 + 124, 'i', 2006},
                       {552 + 88, 'f', 39}, {732 + 116, 'f', -21}, {732 + 40, 'f', 380}, {912 + 116, 'f', -6},
                       {1092 + 112, 'f', 300}, {1272 + 92, 'f', 0.0047}, {1272 + 116, 'f', -4.7}});
    // Both slices span one tube record and the offsets returned count from the slice's start. The
    // 92 therefore stands for the words at 276 and 456, which hold 1.5 and 23.
    EXPECT_EQ(differingWords(std::vector<unsigned char>(amp.begin() + 184, amp.begin() + 364),
                             std::vector<unsigned char>(amp.begin() + 364, amp.begin() + 544)),
              std::vector<int>{92});
    // Offset 1868 holds 0.99 in the amp and 0.25 in the preamp. The level at 2332 is 1 in both, so
    // no second offset may appear in the list.
    EXPECT_EQ(differingWords(images[0], images[1]), std::vector<int>{1868}) << "the preamp differs in class A/B";
    // The power half leaves the eight preamp tube records zero.
    expectZero(images[2], 4, 544);
    // The check is split around 544 to 552 because the two floats there have the default 5 in the
    // power module as well. It ends at 1452, where the power tubes begin.
    expectZero(images[2], 552, 1452);
}

TEST(DrovanRecord, PreparationWritesTheSupplyDipAndBlocksMoveBetweenTheThree) {
    Owner<float, 0> owner(48000);
    auto amp = create(owner, "amp_ostrelDrovan");
    // A knob is moved and the module prepared before the record is copied, so the equality further
    // down proves a transfer and not merely matching defaults.
    amp->paramToCore(106, 8.0f);
    amp->prepare();
    const auto image = recordBytes(*amp);
    // The dip is the word 36 bytes into a tube record. All eleven bases are listed by hand because
    // of the eight-byte gap before 552.
    for (int tube : {4, 184, 364, 552, 732, 912, 1092, 1272, 1452, 1632, 1812})
        EXPECT_FLOAT_EQ(f32(image, tube + 36), 0.95f) << "supply dip of the tube at " << tube;
    // The block comes back as a new array that the caller must free with delete[], hence the array
    // form of unique_ptr.
    std::unique_ptr<char[]> block(amp->OnGetPreset());
    for (const char* id : {"pre_ostrelDrovan", "power_ostrelDrovan"}) {
        auto m = create(owner, id);
        // The three modules share one record size, so a block fits without conversion. It also
        // replaces the two fields whose defaults differ, which makes full equality the right test.
        m->OnSetPreset(block.get(), 2704);
        EXPECT_EQ(recordBytes(*m), image) << id;
    }
    // A power module's own preparation writes the dip into its three power tubes only.
    auto power = create(owner, "power_ostrelDrovan");
    // Preparation touches the tubes a module runs. The word at 40, the dip of the first preamp
    // tube, must therefore still be zero afterwards.
    power->prepare();
    const auto p = recordBytes(*power);
    for (int tube : {1452, 1632, 1812}) EXPECT_FLOAT_EQ(f32(p, tube + 36), 0.95f);
    EXPECT_EQ(f32(p, 4 + 36), 0.0f);
}

TEST(DrovanplusRecord, DefaultsAndAResetClearsBrightAndCrunch) {
    Owner<float, 0> owner(48000);
    auto m = create(owner, "amp_ostrelDrovanplus");
    const auto fresh = recordBytes(*m);
    // An assertion and not an expectation, since the offsets read next go up to the end of this
    // size.
    ASSERT_EQ(fresh.size(), 3028u);
    // In this record the tubes start at 0, not 4: two of them up to 360, two floats, then ten more
    // from 368 to 2168. So 1088 is 368 + 4 * 180 and 1988 is 368 + 9 * 180. The two logarithmic
    // defaults are worked out in double and rounded once to float, giving about -3.51 and -9.89.
    expectFields(fresh, {{360, 'f', 5},      {364, 'f', 5},     {2168, 'f', 5},    {2184, 'i', 13},
                         {2316 + 16, 'i', 14}, {2464, 'f', 10},  {2468, 'f', 10},   {2472, 'f', 5},
                         {2476, 'f', 10},    {2560, 'f', 1},    {2564, 'f', 0},    {2568, 'i', 5},
                         {2644, 'i', 0},     {2648, 'i', 0},    {2652, 'i', 0},    {2656, 'f', 0.25},
                         {2900, 'f', 5},     {2904, 'f', 10},   {2480, 'i', 4},    {2496, 'f', 5},
                         {180 + 116, 'f', float(8.656 * std::log(double(2.0f / 3.0f)))},
                         {1088 + 116, 'f', float(8.656 * std::log(double(0.3188405930995941f)))},
                         {1988 + 96, 'f', 6},  {1988 + 56, 'f', 0.99}, {0 + 76, 'f', 0.83}});
    expectZero(fresh, 2908, 3028);
    // Both switches are turned on first, so that equality with the fresh image shows the reset
    // cleared them along with everything else.
    m->paramToCore(181, true);
    m->paramToCore(182, true);
    m->resetPreset();
    EXPECT_EQ(recordBytes(*m), fresh);
}

// ---- Parameters against their formulas.

TEST(DrovanFormulas, TapersAndOutputAdjust) {
    // The second argument is the value at mid-travel, m. The results fit m to the power 2 * (1 - v
    // / 10): for m = 0.05 that is 1 at 10, 0.05 at 5 and 0.05 squared, 0.0025, at 0.
    EXPECT_FLOAT_EQ(ostrel::potTaper(10, 0.05f), 1.0f);
    EXPECT_NEAR(ostrel::potTaper(0, 0.05f), 0.0025f, 1e-8);
    EXPECT_NEAR(ostrel::potTaper(5, 0.05f), 0.05f, 1e-7);
    // Positions outside 0 to 10 give the end values, so -3 equals 0 and 14 equals 10. A host can
    // send either.
    EXPECT_FLOAT_EQ(ostrel::potTaper(-3, 0.3f), ostrel::potTaper(0, 0.3f)) << "held to the knob";
    EXPECT_FLOAT_EQ(ostrel::potTaper(14, 0.3f), 1.0f);
    // The worked values: L, shelf band gain and output gain, split coefficient, post ratio.
    const struct {
        // In these rows L is ten times the split coefficient, and the gain is L held at 1. At 7.5
        // the split is 0.05 to the power 0.5, or 0.2236, so L is 2.236 and the gain stays 1; at 5,
        // L is 0.5 and so is the gain.
        float v, L, dB, gain, split, post;
    } worked[] = {{0, 0.025f, -23.95f, 0.025f, 0.0025f, 0.0223f},
                  {5, 0.5f, -23.0f, 0.5f, 0.05f, 0.1418f},
                  {7.5f, 2.236f, -16.64f, 1.0f, 0.2236f, 0.3496f},
                  {10, 10, -6, 1, 1, 1}};
    for (const auto& w : worked) {
        const float L = drovan::leadGainFigure(w.v);
        EXPECT_NEAR(L, w.L, 1e-3) << w.v;
        // The corner stays at 200 Hz for every row: the knob changes the depth of the shelf, not
        // its place.
        EXPECT_FLOAT_EQ(drovan::leadShelfHz(L), 200.0f);
        EXPECT_NEAR(drovan::leadShelfDb(L), w.dB, 0.01) << w.v;
        EXPECT_NEAR(drovan::leadShelfGain(L), w.gain, 1e-3) << w.v;
        EXPECT_NEAR(drovan::rythmSplitCoefficient(w.v), w.split, 1e-4) << w.v;
        EXPECT_NEAR(drovan::postRatio(w.v), w.post, 1e-4) << w.v;
    }
    // Compared exactly, since a fully open control must pass the signal without even a rounding
    // error.
    EXPECT_EQ(drovan::postRatio(10), 1.0f);
    const struct {
        // K is the setting that gives unity, and the rows follow exp((v - K) / 8.656). For v = 32
        // and K = 38 that is exp(-0.693), or 0.5; for v = 30 and K = 30 it is 1.
        float v, K, gain;
    } out[] = {{32, 38, 0.5f}, {0, 38, 0.0124f}, {-32, 38, 0.00031f}, {0, 30, 0.03125f}, {30, 30, 1.0f}};
    // The tolerance is one percent of the expected gain, because a fixed one would either miss
    // errors at 0.00031 or be too strict at 1.
    for (const auto& o : out) EXPECT_NEAR(ostrel::outputGain(o.v, o.K), o.gain, o.gain * 0.01) << o.v << " " << o.K;
    // The lowest float must mute completely, and 1e30, which would overflow a bare exponential,
    // must still give a finite gain.
    EXPECT_EQ(ostrel::outputGain(-FLT_MAX, 38), 0.0f);
    EXPECT_TRUE(std::isfinite(ostrel::outputGain(1e30f, 38)));
}

TEST(DrovanParameters, ChannelPostsShelfAndSanitising) {
    Owner<float, 0> owner(48000);
    auto [m, amp] = make<amp_ostrelDrovan<float, 0>>(owner, "amp_ostrelDrovan");
    ASSERT_TRUE(amp);
    m->prepare();
    m->paramToCore(106, 0.0f);
    // These are the worked rows for L = 0.025 and, further down, L = 10, read here from the
    // running filter. The knob has to reach the chain without another preparation.
    EXPECT_FLOAT_EQ(amp->leadGainShelf.freq, 200.0f);
    EXPECT_NEAR(amp->leadGainShelf.dB, -23.95f, 0.01);
    EXPECT_NEAR(amp->leadGainShelf.gain, 0.025f, 1e-4);
    EXPECT_EQ(amp->leadGainShelf.type, GENFILTER_LS);
    m->paramToCore(106, 10.0f);
    EXPECT_NEAR(amp->leadGainShelf.dB, -6.0f, 1e-4);
    EXPECT_FLOAT_EQ(amp->leadGainShelf.gain, 1.0f);
    m->paramToCore(248, 32.0f);
    EXPECT_NEAR(amp->outputGain, 0.5f, 0.005f);
    // Id 28 is answered and sets the same gain as 248: 0 gives exp(-38 / 8.656), about 0.0124.
    EXPECT_NEAR(m->paramToCore(28, 0.0f), 1, 0);
    EXPECT_NEAR(amp->outputGain, 0.0124f, 1e-4);
    // The channel switch copies the selected post into the tone-stack record.
    m->paramToCore(180, true);
    // The defaults of the two posts are 10 for rhythm and 7 for lead. Different values let the
    // test see which one was copied, and switching back must restore the 7.
    EXPECT_FLOAT_EQ(amp->preset.tonestack.reservedValue, 10.0f);
    EXPECT_TRUE(amp->rythmSelected && !amp->leadSelected);
    EXPECT_NEAR(amp->channelLevel, qwxDbToGain(-11.2f), 1e-6);
    m->paramToCore(180, false);
    EXPECT_FLOAT_EQ(amp->preset.tonestack.reservedValue, 7.0f);
    // A NaN is stored, the stage takes 0.5, the panel reads 0.5.
    EXPECT_EQ(m->paramToCore(1, kNaN), 1);
    // raw() shows the stored word itself. The record keeps what the host sent, while the stage and
    // the value handed back use the replacement, so no NaN gets into the filter arithmetic.
    EXPECT_TRUE(std::isnan(amp->preset.tonestack.bass.raw()));
    EXPECT_FLOAT_EQ(amp->toneStack.record.bass, 0.5f);
    float v = 0;
    EXPECT_EQ(m->paramFromCore(1, v), 1);
    EXPECT_FLOAT_EQ(v, 0.5f);
    // An id the module does not handle is refused with 0, which tells the caller that nothing was
    // taken.
    for (int id : {113, 260, 249, 0}) EXPECT_EQ(m->OnParamToCore(id, 1, 0, true), 0) << id;
    EXPECT_EQ(m->OnParamToCore(260, 1, 0, true), 0);
}

TEST(DrovanParameters, ThePreampAnswersNoPresenceOrResonance) {
    Owner<float, 0> owner(48000);
    auto [m, pre] = make<pre_ostrelDrovan<float, 0>>(owner, "pre_ostrelDrovan");
    ASSERT_TRUE(pre);
    const auto before = recordBytes(*m);
    // A marker that a real reading would overwrite. It must still be -1 after both refused reads.
    float v = -1;
    for (int id : {247, 261}) {
        EXPECT_EQ(m->paramToCore(id, 3.0f), 0);
        EXPECT_EQ(m->paramFromCore(id, v), 0);
    }
    EXPECT_EQ(v, -1.0f);
    // A refusal must leave the record alone as well, not just return 0.
    EXPECT_EQ(recordBytes(*m), before);
    EXPECT_EQ(m->prefersDefaultCabinet(), wxString());
    // The module's own category and the one in its list entry are separate numbers, 4 and 0 here,
    // and both are fixed.
    EXPECT_EQ(m->getCategory(), 4);
    EXPECT_EQ(vlxmod::entry("pre_ostrelDrovan")->category, 0);
    EXPECT_EQ(vlxmod::entry("power_ostrelDrovan")->category, 2);
}

TEST(DrovanplusParameters, ChannelsKeepTheirOwnSettings) {
    Owner<float, 0> owner(48000);
    auto [m, plus] = make<amp_ostrelDrovanplus<float, 0>>(owner, "amp_ostrelDrovanplus");
    ASSERT_TRUE(plus);
    m->prepare();
    EXPECT_FLOAT_EQ(plus->leadGainHighPass.freq, 677.255126953125f);
    m->paramToCore(106, 10.0f);
    // Pre at 10 gives 1000000 / 1000001, just short of unity, so the tolerance has to be small
    // enough to tell the two apart.
    EXPECT_NEAR(plus->leadGainDivider, 1e6 / (1 + 1e6), 1e-7);
    m->paramToCore(23, 0.0f);
    // The two posts have different tapers. At 0 the lead one leaves 0.09, which is 0.3 squared,
    // and the rhythm one further down leaves 0.01, which is 0.1 squared.
    EXPECT_NEAR(plus->leadPostRatio, 0.09f, 1e-6);
    m->paramToCore(244, 2.0f);
    EXPECT_FLOAT_EQ(plus->preset.tonestackLead.bass, 2.0f);
    EXPECT_FLOAT_EQ(plus->preset.tonestackRythm.bass, 5.0f);
    // From here the same ids address the rhythm channel. Its bass and Pre still read 5 although
    // the lead ones were set to 2 and 10.
    m->paramToCore(180, true);
    float v = 0;
    m->paramFromCore(244, v);
    EXPECT_FLOAT_EQ(v, 5.0f) << "the rhythm tone stack's bass";
    m->paramFromCore(106, v);
    EXPECT_FLOAT_EQ(v, 5.0f);
    m->paramToCore(23, 0.0f);
    EXPECT_NEAR(plus->rythmPostRatio, 0.01f, 1e-6);
    EXPECT_FLOAT_EQ(plus->preset.leadPost, 0.0f);
    m->paramToCore(23, 12.0f);
    // A position of 12 acts as 10, so the ratio is 1, yet the record keeps 12. Limits are applied
    // where a value is used, not where it is stored.
    EXPECT_FLOAT_EQ(plus->rythmPostRatio, 1.0f);
    EXPECT_FLOAT_EQ(plus->preset.rythmPost.raw(), 12.0f) << "stored as received";
    // The rhythm shelf without crunch: +1.5 dB at Pre 10, its +11.5 dB limit at Pre 5.
    m->paramToCore(106, 10.0f);
    EXPECT_NEAR(plus->rythmVoicingShelf.dB, 1.5f, 1e-4);
    m->paramToCore(106, 5.0f);
    EXPECT_NEAR(plus->rythmVoicingShelf.dB, 11.5f, 1e-4);
    EXPECT_NEAR(plus->brightShelf.dB, -5.018909f, 1e-4);
    m->paramToCore(181, true);
    // The switch must leave the shelf at exactly 0 dB, where it no longer shapes the signal, and
    // not just near it.
    EXPECT_EQ(plus->brightShelf.dB, 0.0f);
    // A NaN presence is stored and applied as 0.5.
    EXPECT_EQ(m->paramToCore(247, kNaN), 1);
    EXPECT_TRUE(std::isnan(plus->preset.rythmPresence.raw()));
    EXPECT_FLOAT_EQ(plus->power.presenceResonance.presenceKnob, 0.5f);
    m->paramFromCore(247, v);
    EXPECT_FLOAT_EQ(v, 0.5f);
    // Ids 107 and 250 are refused because 106 and 23 follow the selected channel in this module
    // and need no counterparts.
    for (int id : {4, 107, 250, 260}) EXPECT_EQ(m->paramToCore(id, 1.0f), 0) << id;
    EXPECT_EQ(m->prefersDefaultCabinet(), wxString("Ostrel Collection/Drovan 4x12/sm7 (b).ewav"));
}

TEST(DrovanTweaks, ListsAndColumns) {
    Owner<float, 0> owner(48000);
    struct Row {
        const char* id;
        size_t items;
        int columns;
        const char* first;
    } rows[] = {{"amp_ostrelDrovan", 18, 12, "Input stage (V1A)"},
                {"pre_ostrelDrovan", 18, 12, "Input stage"},
                {"power_ostrelDrovan", 7, 2, "LTP (Positive input)"},
                {"amp_ostrelDrovanplus", 23, 12, "Input stage (V1A)"}};
    for (const Row& r : rows) {
        auto m = create(owner, r.id);
        tweakModuleDialog d;
        // Building the list moves this counter along, so it starts at a known 0 and its final
        // value gives the number of columns.
        d.currentColumn = 0;
        EXPECT_EQ(m->setupTweakableList(&d), 1);
        // Stops the test when the count is wrong, because the first entry is read afterwards and
        // an empty list has none.
        ASSERT_EQ(d.tweakList.size(), r.items) << r.id;
        EXPECT_EQ(d.currentColumn, r.columns) << r.id;
        EXPECT_STREQ(d.tweakList[0].label, r.first) << r.id;
    }
}

// ---- Behaviour of the chains.

template <typename T, int k>
std::vector<double> play(const char* id, const std::vector<std::pair<int, float>>& knobs,
                         void (*edit)(qwxcModuleCore<T, k>&) = nullptr) {
    // A new owner and module for each call keep filter states from passing between runs. Callers
    // depend on this when they compare two outputs for exact equality.
    Owner<T, k> owner(48000);
    auto m = create(owner, id);
    // The direct edit comes first, then the knobs, then the preparation, so the chain is built
    // from the finished record and a knob can still override the edit.
    if (edit) edit(*m);
    for (const auto& [p, v] : knobs) {
        // These four ids are switches and take the bool form of the call; the others take a float.
        if (p == 180 || p == 181 || p == 182 || p == 4) m->paramToCore(p, v != 0);
        else m->paramToCore(p, v);
    }
    m->prepare();
    return render(*m, guitar(owner.rate(), 0.3));
}

// Shorthand for the real-time engine, which works in float.
std::vector<double> playF(const char* id, const std::vector<std::pair<int, float>>& knobs,
                          void (*edit)(qwxcModuleCore<float, 0>&) = nullptr) {
    return play<float, 0>(id, knobs, edit);
}

TEST(DrovanChain, ControlsOfTheOtherChannelAndAnOpenLoop) {
    const auto rhythm = playF("amp_ostrelDrovan", {{180, 1}});
    // The gain and post of the lead channel are moved while rhythm plays. Equality is exact, so
    // even a rounding difference would reveal a leak between channels.
    EXPECT_EQ(playF("amp_ostrelDrovan", {{180, 1}, {106, 9}, {23, 2}}), rhythm);
    // The counterpart: a control of the rhythm channel must change the sound, or the equality
    // before it would prove little.
    EXPECT_NE(playF("amp_ostrelDrovan", {{180, 1}, {107, 9}}), rhythm);
    const auto lead = playF("amp_ostrelDrovan", {});
    EXPECT_EQ(playF("amp_ostrelDrovan", {{107, 9}, {250, 2}, {181, 1}, {182, 1}}), lead);
    // Without feedback, presence and resonance do nothing.
    auto open = [](qwxcModuleCore<float, 0>& m) { dynamic_cast<amp_ostrelDrovan<float, 0>&>(m).preset.feedback = 0.0f; };
    // The two controls act through the feedback loop, so with its amount at 0 their end positions
    // must give identical output. The check after this one repeats presence with the loop at its
    // default and expects a difference.
    EXPECT_EQ(playF("amp_ostrelDrovan", {{247, 0}, {261, 0}}, open),
              playF("amp_ostrelDrovan", {{247, 10}, {261, 10}}, open));
    EXPECT_NE(playF("amp_ostrelDrovan", {{247, 0}}), playF("amp_ostrelDrovan", {{247, 10}}));
    // The preamp ignores presence and resonance in its record.
    auto shaped = [](qwxcModuleCore<float, 0>& m) {
        // The knobs for these fields are refused by the preamp, so the record is written directly.
        // A block taken from the full amp can carry such values.
        auto& p = dynamic_cast<pre_ostrelDrovan<float, 0>&>(m).preset;
        p.presence = 0.0f, p.resonance = 0.0f;
    };
    EXPECT_EQ(playF("pre_ostrelDrovan", {}, shaped), playF("pre_ostrelDrovan", {}));
}

TEST(DrovanChain, TwoChannelsAreIndependent) {
    Owner<float, 0> owner(48000);
    auto a = create(owner, "amp_ostrelDrovan");
    auto b = create(owner, "amp_ostrelDrovan");
    a->prepare();
    b->prepare();
    const std::vector<double> in = guitar(owner.rate(), 0.2);
    qwxSafeStorage<float> buffers[2];
    const int n = int(in.size());
    // Room must be made before data() is written to.
    buffers[0].enlarge(n);
    buffers[1].enlarge(n);
    // The second channel gets half the level. With equal signals, state shared by the channels
    // could go unnoticed.
    for (int i = 0; i < n; ++i) buffers[0].data()[i] = float(in[size_t(i)]), buffers[1].data()[i] = 0.5f * float(in[size_t(i)]);
    a->processSamples(buffers, n, 2);
    std::vector<double> half(in.size());
    // Repeats the float conversion and the halving in the same order, so both modules receive the
    // same bits and the outputs can be compared exactly.
    for (size_t i = 0; i < in.size(); ++i) half[i] = double(float(0.5f * float(in[i])));
    const auto alone = render(*b, half, n);
    // One sample in 97 is compared, which spreads the check over the whole signal with few
    // comparisons.
    for (int i = 0; i < n; i += 97) ASSERT_EQ(double(buffers[1].data()[i]), alone[size_t(i)]) << i;
}

TEST(DrovanChain, PowerHalfWithAFlatTransformerFallsSilent) {
    for (int engine = 0; engine < 2; ++engine) {
        // Generic because the float and double modules are unrelated types. It has to run before
        // the preparation, which reads these fields.
        auto flat = [](auto& m) {
            auto& p = m.preset;
            p.transformer.type = 0;
            p.feedback = 5.0f;
        };
        std::vector<double> out;
        if (engine == 0) {
            Owner<float, 0> owner(48000);
            auto [m, power] = make<power_ostrelDrovan<float, 0>>(owner, "power_ostrelDrovan");
            flat(*power);
            m->prepare();
            std::vector<double> in = guitar(owner.rate(), 0.3);
            // The signal fills the first fifth and silence the rest, leaving the chain time to die
            // away.
            in.resize(in.size() * 5, 0.0);
            out = render(*m, in);
            // With this transformer type the loop must carry exactly nothing, even though the
            // feedback amount is set to 5.
            EXPECT_EQ(power->power.feedback[0], 0.0f);
        } else {
            Owner<double, 1> owner(48000);
            auto [m, power] = make<power_ostrelDrovan<double, 1>>(owner, "power_ostrelDrovan");
            flat(*power);
            m->prepare();
            std::vector<double> in = guitar(owner.rate(), 0.3);
            in.resize(in.size() * 5, 0.0);
            out = render(*m, in);
        }
        ASSERT_TRUE(allFinite(out));
        EXPECT_GT(peak(out), 1e-3) << "it plays";
        // Looks at the last tenth, long after the input stopped at one fifth. A loop that kept
        // itself going would still be heard there.
        EXPECT_LT(peak(out, out.size() - out.size() / 10), 1e-5) << "and falls silent";
    }
}

// ---- Hostile records: every word of each embedded record, and the knobs, in turn.

struct Span {
    // Byte offsets, with the end excluded. Both must be multiples of four and lie inside the
    // record, since whole words are written.
    int from, to;
};

// Fills one span at a time with one bit pattern and requires finite audio. Working span by span
// keeps the other fields at their defaults, so a failure names the part of the record that caused
// it.
template <typename T, int k>
void hostile(const char* id, const std::vector<Span>& spans) {
    Owner<T, k> owner(44100);
    auto m = create(owner, id);
    const std::vector<double> in = guitar(owner.rate(), 0.03);
    // The words are chosen to be awkward as floats and as integers alike: 0x00000001 is the
    // smallest subnormal or a 1, 0xffffffff a NaN or a -1, and 0x7f800000 infinity or a huge
    // index.
    const uint32_t patterns[] = {0x7fc00000u, 0x7f800000u, 0xff800000u, 0x00000001u, 0xffffffffu, 1u};
    for (const Span& s : spans)
        for (uint32_t pattern : patterns) {
            // Without this reset the words of the previous round would stay in the record and blur
            // which span a failure belongs to.
            m->resetPreset();
            std::vector<unsigned char> b = recordBytes(*m);
            // Writes the pattern low byte first, the byte order of the record.
            for (int at = s.from; at < s.to; at += 4)
                for (int i = 0; i < 4; ++i) b[size_t(at + i)] = (unsigned char)(pattern >> (8 * i));
            m->OnSetPreset(reinterpret_cast<char*>(b.data()), int(b.size()));
            // Takes the module down and sets it up again, so the stages are built from the block
            // just loaded and not left as the last round had them.
            m->unprepare();
            m->prepare();
            const auto out = render(*m, in, 64, 2);
            ASSERT_TRUE(allFinite(out)) << id << " words " << s.from << ".." << s.to << " pattern " << std::hex
                                        << pattern;
        }
}

// The spans join without a gap from 0 to 2576, one per tube and per block of settings. The 128
// bytes after that hold no defaults and are left out. A change of the record's layout has to be
// repeated here.
std::vector<Span> drovanSpans() {
    std::vector<Span> s;
    for (int t = 4; t < 544; t += 180) s.push_back({t, t + 180});
    s.push_back({544, 552});
    for (int t = 552; t < 1992; t += 180) s.push_back({t, t + 180});
    s.push_back({1992, 2140});
    s.push_back({2140, 2156});
    s.push_back({2156, 2236});
    s.push_back({2236, 2244});
    s.push_back({2244, 2320});
    s.push_back({0, 4});
    s.push_back({2320, 2332});
    s.push_back({2332, 2576});
    return s;
}

// The same for the longer record, gapless from 0 to 2908: two tubes, two floats, ten tubes, then
// the settings.
std::vector<Span> drovanplusSpans() {
    std::vector<Span> s;
    for (int t = 0; t < 360; t += 180) s.push_back({t, t + 180});
    s.push_back({360, 368});
    for (int t = 368; t < 2168; t += 180) s.push_back({t, t + 180});
    for (Span x : {Span{2168, 2316}, {2316, 2464}, {2464, 2480}, {2480, 2560}, {2560, 2568}, {2568, 2644},
                   {2644, 2656}, {2656, 2900}, {2900, 2908}})
        s.push_back(x);
    return s;
}

TEST(DrovanHostile, EveryRecordFilledWithHostileWordsStaysFinite) {
    for (const char* id : {"amp_ostrelDrovan", "pre_ostrelDrovan", "power_ostrelDrovan"}) {
        hostile<float, 0>(id, drovanSpans());
        // The double engine gets one large span, from the first power tube to the end of the
        // settings, instead of a run for each part.
        hostile<double, 1>(id, {{1452, 2576}});
    }
    hostile<float, 0>("amp_ostrelDrovanplus", drovanplusSpans());
    // Starts at 1628, which is 368 + 7 * 180, the first of the last three tubes.
    hostile<double, 1>("amp_ostrelDrovanplus", {{1628, 2908}});
}

TEST(DrovanHostile, NonFiniteKnobsStayFinite) {
    for (const char* id : {"amp_ostrelDrovan", "pre_ostrelDrovan", "power_ostrelDrovan", "amp_ostrelDrovanplus"}) {
        Owner<float, 0> owner(48000);
        auto m = create(owner, id);
        m->prepare();
        // The knobs are turned on a prepared module, so each value passes through the live
        // recalculation. The audio is rendered after the last of them and also shows whether an
        // earlier value left something non-finite behind. Some modules refuse a few of these ids,
        // so the return values are not checked.
        for (float v : {kNaN, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                        1e-42f, 1e30f, -1e30f})
            for (int p : {1, 2, 3, 23, 28, 106, 107, 247, 248, 250, 261}) m->paramToCore(p, v);
        const auto out = render(*m, guitar(owner.rate(), 0.1));
        EXPECT_TRUE(allFinite(out)) << id;
    }
}

}  // namespace

namespace {

// The real-time and the mix-down engine play the same amplifier: the level of the
// guitar signal through each agrees within 1.5 dB.
template <typename T, int k>
double level(const char* id, bool rhythm) {
    Owner<T, k> owner(48000);
    auto m = create(owner, id);
    m->paramToCore(180, rhythm);
    m->prepare();
    const std::vector<double> out = render(*m, guitar(owner.rate(), 0.6));
    double sum = 0;
    // Leaves out the first 0.1 s, so that the settling of the chain does not count towards the
    // level.
    const size_t from = size_t(0.1 * owner.rate());
    for (size_t i = from; i < out.size(); ++i) sum += out[i] * out[i];
    // Mean square in decibels. The signal must be longer than the part skipped, and pure silence
    // would give minus infinity.
    return 10 * std::log10(sum / double(out.size() - from));
}

TEST(DrovanEngines, RealTimeAndMixDownAgreeInLevel) {
    for (const char* id : {"amp_ostrelDrovan", "pre_ostrelDrovan", "power_ostrelDrovan", "amp_ostrelDrovanplus"})
        for (bool rhythm : {false, true}) {
            // The power module is measured once, without the rhythm setting.
            if (std::string(id) == "power_ostrelDrovan" && rhythm) continue;
            const double realTime = level<float, 0>(id, rhythm), mixDown = level<double, 1>(id, rhythm);
            // A difference of 1.5 dB is a power ratio of about 1.41, which leaves room for the
            // engines to differ in detail but not in gain structure.
            EXPECT_NEAR(realTime, mixDown, 1.5) << id << " " << rhythm;
        }
}

}  // namespace
