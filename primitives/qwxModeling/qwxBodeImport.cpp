// Reading a circuit simulator's text export of a frequency sweep into the
// presenter's comparison curves.
#include <charconv>

#include "qwxMessage/qwxLog.h"
#include "qwxModeling/qwxMultipleBodePresenter.h"

namespace {

// The decimal number at the start of s (blanks before it allowed): optional
// sign, digits, fraction, exponent; 0 when there is none. Locale-independent.
double leadingNumber(const std::string& s, size_t from, size_t to) {
    size_t i = from;
    while (i < to && (s[i] == ' ' || s[i] == '\t' || s[i] == '\v' || s[i] == '\f')) ++i;
    // The sign is taken off by hand because from_chars accepts a minus but no plus. A second sign
    // is then refused, so "+-5" gives 0 rather than -5.
    bool negative = false;
    if (i < to && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    if (i >= to || s[i] == '+' || s[i] == '-') return 0;
    double v = 0;
    const auto r = std::from_chars(s.data() + i, s.data() + to, v, std::chars_format::general);
    // A number outside the range of double, such as 1e999, also counts as none and gives 0.
    if (r.ec != std::errc()) return 0;
    return negative ? -v : v;
}

bool startsWith(const std::string& s, size_t from, const char* prefix) {
    // compare shortens the range to what the line still holds, so a line shorter than the prefix
    // is simply unequal; from must not lie beyond the end of s.
    return s.compare(from, std::char_traits<char>::length(prefix), prefix) == 0;
}

wxString trimmed(const std::string& s) {
    wxString w = wxString::FromUTF8(s.data(), s.size());
    // FromUTF8 returns an empty string for bytes that are not valid UTF-8; they are then taken one
    // byte per character, so the name is not lost.
    if (w.empty() && !s.empty()) w = wxString::From8BitData(s.data(), s.size());
    w.Trim(true).Trim(false);
    return w;
}

}  // namespace

std::vector<std::unique_ptr<IMPORTED_OVERLAY>> bodeImportText(const wxString& baseName, const std::string& text) {
    std::vector<std::unique_ptr<IMPORTED_OVERLAY>> curves;
    wxString name = baseName;
    bool inBlock = false;
    bool overflowLogged = false;
    IMPORTED_OVERLAY* current = nullptr;
    size_t at = 0;
    const size_t length = text.size();
    while (at < length) {
        size_t end = at;
        while (end < length && text[end] != '\n' && text[end] != '\r') ++end;
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        // A carriage return with a line feed is one line end; either alone also ends a line.
        if (end + 1 < length && text[end] == '\r' && text[end + 1] == '\n') ++at;

        const double frequency = leadingNumber(line, 0, line.size());
        // A line is a data point when it starts with a number other than 0; the second test lets
        // NaN through as well. Headers, blank lines and a frequency of 0 take the other branch and
        // end the block.
        if (frequency != 0 || frequency != frequency) {
            if (!inBlock) {
                auto made = std::make_unique<IMPORTED_OVERLAY>();
                made->name = name;
                made->count = 0;
                if (!made->frequencies.enlarge(IMPORTED_OVERLAY::kMaxPoints) ||
                    !made->levels.enlarge(IMPORTED_OVERLAY::kMaxPoints))
                    return curves;
                // The curve stays at the same heap address when the vector grows, so this pointer
                // remains valid after the move.
                current = made.get();
                curves.push_back(std::move(made));
                overflowLogged = false;
            }
            inBlock = true;
            const size_t open = line.find('(');
            const size_t d = line.find('d');
            // The level stands between "(" and the first "d": in "100 (-3.01dB,-45)" positions 5
            // to 9 hold -3.01.
            size_t from = open == std::string::npos ? 0 : open + 1;
            size_t to = d == std::string::npos ? line.size() : d;
            // A "d" before the "(" leaves no level text between them: the text after "(" is read.
            if (to < from) to = line.size();
            const double level = leadingNumber(line, from, to);
            if (current->count < IMPORTED_OVERLAY::kMaxPoints) {
                current->frequencies[current->count] = frequency;
                current->levels[current->count] = level;
                ++current->count;
            } else if (!overflowLogged) {
                TKLLOG(TKL_LOG_WARNING, "Simulator curve \"%s\" holds more than %d points; the rest is dropped",
                       static_cast<const char*>(current->name.utf8_str()), int(IMPORTED_OVERLAY::kMaxPoints));
                overflowLogged = true;
            }
        } else {
            static const char kStep[] = "Step Information: ";
            if (startsWith(line, 0, kStep)) {
                const size_t run = line.find("(Run: ", sizeof kStep - 1);
                // "Step Information: R=1K (Run: 1/3)" in a file named amp gives "amp (R=1K)", used
                // for each block until the next such line.
                if (run != std::string::npos)
                    name = baseName + " (" + trimmed(line.substr(sizeof kStep - 1, run - (sizeof kStep - 1))) + ")";
            }
            // The next data line opens a new curve, which is how several runs in one text become
            // separate curves.
            inBlock = false;
        }
    }
    return curves;
}

