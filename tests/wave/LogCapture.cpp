/*
 * Keeps the text of wxLog records in one process-wide list that the queries search by substring,
 * so capture must be installed before the code under test logs, and the list cleared between
 * checks.
 */
#include "LogCapture.h"

#include <wx/log.h>

namespace wavetest {
namespace {

std::vector<std::string>& rows() {
    static std::vector<std::string> r;
    return r;
}

class CaptureLog : public wxLog {
protected:
    void DoLogRecord(wxLogLevel, const wxString& msg, const wxLogRecordInfo&) override {
        rows().push_back(msg.utf8_string());
    }
};

std::string escape(const std::string& in) {
    std::string out;
    for (char c : in) {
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

}  // namespace

void installLogCapture() {
    // SetActiveTarget returns the previous target, which the caller then owns.
    delete wxLog::SetActiveTarget(new CaptureLog);
    wxLog::SetLogLevel(~0ul);
    // With counting on, wxLog folds identical consecutive records into one, which could leave
    // messageCount short.
    wxLog::SetRepetitionCounting(false);
    wxLog::EnableLogging(true);
}

void clearLog() { rows().clear(); }

bool logged(const std::string& text) {
    const std::string e = escape(text);
    for (const std::string& r : rows())
        if (r.find(e) != std::string::npos) return true;
    return false;
}

// The quotes get escaped too: Save is searched as &quot;Save&quot;, which a record quoting Save as
// does not contain.
bool messaged(const std::string& text) { return logged("\"" + text + "\""); }

int messageCount() {
    // qwxMessage logs each box as the quoted text inside the qwxMessage scope.
    int n = 0;
    for (const std::string& r : rows())
        if (r.find("Entering scope &quot;qwxMessage&quot;") != std::string::npos) ++n;
    return n;
}

}  // namespace wavetest
