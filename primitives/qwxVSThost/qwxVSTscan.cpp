// The plug-in scan helper: probes one plug-in file in a process of its own and
// prints "id=%u\nname=%s\n" on its standard output. Exit codes in qwxVSThost.h.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "qwxVSThost/qwxVSThost.h"

int main(int argc, char** argv) {
    if (argc != 2) return QWX_VSTSCAN_USAGE;
    // Plug-ins print on stdout too: the answer goes to a private copy of it, and
    // whatever the plug-in prints goes to stderr.
    // Above the standard three (stdin stays closed) and never inherited further.
    const int answerFd = fcntl(1, F_DUPFD_CLOEXEC, 3);
    if (answerFd < 0 || dup2(2, 1) < 0) return QWX_VSTSCAN_USAGE;
    uint32_t id = 0;
    wxString name;
    const int code = qwxVSTProbeInProcess(wxString::FromUTF8(argv[1]), id, name);
    if (code == QWX_VSTSCAN_FOUND) {
        const wxScopedCharBuffer bytes = name.utf8_str();
        char text[64 + QWX_VST_TEXT_MAX + 16];
        const int n = std::snprintf(text, sizeof text, "id=%u\nname=%s\n", static_cast<unsigned>(id), bytes.data());
        if (n <= 0 || static_cast<size_t>(n) >= sizeof text || write(answerFd, text, static_cast<size_t>(n)) != n)
            _exit(QWX_VSTSCAN_USAGE);
    }
    // No exit handlers: a plug-in's static destructors have nothing left to tell us.
    _exit(code);
}
