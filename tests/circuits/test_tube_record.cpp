// The tube record as stored bytes, its templates and the triode/pentode rule.
#include <cstring>
#include <vector>

#include "TubeHelpers.h"

namespace {

// Two sample types are instantiated so that later tests can check that float and double write
// identical record bytes.
typedef qwxcTube3<float, 0> TubeF;
typedef qwxcTube3<double, 1> TubeD;

// Copies the whole object representation, so a comparison covers every field at once, along with
// any byte that no field claims.
std::vector<unsigned char> bytesOf(const TUBE_SET& s) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&s);
    return std::vector<unsigned char>(p, p + sizeof s);
}

// Builds the word from its lowest byte upwards, so the result does not depend on the host's byte
// order. For 100.0f the bytes 00 00 C8 42 become 0x42C80000, and memcpy reinterprets those bits
// without an aliasing violation.
float floatAt(const TUBE_SET& s, int offset) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&s) + offset;
    uint32_t u = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

int32_t intAt(const TUBE_SET& s, int offset) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&s) + offset;
    // Each byte is widened to unsigned first, because shifting a large top byte as a signed int
    // could overflow.
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

TEST(TubeRecord, FreshRecordIsAllZero) {
    TUBE_SET s;
    for (unsigned char b : bytesOf(s)) EXPECT_EQ(b, 0);
    EXPECT_EQ(int(s.tubeType), 0);
    EXPECT_EQ(int(s.mode), 0);
    EXPECT_FALSE(bool(s.disabled));
}

TEST(TubeRecord, IsTriodeByType) {
    // The index is the tube type: 0-2, 4-6, 11, 12, 16 and 17 are triodes, and the other eight are
    // not.
    const bool expected[18] = {true, true, true, false, true, true, true, false, false,
                               false, false, true, true, false, false, false, true, true};
    for (int t = 0; t < 18; ++t) {
        EXPECT_EQ(TubeF::isTriode(t), expected[t]) << t;
        EXPECT_EQ(TubeD::isTriode(t), expected[t]) << t;
    }
    // Types outside 0-17 on either side count as non-triodes, which is why unknown types later get
    // mode 2.
    for (int t : {-1, -100, 18, 19, 1000}) EXPECT_FALSE(TubeF::isTriode(t)) << t;
}

// The template of a 12AX7 (Syl), field by field at its little-endian offset.
TEST(TubeRecord, TemplateLayoutOfTriode) {
    TUBE_SET s;
    TubeF::loadTemplate(1, s);
    struct {
        int offset;
        float value;
    } floats[] = {{4, 100},   {8, 1.325f}, {12, 1613.1f}, {16, 774.41f}, {20, 322.5f}, {24, 10},     {32, 0},
                  {36, 0.85f}, {40, 250},  {52, 0},       {56, 0.5f},    {64, 0.99f},  {68, 0.02f},  {72, 1},
                  {76, 1},     {80, 1},    {84, 0},       {88, 1},       {92, 1},      {96, 100},    {100, 62.5f},
                  {104, 2.3e-12f}, {108, 2.4e-12f}, {112, 68}, {116, 0},  {128, 0},     {132, -6},    {136, 22},
                  {140, 25},   {148, 0}};
    for (const auto& f : floats) EXPECT_EQ(floatAt(s, f.offset), f.value) << "offset " << f.offset;
    struct {
        int offset;
        int32_t value;
    } ints[] = {{0, 1}, {28, 5}, {44, 0}, {48, 0}, {60, 0}, {120, 0}, {124, 0}, {144, 0}, {152, 0}};
    // Between them, the two tables cover each four-byte word from offset 0 to 152, so moving or
    // resizing a field breaks at least one entry.
    for (const auto& f : ints) EXPECT_EQ(intAt(s, f.offset), f.value) << "offset " << f.offset;
    for (int o = 156; o < 180; ++o) EXPECT_EQ(reinterpret_cast<const unsigned char*>(&s)[o], 0);

    s.unityGain = true;
    // The flag is stored as a 32-bit integer, 0 in the template but 2006 once true is assigned, so
    // code reading raw bytes cannot compare it with 1.
    EXPECT_EQ(intAt(s, 144), 2006);
}

TEST(TubeRecord, TemplatesFollowTheKind) {
    for (int t = 0; t < 18; ++t) {
        TUBE_SET s;
        TubeD::loadTemplate(t, s);
        const bool tri = TubeD::isTriode(t);
        EXPECT_EQ(int(s.mode), tri ? 0 : 2) << t;
        EXPECT_EQ(float(s.plateLoad), tri ? 100.0f : 1.0f) << t;
        EXPECT_EQ(float(s.rk), tri ? 1.0f : 0.0f) << t;
        EXPECT_EQ(float(s.clipSoftness), tri ? 0.0f : 1.0f) << t;
        EXPECT_EQ(float(s.rg), tri ? 68.0f : 2.0f) << t;
        EXPECT_GT(float(s.MU), 0) << t;

        // Both instances write the same bytes, and a second load is byte-identical.
        TUBE_SET f, again;
        // Each load gets its own record, and construction zeroes it, so bytes the template does
        // not set match too.
        TubeF::loadTemplate(t, f);
        TubeD::loadTemplate(t, again);
        EXPECT_EQ(bytesOf(s), bytesOf(f)) << t;
        EXPECT_EQ(bytesOf(s), bytesOf(again)) << t;
    }
}

TEST(TubeRecord, TypeTableDifferences) {
    TUBE_SET a, b;
    TubeF::loadTemplate(1, a);
    TubeF::loadTemplate(17, b);
    EXPECT_EQ(float(b.MU), 90.0f);
    // Overwriting the known differences and then comparing all bytes shows that types 1 and 17
    // differ in nothing but MU and the type number. It also pins type 1's MU at 100 without a
    // separate check.
    b.MU = 100.0f;
    b.tubeType = 1;
    EXPECT_EQ(bytesOf(a), bytesOf(b));

    // The records are byte-identical at this point, so leftovers from the earlier loads cannot
    // make them differ.
    TubeF::loadTemplate(14, a);
    TubeF::loadTemplate(15, b);
    EXPECT_EQ(float(a.MU), 19.53f);
    EXPECT_EQ(float(b.rp), 1.7f);
    b.MU = 19.53f;
    // Type 14's rp is checked only through this patch: the byte comparison passes only if it is
    // 3.0, against 1.7 for type 15.
    b.rp = 3.0f;
    b.tubeType = 14;
    EXPECT_EQ(bytesOf(a), bytesOf(b));
}

TEST(TubeRecord, UnknownTypeKeepsPentodeDefaultsAndZeroConstants) {
    for (int t : {-3, 18, 99}) {
        TUBE_SET s;
        TubeF::loadTemplate(t, s);
        // The type number is stored as given, neither clamped nor rejected. MU stays 0 here,
        // whereas types 0-17 guarantee a positive value.
        EXPECT_EQ(int(s.tubeType), t);
        EXPECT_EQ(int(s.mode), 2);
        EXPECT_EQ(float(s.plateLoad), 1.0f);
        for (float v : {float(s.MU), float(s.EX), float(s.KG1), float(s.KP), float(s.KVB), float(s.rp), float(s.cgk),
                        float(s.cgp)})
            EXPECT_EQ(v, 0.0f);
    }
}

TEST(TubeRecord, InterfaceLoadsTemplatesIntoScratchRecords) {
    TubeF stage;
    // Calling through the base reference checks that the interface reaches the same template code
    // as the static call. Type 8 exercises the non-triode branch.
    Vw_qwxcTube& page = stage;
    TUBE_SET viaPage, direct;
    page.loadTemplateII(8, viaPage);
    TubeF::loadTemplate(8, direct);
    EXPECT_EQ(bytesOf(viaPage), bytesOf(direct));
    EXPECT_EQ(page.getRuntimeLevel(), 0.0f);
    EXPECT_EQ(page.getRuntimeSwing(), 0.0f);
    EXPECT_FALSE(stage.usingProbeTools());
}

}  // namespace
