// Hand-built RIFF and Wave64 images for the reader's tests and the fuzz corpus.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wavetest {

using Bytes = std::vector<unsigned char>;

void put16(Bytes& b, uint16_t v);
void put32(Bytes& b, uint32_t v);
void put64(Bytes& b, uint64_t v);

// A format block: tag, channels, rate, bits (bytes per second and alignment derived).
Bytes fmtBlock(int tag, int channels, uint32_t rate, int bits);

struct Chunk {
    std::string id;      // four characters
    Bytes payload;
    uint64_t declared;   // size written in the header; kAuto: the payload's
    static constexpr uint64_t kAuto = ~uint64_t(0);
};

// RIFF: "RIFF", size (-1: correct), form type, chunks padded to 2 bytes.
Bytes riff(const std::vector<Chunk>& chunks, int64_t declaredTop = -1, const std::string& top = "RIFF",
           const std::string& form = "WAVE");
// Wave64: GUIDs, 64-bit sizes that include the header, chunks padded to 8 bytes.
Bytes w64(const std::vector<Chunk>& chunks, int64_t declaredTop = -1);

Bytes pcm16(const std::vector<int16_t>& samples);

}  // namespace wavetest
