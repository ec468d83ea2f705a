#include "ConvTestSupport.h"

#include <cstdio>


#include "qwxmmFileHandling/qwxmmFileHandling.h"
#include "tests/support/TestMain.h"

namespace convtest {

std::vector<double> directConvolution(const std::vector<double>& x, const std::vector<double>& h, int outLength) {
    std::vector<double> y(size_t(outLength), 0.0);
    const int nx = int(x.size()), nh = int(h.size());
    for (int i = 0; i < nx; ++i) {
        if (x[size_t(i)] == 0.0) continue;
        for (int m = 0; m < nh && i + m < outLength; ++m) y[size_t(i + m)] += x[size_t(i)] * h[size_t(m)];
    }
    return y;
}

bool writeWave(const std::string& path, const std::vector<float>& samples, int channels, int rate, int encoding) {
    qwxmmFileHandling wave(wxString::FromUTF8(path), QWX_CONTAINER_RIFF, true);
    if (encoding < 0) return wave.saveWaveData(samples.data(), int(samples.size()) / channels, channels, rate);
    // Saved waves are never scrambled: an encoded file is written chunk by chunk.
    if (!wave.setEncoding(encoding, encoding == 0 ? wxString("impulse") : wxString())) return false;
    const std::vector<unsigned char> image = riffImage(3, channels, uint32_t(rate), 32, {}, 0);
    if (!wave.WriteCompleteChunk(QWX_CHUNK_FMT, image.data() + 20, 16)) return false;
    return wave.WriteCompleteChunk(QWX_CHUNK_DATA, samples.data(), int64_t(samples.size() * sizeof(float)));
}

bool writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

namespace {

void put16(std::vector<unsigned char>& b, uint32_t v) {
    b.push_back((unsigned char)v);
    b.push_back((unsigned char)(v >> 8));
}
void put32(std::vector<unsigned char>& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
void putId(std::vector<unsigned char>& b, const char* id) { b.insert(b.end(), id, id + 4); }


}  // namespace

std::vector<unsigned char> riffImage(int tag, int channels, uint32_t rate, int bits,
                                     const std::vector<unsigned char>& data, uint32_t declaredBytes) {
    std::vector<unsigned char> b;
    putId(b, "RIFF");
    put32(b, 0);
    putId(b, "WAVE");
    putId(b, "fmt ");
    put32(b, 16);
    put16(b, uint32_t(tag));
    put16(b, uint32_t(channels));
    put32(b, rate);
    const uint32_t align = uint32_t(channels * ((bits + 7) / 8));
    put32(b, rate * align);
    put16(b, align);
    put16(b, uint32_t(bits));
    putId(b, "data");
    put32(b, declaredBytes);
    b.insert(b.end(), data.begin(), data.end());
    const uint32_t top = uint32_t(b.size() - 8);
    for (int i = 0; i < 4; ++i) b[4 + size_t(i)] = (unsigned char)(top >> (8 * i));
    return b;
}

std::vector<double> noise(int n, uint32_t seed) {
    std::vector<double> v(static_cast<size_t>(n));
    uint32_t s = seed ? seed : 1;
    for (int i = 0; i < n; ++i) {
        s = s * 1664525u + 1013904223u;
        v[size_t(i)] = double(s >> 8) / double(1 << 23) - 1.0;
    }
    return v;
}

}  // namespace convtest

VLX_TEST_SETUP(captureConvolverLog) { convtest::installLogCapture(); }
