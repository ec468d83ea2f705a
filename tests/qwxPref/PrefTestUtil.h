// Helpers for the preferences tests: a log target that keeps every record, and a
// byte builder that lays out preferences files field by field.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <wx/log.h>

#include "qwxMessage/qwxLog.h"

namespace preftest {

class CaptureLog : public wxLog {
public:
    struct Record {
        unsigned long type;
        std::string row;
    };
    std::vector<Record> records;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override {
        records.push_back({level, msg.ToStdString()});
    }
};

// Installs a capturing target for the life of the object.
class LogCapture {
public:
    LogCapture() : m_log(new CaptureLog) {
        wxLog::EnableLogging(true);
        m_level = wxLog::GetLogLevel();
        wxLog::SetLogLevel(wxLogLevel(0xffffffffu));
        m_previous = wxLog::SetActiveTarget(m_log);
    }
    ~LogCapture() {
        wxLog::SetActiveTarget(m_previous);
        wxLog::SetLogLevel(m_level);
        delete m_log;
    }
    // Records of that type whose message is exactly the text.
    // Records of this type whose row holds the text anywhere (message boxes are logged quoted).
    int countPart(unsigned long type, const std::string& part) const {
        int n = 0;
        for (const auto& r : m_log->records)
            if (r.type == type && r.row.find(part) != std::string::npos) ++n;
        return n;
    }
    int count(unsigned long type, const std::string& message) const {
        int n = 0;
        const std::string cell = ">" + message + "</a>";
        for (const auto& r : m_log->records)
            if (r.type == type && r.row.find(cell) != std::string::npos) ++n;
        return n;
    }

private:
    CaptureLog* m_log;
    wxLog* m_previous;
    wxLogLevel m_level;
};

using Bytes = std::vector<unsigned char>;

inline void put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back((unsigned char)(v >> (8 * i)));
}
inline void put64(Bytes& b, uint64_t v) {
    for (int i = 0; i < 8; ++i) b.push_back((unsigned char)(v >> (8 * i)));
}
inline void putF32(Bytes& b, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    put32(b, u);
}
inline void putF64(Bytes& b, double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    put64(b, u);
}
// ASCII text as a UTF-32BE field of `width` bytes; `terminate` false fills every unit.
inline void putText(Bytes& b, const std::string& s, size_t width, bool terminate = true) {
    size_t units = width / 4;
    for (size_t i = 0; i < units; ++i) {
        uint32_t c = 0;
        if (i < s.size() && (i + 1 < units || !terminate)) c = (unsigned char)s[i];
        b.push_back((unsigned char)(c >> 24));
        b.push_back((unsigned char)(c >> 16));
        b.push_back((unsigned char)(c >> 8));
        b.push_back((unsigned char)c);
    }
}

inline Bytes header(const char magic[8] = "tklpref", int32_t version = 6) {
    Bytes b(magic, magic + 8);
    put32(b, uint32_t(version));
    return b;
}

// One record: the common part, then the value area; `size` overrides the size field.
inline Bytes record(int32_t type, const std::string& name, const Bytes& value, int32_t mode = 1,
                    int64_t size = -1) {
    Bytes body;
    putText(body, name, 256);
    putText(body, "", 256);
    putText(body, "", 1024);
    put32(body, 0);  // group
    put32(body, uint32_t(type));
    put32(body, uint32_t(mode));
    putText(body, "", 128);
    body.insert(body.end(), value.begin(), value.end());
    Bytes b;
    put32(b, uint32_t(size >= 0 ? size : int64_t(body.size() + 4)));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

inline Bytes intValue(int32_t v, int32_t lo, int32_t hi) {
    Bytes b;
    put32(b, uint32_t(v));
    put32(b, uint32_t(lo));
    put32(b, uint32_t(hi));
    return b;
}

inline Bytes cut(Bytes b, size_t n) {
    b.resize(n);
    return b;
}

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace preftest
