// Chain editing, parameter map upkeep, the MIDI map and MIDI input of the engine.
#include <cstring>
#include <type_traits>

#include <wx/intl.h>

#include "qwxAudioPlugin/qwxEditorHooks.h"
#include "qwxAudioPlugin/qwxModulePanelHooks.h"
#include "qwxAudioPlugin/qwxSplitters.h"
#include "qwxAudioPlugin/qwxcGenericNative.h"
#include "qwxAudioPlugin/qwxcModuleCore.h"
#include "qwxMessage/qwxLog.h"

namespace {

// Edits the engine's module chain and keeps the parameter map in step with it. Modules are made
// from the registry, inserted, moved or deleted under engineLock, and each change of position
// renumbers the map entries, which refer to modules by their index in the list. Splitter modules
// enter and leave as a group. Incoming MIDI goes to the learning dialog while one is open;
// otherwise it goes to the modules and then through the map to the matching parameters. Editor and
// panel updates go through hook objects and are skipped when there is no editor, panel or hook.
const int kCatalogueSize = 512;

void reflectPanel(qwxModulePanel* panel) {
    if (!panel) return;
    if (qwxModulePanelHooks* hooks = qwxGetModulePanelHooks()) hooks->reflectPresetOnGUI(panel, false);
}

}  // namespace

// ---- Editor refreshes.

template <typename T, int k>
void qwxcGenericNative<T, k>::postModuleRefresh() {
    // Without an open editor there is nothing to refresh, so the chain edits can call this
    // unconditionally.
    if (!m_pGUI) return;
    if (qwxEditorHooks* hooks = qwxGetEditorHooks()) hooks->refreshModuleConfiguration(m_pGUI);
}

// Used when a mapped parameter belongs to the chain header and so has no module panel to refresh.
template <typename T, int k>
void qwxcGenericNative<T, k>::postChainHeaderRefresh() {
    if (!m_pGUI) return;
    if (qwxEditorHooks* hooks = qwxGetEditorHooks()) hooks->refreshChainHeader(m_pGUI);
}

// ---- Making modules.

template <typename T, int k>
qwxcModuleCore<T, k>* qwxcGenericNative<T, k>::createNewModule(int registryIndex, bool mayLoadCabinet) {
    // The interface edits below already hold engineLock when they call this, so the lock has to
    // stay one that the same thread can enter again, as a default wxCriticalSection is.
    wxCriticalSectionLocker lock(engineLock);
    TKL_SCOPE("createNewModule");
    if (registryIndex < 0 || registryIndex >= int(moduleRegistry.size())) {
        TKLLOG(TKL_LOG_ERROR, "createNewModule: Index = %d is not in stock", registryIndex);
        return nullptr;
    }
    const MODULE_CORE_INFO& info = moduleRegistry[registryIndex];
    TKLLOG(TKL_LOG_VERBOSE, "createNewModule: Index = %d, Name = %s", registryIndex,
           info.moduleId ? info.moduleId : "");

    qwxcModuleCore<T, k>* module = nullptr;
    // The branch not chosen is discarded at compile time. This matters because each factory
    // returns a module of its own sample type, which could not be assigned to the other instance's
    // pointer.
    if constexpr (std::is_same<T, float>::value && k == 0) {
        if (info.factoryF0) module = info.factoryF0(this);
    } else {
        static_assert(std::is_same<T, double>::value && k == 1, "only the two engine instances exist");
        if (info.factoryD1) module = info.factoryD1(this);
    }
    if (!module) {
        // A blanked entry has no factory.
        TKLLOG(TKL_LOG_ERROR, "createNewModule: Failed to create module = %s", info.moduleId ? info.moduleId : "");
        return nullptr;
    }
    // Runs once the constructor has finished. The splitter paths made in injectModuleCoreInList do
    // not come through the registry, so they get the same call there.
    module->postCtor();

    if (mayLoadCabinet) {
        const wxString cabinet = static_cast<Vw_miscCoreAccess*>(module)->prefersDefaultCabinet();
        // The preference counts as on when it has not been set. An empty name means the module
        // asks for no cabinet.
        if (!cabinet.empty() && getPrefBool("auto select cabs", true)) {
            TKLLOG(TKL_LOG_VERBOSE, "Module wishes to load cabinet %s", (const char*)cabinet.utf8_str());
            if (m_pGUI) {
                if (qwxEditorHooks* hooks = qwxGetEditorHooks()) hooks->loadDefaultCabinet(m_pGUI, cabinet, module);
            }
        }
    }
    // The module is not in any list yet. The caller has to pass it to injectModuleCoreInList,
    // after which takeOut is what deletes it.
    return module;
}

// Finds the first registry entry with exactly this identifier, case included, and makes it through
// the index form. Returns null for a null, empty or unknown identifier.
template <typename T, int k>
qwxcModuleCore<T, k>* qwxcGenericNative<T, k>::createNewModule(const char* moduleId) {
    TKL_SCOPE("createNewModule");
    // An empty identifier would find a blanked entry.
    if (moduleId && moduleId[0]) {
        for (size_t i = 0; i < moduleRegistry.size(); ++i) {
            const char* id = moduleRegistry[i].moduleId;
            // Creation by name passes false, so it never asks for a default cabinet; the interface
            // edits pass true.
            if (id && std::strcmp(id, moduleId) == 0) return createNewModule(int(i), false);
        }
    }
    TKLLOG(TKL_LOG_VERBOSE, "createNewModule: Failed to create module = %s", moduleId ? moduleId : "");
    return nullptr;
}

// ---- Putting modules into the chain and taking them out.

template <typename T, int k>
void qwxcGenericNative<T, k>::injectModuleCoreInList(qwxcModuleCore<T, k>* module, ModuleList& modules, int position,
                                                     qwxAutoParamList& map) {
    // createNewModule can return null, and the insert methods hand its result straight to this
    // one, so a failed creation ends here with the chain unchanged.
    if (!module) return;
    // Positions outside the list are pulled to the nearest end, since inserting beyond the end of
    // a vector is undefined.
    if (position < 0) position = 0;
    if (position > int(modules.size())) position = int(modules.size());
    // The list comes first: insertModuleParamMap is given the list and the position and expects
    // the new module to be there already.
    modules.insert(modules.begin() + position, module);
    insertModuleParamMap(map, modules, position);
    static_cast<Vw_miscCoreAccess*>(module)->prepare();

    // A merge module needs its two paths in front of it. Both are inserted at the same position, B
    // before A, so each pushes the earlier ones right: with position 2, merge moves from 2 to 3 to
    // 4, B from 2 to 3, and A ends at 2.
    if (static_cast<Vw_miscCoreAccess*>(module)->isSplitterModule() == QWX_SPLITTER_MERGE) {
        TKLLOG(TKL_LOG_STATUS, "User inserts Splitter merge module. Inserting chain A & B as well");
        qwxcModuleCore<T, k>* pathB = new utl_splitter_b<T, k>(this);
        pathB->postCtor();
        modules.insert(modules.begin() + position, pathB);
        // Each insertion shifts the map by one place, so it has to be recorded before the next
        // module goes in.
        insertModuleParamMap(map, modules, position);
        static_cast<Vw_miscCoreAccess*>(pathB)->prepare();

        qwxcModuleCore<T, k>* pathA = new utl_splitter_a<T, k>(this);
        pathA->postCtor();
        modules.insert(modules.begin() + position, pathA);
        insertModuleParamMap(map, modules, position);
        static_cast<Vw_miscCoreAccess*>(pathA)->prepare();
    }
    postModuleRefresh();
    // Checked once the whole group is in place, as the map and list are still changing before
    // that.
    verifyParamMap(map, modules);
}

namespace {

// Destroys the module at a valid position and closes the gap. The panel goes first, while its
// module still exists, then the module is unprepared and deleted. Callers must hold engineLock,
// since the list holds a dead pointer until erase, and must clear the map for the same position
// afterwards.
template <typename T, int k>
void takeOut(std::vector<qwxcModuleCore<T, k>*>& modules, int position) {
    qwxcModuleCore<T, k>* module = modules[position];
    module->destroyGUI();
    static_cast<Vw_miscCoreAccess*>(module)->unprepare();
    delete module;
    modules.erase(modules.begin() + position);
}

}  // namespace

// Removes one module, or the whole splitter group if it belongs to one. position is both input and
// output: on return it is the place where the removed module stood in the shortened list, ready
// for an insertion. A position outside the list changes nothing.
template <typename T, int k>
void qwxcGenericNative<T, k>::rejectModuleCoreFromList(ModuleList& modules, int& position, qwxAutoParamList& map) {
    if (position < 0 || position >= int(modules.size())) return;
    // Read now, because takeOut deletes the module.
    const int kind = static_cast<Vw_miscCoreAccess*>(modules[position])->isSplitterModule();
    takeOut(modules, position);
    clearParamMap(map, modules, position);

    // The splitter modules go together; the place of the removed module among
    // the rest moves down by each one that stood in front of it.
    int removedBefore = 0;
    if (kind > QWX_SPLITTER_NONE) {
        // The search restarts from the front after each removal, as every later index has moved.
        for (;;) {
            int found = -1;
            for (int i = 0; i < int(modules.size()); ++i) {
                if (static_cast<Vw_miscCoreAccess*>(modules[i])->isSplitterModule() > QWX_SPLITTER_NONE) {
                    found = i;
                    break;
                }
            }
            if (found < 0) break;
            // Take amp, A, X, B, merge and remove merge at 4. A is found at 1, below 4, so the
            // count becomes 1; B is then found at 2, below 4 - 1 = 3, so it becomes 2. position
            // ends as 4 - 2 = 2, right after X. Removing A at 1 instead finds B and merge behind
            // it, and position stays 1.
            if (found < position - removedBefore) ++removedBefore;
            takeOut(modules, found);
            clearParamMap(map, modules, found);
        }
    }
    verifyParamMap(map, modules);
    position -= removedBefore;
}

// ---- The chain edits of the interface.

template <typename T, int k>
void qwxcGenericNative<T, k>::insertModuleLast(int registryIndex) {
    // Declared before the lock, so it is destroyed after it: engineLock is released first, and the
    // silent edit ends last.
    qwxSilentEdit silent(this);
    wxCriticalSectionLocker lock(engineLock);
    TKL_SCOPE("insertModuleLast");
    qwxcModuleCore<T, k>* module = createNewModule(registryIndex, true);
    injectModuleCoreInList(module, moduleList, int(moduleList.size()), autoParamMap);
}

// The neighbour is given by pointer and looked up under the lock, because its index may have
// changed since the interface last read the chain.
template <typename T, int k>
void qwxcGenericNative<T, k>::insertModuleAfter(Vw_miscCoreAccess* module, int registryIndex) {
    qwxSilentEdit silent(this);
    wxCriticalSectionLocker lock(engineLock);
    TKL_SCOPE("insertModuleAfter");
    const int position = indexOfModuleCore(module);
    // Tested before a module is made, so an unknown neighbour leaves no unowned module behind.
    if (position < 0) return;
    injectModuleCoreInList(createNewModule(registryIndex, true), moduleList, position + 1, autoParamMap);
}

// Inserting at the neighbour's own index pushes it and everything after it one place to the right.
template <typename T, int k>
void qwxcGenericNative<T, k>::insertModuleBefore(Vw_miscCoreAccess* module, int registryIndex) {
    qwxSilentEdit silent(this);
    wxCriticalSectionLocker lock(engineLock);
    TKL_SCOPE("insertModuleBefore");
    const int position = indexOfModuleCore(module);
    if (position < 0) return;
    injectModuleCoreInList(createNewModule(registryIndex, true), moduleList, position, autoParamMap);
}

// Puts a new module where the old one stood. If the old one was part of a splitter group, the rest
// of that group goes as well.
template <typename T, int k>
void qwxcGenericNative<T, k>::replaceModule(Vw_miscCoreAccess* module, int registryIndex) {
    qwxSilentEdit silent(this);
    wxCriticalSectionLocker lock(engineLock);
    TKL_SCOPE("replaceModule");
    int position = indexOfModuleCore(module);
    if (position < 0) return;
    // Made first, so a cabinet request it posts arrives after the whole replacement.
    qwxcModuleCore<T, k>* replacement = createNewModule(registryIndex, true);
    // Nothing has been removed yet, so a failed creation leaves the old chain intact.
    if (!replacement) return;
    // This may lower position when splitter modules in front go too, so the insertion below must
    // use the updated value.
    rejectModuleCoreFromList(moduleList, position, autoParamMap);
    injectModuleCoreInList(replacement, moduleList, position, autoParamMap);
}

// An unknown module is ignored. The refresh is posted here because rejectModuleCoreFromList,
// unlike injectModuleCoreInList, does not post one.
template <typename T, int k>
void qwxcGenericNative<T, k>::deleteModule(Vw_miscCoreAccess* module) {
    wxCriticalSectionLocker lock(engineLock);
    TKL_SCOPE("deleteModule");
    int position = indexOfModuleCore(module);
    if (position < 0) return;
    rejectModuleCoreFromList(moduleList, position, autoParamMap);
    postModuleRefresh();
}

// Moves a module so that it ends at index to in the finished list: moving 0 to 2 in P, Q, R, S
// gives Q, R, P, S. Only the pointer changes place; the module is not unprepared or prepared
// again. Returns false for an index outside the list, except that equal indices succeed before the
// range is checked.
template <typename T, int k>
bool qwxcGenericNative<T, k>::moveModule(int from, int to) {
    wxCriticalSectionLocker lock(engineLock);
    TKL_SCOPE("moveModule");
    if (from == to) return true;
    const int count = int(moduleList.size());
    if (from < 0 || to < 0 || from >= count || to >= count) return false;
    qwxcModuleCore<T, k>* module = moduleList[from];
    moduleList.erase(moduleList.begin() + from);
    moduleList.insert(moduleList.begin() + to, module);
    postModuleRefresh();
    // Has to follow every move, as map entries would otherwise control whichever module now sits
    // at their old index.
    moveParamMap(autoParamMap, moduleList, from, to);
    verifyParamMap(autoParamMap, moduleList);
    return true;
}

// ---- Parameter map upkeep.

template <typename T, int k>
void qwxcGenericNative<T, k>::insertModuleParamMap(qwxAutoParamList& map, ModuleList& modules, int position) {
    // Makes room before adding: for position 1, modules 0, 1, 2 become 0, 2, 3. Enumerating first
    // would shift the new module's own entries along with the old. Chain header entries have a
    // negative module number and stay as they are.
    for (AUTO_PARAMETER_MAP& entry : map) {
        if (entry.module >= position) ++entry.module;
    }
    enumerateParamMap(map, modules, position);
}

// Renumbers the entries for a move in three passes. From 0 to 2: entries of 0 are tagged, 1
// becomes 0 and 2 becomes 1, then the tagged ones become 2. Without the tag, the moved module's
// entries would mix with those of the module taking over its number.
template <typename T, int k>
void qwxcGenericNative<T, k>::moveParamMap(qwxAutoParamList& map, ModuleList& /*modules*/, int from, int to) {
    if (from == to) return;
    // Must differ from every module number in the map, header entries included. Being negative, it
    // also lies outside both ranges tested in the second pass.
    const int tag = -10;
    for (AUTO_PARAMETER_MAP& entry : map) {
        if (entry.module == from) entry.module = tag;
    }
    for (AUTO_PARAMETER_MAP& entry : map) {
        const int d = entry.module;
        if (from < to && d > from && d <= to) entry.module = d - 1;
        else if (from > to && d >= to && d < from) entry.module = d + 1;
    }
    for (AUTO_PARAMETER_MAP& entry : map) {
        if (entry.module == tag) entry.module = to;
    }
}

// ---- Map readers and the MIDI map dialog.

template <typename T, int k>
wxString qwxcGenericNative<T, k>::getAutoParameterName(qwxAutoParamPos position) {
    // position must point at an existing entry, as it is used without a check here and in the
    // readers below. An id outside the catalogue or without a long name gives an empty string.
    wxCriticalSectionLocker lock(engineLock);
    const int id = position->id;
    if (id < 0 || id >= kCatalogueSize || !paramTypeInfo[id].longName) return wxString();
    return wxString(paramTypeInfo[id].longName);
}

template <typename T, int k>
bool qwxcGenericNative<T, k>::getAutoParamMidiMap(qwxAutoParamPos position, int& status, int& data) {
    wxCriticalSectionLocker lock(engineLock);
    status = position->midiStatus;
    data = position->midiData;
    return true;
}

// A negative module number stands for the chain header. A number past the end of the chain gives
// an empty string, so a stale entry can still be listed.
template <typename T, int k>
wxString qwxcGenericNative<T, k>::getAutoParamSubModuleName(qwxAutoParamPos position) {
    wxCriticalSectionLocker lock(engineLock);
    const int module = position->module;
    if (module < 0) return "Chain header";
    if (module >= int(moduleList.size())) return wxString();
    const char* name = static_cast<Vw_miscCoreAccess*>(moduleList[module])->getName();
    return name ? wxString(name) : wxString();
}

template <typename T, int k>
int qwxcGenericNative<T, k>::getAutoParamSubModuleNumber(qwxAutoParamPos position) {
    wxCriticalSectionLocker lock(engineLock);
    return position->module;
}

// Shows the learning dialog for one parameter and destroys it afterwards. The result is true in
// every case, even when no dialog could be made, so it does not tell whether anything was learned.
template <typename T, int k>
bool qwxcGenericNative<T, k>::dialogMidiMap(wxWindow* parent, int module, int id) {
    qwxEditorHooks* hooks = qwxGetEditorHooks();
    if (!hooks) return true;
    qwxMidiLearner* dialog =
        hooks->createMidiMapDialog(parent, 10000, wxGetTranslation("MIDI map"), wxSize(512, 300), this, module, id);
    if (!dialog) return true;
    {
        // The lock covers just the pointer change. If it were held while the dialog is shown,
        // processMidiMessage would wait on it and no message could reach the dialog.
        wxCriticalSectionLocker lock(engineLock);
        midiMapDialog = dialog;
    }
    hooks->showMidiMapDialog(dialog);
    {
        // Cleared before the dialog goes, so MIDI input never reaches a dialog being destroyed.
        wxCriticalSectionLocker lock(engineLock);
        midiMapDialog = nullptr;
    }
    hooks->destroyMidiMapDialog(dialog);
    return true;
}

// ---- MIDI input.

template <typename T, int k>
bool qwxcGenericNative<T, k>::processMidiMessage(unsigned char status, unsigned char data1, unsigned char data2) {
    // While a learning dialog is open it gets each message instead of the chain, so the control
    // being learned does not also change a sound.
    wxCriticalSectionLocker lock(engineLock);
    TKLLOG(TKL_LOG_STATUS, "Incoming Midi message: Status: %d, A: %d, B: %d", status, data1, data2);
    if (midiMapDialog) return midiMapDialog->processMidiMessage(status, data1, data2);
    return OnProcessMidiMessage(status, data1, data2);
}

template <typename T, int k>
bool qwxcGenericNative<T, k>::OnProcessMidiMessage(unsigned char status, unsigned char data1, unsigned char data2) {
    // Every module sees the raw message first, including the ones filtered out of the mapping
    // below.
    for (size_t i = 0; i < moduleList.size(); ++i) moduleList[i]->OnProcessMidiMessage(status, data1, data2);

    // Drops the channel in the low four bits: 0xB3 becomes 0xB0.
    const int kind = status & 0xF0;
    // A note-on with velocity 0 is a note-off in MIDI. Letting it through would flip a mapped
    // switch a second time when the key is released.
    if (kind == 0x90 && data2 == 0) return true;
    // A program change loads the program numbered data1 and ends here, so it cannot also drive a
    // mapped parameter.
    if (kind == 0xC0) {
        loadProgram(data1);
        return true;
    }

    for (const AUTO_PARAMETER_MAP& entry : autoParamMap) {
        // Maps are stored with the channel they were learned on; they match the
        // message kind on every channel.
        if (entry.midiStatus < 0 || (entry.midiStatus & 0xF0) != kind) continue;
        // A stored -1 accepts any first data byte. The loop goes on after a match, so one control
        // can drive several parameters.
        if (entry.midiData != -1 && entry.midiData != data1) continue;
        const int id = entry.id;
        const int m = entry.module;
        // Entries from a stored program are outside input.
        if (id < 0 || id >= kCatalogueSize) continue;
        // Only numbers past the end are dropped; negative ones go on as chain header entries with
        // a null module.
        if (m >= int(moduleList.size())) continue;
        const AUTO_PARAMETER_INFO& info = paramTypeInfo[id];
        qwxcModuleCore<T, k>* module = m >= 0 ? moduleList[m] : nullptr;
        Vw_miscCoreAccess* access = module;

        switch (info.type) {
            case AUTO_PARAMETER_TYPE_FLOAT: {
                // Spreads 0..127 over the parameter's range, so 0 gives the minimum and 127 the
                // maximum. With limits 0 and 10, 64 gives 10 * 64 / 127, about 5.04.
                const float value = info.minimum + (info.maximum - info.minimum) * float(data2) / 127.0f;
                if (module) {
                    access->paramToCore(id, value);
                    reflectPanel(module->panel);
                } else {
                    // Header parameters belong to no module, so the engine takes the value itself.
                    paramToCoreDefault(id, value);
                    postChainHeaderRefresh();
                }
                break;
            }
            case AUTO_PARAMETER_TYPE_BOOL: {
                if (!module) break;
                bool value = false;
                // The switch is flipped from its current state and data2 is not looked at, so each
                // matching message toggles it. If the module does not answer, value stays false
                // and true is sent.
                access->paramFromCore(id, value);
                access->paramToCore(id, !value);
                if (module->panel) {
                    // A switch may change which controls are usable, so their enabled state is
                    // updated before the panel shows the new values.
                    if (qwxEditorHooks* hooks = qwxGetEditorHooks()) hooks->enableDisableControls(module->panel);
                    module->checkGuardBytes("enabling or disabling controls");
                    reflectPanel(module->panel);
                }
                break;
            }
            // Parameters of other types keep their value; just the display they belong to is
            // refreshed.
            default:
                if (module) reflectPanel(module->panel);
                else postChainHeaderRefresh();
                break;
        }
    }
    return true;
}

// These lines generate the members for both engine instances, as their bodies are visible in this
// source file alone. A member added above for use elsewhere needs a line for each instance, with
// matching parameter types.
template void qwxcGenericNative<float, 0>::postModuleRefresh();
template void qwxcGenericNative<double, 1>::postModuleRefresh();
template void qwxcGenericNative<float, 0>::postChainHeaderRefresh();
template void qwxcGenericNative<double, 1>::postChainHeaderRefresh();
template qwxcModuleCore<float, 0>* qwxcGenericNative<float, 0>::createNewModule(int, bool);
template qwxcModuleCore<double, 1>* qwxcGenericNative<double, 1>::createNewModule(int, bool);
template qwxcModuleCore<float, 0>* qwxcGenericNative<float, 0>::createNewModule(const char*);
template qwxcModuleCore<double, 1>* qwxcGenericNative<double, 1>::createNewModule(const char*);
template void qwxcGenericNative<float, 0>::injectModuleCoreInList(qwxcModuleCore<float, 0>*, ModuleList&, int,
                                                                  qwxAutoParamList&);
template void qwxcGenericNative<double, 1>::injectModuleCoreInList(qwxcModuleCore<double, 1>*, ModuleList&, int,
                                                                   qwxAutoParamList&);
template void qwxcGenericNative<float, 0>::rejectModuleCoreFromList(ModuleList&, int&, qwxAutoParamList&);
template void qwxcGenericNative<double, 1>::rejectModuleCoreFromList(ModuleList&, int&, qwxAutoParamList&);
template void qwxcGenericNative<float, 0>::insertModuleLast(int);
template void qwxcGenericNative<double, 1>::insertModuleLast(int);
template void qwxcGenericNative<float, 0>::insertModuleAfter(Vw_miscCoreAccess*, int);
template void qwxcGenericNative<double, 1>::insertModuleAfter(Vw_miscCoreAccess*, int);
template void qwxcGenericNative<float, 0>::insertModuleBefore(Vw_miscCoreAccess*, int);
template void qwxcGenericNative<double, 1>::insertModuleBefore(Vw_miscCoreAccess*, int);
template void qwxcGenericNative<float, 0>::replaceModule(Vw_miscCoreAccess*, int);
template void qwxcGenericNative<double, 1>::replaceModule(Vw_miscCoreAccess*, int);
template void qwxcGenericNative<float, 0>::deleteModule(Vw_miscCoreAccess*);
template void qwxcGenericNative<double, 1>::deleteModule(Vw_miscCoreAccess*);
template bool qwxcGenericNative<float, 0>::moveModule(int, int);
template bool qwxcGenericNative<double, 1>::moveModule(int, int);
template void qwxcGenericNative<float, 0>::insertModuleParamMap(qwxAutoParamList&, ModuleList&, int);
template void qwxcGenericNative<double, 1>::insertModuleParamMap(qwxAutoParamList&, ModuleList&, int);
template void qwxcGenericNative<float, 0>::moveParamMap(qwxAutoParamList&, ModuleList&, int, int);
template void qwxcGenericNative<double, 1>::moveParamMap(qwxAutoParamList&, ModuleList&, int, int);
template wxString qwxcGenericNative<float, 0>::getAutoParameterName(qwxAutoParamPos);
template wxString qwxcGenericNative<double, 1>::getAutoParameterName(qwxAutoParamPos);
template bool qwxcGenericNative<float, 0>::getAutoParamMidiMap(qwxAutoParamPos, int&, int&);
template bool qwxcGenericNative<double, 1>::getAutoParamMidiMap(qwxAutoParamPos, int&, int&);
template wxString qwxcGenericNative<float, 0>::getAutoParamSubModuleName(qwxAutoParamPos);
template wxString qwxcGenericNative<double, 1>::getAutoParamSubModuleName(qwxAutoParamPos);
template int qwxcGenericNative<float, 0>::getAutoParamSubModuleNumber(qwxAutoParamPos);
template int qwxcGenericNative<double, 1>::getAutoParamSubModuleNumber(qwxAutoParamPos);
template bool qwxcGenericNative<float, 0>::dialogMidiMap(wxWindow*, int, int);
template bool qwxcGenericNative<double, 1>::dialogMidiMap(wxWindow*, int, int);
template bool qwxcGenericNative<float, 0>::processMidiMessage(unsigned char, unsigned char, unsigned char);
template bool qwxcGenericNative<double, 1>::processMidiMessage(unsigned char, unsigned char, unsigned char);
template bool qwxcGenericNative<float, 0>::OnProcessMidiMessage(unsigned char, unsigned char, unsigned char);
template bool qwxcGenericNative<double, 1>::OnProcessMidiMessage(unsigned char, unsigned char, unsigned char);
