// The six records: fresh images against their tables, what one preparation
// writes, and a reset that writes exactly the named defaults.
#include <cstring>

#include "tests/Vorlance/power/PowerTestSupport.h"

using namespace amptest;
using namespace powertest;
using namespace vlxmod;

namespace {

using Range = std::pair<int, int>;

// One module's expected record. A word in neither list, such as most of a 180-byte tube record,
// has no value stated here; resetWritesTheDefaultsOnly still requires a reset to bring it back to
// what a fresh module holds.
struct Image {
    const char* module;
    size_t size;
    std::vector<Field> fields;
    // Each pair is half-open, first byte in and second byte out. The bounds are multiples of 4, so
    // testing a word's first byte classes the whole word.
    std::vector<Range> unwritten;  // byte ranges no default writes
};

// A tube record's overrides at its offset: (field offset, kind, value).
std::vector<Field> at(int base, std::vector<Field> fields) {
    // The list is a by-value copy, so shifting it in place leaves the caller's fields alone. In
    // power_01, at(88, ...) moves field 36 to 124, the word whose 0.85 preparation later turns
    // into 0.95.
    for (Field& f : fields) f.offset += base;
    return fields;
}

// Keeps the order of the parts and drops nothing: if two parts named the same offset, both entries
// would stay in the list.
std::vector<Field> join(std::vector<std::vector<Field>> parts) {
    std::vector<Field> all;
    for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Supply and transformer records: type, start-charged, drain, charge, capacitor,
// influence switch, influence; matching step and the five figures.
std::vector<Field> supply(int base, int type, double drain, double charge, double capacitor) {
    // Seven words, so the record ends 28 bytes after its base: 672 + 28 = 700, where power_01's
    // next unwritten range starts. The type needs its cast because a non-constant int may not
    // narrow to double inside braces.
    return at(base, {{0, 'i', double(type)}, {4, 'i', 0}, {8, 'f', drain}, {12, 'f', charge}, {16, 'f', capacitor},
                     {20, 'i', 2006}, {24, 'f', 0.1}});
}
// Six words, 24 bytes: power_01's at 752 ends at 776. Only the matching step differs between
// modules; the five figures are common to all six.
std::vector<Field> transformer(int base, int matching) {
    return at(base, {{0, 'i', double(matching)}, {4, 'f', 10}, {8, 'f', 12000}, {12, 'f', 0.05}, {16, 'f', -1},
                     {20, 'f', 0.0003}});
}
// Five words, 20 bytes: power_01's filters at 828 and 864 end at 848 and 884, each the start of an
// unwritten range.
std::vector<Field> filter(int base, double freq, double dB, double Q, double gain, int type) {
    return at(base, {{0, 'f', freq}, {4, 'f', dB}, {8, 'f', Q}, {12, 'f', gain}, {16, 'i', double(type)}});
}

// Built on the first call and shared afterwards, so it is ready when the suite's registration asks
// for it during static initialization.
const std::vector<Image>& images() {
    static const std::vector<Image> list = {
        {"power_01", 992,
         join({{{0, 'f', 3}, {4, 'f', 0}, {8, 'i', 0}, {12, 'f', 10}, {16, 'i', 0}},
               at(88, {{0, 'i', 1}, {28, 'i', 5}, {36, 'f', 0.85}, {72, 'f', 3}, {112, 'f', 220}, {116, 'f', -15}}),
               at(268, {{0, 'i', 1}, {28, 'i', 4}, {72, 'f', 3}, {80, 'f', 3.5}, {84, 'f', 1}, {116, 'f', -5}}),
               at(448, {{0, 'i', 8}, {60, 'i', 2}}), at(628, {{0, 'f', -48}, {4, 'f', 15}, {8, 'f', 250}}),
               supply(672, 1, 0.025, 0.0002, 15), transformer(752, 5), filter(828, 330, 3, 0.5, 0, 2),
               filter(864, 180, 3, 0.5, 0, 2)}),
         {{20, 88}, {640, 672}, {700, 752}, {776, 828}, {848, 864}, {884, 992}}},
        {"power_02", 988,
         join({{{0, 'f', 2}, {4, 'f', 0}, {700, 'i', 2006}},
               at(8, {{0, 'i', 1}, {116, 'f', -6}, {80, 'f', 5}, {72, 'f', 3}}),
               at(188, {{0, 'i', 2}, {116, 'f', -3}, {80, 'f', 4.5}, {72, 'f', 3}}),
               at(368, {{0, 'i', 15}, {60, 'i', 2}, {92, 'f', 0.01}, {124, 'i', 2006}}),
               at(548, {{0, 'f', 15}, {4, 'f', 20}, {8, 'f', 250}}), filter(592, 80, 5, 0.5, 0, 2),
               filter(628, 2350, 0, 0.4, 0, 1), filter(664, 375, -6, 0.7, 16, 2), transformer(704, 3),
               supply(780, 4, 0.02, 0.0008, 15)}),
         {{560, 592}, {612, 628}, {648, 664}, {684, 700}, {728, 780}, {808, 988}}},
        {"power_03", 776,
         join({{{0, 'f', 10}, {624, 'f', 5}, {628, 'f', 0}, {708, 'f', 1}},
               at(4, {{0, 'i', 1}, {36, 'f', 0.75}, {40, 'f', 380}, {96, 'f', 82}, {84, 'f', 1}, {88, 'f', 1},
                      {112, 'f', 27}, {116, 'f', 0}, {92, 'f', 0}, {124, 'i', 2006}}),
               at(184, {{0, 'i', 1}, {36, 'f', 0.75}, {40, 'f', 380}, {96, 'f', 100}, {84, 'f', 1}, {88, 'f', 1},
                        {112, 'f', 27}, {116, 'f', 0}, {92, 'f', 0}, {124, 'i', 2006}}),
               at(364, {{0, 'i', 13}, {36, 'f', 0.75}, {40, 'f', 440}, {60, 'i', 2}, {28, 'i', 5}}),
               supply(544, 2, 0.01, 0.0002, 15), transformer(632, 5)}),
         {{572, 624}, {656, 708}, {712, 776}}},
        {"power_04", 836,
         join({{{0, 'f', 5}, {544, 'f', 0}, {704, 'f', 1}},
               at(4, {{0, 'i', 5}, {36, 'f', 0.75}, {40, 'f', 430}, {96, 'f', 47}, {84, 'f', 1}, {88, 'f', 0.9},
                      {112, 'f', 1}, {116, 'f', 0}, {92, 'f', 1}, {124, 'i', 2006}}),
               at(184, {{0, 'i', 5}, {36, 'f', 0.75}, {40, 'f', 430}, {96, 'f', 47}, {84, 'f', 1}, {88, 'f', 0.9},
                        {112, 'f', 1}, {116, 'f', 0}, {92, 'f', 1}, {124, 'i', 2006}}),
               at(364, {{0, 'i', 10}, {36, 'f', 0.75}, {40, 'f', 470}, {56, 'f', 0.67}, {60, 'i', 2}, {28, 'i', 5}}),
               transformer(548, 5), supply(624, 2, 0.01, 0.0002, 15)}),
         {{572, 624}, {652, 704}, {708, 836}}},
        {"power_05", 980,
         join({{{0, 'f', 5}, {544, 'f', 0}, {716, 'f', 0}, {852, 'f', 1}},
               at(4, {{0, 'i', 1}, {36, 'f', 0.25}, {40, 'f', 340}, {96, 'f', 100}, {84, 'f', 1}, {88, 'f', 2},
                      {112, 'f', 2}, {116, 'f', -3}, {124, 'i', 2006}}),
               at(184, {{0, 'i', 1}, {36, 'f', 0.25}, {40, 'f', 340}, {96, 'f', 100}, {84, 'f', 1}, {88, 'f', 2},
                        {112, 'f', 2}, {116, 'f', -3}, {124, 'i', 2006}}),
               at(364, {{0, 'i', 15}, {36, 'f', 0.85}, {40, 'f', 350}, {112, 'f', 2}, {88, 'f', 0}, {60, 'i', 2},
                        {28, 'i', 5}, {124, 'i', 2006}}),
               supply(548, 5, 0.001, 0.0008, 25), transformer(628, 3)}),
         {{576, 628}, {652, 716}, {720, 852}, {856, 980}}},
        {"power_06", 840,
         join({{{0, 'f', 0}, {4, 'f', 7}, {628, 'f', 0}, {708, 'f', 1}},
               at(8, {{0, 'i', 1}, {36, 'f', 0.75}, {40, 'f', 422}, {96, 'f', 82}, {116, 'f', -6}, {112, 'f', 2},
                      {88, 'f', 2.5}, {124, 'i', 2006}}),
               at(188, {{0, 'i', 1}, {36, 'f', 0.75}, {40, 'f', 422}, {96, 'f', 90}, {116, 'f', -6}, {112, 'f', 2},
                        {88, 'f', 2.5}, {124, 'i', 2006}}),
               at(368, {{0, 'i', 15}, {36, 'f', 0.75}, {40, 'f', 454}, {116, 'f', -8}, {128, 'f', 8}, {88, 'f', 0},
                        {60, 'i', 2}, {28, 'i', 4}, {124, 'i', 2006}}),
               supply(548, 3, 0.04, 0.0008, 5), transformer(632, 5)}),
         {{576, 628}, {656, 708}, {712, 840}}},
    };
    return list;
}

// With {20, 88}, byte 84 is inside and 88, the first tube's first word, is not. The ranges may
// come in any order; an empty list puts no byte inside.
bool inside(const std::vector<Range>& ranges, int at) {
    for (const Range& r : ranges)
        if (at >= r.first && at < r.second) return true;
    return false;
}

// T and k select the engine. A failed ASSERT leaves only this function, so the calling test still
// goes on to the other engine.
template <typename T, int k>
void freshAndPrepared(const Image& image) {
    // Declared before the module so that it is destroyed after it.
    Owner<T, k> owner(48000);
    auto m = create(owner, image.module);
    ASSERT_TRUE(m) << image.module;
    const std::vector<unsigned char> fresh = recordBytes(*m);
    // Must stop the run before the offsets below are used, since they are valid only for a record
    // of this size.
    ASSERT_EQ(fresh.size(), image.size) << image.module;
    expectFields(fresh, image.fields);
    for (const Range& r : image.unwritten) expectZero(fresh, r.first, r.second);

    // Preparation writes nothing into the record, but power_01's dip factor
    // into the supply voltage ratio of its three tubes.
    m->prepare();
    const std::vector<unsigned char> after = recordBytes(*m);
    if (std::string(image.module) == "power_01") {
        // The list must match exactly: a fourth changed word fails, and so does a tube left alone.
        // The offsets are 124, 304 and 484.
        EXPECT_EQ(differingWords(fresh, after), (std::vector<int>{88 + 36, 268 + 36, 448 + 36}));
        for (int offset : {88 + 36, 268 + 36, 448 + 36}) EXPECT_FLOAT_EQ(f32(after, offset), 0.95f);
    } else {
        EXPECT_EQ(after, fresh) << image.module;
    }
}

// Tells words the reset writes from words it skips by first filling the record with a pattern that
// neither a default nor a fresh zero would leave.
template <typename T, int k>
void resetWritesTheDefaultsOnly(const Image& image) {
    Owner<T, k> owner(48000);
    auto m = create(owner, image.module);
    ASSERT_TRUE(m);
    const std::vector<unsigned char> fresh = recordBytes(*m);
    // Four equal bytes read as 0xA5A5A5A5 in either byte order. Without this fill, a zero default
    // that was never written would look the same as one that was.
    std::vector<char> loaded(image.size, char(0xA5));
    m->OnSetPreset(loaded.data(), int(loaded.size()));
    // A null preset is the reset. It has to follow the load, so that it works on the filled
    // record.
    m->OnSetPreset(nullptr, 0);
    const std::vector<unsigned char> b = recordBytes(*m);
    // All six sizes are multiples of 4, so the last four-byte read ends exactly at the record's
    // end.
    for (int w = 0; w < int(image.size); w += 4) {
        uint32_t word;
        std::memcpy(&word, &b[size_t(w)], 4);
        // In power_01, word 20 must still hold the pattern, while word 8, whose default is 0, must
        // have gone from the pattern back to zero.
        if (inside(image.unwritten, w))
            EXPECT_EQ(word, 0xA5A5A5A5u) << image.module << " word " << w << " is written by the defaults";
        else
            EXPECT_EQ(0, std::memcmp(&b[size_t(w)], &fresh[size_t(w)], 4)) << image.module << " word " << w;
    }
}

class PowerRecords : public testing::TestWithParam<Image> {};

// Both engines are held to the same table, so sizes and offsets may not depend on the sample type.
TEST_P(PowerRecords, FreshImageAndWhatPreparationWrites) {
    freshAndPrepared<float, 0>(GetParam());
    freshAndPrepared<double, 1>(GetParam());
}

TEST_P(PowerRecords, ResetWritesTheNamedDefaultsAndKeepsEveryOtherWord) {
    resetWritesTheDefaultsOnly<float, 0>(GetParam());
    resetWritesTheDefaultsOnly<double, 1>(GetParam());
}

// Names each case after its module, so a failure shows which record broke.
INSTANTIATE_TEST_SUITE_P(Six, PowerRecords, testing::ValuesIn(images()),
                         [](const testing::TestParamInfo<Image>& p) { return std::string(p.param.module); });

// A presence left by a loaded program does not outlive a reset.
TEST(Power05, ResetReturnsThePresenceToZero) {
    Owner<float, 0> owner(48000);
    power_05<float, 0> m(&owner.engine);
    // Set under one parameter id and read back under another; both must reach the same value.
    m.paramToCore(VLX_PARAM_PRESENCE, 7.0f);
    float v = 0;
    m.paramFromCore(VLX_PARAM_AMP_PRESENCE, v);
    // Proves there is something to clear; otherwise a setter that did nothing would let the final
    // check pass.
    EXPECT_EQ(v, 7.0f);
    m.OnSetPreset(nullptr, 0);
    // v still holds 7 here, so a read that stored nothing would fail the check for zero.
    m.paramFromCore(VLX_PARAM_AMP_PRESENCE, v);
    EXPECT_EQ(v, 0.0f);
}

}  // namespace
