// Any bytes as the vsthost module's record: taken, prepared (with an in-process
// plug-in of the record's id and one of another), processed and saved again,
// never reading past the state the record holds.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <wx/init.h>
#include <wx/log.h>

#include "Vorlance/effect/vsthost.h"
#include "tests/Vorlance/ModuleHarness.h"
#include "tests/Vorlance/effect/FakePlug.h"

namespace {

struct Scratch {
    Scratch() {
        wxInitialize();
        wxLog::EnableLogging(false);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Scratch scratch;
    vlxmod::Owner<float, 0> owner(48000);
    std::unique_ptr<qwxcModuleCore<float, 0>> core = vlxmod::create(owner, "vsthost");
    auto* m = dynamic_cast<vsthost<float, 0>*>(core.get());
    if (!m) return 0;
    std::vector<char> bytes(data, data + size);
    if (!m->OnAcceptsPresetWithSize(int(size))) bytes.resize(sizeof(PRESET_VSTHOST));
    m->OnSetPreset(bytes.data(), int(bytes.size()));
    int32_t id = 0;
    if (bytes.size() >= 4) std::memcpy(&id, bytes.data(), 4);
    vsttest::FakePlug plug(id, 4);
    plug.plugInto(m->m_VSThost);
    m->prepare();
    qwxSafeStorage<float> buffers[2];
    buffers[0].enlarge(64);
    buffers[1].enlarge(64);
    m->processSamples(buffers, 64, 2);
    std::unique_ptr<char[]> saved(m->OnGetPreset());
    vsttest::FakePlug::pullOut(m->m_VSThost);
    return 0;
}
