// Record fields: byte images, the float reading rules, the 2006 boolean, the
// logging sanitiser, and a whole record as another host writes it.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "StorageTestUtil.h"
#include "qwxCrackers.h"
#include "qwxStorage/qwxRecordFields.h"
#include "tests/support/SameBits.h"
#include "tests/support/TestSupport.h"

namespace {

using vlxtest::bitsOf;
using vlxtest::floatOf;

using Bytes = std::vector<unsigned char>;

// Checks that record fields keep a fixed little-endian byte image and apply their own rules when
// read. Tests go both ways: bytesOf exposes what an assignment stored, and fromBytes builds a
// field from given bytes to see what it reads as. Floats and booleans need both views, because the
// value read may differ from the one stored. The last test joins all the field types in one record
// and compares it with a fixture file in both directions.
template <typename F>
Bytes bytesOf(const F& field) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&field);
    return Bytes(p, p + sizeof field);
}

// Copies raw bytes past the field's assignment operator, so patterns that no assignment would
// produce can be tried. The image must be exactly as long as the field.
template <typename F>
F fromBytes(const Bytes& b) {
    F field;
    EXPECT_EQ(b.size(), sizeof field);
    std::memcpy(&field, b.data(), sizeof field);
    return field;
}

// Shifting gives the low byte first on any host: 0x00000100 becomes 00 01 00 00.
Bytes leBytes(uint32_t bits) {
    return {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
}

TEST(RecordFields, EachTypeStoresItsLittleEndianImage) {
    float32le f;
    f = 1.0f;
    EXPECT_EQ(bytesOf(f), (Bytes{0x00, 0x00, 0x80, 0x3F}));
    float64le d;
    d = -2.0;
    EXPECT_EQ(bytesOf(d), (Bytes{0, 0, 0, 0, 0, 0, 0, 0xC0}));
    int32le i;
    i = -2;
    EXPECT_EQ(bytesOf(i), (Bytes{0xFE, 0xFF, 0xFF, 0xFF}));
    uint32le u;
    u = 0x01020304u;
    EXPECT_EQ(bytesOf(u), (Bytes{0x04, 0x03, 0x02, 0x01}));
    int16le s;
    // -300 is 0xFED4 in 16-bit two's complement, so D4 comes first.
    s = int16_t(-300);
    EXPECT_EQ(bytesOf(s), (Bytes{0xD4, 0xFE}));
    uint64le q;
    q = 0x0102030405060708ull;
    EXPECT_EQ(bytesOf(q), (Bytes{0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}));
    boolxe b;
    // True is stored as 2006, which is 0x07D6, not as 1.
    b = true;
    EXPECT_EQ(bytesOf(b), (Bytes{0xD6, 0x07, 0x00, 0x00}));
    b = false;
    EXPECT_EQ(bytesOf(b), (Bytes{0x00, 0x00, 0x00, 0x00}));
}

TEST(RecordFields, IntegersReadBackTheirWholeRange) {
    EXPECT_EQ(int(fromBytes<int32le>({0x00, 0x00, 0x00, 0x80})), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(fromBytes<int32le>({0xFF, 0xFF, 0xFF, 0x7F}).getNative(), std::numeric_limits<int32_t>::max());
    EXPECT_TRUE(fromBytes<int32le>({0x2A, 0, 0, 0}) == 42);
    // The low byte matches 42 but the top byte is 1, so the comparison has to cover all four
    // bytes.
    EXPECT_FALSE(fromBytes<int32le>({0x2A, 0, 0, 1}) == 42);
    EXPECT_EQ(uint32_t(fromBytes<uint32le>({0xFF, 0xFF, 0xFF, 0xFF})), 0xFFFFFFFFu);
    EXPECT_EQ(int16_t(fromBytes<int16le>({0x00, 0x80})), -32768);
    EXPECT_EQ(int16_t(fromBytes<int16le>({0xFF, 0x7F})), 32767);
    EXPECT_EQ(uint64_t(fromBytes<uint64le>({0, 0, 0, 0, 0, 0, 0, 0x80})), 0x8000000000000000ull);
    uint64le q;
    q = std::numeric_limits<uint64_t>::max();
    EXPECT_EQ(uint64_t(q), std::numeric_limits<uint64_t>::max());
}

TEST(RecordFields, OnlyStored2006ReadsTrue) {
    struct Row {
        Bytes stored;
        bool reads;
    };
    // The false rows include near misses: 1, all bits set, 2007, and 2006 with an extra high byte
    // or in reverse byte order.
    const Row rows[] = {
        {{0xD6, 0x07, 0x00, 0x00}, true},  {{0x00, 0x00, 0x00, 0x00}, false},
        {{0x01, 0x00, 0x00, 0x00}, false}, {{0xFF, 0xFF, 0xFF, 0xFF}, false},
        {{0xD7, 0x07, 0x00, 0x00}, false}, {{0xD6, 0x07, 0x00, 0x01}, false},
        {{0x00, 0x00, 0x07, 0xD6}, false},  // 2006 big-endian
    };
    for (const Row& r : rows) {
        const boolxe b = fromBytes<boolxe>(r.stored);
        EXPECT_EQ(bool(b), r.reads) << "stored " << int(b.stored());
    }
}

TEST(RecordFields, FloatReadsSanitiseWithoutTouchingTheBytes) {
    struct Row {
        uint32_t stored;
        float reads;
    };
    // The rows sit on the borders between classes: 0x007FFFFF is the largest denormal and reads 0,
    // while 0x00800000 is the next pattern, FLT_MIN, and is kept. A negative denormal loses its
    // sign, but a stored -0 does not.
    const Row rows[] = {
        {0x00000000, 0.0f},     {0x80000000, -0.0f},    // zeros keep their sign
        {0x00000001, 0.0f},     {0x007FFFFF, 0.0f},     {0x807FFFFF, 0.0f},  // denormals
        {0x7F800000, 0.5f},     {0xFF800000, 0.5f},                          // infinities
        {0x7FC00000, 0.5f},     {0xFFC00000, 0.5f},     {0x7F800001, 0.5f},  // NaNs
        {0x00800000, FLT_MIN},  {0x7F7FFFFF, FLT_MAX},  {0xFF7FFFFF, -FLT_MAX},
        {0x3F800000, 1.0f},     {0xC0490FDB, floatOf(0xC0490FDB)},
    };
    for (const Row& r : rows) {
        const Bytes image = leBytes(r.stored);
        const float32le f = fromBytes<float32le>(image);
        const float first = f;
        // A second read shows that the first one left the field as it was.
        const float second = f.getNative();
        // Bits are compared because 0.0f == -0.0f holds and would hide a wrong sign.
        EXPECT_EQ(bitsOf(first), bitsOf(r.reads)) << std::hex << "stored 0x" << r.stored;
        EXPECT_EQ(bitsOf(second), bitsOf(first));
        EXPECT_EQ(bytesOf(f), image);
    }
}

TEST(RecordFields, FloatWritesAndAdditionsUseTheRawValue) {
    float32le f;
    const float denormal = floatOf(0x00000100);
    f = denormal;
    EXPECT_EQ(bytesOf(f), leBytes(0x00000100)) << "writing does not sanitise";
    // Equal denormals add like integers, so 0x100 + 0x100 gives 0x200. Sanitising the stored value
    // first would give 0x100.
    f += denormal;
    EXPECT_EQ(bytesOf(f), leBytes(0x00000200)) << "the sum starts from the stored denormal, not from 0";
    EXPECT_EQ(float(f), 0.0f);

    f = std::numeric_limits<float>::quiet_NaN();
    // Adding to the value as read would give 0.5 + 1 = 1.5; adding to the stored one keeps the
    // NaN.
    f += 1.0f;
    const Bytes sum = bytesOf(f);
    // The float is put together from its bytes because reading the field would turn the NaN into
    // 0.5.
    EXPECT_TRUE(std::isnan(floatOf(uint32_t(sum[0]) | uint32_t(sum[1]) << 8 | uint32_t(sum[2]) << 16 |
                                         uint32_t(sum[3]) << 24)))
        << "NaN plus anything stays NaN";
    EXPECT_EQ(float(f), 0.5f);

    f = 2.5f;
    f += -1.0f;
    EXPECT_EQ(float(f), 1.5f);
}

// Double fields have no sanitising step: denormals, infinities and NaN come back as they went in.
TEST(RecordFields, DoubleFieldsReadAsStored) {
    const double values[] = {std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::infinity(),
                             -0.0, 1e300};
    for (double v : values) {
        float64le d;
        d = v;
        const double back = d;
        // Comparing memory tells -0.0 from 0.0, which == does not.
        EXPECT_EQ(std::memcmp(&back, &v, 8), 0) << v;
    }
    float64le n;
    n = std::numeric_limits<double>::quiet_NaN();
    // NaN is unequal to itself, so it is tested apart from the values above.
    EXPECT_TRUE(std::isnan(double(n)));
}

TEST(RecordFields, SanitizeFloatLogsOneBugPerCorrection) {
    struct Row {
        float in;
        float out;
        const char* message;  // nullptr: nothing logged
    };
    const Row rows[] = {
        {0.0f, 0.0f, nullptr},
        {-0.0f, -0.0f, nullptr},
        {1.25f, 1.25f, nullptr},
        {-FLT_MAX, -FLT_MAX, nullptr},
        {FLT_MIN, FLT_MIN, nullptr},
        {floatOf(0x00000001), 0.0f, "Number was denormal"},
        {floatOf(0x807FFFFF), 0.0f, "Number was denormal"},
        {std::numeric_limits<float>::quiet_NaN(), 0.5f, "Number was NAN"},
        {floatOf(0xFFC00000), 0.5f, "Number was NAN"},
        {std::numeric_limits<float>::infinity(), 0.5f, "Number was not finite"},
        {-std::numeric_limits<float>::infinity(), 0.5f, "Number was not finite"},
    };
    for (const Row& r : rows) {
        // Cleared for each row, so the record count below belongs to this one call.
        storagetest::clearLog();
        const float got = sanitizeFloat(r.in);
        EXPECT_EQ(bitsOf(got), bitsOf(r.out)) << std::hex << "in 0x" << bitsOf(r.in);
        const std::vector<storagetest::Record> log = storagetest::logRecords();
        if (!r.message) {
            EXPECT_TRUE(log.empty()) << "in 0x" << std::hex << bitsOf(r.in) << ": " << log[0].text;
            // An uncorrected number must log nothing, so there is no record to examine.
            continue;
        }
        // Stops the test here when the count is wrong, before log[0] is used.
        ASSERT_EQ(log.size(), 1u) << r.message;
        EXPECT_EQ(log[0].type, unsigned(TKL_LOG_BUG));
        // The enclosing > and < require the whole message, so a longer text that merely contains
        // it does not match.
        EXPECT_NE(log[0].text.find(std::string(">") + r.message + "<"), std::string::npos) << log[0].text;
        EXPECT_NE(log[0].text.find("qwxCrackers.h"), std::string::npos) << log[0].text;
    }
}

// Every field type in one record, as a little-endian host stores it.
struct TEST_RECORD {
    float32le gain;
    int32le count;
    uint32le mask;
    // Starts at offset 12. A plain double is commonly aligned to 8 and would bring padding here.
    float64le frequency;
    int16le small;
    int16le spare;
    uint64le big;
    boolxe on;
    boolxe off;
    unsigned int name[4];
};
// The sizes add up to 4 + 4 + 4 + 8 + 2 + 2 + 8 + 4 + 4 + 16 = 56, so any padding breaks the build
// rather than shifting fields unnoticed.
static_assert(sizeof(TEST_RECORD) == 56, "record of fields without padding");

TEST(RecordFields, RecordImageMatchesAnotherHostsBytes) {
    const Bytes golden = vlxtest::readBytes(vlxtest::fixture("storage/record.bin"));
    // Must hold before the copy further down, which takes sizeof(TEST_RECORD) bytes from this
    // vector.
    ASSERT_EQ(golden.size(), sizeof(TEST_RECORD));

    TEST_RECORD written;
    std::memset(static_cast<void*>(&written), 0, sizeof written);  // owners zero-fill records
    // -1.5 and 440.125 are exact in binary, so they can be compared with plain equality after the
    // round trip.
    written.gain = -1.5f;
    written.count = -123456;
    written.mask = 0xDEADBEEFu;
    written.frequency = 440.125;
    written.small = int16_t(-2);
    written.spare = int16_t(0x1234);
    written.big = 0x0123456789ABCDEFull;
    written.on = true;
    written.off = false;
    // 16 bytes are four units: three letters and the closing zero fill the field exactly.
    string2storage("abc", written.name, sizeof written.name);
    EXPECT_EQ(bytesOf(written), golden);

    // A separate record filled from the fixture alone, so reading is checked independently of the
    // writing above.
    TEST_RECORD read;
    std::memcpy(&read, golden.data(), sizeof read);
    EXPECT_EQ(float(read.gain), -1.5f);
    EXPECT_EQ(int(read.count), -123456);
    EXPECT_EQ(uint32_t(read.mask), 0xDEADBEEFu);
    EXPECT_EQ(double(read.frequency), 440.125);
    EXPECT_EQ(int16_t(read.small), -2);
    EXPECT_EQ(int16_t(read.spare), 0x1234);
    EXPECT_EQ(uint64_t(read.big), 0x0123456789ABCDEFull);
    EXPECT_TRUE(bool(read.on));
    EXPECT_FALSE(bool(read.off));
    EXPECT_EQ(storage2string(read.name, sizeof read.name), "abc");
}

}  // namespace
