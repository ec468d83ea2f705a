// The host tests' plug-ins and helpers: our own test plug-ins by name, the
// recorder's log, and the real plug-ins the set-up installs.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <wx/string.h>

#include "tests/support/TestSupport.h"

namespace vsthosttest {

// The id our test plug-ins report through VSTPluginMain.
enum { kPlugId = 0x51674e31, kMachoId = 0x4d61636f };

inline wxString plug(const std::string& name) {
    return wxString::FromUTF8((std::string(VLX_VSTPLUG_DIR) + "/" + name + ".so").c_str());
}
inline std::string plugBytes(const std::string& name) { return std::string(VLX_VSTPLUG_DIR) + "/" + name + ".so"; }

// While alive, the test plug-ins append one line per call to a file of their own.
class Recording {
public:
    Recording() : m_dir(false) {
        m_path = m_dir.file("calls.txt");
        setenv("VLX_VSTREC", m_path.c_str(), 1);
    }
    ~Recording() { unsetenv("VLX_VSTREC"); }
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        const std::string text = vlxtest::readText(m_path);
        size_t from = 0;
        while (from < text.size()) {
            const size_t end = text.find('\n', from);
            out.push_back(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
            if (end == std::string::npos) break;
            from = end + 1;
        }
        return out;
    }
    void clear() const { vlxtest::writeText(m_path, ""); }
    int count(const std::string& prefix) const {
        int n = 0;
        for (const std::string& l : lines())
            if (l.compare(0, prefix.size(), prefix) == 0) ++n;
        return n;
    }

private:
    vlxtest::TempDir m_dir;
    std::string m_path;
};

// A real plug-in from the set-up's packages; empty when not installed.
inline wxString realPlug(const std::string& relative) {
    const std::string path = "/usr/lib/vst/" + relative;
    return access(path.c_str(), R_OK) == 0 ? wxString::FromUTF8(path.c_str()) : wxString();
}

}  // namespace vsthosttest
