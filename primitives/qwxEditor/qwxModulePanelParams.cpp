// Parameter routing, module parameter files, MIDI learn and the developer's
// module snapshot of the module panel.
#include <memory>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include "qwxAudioPlugin/Vw_miscCoreAccess.h"
#include "qwxAudioPlugin/Vw_miscNativeAccess.h"
#include "qwxAudioPlugin/qwxPresetManager.h"
#include "qwxBitmap/qwxBitmap.h"
#include "qwxControl/qwxControl.h"
#include "qwxControl/qwxPushButton.h"
#include "qwxEditor/qwxGenericGUI.h"
#include "qwxEditor/qwxModuleInfo.h"
#include "qwxEditor/qwxModulePanel.h"
#include "qwxFolders/qwxFolders.h"
#include "qwxMessage/qwxLog.h"
#include "qwxMessage/qwxMessage.h"
#include "qwxStorage/qwxReplaceFile.h"
#include "qwxmmFileHandling/qwxFile.h"

namespace {
int xrc(const char* name) { return wxXmlResource::GetXRCID(name); }

// The id is noted before the routing, whether or not a module or engine takes the value:
// deduceParamFromQwxControlID reads it back to learn which parameter a control drives. A module
// takes precedence; the engine's default parameters are the fallback for a panel without one.
template <typename V>
void toCore(qwxModulePanel* p, int id, V value, bool toHost) {
    p->m_iLastParamId = id;
    if (p->m_pModule) p->m_pModule->paramToCore(id, value);
    else if (p->m_pEngine) p->m_pEngine->paramToCoreDefault(id, value);
    // The host is told through the engine even when the module took the value, so this test stands
    // apart from the branch above.
    if (toHost && p->m_pEngine) p->m_pEngine->automationToHost(id, value);
}

// With a module its answer is final: a refusal there does not fall through to the engine. With
// neither module nor engine the result is false and value stays as the caller set it.
template <typename V>
bool fromCore(qwxModulePanel* p, int id, V& value) {
    if (p->m_pModule) return p->m_pModule->paramFromCore(id, value) != 0;
    return p->m_pEngine && p->m_pEngine->paramFromCoreDefault(id, value);
}

wxString moduleParamsRoot() { return g_resourceDirectory + "/moduleparams"; }

// An empty result means there is no path to work with; OnLoadPreset and OnSavePreset then leave
// the files alone.
wxString chooseFile(wxWindow* parent, bool save, const wxString& suffix, const wxString& title) {
    qwxFileSelectorHooks* hooks = qwxGetFileSelectorHooks();
    if (!hooks) {
        TKLLOG(TKL_LOG_WARNING, "No file selector to choose a module parameter file");
        return wxString();
    }
    wxArrayString suffixes;
    suffixes.Add(suffix);
    return hooks->chooseFile(parent, save, moduleParamsRoot(), wxString(), suffixes, title);
}
}  // namespace

void qwxModulePanel::paramToCore(int id, float value, bool toHost) { toCore(this, id, value, toHost); }
void qwxModulePanel::paramToCore(int id, int value, bool toHost) { toCore(this, id, value, toHost); }
void qwxModulePanel::paramToCore(int id, bool value, bool toHost) { toCore(this, id, value, toHost); }

// Text has no engine fallback and is not passed to the host, whatever the flag says; on a panel
// without module just the id is noted.
void qwxModulePanel::paramToCore(int id, const wxString& value, bool) {
    m_iLastParamId = id;
    if (m_pModule) m_pModule->paramToCore(id, value);
}

bool qwxModulePanel::paramFromCore(int id, float& value) { return fromCore(this, id, value); }
bool qwxModulePanel::paramFromCore(int id, int& value) { return fromCore(this, id, value); }
bool qwxModulePanel::paramFromCore(int id, bool& value) { return fromCore(this, id, value); }

// Text, like the array below, is read from a module alone; without one the result is false and the
// caller's value is untouched.
bool qwxModulePanel::paramFromCore(int id, wxString& value) {
    return m_pModule && m_pModule->paramFromCore(id, value) != 0;
}

bool qwxModulePanel::paramFromCore(int id, float* values, int count) {
    return m_pModule && m_pModule->paramFromCore(id, values, count) != 0;
}

void qwxModulePanel::OnDebugToggle(wxCommandEvent&) { paramToCore(260, true, false); }

// The event queue takes ownership of the posted event, so it must come from new and is not deleted
// here. OnAsyncReflectPresetOnGUI calls back with now true, which takes the direct path and cannot
// post again.
void qwxModulePanel::reflectPresetOnGUI(bool now) {
    if (!now) {
        wxCommandEvent* event = new wxCommandEvent(wxEVT_COMMAND_MENU_SELECTED, xrc("IDS_ASYNC_REFLECT_GUI"));
        event->SetEventObject(this);
        QueueEvent(event);
        return;
    }
    if (m_pModule && m_pEnableButton) m_pEnableButton->press(m_pModule->isEnabled(), false);
    if (m_pModule && m_pMonoStereoButton)
        m_pMonoStereoButton->press(m_pModule->getCurrentProcessingChannels() == 2, false);
    // The panel's own controls follow last, when the shared buttons already show the module's
    // state.
    OnReflectPresetOnGUI();
}

void qwxModulePanel::OnAsyncReflectPresetOnGUI(wxCommandEvent&) { reflectPresetOnGUI(true); }

// Finds the parameter by trying the control out: it is made to fire its normal event, and the id
// that reaches paramToCore on the way is the answer. The control's handler must therefore call
// paramToCore before OnFireDefaultEvent returns, and whatever it sends really goes out. The result
// is -1 without a message when no control is known, and -1 with one when no id was noted.
int qwxModulePanel::deduceParamFromQwxControlID(wxCommandEvent&) {
    qwxControl* control = qwxControl::whichControlInvokedMidiLearnMenu();
    if (!control) return -1;
    // Cleared first, or the id of an earlier change would pass for the answer of a control that
    // has no parameter.
    m_iLastParamId = -1;
    control->OnFireDefaultEvent();
    if (m_iLastParamId == -1) ::qwxMessage(wxOK, "%s", "This control cannot be mapped to a midi event.");
    return m_iLastParamId;
}

void qwxModulePanel::OnMidiLearnControl(wxCommandEvent& event) {
    const int parameter = deduceParamFromQwxControlID(event);
    // -2 takes the place of a module index when the panel has no module, the same case in which
    // toCore sends values to the engine's own parameters.
    const int index = m_pModule ? m_pEngine->indexOfModuleCore(m_pModule) : -2;
    m_pEngine->dialogMidiMap(this, index, parameter);
}

void qwxModulePanel::OnMidiClearControl(wxCommandEvent& event) {
    const int parameter = deduceParamFromQwxControlID(event);
    const int index = m_pModule ? m_pEngine->indexOfModuleCore(m_pModule) : -2;
    m_pEngine->createNewMidiMap(index, parameter, -1, -1);
}

void qwxModulePanel::OnResetPreset(wxCommandEvent&) {
    if (!m_pModule) return;
    {
        // Unprepare, change and prepare form one step under the lock. The block ends before the
        // controls are refreshed, so the lock is not held during that work.
        wxCriticalSectionLocker lock(*m_pEngine->getCriticalSectionGUI());
        m_pModule->unprepare();
        m_pModule->resetPreset();
        m_pModule->prepare();
    }
    reflectPresetOnGUI(true);
}

// Whatever can fail on the file side comes before the module is touched, so a refused or
// unreadable file leaves its parameters as they were. The controls are not refreshed here; that is
// up to the caller, as in OnLoadPreset.
bool qwxModulePanel::loadModulePresetFile(const wxString& path, wxString* message) {
    if (!m_pModule) return false;
    qwxFile file(path, wxFile::read);
    if (!file.IsOpened()) {
        if (message) *message = wxString::Format("Could not open file:\n%s", path);
        return false;
    }
    const wxFileOffset length = file.Length();
    const int size = m_pModule->getPresetSize(10);
    // The length is the one check on the content, so it must match exactly: with a size of 400,
    // files of 396 and 404 bytes are both refused. The test for size <= 0 keeps an empty file from
    // matching a module that reports no data.
    if (length != wxFileOffset(size) || size <= 0) {
        TKLLOG(TKL_LOG_WARNING, "File length is %d, should be %d", int(length), size);
        if (message)
            *message = wxString::Format("Could not open file:\n%s\n\nParameter file format may have changed.", path);
        return false;
    }
    std::unique_ptr<char[]> buffer(new char[size_t(size)]);
    // The cast also catches a negative error result: it turns into a huge number that cannot equal
    // size.
    if (size_t(file.Read(buffer.get(), size_t(size))) != size_t(size)) {
        if (message) *message = wxString::Format("Could not read file:\n%s", path);
        return false;
    }
    // Held until the return, so whoever takes the same lock never meets the module between
    // unprepare and prepare.
    wxCriticalSectionLocker lock(*m_pEngine->getCriticalSectionGUI());
    m_pModule->unprepare();
    m_pModule->setPreset(buffer.get(), size, 10);
    m_pModule->prepare();
    return true;
}

bool qwxModulePanel::saveModulePresetFile(const wxString& chosen, wxString* message) {
    if (!m_pModule) return false;
    int size = 0;
    std::unique_ptr<char[]> data;
    {
        // Host automation and loads write the record under the engine lock.
        wxCriticalSectionLocker lock(*m_pEngine->getCriticalSectionGUI());
        size = m_pModule->getPresetSize(10);
        // The pointer is deleted with delete[], so getPreset has to hand over an array the caller
        // owns. Size and data are fetched under one lock to belong together; the slow file work
        // below runs without it.
        data.reset(m_pModule->getPreset(10));
    }
    wxFileName name(chosen);
    // Replaces an extension the user typed: for a module named Echo, "warm.txt" becomes
    // "warm.Echo", the suffix the load dialog asks for. Done before the data check so that both
    // error messages name the final path.
    name.SetExt(m_pModule->getName());
    const wxString path = name.GetFullPath();
    if (!data || size <= 0) {
        if (message) *message = wxString::Format("Could not save file:\n%s", path);
        return false;
    }
    // Written beside and renamed over: a failed save leaves the old file as it was.
    const void* parts[] = {data.get()};
    const size_t sizes[] = {size_t(size)};
    if (!qwxReplaceFile(path, parts, sizes, 1)) {
        if (message) *message = wxString::Format("Could not save file:\n%s", path);
        return false;
    }
    return true;
}

void qwxModulePanel::OnLoadPreset(wxCommandEvent&) {
    if (!m_pModule) return;
    const wxString path = chooseFile(this, false, m_pModule->getName(), "Load module parameters");
    wxString message;
    // The text goes through "%s" so that a percent sign in the path is not read as a format.
    if (!path.empty() && !loadModulePresetFile(path, &message) && !message.empty())
        ::qwxMessage(wxOK, "%s", (const char*)message.utf8_str());
    // Runs after a cancelled or failed load too, where it just shows the module's present state
    // again.
    reflectPresetOnGUI(true);
}

void qwxModulePanel::OnSavePreset(wxCommandEvent&) {
    if (!m_pModule) return;
    const wxString path = chooseFile(this, true, m_pModule->getName(), "Save module parameters");
    wxString message;
    if (!path.empty() && !saveModulePresetFile(path, &message))
        ::qwxMessage(wxOK | wxICON_ERROR, "%s", (const char*)message.utf8_str());
}

// ---- Developer snapshot.

namespace {
// The backslash must be doubled first; later it would also double the ones added before quotes and
// dollars. The dollar is escaped because PHP expands variables inside double quotes.
wxString escapePhp(wxString text) {
    text.Replace("\\", "\\\\");
    text.Replace("\"", "\\\"");
    text.Replace("$", "\\$");
    return text;
}

bool writeText(const wxString& path, const wxString& text) {
    // The byte count comes from the converted buffer, not from the text, since a non-ASCII
    // character takes several bytes in UTF-8. The buffer must live until the write is done.
    const wxScopedCharBuffer bytes = text.utf8_str();
    const void* parts[] = {bytes.data()};
    const size_t sizes[] = {bytes.length()};
    return qwxReplaceFile(path, parts, sizes, 1);
}
}  // namespace

// Writes the picture, logo and PHP page for a module, then its registration sources. A missing
// skins folder stops everything; a missing registerfiles folder drops just the sources.
void qwxModulePanel::saveSnapshotOfModule(int category) {
    if (!m_bSetUp || !m_pModule) return;
    wxTheApp->Yield(true);
    Refresh(true);
    wxTheApp->Yield(true);
    Update();
    wxTheApp->Yield(true);
    wxString base = g_sharedDirectory;
    qwxShaveOffToSlash(base);
    const wxString docs = base + "/docs/skins";
    if (!wxDirExists(docs)) return;
    const wxString face = OnGetBackgroundBitmap();
    const wxString id = m_pModule->getName();
    // The picture is composed from the face and the controls, not read off the screen.
    if (m_pMainGUI) {
        const wxSize size = GetSize();
        qwxBitmap rack(m_pMainGUI->GetClientSize().x, m_pMainGUI->GetClientSize().y);
        if (rack.Ok()) {
            m_pMainGUI->composeRack(rack);
            wxImage all = rack.cloneToImage();
            const wxPoint at = GetPosition();
            // The cut must lie inside the image, so a panel that sticks out of the rack is
            // clipped: at y 500 and 200 high in a rack of 600, 100 rows remain.
            wxImage image = all.GetSubImage(wxRect(at, size).Intersect(wxRect(all.GetSize())));
            image.SetOption("quality", 99);
            image.SaveFile(docs + "/full_" + face);
        }
    }
    wxCopyFile(g_resourceDirectory + "/skins/" + id + "_logo.jpg", docs + "/logo_" + face, true);
    qwxModuleInfo info = qwxReadModuleInfo(id, "Cool!", "No description available");
    wxString page = "<?PHP\n";
    page += "$module_title = \"" + escapePhp(info.name) + "\";\n";
    page += "$module_desc = \"" + escapePhp(info.description) + "\";\n";
    page += "$module_small_image = \"" + escapePhp("logo_" + face) + "\";\n";
    page += "$module_large_image = \"" + escapePhp("full_" + face) + "\";\n";
    page += wxString::Format("$module_category = %d;\n", category);
    page += "$module_internal_name = \"" + escapePhp(id) + "\"\n";
    page += "?>";
    writeText(docs + wxString::Format("/module_%d_", category) + id + ".php", page);

    const wxString reg = base + "/docs/registerfiles";
    if (!wxDirExists(reg)) return;
    wxString source =
        "#include <wx/wxprec.h>\n"
        "#define qwxcGenericNative_DECLARE_ONLY\n"
        "#include \"qwxAudioPlugin/qwxcGenericNative.h\"\n"
        "#include \"<MODULENAME>.h\"\n"
        "#define REGISTER_CORE(sname, name, category) "
        "cores.push_back(MODULE_CORE_INFO(sname, category, THE_MODULE_ALLOCATORS(name)))\n"
        "void <MODULENAME>_register(std::vector<MODULE_CORE_INFO>& cores) {\n"
        "    REGISTER_CORE(\"<MODULENAME>\", <MODULENAME>, <CATNAME>);\n"
        "}\n";
    wxString header =
        "#ifndef __<MODULENAME>_register_H_\n"
        "#define __<MODULENAME>_register_H_\n"
        "#include \"qwxAudioPlugin/qwxcModuleCore.h\"\n"
        "void <MODULENAME>_register(std::vector<MODULE_CORE_INFO>& cores);\n"
        "#endif\n";
    // The name lands in a function name and an include, so it must be a valid C++ identifier. The
    // category here is the module's own, while the argument of this method goes into the page and
    // its file name. For Echo with category 3 the line reads REGISTER_CORE("Echo", Echo, 3).
    for (wxString* text : {&source, &header}) {
        text->Replace("<MODULENAME>", id);
        text->Replace("<CATNAME>", wxString::Format("%d", m_pModule->getCategory()));
    }
    writeText(reg + "/" + id + "_register.cpp", source);
    writeText(reg + "/" + id + "_register.h", header);
}
