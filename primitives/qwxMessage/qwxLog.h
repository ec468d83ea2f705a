// Session log: one logging entry for the whole system, per-thread scope tracing,
// and the HTML log target "Session.htm".
#pragma once

#include <string>

#include <wx/log.h>
#include <wx/string.h>

// Type codes of log records; values below 20 are the toolkit's own levels.
enum {
    TKL_LOG_NOSOUND = 0x10000001,
    TKL_LOG_VERBOSE = 0x10000002,
    TKL_LOG_INFO = 0x10000004,
    TKL_LOG_STATUS = 0x10000008,
    TKL_LOG_WARNING = 0x10000010,
    TKL_LOG_ERROR = 0x10000020,
    TKL_LOG_BUG = 0x10000040,
    TKL_LOG_TEXTDUMP = 0x10010001,
    TKL_LOG_IMPLEMENT = 0x10010002
};

enum { tkl_szBufSize = 4096 };

void tklLogAllFields(const char* file, int line, int type, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void tklLogAllFieldFormat(const char* file, int line, int type);
bool IsTklLoggingEnabled();
bool isPBLogRunning();
void tklInitScopeThreadStruct();
int tklLogGetThreadScopeLevelIndex();
int tklLogGetScopeLevel(int slot, int delta);
int tklLogGetScopeColor(int slot);
const char* tklLogGetFilePart(const char* path);

// Logs with the caller's file and line.
#define TKLLOG(type, ...) tklLogAllFields(__FILE__, __LINE__, (type), __VA_ARGS__)

// Traces entering and leaving the enclosing scope.
class trelkScopeLog {
public:
    trelkScopeLog(const char* file, int line, const char* name);
    ~trelkScopeLog();
    trelkScopeLog(const trelkScopeLog&) = delete;
    trelkScopeLog& operator=(const trelkScopeLog&) = delete;

private:
    const char* m_name;
    const char* m_file;
    int m_line;
    int m_slot;
};

#define TKL_SCOPE_CAT2(a, b) a##b
#define TKL_SCOPE_CAT(a, b) TKL_SCOPE_CAT2(a, b)
#define TKL_SCOPE(name) trelkScopeLog TKL_SCOPE_CAT(tklScope_, __LINE__)(__FILE__, __LINE__, (name))

// The HTML log target.
class qwxPBlog : public wxLog {
public:
    qwxPBlog(const wxString& title, const wxString& fileName);
    ~qwxPBlog() override;

    const wxString& fileName() const { return m_fileName; }
    bool isOpen() const { return m_open; }

    // Writes one row (already formatted for system records, plain text for
    // toolkit messages of a level below 20).
    void DoLog(unsigned long level, const char* text, long time);

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override;

private:
    void writeRow(unsigned long level, const char* text, bool isRow);

    wxString m_fileName;
    std::string m_path;  // narrow copy, so rows are written without conversions
    bool m_open = false;
};

wxString logIntelProcessor();
class wxFile;
void qwxFWrite(wxFile& file, const wxString& text);
