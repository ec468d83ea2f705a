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

#include "tests/support/FuzzInput.h"
#include "qwxBitmap/qwxBitmap.h"

namespace {

const std::string& inputPath() {
    static const std::string path = vlxtest::fuzzScratchFolder("qeg") + "/input.qeg";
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
    if (!vlxtest::writeFuzzInput(inputPath(), data, size)) return 0;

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
