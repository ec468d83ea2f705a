// The product engine with recording test modules added to its registry, a format
// wrapper and editor hooks that record what reaches them.
#pragma once

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChainAccess.h"
#include "Vorlance_lib/VlxNative_regular.h"
#include "qwxAudioPlugin/qwxEditorHooks.h"
#include "qwxAudioPlugin/qwxFormatWrapper.h"
#include "qwxAudioPlugin/qwxModulePanelHooks.h"
#include "qwxAudioPlugin/qwxcModuleCore.h"
#include "tests/support/TestSupport.h"
#include "tests/support/EngineRig.h"

extern wxString g_resourceDirectory;

namespace chaintest {

// What each test module kind answers. Catalogue types: 1, 2, 3 float 0..10;
// 4 boolean; 14 integer 0..10; 28 float -32..32; 250 is automatable.
struct Kind {
    const char* name;
    // Parameter ids the module accepts; a Recorder of this kind returns 0 for others, for reads
    // and writes alike.
    std::set<int> ids;
    const char* cabinet;
};
inline const std::vector<Kind>& kinds() {
    // Row order must match the enum below, whose values index this list. rec_d and rec_auto share
    // ids 4, 14 and 28, so a chain holding both has two modules that answer the same id.
    static const std::vector<Kind> list = {
        {"rec_a", {1, 2}, ""},      {"rec_b", {3}, ""},      {"rec_c", {5}, ""},
        {"rec_d", {4, 14, 28}, ""}, {"rec_cab", {}, "cab1"}, {"rec_auto", {234, 4, 14, 28, 0}, ""},
    };
    return list;
}
// KIND_COUNT is 6, the number of rows in kinds(); a new kind needs a row and an enumerator at the
// same place.
enum { REC_A, REC_B, REC_C, REC_D, REC_CAB, REC_AUTO, KIND_COUNT };

// Stands in for a real module: it stores what it is given and does no processing of its own. The
// template's k belongs to the engine's precision, while the kind member selects the row of kinds()
// that decides its name, ids and cabinet.
template <typename T, int k>
class Recorder : public qwxcModuleCore<T, k> {
public:
    Recorder(qwxcGenericNative<T, k>* e, int which) : qwxcModuleCore<T, k>(e), kind(which) {}

    const char* getName() override { return kinds()[kind].name; }
    int getCategory() override { return 6; }
    qwxModulePanel* OnGetGUI(qwxGenericGUI*, wxPoint&) override { return nullptr; }
    int OnSetPreset(char*, int) override { return 1; }
    int OnGetPresetSize() override { return 4; }
    // A new zeroed array on each call, as long as OnGetPresetSize reports. The recorder keeps no
    // pointer to it, so it is the receiver's to release with delete[].
    char* OnGetPreset() override { return new char[4](); }
    wxString prefersDefaultCabinet() override { return kinds()[kind].cabinet; }
    void OnProcessMidiMessage(unsigned char s, unsigned char a, unsigned char b) override {
        midi.push_back({s, a, b});
    }

    struct Value {
        float f = 0;
        int i = 0;
        bool b = false;
    };
    // An id outside the kind's set is refused with 0 and leaves no trace. An accepted one stores
    // the float, int and bool forms together, whichever of them the caller meant.
    int OnParamToCore(int id, float f, int i, bool b) override {
        if (!kinds()[kind].ids.count(id)) return 0;
        values[id] = {f, i, b};
        writes.push_back(id);
        return 1;
    }
    // A refused id leaves the three outputs untouched. An accepted id that was not written before
    // gets a zeroed entry through operator[], so it reads as 0, 0 and false and still counts as
    // answered.
    int OnParamFromCore(int id, float& f, int& i, bool& b) override {
        if (!kinds()[kind].ids.count(id)) return 0;
        const Value& v = values[id];
        f = v.f;
        i = v.i;
        b = v.b;
        return 1;
    }
    using qwxcModuleCore<T, k>::OnParamToCore;
    using qwxcModuleCore<T, k>::OnParamFromCore;

    struct Midi {
        int status, a, b;
    };
    int kind;
    std::map<int, Value> values;
    // Ids in order of arrival with repeats kept, whereas values holds just the last value of an
    // id. Writing id 1 twice gives two entries here and one there.
    std::vector<int> writes;
    std::vector<Midi> midi;
};

// The kind is a template argument because a registry entry takes a plain function whose sole
// parameter is the engine, leaving no other way to pass it.
template <int N>
qwxcModuleCore<float, 0>* makeF0(qwxcGenericNative<float, 0>* e) {
    return new Recorder<float, 0>(e, N);
}
template <int N>
qwxcModuleCore<double, 1>* makeD1(qwxcGenericNative<double, 1>* e) {
    return new Recorder<double, 1>(e, N);
}

// Recording format hooks.
using Wrapper = vlxtest::RecordingWrapper;

// The product engine; its registry ends with the test kinds and one kind
// without factories.
template <typename T, int k>
class Engine : public vlxtest::ChainAccess<VlxNative_regular<T, k>> {
public:
    explicit Engine(qwxFormatWrapper* w) : vlxtest::ChainAccess<VlxNative_regular<T, k>>(w) {}
    // fakeEditor may have left m_pGUI pointing at editorSlot, which is no window; it is cleared
    // before the base destructors run.
    ~Engine() override { this->m_pGUI = nullptr; }

    void LoadModuleCoreList() override {
        // The product's list is built first, so the test kinds are appended without shifting its
        // positions.
        VlxNative_regular<T, k>::LoadModuleCoreList();
        qwxModuleCoreList& r = this->moduleRegistry;
        r.push_back({kinds()[REC_A].name, 6, &makeF0<REC_A>, &makeD1<REC_A>, true});
        r.push_back({kinds()[REC_B].name, 6, &makeF0<REC_B>, &makeD1<REC_B>, true});
        r.push_back({kinds()[REC_C].name, 6, &makeF0<REC_C>, &makeD1<REC_C>, true});
        r.push_back({kinds()[REC_D].name, 6, &makeF0<REC_D>, &makeD1<REC_D>, true});
        r.push_back({kinds()[REC_CAB].name, 6, &makeF0<REC_CAB>, &makeD1<REC_CAB>, true});
        r.push_back({kinds()[REC_AUTO].name, 6, &makeF0<REC_AUTO>, &makeD1<REC_AUTO>, true});
        r.push_back({"rec_null", 6, nullptr, nullptr, true});
    }
    // Notes the number and reports success without loading anything, so the chain under test stays
    // as it was.
    bool loadProgram(int program) override {
        programs.push_back(program);
        return true;
    }

    // The cast is unchecked, as is the position: use it just for positions that hold a test
    // module, not one of the product's own.
    Recorder<T, k>* at(int position) { return static_cast<Recorder<T, k>*>(this->getModuleList()[position]); }
    // Pretends an editor is open; it is never dereferenced.
    void fakeEditor(bool open) { this->m_pGUI = open ? reinterpret_cast<wxWindow*>(&editorSlot) : nullptr; }
    // The address fakeEditor(true) installs, for comparison with a window pointer the engine
    // passes on.
    wxWindow* editor() { return reinterpret_cast<wxWindow*>(&editorSlot); }
    T levelDb(bool input) { return this->getChainHeaderLevelDb(input); }
    T outputGainValue() { return this->outputGain; }
    // True when another thread cannot take the engine lock right now.
    bool lockHeldElsewhere() { return vlxtest::heldElsewhere(this->getCriticalSectionGUI()); }
    // Every module answers each of its ids through exactly one entry, and every
    // entry with a module index names a module that answers it.
    bool mapConsistent() {
        auto& modules = this->getModuleList();
        // Counts the map entries for each pair of module position and parameter id.
        std::map<std::pair<int, int>, int> seen;
        for (const AUTO_PARAMETER_MAP& e : this->getAutoParamList()) {
            // A negative module index means the entry names no module, so there is nothing to
            // check it against.
            if (e.module < 0) continue;
            if (e.module >= int(modules.size())) return false;
            if (++seen[{e.module, e.id}] > 1) return false;
        }
        for (int m = 0; m < int(modules.size()); ++m) {
            for (int id = 0; id < 300; ++id) {
                const int type = this->getParamTypeInfo()[id].type;
                float f;
                int i;
                bool b;
                Vw_miscCoreAccess* a = modules[m];
                // The catalogue type picks the overload to ask: 2 float, 1 int, 4 bool. An id of
                // another type counts as unanswered, so a map entry for it makes the check fail.
                const bool answers = type == 2 ? a->paramFromCore(id, f) != 0
                                     : type == 1 ? a->paramFromCore(id, i) != 0
                                     : type == 4 ? a->paramFromCore(id, b) != 0 : false;
                // Catches both directions. With rec_b at position 0, id 3 is answered and needs
                // the entry {0, 3}; an entry {0, 4} would fail because rec_b refuses id 4.
                if (answers != (seen.count({m, id}) == 1)) return false;
            }
        }
        return true;
    }

    std::vector<int> programs;

private:
    char editorSlot = 0;
};

// Editor and panel hooks that record; installed while they live.
class Hooks : public qwxEditorHooks, public qwxModulePanelHooks {
public:
    // Both hook slots are global and the destructor sets them to null rather than to earlier
    // hooks, so keep one Hooks alive at a time.
    Hooks() {
        qwxSetEditorHooks(this);
        qwxSetModulePanelHooks(this);
    }
    virtual ~Hooks() {
        qwxSetEditorHooks(nullptr);
        qwxSetModulePanelHooks(nullptr);
    }
    void refreshModuleConfiguration(wxWindow*) override {
        // Recorded before the callback runs, so onRefresh already finds this event in the list.
        events.push_back("IDS_ASYNC_REFRESH_MODULES");
        if (onRefresh) onRefresh();
    }
    void refreshChainHeader(wxWindow*) override { events.push_back("header"); }
    void enableDisableControls(qwxModulePanel*) override { events.push_back("enable controls"); }
    void loadDefaultCabinet(wxWindow*, const wxString& name, Vw_miscCoreAccess* m) override {
        events.push_back("IDS_LOAD_DEFAULT_CABINET " + name.utf8_string());
        cabinetModule = m;
    }
    qwxMidiLearner* createMidiMapDialog(wxWindow*, int windowId, const wxString& title, const wxSize& size,
                                        Vw_miscNativeAccess*, int module, int id) override {
        // The arguments are joined into one string: window 7, title "Map", size 300 by 200, module
        // 1 and id 4 give "dialog 7 Map 300x200 1 4".
        events.push_back("dialog " + std::to_string(windowId) + " " + title.utf8_string() + " " +
                         std::to_string(size.x) + "x" + std::to_string(size.y) + " " + std::to_string(module) +
                         " " + std::to_string(id));
        // Null unless the test sets it. The test keeps ownership, as destroyMidiMapDialog records
        // the call and frees nothing.
        return learner;
    }
    void showMidiMapDialog(qwxMidiLearner*) override {
        // Runs inside the call, in place of the time a real dialog would be open, so a test can
        // act as the user there. No event is recorded.
        if (whileShown) whileShown();
    }
    void destroyMidiMapDialog(qwxMidiLearner*) override { events.push_back("dialog destroyed"); }

    void reflectPresetOnGUI(qwxModulePanel*, bool now) override { events.push_back(now ? "reflect now" : "reflect"); }
    void destroyPanel(qwxModulePanel*) override { events.push_back("panel destroyed"); }
    qwxModulePanel* createSplitterPanel(int, qwxGenericGUI*, Vw_miscCoreAccess*, Vw_miscNativeAccess*,
                                        const wxPoint&) override {
        return nullptr;
    }
    int count(const std::string& e) const {
        int n = 0;
        // Whole strings are compared, so counting "reflect" leaves out "reflect now", and a
        // cabinet event must be given with its name.
        for (const std::string& s : events) n += s == e;
        return n;
    }

    std::vector<std::string> events;
    Vw_miscCoreAccess* cabinetModule = nullptr;
    qwxMidiLearner* learner = nullptr;
    std::function<void()> whileShown;
    std::function<void()> onRefresh;
};

// A distinct panel address; the hooks receive it, nothing dereferences it.
inline qwxModulePanel* fakePanel() {
    // A static in an inline function is one object across the program, so repeated calls return
    // the same address and can be compared.
    static char slot;
    return reinterpret_cast<qwxModulePanel*>(&slot);
}

// An engine of either precision in a temporary shared data folder, set up.
template <typename T, int k>
using Rig = vlxtest::EngineRig<Engine<T, k>>;

}  // namespace chaintest
