// UTF-32BE text fields: byte images, cutting, clearing, non-ASCII text, damaged fields.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qwxStorage/qwxRecordFields.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes fieldBytes(const std::vector<unsigned int>& field, size_t n) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(field.data());
    return Bytes(p, p + n);
}

Bytes utf32be(const std::u32string& text, size_t width) {
    Bytes b;
    for (char32_t c : text) {
        b.push_back(uint8_t(c >> 24));
        b.push_back(uint8_t(c >> 16));
        b.push_back(uint8_t(c >> 8));
        b.push_back(uint8_t(c));
    }
    b.resize(width, 0);
    return b;
}

TEST(TextFields, AbcInSixteenBytes) {
    std::vector<unsigned int> field(4, 0xAAAAAAAAu);
    string2storage("abc", field.data(), 16);
    EXPECT_EQ(fieldBytes(field, 16),
              (Bytes{0, 0, 0, 0x61, 0, 0, 0, 0x62, 0, 0, 0, 0x63, 0, 0, 0, 0}));
    EXPECT_EQ(storage2string(field.data(), 16), "abc");
}

TEST(TextFields, WritesCutToWidthAndClearTheWholeField) {
    struct Row {
        std::string text;
        int width;
        size_t kept;
    };
    const Row rows[] = {
        {std::string(70, 'n'), 256, 63},   {"", 256, 0},        {"abc", 16, 3},
        {"abcd", 16, 3},                   {std::string(127, 'x'), 512, 127},
        {std::string(600, 'y'), 2048, 511}, {"z", 4, 0},
    };
    for (const Row& r : rows) {
        // Garbage around and inside the field: the field is cleared, nothing outside it is touched.
        std::vector<unsigned int> buffer(size_t(r.width) / 4 + 2, 0x5A5A5A5Au);
        string2storage(r.text, buffer.data() + 1, r.width);
        const std::u32string expected(r.text.begin(), r.text.begin() + long(r.kept));
        const Bytes all = fieldBytes(buffer, buffer.size() * 4);
        EXPECT_EQ(Bytes(all.begin() + 4, all.end() - 4), utf32be(expected, size_t(r.width)))
            << r.text.size() << " chars into " << r.width;
        EXPECT_EQ(buffer.front(), 0x5A5A5A5Au);
        EXPECT_EQ(buffer.back(), 0x5A5A5A5Au);
        EXPECT_EQ(storage2string(buffer.data() + 1, r.width), r.text.substr(0, r.kept));
    }
}

TEST(TextFields, WidthNotAMultipleOfFourKeepsWholeUnits) {
    std::vector<unsigned int> buffer(4, 0x5A5A5A5Au);
    string2storage("abc", buffer.data(), 10);
    const Bytes all = fieldBytes(buffer, 16);
    EXPECT_EQ(Bytes(all.begin(), all.begin() + 10), (Bytes{0, 0, 0, 0x61, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Bytes(all.begin() + 10, all.end()), (Bytes{0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A}));
}

TEST(TextFields, NonAsciiTextRoundTrips) {
    // Narrow UTF-8 text, as file names and names from the user arrive.
    const char* narrow = "Gr\xc3\xb6\xc3\x9f" "e \xe2\x82\xac \xf0\x9d\x84\x9e";
    const wxString text(narrow);
    ASSERT_EQ(text.length(), 9u);
    std::vector<unsigned int> field(16, 0);
    string2storage(text, field.data(), 64);
    EXPECT_EQ(fieldBytes(field, 64), utf32be(U"Gr\u00f6\u00dfe \u20ac \U0001D11E", 64));
    const wxString back = storage2string(field.data(), 64);
    EXPECT_EQ(back, text);
    EXPECT_STREQ(back.utf8_str(), narrow);
    // Back in the local character set too, where that is UTF-8: the plain POSIX
    // locale of a login without LANG has no form for these characters at all.
    if (wxConvLocal.IsUTF8()) {
        EXPECT_STREQ(back.mb_str(wxConvLocal), narrow);
    }
}

TEST(TextFields, ReadsOfEmptyNullAndDamagedFields) {
    std::vector<unsigned int> zeros(64, 0);
    EXPECT_EQ(storage2string(zeros.data(), 256), "");
    EXPECT_EQ(storage2string(nullptr, 256), "");

    // No zero unit inside the field: read up to its end, never past it.
    const Bytes damaged = {0, 0, 0, 'a', 0, 0, 0, 'b', 0, 0, 0, 'c', 0, 0, 0, 'd',
                           0, 0, 0, 'e', 0, 0, 0, 'f', 0, 0, 0, 0};
    std::vector<unsigned int> field(7);
    std::memcpy(field.data(), damaged.data(), damaged.size());
    EXPECT_EQ(storage2string(field.data(), 16), "abcd");
    EXPECT_EQ(storage2string(field.data(), 18), "abcd") << "a partial last unit is not read";
    EXPECT_EQ(storage2string(field.data(), 28), "abcdef");

    // Units that are no characters give no text rather than garbage.
    const Bytes hostile[] = {
        {0, 0, 0xD8, 0x00, 0, 0, 0, 0},        // lone surrogate
        {0, 0x11, 0, 0, 0, 0, 0, 0},           // beyond U+10FFFF
        {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0},  // negative as a signed unit
    };
    for (const Bytes& h : hostile) {
        std::vector<unsigned int> f(2);
        std::memcpy(f.data(), h.data(), h.size());
        EXPECT_EQ(storage2string(f.data(), 8), "");
    }
}

}  // namespace
