// Helpers for the log tests: a session log in a temporary folder, and a parser for
// the rows it writes.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <wx/log.h>

#include "tests/support/TestSupport.h"
#include "qwxMessage/qwxLog.h"

namespace logtest {

// A session log installed as the active target for the life of the object; the
// destructor removes it (which writes the footer) and restores the toolkit's state.
class Session {
public:
    // Member order matters here: m_dir is built before m_path, which is derived from it, and the
    // log is created in the body once the path exists.
    explicit Session(const std::string& title = "viDorezoz")
        : m_path(m_dir.file("Session.htm")) {
        // Logging has to be on before the log is constructed, because a qwxPBlog built with
        // logging off does not open its file.
        wxLog::EnableLogging(true);
        m_log = new qwxPBlog(title, m_path);
        m_previous = wxLog::SetActiveTarget(m_log);
    }
    ~Session() { close(); }

    // Can be called early by a test and again by the destructor, since the null check makes the
    // second call do nothing. SetActiveTarget returns the target it replaces, which is m_log as
    // long as the test has not installed another one.
    void close() {
        if (!m_log) return;
        delete wxLog::SetActiveTarget(m_previous);
        m_log = nullptr;
        // Level and verbosity are process-wide, so they go back to fixed values here instead of
        // leaking into the next test.
        wxLog::SetLogLevel(wxLOG_Max);
        wxLog::SetVerbose(false);
    }

    qwxPBlog* log() const { return m_log; }
    const std::string& path() const { return m_path; }
    const std::string& dir() const { return m_dir.path(); }
    std::string text() const { return vlxtest::readText(m_path); }

private:
    // Declared first so that it is destroyed last, after the destructor body has closed the log
    // file inside it.
    vlxtest::TempDir m_dir;
    std::string m_path;
    qwxPBlog* m_log = nullptr;
    wxLog* m_previous = nullptr;
};

// One parsed table row, with fields in template order. Strings keep their HTML escapes, and thread
// and self hold the hex digits without the 0x.
struct Row {
    std::string whole;
    std::string tableColour, attr1, time, attr2, type;
    int width = 0;
    std::string slotColour;
    int slot = 0;
    std::string cellColour, file;
    int line = 0, depth = 0;
    std::string thread, self, message;
};

// Reads the row template piece by piece (std::regex recurses per character and
// overflows the stack on 20 kB messages).
class RowScanner {
public:
    RowScanner(const std::string& text, size_t pos) : m_text(text), m_pos(pos) {}
    // A mismatch leaves the position alone and makes the scanner fail for good, so callers can
    // chain calls and test ok() once at the end.
    bool literal(const char* lit) {
        const size_t n = std::strlen(lit);
        if (!m_ok || m_text.compare(m_pos, n, lit) != 0) return m_ok = false;
        m_pos += n;
        return true;
    }
    // Text up to (not including) the first of the stop characters.
    std::string until(const char* stops) {
        if (!m_ok) return "";
        const size_t end = m_text.find_first_of(stops, m_pos);
        if (end == std::string::npos) {
            m_ok = false;
            return "";
        }
        std::string out = m_text.substr(m_pos, end - m_pos);
        // The stop character is not consumed, so the next literal() has to begin with it.
        m_pos = end;
        return out;
    }
    int number(const char* stops) {
        const std::string t = until(stops);
        // The minus sign is accepted because a thread without a slot is written as -1. Empty text
        // counts as a failure.
        if (t.empty() || t.find_first_not_of("-0123456789") != std::string::npos) m_ok = false;
        return m_ok ? std::stoi(t) : 0;
    }
    bool ok() const { return m_ok; }
    size_t pos() const { return m_pos; }

private:
    // Held by reference, so the scanned text must outlive the scanner.
    const std::string& m_text;
    size_t m_pos;
    bool m_ok = true;
};

// Finds each row by its fixed opening and skips those that do not match the whole template. The
// outer table has border="1" and is therefore never taken for a row.
inline std::vector<Row> rows(const std::string& html) {
    static const char head[] =
        "<table border=\"0\" cellpadding=\"4\" cellspacing=\"0\" width = \"100%\" "
        "bordercolor=\"#ffffff\" bgcolor = \"#";
    std::vector<Row> out;
    for (size_t at = html.find(head); at != std::string::npos; at = html.find(head, at + 1)) {
        RowScanner sc(html, at);
        Row r;
        sc.literal(head);
        r.tableColour = sc.until("\"");
        sc.literal("\"><tr>\n<td width=\"160\" ");
        r.attr1 = sc.until(">");
        sc.literal(">");
        r.time = sc.until("<");
        sc.literal("</td><td width=\"70\" ");
        r.attr2 = sc.until(">");
        sc.literal(">");
        r.type = sc.until("<");
        sc.literal("</td><td width=\"");
        r.width = sc.number("\"");
        sc.literal("\" bgcolor=\"#");
        r.slotColour = sc.until("\"");
        sc.literal("\">");
        r.slot = sc.number("<");
        sc.literal("</td><td bgcolor=\"#");
        r.cellColour = sc.until("\"");
        sc.literal("\"><a title=\"");
        r.file = sc.until("(\"");
        // The template puts a blank before "(Line", so "test_log.cpp " becomes "test_log.cpp".
        if (r.file.size() > 0 && r.file.back() == ' ') r.file.pop_back();
        sc.literal("(Line ");
        r.line = sc.number(")");
        sc.literal(") {");
        r.depth = sc.number("}");
        sc.literal("} Thrd: 0x");
        r.thread = sc.until(" ");
        sc.literal(" PBLog this: 0x");
        r.self = sc.until("\"");
        sc.literal("\">");
        r.message = sc.until("<");
        sc.literal("</a></td>\n</tr></table>\n\n");
        if (!sc.ok()) continue;
        r.whole = html.substr(at, sc.pos() - at);
        out.push_back(r);
    }
    return out;
}

// Keeps the low 32 bits, padded to eight digits: 0x1234567890 gives "34567890".
inline std::string hex8(uint64_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(v & 0xffffffffu));
    return buf;
}

// Rows whose message is exactly the given text.
inline std::vector<Row> rowsWith(const std::string& html, const std::string& message) {
    std::vector<Row> out;
    for (const Row& r : rows(html))
        if (r.message == message) out.push_back(r);
    return out;
}

}  // namespace logtest
