/*
 * Keeps log records in memory and searches them by text. One path installs a target for the rest
 * of the program, whose records go into a shared list behind a mutex; the other is a recorder
 * object that holds its own list and hands the log back when it ends. Searches escape the wanted
 * text first, since the records hold escaped text.
 */
#include "LogCapture.h"

#include <mutex>
#include <vector>

#include <wx/log.h>

namespace vlxtest {
namespace {

std::mutex& rowsLock() {
    static std::mutex m;
    return m;
}

// Callers hold rowsLock() for as long as they use the list.
std::vector<std::string>& rows() {
    static std::vector<std::string> r;
    return r;
}

class CaptureLog : public wxLog {
protected:
    void DoLogRecord(wxLogLevel, const wxString& msg, const wxLogRecordInfo&) override {
        std::lock_guard<std::mutex> guard(rowsLock());
        rows().push_back(msg.utf8_string());
    }
};

}  // namespace

void installLogCapture() {
    // SetActiveTarget hands back the previous target, which then belongs to the caller, hence the
    // delete.
    delete wxLog::SetActiveTarget(new CaptureLog);
    wxLog::SetLogLevel(~0ul);
    // With repetition counting on, equal messages in a row would be folded into one summary and
    // the counts would come out too low.
    wxLog::SetRepetitionCounting(false);
    wxLog::EnableLogging(true);
}

void clearLog() {
    std::lock_guard<std::mutex> guard(rowsLock());
    rows().clear();
}

std::string htmlEscaped(const std::string& in) {
    std::string out;
    for (char c : in) {
        // One pass over the input keeps the added ampersands from being escaped again: a<b becomes
        // a&lt;b.
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

int loggedCount(const std::string& text) {
    const std::string e = htmlEscaped(text);
    std::lock_guard<std::mutex> guard(rowsLock());
    int n = 0;
    // Counts records, not occurrences: a record that holds the text twice adds one.
    for (const std::string& r : rows())
        if (r.find(e) != std::string::npos) ++n;
    return n;
}

bool logged(const std::string& text) { return loggedCount(text) > 0; }

// The quotes make the match cover the whole quoted text, so "Save" does not match a record holding
// "Save as".
bool messaged(const std::string& text) { return logged("\"" + text + "\""); }

int messageCount() { return loggedCount("Entering scope \"qwxMessage\""); }

LogRecorder::LogRecorder() {
    // The previous target is kept, not deleted, because the destructor puts it back. Nested
    // recorders must therefore end in reverse order.
    m_previous = wxLog::SetActiveTarget(this);
    wxLog::SetLogLevel(~0ul);
    wxLog::SetRepetitionCounting(false);
    m_wasEnabled = wxLog::EnableLogging(true);
}

LogRecorder::~LogRecorder() {
    wxLog::SetActiveTarget(m_previous);
    wxLog::EnableLogging(m_wasEnabled);
}

int LogRecorder::count(unsigned long level, const std::string& part) const {
    const std::string e = htmlEscaped(part);
    int n = 0;
    for (const Record& r : records)
        if (r.level == level && r.text.find(e) != std::string::npos) ++n;
    return n;
}

int LogRecorder::countAny(const std::string& part) const {
    const std::string e = htmlEscaped(part);
    int n = 0;
    for (const Record& r : records)
        if (r.text.find(e) != std::string::npos) ++n;
    return n;
}

void LogRecorder::DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) {
    records.push_back({level, msg.utf8_string()});
}

}  // namespace vlxtest
