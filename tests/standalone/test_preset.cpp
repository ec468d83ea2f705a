// The last program: written through a temporary file and a rename, read back
// through the engine's checked reader, an empty file giving an empty chain.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <wx/filefn.h>
#include <wx/msgdlg.h>

#include "qwxMessage/qwxMessage.h"

#include "LiveTestSupport.h"
#include "Vorlance_Live_All/liveAudio.h"
#include "tests/support/AllocGuard.h"
#include "Vorlance_lib/CreateDestroy.h"
#include "qwxAudioPlugin/qwxcGenericNative.h"
#include "qwxAudioPlugin/qwxcModuleCore.h"
#include "qwxFolders/qwxFolders.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace {

// One shared data folder for the process: the folders are set once.
const vlxtest::TempDir& sharedFolder() {
    static vlxtest::TempDir dir(true);
    // The static initialiser makes the copy run once; a second copy_file() onto the existing file
    // would throw.
    static const bool keys = std::filesystem::copy_file(VLX_SOURCE_DIR "/data/keys/utility_keys.txt",
                                                        dir.file("utility_keys.txt"));
    (void)keys;
    return dir;
}

// Each test gets a fresh engine and starts without a preset file, but the folder is shared, so
// whatever else a test puts there it must remove itself.
class LivePreset : public ::testing::Test {
protected:
    void SetUp() override {
        // Called for its effect: the folder and its key file must be there before an engine is
        // created.
        sharedFolder();
        createOurNativePlug(&wrapper);
        ASSERT_NE(wrapper.engines32[0], nullptr);
        path = qwxLivePresetPath(wxString(sharedFolder().path()));
        wxRemoveFile(path);
    }
    void TearDown() override {
        destroyOurNativePlug(&wrapper);
        wxRemoveFile(path);
    }

    // Reads the wrapper anew on each call, so it stays right after a test destroys the engine and
    // creates another. Don't keep the pointer across that.
    Vw_miscNativeAccess* engine() { return wrapper.currentEngine; }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (auto* m : wrapper.engines32[0]->getModuleList()) out.push_back(static_cast<Vw_miscCoreAccess*>(m)->getName());
        return out;
    }
    void insertSplitters() {
        // A writable array, since a string literal can't be passed as a plain char pointer.
        char merge[] = "utl_splitter_merge";
        engine()->insertModuleLast(engine()->findFirstFromStock(merge));
    }
    std::string file() const { return std::string(path.utf8_str()); }

    qwxFormatWrapperLive wrapper;
    wxString path;
};

// What a single insertSplitters() leaves in an empty chain: inserting the merge module brings both
// splitters in before it.
const std::vector<std::string> kTrio = {"utl_splitter_a", "utl_splitter_b", "utl_splitter_merge"};

TEST_F(LivePreset, KeptFileIsTheChunkAndRestoresTheChain) {
    insertSplitters();
    ASSERT_EQ(names(), kTrio);
    char* chunk = nullptr;
    int size = 0;
    ASSERT_TRUE(engine()->getPreset(&chunk, &size));
    const std::vector<unsigned char> expected(chunk, chunk + size);
    // getPreset() hands over an array that the caller must free, so the bytes are copied out
    // first.
    delete[] chunk;

    ASSERT_TRUE(qwxKeepLivePreset(engine(), path));
    EXPECT_EQ(vlxtest::readBytes(file()), expected);
    struct stat st;
    ASSERT_EQ(stat(file().c_str(), &st), 0);
    // The mask strips the file type bits. A rename keeps the temporary file's mode, so that file
    // must have been given 0644 before or after it took this name.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    // Nothing of the temporary file is left beside it.
    for (const auto& entry : std::filesystem::directory_iterator(sharedFolder().path()))
        EXPECT_EQ(entry.path().filename().string().find(".live_preset.dat."), std::string::npos);

    // A new engine starts with an empty chain, so the three modules found afterwards can only come
    // from the file.
    destroyOurNativePlug(&wrapper);
    createOurNativePlug(&wrapper);
    EXPECT_TRUE(names().empty());
    EXPECT_TRUE(qwxRestoreLivePreset(engine(), path));
    EXPECT_EQ(names(), kTrio);
}

TEST_F(LivePreset, EmptyFileEmptiesTheChainSilently_MissingFileChangesNothing) {
    vlxtest::LogRecorder log;
    insertSplitters();
    // False means that there was no file; an empty file below gives true, and so do the refused
    // ones in the next tests.
    EXPECT_FALSE(qwxRestoreLivePreset(engine(), path));
    EXPECT_EQ(names(), kTrio);

    ASSERT_TRUE(vlxtest::writeBytes(file(), {}));
    log.clear();
    EXPECT_TRUE(qwxRestoreLivePreset(engine(), path));
    EXPECT_TRUE(names().empty());
    EXPECT_EQ(log.boxes(), 0);
    EXPECT_EQ(log.count(TKL_LOG_WARNING, "not a preset"), 0);
}

TEST_F(LivePreset, DamagedFilesAreRefusedAndTheStartGoesOn) {
    vlxtest::LogRecorder log;
    std::vector<std::string> boxes;
    qwxMessageSetDialogRunner([&boxes](wxMessageDialog& box) {
        boxes.push_back(box.GetMessage().utf8_string());
        return wxID_OK;
    });
    insertSplitters();
    char* chunk = nullptr;
    int size = 0;
    ASSERT_TRUE(engine()->getPreset(&chunk, &size));
    const std::vector<unsigned char> good(chunk, chunk + size);
    delete[] chunk;

    std::vector<unsigned char> longer = good;
    // A complete, valid chunk with three bytes too many: a good beginning must not be enough.
    longer.resize(good.size() + 3, 0xEE);
    std::vector<unsigned char> wrongTag = good;
    // Flipping every bit guarantees a first byte that differs from the right one.
    wrongTag[0] ^= 0xFF;
    // A damaged chunk is refused as a whole and keeps the chain, without a box.
    const struct {
        const char* what;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"header cut", std::vector<unsigned char>(good.begin(), good.begin() + 40)},
        {"wrong tag", wrongTag},
        {"noise", std::vector<unsigned char>(300, 0x5A)},
        {"trailing bytes", longer},
        {"module cut", std::vector<unsigned char>(good.begin(), good.end() - 7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(vlxtest::writeBytes(file(), c.bytes));
        log.clear();
        boxes.clear();
        // True although the bytes are refused, so the return value doesn't tell whether a chain
        // was loaded; the unchanged names and the warning do.
        EXPECT_TRUE(qwxRestoreLivePreset(engine(), path));
        EXPECT_EQ(names(), kTrio);
        // The damage is noticed at different stages with different wording, so either warning
        // counts.
        EXPECT_GE(log.count(TKL_LOG_WARNING, "refused") + log.count(TKL_LOG_WARNING, "not a preset"), 1);
        EXPECT_TRUE(boxes.empty());
        // The program can still be written back at the end.
        ASSERT_TRUE(qwxKeepLivePreset(engine(), path));
    }
    qwxMessageSetDialogRunner(nullptr);
}

TEST_F(LivePreset, HugeFileIsRefusedUnread) {
    vlxtest::LogRecorder log;
    insertSplitters();
    {
        // Creates the file empty, because resize_file() needs an existing one.
        std::FILE* f = std::fopen(file().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    // Sparse: two gigabytes that take no disk and would take seconds to read.
    std::filesystem::resize_file(file(), 2ull * 1024 * 1024 * 1024);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(qwxRestoreLivePreset(engine(), path));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The time limit is the evidence that the size was checked before the contents were read.
    EXPECT_LT(seconds, 0.5);
    EXPECT_EQ(names(), kTrio);
    EXPECT_EQ(log.count(TKL_LOG_WARNING, "refused"), 1);
}

TEST_F(LivePreset, FailedWriteKeepsTheOldFile) {
    insertSplitters();
    ASSERT_TRUE(qwxKeepLivePreset(engine(), path));
    const std::vector<unsigned char> before = vlxtest::readBytes(file());
    ASSERT_FALSE(before.empty());
    // The folder doesn't exist, so nothing can be created in it, and the failure comes before any
    // rename.
    EXPECT_FALSE(qwxKeepLivePreset(engine(), wxString(sharedFolder().path()) + "/no such folder/live_preset.dat"));
    // Over a folder of the same name the rename fails: the folder stays as it was.
    const std::string blocked = sharedFolder().file("blocked.dat");
    std::filesystem::create_directory(blocked);
    // The inner folder makes the target non-empty, and finding it afterwards shows that the target
    // wasn't cleared or replaced.
    std::filesystem::create_directory(blocked + "/inside");
    EXPECT_FALSE(qwxKeepLivePreset(engine(), wxString(blocked)));
    EXPECT_TRUE(std::filesystem::is_directory(blocked + "/inside"));
    std::filesystem::remove_all(blocked);
    EXPECT_EQ(vlxtest::readBytes(file()), before);
}

}  // namespace

namespace {

using LiveEngine = LivePreset;

// The callback's block through the real engine and the splitter chain, with
// four stream channels of which two are fed, allocates nothing once running.
TEST_F(LiveEngine, BlocksThroughTheChainAllocateNothing) {
    insertSplitters();
    wrapper.setExternalSampleRate(48000.0f);
    wrapper.setChannels(2);
    // Rate and channel count are set first, as the preparation works from them.
    wrapper.prepareProcessing();
    qwxStreamContext context;
    context.target = &wrapper;
    context.processChannels = 2;
    context.streamInChannels = context.streamOutChannels = 4;
    const int frames = 256;
    // The outputs start at 1.0, so a zero found later was written by the block and not merely left
    // there.
    std::vector<std::vector<float>> in(4, std::vector<float>(frames, 0.25f)), out(4, std::vector<float>(frames, 1.0f));
    const float* ins[4] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};
    float* outs[4] = {out[0].data(), out[1].data(), out[2].data(), out[3].data()};
    qwxProcessLiveBlock(context, ins, outs, frames, 1.0f);  // first block sizes the engine's buffers
    long allocations = 0;
    {
        vlxtest::AllocGuard guard;
        // Blocks 0, 10, 20, 30 and 40 pass 99 and the other 45 pass 1, so the count covers both
        // values.
        for (int b = 0; b < 50; ++b) qwxProcessLiveBlock(context, ins, outs, frames, b % 10 == 0 ? 99.0f : 1.0f);
        // Read while the guard is alive and checked after it ends, so that the test framework's
        // own allocations can't be counted.
        allocations = guard.allocations();
    }
    EXPECT_EQ(allocations, 0);
    // With two of four channels processed, the first two outputs must be exactly silent and the
    // signal appears from the third on.
    EXPECT_EQ(out[0][0], 0.0f);
    EXPECT_EQ(out[1][frames - 1], 0.0f);
    // The last frame is checked, with a threshold far below the 0.25 fed in, since only the
    // presence of a signal matters and not its level.
    EXPECT_GT(std::fabs(out[2][frames - 1]), 0.01f);
    wrapper.unprepareProcessing();
}

}  // namespace
