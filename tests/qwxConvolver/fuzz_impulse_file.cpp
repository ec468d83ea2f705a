// Any bytes as an impulse file, loaded by both convolvers and streamed briefly.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "qwxConvolver/qwxcConvolver.h"
#include "qwxConvolver/qwxcFFTConvolver.h"
#include "tests/support/FuzzScratchFile.h"

namespace {

// No toolkit application: message boxes are then only logged, and logging is off.
vlxtest::FuzzScratchFile& scratch() {
    static vlxtest::FuzzScratchFile s("impulse", "input.wav");
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vlxtest::FuzzScratchFile& s = scratch();
    if (!vlxtest::writeFuzzInput(s.path, data, size)) return 0;

    qwxcConvolver<float, 0> td(wxString::FromUTF8(s.path), 10000, 44100.0f, -48.0f, true);
    for (int i = 0; i < 64 && td.length > 0; ++i) td.process(0.5f, i & 1);

    std::unique_ptr<Vw_fftconv<float, 0>> conv(Vw_fftconv<float, 0>::createReverb(7));
    FFT_CONVOLVER_SET set;
    std::memset(static_cast<void*>(&set), 0, sizeof set);
    std::snprintf(set.fileName, sizeof set.fileName, "%s", s.path.c_str());
    set.halfRate = size > 0 && (data[0] & 1);
    set.wetLin10 = 5.0f;
    conv->setup(44100.0f, &set, "");
    float l[200] = {0}, r[200] = {0};
    l[0] = r[0] = 1.0f;
    float* ch[2] = {l, r};
    conv->process(ch, 200, 2);
    return 0;
}
