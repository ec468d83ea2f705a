// Helpers for the log tests: a session log in a temporary folder, and a parser for
// the rows it writes.
#pragma once

#include <cstdint>
#include <regex>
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
    explicit Session(const std::string& title = "viDorezoz")
        : m_path(m_dir.file("Session.htm")) {
        wxLog::EnableLogging(true);
        // Created before it is installed, and the target it displaces is kept in m_previous so
        // that close() can put it back.
        m_log = new qwxPBlog(title, m_path);
        m_previous = wxLog::SetActiveTarget(m_log);
    }
    ~Session() { close(); }

    // Can be called early, when a test wants the footer in the file before reading it; the
    // destructor's later call then finds m_log null and returns.
    void close() {
        if (!m_log) return;
        // SetActiveTarget hands back the target being replaced, so this deletes the session log as
        // long as the test has not installed another target meanwhile.
        delete wxLog::SetActiveTarget(m_previous);
        m_log = nullptr;
        // Level and verbosity are global to the toolkit, so a test that changed them would
        // otherwise affect the tests after it.
        wxLog::SetLogLevel(wxLOG_Max);
        wxLog::SetVerbose(false);
    }

    qwxPBlog* log() const { return m_log; }
    const std::string& path() const { return m_path; }
    const std::string& dir() const { return m_dir.path(); }
    std::string text() const { return vlxtest::readText(m_path); }

private:
    // Must stay declared before m_path: members are initialised in declaration order, and the
    // constructor asks m_dir for the file's path.
    vlxtest::TempDir m_dir;
    std::string m_path;
    qwxPBlog* m_log = nullptr;
    wxLog* m_previous = nullptr;
};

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

// Picks out records that fit the pattern exactly, in file order. Anything else, such as a record
// with one changed attribute, is skipped without an error, so a format change shows up as missing
// rows.
inline std::vector<Row> rows(const std::string& html) {
    static const std::regex re(
        "<table border=\"0\" cellpadding=\"4\" cellspacing=\"0\" width = \"100%\" "
        "bordercolor=\"#ffffff\" bgcolor = \"#([0-9a-f]{6})\"><tr>\n"
        "<td width=\"160\" ([^>]*)>([^<]*)</td><td width=\"70\" ([^>]*)>([^<]*)</td>"
        "<td width=\"(-?[0-9]+)\" bgcolor=\"#([ 0-9a-f]+)\">(-?[0-9]+)</td>"
        "<td bgcolor=\"#([ 0-9a-f]+)\"><a title=\"([^\"]*) \\(Line (-?[0-9]+)\\) "
        "\\{(-?[0-9]+)\\} Thrd: 0x([0-9a-f]{8}) PBLog this: 0x([0-9a-f]{8})\">"
        "([^<]*)</a></td>\n</tr></table>\n\n");
    std::vector<Row> out;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), re); it != std::sregex_iterator();
         ++it) {
        const std::smatch& m = *it;
        Row r;
        r.whole = m.str(0);
        r.tableColour = m.str(1);
        r.attr1 = m.str(2);
        r.time = m.str(3);
        r.attr2 = m.str(4);
        r.type = m.str(5);
        r.width = std::stoi(m.str(6));
        r.slotColour = m.str(7);
        r.slot = std::stoi(m.str(8));
        r.cellColour = m.str(9);
        r.file = m.str(10);
        r.line = std::stoi(m.str(11));
        r.depth = std::stoi(m.str(12));
        r.thread = m.str(13);
        r.self = m.str(14);
        r.message = m.str(15);
        out.push_back(r);
    }
    return out;
}

// Keeps the low 32 bits and pads to eight digits, the form of Row::thread and Row::self:
// 0x123456789 gives "23456789" and 0x1f gives "0000001f".
inline std::string hex8(uint64_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(v & 0xffffffffu));
    return buf;
}

// Rows whose message is exactly the given text.
inline std::vector<Row> rowsWith(const std::string& html, const std::string& message) {
    // Messages are compared as they stand in the HTML, with no entities decoded, so the wanted
    // text must be given in its written form.
    std::vector<Row> out;
    for (const Row& r : rows(html))
        if (r.message == message) out.push_back(r);
    return out;
}

}  // namespace logtest
