#include "qwxStorage/qwxRecordFields.h"

#include <vector>

#include <wx/strconv.h>

void string2storage(const wxString& text, unsigned int* field, int size) {
    if (!field || size < 4) return;
    std::memset(field, 0, size_t(size));
    if (text.empty()) return;

    // Narrow text is in the local character set; wxString holds it as wide characters.
    wxWCharBuffer wide = text.wc_str(wxConvLocal);
    if (!wide.data()) return;
    wxMBConvUTF32BE utf32;
    size_t bytes = utf32.FromWChar(nullptr, 0, wide.data(), wxNO_LEN);
    if (bytes == wxCONV_FAILED) return;
    std::vector<char> out(bytes);
    if (utf32.FromWChar(out.data(), bytes, wide.data(), wxNO_LEN) == wxCONV_FAILED) return;
    // FromWChar with wxNO_LEN adds a terminating zero unit; copy characters only.
    size_t textBytes = bytes >= 4 ? bytes - 4 : 0;
    // Whole units only, and the last unit of the field stays zero.
    size_t limit = (size_t(size) / 4 - 1) * 4;
    std::memcpy(field, out.data(), textBytes < limit ? textBytes : limit);
}

wxString storage2string(const unsigned int* field, int size) {
    if (!field || size < 4) return wxString();
    const unsigned char* b = reinterpret_cast<const unsigned char*>(field);
    size_t units = size_t(size) / 4;
    size_t n = 0;
    while (n < units && (b[4 * n] | b[4 * n + 1] | b[4 * n + 2] | b[4 * n + 3]) != 0) ++n;
    if (n == 0) return wxString();
    // The converter passes any unit through; a unit that is no character (a surrogate,
    // or beyond U+10FFFF) makes the field unreadable, as a failed conversion does.
    for (size_t i = 0; i < n; ++i) {
        const uint32_t u = uint32_t(b[4 * i]) << 24 | uint32_t(b[4 * i + 1]) << 16 | uint32_t(b[4 * i + 2]) << 8 |
                           uint32_t(b[4 * i + 3]);
        if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return wxString();
    }
    std::vector<char> in(b, b + 4 * n);
    in.insert(in.end(), 4, 0);
    wxMBConvUTF32BE utf32;
    size_t wlen = utf32.ToWChar(nullptr, 0, in.data(), in.size());
    if (wlen == wxCONV_FAILED) return wxString();
    std::vector<wchar_t> wide(wlen + 1, 0);
    if (utf32.ToWChar(wide.data(), wlen, in.data(), in.size()) == wxCONV_FAILED) return wxString();
    return wxString(wide.data());
}
