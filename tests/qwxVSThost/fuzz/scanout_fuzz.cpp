// Fuzz target: arbitrary bytes as the scan helper's answer. Whatever is taken must
// be a name the list can hold, and must be taken again the same when re-printed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qwxVSThost/qwxVSThost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint32_t id = 0;
    wxString name;
    if (!qwxVSTParseScanOutput(reinterpret_cast<const char*>(data), size, id, name)) return 0;
    const wxScopedCharBuffer bytes = name.utf8_str();
    if (bytes.length() > QWX_VST_TEXT_MAX || qwxVSTHasControlByte(name)) std::abort();
    char again[QWX_VST_SCAN_OUTPUT_MAX];
    const int n = std::snprintf(again, sizeof again, "id=%u\nname=%s\n", static_cast<unsigned>(id), bytes.data());
    uint32_t id2 = 1;
    wxString name2;
    if (n <= 0 || !qwxVSTParseScanOutput(again, static_cast<size_t>(n), id2, name2) || id2 != id || name2 != name)
        std::abort();
    return 0;
}
