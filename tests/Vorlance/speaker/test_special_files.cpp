// Impulse names that lead to a FIFO: a program naming one loads at once, the
// impulse refused like a missing file, for both impulse modules.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "Vorlance/VlxModuleIds.h"
#include "Vorlance_lib/VlxNative_regular.h"
#include "qwxAudioPlugin/qwxcModuleCore.h"
#include "tests/Vorlance/CabinetTestSupport.h"

namespace {

struct Engine : VlxNative_regular<float, 0> {
    Engine() : VlxNative_regular<float, 0>(nullptr) { LoadModuleCoreList(); }
    ModuleList& chain() { return moduleList; }
    int index(const char* id) {
        const qwxModuleCoreList& cores = getAvailableCores();
        for (size_t i = 0; i < cores.size(); ++i)
            if (std::string(cores[i].moduleId) == id) return int(i);
        return -1;
    }
};

// Runs work; false when it is still busy after a second. A reader stuck in the
// FIFO's open is then let go (a writer opens and closes the FIFO) so the test ends.
bool doneWithinASecond(const std::string& fifo, const std::function<void()>& work) {
    auto task = std::async(std::launch::async, work);
    if (task.wait_for(std::chrono::seconds(1)) == std::future_status::ready) return true;
    while (task.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    }
    return false;
}

TEST(SpecialFiles, AProgramNamingAFifoLoadsAtOnce) {
    cabtest::ScratchFolder folder;  // the engines sign and check programs with its key
    ASSERT_TRUE(folder.copy("keys/utility_keys.txt", "utility_keys.txt"));
    const std::string fifo = folder.file("impulse.wav");
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    const wxString name = wxString::FromUTF8(fifo.c_str());

    for (const char* id : {"convolver", "reverb_3"}) {
        SCOPED_TRACE(id);
        std::unique_ptr<char[]> chunk;
        int size = 0;
        {
            Engine from;
            ASSERT_GE(from.index(id), 0);
            from.insertModuleLast(from.index(id));
            ASSERT_EQ(from.chain().size(), 1u);
            Vw_miscCoreAccess* module = from.chain()[0];
            EXPECT_TRUE(doneWithinASecond(fifo, [&] {
                module->paramToCore(VLX_PARAM_IMPULSE_RELATIVE, false);
                module->paramToCore(VLX_PARAM_IMPULSE_FILE, name);
            }));
            char* data = nullptr;
            ASSERT_TRUE(from.getPreset(&data, &size));
            chunk.reset(data);
        }
        Engine to;
        bool loaded = false;
        EXPECT_TRUE(doneWithinASecond(fifo, [&] { loaded = to.setPreset(chunk.get(), size, false); }));
        EXPECT_TRUE(loaded);
        ASSERT_EQ(to.chain().size(), 1u);
        wxString kept;
        to.chain()[0]->paramFromCore(VLX_PARAM_IMPULSE_FILE, kept);
        EXPECT_EQ(kept, name);  // the name stays; only the file is refused
    }
}

}  // namespace
