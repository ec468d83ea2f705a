// Simulator export texts from outside: any bytes import without a crash, and no
// curve holds more points than it has room for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "qwxModeling/qwxMultipleBodePresenter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const auto& curve : bodeImportText("fuzz", text))
        if (curve->count < 0 || curve->count > IMPORTED_OVERLAY::kMaxPoints) std::abort();
    return 0;
}
