#include <cstdlib>

#include <wx/init.h>
#include <wx/log.h>

#include "StorageTestUtil.h"
#include "qwxFolders/qwxFolders.h"
#include "tests/support/TestMain.h"

namespace storagetest {
namespace {

std::vector<Record>& records() {
    static std::vector<Record> r;
    return r;
}

class CaptureLog : public wxLog {
protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override {
        records().push_back({level, msg.utf8_string()});
    }
};

}  // namespace

void installLogCapture() {
    delete wxLog::SetActiveTarget(new CaptureLog);
    wxLog::SetLogLevel(~0ul);
    wxLog::SetRepetitionCounting(false);
    wxLog::EnableLogging(true);
}

void clearLog() { records().clear(); }
std::vector<Record> logRecords() { return records(); }

}  // namespace storagetest

// Text fields carry non-ASCII text only under a UTF-8 locale; take it as every
// deliverable does at start-up.
VLX_TEST_SETUP_BEFORE_TOOLKIT(utf8Locale) {
    setenv("LC_ALL", "C.UTF-8", 0);
    qwxSetupProcessLocale();
}
VLX_TEST_SETUP(captureStorageLog) { storagetest::installLogCapture(); }
