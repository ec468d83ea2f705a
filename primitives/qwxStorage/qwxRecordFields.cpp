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
    size_t limit = size_t(size) - 4;
    std::memcpy(field, out.data(), textBytes < limit ? textBytes : limit);
}

wxString storage2string(const unsigned int* field, int size) {
    if (!field || size < 4) return wxString();
    const unsigned char* b = reinterpret_cast<const unsigned char*>(field);
    size_t units = size_t(size) / 4;
    size_t n = 0;
    while (n < units && (b[4 * n] | b[4 * n + 1] | b[4 * n + 2] | b[4 * n + 3]) != 0) ++n;
    if (n == 0) return wxString();
    std::vector<char> in(b, b + 4 * n);
    in.insert(in.end(), 4, 0);
    wxMBConvUTF32BE utf32;
    size_t wlen = utf32.ToWChar(nullptr, 0, in.data(), in.size());
    if (wlen == wxCONV_FAILED) return wxString();
    std::vector<wchar_t> wide(wlen + 1, 0);
    if (utf32.ToWChar(wide.data(), wlen, in.data(), in.size()) == wxCONV_FAILED) return wxString();
    return wxString(wide.data());
}
