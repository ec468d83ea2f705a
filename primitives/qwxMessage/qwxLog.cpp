// Session log: the one logging entry, per-thread scope depths and the HTML target.
#include "qwxMessage/qwxLog.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <wx/file.h>
#include <wx/filename.h>
#include <wx/longlong.h>
#include <wx/thread.h>
#include <wx/utils.h>
#include <wx/version.h>

namespace {

// Never destroyed: a log target may be deleted, and log, during static destruction.
std::recursive_mutex& csProtectLog() {
    // Recursive because the logging calls nest: tklLogAllFields holds it while
    // tklLogAllFieldFormat and writeRow take it again.
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}

// A depth of -1 marks a free slot, and threadId and colour mean something only once it is claimed.
// The depth is atomic because tklLogGetScopeLevel changes it without the lock.
struct ThreadSlot {
    wxThreadIdType threadId;
    std::atomic<int> depth;
    int colour;
};

enum { kSlotCount = 8, kNoSlotColour = 0xdeffde, kFilePartMax = 255 };

ThreadSlot threadScopeLevel[kSlotCount];
// Static storage starts with depth 0, which would read as claimed, so tklInitScopeThreadStruct has
// to write -1 everywhere before the first search.
std::atomic<bool> threadScopeLevel_init{false};

// Unresolved until the thread first asks; slots are never freed, so the answer holds.
thread_local int t_slot = -2;

// This and the three buffers below are shared by all threads. Hold csProtectLog from filling
// tkl_szBuf until the finished row in tkl_szBuf2 has been handed on.
char tkl_szBuf[tkl_szBufSize];
// Room for the template, an escaped file part and an escaped 4095-byte message.
enum { kRowBufSize = 1024 + 6 * kFilePartMax + 6 * tkl_szBufSize };
char tkl_szBuf2[kRowBufSize];
// Six bytes per input byte, the length of "&quot;", the longest entity.
char tkl_escBuf[6 * tkl_szBufSize];
char tkl_escFile[6 * kFilePartMax + 1];

bool WHITE_BACKGROUND = true;
std::atomic<bool> g_bPBLogIsRunning{false};

// A private generator, so the colours stay the same every run without touching
// the process-wide rand() sequence.
unsigned slotRand(unsigned& state) {
    // Unsigned arithmetic wraps by definition, so the sequence is the same on each run; the result
    // lies in 0 to 32767.
    state = state * 1103515245u + 12345u;
    return (state / 65536u) % 32768u;
}

// Each channel falls in 150 to 249, which keeps the colours pale. Slot 1 draws 16838, 5758 and
// 10113, giving 188, 208 and 163, or 0xbcd0a3.
int slotColour(int slot) {
    unsigned state = static_cast<unsigned>(slot);
    const unsigned r = 150 + slotRand(state) % 100;
    const unsigned g = 150 + slotRand(state) % 100;
    const unsigned b = 150 + slotRand(state) % 100;
    return static_cast<int>(65536 * r + 256 * g + b);
}

unsigned currentThreadId32() {
    return static_cast<unsigned>(static_cast<uint64_t>(wxThread::GetCurrentId()) & 0xffffffffu);
}

// The entity that stands for c on the page, or null: & < > " are escaped so that
// paths and names in messages cannot break it.
const char* htmlEntity(char c) {
    switch (c) {
        case '&': return "&amp;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '"': return "&quot;";
        default: return nullptr;
    }
}

// Into a fixed buffer, truncated before an entity that would not fit.
void htmlEscape(const char* in, char* out, size_t outSize) {
    size_t o = 0;
    for (const char* p = in; *p; ++p) {
        const char* rep = htmlEntity(*p);
        const size_t n = rep ? std::strlen(rep) : 1;
        // Using >= keeps a byte for the terminator. With outSize 6, "a&" yields "a", since 1 + 5
        // already reaches 6. outSize must be at least 1.
        if (o + n >= outSize) break;
        if (rep)
            std::memcpy(out + o, rep, n);
        else
            out[o] = *p;
        o += n;
    }
    out[o] = 0;
}

std::string htmlEscape(const std::string& in) {
    std::string out;
    for (char c : in) {
        if (const char* rep = htmlEntity(c))
            out += rep;
        else
            out += c;
    }
    return out;
}

struct TypeInfo {
    const char* name;
    int colour;  // -1: no row
    bool white;
};

// Codes 1 to 7 are the toolkit's own levels. A code not listed still gets a row, labelled "Eh?",
// while a colour of -1 suppresses the row.
TypeInfo typeInfo(unsigned type) {
    switch (type) {
        case TKL_LOG_NOSOUND: return {"Nosound", -1, false};
        case TKL_LOG_VERBOSE: return {"verbose", 0xffffff, false};
        case TKL_LOG_INFO: return {"Info", 0xfafffa, false};
        case TKL_LOG_STATUS: return {"Status", 0xeeeeff, false};
        case TKL_LOG_WARNING: return {"Warning", 0xffeeee, false};
        case TKL_LOG_ERROR: return {"Error", 0xffaaaa, false};
        case TKL_LOG_BUG: return {"BUG", 0xaa1111, true};
        case TKL_LOG_TEXTDUMP: return {"Text dump", 0x0055aa, true};
        case TKL_LOG_IMPLEMENT: return {"IMPLEMENT!", 0xaa1111, true};
        case 1: return {"wxError", 0xaa7777, true};
        case 2: return {"wxWarning", 0xaa7777, true};
        case 3: return {"wxMessage", 0xaa7777, true};
        case 4: return {"wxStatus", 0xaa7777, true};
        case 5: return {"wxInfo", 0xaa7777, true};
        case 6: return {"wxDebug", 0x555555, true};
        case 7: return {"wxTrace", 0xaa7777, true};
        default: return {"Eh?", 0xffffff, false};
    }
}

// write may take just part of the data or be interrupted by a signal, so it loops until everything
// is out. On false, part of the data may already be in the file.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Plain POSIX calls: the toolkit's file class reports its failures through the
// active log target, which is this log.
int openForAppend(const char* path) {
    // O_APPEND puts each write at the current end of the file, and O_CLOEXEC keeps the descriptor
    // out of programs the process starts.
    return ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
}

// The buffer is held in a local so its bytes stay valid while they are copied.
std::string narrow(const wxString& s) {
    const wxScopedCharBuffer b = s.utf8_str();
    return std::string(b.data(), b.length());
}

}  // namespace

bool IsTklLoggingEnabled() {
    return wxLog::IsEnabled() && wxLog::GetActiveTarget() != nullptr;
}

bool isPBLogRunning() {
    return g_bPBLogIsRunning.load();
}

void tklInitScopeThreadStruct() {
    if (threadScopeLevel_init.load()) return;
    std::lock_guard<std::recursive_mutex> guard(csProtectLog());
    // Tested again under the lock, since another thread may have finished the set-up while this
    // one waited. The flag is stored last, so a thread that sees it true also sees the filled
    // slots.
    if (threadScopeLevel_init.load()) return;
    for (ThreadSlot& s : threadScopeLevel) {
        s.threadId = 0;
        s.depth.store(-1);
        s.colour = 0;
    }
    threadScopeLevel_init.store(true);
}

// Returns the calling thread's slot, claiming a free one on first use, or -1 when all eight are
// taken. Either answer is cached in t_slot, so a thread that found no slot does not search again.
int tklLogGetThreadScopeLevelIndex() {
    if (t_slot != -2) return t_slot;
    std::lock_guard<std::recursive_mutex> guard(csProtectLog());
    tklInitScopeThreadStruct();
    const wxThreadIdType self = wxThread::GetCurrentId();
    int found = -1;
    for (int i = 0; i < kSlotCount; ++i) {
        // Slots outlive their threads, so a new thread that is given an ended thread's id takes
        // over its slot, colour and depth.
        if (threadScopeLevel[i].depth.load() != -1 && threadScopeLevel[i].threadId == self) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        for (int i = 0; i < kSlotCount; ++i) {
            if (threadScopeLevel[i].depth.load() == -1) {
                threadScopeLevel[i].threadId = self;
                threadScopeLevel[i].colour = i == 0 ? -1 : slotColour(i);
                // This store is what marks the slot as taken.
                threadScopeLevel[i].depth.store(0);
                found = i;
                break;
            }
        }
    }
    t_slot = found;
    return found;
}

int tklLogGetScopeLevel(int slot, int delta) {
    if (slot < 0 || slot >= kSlotCount) return 0;
    // fetch_add returns the old value, so delta is added again to return the new depth: from 2, a
    // delta of -1 returns 1. A delta of 0 just reads.
    return threadScopeLevel[slot].depth.fetch_add(delta) + delta;
}

int tklLogGetScopeColor(int slot) {
    if (slot < 0 || slot >= kSlotCount) return kNoSlotColour;
    return threadScopeLevel[slot].colour;
}

// Returns a pointer into path, so the result lives as long as the argument. "src/a.cpp" gives
// "a.cpp". Index 0 is not examined, so "/x" comes back whole.
const char* tklLogGetFilePart(const char* path) {
    if (!path) return "";
    const size_t len = std::strlen(path);
    for (size_t i = len; i-- > 1;) {
        if (path[i] == '/' || path[i] == '\\') return path + i + 1;
    }
    return path;
}

// Turns the message in tkl_szBuf into one HTML row in tkl_szBuf2. The caller must already hold the
// lock, or another thread could replace either buffer between the steps.
void tklLogAllFieldFormat(const char* file, int line, int type) {
    std::lock_guard<std::recursive_mutex> guard(csProtectLog());
    tklInitScopeThreadStruct();
    // Cleared before the early return below, because callers take an empty buffer to mean that
    // there is no row.
    tkl_szBuf2[0] = 0;

    const int slot = tklLogGetThreadScopeLevelIndex();
    const int depth = tklLogGetScopeLevel(slot, 0);
    const int colour = tklLogGetScopeColor(slot);

    const TypeInfo info = typeInfo(static_cast<unsigned>(type));
    if (info.colour < 0) return;
    const char* attr = info.white ? " class=\"small_white\"" : "";

    // Rows alternate between white and light grey. A text dump is white and resets the switch, so
    // the next ordinary row is grey.
    int cellColour;
    if (static_cast<unsigned>(type) == TKL_LOG_TEXTDUMP) {
        cellColour = 0xffffff;
        WHITE_BACKGROUND = false;
    } else {
        cellColour = WHITE_BACKGROUND ? 0xffffff : 0xeeeeee;
        WHITE_BACKGROUND = !WHITE_BACKGROUND;
    }

    char timeText[32] = {0};
    const time_t now = time(nullptr);
    if (ctime_r(&now, timeText)) {
        // ctime_r ends its text with a newline, which is cut off here.
        char* lf = std::strchr(timeText, '\n');
        if (lf) *lf = 0;
    }

    char filePart[kFilePartMax + 1];
    // Cutting the name to 255 bytes first means its escaped form always fits tkl_escFile.
    std::snprintf(filePart, sizeof filePart, "%s", tklLogGetFilePart(file));
    htmlEscape(filePart, tkl_escFile, sizeof tkl_escFile);
    htmlEscape(tkl_szBuf, tkl_escBuf, sizeof tkl_escBuf);

    // The colour cell shows the scope depth as an indent: depth 0 is 1 pixel wide, depth 3 is 61.
    // THIS_OF_PBLOG is a marker that writeRow replaces with the address of the log target.
    std::snprintf(tkl_szBuf2, sizeof tkl_szBuf2,
                  "<table border=\"0\" cellpadding=\"4\" cellspacing=\"0\" width = \"100%%\" "
                  "bordercolor=\"#ffffff\" bgcolor = \"#%06x\"><tr>\n"
                  "<td width=\"160\" %s>%s</td><td width=\"70\" %s>%s</td>"
                  "<td width=\"%d\" bgcolor=\"#%6x\">%d</td><td bgcolor=\"#%6x\">"
                  "<a title=\"%s (Line %d) {%d} Thrd: 0x%08x THIS_OF_PBLOG\">%s</a></td>\n"
                  "</tr></table>\n\n",
                  static_cast<unsigned>(info.colour), attr, timeText, attr, info.name,
                  20 * depth + 1, static_cast<unsigned>(colour), slot,
                  static_cast<unsigned>(cellColour), tkl_escFile, line, depth,
                  currentThreadId32(), tkl_escBuf);
}

void tklLogAllFields(const char* file, int line, int type, const char* format, ...) {
    if (!IsTklLoggingEnabled()) return;
    std::lock_guard<std::recursive_mutex> guard(csProtectLog());

    tkl_szBuf[0] = 0;
    va_list args;
    va_start(args, format);
    const int n = format ? std::vsnprintf(tkl_szBuf, tkl_szBufSize, format, args) : 0;
    va_end(args);
    // Negative means that formatting failed. A message that is too long gives a positive count and
    // is merely cut to 4095 bytes.
    if (n < 0) {
        if (tkl_szBuf[0] == 0) {
            std::snprintf(tkl_szBuf, tkl_szBufSize, "%s",
                          "This is not a log message -- You see this message because "
                          "'wxVsnprintf' failed.");
            type = TKL_LOG_ERROR;
        }
    }
    tkl_szBuf[tkl_szBufSize - 1] = 0;

    tklLogAllFieldFormat(file, line, type);
    if (tkl_szBuf2[0] == 0) return;

    const wxLogLevel level = static_cast<unsigned>(type);
    // The system's type codes start at 0x10000001, so they pass this test only when the level
    // limit is that high; the qwxPBlog constructor raises it to the maximum.
    if (!wxLog::IsEnabled() || level > wxLog::GetLogLevel()) return;
    wxLog* target = wxLog::GetActiveTarget();
    if (!target) return;
    // The row is finished HTML, so it goes straight to DoLog; by way of DoLogRecord it would be
    // escaped and wrapped in a second row. Other targets receive it through the toolkit's usual
    // entry.
    if (qwxPBlog* pb = dynamic_cast<qwxPBlog*>(target)) {
        pb->DoLog(level, tkl_szBuf2, static_cast<long>(time(nullptr)));
    } else {
        wxLog::OnLog(level, wxString::FromUTF8(tkl_szBuf2), time(nullptr));
    }
}

// The depth rises before the entry row and falls after the leaving row, so both carry the same
// indent. The name and file pointers are kept, not copied, so their strings must outlive the
// scope.
trelkScopeLog::trelkScopeLog(const char* file, int line, const char* name)
    : m_name(name), m_file(file), m_line(line), m_slot(-1) {
    tklInitScopeThreadStruct();
    m_slot = tklLogGetThreadScopeLevelIndex();
    tklLogGetScopeLevel(m_slot, 1);
    if (m_name)
        tklLogAllFields(m_file, m_line, TKL_LOG_VERBOSE, "-> Entering scope \"%s\"", m_name);
    else
        tklLogAllFields(m_file, m_line, TKL_LOG_VERBOSE, "-> Entering scope");
}

trelkScopeLog::~trelkScopeLog() {
    if (m_name)
        tklLogAllFields(m_file, m_line, TKL_LOG_VERBOSE, "<- Leaving scope \"%s\"", m_name);
    else
        tklLogAllFields(m_file, m_line, TKL_LOG_VERBOSE, "<- Leaving scope");
    // Uses the slot stored at construction, so the depth is lowered where it was raised; with slot
    // -1 both changes do nothing.
    tklLogGetScopeLevel(m_slot, -1);
}

wxString logIntelProcessor() {
#if defined(__i386__) || defined(__x86_64__)
    __builtin_cpu_init();
    // Tests run from the newest feature to the oldest, because a processor with SSE3 would also
    // match the checks further down.
    if (__builtin_cpu_supports("sse3")) return "pentium_4_sse3";
    // Pentium M and Pentium 4 share the SSE2 feature set; the first in order wins.
    if (__builtin_cpu_supports("sse2")) return "pentium_m";
    if (__builtin_cpu_supports("sse")) return "pentium_iii";
    const bool mmx = __builtin_cpu_supports("mmx");
    const bool cmov = __builtin_cpu_supports("cmov");
    // The pair is tested before either feature alone, otherwise a processor with both would be
    // reported as "pentium_MMX".
    if (mmx && cmov) return "pentium_ii";
    if (mmx) return "pentium_MMX";
    if (cmov) return "pentium_pro";
    return "pentium";
#else
    return "generic";
#endif
}

void qwxFWrite(wxFile& file, const wxString& text) {
    const wxScopedCharBuffer b = text.utf8_str();
    if (b.length() > 0) file.Write(b.data(), b.length());
}

// Starts a fresh session page: resolves the name, deletes the old file, writes the page head and
// closes the file again. Rows and the footer reopen it for appending, so no descriptor is held
// between messages.
qwxPBlog::qwxPBlog(const wxString& title, const wxString& fileName) {
    // Set before the file is tried, so isPBLogRunning says that a target was constructed; isOpen
    // tells whether its file could be opened.
    g_bPBLogIsRunning.store(true);

    // Environment variables are not expanded: the name is already a complete path,
    // and a '$' in a folder name must not redirect the file this constructor deletes.
    wxFileName fn(fileName);
    fn.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE |
                 wxPATH_NORM_LONG | wxPATH_NORM_SHORTCUT);
    m_fileName = fn.GetFullPath();
    m_path = static_cast<const char*>(m_fileName.fn_str());
    ::unlink(m_path.c_str());

    // Tested after the deletion, so a run with logging switched off leaves no page from an earlier
    // session.
    if (!IsTklLoggingEnabled()) {
        m_open = false;
        return;
    }
    const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        m_open = false;
        return;
    }
    m_open = true;
    // Lifts the limit that tklLogAllFields compares with; the toolkit's levels are small numbers,
    // far below the system's type codes.
    wxLog::SetLogLevel(std::numeric_limits<wxLogLevel>::max());

    int major = 0, minor = 0;
    const wxOperatingSystemId os = wxGetOsVersion(&major, &minor);
    char line[512];
    std::string h;
    h += "<html>\n";
    h += "<head>\n";
    h += "<title>" + htmlEscape(narrow(title)) + " session log</title>\n";
    h += "<style type=\"text/css\">";
    h += "td { font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 7pt }\n";
    h += "pre { font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 7pt }\n";
    h += ".small_white { font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 7pt; "
         "color: #ffffff }\n";
    h += ".small_black { font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 7pt; "
         "color: #000000 }\n";
    h += "</style>\n";
    h += "</head>\n";
    h += "<body>\n";
    std::snprintf(line, sizeof line, "Sizeof wxLongLong = %d<br>", int(sizeof(wxLongLong)));
    h += line;
    std::snprintf(line, sizeof line, "Sizeof wxLongLong_t = %d<br>", int(sizeof(wxLongLong_t)));
    h += line;
    h += "wxLongLongFmtSpec in = " + narrow(wxLongLongFmtSpec) + "<br>";
    std::snprintf(line, sizeof line, "Sizeof long = %d<br>", int(sizeof(long)));
    h += line;
    std::snprintf(line, sizeof line, "Sizeof wxChar = %d<br>", int(sizeof(wxChar)));
    h += line;
    std::snprintf(line, sizeof line, "Sizeof wchar_t = %d<br>", int(sizeof(wchar_t)));
    h += line;
    h += "Architecture is Little Endian.<br>";
    h += "Os is: " + htmlEscape(narrow(wxGetOsDescription())) + "<br>";
    std::snprintf(line, sizeof line, "Platform is: #%d (%x.%x)<br>", int(os), unsigned(major),
                  unsigned(minor));
    h += line;
    h += narrow(wxVERSION_STRING);
    h += "<br>";
    h += "Processor: " + narrow(logIntelProcessor());
    h += "<br>";
    h += "<br>";
    h += "<table border=\"1\" style=\"border-collapse: collapse\" cellpadding=\"0\" "
         "cellspacing=\"0\" bordercolor=\"#111111\" width=\"1150\">";
    // This cell and its table stay open: the rows are written inside them and the destructor's
    // footer closes them.
    h += "<tr><td>";
    writeAll(fd, h.data(), h.size());
    // Without this the toolkit drops its wxLogVerbose messages.
    wxLog::SetVerbose(true);
    ::close(fd);
}

qwxPBlog::~qwxPBlog() {
    // Only the switch: this target is being replaced, and asking the toolkit for
    // the active one now would make it create a new default target during shutdown.
    if (!wxLog::IsEnabled()) return;
    // Keeps the footer from landing in the middle of a row that another thread is writing.
    std::lock_guard<std::recursive_mutex> guard(csProtectLog());
    const int fd = openForAppend(m_path.c_str());
    if (fd < 0) {
        m_open = false;
        return;
    }
    static const char footer[] =
        "</td></tr></table>"
        "<br>The log file was closed properly because this very line was written in the "
        "destructor.<br><br>"
        "</body>\n"
        "</html>\n";
    // The size less one leaves out the string's terminator.
    writeAll(fd, footer, sizeof footer - 1);
    ::close(fd);
}

void qwxPBlog::DoLog(unsigned long level, const char* text, long /*time*/) {
    // Levels below 20 belong to the toolkit and bring plain text; from 20 up the text is a
    // finished row from tklLogAllFieldFormat.
    writeRow(level, text, level >= 20);
}

// Appends one row. Plain text is first formatted through the shared buffers, which is why the lock
// is taken before anything else.
void qwxPBlog::writeRow(unsigned long level, const char* text, bool isRow) {
    std::lock_guard<std::recursive_mutex> guard(csProtectLog());
    if (!text) return;
    if (!isRow) {
        // Overwrites tkl_szBuf, so plain text passed in must not itself lie in that buffer.
        std::snprintf(tkl_szBuf, tkl_szBufSize, "%s", text);
        tklLogAllFieldFormat("Unknown", 0, static_cast<int>(level));
        text = tkl_szBuf2;
    }
    // Empty when the type gets no row, as with TKL_LOG_NOSOUND.
    if (!*text) return;

    const int fd = openForAppend(m_path.c_str());
    if (fd < 0) return;
    static const char marker[] = "THIS_OF_PBLOG";
    char self[32];
    const int selfLen = std::snprintf(self, sizeof self, "PBLog this: 0x%08x",
                                      static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
    const char* p = text;
    // Writes the text between markers and puts this target's address in place of each one. "a
    // THIS_OF_PBLOG b" goes out as "a ", the address text and " b"; the remainder after the last
    // marker follows the loop.
    for (const char* hit; (hit = std::strstr(p, marker)) != nullptr; p = hit + sizeof marker - 1) {
        writeAll(fd, p, static_cast<size_t>(hit - p));
        writeAll(fd, self, static_cast<size_t>(selfLen));
    }
    writeAll(fd, p, std::strlen(p));
    ::close(fd);
}

// Overridden at the record level, so the toolkit's messages arrive here before it adds its own
// prefix or time stamp.
void qwxPBlog::DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& /*info*/) {
    // Whatever its level, a toolkit message is plain text and gets a row of its own.
    writeRow(level, narrow(msg).c_str(), false);
}
