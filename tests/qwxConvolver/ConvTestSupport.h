// Helpers of the convolver tests: a direct convolution reference, wave files
// written through the system's writer, the log and message capture, and the
// allocation counter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/AllocGuard.h"
#include "tests/support/LogCapture.h"

namespace convtest {

// y[n] = sum_m h[m] x[n - m] in double, for n < outLength.
std::vector<double> directConvolution(const std::vector<double>& x, const std::vector<double>& h, int outLength);

// A 32-bit float RIFF/WAVE file through the system's writer; with an encoding
// (0 and up) the file carries the encoding chunk and scrambled data.
bool writeWave(const std::string& path, const std::vector<float>& samples, int channels, int rate,
               int encoding = -1);
bool writeBytes(const std::string& path, const std::vector<unsigned char>& bytes);

// A hand-built RIFF image: "fmt " with the given fields, then "data" declaring
// declaredBytes but holding the payload given.
std::vector<unsigned char> riffImage(int tag, int channels, uint32_t rate, int bits,
                                     const std::vector<unsigned char>& data, uint32_t declaredBytes);

using vlxtest::clearLog;
using vlxtest::installLogCapture;
using vlxtest::logged;
using vlxtest::messageCount;
using vlxtest::messaged;

using vlxtest::AllocGuard;

// Deterministic noise in [-1, 1].
std::vector<double> noise(int n, uint32_t seed);

}  // namespace convtest
