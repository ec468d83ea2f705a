// Session log: header, rows, scopes and threads, escaping, toolkit messages.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <wx/init.h>
#include <wx/thread.h>
#include <wx/version.h>

#include "LogTestUtil.h"

using logtest::Row;
using logtest::Session;

namespace {

// Closes the cell and table that the header opened, then the page itself.
const std::string kFooter =
    "</td></tr></table><br>The log file was closed properly because this very line was "
    "written in the destructor.<br><br></body>\n</html>\n";

// The log prints 32 bits of its own address, so a 64-bit pointer is cut the same way before
// comparing.
std::string selfHex(const qwxPBlog* log) {
    return logtest::hex8(reinterpret_cast<uintptr_t>(log));
}

// Gives the id of the calling thread, so it has to run on the thread whose rows are being checked.
std::string threadHex() {
    return logtest::hex8(static_cast<uint64_t>(wxThread::GetCurrentId()));
}

}  // namespace

TEST(SessionLog, HeaderFooterAndFile) {
    vlxtest::TempDir dir;
    const std::string path = dir.file("Session.htm");
    // Old content in the file shows later whether opening the log truncates it or appends to it.
    ASSERT_TRUE(vlxtest::writeText(path, "left over from the last run"));
    {
        wxLog::EnableLogging(true);
        // The title carries markup to test escaping, and the path has "." and ".." parts that
        // fileName() must resolve to the plain path. The folder "sub" does not exist, so this has
        // to work on the text of the path.
        qwxPBlog* log = new qwxPBlog("a<b>&\"c\"", dir.path() + "/./sub/../Session.htm");
        EXPECT_TRUE(isPBLogRunning());
        EXPECT_TRUE(log->isOpen());
        EXPECT_EQ(std::string(log->fileName().utf8_str()), path);
        wxLog* old = wxLog::SetActiveTarget(log);
        TKLLOG(TKL_LOG_STATUS, "one row");
        // Read while the log is still open: the row must already be on disk, and the footer must
        // not be.
        const std::string before = vlxtest::readText(path);
        EXPECT_EQ(before.find("</html>"), std::string::npos) << "footer before the destructor";
        EXPECT_EQ(logtest::rowsWith(before, "one row").size(), 1u) << "row on disk at once";
        // SetActiveTarget hands back the log, and deleting it runs the destructor that writes the
        // footer checked below.
        delete wxLog::SetActiveTarget(old);
        wxLog::SetLogLevel(wxLOG_Max);
    }
    const std::string html = vlxtest::readText(path);
    EXPECT_EQ(html.find("left over"), std::string::npos);

    const std::string head =
        "<html>\n<head>\n<title>a&lt;b&gt;&amp;&quot;c&quot; session log</title>\n"
        "<style type=\"text/css\">"
        "td { font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 7pt }\n"
        "pre { font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 7pt }\n"
        ".small_white { font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 7pt; "
        "color: #ffffff }\n"
        ".small_black { font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 7pt; "
        "color: #000000 }\n"
        "</style>\n</head>\n<body>\n"
        "Sizeof wxLongLong = 8<br>Sizeof wxLongLong_t = 8<br>wxLongLongFmtSpec in = ";
    EXPECT_EQ(html.substr(0, head.size()), head);
    // These values pin the test to a little-endian platform with an 8-byte long and a 4-byte
    // wchar_t, such as 64-bit Linux.
    for (const char* item : {"<br>Sizeof long = 8<br>", "Sizeof wchar_t = 4<br>",
                             "Architecture is Little Endian.<br>Os is: ", "<br>Platform is: #"})
        EXPECT_NE(html.find(item), std::string::npos) << item;

    const std::string version = std::string(wxString(wxVERSION_STRING).utf8_str()) + "<br>Processor: ";
    const size_t v = html.find(version);
    ASSERT_NE(v, std::string::npos);
    const std::string tableOpen =
        "<br><br><table border=\"1\" style=\"border-collapse: collapse\" cellpadding=\"0\" "
        "cellspacing=\"0\" bordercolor=\"#111111\" width=\"1150\"><tr><td>";
    const size_t t = html.find(tableOpen, v);
    ASSERT_NE(t, std::string::npos);
    // The processor name is whatever lies between the version text and the table. With the version
    // at 500, 40 characters long, and the table at 547, that is 547 - 500 - 40 = 7 characters, the
    // length of "generic".
    const std::string cpu = html.substr(v + version.size(), t - v - version.size());
    const std::set<std::string> classes = {"pentium_4_sse3", "pentium_m", "pentium_4",
                                           "pentium_iii", "pentium_iii_no_xmm_regs",
                                           "pentium_ii", "pentium_MMX", "pentium_pro",
                                           "pentium", "generic"};
    EXPECT_TRUE(classes.count(cpu)) << cpu;
    EXPECT_EQ(std::string(logIntelProcessor().utf8_str()), cpu);

    // Rows sit inside the cell, the footer closes it.
    const size_t row = html.find("<table border=\"0\"", t);
    // The first row must follow the opening of the outer cell with nothing in between.
    EXPECT_EQ(row, t + tableOpen.size());
    // Sizes are unsigned, so without this check a short file would make the subtraction below wrap
    // around.
    ASSERT_GE(html.size(), kFooter.size());
    EXPECT_EQ(html.substr(html.size() - kFooter.size()), kFooter);

    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The octal mask selects the write bits of group and others: 0644 gives 0 and passes, 0664
    // gives 0020 and fails.
    EXPECT_EQ(st.st_mode & 0022, 0u) << "log file must not be group/world writable";
}

TEST(SessionLog, RowTemplateExactly) {
    Session s;
    // This must stay directly above the TKLLOG line, because the row is expected to report exactly
    // that line number.
    const int line = __LINE__ + 1;
    TKLLOG(TKL_LOG_STATUS, "value %d of %s", 7, "seven");
    const auto found = logtest::rowsWith(s.text(), "value 7 of seven");
    ASSERT_EQ(found.size(), 1u);
    const Row& r = found[0];
    EXPECT_EQ(r.time.size(), 24u);
    // Slot and depth are read after the row was written, which is sound because no scope opens or
    // closes in between.
    const int slot = tklLogGetThreadScopeLevelIndex();
    const int depth = tklLogGetScopeLevel(slot, 0);
    char colour[16];
    // %6x pads with blanks, not zeros, and can run to eight digits for a value with its top bits
    // set, so the buffer leaves room for that.
    std::snprintf(colour, sizeof colour, "%6x", static_cast<unsigned>(tklLogGetScopeColor(slot)));
    // The time and the cell colour are copied from the parsed row, since the clock and the
    // alternation vary from run to run. Everything else is worked out independently, for instance
    // a width of 20 * 0 + 1 = 1 at depth 0.
    const std::string expected =
        "<table border=\"0\" cellpadding=\"4\" cellspacing=\"0\" width = \"100%\" "
        "bordercolor=\"#ffffff\" bgcolor = \"#eeeeff\"><tr>\n"
        "<td width=\"160\" >" + r.time + "</td><td width=\"70\" >Status</td>"
        "<td width=\"" + std::to_string(20 * depth + 1) + "\" bgcolor=\"#" + colour + "\">" +
        std::to_string(slot) + "</td><td bgcolor=\"#" + r.cellColour +
        "\"><a title=\"test_log.cpp (Line " + std::to_string(line) + ") {" +
        std::to_string(depth) + "} Thrd: 0x" + threadHex() + " PBLog this: 0x" +
        selfHex(s.log()) + "\">value 7 of seven</a></td>\n</tr></table>\n\n";
    EXPECT_EQ(r.whole, expected);
}

TEST(SessionLog, TypeTable) {
    struct Case {
        int code;
        const char* name;
        const char* colour;
        bool white;
    };
    // The last entry is a code outside the known set, which must still produce a row, with the
    // type "Eh?" and a white background.
    const Case cases[] = {
        {TKL_LOG_VERBOSE, "verbose", "ffffff", false},  {TKL_LOG_INFO, "Info", "fafffa", false},
        {TKL_LOG_STATUS, "Status", "eeeeff", false},    {TKL_LOG_WARNING, "Warning", "ffeeee", false},
        {TKL_LOG_ERROR, "Error", "ffaaaa", false},      {TKL_LOG_BUG, "BUG", "aa1111", true},
        {TKL_LOG_TEXTDUMP, "Text dump", "0055aa", true}, {TKL_LOG_IMPLEMENT, "IMPLEMENT!", "aa1111", true},
        {0x12345678, "Eh?", "ffffff", false},
    };
    Session s;
    for (const Case& c : cases) TKLLOG(c.code, "type case %s", c.name);
    // This type must leave no row at all, which the search at the end of the test confirms.
    TKLLOG(TKL_LOG_NOSOUND, "type case silent");
    const std::string html = s.text();
    for (const Case& c : cases) {
        const auto found = logtest::rowsWith(html, std::string("type case ") + c.name);
        ASSERT_EQ(found.size(), 1u) << c.name;
        EXPECT_EQ(found[0].type, c.name);
        EXPECT_EQ(found[0].tableColour, c.colour) << c.name;
        // The attribute starts with a blank of its own, in addition to the one the row template
        // always has after the width.
        const std::string attr = c.white ? " class=\"small_white\"" : "";
        EXPECT_EQ(found[0].attr1, attr) << c.name;
        EXPECT_EQ(found[0].attr2, attr) << c.name;
    }
    EXPECT_EQ(html.find("type case silent"), std::string::npos);
}

// Sends messages through wxLog's own functions instead of TKLLOG and expects the installed log to
// turn them into rows.
TEST(SessionLog, ToolkitMessagesBecomeRows) {
    struct Case {
        wxLogLevel level;
        const char* name;
        const char* colour;
    };
    // wxLOG_Progress has no name of its own in the log, so it falls back to "Eh?" on white, as an
    // unknown TKL code does.
    const Case cases[] = {{wxLOG_Error, "wxError", "aa7777"},     {wxLOG_Warning, "wxWarning", "aa7777"},
                          {wxLOG_Message, "wxMessage", "aa7777"}, {wxLOG_Status, "wxStatus", "aa7777"},
                          {wxLOG_Info, "wxInfo", "aa7777"},       {wxLOG_Debug, "wxDebug", "555555"},
                          {wxLOG_Trace, "wxTrace", "aa7777"},     {wxLOG_Progress, "Eh?", "ffffff"}};
    Session s;
    wxLogWarning("careful with <b> & \"%s\"", "this");
    for (const Case& c : cases) wxLogGeneric(c.level, "toolkit %s", c.name);
    const std::string html = s.text();

    const auto warning = logtest::rowsWith(html, "careful with &lt;b&gt; &amp; &quot;this&quot;");
    ASSERT_EQ(warning.size(), 1u);
    EXPECT_EQ(warning[0].type, "wxWarning");
    EXPECT_EQ(warning[0].file, "Unknown");
    EXPECT_EQ(warning[0].line, 0);
    EXPECT_EQ(warning[0].attr1, " class=\"small_white\"");
    EXPECT_EQ(warning[0].self, selfHex(s.log()));
    for (const Case& c : cases) {
        const auto found = logtest::rowsWith(html, std::string("toolkit ") + c.name);
        ASSERT_EQ(found.size(), 1u) << c.name;
        EXPECT_EQ(found[0].type, c.name);
        EXPECT_EQ(found[0].tableColour, c.colour) << c.name;
    }
}

// Ordinary rows alternate between two cell colours. A text dump is always white and restarts the
// alternation, so the row after it is "eeeeee" whatever came before.
TEST(SessionLog, AlternatingCellsAndTextDump) {
    Session s;
    TKLLOG(TKL_LOG_VERBOSE, "alt 1");
    TKLLOG(TKL_LOG_VERBOSE, "alt 2");
    TKLLOG(TKL_LOG_VERBOSE, "alt 3");
    TKLLOG(TKL_LOG_TEXTDUMP, "alt dump");
    TKLLOG(TKL_LOG_VERBOSE, "alt 4");
    TKLLOG(TKL_LOG_VERBOSE, "alt 5");
    TKLLOG(TKL_LOG_TEXTDUMP, "alt dump");
    TKLLOG(TKL_LOG_TEXTDUMP, "alt dump");
    TKLLOG(TKL_LOG_VERBOSE, "alt 6");
    std::vector<std::string> cells;
    // rfind with position 0 can match at the very start alone, so it acts as a prefix test.
    for (const Row& r : logtest::rows(s.text()))
        if (r.message.rfind("alt ", 0) == 0) cells.push_back(r.cellColour);
    ASSERT_EQ(cells.size(), 9u);
    // The colour of the first row depends on what was logged earlier, so the test accepts either
    // one and derives the other from it.
    const std::string a = cells[0], b = a == "ffffff" ? "eeeeee" : "ffffff";
    const std::vector<std::string> expected = {a,        b,        a,        "ffffff", "eeeeee",
                                               "ffffff", "ffffff", "ffffff", "eeeeee"};
    EXPECT_EQ(cells, expected);
}

// The limit is 4095 characters of raw text, applied before escaping. The ampersand message
// therefore grows to 4095 * 5 = 20475 characters; cutting after escaping would leave just 819
// entities.
TEST(SessionLog, LongMessagesAreCut) {
    Session s;
    TKLLOG(TKL_LOG_VERBOSE, "%s", std::string(5000, 'x').c_str());
    TKLLOG(TKL_LOG_VERBOSE, "%s", std::string(5000, '&').c_str());
    const std::string html = s.text();
    EXPECT_EQ(logtest::rowsWith(html, std::string(4095, 'x')).size(), 1u);
    std::string amps;
    for (int i = 0; i < 4095; ++i) amps += "&amp;";
    EXPECT_EQ(logtest::rowsWith(html, amps).size(), 1u) << "cut first, then escaped, nothing lost";
}

TEST(SessionLog, HostileTextIsEscaped) {
    Session s;
    // Called directly, not through TKLLOG, so that the test can choose the file name. The folder
    // must be stripped from it and the rest escaped, or its quote would end the title attribute
    // early.
    tklLogAllFields("src/evil\"<i>.cpp", 12, TKL_LOG_ERROR,
                    "<script>alert(\"x\")</script> & 'y' THIS_OF_PBLOG %s", "</a></td>");
    const std::string html = s.text();
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_EQ(html.find("<i>"), std::string::npos);
    const auto found = logtest::rows(html);
    ASSERT_EQ(found.size(), 1u);
    // THIS_OF_PBLOG in the message is replaced by the address of the log. Markup from the format
    // and from the %s argument is escaped alike, while single quotes stay as they are.
    EXPECT_EQ(found[0].message, "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; 'y' "
                                "PBLog this: 0x" + selfHex(s.log()) + " &lt;/a&gt;&lt;/td&gt;");
    EXPECT_EQ(found[0].file, "evil&quot;&lt;i&gt;.cpp");
}

TEST(SessionLog, FailedFormatIsReplaced) {
    Session s;
    // An unconvertible wide character makes vsnprintf fail in the C locale.
    TKLLOG(TKL_LOG_VERBOSE, "%ls", L"\x20ac\x20ac");
    const auto found = logtest::rowsWith(
        s.text(), "This is not a log message -- You see this message because 'wxVsnprintf' failed.");
    ASSERT_EQ(found.size(), 1u);
    // The call asked for a verbose row, but the replacement text is filed as an error.
    EXPECT_EQ(found[0].type, "Error");
}

// Each scope writes a row on entry and one on exit, both at the depth inside the scope. The level
// is thus raised before the first is written and lowered after the second.
TEST(SessionLog, NestedScopesIndent) {
    Session s;
    const int slot = tklLogGetThreadScopeLevelIndex();
    const int base = tklLogGetScopeLevel(slot, 0);
    // The depths in the table below are absolute, so a scope left open by an earlier test on this
    // thread has to stop the test here.
    ASSERT_EQ(base, 0);
    {
        TKL_SCOPE("outer");
        {
            TKL_SCOPE("middle");
            {
                // A scope without a name still counts as a level, and its rows leave out the
                // quoted name.
                TKL_SCOPE(nullptr);
                TKLLOG(TKL_LOG_VERBOSE, "inside");
            }
        }
    }
    EXPECT_EQ(tklLogGetScopeLevel(slot, 0), 0);
    const std::string html = s.text();
    struct Expect {
        const char* message;
        int depth;
    };
    const Expect expected[] = {{"-&gt; Entering scope &quot;outer&quot;", 1},
                               {"-&gt; Entering scope &quot;middle&quot;", 2},
                               {"-&gt; Entering scope", 3},
                               {"inside", 3},
                               {"&lt;- Leaving scope", 3},
                               {"&lt;- Leaving scope &quot;middle&quot;", 2},
                               {"&lt;- Leaving scope &quot;outer&quot;", 1}};
    const auto all = logtest::rows(html);
    // The loop below indexes expected by row number, so a different row count must end the test
    // first.
    ASSERT_EQ(all.size(), 7u);
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].message, expected[i].message);
        EXPECT_EQ(all[i].depth, expected[i].depth) << all[i].message;
        // Each level adds 20 to the width: depth 1 gives 21 and depth 3 gives 61.
        EXPECT_EQ(all[i].width, 20 * expected[i].depth + 1) << all[i].message;
        EXPECT_EQ(all[i].type, "verbose");
        EXPECT_EQ(all[i].slot, slot);
    }
}

// Scopes must keep count even when nothing is logged, so that entry and exit stay balanced if
// logging is switched while a scope is open.
TEST(SessionLog, DepthCountsWithLoggingOff) {
    wxLog::EnableLogging(false);
    const int slot = tklLogGetThreadScopeLevelIndex();
    {
        TKL_SCOPE("quiet");
        EXPECT_EQ(tklLogGetScopeLevel(slot, 0), 1);
    }
    EXPECT_EQ(tklLogGetScopeLevel(slot, 0), 0);
    // The switch is process-wide, so later tests would be silent without this.
    wxLog::EnableLogging(true);
}

TEST(SessionLog, ThreadsGetTheirOwnSlotAndColour) {
    Session s;
    const int mainSlot = tklLogGetThreadScopeLevelIndex();
    TKLLOG(TKL_LOG_VERBOSE, "from main");
    // -1 is a real answer, meaning no slot, so -2 marks a value that the worker has not set.
    int otherSlot = -2;
    std::string otherThread;
    std::thread t([&] {
        TKL_SCOPE("worker");
        TKLLOG(TKL_LOG_VERBOSE, "from worker");
        otherSlot = tklLogGetThreadScopeLevelIndex();
        otherThread = threadHex();
    });
    // The join makes the worker's plain variables readable here and ensures that its scope has
    // written the leaving row before the file is read.
    t.join();
    const std::string html = s.text();

    const auto mainRows = logtest::rowsWith(html, "from main");
    const auto workerRows = logtest::rowsWith(html, "from worker");
    ASSERT_EQ(mainRows.size(), 1u);
    ASSERT_EQ(workerRows.size(), 1u);
    // The checks that follow need a real slot, and slot 0 must not go to a second thread.
    ASSERT_GE(otherSlot, 1);
    EXPECT_NE(otherSlot, mainSlot);
    EXPECT_EQ(workerRows[0].slot, otherSlot);
    EXPECT_EQ(workerRows[0].depth, 1);
    EXPECT_EQ(workerRows[0].thread, otherThread);
    EXPECT_NE(workerRows[0].thread, mainRows[0].thread);

    if (mainSlot == 0) {
        // Slot 0 has a colour with all 32 bits set, which prints as eight digits instead of six.
        EXPECT_EQ(mainRows[0].slotColour, "ffffffff");
    }
    const int colour = tklLogGetScopeColor(otherSlot);
    char hex[16];
    std::snprintf(hex, sizeof hex, "%6x", static_cast<unsigned>(colour));
    EXPECT_EQ(workerRows[0].slotColour, hex);
    // Takes red, green and blue in turn. For 0x96c8f9 that gives 150, 200 and 249, all within the
    // allowed range of light colours.
    for (int shift : {16, 8, 0}) {
        const int c = (colour >> shift) & 0xff;
        EXPECT_GE(c, 150);
        EXPECT_LE(c, 249);
    }
    // Slot -1 stands for a thread without a slot: it has a fixed colour and reads as level 0 even
    // when the second argument is not zero.
    EXPECT_EQ(tklLogGetScopeColor(-1), 0xdeffde);
    EXPECT_EQ(tklLogGetScopeLevel(-1, 5), 0);
}

// Seeding twice with the same value makes rand() repeat. A new thread takes a slot in between, and
// if choosing its colour called rand(), the sequence would have moved on and the last comparison
// would fail.
TEST(SessionLog, SlotColoursDoNotTouchTheProcessRandomSequence) {
    srand(1234);
    const int a = rand();
    srand(1234);
    std::thread t([] { tklLogGetThreadScopeLevelIndex(); });
    t.join();
    EXPECT_EQ(rand(), a);
}

// Slots are never freed, so running out of them is checked in a child process.
TEST(SessionLogDeathTest, NinthThreadHasNoSlot) {
    // In this style the child runs the test program afresh with just this test, so it starts with
    // no slots taken by earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // The session's folder goes before the child exits.
            const bool ok = [] {
                // std::exit does not destroy local objects, so the session lives in this lambda
                // and is cleaned up when the lambda returns.
                Session s;
                // The main thread claims its slot first, which leaves seven of the eight for the
                // workers.
                tklLogGetThreadScopeLevelIndex();
                std::mutex m;
                std::condition_variable cv;
                bool done = false;
                std::vector<std::thread> holders;
                std::atomic<int> results[8];
                // -2 means the worker has not reported yet, as distinct from -1 for no slot.
                for (auto& r : results) r = -2;
                std::vector<int> slots;
                int last = 0;
                std::string lastThread;
                // Starts the workers one at a time, waiting for each to report before the next
                // begins. Workers 0 to 6 take the seven free slots, and worker 7, the ninth thread
                // counting main, gets -1.
                for (int i = 0; i < 8; ++i) {
                    holders.emplace_back([&, i] {
                        const int slot = tklLogGetThreadScopeLevelIndex();
                        if (slot == -1) {
                            TKL_SCOPE("ninth");
                            TKLLOG(TKL_LOG_VERBOSE, "no slot here");
                            lastThread = threadHex();
                        }
                        // Stored after the row and lastThread are written, so once the main thread
                        // sees the result, both are complete.
                        results[i] = slot;
                        std::unique_lock<std::mutex> lock(m);
                        // Workers stay alive until all have reported, so the system cannot give a
                        // finished thread's id to a later one. The predicate also covers a worker
                        // that gets here after the notification.
                        cv.wait(lock, [&] { return done; });
                    });
                    while (results[i].load() == -2) std::this_thread::yield();
                    last = results[i].load();
                    if (last == -1) break;
                    slots.push_back(last);
                }
                {
                    // Setting the flag under the mutex keeps a worker from missing the wake-up
                    // between testing done and going to sleep.
                    std::lock_guard<std::mutex> lock(m);
                    done = true;
                }
                cv.notify_all();
                for (std::thread& t : holders) t.join();
                const auto found = logtest::rowsWith(s.text(), "no slot here");
                // Seven different slots must have been given out. The ninth thread's row shows
                // slot -1 in the fallback colour, and depth 0 with width 20 * 0 + 1 = 1 although a
                // scope was open around it.
                return last == -1 && slots.size() == 7 && std::set<int>(slots.begin(), slots.end()).size() == 7 &&
                       found.size() == 1 && found[0].slot == -1 && found[0].depth == 0 && found[0].width == 1 &&
                       found[0].slotColour == "deffde" && found[0].thread == lastThread;
            }();
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SessionLog, FilePart) {
    // Both kinds of slash separate folders. A slash at the very start is not treated as a
    // separator, so "/x.cpp" comes back whole, and a trailing slash leaves an empty name.
    const std::pair<const char*, const char*> cases[] = {
        {"a/b/c.cpp", "c.cpp"}, {"a\\b.cpp", "b.cpp"}, {"/x.cpp", "/x.cpp"},
        {"plain.cpp", "plain.cpp"}, {"dir/", ""}, {"", ""}};
    for (const auto& c : cases) EXPECT_STREQ(tklLogGetFilePart(c.first), c.second) << c.first;
}

TEST(SessionLog, LoggingOffWritesNothing) {
    vlxtest::TempDir dir;
    const std::string path = dir.file("Session.htm");
    // Switched off before the constructor runs, since that is where the decision to open the file
    // is made.
    wxLog::EnableLogging(false);
    EXPECT_FALSE(IsTklLoggingEnabled());
    qwxPBlog* log = new qwxPBlog("t", path);
    EXPECT_FALSE(log->isOpen());
    // A log that never opened its file can still be installed, written to and deleted.
    wxLog* old = wxLog::SetActiveTarget(log);
    TKLLOG(TKL_LOG_ERROR, "nobody hears this");
    delete wxLog::SetActiveTarget(old);
    struct stat st {};
    // The folder does exist, so a failing stat means that the file itself was not created.
    EXPECT_NE(stat(path.c_str(), &st), 0) << "no file with logging off";
    wxLog::EnableLogging(true);
}

namespace {
// A target unrelated to qwxPBlog that counts the records reaching it and writes nothing.
class CountingLog : public wxLog {
public:
    int records = 0;

protected:
    void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override { ++records; }
};
}  // namespace

TEST(SessionLog, OtherTargetsOnlyGetRecordsTheLevelAllows) {
    wxLog::EnableLogging(true);
    CountingLog* counting = new CountingLog;
    wxLog* old = wxLog::SetActiveTarget(counting);
    wxLog::SetLogLevel(wxLOG_Max);
    TKLLOG(TKL_LOG_ERROR, "kept away at the default level");
    EXPECT_EQ(counting->records, 0);
    // wxLogLevel is unsigned, so -1 becomes its largest value and the level filter lets everything
    // through.
    wxLog::SetLogLevel(static_cast<wxLogLevel>(-1));
    TKLLOG(TKL_LOG_ERROR, "let through");
    EXPECT_EQ(counting->records, 1);
    wxLog::SetLogLevel(wxLOG_Max);
    // This deletes the counting target, so its counter must be read before this point.
    delete wxLog::SetActiveTarget(old);
}

TEST(SessionLog, UnwritableFileDropsRows) {
    vlxtest::TempDir dir;
    wxLog::EnableLogging(true);
    // The parent folder does not exist, so opening the file fails even for a user with full
    // rights.
    qwxPBlog* log = new qwxPBlog("t", dir.path() + "/missing/Session.htm");
    EXPECT_FALSE(log->isOpen());
    wxLog* old = wxLog::SetActiveTarget(log);
    // Rows from TKLLOG and from the toolkit take different ways into the log, and both must be
    // dropped quietly when there is no file.
    TKLLOG(TKL_LOG_ERROR, "dropped");
    wxLogError("toolkit dropped too");
    delete wxLog::SetActiveTarget(old);
    wxLog::SetLogLevel(wxLOG_Max);
    struct stat st {};
    // Neither the constructor nor the dropped rows may create the folder.
    EXPECT_NE(stat((dir.path() + "/missing").c_str(), &st), 0);
}
