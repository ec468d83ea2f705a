/*
 * Builds wave files in memory. riff() and w64() first collect the form type and the chunks in a
 * body and put the header in front last, when the body's size is known. All numbers go out low
 * byte first, whatever the machine. Declared sizes can differ from the real ones, which gives the
 * tests damaged files.
 */
#include "WaveBuilder.h"

#include <cstring>

namespace wavetest {
namespace {

const unsigned char kRiffGuid[16] = {0x72, 0x69, 0x66, 0x66, 0x2E, 0x91, 0xCF, 0x11,
                                     0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00};
const unsigned char kTail[12] = {0xF3, 0xAC, 0xD3, 0x11, 0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};

void putId(Bytes& b, const std::string& id) {
    // Shorter ids are filled up with spaces, longer ones cut.
    for (int i = 0; i < 4; ++i) b.push_back(i < int(id.size()) ? (unsigned char)id[i] : ' ');
}

void putGuid(Bytes& b, const std::string& id) {
    putId(b, id);
    b.insert(b.end(), kTail, kTail + 12);
}

}  // namespace

void put16(Bytes& b, uint16_t v) {
    b.push_back(v & 0xFF);
    b.push_back(v >> 8);
}
void put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}
void put64(Bytes& b, uint64_t v) {
    for (int i = 0; i < 8; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}

Bytes fmtBlock(int tag, int channels, uint32_t rate, int bits) {
    Bytes b;
    // Bits are rounded up to whole bytes: 12-bit stereo gives 2 * 2 = 4.
    const int align = channels * ((bits + 7) / 8);
    put16(b, uint16_t(tag));
    put16(b, uint16_t(channels));
    put32(b, rate);
    put32(b, rate * uint32_t(align));
    put16(b, uint16_t(align));
    put16(b, uint16_t(bits));
    return b;
}

Bytes riff(const std::vector<Chunk>& chunks, int64_t declaredTop, const std::string& top, const std::string& form) {
    Bytes body;
    putId(body, form);
    for (const Chunk& c : chunks) {
        putId(body, c.id);
        put32(body, uint32_t(c.declared == Chunk::kAuto ? c.payload.size() : c.declared));
        body.insert(body.end(), c.payload.begin(), c.payload.end());
        // The pad byte is not in the chunk's declared size, but it counts in the top size.
        if (c.payload.size() % 2) body.push_back(0);
    }
    Bytes out;
    putId(out, top);
    put32(out, uint32_t(declaredTop < 0 ? int64_t(body.size()) : declaredTop));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes w64(const std::vector<Chunk>& chunks, int64_t declaredTop) {
    Bytes body;
    putGuid(body, "wave");
    for (const Chunk& c : chunks) {
        putGuid(body, c.id);
        // 24 is the GUID plus the size field: a payload of 10 bytes declares 34 and is then padded
        // to 40.
        put64(body, c.declared == Chunk::kAuto ? uint64_t(c.payload.size()) + 24 : c.declared);
        body.insert(body.end(), c.payload.begin(), c.payload.end());
        while (body.size() % 8) body.push_back(0);
    }
    Bytes out(kRiffGuid, kRiffGuid + 16);
    // The body lacks the leading GUID and this size field, hence 24 more.
    put64(out, uint64_t(declaredTop < 0 ? int64_t(body.size()) + 24 : declaredTop));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes pcm16(const std::vector<int16_t>& samples) {
    Bytes b;
    for (int16_t s : samples) put16(b, uint16_t(s));
    return b;
}

}  // namespace wavetest
