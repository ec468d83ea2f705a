// A text field from outside bytes: reading never passes the field's width, and a
// text read back stores again as the same units up to its zero.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "qwxStorage/qwxRecordFields.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    std::vector<unsigned int> field((size + 3) / 4 + 1, 0);
    if (size) std::memcpy(field.data(), data, size);  // an empty input may come as a null pointer
    const wxString text = storage2string(field.data(), int(size));
    if (text.empty()) return 0;

    const int width = int(size / 4) * 4 + 4;
    std::vector<unsigned int> again(size_t(width) / 4, 0xFFFFFFFFu);
    string2storage(text, again.data(), width);
    for (size_t i = 0; i < text.length(); ++i)
        if (std::memcmp(&again[i], &field[i], 4) != 0) std::abort();
    if (again[text.length()] != 0) std::abort();
    return 0;
}
