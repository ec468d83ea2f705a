// Real third-party Linux VST 2 plug-ins (the set-up installs them): a scan of the
// whole set, a known delay measured, state moved between instances, and a plug-in
// with more outputs than the block has channels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "TestPlugs.h"
#include "qwxFolders/qwxFolders.h"
#include "qwxVSThost/qwxVSThost.h"
#include "qwxVSThost/vstpluginsgui.h"

using namespace vsthosttest;

namespace {

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test body. It
// expands to two statements and leaves var declared for the rest of the test.
#define NEED_PLUG(var, rel)                                              \
    const wxString var = realPlug(rel);                                  \
    if (var.empty()) GTEST_SKIP() << rel << " not installed (scripts/setup-deps.sh)"

// Runs mono input through the host in blocks; answers the first output.
std::vector<float> runMono(qwxVSThost& host, const std::vector<float>& in, int block = 256, int channels = 1) {
    std::vector<float> out(in.size(), 0.0f);
    std::vector<float> a(block), b(block);
    // Only whole blocks are run. A remainder stays at 0 in the result: 48000 frames in blocks of
    // 256 make 187 blocks and leave the last 128 frames silent.
    for (size_t at = 0; at + block <= in.size(); at += block) {
        std::copy(in.begin() + at, in.begin() + at + block, a.begin());
        std::copy(in.begin() + at, in.begin() + at + block, b.begin());
        float* ch[2] = {a.data(), b.data()};
        EXPECT_EQ(block, host.processReplacing(ch, block, channels, 48000.0f));
        std::copy(a.begin(), a.end(), out.begin() + at);
    }
    return out;
}

std::vector<float> sine(int frames, double freq) {
    std::vector<float> s(frames);
    for (int i = 0; i < frames; ++i) s[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * freq * i / 48000.0));
    return s;
}

}  // namespace

TEST(VstReal, ScanOfTheInstalledSet) {
    NEED_PLUG(core, "lsp-plugins/lsp-plugins-vst2-1.2.5.so");
    vlxtest::TempDir shared;
    // The list files live in this folder, so an empty one keeps the scan apart from any earlier
    // list.
    g_sharedDirectory = wxString::FromUTF8(shared.path().c_str());
    VSTpluginsguiBase list;
    list.searchPaths.Add("/usr/lib/vst/");
    const auto t0 = std::chrono::steady_clock::now();
    list.scanForPlugins();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(seconds, 120.0);
    ASSERT_GT(list.plugins.size(), 100u);
    VST_METAINFO info;
    ASSERT_TRUE(list.getMetaInfoFromPath(core, info));
    // A file that cannot be used as a plug-in stays in the list, disabled and with a special id.
    EXPECT_EQ(-2, info.id);  // the shared core exports no entry
    EXPECT_FALSE(info.enabled);
    ASSERT_TRUE(list.getMetaInfoFromPath("/usr/lib/vst/lsp-plugins/comp-delay-mono.so", info));
    EXPECT_TRUE(info.enabled);
    EXPECT_NE(0, info.id);
    EXPECT_FALSE(info.name.empty());
    int enabled = 0;
    for (const VST_METAINFO& p : list.plugins) enabled += p.enabled;
    EXPECT_GT(enabled, 100);
}

// Its "samp" parameter (index 3) spans 0 to 10000 samples.
void setDelaySamples(qwxVSThost& host, int samples) {
    // getParams hands over a new array that the caller frees, and puts its length in count. The
    // whole array goes back to setParams, so the other parameters keep their values.
    int32_t count = 0;
    std::unique_ptr<float32le[]> params(host.getParams(count));
    ASSERT_GT(count, 3);
    // The half sample keeps float rounding from losing one: 123 becomes 0.01235, which scales back
    // to about 123.5 and rounds down to 123.
    params[3] = (samples + 0.5f) / 10000.0f;  // the plug-in rounds down
    EXPECT_TRUE(host.setParams(params.get(), count));
}

TEST(VstReal, DelayCompensatorDelaysASineByItsSetting) {
    NEED_PLUG(path, "lsp-plugins/comp-delay-mono.so");
    const int kDelay = 123;
    // A multiple of the 256-frame block, so runMono leaves no silent tail that would count as
    // error.
    const int kFrames = 256 * 190;
    qwxVSThost host;
    ASSERT_TRUE(host.loadPlugin(path));
    setDelaySamples(host, kDelay);
    std::vector<float> impulse(kFrames, 0.0f);
    // A single 1 at frame 0 comes out at the frame equal to the delay, so the position of the peak
    // is the measured delay.
    impulse[0] = 1.0f;
    const std::vector<float> response = runMono(host, impulse);
    size_t peak = 0;
    for (size_t i = 0; i < response.size(); ++i)
        if (std::fabs(response[i]) > std::fabs(response[peak])) peak = i;
    EXPECT_EQ(static_cast<size_t>(kDelay), peak);
    EXPECT_NEAR(1.0f, response[peak], 1e-4);

    // A new instance, so nothing of the impulse is left in the delay line.
    qwxVSThost fresh;
    ASSERT_TRUE(fresh.loadPlugin(path));
    setDelaySamples(fresh, kDelay);
    const std::vector<float> in = sine(kFrames, 997.0);
    const std::vector<float> out = runMono(fresh, in);
    double err = 0, ref = 0;
    // Skipping the first 4096 frames leaves out the start-up and keeps i - kDelay from going below
    // 0.
    for (size_t i = 4096; i < in.size(); ++i) {
        err += std::pow(out[i] - in[i - kDelay], 2);
        ref += std::pow(in[i - kDelay], 2);
    }
    // The ratio of error energy to signal energy in dB; -80 means one part in 10^8. The tiny term
    // keeps the logarithm finite when the error is exactly 0.
    EXPECT_LT(10 * std::log10(err / ref + 1e-30), -80.0);
}

TEST(VstReal, ChunkRoundTripIntoAFreshInstance) {
    NEED_PLUG(path, "lsp-plugins/comp-delay-mono.so");
    qwxVSThost a;
    ASSERT_TRUE(a.loadPlugin(path));
    int32_t count = 0;
    std::unique_ptr<float32le[]> params(a.getParams(count));
    ASSERT_GT(count, 2);
    // Move a few parameters away from their defaults.
    for (int i = 0; i < count; ++i) params[i] = 1.0f - float(params[i]) * 0.5f;
    a.setParams(params.get(), count);
    // The values are read back because a plug-in may round what it is given; b is compared with
    // what a really holds.
    std::unique_ptr<float32le[]> set(a.getParams(count));
    int32_t size = 0;
    std::unique_ptr<unsigned char[]> chunk(a.getChunk(size));
    ASSERT_GT(size, 0);

    qwxVSThost b;
    ASSERT_TRUE(b.loadPlugin(path));
    EXPECT_TRUE(b.setChunk(chunk.get(), size));
    int32_t count2 = 0;
    std::unique_ptr<float32le[]> got(b.getParams(count2));
    ASSERT_EQ(count, count2);
    for (int i = 0; i < count; ++i) EXPECT_NEAR(float(set[i]), float(got[i]), 1e-5) << i;
    int32_t size2 = 0;
    std::unique_ptr<unsigned char[]> chunk2(b.getChunk(size2));
    // Only the sizes of the two chunks are compared, not their bytes.
    ASSERT_EQ(size, size2);
}

TEST(VstReal, OneInTwoOutOnAMonoBlock) {
    NEED_PLUG(path, "lsp-plugins/art-delay-mono.so");
    qwxVSThost host;
    ASSERT_TRUE(host.loadPlugin(path));
    // These two checks pin the shape the test depends on: with one channel in the block, the
    // second output has no channel to go to.
    ASSERT_EQ(1, host.getEffect()->numInputs);
    ASSERT_EQ(2, host.getEffect()->numOutputs);
    const std::vector<float> out = runMono(host, sine(48000, 440.0), 256, 1);
    for (float v : out) ASSERT_TRUE(std::isfinite(v));
    // Stereo blocks afterwards reconfigure and keep going.
    const std::vector<float> out2 = runMono(host, sine(4800, 440.0), 128, 2);
    for (float v : out2) ASSERT_TRUE(std::isfinite(v));
}
