// Fuzz target of the .qeg reader: the input is written to a file and loaded
// through the bitmap's file constructor, as a skin image would be.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include "qwxBitmap/qwxBitmap.h"

namespace {

const std::string& inputPath() {
    static const std::string path = [] {
        char dir[] = "/tmp/vlx_fuzz_qeg_XXXXXX";
        const char* made = mkdtemp(dir);
        return std::string(made ? made : "/tmp") + "/input.qeg";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static wxInitializer* init = [] {
        wxInitializer* i = new wxInitializer();
        wxImage::AddHandler(new wxPNGHandler);
        wxLog::EnableLogging(false);
        return i;
    }();
    if (!init->IsOk()) return 0;
    FILE* f = std::fopen(inputPath().c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    qwxBitmap bitmap(wxString::FromUTF8(inputPath().c_str()), wxBITMAP_TYPE_ANY);
    if (bitmap.width > 0) {
        // Touch every pixel, so a store smaller than its size would show.
        unsigned sum = 0;
        for (int y = 0; y < bitmap.height; ++y)
            for (int x = 0; x < bitmap.width; ++x) sum += bitmap.px(x, y)[0];
        volatile unsigned sink = sum;
        (void)sink;
        qwxBitmap half(bitmap.width / 2 + 1, bitmap.height / 2 + 1);
        half.normal(&bitmap, -1, -1, 1.0f);
    }
    return 0;
}
