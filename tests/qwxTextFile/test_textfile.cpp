// INI-style text files: encodings, line endings, entries, section edits, saving.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include <wx/dir.h>
#include <wx/strconv.h>

#include "qwxTextFile/qwxTextFile.h"
#include "tests/qwxMessage/LogTestUtil.h"
#include "tests/support/TestSupport.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Copies by range, so zero bytes inside the string are kept.
Bytes bytesOf(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Reference encoder, through the toolkit's conversions rather than the class's own.
Bytes encodeAs(int code, const wxString& text) {
    // The result is the byte order mark, if the encoding has one, followed by the converted text.
    // ANSI has no mark and takes one byte per character.
    Bytes out;
    // Takes a length because the UTF-32 marks and the UTF-16 and UTF-32 text contain zero bytes,
    // at which a C string would end.
    auto add = [&](const char* p, size_t n) { out.insert(out.end(), p, p + n); };
    if (code == QWX_TEXT_ANSI) {
        // A character above U+00FF has no single byte here; the check fails the test instead of
        // letting the cast cut it silently.
        for (wxUniChar c : text) {
            EXPECT_LE(c.GetValue(), 0xFFu);
            out.push_back(static_cast<unsigned char>(c.GetValue()));
        }
        return out;
    }
    static wxMBConvUTF16BE u16be;
    static wxMBConvUTF16LE u16le;
    static wxMBConvUTF32BE u32be;
    static wxMBConvUTF32LE u32le;
    // UTF-8 is the default converter, which is why its case below only adds the mark.
    const wxMBConv* conv = &wxConvUTF8;
    switch (code) {
        case QWX_TEXT_UTF8: add("\xEF\xBB\xBF", 3); break;
        case QWX_TEXT_UTF16BE: add("\xFE\xFF", 2), conv = &u16be; break;
        case QWX_TEXT_UTF16LE: add("\xFF\xFE", 2), conv = &u16le; break;
        case QWX_TEXT_UTF32BE: add("\x00\x00\xFE\xFF", 4), conv = &u32be; break;
        case QWX_TEXT_UTF32LE: add("\xFF\xFE\x00\x00", 4), conv = &u32le; break;
    }
    size_t n = 0;
    // The explicit input length lets the conversion go past embedded zero characters, and n
    // receives the number of bytes to append.
    const wxCharBuffer b = conv->cWC2MB(text.wc_str(), text.length(), &n);
    add(b.data(), n);
    return out;
}

// One line as the class holds it: the text without its ending, and which ending followed.
// wxTextFileType_None stands for a last line that the file ends without closing.
struct Line {
    wxString text;
    wxTextFileType type;
};

std::vector<Line> linesOf(const qwxTextFile& f) {
    std::vector<Line> out;
    for (size_t i = 0; i < f.GetLineCount(); ++i) out.push_back({f.GetLine(i), f.GetLineType(i)});
    return out;
}

// The counts are compared first because the loop indexes both lists by the wanted size. The ASSERT
// leaves just this helper: the test that called it is marked as failed but goes on running.
void expectLines(const qwxTextFile& f, const std::vector<Line>& want) {
    const std::vector<Line> got = linesOf(f);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].text, want[i].text) << "line " << i;
        EXPECT_EQ(got[i].type, want[i].type) << "line " << i;
    }
}

// One temporary folder per test with a file "t.ini" in it.
class TextFile : public ::testing::Test {
protected:
    // Members are initialised in the order of declaration, and path is built from dir, so dir has
    // to come first. The folder is made anew for each test.
    vlxtest::TempDir dir{false};
    std::string path = dir.file("t.ini");

    // If the write fails, the ASSERT ends this helper and marks the test as failed, but the
    // calling test continues.
    void put(const Bytes& b) { ASSERT_TRUE(vlxtest::writeBytes(path, b)); }
    void put(const std::string& s) { put(bytesOf(s)); }
    // Reads the file again on each call, so it shows what a save really left behind and not what
    // the object holds in memory.
    Bytes onDisk() const { return vlxtest::readBytes(path); }
    std::string text() const { return vlxtest::readText(path); }
};

// --- the six encodings -------------------------------------------------------

class Encodings : public TextFile, public ::testing::WithParamInterface<int> {};

// Takes one text through reading, an unchanged save, two edits and a removal. The expected bytes
// come from encodeAs at each stage, so a mistake the class made both in reading and in writing
// would still show up.
TEST_P(Encodings, ReadEditAndSaveInTheSameEncoding) {
    const int code = GetParam();
    const bool unicode = code != QWX_TEXT_ANSI;
    // The euro sign does not fit in one byte and the second character needs a surrogate pair in
    // UTF-16. ANSI can hold neither, so its text has one line less, 5 instead of 6.
    const wxString extra = unicode ? wxString(L"sym = \u20ac \U0001D11E\n") : wxString();
    const wxString original =
        wxString(L"[Options]\r\nalpha = 1\r\nname = caf\u00e9\n") + extra + "[other]\nbeta=2\n";
    put(encodeAs(code, original));

    qwxTextFile f;
    ASSERT_TRUE(f.Open(path));
    EXPECT_EQ(f.m_encoding, code);
    EXPECT_EQ(f.GetLineCount(), unicode ? 6u : 5u);
    EXPECT_EQ(f.GetLineType(0), wxTextFileType_Dos);
    EXPECT_EQ(f.GetLineType(2), wxTextFileType_Unix);
    wxString v;
    // The header in the file is "[Options]": section names are found without regard to case.
    EXPECT_TRUE(f.readIniEntry("options", "name", v, false));
    EXPECT_EQ(v, wxString(L"caf\u00e9"));
    if (unicode) {
        EXPECT_TRUE(f.readIniEntry("options", "sym", v, false));
        EXPECT_EQ(v, wxString(L"\u20ac \U0001D11E"));
    }

    // A plain save gives the same bytes back.
    ASSERT_TRUE(f.Write());
    EXPECT_EQ(onDisk(), encodeAs(code, original));

    // Set a new key and replace an old one: newest first below the header, LF endings.
    const wxString newValue = unicode ? wxString(L"\u00fc\u4e2d") : wxString(L"\u00fc");
    // After this write the section holds gamma, alpha = 1, name. The next one puts alpha = 2 on
    // top and takes out the old alpha line, which leaves alpha, gamma, name. The new lines end in
    // LF even though the old alpha line ended in CR LF.
    ASSERT_TRUE(f.writeIniEntry("OPTIONS", "gamma", newValue, false));
    ASSERT_TRUE(f.writeIniEntry("options", "alpha", "2", false));
    const wxString edited = wxString(L"[Options]\r\nalpha = 2\ngamma = ") + newValue +
                            wxString(L"\nname = caf\u00e9\n") + extra + "[other]\nbeta=2\n";
    EXPECT_EQ(onDisk(), encodeAs(code, edited));

    // Remove, then read back through a fresh object.
    ASSERT_TRUE(f.writeIniEntry("Options", "name", "", true));
    qwxTextFile g;
    ASSERT_TRUE(g.Open(path));
    EXPECT_EQ(g.m_encoding, code);
    EXPECT_TRUE(g.readIniEntry("options", "gamma", v, false));
    EXPECT_EQ(v, newValue);
    // v still holds the value of gamma here; a failed lookup does not keep it, so it must not be
    // used again without a new read.
    EXPECT_FALSE(g.readIniEntry("options", "name", v, false));
    EXPECT_TRUE(g.readIniEntry("other", "beta", v, false));
    EXPECT_EQ(v, "2");
}

// The encoding code is used directly as an index, so the codes must run from 0 to 5 in the order
// of this table. A new code needs its name added here, or the index runs past the end.
std::string encodingName(const ::testing::TestParamInfo<int>& info) {
    static const char* const names[] = {"ANSI", "UTF8", "UTF16BE", "UTF16LE", "UTF32BE", "UTF32LE"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(AllSix, Encodings,
                         ::testing::Values(QWX_TEXT_ANSI, QWX_TEXT_UTF8, QWX_TEXT_UTF16BE,
                                           QWX_TEXT_UTF16LE, QWX_TEXT_UTF32BE, QWX_TEXT_UTF32LE),
                         encodingName);

// Opens files with and without a mark, checks the guessed encoding and lines, then saves. Files
// recognised as UTF-16 without a mark gain one on saving, so savedAs can differ from bytes.
TEST_F(TextFile, DetectionBySignature) {
    struct Case {
        std::string bytes;
        int code;
        std::vector<Line> lines;
        std::string message;
        std::string savedAs;
    };
    // The file "\0k\0=\0v" has no mark but is taken as UTF-16BE from its pattern of zero bytes,
    // whereas four zero bytes alone stay ANSI. Two of the three UTF-8 mark bytes are no mark: they
    // are read as two Latin-1 characters.
    const std::vector<Case> cases = {
        {"", QWX_TEXT_ANSI, {}, "File is aparently ANSI", ""},
        // Missing bytes count as 0, so two bytes FF FE look like UTF-32LE.
        {"\xFF\xFE", QWX_TEXT_UTF32LE, {}, "File is aparently UTF32LE", std::string("\xFF\xFE\0\0", 4)},
        {std::string("\0\0\xFE\xFF\0\0\0x", 8), QWX_TEXT_UTF32BE, {{"x", wxTextFileType_None}},
         "File is aparently UTF32BE", std::string("\0\0\xFE\xFF\0\0\0x", 8)},
        {"\xFE\xFF", QWX_TEXT_UTF16BE, {}, "File is aparently UTF16BE", "\xFE\xFF"},
        {std::string("\xFF\xFEx\0\r\0\n\0", 8), QWX_TEXT_UTF16LE, {{"x", wxTextFileType_Dos}},
         "File is aparently UTF16LE", std::string("\xFF\xFEx\0\r\0\n\0", 8)},
        {std::string("\0k\0=\0v", 6), QWX_TEXT_UTF16BE, {{"k=v", wxTextFileType_None}},
         "File is aparently UTF16BE (no header!)", std::string("\xFE\xFF\0k\0=\0v", 8)},
        {std::string("k\0=\0v\0", 6), QWX_TEXT_UTF16LE, {{"k=v", wxTextFileType_None}},
         "File is aparently UTF16LE (no header!)", std::string("\xFF\xFEk\0=\0v\0", 8)},
        {"\xEF\xBB\xBFk=v", QWX_TEXT_UTF8, {{"k=v", wxTextFileType_None}}, "File is aparently UTF8",
         "\xEF\xBB\xBFk=v"},
        {"\xEF\xBB", QWX_TEXT_ANSI, {{L"\u00ef\u00bb", wxTextFileType_None}}, "File is aparently ANSI",
         "\xEF\xBB"},
        {std::string("\0\0\0\0", 4), QWX_TEXT_ANSI, {{wxString(L"\0\0\0\0", 4), wxTextFileType_None}},
         "File is aparently ANSI", std::string("\0\0\0\0", 4)},
    };
    for (const Case& c : cases) {
        // Several rows expect the same message, so the byte count is added to tell them apart.
        SCOPED_TRACE(c.message + " / " + std::to_string(c.bytes.size()) + " bytes");
        put(c.bytes);
        // The session opens before Open and closes after Write, so the count below also shows that
        // saving does not log a second detection.
        logtest::Session log;
        qwxTextFile f;
        ASSERT_TRUE(f.Open(path));
        expectLines(f, c.lines);
        EXPECT_EQ(f.m_encoding, c.code);
        ASSERT_TRUE(f.Write());
        EXPECT_EQ(onDisk(), bytesOf(c.savedAs));
        log.close();
        // Searching with rfind from position 0 matches just at the start of the message. Exactly
        // one such row may exist, whichever encoding it names; the last check then makes sure it
        // is the right one.
        int detections = 0;
        for (const logtest::Row& r : logtest::rows(log.text()))
            if (r.message.rfind("File is aparently", 0) == 0) ++detections;
        EXPECT_EQ(detections, 1);
        EXPECT_EQ(logtest::rowsWith(log.text(), c.message).size(), 1u);
    }
}

TEST_F(TextFile, FirstBytesAreLogged) {
    put("\xEF\xBB\xBF");
    logtest::Session log;
    qwxTextFile f;
    ASSERT_TRUE(f.Open(path));
    log.close();
    // The file has three bytes; the missing fourth is shown as 0x00.
    const auto rows = logtest::rowsWith(log.text(), "First 4 bytes in file: 0xef 0xbb 0xbf 0x00");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].type, "verbose");
}

// --- line endings --------------------------------------------------------------

TEST_F(TextFile, LineEndingsAreSplitAndKept) {
    struct Case {
        std::string bytes;
        std::vector<Line> lines;
    };
    // CR LF counts as one ending, while CR CR is two with an empty line between them. In "\n\r\n"
    // the LF ends the first line by itself and the CR LF after it ends a second empty line.
    const std::vector<Case> cases = {
        {"a\r\rb", {{"a", wxTextFileType_Mac}, {"", wxTextFileType_Mac}, {"b", wxTextFileType_None}}},
        {"a\r\nb\nc\rd",
         {{"a", wxTextFileType_Dos}, {"b", wxTextFileType_Unix}, {"c", wxTextFileType_Mac},
          {"d", wxTextFileType_None}}},
        {"\n\r\n", {{"", wxTextFileType_Unix}, {"", wxTextFileType_Dos}}},
        // A CR at the very end still ends its line and survives the save.
        {"x\r", {{"x", wxTextFileType_Mac}}},
        {"\r", {{"", wxTextFileType_Mac}}},
        {"a\r\r", {{"a", wxTextFileType_Mac}, {"", wxTextFileType_Mac}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        put(c.bytes);
        qwxTextFile f;
        ASSERT_TRUE(f.Open(path));
        expectLines(f, c.lines);
        ASSERT_TRUE(f.Write());
        EXPECT_EQ(text(), c.bytes);
    }

    // Forcing one line type on save rewrites every ending.
    put("a\r\nb\rc");
    qwxTextFile f;
    ASSERT_TRUE(f.Open(path));
    // The last line, "c", had no ending and gets one as well, so the file ends in LF.
    ASSERT_TRUE(f.Write(wxTextFileType_Unix));
    EXPECT_EQ(text(), "a\nb\nc\n");
}

TEST_F(TextFile, AsciiFileComesBackByteForByte) {
    // The text mixes both endings, an empty line, spaces around an entry, an entry without a key
    // and a last line without an ending. The save must normalise none of it.
    const std::string ascii = "; header comment\r\n[options]\r\nlog = true\r\n\r\n[Processor]\n"
                              "amp_01 mono = 0.1234\n  indented = yes  \n=orphan\nno entry\n"
                              "tail without end";
    put(ascii);
    qwxTextFile f;
    ASSERT_TRUE(f.Open(path));
    EXPECT_EQ(f.m_encoding, QWX_TEXT_ANSI);
    ASSERT_TRUE(f.Write());
    EXPECT_EQ(text(), ascii);
}

// --- outside bytes -------------------------------------------------------------

TEST_F(TextFile, InvalidSequencesBecomeReplacementCharacters) {
    // The character that stands in for input that cannot be decoded.
    const wxString R(L"\uFFFD");
    struct Case {
        const char* what;
        std::string bytes;
        wxString line;
    };
    // A sequence that began correctly but was cut short gives one replacement for the whole piece:
    // E2 82 before a new E2 is one. Bytes that can't belong together count singly: E0 80 80 is
    // overlong, so it gives three. A valid UTF-16 pair is joined: D834 DD1E becomes U+1D11E. Some
    // literals are split because a hex escape takes in as many hex digits as follow: "\x80a" would
    // be one escape, not a byte and a letter.
    const std::vector<Case> cases = {
        {"utf8 overlong", "\xEF\xBB\xBF" "a\xC0\x80z", "a" + R + R + "z"},
        {"utf8 overlong 3", "\xEF\xBB\xBF" "\xE0\x80\x80", R + R + R},
        {"utf8 surrogate", "\xEF\xBB\xBF" "\xED\xA0\x80!", R + R + R + "!"},
        {"utf8 above range", "\xEF\xBB\xBF" "\xF5\xF4\x90\x80\x80", R + R + R + R + R},
        {"utf8 cut at end", "\xEF\xBB\xBF" "x\xE2\x82", "x" + R},
        {"utf8 stray continuation", "\xEF\xBB\xBF" "\x80" "a", R + "a"},
        {"utf8 cut by a new lead", "\xEF\xBB\xBF" "\xE2\x82\xE2\x82\xAC", R + wxString(L"\u20ac")},
        {"utf16le odd count", std::string("\xFF\xFEk\0v", 5), "k" + R},
        {"utf16le lone high", std::string("\xFF\xFE\x00\xD8" "a\0", 6), R + "a"},
        {"utf16le high at end", std::string("\xFF\xFEz\0\x00\xD8", 6), "z" + R},
        {"utf16be lone low", std::string("\xFE\xFF\xDC\x00\0b", 6), R + "b"},
        {"utf16be pair", std::string("\xFE\xFF\xD8\x34\xDD\x1E", 6), wxString(L"\U0001D11E")},
        {"utf32le above range", std::string("\xFF\xFE\0\0\0\0\x11\0q\0\0\0", 12), R + "q"},
        {"utf32be surrogate", std::string("\0\0\xFE\xFF\0\0\xD8\0", 8), R},
        {"utf32le cut", std::string("\xFF\xFE\0\0" "a\0\0\0" "b\0\0", 11), "a" + R},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put(c.bytes);
        qwxTextFile f;
        ASSERT_TRUE(f.Open(path));
        // No case contains a line end, so exactly one line without an ending is expected, and
        // damaged input must not split it.
        expectLines(f, {{c.line, wxTextFileType_None}});
    }
}

TEST_F(TextFile, SequencesCutByTheReadBlocksDecodeWhole) {
    // Multi-byte characters placed across every position of the 1024-byte block edge.
    for (int code : {QWX_TEXT_UTF8, QWX_TEXT_UTF16LE, QWX_TEXT_UTF16BE}) {
        // In UTF-8 the 3-byte mark and pad letters put the euro sign at byte pad + 3, so pad 1020
        // leaves its first byte at 1023 and the other two in the next block. In UTF-16 there are
        // pad / 2 letters after a 2-byte mark: pad 1018 puts the euro sign at 1020 and the
        // surrogate pair at 1022 to 1025, with the edge between its halves.
        for (int pad = 1014; pad < 1024; ++pad) {
            SCOPED_TRACE(std::to_string(code) + " pad " + std::to_string(pad));
            const wxString text = wxString(size_t(code == QWX_TEXT_UTF8 ? pad : pad / 2), 'a') +
                                  wxString(L"\u20ac\U0001D11E\u00e9") + "\n";
            const Bytes bytes = encodeAs(code, text);
            put(bytes);
            qwxTextFile f;
            ASSERT_TRUE(f.Open(path));
            ASSERT_EQ(f.GetLineCount(), 1u);
            // GetLine gives the text without its ending, so the LF is added before comparing.
            EXPECT_EQ(f.GetLine(0) + "\n", text);
            ASSERT_TRUE(f.Write());
            EXPECT_EQ(onDisk(), bytes);
        }
    }
}

TEST_F(TextFile, NulBytesAndHugeLinesRoundTrip) {
    // Longer than several read blocks and made of nothing but zero bytes: the text must not stop
    // at a zero byte, and the zeros must not be taken for UTF-16 or UTF-32.
    const std::string nuls(5000, '\0');
    put(nuls);
    {
        qwxTextFile f;
        ASSERT_TRUE(f.Open(path));
        EXPECT_EQ(f.m_encoding, QWX_TEXT_ANSI);
        ASSERT_EQ(f.GetLineCount(), 1u);
        EXPECT_EQ(f.GetLine(0).length(), nuls.size());
        ASSERT_TRUE(f.Write());
        EXPECT_EQ(text(), nuls);
    }
    // The 3 MiB value spans thousands of read blocks but stays well under the size limit of 16
    // MiB. The line after it must still be found, which shows that reading went on behind the long
    // one.
    std::string huge = "\xEF\xBB\xBFkey = " + std::string(3 * 1024 * 1024, 'v') + "\r\nnext = 1\n";
    put(huge);
    {
        qwxTextFile f;
        ASSERT_TRUE(f.Open(path));
        ASSERT_EQ(f.GetLineCount(), 2u);
        int n = 0;
        EXPECT_TRUE(f.getFirstMatchingValue("next", n));
        EXPECT_EQ(n, 1);
        EXPECT_EQ(f.getFirstMatchingValue("key", "").length(), 3u * 1024 * 1024);
        ASSERT_TRUE(f.Write());
        EXPECT_EQ(text(), huge);
    }
}

TEST_F(TextFile, HostileFixturesReadWithoutFailing) {
    // Each fixture must open, answer lookups and save again without harm.
    const char* names[] = {"utf16le_odd.ini", "utf8_invalid.ini", "nul_bytes.ini",
                           "utf32be_cut.ini", "lone_surrogates.ini"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // The fixture is copied into the temporary folder first, because the edit below saves the
        // file and must not change the fixture itself.
        put(vlxtest::readBytes(vlxtest::fixture(std::string("textfile/") + name)));
        qwxTextFile f;
        ASSERT_TRUE(f.Open(path));
        wxString v;
        // The results of these two lookups are not checked, since damaged text may or may not
        // yield the key; they only have to return.
        f.readIniEntry("options", "k", v, true);
        f.getFirstMatchingValue("k", "-");
        ASSERT_TRUE(f.writeIniEntry("options", "added", "1", false));
        qwxTextFile g;
        ASSERT_TRUE(g.Open(path));
        // The added entry is plain ASCII, so it gives no reason to change the encoding, and the
        // saved file must be recognised as the same one again.
        EXPECT_EQ(g.m_encoding, f.m_encoding);
        EXPECT_TRUE(g.readIniEntry("options", "added", v, false));
        EXPECT_EQ(v, "1");
    }
}

// --- opening and creating --------------------------------------------------------

TEST_F(TextFile, OpenFailuresLeaveAnEmptyObject) {
    {
        // Mutes the toolkit's log for this block, because the failed open is expected.
        wxLogNull quiet;
        qwxTextFile f;
        EXPECT_FALSE(f.Open(dir.file("missing.ini")));
        EXPECT_FALSE(f.IsOpened());
        EXPECT_EQ(f.GetLineCount(), 0u);
        // Lookups still work on an object that failed to open: the text form returns the caller's
        // default.
        EXPECT_EQ(f.getFirstMatchingValue("k", "dflt"), "dflt");
        int n = 7;
        // The number form returns false and leaves the caller's variable as it was, so n keeps its
        // 7.
        EXPECT_FALSE(f.getFirstMatchingValue("k", n));
        EXPECT_EQ(n, 7);
    }
    {
        // A folder, a FIFO without a writer (its open would block) and a device are no files.
        const std::string fifo = dir.file("pipe.ini");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        // Reading /dev/zero would never reach an end, so a device must be refused by its kind and
        // not by how much it delivers.
        for (const std::string& p : {dir.path(), fifo, std::string("/dev/zero")}) {
            wxLogNull quiet;
            qwxTextFile f;
            EXPECT_FALSE(f.Open(wxString::FromUTF8(p.c_str()))) << p;
            EXPECT_FALSE(f.IsOpened());
            EXPECT_EQ(f.GetLineCount(), 0u);
        }
    }
    {
        // Opening again replaces the lines rather than adding to them.
        put("a = 1\n");
        qwxTextFile f;
        ASSERT_TRUE(f.Open(path));
        ASSERT_TRUE(f.Open(path));
        EXPECT_EQ(f.GetLineCount(), 1u);
    }
}

// A file far larger than any settings file is refused before it is read, with
// a message naming it, and a later save does not write over it.
TEST_F(TextFile, OversizedFileIsRefusedAndNeverSavedOver) {
    put("[s]\nk = 1\n");
    // 16 * 1024 * 1024 + 1 is one byte over the limit, the smallest size that must be refused.
    ASSERT_EQ(truncate(path.c_str(), 16 * 1024 * 1024 + 1), 0);  // sparse: nothing is written
    logtest::Session log;
    qwxTextFile f;
    EXPECT_FALSE(f.Open(path));
    EXPECT_EQ(f.GetLineCount(), 0u);
    // The refused file left the object without lines. If this save went through, it would replace
    // the large file by little more than the new entry.
    EXPECT_FALSE(f.writeIniEntry("s", "k", "2", false));
    log.close();
    EXPECT_EQ(logtest::rowsWith(log.text(), path + " is 16777217 bytes long; a settings file may have at most "
                                                   "16777216. It is not read.")
                  .size(),
              1u);
    struct stat st;
    // The unchanged size and the first ten bytes show that the file was neither cut nor rewritten.
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 16 * 1024 * 1024 + 1);
    EXPECT_EQ(text().substr(0, 10), "[s]\nk = 1\n");
}

// A save that runs into a file-size limit keeps the old file byte for byte.
TEST_F(TextFile, SaveUnderAFileSizeLimitKeepsTheOldFile) {
    put("[s]\nk = 1\n");
    const Bytes before = onDisk();
    // The lambda is true only if the file opens and the save then fails, so a failed open can't
    // pass for a refused save. The value of 8000 characters cannot fit under the limit of 4096
    // bytes, whereas the old file is small enough to be read.
    EXPECT_TRUE(vlxtest::underFileSizeLimit(4096, [this]() {
        qwxTextFile f;
        wxLogNull quiet;
        return f.Open(path) && !f.writeIniEntry("s", "long", std::string(8000, 'x'), false);
    }));
    EXPECT_EQ(onDisk(), before);
    wxArrayString files;
    EXPECT_EQ(wxDir::GetAllFiles(dir.path(), &files), 1u);  // no temporary left behind
}

TEST_F(TextFile, PresetEncodingForANewFile) {
    // With the mask cleared, the permission bits checked below come from the class and are not
    // trimmed by the environment. The mask belongs to the whole process, so it is put back further
    // down.
    const mode_t old = umask(0);
    qwxTextFile f;
    // Set before the file exists: the failed Open and the Create that follow must both keep this
    // choice, and the first save then writes UTF-16LE with its mark.
    f.m_encoding = QWX_TEXT_UTF16LE;
    {
        wxLogNull quiet;
        EXPECT_FALSE(f.Open(path));
    }
    // Create puts the file on disk at once, before anything is saved: the stat that follows
    // already finds it.
    ASSERT_TRUE(f.Create(path));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    // Create refuses an existing file, and the refusal leaves the object usable, as the write
    // below shows.
    EXPECT_FALSE(f.Create(path));  // exists already
    EXPECT_EQ(f.m_encoding, QWX_TEXT_UTF16LE);
    // The file is still empty, so the section header is added along with the entry.
    ASSERT_TRUE(f.writeIniEntry("options", "log once", "true", false));
    umask(old);
    EXPECT_EQ(onDisk(), encodeAs(QWX_TEXT_UTF16LE, "[options]\nlog once = true\n"));

    // An existing file's own encoding wins over the preset one.
    qwxTextFile g;
    g.m_encoding = QWX_TEXT_UTF16LE;
    put("a = 1\n");
    ASSERT_TRUE(g.Open(path));
    EXPECT_EQ(g.m_encoding, QWX_TEXT_ANSI);
}

// --- entries ---------------------------------------------------------------------

TEST_F(TextFile, EntriesSplitAtTheFirstEquals) {
    struct Case {
        wxString line;
        bool entry;
        wxString key, value;
    };
    // Key and value lose the blanks around them, vertical tab and form feed included, but later
    // equals signs stay in the value. An empty key or an empty value makes the line no entry at
    // all. A leading semicolon has no special meaning here: "; comment = x" is an entry whose key
    // is "; comment".
    const std::vector<Case> cases = {
        {"key=value", true, "key", "value"},
        {" \tkey \v=\f value \t", true, "key", "value"},
        {"k = a=b = c", true, "k", "a=b = c"},
        {"; comment = x", true, "; comment", "x"},
        {"[section]", false, "", ""},
        {"", false, "", ""},
        {"no equals", false, "", ""},
        {"=value", false, "", ""},
        {" =value", false, "", ""},
        {"key =", false, "", ""},
        {"key =  \t", false, "", ""},
    };
    qwxTextFile f;
    // Lines can be added and split without any file being opened.
    for (const Case& c : cases) f.AddLine(c.line);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].line.ToStdString());
        // Both start with old text, but for lines that are no entry their contents are not
        // checked, so callers should go by the return value.
        wxString k = "old", v = "old";
        EXPECT_EQ(f.extractValuePair(i, k, v), cases[i].entry);
        if (cases[i].entry) {
            EXPECT_EQ(k, cases[i].key);
            EXPECT_EQ(v, cases[i].value);
        }
    }
    wxString k, v;
    // An index one past the last line is answered with false and is not an error for the caller to
    // avoid.
    EXPECT_FALSE(f.extractValuePair(cases.size(), k, v));
}

TEST_F(TextFile, FirstMatchingValueIgnoresSectionsAndRespectsCase) {
    qwxTextFile f;
    // The key n occurs twice, first with text and later with a number, and key and Key differ in
    // case. Section headers count as lines, which is why the first lower-case key has index 4.
    for (const char* l : {"[a]", "Key = upper", "n = x", "[b]", "key = lower", "key = second",
                          "num = 12abc", "neg = -34", "plus = +5", "word = abc", "big = 99999999999",
                          "n = 3"})
        f.AddLine(l);
    EXPECT_EQ(f.getFirstMatchingValue("key", "d"), "lower");
    EXPECT_EQ(f.getFirstMatchingValue("Key", "d"), "upper");
    EXPECT_EQ(f.getFirstMatchingValue("KEY", "d"), "d");
    EXPECT_EQ(f.getLineIndexOfFirstMatchingValue("key"), 4);
    EXPECT_EQ(f.getLineIndexOfFirstMatchingValue("none"), -1);

    struct Num {
        const char* key;
        bool ok;
        int value;
    };
    // Parsing stops at the first character that is no digit, so "12abc" gives 12, and a number too
    // large for int is held at INT_MAX. For n the first match decides: "x" is no number, and the
    // later "n = 3" is not tried.
    for (const Num& c : std::vector<Num>{{"num", true, 12}, {"neg", true, -34}, {"plus", true, 5},
                                         {"word", false, 77}, {"n", false, 77},
                                         {"big", true, INT_MAX}, {"none", false, 77}}) {
        SCOPED_TRACE(c.key);
        // The value 77 is none of the parsed results, so finding it afterwards proves that a
        // failed lookup did not write to out.
        int out = 77;
        EXPECT_EQ(f.getFirstMatchingValue(c.key, out), c.ok);
        EXPECT_EQ(out, c.value);
    }
}

TEST_F(TextFile, LineEditsInMemory) {
    qwxTextFile f;
    f.AddLine("a = 1", wxTextFileType_Dos);
    f.AddLine("b = 2", wxTextFileType_Dos);
    // Updating replaces the ending too: the line was added with a DOS ending, and the check
    // further down finds it with a Unix one.
    EXPECT_TRUE(f.updateLine("b", "3"));
    // Updating does not add a missing key; appendIniEntry is the call for that.
    EXPECT_FALSE(f.updateLine("c", "3"));
    EXPECT_TRUE(f.appendIniEntry("c", "4"));
    EXPECT_TRUE(f.appendIniEntry("d", "5"));
    EXPECT_EQ(f.getLineIndexOfFirstMatchingValue("d"), 3);
    EXPECT_TRUE(f.removeLine("d"));
    // Removing the first line moves the others up, so indexes fetched earlier, such as the 3 for
    // d, are no longer valid.
    EXPECT_TRUE(f.removeLine("a"));
    EXPECT_FALSE(f.removeLine("a"));
    expectLines(f, {{"b = 3", wxTextFileType_Unix}, {"c = 4", wxTextFileType_Unix}});
    EXPECT_EQ(f.getContent(), "b = 3\nc = 4\n");

    logtest::Session log;
    // A key with an equals sign could not be read back: "x=y = 1" would split at the first one
    // into the key "x" and the value "y = 1". The call is refused and logged, and no line is
    // added.
    EXPECT_FALSE(f.appendIniEntry("x=y", "1"));
    log.close();
    EXPECT_EQ(f.GetLineCount(), 2u);
    const auto rows = logtest::rowsWith(log.text(), "First string may not include a '=' character.");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].type, "BUG");
}

// --- reading by section ------------------------------------------------------------

TEST_F(TextFile, ReadIniEntryBySection) {
    qwxTextFile f;
    // The options section is opened twice with another one between, and a header with a leading
    // blank is included, so the table can check where a section begins and ends.
    for (const char* l : {"top = 0", "[OPTIONS]", "Log = upper", "log = yes", "empty =",
                          "q1 = \"quoted\"", "q2 = \"lead", "q3 = trail\"", "q4 = \"", "[other]",
                          "later = 1", " [spaced]", "s = 2", "[options]", "again = 3"})
        f.AddLine(l);
    struct Case {
        const char* section;
        const char* key;
        bool strip, found;
        const char* value;
    };
    // Section names ignore case, but keys do not. An empty section name searches all lines,
    // whatever section they stand in, so both top and later are found. Stripping removes a quote
    // at either end even if its partner is missing, and the value that is a lone quote becomes
    // empty yet still counts as found.
    const std::vector<Case> cases = {
        {"options", "log", false, true, "yes"},
        {"Options", "Log", false, true, "upper"},
        {"options", "LOG", false, false, ""},
        {"options", "empty", false, false, ""},
        {"options", "later", false, false, ""},  // belongs to the next section
        {"other", "later", false, true, "1"},
        {"other", "log", false, false, ""},
        {"options", "again", false, true, "3"},  // the section opens again
        {"spaced", "s", false, false, ""},       // " [spaced]" is some other section
        {"", "top", false, true, "0"},
        {"", "later", false, true, "1"},
        {"options", "top", false, false, ""},
        {"options", "q1", false, true, "\"quoted\""},
        {"options", "q1", true, true, "quoted"},
        {"options", "q2", true, true, "lead"},
        {"options", "q3", true, true, "trail"},
        {"options", "q4", true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        // Starts with old text because a failed lookup must clear the value. This differs from the
        // number form of getFirstMatchingValue, which leaves its argument alone.
        wxString v = "stale";
        EXPECT_EQ(f.readIniEntry(c.section, c.key, v, c.strip), c.found);
        EXPECT_EQ(v, c.value);
    }
}

// --- writing by section --------------------------------------------------------------

struct WriteCase {
    // Also used as the name of the generated test, so it may hold just letters and digits (or
    // underscores) and must differ from row to row.
    const char* what;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    // True takes the entry out instead of setting it; the rows then pass an empty value.
    bool remove;
    // The complete file expected afterwards, endings included, so an edit that disturbs any other
    // line is noticed.
    std::string after;
};

class WriteIniEntry : public TextFile, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteIniEntry, EditsAndSaves) {
    const WriteCase& c = GetParam();
    put(c.before);
    qwxTextFile f;
    ASSERT_TRUE(f.Open(path));
    // The call reports success even when there is nothing to remove, as in the row for a missing
    // section.
    EXPECT_TRUE(f.writeIniEntry(c.section, c.key, c.value, c.remove));
    // Compared with the file on disk: writeIniEntry saves by itself, and no Write follows it here.
    EXPECT_EQ(text(), c.after);
}

// A set puts the new line directly below the header and drops the old one: with a = 1 and b = 2,
// setting b to 3 gives b = 3, a = 1. A line "k =" is no entry, so it isn't taken for the old one
// and stays. Removal takes out one match, and it goes on into a later block of the same section,
// as with [a] and [A]. With an empty section name a new entry becomes the first line of the file,
// and the old one is dropped even from inside a section.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteIniEntry,
    ::testing::Values(
        WriteCase{"NewKeyDirectlyBelowHeader", "[options]\r\nold = 1\r\n", "options", "new", "2",
                  false, "[options]\r\nnew = 2\nold = 1\r\n"},
        WriteCase{"ReplaceMovesToTop", "[Options]\r\na = 1\r\nb = 2\r\n", "OPTIONS", "b", "3", false,
                  "[Options]\r\nb = 3\na = 1\r\n"},
        WriteCase{"KeyCaseMatters", "[o]\nkey = 1\n", "o", "Key", "2", false,
                  "[o]\nKey = 2\nkey = 1\n"},
        WriteCase{"MissingSectionAppended", "[a]\nx = 1\n", "b", "y", "2", false,
                  "[a]\nx = 1\n[b]\ny = 2\n"},
        WriteCase{"MissingSectionInEmptyFile", "", "options", "k", "v", false,
                  "[options]\nk = v\n"},
        WriteCase{"HeaderIsLastLine", "x = 0\n[s]\n", "s", "k", "v", false, "x = 0\n[s]\nk = v\n"},
        // A last line without an ending gets one before anything is added below it.
        WriteCase{"UnendedHeaderIsLastLine", "x = 0\n[s]", "s", "k", "v", false,
                  "x = 0\n[s]\nk = v\n"},
        WriteCase{"UnendedLastLineBeforeNewSection", "[a]\r\nx = 1", "b", "y", "2", false,
                  "[a]\r\nx = 1\n[b]\ny = 2\n"},
        WriteCase{"BlankBeforeHeaderNotTheSection", " [s]\nk = 1\n", "s", "k", "2", false,
                  " [s]\nk = 1\n[s]\nk = 2\n"},
        WriteCase{"KeyWithoutValueStays", "[s]\nk =\n", "s", "k", "1", false,
                  "[s]\nk = 1\nk =\n"},
        // The older entry is only looked for inside the section itself.
        WriteCase{"SetLeavesNextSectionAlone", "[a]\nx = 1\n[b]\nk = 9\n", "a", "k", "2", false,
                  "[a]\nk = 2\nx = 1\n[b]\nk = 9\n"},
        WriteCase{"RemoveLeavesNextSectionAlone", "[a]\nx = 1\n[b]\nk = 9\n", "a", "k", "", true,
                  "[a]\nx = 1\n[b]\nk = 9\n"},
        WriteCase{"RemoveWhereReadFindsIt", "[a]\n[b]\nk = 9\n[A]\nk = 8\n", "a", "k", "", true,
                  "[a]\n[b]\nk = 9\n[A]\n"},
        WriteCase{"RemoveFirstInSection", "[a]\r\nk = 1\r\nk = 2\r\n", "a", "k", "", true,
                  "[a]\r\nk = 2\r\n"},
        WriteCase{"RemoveInMissingSectionChangesNothing", "[a]\nk = 1\n", "b", "k", "", true,
                  "[a]\nk = 1\n"},
        WriteCase{"EmptySectionSetsAtTop", "[a]\nk = 1\n", "", "k", "2", false, "k = 2\n[a]\n"},
        WriteCase{"EmptySectionRemovesFirstAnywhere", "[a]\n[b]\nk = 1\nk = 2\n", "", "k", "", true,
                  "[a]\n[b]\nk = 2\n"}),
    [](const ::testing::TestParamInfo<WriteCase>& i) { return std::string(i.param.what); });

TEST_F(TextFile, SuccessiveKeysStandNewestFirst) {
    put("[options]\r\n");
    qwxTextFile f;
    ASSERT_TRUE(f.Open(path));
    // Both writes use the same object without reopening, so the second has to build on the lines
    // as the first left them.
    ASSERT_TRUE(f.writeIniEntry("options", "a", "1", false));
    ASSERT_TRUE(f.writeIniEntry("options", "b", "2", false));
    EXPECT_EQ(text(), "[options]\r\nb = 2\na = 1\n");
}

// --- saving ----------------------------------------------------------------------------

TEST_F(TextFile, SaveGoesThroughATemporaryFile) {
    put("[s]\nk = 1\n");
    // 0640 differs from the 0644 that new files get, so the check below can tell a kept mode from
    // a default one.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    qwxTextFile f;
    ASSERT_TRUE(f.Open(path));
    ASSERT_TRUE(f.writeIniEntry("s", "k", "2", false));
    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);  // replaced, not rewritten in place
    EXPECT_EQ(after.st_mode & 0777, 0640u);  // the old file's mode is kept
    wxArrayString files;
    EXPECT_EQ(wxDir::GetAllFiles(dir.path(), &files), 1u);  // no temporary left behind
}

TEST_F(TextFile, NewFilesAreNotGroupOrWorldWritable) {
    // With no mask in force, a file created with wide permissions would show them in full.
    const mode_t old = umask(0);
    qwxTextFile f;
    {
        wxLogNull quiet;
        EXPECT_FALSE(f.Open(path));  // names the buffer
    }
    f.AddLine("k = v");
    const bool saved = f.Write();
    // The mask is restored before the result is asserted, because a failing ASSERT leaves the test
    // at once and would carry the cleared mask into the tests after it.
    umask(old);
    ASSERT_TRUE(saved);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(text(), "k = v\n");
}

TEST_F(TextFile, RelativeNameSavesBesideTheWorkingFolder) {
    // Passing null makes getcwd allocate the buffer, which is released with free below.
    char* cwd = getcwd(nullptr, 0);
    // The name used below has no folder part, so the save has to work out for itself that the file
    // belongs in the current folder.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    qwxTextFile f;
    // Added before Create, and still part of what Write saves: creating the file does not discard
    // the lines already in memory.
    f.AddLine("k = v");
    ASSERT_TRUE(f.Create("sub.ini"));
    // The result is kept and checked only after the old working folder is restored, so a failed
    // save does not leave the process inside a folder that is about to be deleted.
    const bool saved = f.Write();
    EXPECT_EQ(chdir(cwd), 0);
    free(cwd);
    EXPECT_TRUE(saved);
    EXPECT_EQ(vlxtest::readText(dir.file("sub.ini")), "k = v\n");
}

TEST_F(TextFile, FailedSaveIsReportedAndLeavesNothing) {
    logtest::Session log;
    qwxTextFile f;
    // The parent folders do not exist, and saving must not create them.
    const std::string target = dir.file("no/such/folder/t.ini");
    {
        f.AddLine("[s]");
        // No folder to write into: the buffer's name is that of a file that never opened.
        EXPECT_FALSE(f.Create(target));
        EXPECT_FALSE(f.Write());
        // The section header is already in memory, so the edit itself has a place to go; it is the
        // save behind it that fails and turns the result into false.
        EXPECT_FALSE(f.writeIniEntry("s", "k", "v", false));
    }
    log.close();
    // Two rows for two failed saves, one from Write and one from writeIniEntry. The failed Create
    // does not log this message.
    EXPECT_EQ(logtest::rowsWith(log.text(), "can't write buffer '" + target + "' to disk.").size(),
              2u);
    EXPECT_FALSE(wxFileExists(target));
}

// --- ANSI files stay ANSI -----------------------------------------------------------------

TEST_F(TextFile, AnsiFileIsSavedAsLatin1) {
    const std::string latin1 = "[s]\nname = caf\xE9\n";
    put(latin1);
    qwxTextFile f;
    ASSERT_TRUE(f.Open(path));
    // This character is U+00FC, which still fits in one byte, so the file can stay ANSI and gets
    // the byte FC.
    ASSERT_TRUE(f.writeIniEntry("s", "other", L"\u00fc", false));
    EXPECT_EQ(text(), "[s]\nother = \xFC\nname = caf\xE9\n");

    // Saving and reading again many times does not change the text.
    for (int i = 0; i < 3; ++i) {
        // A new object for each round, so the text really passes through the disk. If reading and
        // writing disagreed about the byte E9, the damage would grow from round to round.
        qwxTextFile g;
        ASSERT_TRUE(g.Open(path));
        ASSERT_TRUE(g.Write());
    }
    qwxTextFile g;
    ASSERT_TRUE(g.Open(path));
    EXPECT_EQ(g.getFirstMatchingValue("name", ""), wxString(L"caf\u00e9"));
}

TEST_F(TextFile, AnsiFileTakingTextBeyondLatin1BecomesUtf8) {
    put("[s]\nname = caf\xE9\n");
    qwxTextFile f;
    ASSERT_TRUE(f.Open(path));
    // U+20AC has no single-byte form, so this write can't be saved as ANSI without losing the
    // character.
    ASSERT_TRUE(f.writeIniEntry("s", "euro", L"\u20ac", false));
    // The switch shows in the object as well, so later saves of it use UTF-8 too.
    EXPECT_EQ(f.m_encoding, QWX_TEXT_UTF8);
    // The whole file is converted, not just the new line: it gains the UTF-8 mark, and the old
    // byte E9 becomes C3 A9. Without that, the older name would turn into an invalid sequence on
    // the next read.
    EXPECT_EQ(onDisk(), encodeAs(QWX_TEXT_UTF8, L"[s]\neuro = \u20ac\nname = caf\u00e9\n"));
    qwxTextFile g;
    ASSERT_TRUE(g.Open(path));
    EXPECT_EQ(g.getFirstMatchingValue("euro", ""), wxString(L"\u20ac"));
    EXPECT_EQ(g.getFirstMatchingValue("name", ""), wxString(L"caf\u00e9"));
}

}  // namespace
