// A product engine with two small test modules in its registry, set up in a
// temporary shared data folder that holds the shipped key file.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <wx/filefn.h>

#include "tests/support/ChainAccess.h"
#include "PresetTestSupport.h"
#include "Vorlance_lib/VlxNative_regular.h"
#include "qwxAudioPlugin/qwxEditorHooks.h"
#include "qwxAudioPlugin/qwxFormatWrapper.h"
#include "qwxAudioPlugin/qwxPresetManager.h"
#include "qwxAudioPlugin/qwxcModuleCore.h"
#include "qwxStorage/qwxRecordFields.h"
#include "tests/support/EngineRig.h"

namespace presettest {

// "tst_tone": bass (id 1), treble (id 3), a mode word; "tst_big": the same with
// a 300-byte record, so its block spans three signed pieces.
struct PRESET_TST_TONE {
    float32le bass;
    float32le treble;
    int32le mode;
};
// The record is copied as raw bytes, so padding would change both its size and the stored layout;
// recordSize() relies on the 12.
static_assert(sizeof(PRESET_TST_TONE) == 12, "test record");

template <typename T, int k>
class ToneModule : public qwxcModuleCore<T, k> {
public:
    ToneModule(qwxcGenericNative<T, k>* e, bool large) : qwxcModuleCore<T, k>(e), big(large) { setDefaults(); }
    // These names must equal those registered in LoadModuleCoreList(), because chunks and insert()
    // refer to modules by name.
    const char* getName() override { return big ? "tst_big" : "tst_tone"; }
    int getCategory() override { return 6; }
    qwxModulePanel* OnGetGUI(qwxGenericGUI*, wxPoint&) override { return nullptr; }
    // Version 10 blocks add 8 bytes, so the large record makes 308 plain bytes; at 117 per signed
    // piece that takes three pieces.
    int recordSize() const { return big ? 300 : 12; }
    int OnGetPresetSize() override { return recordSize(); }
    char* OnGetPreset() override {
        // The trailing () zeroes the array, so the 288 bytes behind the fields of the large record
        // are the same on every call and equal settings give equal chunks. The caller takes over
        // the array.
        char* out = new char[size_t(recordSize())]();
        PRESET_TST_TONE p;
        p.bass = bass;
        p.treble = treble;
        p.mode = mode;
        std::memcpy(out, &p, sizeof p);
        return out;
    }
    int OnSetPreset(char* data, int size) override {
        // Missing or short data is no failure here: the module goes back to 5, 5 and 0 and still
        // answers 1. Longer data is accepted and only its first 12 bytes are used.
        if (!data || size < int(sizeof(PRESET_TST_TONE))) {
            setDefaults();
            return 1;
        }
        // Copied into a local record rather than read through a cast pointer, since data carries
        // no promise of alignment.
        PRESET_TST_TONE p;
        std::memcpy(static_cast<void*>(&p), data, sizeof p);
        bass = p.bass;
        treble = p.treble;
        mode = p.mode;
        return 1;
    }
    int OnParamToCore(int id, float f, int, bool) override {
        // Ids 1 and 3 are the whole parameter set; any other id answers 0, and mode can be changed
        // only through the preset or directly by a test.
        if (id == 1) bass = f;
        else if (id == 3) treble = f;
        else return 0;
        return 1;
    }
    int OnParamFromCore(int id, float& f, int&, bool&) override {
        if (id == 1) f = bass;
        else if (id == 3) f = treble;
        else return 0;
        return 1;
    }
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override {
        // Works in place: with the default bass of 5, a sample of 1.0 becomes 0.5 + 0.005 = 0.505.
        // The bass term makes a parameter change visible in the output.
        for (int c = 0; c < channelCount; ++c)
            for (int i = 0; i < count; ++i) channels[c][i] = channels[c][i] * T(0.5) + T(bass) * T(1e-3);
        // Counts calls, not samples or channels.
        ++processed;
    }
    using qwxcModuleCore<T, k>::OnParamToCore;
    using qwxcModuleCore<T, k>::OnParamFromCore;
    void setDefaults() {
        bass = 5;
        treble = 5;
        mode = 0;
    }
    bool big;
    float bass = 5, treble = 5;
    int mode = 0;
    int processed = 0;
};

template <typename T, int k, bool Big>
qwxcModuleCore<T, k>* makeTone(qwxcGenericNative<T, k>* e) {
    // Big is a template argument rather than a function parameter, so each variant has its own
    // address with the signature the registry entry expects.
    return new ToneModule<T, k>(e, Big);
}

using Wrapper = vlxtest::RecordingWrapper;

template <typename T, int k>
class Engine : public vlxtest::ChainAccess<VlxNative_regular<T, k>> {
public:
    explicit Engine(qwxFormatWrapper* w) : vlxtest::ChainAccess<VlxNative_regular<T, k>>(w) {}
    // fakeEditor() may have left a pointer here that is no window, so it is cleared before the
    // base destructors run.
    ~Engine() override { this->m_pGUI = nullptr; }
    void LoadModuleCoreList() override {
        VlxNative_regular<T, k>::LoadModuleCoreList();
        // Added behind the product's own modules. Each entry carries a float and a double maker,
        // which lets one registry layout serve both engine types.
        this->moduleRegistry.push_back({"tst_tone", 6, &makeTone<float, 0, false>, &makeTone<double, 1, false>, true});
        this->moduleRegistry.push_back({"tst_big", 6, &makeTone<float, 0, true>, &makeTone<double, 1, true>, true});
    }
    // The cast is unchecked: the position must exist and hold one of the two test modules.
    ToneModule<T, k>* tone(int position) { return static_cast<ToneModule<T, k>*>(this->getModuleList()[position]); }
    void setMap(const std::vector<std::vector<int>>& entries) {
        this->getAutoParamList().clear();
        // Each entry needs at least four values; the old map is gone by then, so this replaces
        // rather than adds.
        for (const auto& e : entries) this->getAutoParamList().push_back({e[0], e[1], e[2], e[3]});
    }
    T levelDb(bool input) { return this->getChainHeaderLevelDb(input); }
    T gain(bool input) { return input ? this->inputGain : this->outputGain; }
    // The address of a plain char serves as a non-null window pointer. It may be compared and
    // passed on, but nothing may use it as a real window, which is why Refreshes ignores its
    // window arguments.
    void fakeEditor(bool open) { this->m_pGUI = open ? reinterpret_cast<wxWindow*>(&editorSlot) : nullptr; }
    void forgetKeys() {
        // With both maps empty the engine can neither sign a chunk nor check one, as if the key
        // file had not been found.
        this->utilityKeysPublic.clear();
        this->utilityKeysPrivate.clear();
    }
    std::vector<BENCHMARK_STRUCT> costs() { return this->getModuleCosts(); }
    // A chunk of the current chain; empty when the writer refuses.
    std::vector<unsigned char> chunk() {
        char* data = nullptr;
        int size = 0;
        if (!this->getPreset(&data, &size)) return {};
        // The bytes are copied first because the array from getPreset() belongs to the caller and
        // is freed here.
        std::vector<unsigned char> out(data, data + size);
        delete[] data;
        return out;
    }
    // Taken by value because setPreset() wants a mutable pointer; the caller's bytes stay as they
    // were.
    bool load(std::vector<unsigned char> bytes, bool fromBank = false) {
        return this->setPreset(reinterpret_cast<char*>(bytes.data()), int(bytes.size()), fromBank);
    }

private:
    char editorSlot = 0;
};

// A temporary shared data folder with the key file and, when asked, a banks folder.
struct Folder : vlxtest::SharedFolders {
    explicit Folder(bool withBanks = true) {
        vlxtest::writeBytes(dir.file("utility_keys.txt"), vlxtest::readBytes(keyFilePath()));
        // Without the folder an engine starts with no bank selected, which is what passing false
        // is for.
        if (withBanks) wxMkdir(dir.file("banks"));
    }
    std::string bank(int id) const { return dir.file("banks/" + std::to_string(id) + ".bank"); }
};

template <typename T, int k>
struct Rig : vlxtest::EngineRig<Engine<T, k>, Folder> {
    // The arguments change places: the base takes setUp first and hands withBanks on to Folder.
    explicit Rig(bool withBanks = true, bool setUp = true) : vlxtest::EngineRig<Engine<T, k>, Folder>(setUp, withBanks) {}
};

// Editor hooks that count refresh requests; installed while they live.
class Refreshes : public qwxEditorHooks {
public:
    // The hooks are global and the destructor sets them to null instead of restoring earlier ones,
    // so only one such object should live at a time.
    Refreshes() { qwxSetEditorHooks(this); }
    virtual ~Refreshes() { qwxSetEditorHooks(nullptr); }
    void refreshModuleConfiguration(wxWindow*) override { ++modules; }
    void refreshChainHeader(wxWindow*) override { ++header; }
    void enableDisableControls(qwxModulePanel*) override {}
    void loadDefaultCabinet(wxWindow*, const wxString&, Vw_miscCoreAccess*) override {}
    qwxMidiLearner* createMidiMapDialog(wxWindow*, int, const wxString&, const wxSize&, Vw_miscNativeAccess*, int,
                                        int) override {
        return nullptr;
    }
    void showMidiMapDialog(qwxMidiLearner*) override {}
    void destroyMidiMapDialog(qwxMidiLearner*) override {}
    int modules = 0;
    int header = 0;
};

// A file selector that answers a fixed path and records what it was asked.
class Selector : public qwxFileSelectorHooks {
public:
    // Installed globally like Refreshes, with the same limit of one at a time.
    Selector() { qwxSetFileSelectorHooks(this); }
    virtual ~Selector() { qwxSetFileSelectorHooks(nullptr); }
    wxString chooseFile(wxWindow*, bool save, const wxString&, const wxString&, const wxArrayString& suffixes,
                        const wxString& title) override {
        // Records entries such as "save bank Exporting bank ID 0...". Only the first suffix is
        // kept, so the list must not be empty.
        asked.push_back((save ? "save " : "load ") + suffixes[0].utf8_string() + " " + title.utf8_string());
        return answer;
    }
    // Empty until a test sets it, which the engine takes as a cancelled dialog.
    wxString answer;
    std::vector<std::string> asked;
};

}  // namespace presettest
