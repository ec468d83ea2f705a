/*
 * Implements the layer between the generic engine and the wxWidgets editor: window size, the
 * editor's life, the tweak dialog, the about box and the refreshes after a bank or program load.
 * The editor pointer m_pGUI is the shared state: OnCreateGUI sets it, OnDestroyGUI clears it, and
 * the refresh hooks reach the editor through a dynamic_cast that yields null when there is none.
 * Functions that open windows or ask for metrics test haveGui() first, so the engine can also run
 * in a console program. The instantiations at the end supply the template's code.
 */
#include "Vorlance/VlxNative.h"

#include <cstdio>
#include <cstring>

#include <wx/app.h>
#include <wx/platinfo.h>
#include <wx/settings.h>
#include <wx/utils.h>
#include <wx/versioninfo.h>
#include <wx/window.h>

#include "Vorlance/editor/VlxGUI.h"
#include "Vorlance/editor/chainHeaderPanel.h"
#include "qwxEditor/qwxSplash.h"
#include "qwxMessage/qwxLog.h"
#include "qwxModeling/tweakModuleDialog.h"

extern wxString g_resourceDirectory;

wxString vlxBuildDate(const char* compilerDate) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char month[4] = {0, 0, 0, 0};
    int day = 0;
    int year = 0;
    // A blank in the format skips any run of spaces, so the padded day in "Mar  7 2024" is read as
    // 7. %3s stores at most three characters and a terminator, which just fills month.
    if (!compilerDate || std::sscanf(compilerDate, "%3s %d %d", month, &day, &year) != 3) return wxString();
    for (int m = 0; m < 12; ++m) {
        // For "Mar  7 2024" m is 2 and the result is "24.03.07".
        if (std::strcmp(month, months[m]) == 0) return wxString::Format("%02d.%02d.%02d", year - 2000, m + 1, day);
    }
    // Three fields were read, but the first is not one of the twelve names; the comparison is
    // case-sensitive.
    return wxString();
}

wxString vlxToolkitVersion() {
    // The library actually linked, not the headers compiled against.
    const wxVersionInfo wx = wxGetLibraryVersionInfo();
    wxString text = wxString::Format("%s %d.%d.%d", wx.GetName(), wx.GetMajor(), wx.GetMinor(), wx.GetMicro());
#ifdef __WXGTK__
    const wxPlatformInfo& platform = wxPlatformInfo::Get();
    // Without a positive major version the GTK suffix is left out.
    if (platform.GetToolkitMajorVersion() > 0)
        text += wxString::Format(" (GTK %d.%d)", platform.GetToolkitMajorVersion(), platform.GetToolkitMinorVersion());
#endif
    return text;
}

namespace {

// The width of a vertical scroll bar; without a display the toolkit cannot tell.
// wxTheApp casts to the GUI application class, which a console program's object is not.
bool haveGui() {
    // GetInstance() is null when the process has no application object, which counts as no display
    // here.
    wxAppConsole* app = wxAppConsole::GetInstance();
    return app && app->IsGUI();
}

int scrollBarWidth() {
    if (!haveGui()) return 16;
    const int width = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X);
    // wxWidgets answers -1 for a metric it does not support; 16 then stands in, so the window
    // never comes out narrower than its 750 pixel face.
    return width > 0 ? width : 16;
}

}  // namespace

template <typename T, int k>
VlxNative<T, k>::VlxNative(qwxFormatWrapper* wrapper) : qwxcGenericNative<T, k>(wrapper) {
    TKL_SCOPE("VlxNative");
}

template <typename T, int k>
VlxNative<T, k>::~VlxNative() {
    TKL_SCOPE("~VlxNative");
}

template <typename T, int k>
wxSize VlxNative<T, k>::getGUISize() {
    // The options file and the toolkit's metrics are read before the lock: the
    // first metric of a process starts the toolkit's theme, which takes tens of
    // milliseconds, and the host's audio thread waits for the lock.
    const int scrollBar = scrollBarWidth();
    const typename qwxcGenericNative<T, k>::EngineOptions options = this->readEngineOptions();
    int units = 0;
    {
        // The height is copied into a local while the lock is held, so the log line and the
        // returned size need no lock and agree with the options just set.
        wxCriticalSectionLocker lock(this->engineLock);
        this->setEngineOptions(options);
        this->currentUnitHeight = this->configuredUnitHeight;
        units = this->currentUnitHeight;
    }
    TKLLOG(TKL_LOG_STATUS, "Using module height of %d modules", units);
    // With 10 units and a 16 pixel scroll bar the window is 766 by 640.
    return wxSize(750 + scrollBar, 64 * units);
}

template <typename T, int k>
bool VlxNative<T, k>::hasModuleTweakAbility() {
    return true;
}

template <typename T, int k>
bool VlxNative<T, k>::openModuleTweak(qwxModulePanel* panel) {
    TKL_SCOPE("openModuleTweak");
    // One tweak dialog per engine at a time.
    if (this->tweakDialogOpen) return true;
    this->tweakDialogOpen = true;
    const bool opened = tweakOpenBoard(panel);
    // Cleared on success and failure alike; otherwise later calls would stop at the guard above
    // and isTweakDialogOpen() would keep answering true.
    this->tweakDialogOpen = false;
    return opened;
}

template <typename T, int k>
wxString VlxNative<T, k>::getAboutCopyrights() {
    return "Built on wxWidgets (wxWindows Library Licence), PortAudio (MIT licence) and PortMidi "
           "(MIT-style licence) for audio and MIDI, FFTW (GNU GPL, version 2 or later), OpenSSL "
           "(Apache License 2.0), zlib (zlib licence) and libmd (BSD licence), each copyright its "
           "authors. VST is a trademark of Steinberg Media Technologies GmbH. Impulse responses, "
           "speaker models and pictures are made by the product's own tools.";
}

template <typename T, int k>
wxString VlxNative<T, k>::getAboutCredits() {
    return "Thanks to everyone who helped shape this product: Ada Lind, Bruno Kett, Carla Moss, "
           "Dario Venn, Elin Hart, Felix Aro.";
}

template <typename T, int k>
wxString VlxNative<T, k>::getHelpFile() {
    return "userguide.pdf";
}

template <typename T, int k>
wxArrayString VlxNative<T, k>::getAboutLines() {
    wxArrayString lines;
    lines.Add(this->getProductString());
    const wxString date = vlxBuildDate(__DATE__);
    lines.Add(date.empty() ? wxString("Unknown build date") : "Build date: " + date);
    lines.Add(" ");
    lines.Add("Built with " + vlxToolkitVersion());
    lines.Add(this->isRunningQualityMode() ? "64 bit DSP" : "32 bit DSP");
    lines.Add(" ");
    lines.Add(getAboutCopyrights());
    lines.Add(" ");
    lines.Add(getAboutCredits());
    return lines;
}

template <typename T, int k>
void VlxNative<T, k>::OnOpenAbout(wxWindow* parent) {
    if (!haveGui()) {
        TKLLOG(TKL_LOG_WARNING, "No display for the about box");
        return;
    }
    // The window owns itself and closes after a minute or at a click.
    new qwxSplash(parent, g_resourceDirectory + "/skins/splash.jpg", -1, 60000);
    if (!g_pQwxSplash) return;  // no picture: the splash has gone already
    // The splash is reached through the global, not the pointer from new, because the window may
    // already have deleted itself by the time the constructor returns.
    qwxSplash* splash = g_pQwxSplash;
    for (const wxString& line : getAboutLines()) splash->saySomething(line);
    splash->fitAllLines();
}

template <typename T, int k>
int VlxNative<T, k>::OnGetMaximumChannels() {
    // ampshared::runChunks also stops at two channels, so with a larger figure here it would leave
    // the further channels unprocessed.
    return 2;
}

template <typename T, int k>
wxWindow* VlxNative<T, k>::OnCreateGUI(wxWindow* parent) {
    wxCriticalSectionLocker lock(this->engineLock);
    if (!haveGui()) {
        TKLLOG(TKL_LOG_WARNING, "No display for the editor");
        return nullptr;
    }
    VlwGUI* editor = new VlwGUI(this, parent);
    // Set before createPanel(), so that a hook running while the panel is built already finds the
    // editor.
    this->m_pGUI = editor;
    editor->createPanel();
    return this->m_pGUI;
}

template <typename T, int k>
void VlxNative<T, k>::OnDestroyGUI() {
    wxCriticalSectionLocker lock(this->engineLock);
    wxWindow* editor = this->m_pGUI;
    // The pointer is cleared before the delete, so code that runs during the destruction sees no
    // editor instead of one half destroyed. Deleting null does nothing, so a call without an
    // editor has no effect.
    this->m_pGUI = nullptr;
    delete editor;
}

template <typename T, int k>
void VlxNative<T, k>::OnRefreshGUI() {
    wxCriticalSectionLocker lock(this->engineLock);
    if (auto* editor = dynamic_cast<VlwGUI*>(this->m_pGUI)) editor->OnRefreshGUI();
}

namespace {

void refreshHeader(wxWindow* gui) {
    auto* editor = dynamic_cast<VlwGUI*>(gui);
    if (!editor) return;
    // A failed cast gives null, so a load with no editor, or with another kind of header, skips
    // the refresh.
    if (auto* header = dynamic_cast<chainHeaderPanel*>(editor->m_pHeaderPanel)) header->refreshDropDownGUI();
}

}  // namespace

template <typename T, int k>
void VlxNative<T, k>::OnLoadBank() {
    refreshHeader(this->m_pGUI);
}

template <typename T, int k>
void VlxNative<T, k>::OnLoadProgram() {
    // The map is checked against the current module list before the header is refreshed; a bank
    // load refreshes the header only.
    this->verifyParamMap(this->autoParamMap, this->moduleList);
    refreshHeader(this->m_pGUI);
}

template <typename T, int k>
bool VlxNative<T, k>::OnHasSubModules() {
    return true;
}

template <typename T, int k>
void VlxNative<T, k>::LoadModuleCoreCategories() {}

template <typename T, int k>
void VlxNative<T, k>::LoadModuleCoreList() {}

// The member functions above are defined in this source file, not in the header, so other files
// can link only to the pairs instantiated here. A new pair of T and k needs its own line.
template class VlxNative<float, 0>;
template class VlxNative<double, 1>;
