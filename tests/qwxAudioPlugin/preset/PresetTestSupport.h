// Shared pieces of the preset tests: the shipped key file, a captured session log,
// little-endian byte helpers.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <wx/log.h>

#include "qwxMessage/qwxLog.h"
#include "qwxRSA/qwxRSA.h"
#include "tests/support/TestSupport.h"

namespace presettest {

inline std::string keyFilePath() {
    // Built from the source directory macro, so the tests can run from any working directory.
    return std::string(VLX_SOURCE_DIR) + "/data/keys/utility_keys.txt";
}

struct Keys {
    std::map<int, std::string> pub, priv;
    Keys() { qwxLoadUtilityKeyFile(wxString::FromUTF8(keyFilePath().c_str()), pub, priv); }
    const R_RSA_PUBLIC_KEY* publicKey(int n) const {
        auto it = pub.find(n);
        // The pointer refers to bytes held in the map and is good only as long as this Keys object
        // lives; an unknown number gives null.
        return it == pub.end() ? nullptr : reinterpret_cast<const R_RSA_PUBLIC_KEY*>(it->second.data());
    }
    const R_RSA_PRIVATE_KEY* privateKey(int n) const {
        auto it = priv.find(n);
        return it == priv.end() ? nullptr : reinterpret_cast<const R_RSA_PRIVATE_KEY*>(it->second.data());
    }
};

inline const Keys& keys() {
    // Read from disk on the first call and then shared for the rest of the run, so pointers taken
    // from it stay valid.
    static const Keys k;
    return k;
}

// A session log installed for the life of the object; text() reads what it wrote.
class CapturedLog {
public:
    CapturedLog() : m_path(m_dir.file("Session.htm")) {
        wxLog::EnableLogging(true);
        m_log = new qwxPBlog("test", m_path);
        m_previous = wxLog::SetActiveTarget(m_log);
    }
    ~CapturedLog() { close(); }
    void close() {
        if (!m_log) return;
        // SetActiveTarget() returns the log it replaces, here m_log, so the old target is back in
        // place before ours is deleted.
        delete wxLog::SetActiveTarget(m_previous);
        // Marks the log as closed, which makes a second close() from the destructor harmless;
        // text() still works, since the folder lives on.
        m_log = nullptr;
        wxLog::EnableLogging(false);
    }
    std::string text() {
        // Records may still be buffered, so they are flushed before the file is read.
        if (m_log) m_log->Flush();
        return vlxtest::readText(m_path);
    }
    bool contains(const std::string& s) { return text().find(s) != std::string::npos; }

private:
    vlxtest::TempDir m_dir{false};
    std::string m_path;
    qwxPBlog* m_log = nullptr;
    wxLog* m_previous = nullptr;
};

inline int32_t le32(const unsigned char* p) {
    // Each byte is widened to unsigned before the shift, as a promoted int would run into the sign
    // bit at 24. Four 0xFF bytes give -1.
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}
inline void putLe32(std::vector<unsigned char>& v, int32_t x) {
    // Lowest byte first: 0x0102 is appended as 02 01 00 00.
    for (int i = 0; i < 4; ++i) v.push_back((unsigned char)(uint32_t(x) >> (8 * i)));
}
inline void setLe32(unsigned char* p, int32_t x) {
    for (int i = 0; i < 4; ++i) p[i] = (unsigned char)(uint32_t(x) >> (8 * i));
}

}  // namespace presettest
