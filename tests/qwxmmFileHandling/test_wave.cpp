/*
 * Checks reading and writing of waves in RIFF and Wave64 form, against sox, against byte layouts
 * worked out by hand and against deliberately broken files. Input is built from chunks or saved
 * through qwxmmFileHandling, then reopened by path and container code and read as float frames or
 * walked chunk by chunk. A wave being written appears at its name only once it is finished, which
 * is why writers are closed, mostly by leaving a block, before the result is read. Log records and
 * message boxes collect in a shared store, so it has to be cleared before the action whose records
 * are checked.
 */
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/filefn.h>

#include "LogCapture.h"
#include "WaveBuilder.h"
#include "qwxmmFileHandling/qwxmmFileHandling.h"
#include "tests/support/TestSupport.h"

namespace {

using wavetest::Bytes;
using wavetest::Chunk;

bool haveSox() { return vlxtest::run("sox --version > /dev/null 2>&1") == 0; }

// Opens the file anew and returns its values interleaved, frames times channels of them. The limit
// counts frames, not values. A refused file gives an empty vector, so callers compare the size
// before they index.
std::vector<float> readAll(const std::string& path, int container, int limit = 100000) {
    qwxmmFileHandling wave(path, container, false);
    int frames = -1;
    std::unique_ptr<float[]> data(wave.getWaveData(limit, frames, QWX_CHUNK_DATA));
    if (!data) return {};
    return std::vector<float>(data.get(), data.get() + frames * wave.getWaveChannels());
}

// Known 16-bit values, multiples of 256 so that sox's 8-bit conversion is exact.
const std::vector<int16_t> kKnown = {256, -256, 32512, -32768, 0, 16384};

// Six formats, two containers and two channel counts make 24 combinations, less the two skipped
// below. The same six values are read as six mono frames or three stereo ones.
TEST(WaveRead, SoxFilesOfEveryFormatReadBackTheirValues) {
    if (!haveSox()) GTEST_SKIP() << "sox is not installed";
    vlxtest::TempDir dir;
    const std::string raw = dir.file("in.raw");
    ASSERT_TRUE(vlxtest::writeBytes(raw, wavetest::pcm16(kKnown)));

    // Tag 1 stands for integer samples and tag 3 for floating point. isInt16 picks the divisor
    // that the expected values need.
    struct Format {
        const char* args;  // sox output options
        int tag, bits;
        bool isInt16;
    } formats[] = {
        {"-e unsigned -b 8", 1, 8, false},   {"-e signed -b 16", 1, 16, true},
        {"-e signed -b 24", 1, 24, false},   {"-e signed -b 32", 1, 32, false},
        {"-e floating-point -b 32", 3, 32, false}, {"-e floating-point -b 64", 3, 64, false},
    };
    // The sox type wavpcm keeps the plain format tag for all these depths; the type wav would
    // switch to the extensible one, which the reader refuses.
    struct Container {
        const char* type;
        int code;
    } containers[] = {{"wavpcm", QWX_CONTAINER_RIFF}, {"w64", QWX_CONTAINER_W64}};

    for (const Container& c : containers)
        for (const Format& f : formats)
            for (int channels : {1, 2}) {
                // sox 14.4 writes 64-bit float Wave64 data as unscaled integers.
                if (c.code == QWX_CONTAINER_W64 && f.tag == 3 && f.bits == 64) continue;
                const std::string out = dir.file("t.wav");
                // The option -D turns dithering off. Sox would otherwise add noise when it reduces
                // to 8 bits, and the exact comparison would fail.
                const std::string cmd = "sox -D -t raw -r 48000 -e signed -b 16 -c " + std::to_string(channels) + " " +
                                        raw + " -t " + c.type + " " + f.args + " " + out + " 2>/dev/null";
                ASSERT_EQ(vlxtest::run(cmd), 0) << cmd;
                SCOPED_TRACE(cmd);

                qwxmmFileHandling wave(out, c.code, false);
                ASSERT_TRUE(wave.IsOpened());
                EXPECT_EQ(wave.getWaveChannels(), channels);
                EXPECT_EQ(wave.getWaveSampleRate(), 48000);
                // Samples are counted per channel: six values in stereo are 3.
                EXPECT_EQ(wave.getWaveSamples(), int64_t(kKnown.size()) / channels);
                EXPECT_EQ(wave.getFormatTag(), f.tag);
                EXPECT_EQ(wave.getBitsPerSample(), f.bits);

                const std::vector<float> got = readAll(out, c.code);
                ASSERT_EQ(got.size(), kKnown.size());
                // 16-bit data is divided by 32767, the other formats by 32768. So 256 reads as 256
                // / 32767 from a 16-bit file but as exactly 0.0078125 from the rest, and -32768 in
                // 16 bits lands slightly below -1.
                for (size_t i = 0; i < got.size(); ++i)
                    EXPECT_EQ(got[i], f.isInt16 ? kKnown[i] / 32767.0f : kKnown[i] / 32768.0f) << i;

                // A frame limit below the file's length reads only that many.
                qwxmmFileHandling limited(out, c.code, false);
                int frames = 0;
                std::unique_ptr<float[]> two(limited.getWaveData(2, frames, QWX_CHUNK_DATA));
                ASSERT_TRUE(two);
                EXPECT_EQ(frames, 2);
                // The last value of the second frame has index 1 in mono and 3 in stereo, so this
                // looks at the very end of the shortened read.
                EXPECT_EQ(two[2 * channels - 1], got[2 * channels - 1]);
            }
}

TEST(WaveRead, ExtensibleFormatIsRefused) {
    if (!haveSox()) GTEST_SKIP() << "sox is not installed";
    vlxtest::TempDir dir;
    const std::string raw = dir.file("in.raw");
    ASSERT_TRUE(vlxtest::writeBytes(raw, wavetest::pcm16(kKnown)));
    const std::string out = dir.file("ext.wav");
    // For 24 bits the sox type wav writes the extensible tag, unlike wavpcm in the test above.
    ASSERT_EQ(vlxtest::run("sox -t raw -r 44100 -e signed -b 16 -c 1 " + raw + " -t wav -b 24 " + out), 0);
    wavetest::clearLog();
    qwxmmFileHandling wave(out, QWX_CONTAINER_RIFF, false);
    // Starts at -1 to show that a refused read still sets the count to 0.
    int frames = -1;
    EXPECT_EQ(wave.getWaveData(100, frames, QWX_CHUNK_DATA), nullptr);
    EXPECT_EQ(frames, 0);
    // The tag is a signed 16-bit field: the extensible tag 0xFFFE reads as -2.
    EXPECT_TRUE(wavetest::logged("Wrong m_iFormatTag, -2, 24 bps"));
    EXPECT_TRUE(wavetest::logged("Formattag = -2"));
}

// Three interleaved stereo frames, 3 * 2 * 4 = 24 bytes of data, with both full-scale values and
// zero among them.
const std::vector<float> kStereo3 = {0.5f, -0.25f, 1.0f, -1.0f, 0.125f, 0.0f};

TEST(WaveWrite, FloatWaveHasTheExactLayout) {
    vlxtest::TempDir dir;
    const std::string path = dir.file("out.wav");
    {
        qwxmmFileHandling wave(path, QWX_CONTAINER_RIFF, true);
        ASSERT_TRUE(wave.IsOpened());
        ASSERT_TRUE(wave.saveWaveData(kStereo3.data(), 3, 2, 44100));
    }
    // The size 60 covers what follows it: 4 for the form type, 8 + 16 for the format chunk and 8 +
    // 24 for the data, which makes a file of 68 bytes. In the format chunk, 44 AC is 44100, a
    // frame takes 8 bytes, and 20 62 05 00 is the byte rate 44100 * 8 = 352800.
    Bytes expected = {'R', 'I', 'F', 'F', 60, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                      0x03, 0x00, 0x02, 0x00, 0x44, 0xAC, 0x00, 0x00, 0x20, 0x62, 0x05, 0x00, 0x08, 0x00, 0x20, 0x00,
                      'd', 'a', 't', 'a', 24, 0, 0, 0};
    // The floats are compared as they lie in memory, which matches the file's order only on a
    // machine that stores the low byte first.
    const unsigned char* s = reinterpret_cast<const unsigned char*>(kStereo3.data());
    expected.insert(expected.end(), s, s + 24);
    EXPECT_EQ(vlxtest::readBytes(path), expected);
    EXPECT_EQ(readAll(path, QWX_CONTAINER_RIFF), kStereo3);
}

TEST(WaveWrite, Wave64SizesIncludeHeadersAndChunksAlignTo8) {
    vlxtest::TempDir dir;
    const std::string path = dir.file("out.w64");
    {
        qwxmmFileHandling wave(path, QWX_CONTAINER_W64, true);
        ASSERT_TRUE(wave.saveWaveData(kStereo3.data(), 3, 2, 44100));
    }
    const Bytes b = vlxtest::readBytes(path);
    // The top-level header takes 16 + 8 + 16 = 40 bytes, the format chunk 24 + 16 = 40 and the
    // data chunk 24 + 24 = 48. The chunks start at 40 and 80, already multiples of 8, so no
    // padding is added.
    ASSERT_EQ(b.size(), 128u);
    // Reads eight bytes stored low byte first. It starts at the highest one and shifts, so 80
    // followed by seven zero bytes (in hex) gives 128.
    auto u64 = [&](size_t at) {
        uint64_t v = 0;
        for (int i = 7; i >= 0; --i) v = (v << 8) | b[at + i];
        return v;
    };
    EXPECT_EQ(u64(16), 128u) << "top-level size is the whole file";
    EXPECT_EQ(std::string(b.begin() + 24, b.begin() + 28), "wave");
    EXPECT_EQ(std::string(b.begin() + 40, b.begin() + 44), "fmt ");
    // A Wave64 chunk counts its own 24-byte header, so 16 bytes of format give 40. In RIFF the
    // same chunk says 16.
    EXPECT_EQ(u64(56), 40u);
    EXPECT_EQ(std::string(b.begin() + 80, b.begin() + 84), "data");
    EXPECT_EQ(u64(96), 48u);
    EXPECT_EQ(readAll(path, QWX_CONTAINER_W64), kStereo3);
}

TEST(WaveWrite, SoxReadsOurFloatFiles) {
    if (!haveSox()) GTEST_SKIP() << "sox is not installed";
    vlxtest::TempDir dir;
    std::vector<float> signal(1001);
    // Values run from -0.5 to 16 / 17 - 0.5, about 0.44, and so never clip. The period of 17 is
    // odd, so the two channels of the stereo case differ.
    for (size_t i = 0; i < signal.size(); ++i) signal[i] = float(i % 17) / 17.0f - 0.5f;

    struct Case {
        int container;
        const char* type;
        int channels;
        // Frames times channels must stay within the 1001 values of the signal. The Wave64 case
        // takes 1000 frames because 4000 bytes are a multiple of 8 and need no padding; 1001
        // frames would need 4 pad bytes, which sox would count as another sample.
        int frames;
    } cases[] = {{QWX_CONTAINER_RIFF, "wav", 1, 1001},
                 {QWX_CONTAINER_RIFF, "wav", 2, 500},
                 // sox 14.4 scales Wave64 float samples wrongly (its own files too) and reads a
                 // data chunk's pad bytes as samples: for Wave64 only its header view is compared.
                 {QWX_CONTAINER_W64, "w64", 1, 1000}};
    for (const Case& c : cases) {
        const std::string path = dir.file(std::string("ours.") + c.type);
        const int frames = c.frames;
        {
            qwxmmFileHandling wave(path, c.container, true);
            ASSERT_TRUE(wave.saveWaveData(signal.data(), frames, c.channels, 96000));
        }
        const std::string info = dir.file("info.txt");
        // The commands below append, so the lines of the case before have to go first.
        std::remove(info.c_str());
        const std::string q = " " + path + " 2>/dev/null >> " + info;
        // Three calls add one line each: rate, channels and samples per channel. The last is
        // therefore compared with the frame count, not with the number of values.
        ASSERT_EQ(vlxtest::run("sox --i -r" + q + " && sox --i -c" + q + " && sox --i -s" + q), 0);
        EXPECT_EQ(vlxtest::readText(info),
                  "96000\n" + std::to_string(c.channels) + "\n" + std::to_string(frames) + "\n");
        if (c.container == QWX_CONTAINER_W64) continue;
        const std::string raw = dir.file("back.raw");
        ASSERT_EQ(vlxtest::run(std::string("sox -D -t ") + c.type + " " + path +
                               " -t raw -e floating-point -b 32 " + raw + " 2>/dev/null"),
                  0);
        const Bytes back = vlxtest::readBytes(raw);
        ASSERT_EQ(back.size(), size_t(frames) * c.channels * 4);
        // sox passes samples through its 32-bit integers: equal within a few float steps.
        for (size_t i = 0; i < back.size() / 4; ++i) {
            float v;
            // Copying the bytes avoids reading a float through a pointer into a byte buffer.
            std::memcpy(&v, back.data() + 4 * i, 4);
            ASSERT_NEAR(v, signal[i], 1e-7f) << c.type << " " << c.channels << " sample " << i;
        }
    }
}

TEST(WaveEncoding, ScrambledFileRoundTrips) {
    vlxtest::TempDir dir;
    const std::vector<int16_t> samples = {1000, -1000, 32767, -32768, 5, 0};
    const Bytes pcm = wavetest::pcm16(samples);
    for (int container : {QWX_CONTAINER_RIFF, QWX_CONTAINER_W64}) {
        const std::string path = dir.file("ir.ewav");
        {
            qwxmmFileHandling wave(path, container, true);
            // The encoding has to be set before the data chunk is written, since that is when the
            // samples are scrambled.
            ASSERT_TRUE(wave.setEncoding(3, ""));
            // The chunks are written one at a time because saveWaveData takes floats, and this
            // test needs 16-bit samples.
            const Bytes fmt = wavetest::fmtBlock(1, 2, 48000, 16);
            ASSERT_TRUE(wave.WriteCompleteChunk(QWX_CHUNK_FMT, fmt.data(), 16));
            ASSERT_TRUE(wave.WriteCompleteChunk(QWX_CHUNK_DATA, pcm.data(), int64_t(pcm.size())));
        }
        // The stored payload is the samples XOR-ed with one table byte.
        const Bytes file = vlxtest::readBytes(path);
        qwxmmFileHandling find(path, container, false);
        // The position is that of the payload, past the chunk header, so it can index the file's
        // bytes directly.
        const int64_t at64 = find.FindChunkPosition(QWX_CHUNK_DATA);
        ASSERT_GT(at64, 0);
        const size_t at = size_t(at64);
        const unsigned char key = qwxmmFileHandling::scramblingByte(3);
        // XOR with 0 changes nothing, and the comparison below would then pass on unscrambled
        // data.
        ASSERT_NE(key, 0);
        for (size_t i = 0; i < pcm.size(); ++i) ASSERT_EQ(file[at + i], pcm[i] ^ key) << i;

        qwxmmFileHandling wave(path, container, false);
        int encoding = -1;
        // Starts non-empty to show that the call replaces the text.
        wxString text = "x";
        EXPECT_TRUE(wave.getEncoding(encoding, text));
        EXPECT_EQ(encoding, 3);
        EXPECT_TRUE(text.empty());
        const std::vector<float> got = readAll(path, container);
        ASSERT_EQ(got.size(), samples.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], samples[i] / 32767.0f);

        // The chunk walk unscrambles the data chunk as well.
        qwxmmFileHandling walk(path, container, false);
        char* payload = nullptr;
        int size = 0, index = -1;
        bool seen = false;
        // Each payload is a new array that passes to the caller. The size leaves padding out: the
        // 12 data bytes come back as 12, although Wave64 pads that chunk by 4.
        while (walk.ReadNextChunk(&payload, size, index)) {
            if (index == QWX_CHUNK_DATA) {
                EXPECT_EQ(Bytes(payload, payload + size), pcm);
                seen = true;
            }
            delete[] payload;
        }
        // Without this, a walk that stopped before the data chunk would pass unnoticed.
        EXPECT_TRUE(seen);
    }
}

TEST(WaveEncoding, TextEncodingIsNotScrambled) {
    vlxtest::TempDir dir;
    const std::string path = dir.file("t.wav");
    {
        qwxmmFileHandling wave(path, QWX_CONTAINER_RIFF, true);
        ASSERT_TRUE(wave.setEncoding(0, "impulse v2"));
        ASSERT_TRUE(wave.saveWaveData(kStereo3.data(), 3, 2, 44100));
        // Valid numbers run from 0 to QWX_ENCODING_TABLE_SIZE - 1. A refused call leaves the
        // encoding already stored as it was, as the read below shows.
        EXPECT_FALSE(wave.setEncoding(QWX_ENCODING_TABLE_SIZE, "")) << "beyond the table";
        EXPECT_FALSE(wave.setEncoding(-1, ""));
    }
    qwxmmFileHandling wave(path, QWX_CONTAINER_RIFF, false);
    int encoding = -1;
    wxString text;
    EXPECT_TRUE(wave.getEncoding(encoding, text));
    EXPECT_EQ(encoding, 0);
    EXPECT_EQ(text, "impulse v2");
    EXPECT_EQ(readAll(path, QWX_CONTAINER_RIFF), kStereo3);

    const std::string plain = dir.file("plain.wav");
    {
        qwxmmFileHandling w(plain, QWX_CONTAINER_RIFF, true);
        w.saveWaveData(kStereo3.data(), 3, 2, 44100);
    }
    qwxmmFileHandling p(plain, QWX_CONTAINER_RIFF, false);
    // Without an encoding chunk the answer is false and the text is emptied. The number is 0 here
    // and for a text encoding alike, so the return value is what tells them apart.
    EXPECT_FALSE(p.getEncoding(encoding, text));
    EXPECT_EQ(encoding, 0);
    EXPECT_TRUE(text.empty());
}

// ------------------------------------------------------------------ hostile input

Chunk fmt16(int channels = 1, uint32_t rate = 44100, int bits = 16, int tag = 1) {
    // The parameters come in another order than in fmtBlock, so that the tag, which is seldom
    // changed, can be left out. kAuto declares the payload's real size.
    return {"fmt ", wavetest::fmtBlock(tag, channels, rate, bits), Chunk::kAuto};
}
// Four 16-bit values, which is where the 4 in the frames column of the table below comes from:
// four mono frames.
Chunk data4() { return {"data", wavetest::pcm16({100, -100, 200, -200}), Chunk::kAuto}; }
// Without a declared size, the text is filled with zeros to 128 bytes and the header tells the
// truth. With one, the payload is the bare text and the header claims the given size, so a chunk
// can promise more than the file holds.
Chunk qwxe(const std::string& text, int64_t declared = -1) {
    Bytes p(text.begin(), text.end());
    if (declared < 0) p.resize(128, 0);
    return {"qwxe", p, declared < 0 ? Chunk::kAuto : uint64_t(declared)};
}

const char kErr[] = "An error has been detected loading the waveform\n\n %s\n\nPlease try to open Vorlance Options "
                    "dialog and enable \"One-time Log\" and follow the instructions for sending the log file to "
                    "Ostrel support.";

// Replaces the first %s by plain text search, not by printf, so a percent sign in a path stays as
// it is.
std::string withName(const std::string& format, const std::string& name) {
    const size_t at = format.find("%s");
    return at == std::string::npos ? format : format.substr(0, at) + name + format.substr(at + 2);
}

// One broken file and what it must lead to. Opening and reading are judged separately: a bad
// top-level header or an unknown encoding stops the open, while a bad format chunk comes out only
// when samples are asked for.
struct Hostile {
    const char* what;
    Bytes bytes;
    int container;
    bool opens;
    int frames;            // frames getWaveData returns (0: none)
    const char* logText;   // a record that must be logged, or null
    const char* boxText;   // a message box that must be asked for (%s: the file name), or null
};

TEST(WaveRead, HostileFilesGiveTheirErrorNeverACrash) {
    vlxtest::TempDir dir;
    // Six bytes, two short of the 8-byte RIFF header.
    Bytes truncatedHeader = {'R', 'I', 'F', 'F', 4, 0};
    // The header is whole, but just two of the four form type letters follow.
    Bytes noForm = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A'};
    // The header claims 0x7FFFFFF0 = 2147483632 bytes where 4 * 2 = 8 follow, and those 8 still
    // give four frames.
    Bytes bigData = wavetest::riff({fmt16(), {"data", wavetest::pcm16({1, 2, 3, 4}), 0x7FFFFFF0}});
    // The literal is split because a hex escape takes in all hex digits that follow: without the
    // break, \x01a would be the single character 0x1A and the id one letter short.
    Bytes badId = wavetest::riff({fmt16(), {"da\x01" "a", wavetest::pcm16({1}), Chunk::kAuto}});
    // A Wave64 size includes the 24-byte chunk header, so 8 can never be right.
    Bytes w64Short = wavetest::w64({fmt16(), {"data", {}, 8}});
    // Has the top bit set, so it turns negative as a signed 64-bit number.
    Bytes w64Huge = wavetest::w64({fmt16(), {"data", wavetest::pcm16({1, 2}), 0x8000000000000010ull}});
    // Fits a signed 64-bit number by itself, but overflows once the chunk's position in the file
    // is added.
    Bytes w64Max = wavetest::w64({fmt16(), {"data", wavetest::pcm16({1, 2}), 0x7FFFFFFFFFFFFFFFull}});

    // Several entries rest on the search going forward only: a data chunk before the format chunk
    // is not found, nor is one swallowed by a format chunk that claims 0xFFFFFFF0 bytes. The
    // encoding number with twenty digits is held at the largest int, 2147483647, instead of
    // wrapping to a number that might be valid. A sample rate of 0 brings up the message, yet the
    // four frames are still delivered.
    const std::vector<Hostile> cases = {
        {"truncated header", truncatedHeader, 1, false, 0,
         "qwxmmFileHandling::Open iReadBytes != getSizeofMMSUBCHUNKHEADER()", nullptr},
        {"truncated form type", noForm, 1, false, 0, "qwxmmFileHandling::Open iReadBytes != getSizeofMMID()", nullptr},
        {"not a riff file", wavetest::riff({fmt16(), data4()}, -1, "RIFX"), 1, false, 0, "is not a riff file...",
         nullptr},
        {"lower-case riff", wavetest::riff({fmt16(), data4()}, -1, "riff"), 1, true, 4, nullptr, nullptr},
        {"form type other than WAVE", wavetest::riff({fmt16(), data4()}, -1, "Riff", "AIFF"), 1, true, 4, nullptr,
         nullptr},
        {"riff size beyond the file", wavetest::riff({fmt16(), data4()}, 100000), 1, true, 4,
         "Riff chunk is 'bigger' than total size of file", nullptr},
        {"data size beyond the file", bigData, 1, true, 4, "claims 2147483632 bytes, the file holds 8; reading those",
         nullptr},
        {"fmt size beyond the file", wavetest::riff({{"fmt ", wavetest::fmtBlock(1, 1, 44100, 16), 0xFFFFFFF0}, data4()}),
         1, true, 0, nullptr, "Could not find data chunk in the waveform\n\n %s"},
        {"short fmt chunk", wavetest::riff({{"fmt ", {1, 0, 1, 0, 0x44, 0xAC, 0, 0}, Chunk::kAuto}, data4()}), 1, true, 0,
         nullptr, kErr},
        {"zero channels", wavetest::riff({fmt16(0), data4()}), 1, true, 0, nullptr, kErr},
        {"absurd channel count", wavetest::riff({fmt16(1000), data4()}), 1, true, 0, nullptr, kErr},
        {"negative channel count", wavetest::riff({fmt16(-2), data4()}), 1, true, 0, nullptr, kErr},
        {"absurd bit depth", wavetest::riff({fmt16(1, 44100, 200), data4()}), 1, true, 0, nullptr, kErr},
        {"integer of 64 bits", wavetest::riff({fmt16(1, 44100, 64), data4()}), 1, true, 0,
         "Wrong m_iFormatTag, 1, 64 bps", nullptr},
        {"zero sample rate", wavetest::riff({fmt16(1, 0), data4()}), 1, true, 4, nullptr, kErr},
        {"float of 16 bits", wavetest::riff({fmt16(1, 44100, 16, 3), data4()}), 1, true, 0,
         "Wrong m_iFormatTag, 3, 16 bps", nullptr},
        {"unknown encoding", wavetest::riff({qwxe("9"), fmt16(), data4()}), 1, false, 0, "Unknown qwx data encoding 9",
         nullptr},
        {"huge encoding number", wavetest::riff({qwxe("99999999999999999999"), fmt16(), data4()}), 1, false, 0,
         "Unknown qwx data encoding 2147483647", nullptr},
        {"encoding chunk beyond the file", wavetest::riff({fmt16(), data4(), qwxe("3", 0x7FFFFFFF)}), 1, true, 4,
         "Integer = 3", nullptr},
        {"data before fmt", wavetest::riff({data4(), fmt16()}), 1, true, 0, nullptr,
         "Could not find data chunk in the waveform\n\n %s"},
        {"no fmt chunk", wavetest::riff({data4()}), 1, true, 0, nullptr,
         "Could not find format information in the waveform\n\n %s"},
        {"chunk id with a control byte", badId, 1, true, 0, "Invalid chunk id", nullptr},
        {"wave64 chunk shorter than its header", w64Short, 2, true, 0, "Invalid chunk length", nullptr},
        {"wave64 chunk size beyond 2^63", w64Huge, 2, true, 0, "Invalid chunk length", nullptr},
        {"wave64 chunk end beyond 2^63", w64Max, 2, true, 0, "Invalid chunk length", nullptr},
        {"wave64 top size below its header", wavetest::w64({fmt16(), data4()}, 3), 2, true, 0, nullptr, nullptr},
        {"empty file", {}, 1, false, 0, "qwxmmFileHandling::Open iReadBytes != getSizeofMMSUBCHUNKHEADER()", nullptr},
    };

    for (const Hostile& h : cases) {
        SCOPED_TRACE(h.what);
        const std::string path = dir.file("hostile.wav");
        ASSERT_TRUE(vlxtest::writeBytes(path, h.bytes));
        wavetest::clearLog();
        qwxmmFileHandling wave(path, h.container, false);
        EXPECT_EQ(wave.IsOpened(), h.opens);
        int frames = -1;
        std::unique_ptr<float[]> data(wave.getWaveData(100000, frames, QWX_CHUNK_DATA));
        // The count starts at -1, so even a file that did not open has to set it.
        EXPECT_EQ(frames, h.frames);
        // The pointer is null exactly when there are no frames, so callers may test either one.
        EXPECT_EQ(bool(data), h.frames > 0);
        if (!h.opens) {
            // Queries on a file that did not open answer 0 instead of reading.
            EXPECT_EQ(wave.getWaveChannels(), 0);
            EXPECT_EQ(wave.getWaveSamples(), 0);
        }
        if (h.logText) {
            EXPECT_TRUE(wavetest::logged(h.logText)) << h.logText;
        }
        if (h.boxText) {
            EXPECT_TRUE(wavetest::messaged(withName(h.boxText, path))) << h.boxText;
        }
    }
}

TEST(WaveRead, DataBeyondTheFileReadsWhatIsThereWithinALimit) {
    vlxtest::TempDir dir;
    const std::string path = dir.file("big.wav");
    ASSERT_TRUE(vlxtest::writeBytes(path, wavetest::riff({fmt16(), {"data", wavetest::pcm16({1, 2, 3, 4}), 0x7FFFFFF0}})));
    qwxmmFileHandling wave(path, QWX_CONTAINER_RIFF, false);
    EXPECT_EQ(wave.getWaveSamples(), 4) << "the frames really there are reported";
    int frames = 0;
    std::unique_ptr<float[]> data(wave.getWaveData(3, frames, QWX_CHUNK_DATA));
    ASSERT_TRUE(data);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(data[2], 3 / 32767.0f);
    // Everything there is read; the missing part is not made up.
    data.reset(wave.getWaveData(100000, frames, QWX_CHUNK_DATA));
    // The second read on the same object starts at the first frame again: it gives four frames,
    // not the one left over by the read of three.
    ASSERT_TRUE(data);
    ASSERT_EQ(frames, 4);
    EXPECT_EQ(data[3], 4 / 32767.0f);
    // A cut inside a frame gives the whole frames before it (stereo, 16 bit: 4 bytes each).
    Bytes cutStereo = wavetest::riff({fmt16(2), {"data", wavetest::pcm16({1, 2, 3, 4, 5, 6}), 0x1000}});
    // Of the 12 data bytes 10 remain: two whole frames of 4 bytes and half of a third, which is
    // dropped.
    cutStereo.resize(cutStereo.size() - 2);
    ASSERT_TRUE(vlxtest::writeBytes(dir.file("stereo.wav"), cutStereo));
    qwxmmFileHandling stereo(dir.file("stereo.wav"), QWX_CONTAINER_RIFF, false);
    EXPECT_EQ(stereo.getWaveSamples(), 2);
    data.reset(stereo.getWaveData(100000, frames, QWX_CHUNK_DATA));
    ASSERT_TRUE(data);
    EXPECT_EQ(frames, 2);

    // The walker shrinks the chunk to the file and refuses to read it whole.
    qwxmmFileHandling walk(path, QWX_CONTAINER_RIFF, false);
    ASSERT_TRUE(walk.FindChunk(QWX_CHUNK_DATA));
    wavetest::clearLog();
    // False reports the damage, but the call also corrects the chunk's size, here to the 8 bytes
    // that the file holds.
    EXPECT_FALSE(walk.ValidateCurrentChunk());
    EXPECT_EQ(walk.currentChunkSize(), 8);
    EXPECT_TRUE(wavetest::logged("Unexpected end of file. Chunk \"data\" may be corrupt. (" +
                                 std::to_string(0x7FFFFFF0 - 8) + " bytes are missing)"));
    qwxmmFileHandling walk2(path, QWX_CONTAINER_RIFF, false);
    char* payload = nullptr;
    int size = -1, index = -1;
    ASSERT_TRUE(walk2.ReadNextChunk(&payload, size, index));
    EXPECT_EQ(index, QWX_CHUNK_FMT);
    delete[] payload;
    // Unlike getWaveData, the walker hands out no partial chunk. The pointer still holds the
    // address freed above, so it has to be set to null for a caller that deletes it after a
    // failure.
    EXPECT_FALSE(walk2.ReadNextChunk(&payload, size, index));
    EXPECT_EQ(payload, nullptr);
    EXPECT_EQ(size, 0);
}

TEST(WaveRead, EncodingChunkIsReadToAt128Bytes) {
    vlxtest::TempDir dir;
    const std::string path = dir.file("e.wav");
    const std::string longText(300, 'x');
    ASSERT_TRUE(vlxtest::writeBytes(path, wavetest::riff({{"qwxe", Bytes(longText.begin(), longText.end()), Chunk::kAuto},
                                                          fmt16(), data4()})));
    qwxmmFileHandling wave(path, QWX_CONTAINER_RIFF, false);
    ASSERT_TRUE(wave.IsOpened());
    int encoding = -1;
    wxString text;
    EXPECT_TRUE(wave.getEncoding(encoding, text));
    // A payload that is not a number counts as text under encoding 0.
    EXPECT_EQ(encoding, 0);
    EXPECT_EQ(text, wxString(std::string(128, 'x')));
    // The 172 bytes of text beyond the limit must be skipped as well, or the format chunk after
    // them would not be found.
    EXPECT_EQ(readAll(path, QWX_CONTAINER_RIFF).size(), 4u);
}

TEST(WaveChunks, OddChunkIsPaddedAndWalkedPast) {
    vlxtest::TempDir dir;
    const std::string path = dir.file("odd.wav");
    ASSERT_TRUE(vlxtest::writeBytes(path, wavetest::riff({fmt16(), {"LIST", {1, 2, 3}, Chunk::kAuto}, data4()})));
    qwxmmFileHandling wave(path, QWX_CONTAINER_RIFF, false);
    wavetest::clearLog();
    char* payload = nullptr;
    int size = 0, index = 0;
    std::vector<int> seen;
    // The loop ends on false both at the end of the file and on a damaged chunk; the log record
    // checked below tells that this was the end.
    while (wave.ReadNextChunk(&payload, size, index)) {
        seen.push_back(index);
        delete[] payload;
    }
    EXPECT_EQ(seen, (std::vector<int>{QWX_CHUNK_FMT, QWX_CHUNK_LIST, QWX_CHUNK_DATA}));
    // The payload of LIST starts at 12 + 24 + 8 = 44 and ends at 47. RIFF chunks begin at even
    // offsets, so one pad byte is skipped to reach 48.
    EXPECT_TRUE(wavetest::logged("File pointer is not aligned. Jumping forward 1 bytes"));
    EXPECT_TRUE(wavetest::logged("We have read all data in the file"));
    EXPECT_TRUE(wave.IsOpened());
}

TEST(WaveChunks, WalkerNamesAndPositions) {
    vlxtest::TempDir dir;
    const std::string path = dir.file("n.wav");
    ASSERT_TRUE(vlxtest::writeBytes(path, wavetest::riff({fmt16(), {"junk", {9, 9}, Chunk::kAuto}, data4()})));
    qwxmmFileHandling wave(path, QWX_CONTAINER_RIFF, false);
    // The top-level header takes 12 bytes, the format chunk 8 + 16, the junk chunk 8 + 2 and the
    // data header 8, so the payload starts at 54.
    EXPECT_EQ(wave.FindChunkPosition(QWX_CHUNK_DATA), 12 + 8 + 16 + 8 + 2 + 8);
    EXPECT_EQ(wave.GetFOURCC(), int('d' | 'a' << 8 | 't' << 16 | 'a' << 24));
    // Null asks for the name of the current chunk; a pointer asks for the name of the four bytes
    // it leads to.
    EXPECT_STREQ(wave.GetChunkNameAsString(nullptr), "data");
    const unsigned char zero[4] = {0};
    EXPECT_STREQ(wave.GetChunkNameAsString(zero), "Unknown!");
    // Four letters and the terminating zero.
    char name[5];
    EXPECT_EQ(wave.figureOutChunkId(name), QWX_CHUNK_DATA);
    EXPECT_STREQ(name, "data");
    EXPECT_FALSE(wave.FindChunk(QWX_CHUNK_FMT)) << "a search never goes back";
    EXPECT_FALSE(wave.FindChunk(99));

    qwxmmFileHandling again(path, QWX_CONTAINER_RIFF, false);
    char* payload = nullptr;
    int size = 0, index = 0;
    ASSERT_TRUE(again.ReadNextChunk(&payload, size, index));
    delete[] payload;
    wavetest::clearLog();
    ASSERT_TRUE(again.ReadNextChunk(&payload, size, index));
    // An unknown chunk does not end the walk: the call returns true with index -1 and no payload.
    // Callers must check the index before they use the pointer.
    EXPECT_EQ(index, -1);
    EXPECT_EQ(payload, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_TRUE(wavetest::logged("Unknown chunk \"junk\""));
}

TEST(WaveWrite, RewriteChunkAndDelete) {
    vlxtest::TempDir dir;
    const std::string path = dir.file("rw.wav");
    std::vector<float> later = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    {
        qwxmmFileHandling wave(path, QWX_CONTAINER_RIFF, true);
        ASSERT_TRUE(wave.saveWaveData(kStereo3.data(), 3, 2, 44100));
        // No length is passed, so the buffer has to cover the whole chunk as it stands in the
        // file, here six floats or 24 bytes.
        EXPECT_TRUE(wave.ReWriteCompleteChunk(QWX_CHUNK_DATA, later.data()));
        wavetest::clearLog();
        EXPECT_FALSE(wave.ReWriteCompleteChunk(QWX_CHUNK_BEXT, later.data()));
        EXPECT_TRUE(wavetest::logged("Chunk to be re-written was not found in file"));
        EXPECT_TRUE(wave.saveWaveData(kStereo3.data(), 0, 2, 44100)) << "appends after the rewrite";
    }
    EXPECT_EQ(readAll(path, QWX_CONTAINER_RIFF), later);
    // The first save makes 68 bytes. Saving zero frames adds a format chunk of 8 + 16 = 24 and an
    // empty data chunk of 8, 100 in all. The read above still takes the first data chunk.
    EXPECT_EQ(vlxtest::readBytes(path).size(), 68u + 24u + 8u);

    // Only the file being written goes; the one of that name stays.
    qwxmmFileHandling gone(path, QWX_CONTAINER_RIFF, true);
    EXPECT_TRUE(gone.DeleteFile());
    EXPECT_EQ(readAll(path, QWX_CONTAINER_RIFF), later);
    EXPECT_FALSE(isMemoryBlockValid(nullptr, 4));
    EXPECT_TRUE(isMemoryBlockValid(later.data(), 24));
    EXPECT_EQ(ourAtol("42abc"), 42);
    // Only digits at the very start count. Unlike atol, a sign or a leading blank gives 0.
    EXPECT_EQ(ourAtol("-3"), 0);
    EXPECT_EQ(ourAtol(" 3"), 0);
}

// DeleteFile removes the file this object created: still beside its name
// while written, at its name once closed (through a link: the link, not what
// it leads to). A file the name held before stays while the new one is
// written, and after a close that failed it is not this object's to remove.
TEST(WaveWrite, DeleteRemovesTheCreatedFile) {
    vlxtest::TempDir dir;
    const std::string older = dir.file("older.wav"), target = dir.file("target.wav"), link = dir.file("link.wav");
    // Files being written lie beside their names as hidden files.
    const auto leftovers = [&] {
        int n = 0;
        // The iterator leaves out the entries . and .. by itself, so a count of 0 means that no
        // unfinished file is left.
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            n += e.path().filename().string()[0] == '.';
        return n;
    };
    // Uses lstat because stat would follow a link and report one whose target is gone as absent.
    const auto present = [](const std::string& path) {
        struct stat st;
        return lstat(path.c_str(), &st) == 0;
    };
    {
        qwxmmFileHandling wave(older, QWX_CONTAINER_RIFF, true);
        ASSERT_TRUE(wave.saveWaveData(kStereo3.data(), 3, 2, 44100));
    }
    // The target starts with other content, so the last case also proves that writing through the
    // link reached it.
    ASSERT_TRUE(vlxtest::writeText(target, "old"));
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    // Past a file size limit the writes fail as on a full disk.
    const std::vector<float> big(2 * 20000, 0.25f);
    // The cases run in order in one directory and depend on each other: the second needs the name
    // new.wav to be free, which the first leaves behind by deleting it. An empty gone or stays
    // skips that check.
    const struct {
        const char* what;
        std::string name;
        bool closeFirst;
        long sizeLimit;     // 0: none
        bool deleted;       // DeleteFile's answer
        std::string gone;   // the name that must be gone afterwards
        std::string stays;  // a file that must hold the wave afterwards
    } cases[] = {
        {"new name, while written", dir.file("new.wav"), false, 0, true, dir.file("new.wav"), ""},
        {"new name, once closed", dir.file("new.wav"), true, 0, true, dir.file("new.wav"), ""},
        {"over an older file, while written", older, false, 0, true, "", older},
        {"over an older file, after a close that failed", older, true, 4096, false, "", older},
        {"through a link, once closed", link, true, 0, true, link, target},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Answers with a bool instead of asserting, so the same steps can run directly or be
        // handed to underFileSizeLimit.
        const auto writeAndDelete = [&] {
            qwxmmFileHandling wave(c.name, QWX_CONTAINER_RIFF, true);
            // With a limit the result is ignored, since the save is meant to run into it: 20000
            // stereo frames are 160000 bytes against 4096.
            if (c.sizeLimit)
                wave.saveWaveData(big.data(), 20000, 2, 44100);
            else if (!wave.saveWaveData(kStereo3.data(), 3, 2, 44100))
                return false;
            // Close has to succeed without a limit and fail with one; any other answer ends the
            // case as failed.
            if (c.closeFirst && wave.Close() != !c.sizeLimit) return false;
            return wave.DeleteFile() == c.deleted;
        };
        EXPECT_TRUE(c.sizeLimit ? vlxtest::underFileSizeLimit(c.sizeLimit, writeAndDelete) : writeAndDelete());
        if (!c.gone.empty()) {
            EXPECT_FALSE(present(c.gone));
        }
        if (!c.stays.empty()) {
            EXPECT_EQ(readAll(c.stays, QWX_CONTAINER_RIFF), kStereo3);
        }
        EXPECT_EQ(leftovers(), 0);
        // The older wave has to survive all five cases, including the two that write over its
        // name.
        EXPECT_EQ(readAll(older, QWX_CONTAINER_RIFF), kStereo3);
    }
}

// A wave written over an older one replaces it only when complete: nothing is
// at the name while it is written, and a full disk leaves the old file whole.
TEST(WaveWrite, OnlyACompleteFileReplacesTheOldOne) {
    vlxtest::SmallTmpfs tiny("64k");
    if (!tiny.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here";
    const std::string path = tiny.file("ir.wav");
    {
        qwxmmFileHandling wave(path, QWX_CONTAINER_RIFF, true);
        ASSERT_TRUE(wave.saveWaveData(kStereo3.data(), 3, 2, 44100));
        // After the save but before Close, nothing is at the name yet.
        EXPECT_FALSE(wxFileExists(path));
        EXPECT_TRUE(wave.Close());
    }
    const std::vector<unsigned char> old = vlxtest::readBytes(path);
    ASSERT_EQ(readAll(path, QWX_CONTAINER_RIFF), kStereo3);
    // Writes until the file system is full. The command is bound to fail at that point, so its
    // result is not checked.
    vlxtest::run("cat /dev/zero > '" + tiny.file("filler") + "' 2>/dev/null");

    // The samples take 160000 bytes, more than the whole 64k file system, so they could not fit
    // even without the filler.
    const std::vector<float> big(2 * 20000, 0.25f);
    {
        qwxmmFileHandling wave(path, QWX_CONTAINER_RIFF, true);
        // Where the lack of space shows depends on buffering, so opening, saving or closing may be
        // the step that fails. It matters only that they do not all succeed.
        EXPECT_FALSE(wave.IsOpened() && wave.saveWaveData(big.data(), 20000, 2, 44100) && wave.Close());
    }
    EXPECT_EQ(vlxtest::readBytes(path), old);
    // The option -A lists hidden names too, so exactly two entries, the old wave and the filler,
    // mean that the unfinished file was removed.
    EXPECT_EQ(vlxtest::run("test $(ls -A '" + tiny.path() + "' | wc -l) -eq 2"), 0);
}

TEST(WaveRead, MissingFileIsReported) {
    vlxtest::TempDir dir;
    const std::string path = dir.file("none.wav");
    wavetest::clearLog();
    qwxmmFileHandling wave(path, QWX_CONTAINER_RIFF, false);
    EXPECT_FALSE(wave.IsOpened());
    EXPECT_TRUE(wavetest::messaged("The file " + path + "\ndoes not seem to exist."));
    EXPECT_TRUE(wavetest::logged("Could not open file " + path));
    int frames = -1;
    // An object whose open failed can still be asked for data; it returns null and sets the count
    // to 0.
    EXPECT_EQ(wave.getWaveData(10, frames, QWX_CHUNK_DATA), nullptr);
    EXPECT_EQ(frames, 0);
}

}  // namespace

namespace {

TEST(WaveWrite, QueryOnAFileBeingWrittenFinishesItFirst) {
    vlxtest::TempDir dir;
    const std::string path = dir.file("q.wav");
    qwxmmFileHandling wave(path, QWX_CONTAINER_RIFF, true);
    ASSERT_TRUE(wave.saveWaveData(kStereo3.data(), 3, 2, 44100));
    // The object stays open for the whole test. The first query finishes the file, which puts it
    // at its name, and then reads the answer from it.
    EXPECT_EQ(wave.getWaveChannels(), 2);
    EXPECT_EQ(wave.getWaveSamples(), 3);
    // Byte 4 is the low byte of the top-level size: 4 + 24 + 32 = 60 for this wave.
    EXPECT_EQ(vlxtest::readBytes(path)[4], 60) << "the top-level size was written on the way";
}

}  // namespace
