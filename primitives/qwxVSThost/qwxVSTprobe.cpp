// Probing plug-in files out of process: a plug-in that crashes or hangs while it
// is asked for its name takes only the scan helper down, never the host.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

#include <wx/filename.h>

#include "qwxFolders/qwxFolders.h"
#include "qwxMessage/qwxLog.h"
#include "qwxVSThost/qwxVSThost.h"

// Runs a helper process to probe a plug-in file and turns its exit code and output into an id, a
// name and an ok flag. runHelper starts the helper with its standard output on a pipe and collects
// bytes until a deadline, finish ends and reaps it, and interpret maps the outcome to a list
// entry. queryFileTry takes one path through these steps; queryFiles spreads many over several
// threads. The path of the helper comes from scannerPath, whose override is shared between threads
// and so sits behind a mutex.
extern char** environ;

namespace {

std::mutex g_scannerMutex;
wxString g_scannerOverride;

// Answered means a normal exit in time with output inside the limit, whatever the exit code. Died
// is the starting value of a run, so an early return counts as a failed probe. NoHelper says the
// spawn itself failed, which tells nothing about the plug-in.
enum class Probe { Answered, Died, NoHelper };

struct ProbeRun {
    Probe how = Probe::Died;
    int exitCode = -1;
    std::string output;
};

using Clock = std::chrono::steady_clock;

// Never negative, so the result can go straight to poll, where a negative timeout would mean
// waiting forever. Fractions are cut off: 0.9 ms left gives 0 and counts as expired.
int msLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for the helper until the deadline; kills its whole process group either
// way (a plug-in may leave children behind) and reaps it. False on timeout.
// Looks without reaping, so the group id stays ours until the group is killed.
bool exitedNow(pid_t pid) {
    siginfo_t info;
    // With WNOHANG, waitid also returns 0 when the child is still running. Only si_pid tells the
    // cases apart, so it must start at zero.
    info.si_pid = 0;
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

bool finish(pid_t pid, Clock::time_point deadline, int& status) {
    bool exited = false;
    for (;;) {
        // Checked before the deadline, so a helper that has already exited counts as exited even
        // when no time is left.
        if (exitedNow(pid)) {
            exited = true;
            break;
        }
        if (msLeft(deadline) == 0) break;
        struct timespec nap = {0, 2 * 1000 * 1000};
        nanosleep(&nap, nullptr);
    }
    kill(-pid, SIGKILL);
    // Blocks only briefly, since the helper has either exited or just been killed. It also fills
    // status, which runHelper decodes afterwards.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return exited;
}

ProbeRun runHelper(const wxString& helper, const wxString& path) {
    ProbeRun run;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return run;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, 0);
    // This must come before the close from 3 upwards, which would take the pipe end away. The copy
    // on descriptor 1 survives the exec because dup2 does not carry over the close-on-exec flag.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // Blocked and ignored signals pass through an exec, so the helper gets an empty mask and
    // default actions instead of whatever the host has set.
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    // Group 0 makes the helper leader of a new group whose id is its own pid. The kill of -pid in
    // finish depends on this.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const wxScopedCharBuffer helperBytes = helper.utf8_str();
    const wxScopedCharBuffer pathBytes = path.utf8_str();
    char* argv[] = {const_cast<char*>(helperBytes.data()), const_cast<char*>(pathBytes.data()), nullptr};
    pid_t pid = 0;
    const int err = posix_spawn(&pid, helperBytes.data(), &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // The host must give up its write end, or read would never report the end of the output.
    close(fds[1]);
    if (err != 0) {
        close(fds[0]);
        run.how = Probe::NoHelper;
        return run;
    }

    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(QWX_VST_SCAN_TIMEOUT_MS);
    bool garbage = false;
    char buf[1024];
    for (;;) {
        const int left = msLeft(deadline);
        if (left == 0) break;
        struct pollfd p = {fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, std::min(left, 20));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) break;
        // Nothing to read: a helper that has exited is done, even when a process it
        // left behind still holds the pipe.
        if (ready == 0) {
            if (exitedNow(pid)) break;
            continue;
        }
        const ssize_t got = read(fds[0], buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        // Tested before appending, so output never grows past the limit. Too much output voids the
        // whole probe instead of being cut short.
        if (run.output.size() + static_cast<size_t>(got) > QWX_VST_SCAN_OUTPUT_MAX) {
            garbage = true;
            break;
        }
        run.output.append(buf, static_cast<size_t>(got));
    }
    close(fds[0]);

    int status = 0;
    // After too much output the deadline becomes now, so finish looks once and kills without
    // waiting. Otherwise it uses what remains of the same deadline, for instance when the helper
    // closed its output but still runs.
    const bool exited = finish(pid, garbage ? Clock::now() : deadline, status);
    if (exited && !garbage && WIFEXITED(status)) {
        run.how = Probe::Answered;
        run.exitCode = WEXITSTATUS(status);
    }
    return run;
}

// What the list keeps of one probe.
qwxVSThost::QueryResult interpret(const wxString& path, const ProbeRun& run) {
    qwxVSThost::QueryResult r;
    if (run.how == Probe::Answered) {
        switch (run.exitCode) {
            case QWX_VSTSCAN_FOUND:
                if (qwxVSTParseScanOutput(run.output.data(), run.output.size(), r.id, r.name)) {
                    r.ok = true;
                    return r;
                }
                // A found code with output that does not parse leaves the switch and ends as
                // crashed below.
                break;
            case QWX_VSTSCAN_NO_ENTRY:
                // ok stays unset and no warning is logged: the file was probed properly but is not
                // a plug-in. The marker id lets the list remember it and the dialog hide it.
                r.id = static_cast<uint32_t>(QWX_VST_ID_NO_ENTRY);
                return r;
            case QWX_VSTSCAN_NO_EFFECT:
                return r;
            default:
                break;
        }
    }
    // Died, hung, or answered something else: kept as crashed under its file name.
    TKLLOG(TKL_LOG_WARNING, "Probing %s failed: plug-in marked as crashed", static_cast<const char*>(path.utf8_str()));
    r.id = static_cast<uint32_t>(QWX_VST_ID_CRASHED);
    r.name = qwxVSTFileStem(path);
    return r;
}

}  // namespace

wxString qwxVSThost::scannerPath() {
    {
        std::lock_guard<std::mutex> lock(g_scannerMutex);
        // An override wins over the default, which is qwxVSTscan in the folder of the running
        // image. Setting an empty override brings the default back.
        if (!g_scannerOverride.empty()) return g_scannerOverride;
    }
    const wxString image = qwxOwnImagePath();
    if (image.empty()) return wxString();
    return wxFileName(image).GetPath() + "/qwxVSTscan";
}

void qwxVSThost::setScannerPath(const wxString& path) {
    std::lock_guard<std::mutex> lock(g_scannerMutex);
    g_scannerOverride = path;
}

bool qwxVSThost::queryFile(const wxString& path, uint32_t& id, wxString& name, bool quick) {
    return queryFileTry(path, id, name, quick);
}

bool qwxVSThost::queryFileTry(const wxString& path, uint32_t& id, wxString& name, bool quick) {
    id = 0;
    name.clear();
    if (quick) {
        // A quick query starts no process: it reports success with id 0 and the file stem as name.
        name = qwxVSTFileStem(path);
        return true;
    }
    TKLLOG(TKL_LOG_TEXTDUMP, "Testing file %s for being a VST plug-in...", static_cast<const char*>(path.utf8_str()));
    const wxString helper = scannerPath();
    const ProbeRun run = helper.empty() ? ProbeRun{Probe::NoHelper, -1, {}} : runHelper(helper, path);
    // Here id stays 0 and name empty, so a missing helper is not mistaken for a crashed plug-in,
    // which gets the crashed id and its file stem.
    if (run.how == Probe::NoHelper) {
        TKLLOG(TKL_LOG_ERROR, "The plug-in scan helper %s could not be started",
               static_cast<const char*>(helper.utf8_str()));
        return false;
    }
    const QueryResult r = interpret(path, run);
    id = r.id;
    name = r.name;
    return r.ok;
}

std::vector<qwxVSThost::QueryResult> qwxVSThost::queryFiles(const std::vector<wxString>& paths) {
    // Sized up front so that each thread writes its own element without a lock, and results[i]
    // belongs to paths[i] whatever order the probes finish in.
    std::vector<QueryResult> results(paths.size());
    if (paths.empty()) return results;
    const wxString helper = scannerPath();
    std::atomic<size_t> next{0};
    // Logged here: the helpers' threads stay off the log.
    for (const wxString& p : paths)
        TKLLOG(TKL_LOG_TEXTDUMP, "Testing file %s for being a VST plug-in...", static_cast<const char*>(p.utf8_str()));
    auto worker = [&]() {
        // The atomic increment hands out each index once. With 5 paths, a thread that draws 5 or
        // more stops.
        for (size_t i = next++; i < paths.size(); i = next++) results[i] = interpret(paths[i], runHelper(helper, paths[i]));
    };
    const size_t n = std::min<size_t>(QWX_VST_SCAN_PARALLEL, paths.size());
    std::vector<std::thread> threads;
    for (size_t t = 0; t < n; ++t) threads.emplace_back(worker);
    for (std::thread& t : threads) t.join();
    return results;
}
