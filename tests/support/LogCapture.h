// Collects the session log's records so tests can see what was logged and which
// message boxes were asked for (qwxMessage logs each box's text as a quoted Status
// record inside its "qwxMessage" scope). Records hold HTML-escaped text.
#pragma once

#include <string>
#include <vector>

#include <wx/log.h>

namespace vlxtest {

// While alive, the active log target: keeps every record with its type code.
class LogRecorder : public wxLog {
public:
    struct Record {
        unsigned long level;
        std::string text;
    };

    LogRecorder();
    ~LogRecorder() override;

    void clear() { records.clear(); }
    // Records of this type whose text holds `part` (compared in its escaped form).
    int count(unsigned long level, const std::string& part) const;
    int countAny(const std::string& part) const;
    // Each message box is logged inside a "qwxMessage" scope.
    int boxes() const { return countAny("Entering scope \"qwxMessage\""); }

    std::vector<Record> records;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override;

private:
    wxLog* m_previous = nullptr;
    bool m_wasEnabled = false;
};

void installLogCapture();
void clearLog();
std::string htmlEscaped(const std::string& text);
// Records that hold the text, compared in its escaped log form.
int loggedCount(const std::string& text);
bool logged(const std::string& text);
// Boxes asked for since the last clearLog, and whether one had exactly this text.
int messageCount();
bool messaged(const std::string& text);

}  // namespace vlxtest
