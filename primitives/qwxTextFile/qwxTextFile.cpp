/*
 * Loads a settings file into the line list of wxTextBuffer, finds and edits key = value entries
 * there, and writes the list back as one block of bytes. OnReadContent picks the encoding from the
 * first four bytes, then sends blocks through Decoder, which makes characters, to LineSplitter,
 * which adds finished lines to the buffer. OnWrite encodes the lines again and hands the bytes to
 * qwxReplaceFile. m_encoding links the two directions, and m_unread makes OnWrite refuse to
 * replace a file whose content was not fully taken in. Edits change the lines in memory;
 * writeIniEntry also saves, unless saves are held.
 */
#include "qwxTextFile/qwxTextFile.h"

#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <string>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "qwxMessage/qwxLog.h"
#include "qwxStorage/qwxReplaceFile.h"
#include "qwxStorage/qwxRegularFile.h"

namespace {

constexpr uint32_t kReplacement = 0xFFFD;
// OnReadContent takes a read shorter than this as the end of the file.
constexpr size_t kBlock = 1024;
// Far above any settings or skin text; a larger file is refused rather than
// held in memory several times over.
constexpr wxFileOffset kLargestText = 16 * 1024 * 1024;

// UTF-8 copy for the "%s" log calls. The returned string lives until the end of the calling
// statement, so c_str() on it is good for that one call.
std::string narrow(const wxString& s) {
    const wxScopedCharBuffer b = s.utf8_str();
    return std::string(b.data(), b.length());
}

bool isBlank(wxUniChar c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

wxString trimmed(const wxString& s) {
    size_t first = 0;
    size_t last = s.length();
    while (first < last && isBlank(s[first])) ++first;
    while (last > first && isBlank(s[last - 1])) --last;
    // For text made of blanks alone, first has caught up with last and the result is empty.
    return s.Mid(first, last - first);
}

// key = value, split at the first "=", both sides trimmed and non-empty.
bool splitEntry(const wxString& line, wxString& key, wxString& value) {
    // "a = b=c" gives key "a" and value "b=c", while "a =" is no entry because its value is empty.
    // key and value may be overwritten even when the result is false, so callers with outputs to
    // protect pass locals.
    const size_t pos = line.find('=');
    if (pos == wxString::npos || pos == 0) return false;
    key = trimmed(line.Left(pos));
    value = trimmed(line.Mid(pos + 1));
    return !key.empty() && !value.empty();
}

bool looksLikeHeader(const wxString& line) {
    const wxString t = trimmed(line);
    return !t.empty() && t[0] == '[' && t.Last() == ']';
}

// Splits decoded characters into lines, keeping each line's ending.
class LineSplitter {
public:
    explicit LineSplitter(wxTextBuffer& buffer) : m_buffer(buffer) {}

    // A CR cannot be judged until the next character is known, so it is remembered in m_prevCR. CR
    // LF then ends one Dos line, whereas CR CR LF ends a Mac line followed by an empty Dos line.
    // Because the flag outlives the call, a pair cut by a block boundary is still seen as one
    // ending.
    void put(uint32_t c) {
        if (c == '\n') {
            emit(m_prevCR ? wxTextFileType_Dos : wxTextFileType_Unix);
            m_prevCR = false;
        } else if (c == '\r') {
            if (m_prevCR) emit(wxTextFileType_Mac);
            m_prevCR = true;
        } else {
            if (m_prevCR) emit(wxTextFileType_Mac);
            m_prevCR = false;
            m_pending += wxUniChar(c);
        }
    }

    // A CR at the very end still closes its line, so it survives a save.
    void finish() {
        // Text left over without an ending is stored as wxTextFileType_None, so that saving does
        // not add one. An empty remainder adds no line, so "a\n" is one line, not two.
        if (m_prevCR)
            emit(wxTextFileType_Mac);
        else if (!m_pending.empty())
            emit(wxTextFileType_None);
        m_prevCR = false;
    }

private:
    // The line moves into the buffer, so a long line is never held twice.
    void emit(wxTextFileType type) {
        m_buffer.AddLine(wxString(), type);
        // AddLine put an empty string at the end; the swap exchanges it with the collected text
        // and leaves m_pending empty for the next line.
        m_buffer.GetLine(m_buffer.GetLineCount() - 1).swap(m_pending);
        m_pending.clear();
    }

    wxTextBuffer& m_buffer;
    wxString m_pending;
    // The last character was a CR whose line has not been emitted yet.
    bool m_prevCR = false;
};

// Streaming decoder: sequences cut by a block boundary are carried over, and
// anything invalid becomes U+FFFD.
class Decoder {
public:
    // The code is fixed for the life of the decoder. Call feed for the blocks in file order, then
    // finish once, before LineSplitter::finish, so that a last replacement character still lands
    // in the last line.
    explicit Decoder(int code) : m_code(code) {}

    void feed(const unsigned char* p, size_t n, LineSplitter& out) {
        for (size_t i = 0; i < n; ++i) byte(p[i], out);
    }

    void finish(LineSplitter& out) {
        // The input ended inside a UTF-8 sequence, a code unit or a surrogate pair. The cut tail
        // becomes a single replacement character.
        if (m_need > 0 || m_unitBytes > 0 || m_high != 0) out.put(kReplacement);
        m_need = 0;
        m_unitBytes = 0;
        m_high = 0;
    }

private:
    void byte(unsigned char b, LineSplitter& out) {
        switch (m_code) {
            case QWX_TEXT_UTF8: utf8(b, out); break;
            case QWX_TEXT_UTF16BE:
            case QWX_TEXT_UTF16LE:
                // Bytes collect in m_unit until a whole code unit is there, which may take two
                // calls of feed. The count returns to zero before the unit is used, so the index
                // stays inside the array.
                m_unit[m_unitBytes++] = b;
                if (m_unitBytes == 2) {
                    m_unitBytes = 0;
                    const uint32_t u = m_code == QWX_TEXT_UTF16BE
                                           ? (uint32_t(m_unit[0]) << 8) | m_unit[1]
                                           : (uint32_t(m_unit[1]) << 8) | m_unit[0];
                    utf16(u, out);
                }
                break;
            case QWX_TEXT_UTF32BE:
            case QWX_TEXT_UTF32LE:
                m_unit[m_unitBytes++] = b;
                if (m_unitBytes == 4) {
                    m_unitBytes = 0;
                    const uint32_t u =
                        m_code == QWX_TEXT_UTF32BE
                            ? (uint32_t(m_unit[0]) << 24) | (uint32_t(m_unit[1]) << 16) |
                                  (uint32_t(m_unit[2]) << 8) | m_unit[3]
                            : (uint32_t(m_unit[3]) << 24) | (uint32_t(m_unit[2]) << 16) |
                                  (uint32_t(m_unit[1]) << 8) | m_unit[0];
                    // UTF-32 must hold plain code points: surrogate values and anything above
                    // 0x10FFFF are replaced.
                    const bool valid = u <= 0x10FFFF && (u < 0xD800 || u > 0xDFFF);
                    out.put(valid ? u : kReplacement);
                }
                break;
            // ANSI here is ISO 8859-1, where the byte value is the code point, so any byte
            // decodes.
            default: out.put(b); break;
        }
    }

    void utf8(unsigned char b, LineSplitter& out) {
        if (m_need > 0) {
            // m_lo and m_hi bound the next continuation byte. They are narrowed just for the
            // second byte of some sequences, so after one accepted byte the full range 0x80 to
            // 0xBF applies again. E2 82 AC runs m_cp through 0x02 and 0x82 to 0x20AC.
            if (b >= m_lo && b <= m_hi) {
                m_cp = (m_cp << 6) | (b & 0x3F);
                m_lo = 0x80;
                m_hi = 0xBF;
                if (--m_need == 0) out.put(m_cp);
                return;
            }
            // A broken sequence: replace it and look at this byte afresh.
            out.put(kReplacement);
            m_need = 0;
        }
        // A broken sequence may have left a narrowed range behind, so it is reset before this byte
        // is taken as a lead byte.
        m_lo = 0x80;
        m_hi = 0xBF;
        if (b < 0x80) {
            // ASCII is complete in one byte.
            out.put(b);
        } else if (b >= 0xC2 && b <= 0xDF) {
            // C0 and C1 are left out because they could only begin overlong forms; they fall
            // through to the replacement at the end.
            m_need = 1;
            m_cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            m_need = 2;
            m_cp = b & 0x0F;
            if (b == 0xE0) m_lo = 0xA0;  // overlong
            if (b == 0xED) m_hi = 0x9F;  // surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            m_need = 3;
            m_cp = b & 0x07;
            if (b == 0xF0) m_lo = 0x90;  // overlong
            if (b == 0xF4) m_hi = 0x8F;  // above U+10FFFF
        } else {
            out.put(kReplacement);
        }
    }

    void utf16(uint32_t u, LineSplitter& out) {
        // A high surrogate is waiting for its partner. D83D followed by DE00 gives 0x10000 + (0x3D
        // << 10) + 0x200 = 0x1F600.
        if (m_high != 0) {
            const uint32_t high = m_high;
            m_high = 0;
            if (u >= 0xDC00 && u <= 0xDFFF) {
                out.put(0x10000 + ((high - 0xD800) << 10) + (u - 0xDC00));
                return;
            }
            // The waiting high surrogate had no partner. It is replaced, and the current unit is
            // then handled by itself, so it may start a new pair.
            out.put(kReplacement);
        }
        if (u >= 0xD800 && u <= 0xDBFF)
            m_high = u;
        else if (u >= 0xDC00 && u <= 0xDFFF)
            out.put(kReplacement);
        else
            out.put(u);
    }

    int m_code;
    unsigned char m_unit[4] = {0, 0, 0, 0};
    int m_unitBytes = 0;
    // Zero means no high surrogate is waiting, which is unambiguous because such a unit is at
    // least 0xD800.
    uint32_t m_high = 0;
    // Continuation bytes still missing from the current UTF-8 sequence.
    int m_need = 0;
    uint32_t m_cp = 0;
    unsigned char m_lo = 0x80;
    unsigned char m_hi = 0xBF;
};

void encodeChar(uint32_t c, int code, std::string& out) {
    // Surrogates and out-of-range values have no valid encoding in the Unicode forms, so they are
    // replaced first and the cases below can rely on a proper code point.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    switch (code) {
        case QWX_TEXT_UTF16BE:
        case QWX_TEXT_UTF16LE: {
            uint16_t units[2];
            int n = 1;
            if (c >= 0x10000) {
                // For 0x1F600 the offset is 0xF600: its upper bits 0x3D give D83D and its lower
                // ten bits 0x200 give DE00, the reverse of Decoder::utf16.
                units[0] = uint16_t(0xD800 + ((c - 0x10000) >> 10));
                units[1] = uint16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
                n = 2;
            } else {
                units[0] = uint16_t(c);
            }
            for (int i = 0; i < n; ++i) {
                const char hi = char(units[i] >> 8), lo = char(units[i] & 0xFF);
                if (code == QWX_TEXT_UTF16BE) {
                    out += hi;
                    out += lo;
                } else {
                    out += lo;
                    out += hi;
                }
            }
            break;
        }
        case QWX_TEXT_UTF32BE:
            out += char(c >> 24);
            out += char((c >> 16) & 0xFF);
            out += char((c >> 8) & 0xFF);
            out += char(c & 0xFF);
            break;
        case QWX_TEXT_UTF32LE:
            out += char(c & 0xFF);
            out += char((c >> 8) & 0xFF);
            out += char((c >> 16) & 0xFF);
            out += char(c >> 24);
            break;
        case QWX_TEXT_UTF8:
            if (c < 0x80) {
                out += char(c);
            } else if (c < 0x800) {
                out += char(0xC0 | (c >> 6));
                out += char(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                // 0x20AC is split into 2, 0x02 and 0x2C, which gives E2 82 AC.
                out += char(0xE0 | (c >> 12));
                out += char(0x80 | ((c >> 6) & 0x3F));
                out += char(0x80 | (c & 0x3F));
            } else {
                out += char(0xF0 | (c >> 18));
                out += char(0x80 | ((c >> 12) & 0x3F));
                out += char(0x80 | ((c >> 6) & 0x3F));
                out += char(0x80 | (c & 0x3F));
            }
            break;
        default:  // Latin-1; callers make sure every character fits
            out += char(c & 0xFF);
            break;
    }
}

void encodeText(const wxString& s, int code, std::string& out) {
    for (wxString::const_iterator it = s.begin(); it != s.end(); ++it)
        encodeChar(static_cast<uint32_t>((*it).GetValue()), code, out);
}

bool fitsLatin1(const wxString& s) {
    for (wxString::const_iterator it = s.begin(); it != s.end(); ++it)
        if ((*it).GetValue() > 0xFF) return false;
    return true;
}

// The default covers wxTextFileType_None, so a last line read without an ending is written without
// one.
const char* endingOf(wxTextFileType type) {
    switch (type) {
        case wxTextFileType_Unix: return "\n";
        case wxTextFileType_Dos:
        case wxTextFileType_Os2: return "\r\n";
        case wxTextFileType_Mac: return "\r";
        default: return "";
    }
}

}  // namespace

qwxTextFile::~qwxTextFile() {
    if (m_file.IsOpened()) m_file.Close();
}

bool qwxTextFile::OnExists() const {
    return wxFileExists(m_strBufferName);
}

bool qwxTextFile::OnOpen(const wxString& name, wxTextBufferOpenMode mode) {
    if (m_file.IsOpened()) m_file.Close();
    // Reading opens the existing file. Any other mode asks for exclusive creation, so an existing
    // file is not truncated here; replacing content is the job of OnWrite.
    if (mode == ReadAccess) return qwxOpenRegular(m_file, name);
    // Never group- or world-writable.
    const bool created =
        qwxOpenRegular(m_file, name, wxFile::write_excl, wxS_IRUSR | wxS_IWUSR | wxS_IRGRP | wxS_IROTH);
    if (created) m_unread.clear();  // a new, empty file holds nothing to lose
    return created;
}

bool qwxTextFile::OnClose() {
    if (m_file.IsOpened()) return m_file.Close();
    return true;
}

// The converter is ignored because the encoding is detected from the file itself.
bool qwxTextFile::OnRead(const wxMBConv& /*conv*/) {
    return OnReadContent();
}

bool qwxTextFile::OnReadContent() {
    Clear();
    // Set before the first possible failure, so each early return below leaves the file marked as
    // not read. It is cleared after the last line has been stored.
    m_unread = m_strBufferName;  // until the whole file has been read
    if (!m_file.IsOpened()) return false;
    const wxFileOffset length = m_file.Length();
    if (length > kLargestText) {
        TKLLOG(TKL_LOG_ERROR, "%s is %lld bytes long; a settings file may have at most %lld. It is not read.",
               narrow(m_strBufferName).c_str(), (long long)length, (long long)kLargestText);
        return false;
    }

    // The array starts as zeros and a shorter file leaves the rest at zero, so the tests below can
    // look at four bytes whatever the length.
    unsigned char b[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        const ssize_t got = m_file.Read(&b[i], 1);
        if (got < 0) return false;
        if (got == 0) break;
    }
    TKLLOG(TKL_LOG_VERBOSE, "First 4 bytes in file: 0x%02x 0x%02x 0x%02x 0x%02x", b[0], b[1],
           b[2], b[3]);

    int code;
    int start;
    const char* message;
    // The UTF-32 marks are tested before the UTF-16 ones because FF FE 00 00 also begins with FF
    // FE.
    if (b[0] == 0x00 && b[1] == 0x00 && b[2] == 0xFE && b[3] == 0xFF) {
        code = QWX_TEXT_UTF32BE, start = 4, message = "File is aparently UTF32BE";
    } else if (b[0] == 0xFF && b[1] == 0xFE && b[2] == 0x00 && b[3] == 0x00) {
        code = QWX_TEXT_UTF32LE, start = 4, message = "File is aparently UTF32LE";
    } else if (b[0] == 0xFE && b[1] == 0xFF) {
        code = QWX_TEXT_UTF16BE, start = 2, message = "File is aparently UTF16BE";
    } else if (b[0] == 0xFF && b[1] == 0xFE) {
        code = QWX_TEXT_UTF16LE, start = 2, message = "File is aparently UTF16LE";
    } else if (b[0] == 0 && b[1] != 0 && b[2] == 0 && b[3] != 0) {
        code = QWX_TEXT_UTF16BE, start = 0, message = "File is aparently UTF16BE (no header!)";
    } else if (b[0] != 0 && b[1] == 0 && b[2] != 0 && b[3] == 0) {
        code = QWX_TEXT_UTF16LE, start = 0, message = "File is aparently UTF16LE (no header!)";
    } else if (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        code = QWX_TEXT_UTF8, start = 3, message = "File is aparently UTF8";
    } else {
        // Whatever matches nothing above is read byte by byte. UTF-8 without a mark lands here
        // too; its bytes become separate characters and return to the same bytes when saved as
        // ANSI.
        code = QWX_TEXT_ANSI, start = 0, message = "File is aparently ANSI";
    }
    TKLLOG(TKL_LOG_VERBOSE, "%s", message);
    m_encoding = code;

    // The probe moved the file position by up to four bytes. Go back to just after the mark, or to
    // the beginning if there is none, so that no text is lost and the mark does not become a
    // character.
    if (m_file.Seek(start) == wxInvalidOffset) return false;

    LineSplitter lines(*this);
    Decoder decoder(code);
    unsigned char block[kBlock];
    for (;;) {
        const ssize_t got = m_file.Read(block, kBlock);
        if (got < 0) {
            // Half a file must not be saved back over the whole one.
            Clear();
            return false;
        }
        decoder.feed(block, static_cast<size_t>(got), lines);
        // A short block, including one of zero bytes, ends the file.
        if (static_cast<size_t>(got) < kBlock) break;
    }
    decoder.finish(lines);
    lines.finish();
    m_unread.clear();
    return true;
}

bool qwxTextFile::OnWrite(wxTextFileType typeNew, const wxMBConv& /*conv*/) {
    wxString target = m_strBufferName;
    wxFileName fn(target);
    if (!fn.IsAbsolute()) {
        // A relative name is made absolute for the existence test and the replacement, while
        // m_strBufferName itself stays as it was given.
        fn.Normalize(wxPATH_NORM_ENV_VARS | wxPATH_NORM_DOTS | wxPATH_NORM_TILDE |
                     wxPATH_NORM_ABSOLUTE);
        target = fn.GetFullPath();
    }
    const bool existed = wxFileExists(target);
    // m_unread holds the name as it stood at the read, so it is compared with both the given and
    // the resolved name. If the file no longer exists there is nothing to protect, and the save
    // goes on.
    if (existed && !m_unread.empty() && (m_unread == m_strBufferName || m_unread == target)) {
        TKLLOG(TKL_LOG_ERROR, "%s could not be read whole; it is not saved over", narrow(target).c_str());
        return false;
    }

    if (target.empty()) {
        wxLogError(_("can't write buffer '%s' to disk."), m_strBufferName);
        return false;
    }

    const size_t count = GetLineCount();
    int code = m_encoding;
    // The code indexes the two mark tables below, so a value outside the enum must be replaced
    // first.
    if (code < QWX_TEXT_ANSI || code > QWX_TEXT_UTF32LE) code = QWX_TEXT_ANSI;
    if (code == QWX_TEXT_ANSI) {
        // A character outside Latin-1 cannot be written as ANSI; rather than lose
        // it, the file moves to UTF-8 with its mark, which reads back the same.
        for (size_t i = 0; i < count; ++i) {
            if (!fitsLatin1(GetLine(i))) {
                TKLLOG(TKL_LOG_VERBOSE, "Text does not fit ISO 8859-1, saving %s as UTF-8",
                       narrow(target).c_str());
                // m_encoding changes as well, so later saves of this object stay in UTF-8.
                code = m_encoding = QWX_TEXT_UTF8;
                break;
            }
        }
    }

    // Indexed by the QWX_TEXT codes, so the order must follow the enum. Sizes are kept apart
    // because the UTF-32 marks contain zero bytes, which would end a C string early. UTF-16 text
    // that was read without a mark gets one here.
    static const char* const marks[] = {"", "\xEF\xBB\xBF", "\xFE\xFF", "\xFF\xFE",
                                        "\x00\x00\xFE\xFF", "\xFF\xFE\x00\x00"};
    static const size_t markSizes[] = {0, 3, 2, 2, 4, 4};
    std::string bytes(marks[code], markSizes[code]);
    for (size_t i = 0; i < count; ++i) {
        encodeText(GetLine(i), code, bytes);
        // wxTextFileType_None as the argument means that every line keeps the ending stored with
        // it; another type is applied to all lines.
        const wxTextFileType type = typeNew == wxTextFileType_None ? GetLineType(i) : typeNew;
        // The ending goes through the same encoder as the text: LF is the two bytes 0A 00 in
        // UTF-16LE.
        for (const char* e = endingOf(type); *e; ++e) encodeChar(uint32_t(*e), code, bytes);
    }
    // The old file stays whole unless the new one was written completely.
    const void* parts[] = {bytes.data()};
    const size_t sizes[] = {bytes.size()};
    if (!qwxReplaceFile(target, parts, sizes, 1)) {
        wxLogError(_("can't write buffer '%s' to disk."), m_strBufferName);
        return false;
    }
    return true;
}

void qwxTextFile::insertNewLine(const wxString& text, size_t index) {
    // A last line read without an ending gets one, so the new line stays a line
    // of its own when the file is saved.
    const size_t count = GetLineCount();
    if (index == count && count > 0 && GetLineType(count - 1) == wxTextFileType_None) {
        // This must be a copy, since RemoveLine destroys the string that GetLine refers to.
        const wxString last = GetLine(count - 1);
        RemoveLine(count - 1);
        AddLine(last, wxTextFileType_Unix);
    }
    InsertLine(text, index, wxTextFileType_Unix);
}

bool qwxTextFile::isEntryWithKey(size_t line, const wxString& key) const {
    wxString k, v;
    // Keys compare case-sensitively, unlike section names. The stored key is trimmed, so an
    // argument with blanks around it matches nothing.
    return splitEntry(GetLine(line), k, v) && k == key;
}

bool qwxTextFile::extractValuePair(size_t line, wxString& key, wxString& value) const {
    if (line >= GetLineCount()) return false;
    wxString k, v;
    if (!splitEntry(GetLine(line), k, v)) return false;
    // Copied after the split has succeeded, so both outputs keep their old values on failure.
    key = k;
    value = v;
    return true;
}

int qwxTextFile::getLineIndexOfFirstMatchingValue(const wxString& key) const {
    const size_t count = GetLineCount();
    // The second condition keeps the index within what the int result can hold; -1 is reserved for
    // "not found".
    for (size_t i = 0; i < count && i <= size_t(INT_MAX); ++i)
        if (isEntryWithKey(i, key)) return static_cast<int>(i);
    return -1;
}

wxString qwxTextFile::getFirstMatchingValue(const wxString& key,
                                            const wxString& defaultValue) const {
    const int index = getLineIndexOfFirstMatchingValue(key);
    // A line such as "key =" does not count as an entry, so it leads to the default as well.
    if (index < 0) return defaultValue;
    wxString k, v;
    splitEntry(GetLine(size_t(index)), k, v);
    return v;
}

bool qwxTextFile::getFirstMatchingValue(const wxString& key, int& value) const {
    const int index = getLineIndexOfFirstMatchingValue(key);
    if (index < 0) return false;
    wxString k, v;
    splitEntry(GetLine(size_t(index)), k, v);

    // As "%d" reads it: leading blanks, an optional sign, then digits.
    size_t i = 0;
    const size_t n = v.length();
    while (i < n && isBlank(v[i])) ++i;
    bool negative = false;
    // The sign is consumed here, so "-" alone fails the digit test that follows. On any false
    // return the caller's value is untouched.
    if (i < n && (v[i] == '+' || v[i] == '-')) negative = v[i++] == '-';
    if (i >= n || v[i] < '0' || v[i] > '9') return false;
    long long number = 0;
    for (; i < n && v[i] >= '0' && v[i] <= '9'; ++i) {
        number = number * 10 + (v[i].GetValue() - '0');
        // The cap is one above INT_MAX so that a negated number can still reach INT_MIN.
        // "99999999999" ends as 2147483647 and "-99999999999" as -2147483648, and the next
        // multiplication by ten cannot overflow long long.
        if (number > (long long)INT_MAX + 1) number = (long long)INT_MAX + 1;  // saturate
    }
    if (negative) number = -number;
    if (number > INT_MAX) number = INT_MAX;
    value = static_cast<int>(number);
    return true;
}

bool qwxTextFile::updateLine(const wxString& key, const wxString& value) {
    const int index = getLineIndexOfFirstMatchingValue(key);
    if (index < 0) return false;
    // Removing first and inserting at the same index keeps the entry in its place. An unknown key
    // is not added. As with removeLine and appendIniEntry, the file changes at the next Write.
    RemoveLine(size_t(index));
    insertNewLine(wxString::Format("%s = %s", key, value), size_t(index));
    return true;
}

bool qwxTextFile::removeLine(const wxString& key) {
    const int index = getLineIndexOfFirstMatchingValue(key);
    if (index < 0) return false;
    RemoveLine(size_t(index));
    return true;
}

bool qwxTextFile::appendIniEntry(const wxString& key, const wxString& value) {
    // Lines are split at their first "=", so the key "a=b" would read back as "a". A value may
    // contain the character.
    if (key.find('=') != wxString::npos) {
        TKLLOG(TKL_LOG_BUG, "First string may not include a '=' character.");
        return false;
    }
    // The entry goes to the end of the file and so belongs to whatever section comes last.
    insertNewLine(key + " = " + value, GetLineCount());
    return true;
}

wxString qwxTextFile::getContent() const {
    wxString all;
    const size_t count = GetLineCount();
    for (size_t i = 0; i < count; ++i) {
        all += GetLine(i);
        // Lines are joined with LF whatever ending they carry, the last one included.
        all += '\n';
    }
    return all;
}

bool qwxTextFile::readIniEntry(const wxString& section, const wxString& key, wxString& value,
                               bool stripQuotes) const {
    const wxString header = "[" + section + "]";
    value.clear();

    const size_t count = GetLineCount();
    size_t found = count;
    // An empty section name searches the whole file and ignores headers. With a name, a later
    // header of the same name opens the section again; header names compare without regard to
    // case.
    bool inside = section.empty();
    for (size_t i = 0; i < count; ++i) {
        if (inside && isEntryWithKey(i, key)) {
            found = i;
            break;
        }
        if (section.empty()) continue;
        const wxString& line = GetLine(i);
        if (looksLikeHeader(line)) {
            if (line.IsSameAs(header, false)) {
                TKLLOG(TKL_LOG_VERBOSE, "Found our section %s", narrow(section).c_str());
                inside = true;
            } else {
                TKLLOG(TKL_LOG_VERBOSE, "Found other section %s", narrow(line).c_str());
                inside = false;
            }
        }
    }
    if (found == count) return false;

    wxString k, v;
    splitEntry(GetLine(found), k, v);
    if (stripQuotes) {
        v = trimmed(v);
        // One quote is taken from either end independently, so an unpaired quote goes too. The
        // second emptiness test matters for a value that is a single quote character.
        if (!v.empty() && v.Last() == '"') v.RemoveLast();
        if (!v.empty() && v[0] == '"') v.Remove(0, 1);
    }
    value = v;
    return true;
}

bool qwxTextFile::writeIniEntry(const wxString& section, const wxString& key,
                                const wxString& value, bool remove) {
    const wxString header = "[" + section + "]";
    const wxString newLine = wxString::Format("%s = %s", key, value);

    size_t from = 0;  // first line that may hold the older entry
    if (section.empty()) {
        if (!remove) {
            // Without a section the new entry becomes the very first line, where a lookup finds it
            // before any other entry with that key.
            insertNewLine(newLine, 0);
            from = 1;
        }
    } else {
        size_t at = GetLineCount();
        for (size_t i = 0; i < GetLineCount(); ++i) {
            if (GetLine(i).IsSameAs(header, false)) {
                TKLLOG(TKL_LOG_VERBOSE, "Found section %s", narrow(section).c_str());
                at = i;
                break;
            }
        }
        // at still has its starting value, so no header matched. Removal then has nothing to
        // delete but still follows the normal save path; otherwise the section is added at the end
        // of the file.
        if (at == GetLineCount()) {
            if (remove) return m_holdSaves || Write(wxTextFileType_None);
            TKLLOG(TKL_LOG_VERBOSE, "Inserting Section %s", narrow(header).c_str());
            insertNewLine(header, GetLineCount());
            at = GetLineCount() - 1;
        }
        from = at + 1;
        if (!remove) insertNewLine(newLine, from++);
    }

    // The older entry is looked for where readIniEntry would find it: inside
    // this section, not in the ones that follow.
    bool inside = true;
    for (size_t i = from; i < GetLineCount(); ++i) {
        if (inside && isEntryWithKey(i, key)) {
            RemoveLine(i);
            break;
        }
        if (section.empty()) continue;
        const wxString& line = GetLine(i);
        if (looksLikeHeader(line)) inside = line.IsSameAs(header, false);
    }
    return m_holdSaves || Write(wxTextFileType_None);
}

void qwxTextFile::startReplacing(const wxString& path, int encoding) {
    if (m_file.IsOpened()) m_file.Close();
    Clear();
    m_strBufferName = path;
    m_encoding = encoding;
    // The old content is meant to be dropped, so an earlier failed read of this path must not
    // block the coming Write.
    m_unread.clear();
}
