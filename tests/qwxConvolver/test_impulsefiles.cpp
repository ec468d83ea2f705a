// Both convolvers fed missing, truncated, zero-rate and otherwise hostile wave
// files: one clear message naming the cause, no impulse, no crash.
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "ConvTestSupport.h"
#include "qwxConvolver/qwxcConvolver.h"
#include "qwxConvolver/qwxcFFTConvolver.h"
#include "tests/support/TestSupport.h"

using namespace convtest;

namespace {

// Returns n 32-bit samples of 0.5 as raw bytes, so n = 64 gives 256 bytes. At 0.5 each sample lies
// far above a -48 dB trim threshold (about 0.004), so a file that loads keeps its full length.
std::vector<unsigned char> floats(int n) {
    std::vector<unsigned char> b(size_t(n) * 4, 0);
    const float v = 0.5f;
    for (int i = 0; i < n; ++i) std::memcpy(&b[size_t(i) * 4], &v, 4);
    return b;
}

// The two text fields also fix how many boxes are expected: both set means two, one set means one.
struct Case {
    const char* name;
    std::vector<unsigned char> bytes;  // empty: no file at all
    const char* cause;                  // our second line, or null when the reader reports
    const char* readerText;             // the reader's own box, when it shows one
};

// The rate and channel cases share the same 256 bytes of data and change one header value each, so
// a refusal traces back to that value. The rates stand outside both ends of the range: 0 and 500
// below 1000, 900000 above 768000.
std::vector<Case> cases() {
    const std::vector<unsigned char> data = floats(64);
    return {
        {"missing.wav", {}, nullptr, "does not seem to exist."},
        {"text.wav", std::vector<unsigned char>{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'a', 'v', 'e', '\n', 0, 0, 0},
         "It is not a RIFF/WAVE file.", nullptr},
        {"header_only.wav", {'R', 'I', 'F', 'F', 4, 0, 0, 0}, "It is not a RIFF/WAVE file.", nullptr},
        {"empty_data.wav", riffImage(3, 1, 44100, 32, {}, 0), "It holds no samples that can be read.", nullptr},
        {"adpcm.wav", riffImage(2, 1, 44100, 4, data, uint32_t(data.size())), "It holds no samples that can be read.",
         nullptr},
        {"zero_rate.wav", riffImage(3, 1, 0, 32, data, uint32_t(data.size())),
         "Its sample rate of 0 Hz is outside 1000 to 768000 Hz.", "An error has been detected"},
        {"low_rate.wav", riffImage(3, 1, 500, 32, data, uint32_t(data.size())),
         "Its sample rate of 500 Hz is outside 1000 to 768000 Hz.", nullptr},
        {"high_rate.wav", riffImage(3, 1, 900000, 32, data, uint32_t(data.size())),
         "Its sample rate of 900000 Hz is outside 1000 to 768000 Hz.", nullptr},
        {"eight_channels.wav", riffImage(3, 8, 44100, 32, data, uint32_t(data.size())),
         "It has 8 channels; an impulse file has 1 or 2.", "An error has been detected"},
    };
}

// Counts everything since the last clearLog, so the log must be cleared right before the load. The
// checks don't abort, so one bad case still lets the rest of the table run.
void checkReport(const Case& c, const std::string& path) {
    if (c.cause) {
        EXPECT_TRUE(messaged("Could not load file " + path + "\n" + c.cause)) << c.name;
    } else {
        // The reader has already told the user what is wrong; a second box from the convolver
        // would only repeat it.
        EXPECT_FALSE(logged("\"Could not load file")) << c.name << ": the reader's report is the only one";
    }
    if (c.readerText) {
        EXPECT_TRUE(logged(c.readerText)) << c.name;
        EXPECT_EQ(messageCount(), c.cause ? 2 : 1) << c.name;
    } else {
        EXPECT_EQ(messageCount(), 1) << c.name;
    }
    EXPECT_TRUE(logged("box posted")) << c.name << ": never modal while loading";
}

}  // namespace

TEST(ImpulseFiles, HostileFilesForThePartitionedConvolver) {
    vlxtest::TempDir dir;
    for (const Case& c : cases()) {
        const std::string path = dir.file(c.name);
        // A case without bytes writes nothing, so its path names a file that does not exist in the
        // fresh folder.
        if (!c.bytes.empty()) {
            ASSERT_TRUE(writeBytes(path, c.bytes));
        }
        std::unique_ptr<Vw_fftconv<float, 0>> conv(Vw_fftconv<float, 0>::createReverb(9));
        FFT_CONVOLVER_SET s;
        // Zeroing the whole set also ends the name: strncpy below copies at most size - 1
        // characters and leaves the last byte 0.
        std::memset(static_cast<void*>(&s), 0, sizeof s);
        std::strncpy(s.fileName, path.c_str(), sizeof s.fileName - 1);
        s.wetLin10 = 10.0f;
        clearLog();
        conv->setup(44100.0f, &s, "");
        checkReport(c, path);
        // partitionCount is read through the concrete type, whose 9 is the createReverb argument
        // and 512 is 2 to the 9th.
        auto* concrete = dynamic_cast<qwxcFFTConvolver<float, 0, 9, 512>*>(conv.get());
        ASSERT_NE(concrete, nullptr);
        EXPECT_EQ(concrete->partitionCount, 0) << c.name;
        // Ones go in and zeros must come out: without an impulse the block is overwritten in
        // place, not passed through.
        std::vector<float> block(300, 1.0f);
        float* ch[1] = {block.data()};
        conv->process(ch, 300, 1);
        for (float v : block) ASSERT_EQ(v, 0.0f) << c.name;
    }
}

TEST(ImpulseFiles, HostileFilesForTheTimeDomainConvolver) {
    vlxtest::TempDir dir;
    for (const Case& c : cases()) {
        const std::string path = dir.file(c.name);
        if (!c.bytes.empty()) {
            ASSERT_TRUE(writeBytes(path, c.bytes));
        }
        // The constructor does the loading, so the log is cleared before it.
        clearLog();
        qwxcConvolver<double, 1> conv(wxString::FromUTF8(path), 10000, 44100.0f, -48.0f, true);
        EXPECT_EQ(conv.length, 0) << c.name;
        EXPECT_EQ(conv.impulse[0], nullptr) << c.name;
        checkReport(c, path);
    }
}

// A data chunk that claims more than the file holds gives the samples that are there.
TEST(ImpulseFiles, TruncatedFileGivesTheSamplesThatAreThere) {
    vlxtest::TempDir dir;
    const std::string path = dir.file("truncated.wav");
    // The header claims 40000 bytes, but 64 floats are only 256. Equal rates and a maximum of
    // 10000 leave the count alone, so 64 taps must remain.
    ASSERT_TRUE(writeBytes(path, riffImage(3, 1, 44100, 32, floats(64), 40000)));
    clearLog();
    qwxcConvolver<double, 1> conv(wxString::FromUTF8(path), 10000, 44100.0f, -48.0f, true);
    EXPECT_EQ(conv.length, 64);
    ASSERT_NE(conv.impulse[0], nullptr);
    EXPECT_EQ(messageCount(), 0);
    EXPECT_TRUE(logged("claims 40000 bytes, the file holds 256; reading those"));
}

TEST(ImpulseFiles, FolderAndUnterminatedName) {
    vlxtest::TempDir dir;
    clearLog();
    qwxcConvolver<float, 0> folder(wxString::FromUTF8(dir.path()), 10000, 44100.0f, -48.0f, true);
    EXPECT_EQ(folder.length, 0);
    EXPECT_EQ(messageCount(), 1);
    EXPECT_TRUE(logged("but it is really a directory."));

    // A name field without its NUL is read to the field's end and no further.
    std::unique_ptr<Vw_fftconv<double, 1>> conv(Vw_fftconv<double, 1>::createReverb(9));
    FFT_CONVOLVER_SET s;
    // The fill starts at the address of the struct, so it covers the name only while fileName is
    // the first member. The fields after it stay unset and are assigned one by one.
    std::memset(static_cast<void*>(&s), 'a', sizeof s.fileName);
    s.relative = false;
    s.halfRate = false;
    s.wetLin10 = 1.0f;
    clearLog();
    conv->setup(44100.0f, &s, "");
    // The line break must follow the 256th letter directly; one byte read past the field would
    // break the match.
    EXPECT_TRUE(logged("The file " + std::string(256, 'a') + "\ndoes not seem to exist."));
    EXPECT_EQ(messageCount(), 1);
}
