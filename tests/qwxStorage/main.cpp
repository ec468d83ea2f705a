#include <cstdlib>

#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/log.h>

#include "StorageTestUtil.h"
#include "qwxFolders/qwxFolders.h"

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

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Text fields carry non-ASCII text only under a UTF-8 locale; take it as every
    // deliverable does at start-up.
    setenv("LC_ALL", "C.UTF-8", 0);
    qwxSetupProcessLocale();
    wxInitializer init;
    if (!init.IsOk()) return 1;
    storagetest::installLogCapture();
    return RUN_ALL_TESTS();
}
