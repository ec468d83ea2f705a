#include "qwxControl/qwxSafeFormat.h"

#include <cstdio>
#include <cstring>
#include <locale>
#include <sstream>
#include <vector>

#include "qwxMessage/qwxLog.h"

namespace {

// Widest field a skin may ask for; more only makes a text nobody can read.
constexpr int kMaxField = 64;

// Parses one conversion after a '%' at s[i]; answers the index after it, the
// conversion letter in conv, or -1 when it is not of the accepted shape.
int parseConversion(const char* s, int i, char& conv) {
    while (s[i] && std::strchr("-+ #0", s[i])) ++i;
    int width = 0;
    while (s[i] >= '0' && s[i] <= '9') {
        width = width * 10 + (s[i] - '0');
        if (width > kMaxField) return -1;
        ++i;
    }
    if (s[i] == '.') {
        ++i;
        int precision = 0;
        while (s[i] >= '0' && s[i] <= '9') {
            precision = precision * 10 + (s[i] - '0');
            if (precision > kMaxField) return -1;
            ++i;
        }
    }
    if (s[i] == 'l') ++i;  // "%lf" is a double as well
    if (!s[i]) return -1;
    conv = s[i];
    return i + 1;
}

}  // namespace

bool qwxFormatIsSafe(const wxString& format, bool withUnit) {
    const wxScopedCharBuffer buf = format.utf8_str();
    const char* s = buf.data();
    int floats = 0, strings = 0;
    for (int i = 0; s[i];) {
        if (s[i] != '%') {
            ++i;
            continue;
        }
        if (s[i + 1] == '%') {
            i += 2;
            continue;
        }
        char conv = 0;
        const int next = parseConversion(s, i + 1, conv);
        if (next < 0) return false;
        if (std::strchr("fFeEgGaA", conv)) {
            if (++floats > 1 || strings) return false;
        } else if (conv == 's' && withUnit && next - i == 2) {
            // Only a bare "%s", after the value.
            if (++strings > 1 || !floats) return false;
        } else {
            return false;
        }
        i = next;
    }
    return true;
}

wxString qwxFormatValueSafe(const wxString& format, double value, const wxString& unit,
                            bool withUnit) {
    if (!qwxFormatIsSafe(format, withUnit)) {
        // Once per format, not on every mouse motion.
        static wxString lastLogged;
        if (format == lastLogged) return format;
        lastLogged = format;
        const wxScopedCharBuffer shown = format.utf8_str();
        tklLogAllFields(__FILE__, __LINE__, TKL_LOG_WARNING,
                        "Format from the skin is not one value conversion, shown as text: %s",
                        shown.data());
        return format;
    }
    const wxScopedCharBuffer f = format.utf8_str();
    const wxScopedCharBuffer u = unit.utf8_str();
    // The format was checked above: at most one floating conversion and one
    // trailing string; extra arguments are ignored by printf. The buffer is
    // sized to the text, so a long skin text is never cut inside a character.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int n = std::snprintf(nullptr, 0, f.data(), value, u.data());
    if (n < 0) return format;
    std::vector<char> out(size_t(n) + 1);
    std::snprintf(out.data(), out.size(), f.data(), value, u.data());
#pragma GCC diagnostic pop
    return wxString::FromUTF8(out.data());
}

wxString qwxLiteralFormat(const wxString& text) {
    wxString t = text;
    t.Replace("%", "%%");
    return t;
}

int qwxScanFloats(const wxString& text, float* values, int count) {
    std::istringstream in(text.utf8_string());
    in.imbue(std::locale::classic());
    int n = 0;
    double v = 0.0;
    while (n < count && in >> v) values[n++] = static_cast<float>(v);
    return n;
}
