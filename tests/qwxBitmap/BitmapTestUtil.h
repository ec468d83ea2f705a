// Small helpers for the bitmap tests: filled bitmaps, pixel access as A,R,G,B,
// a capture of session-log lines, and golden-image comparison.
#pragma once

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/log.h>

#include "qwxBitmap/qwxBitmap.h"

namespace bmptest {

using Px = std::array<int, 4>;  // alpha, red, green, blue

inline Px at(const qwxBitmap& b, int x, int y) {
    const unsigned char* p = b.px(x, y);
    return Px{p[0], p[1], p[2], p[3]};
}

inline void put(qwxBitmap& b, int x, int y, Px v) {
    unsigned char* p = b.px(x, y);
    for (int c = 0; c < 4; ++c) p[c] = static_cast<unsigned char>(v[c]);
}

inline void fill(qwxBitmap& b, Px v) {
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) put(b, x, y, v);
}

// Every pixel a different value, so misplaced reads show.
inline void pattern(qwxBitmap& b, int seed = 0) {
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            put(b, x, y, Px{(x * 37 + y * 11 + seed) & 255, (x * 13 + seed) & 255,
                            (y * 29 + 7 + seed) & 255, (x * y + 3 * seed) & 255});
}

inline std::vector<unsigned char> bytes(const qwxBitmap& b) {
    std::vector<unsigned char> v;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            for (int c = 0; c < 4; ++c) v.push_back(b.px(x, y)[c]);
    return v;
}

// Collects the text of every log line while alive.
class LogCapture : public wxLog {
public:
    LogCapture() {
        m_old = wxLog::SetActiveTarget(this);
        m_level = wxLog::GetLogLevel();
        wxLog::SetLogLevel(static_cast<wxLogLevel>(0xFFFFFFFFul));
        wxLog::EnableLogging(true);
    }
    ~LogCapture() override {
        wxLog::SetActiveTarget(m_old);
        wxLog::SetLogLevel(m_level);
    }
    bool has(const std::string& text) const {
        for (const std::string& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;

protected:
    void DoLogRecord(wxLogLevel, const wxString& msg, const wxLogRecordInfo&) override {
        lines.push_back(std::string(msg.utf8_str()));
    }

private:
    wxLog* m_old = nullptr;
    wxLogLevel m_level = 0;
};

inline bool regenerating() {
    const char* v = std::getenv("VLX_REGENERATE_GOLDEN");
    return v && *v && std::string(v) != "0";
}

// Compares a bitmap with a golden PNG (all four bytes within tol); in the
// regenerate mode the golden is written from the bitmap instead.
inline void expectGolden(qwxBitmap& b, const std::string& goldenPath, int tol) {
    wxImage image = b.cloneToImage();
    ASSERT_TRUE(image.IsOk());
    if (regenerating()) {
        ASSERT_TRUE(image.SaveFile(goldenPath, wxBITMAP_TYPE_PNG)) << goldenPath;
        std::printf("regenerated %s\n", goldenPath.c_str());
        return;
    }
    wxImage golden;
    ASSERT_TRUE(golden.LoadFile(goldenPath, wxBITMAP_TYPE_PNG)) << goldenPath;
    ASSERT_EQ(golden.GetWidth(), b.width);
    ASSERT_EQ(golden.GetHeight(), b.height);
    if (!golden.HasAlpha()) golden.InitAlpha();
    int worst = 0, bad = 0;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const int g[4] = {golden.GetAlpha(x, y), golden.GetRed(x, y), golden.GetGreen(x, y),
                              golden.GetBlue(x, y)};
            const Px p = at(b, x, y);
            for (int c = 0; c < 4; ++c) {
                const int d = std::abs(g[c] - p[c]);
                if (d > worst) worst = d;
                if (d > tol) ++bad;
            }
        }
    EXPECT_EQ(bad, 0) << "largest difference " << worst << " against " << goldenPath;
}

}  // namespace bmptest
