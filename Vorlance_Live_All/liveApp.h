// The standalone program's application object, its format wrapper, the panel
// that carries the editor and the program kept from one run to the next.
#pragma once

#include <memory>

#include <wx/app.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include "qwxAudioPlugin/qwxFormatWrapper.h"
#include "qwxPref/qwxPref.h"

class mainFrame;

// No host: automation the engine reports is dropped.
class qwxFormatWrapperLive : public qwxHostlessFormatWrapper {
public:
    qwxFormatWrapperLive() : qwxHostlessFormatWrapper("Live Host") {}
};

// Holds the editor: asks for its creation size and never paints a background.
class wxPanelDiscrete : public wxPanel {
public:
    wxPanelDiscrete(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size);
    void OnVisualControlEraseBackground(wxEraseEvent& event);

protected:
    wxSize DoGetBestSize() const override { return m_size; }

private:
    wxSize m_size;
    wxDECLARE_EVENT_TABLE();
};

class MyApp : public wxApp {
public:
    MyApp();
    ~MyApp() override;
    bool OnInit() override;
    int OnExit() override;

    Vw_miscNativeAccess* engine() { return wrapper.currentEngine; }

    // Ends the open boxes and dialogs, then closes the main window: for a signal.
    void closeStepByStep();

    qwxFormatWrapperLive wrapper;
    qwxPref prefs;
    mainFrame* frame = nullptr;

private:
    enum { CLOSE_STEP_MS = 20 };
    std::unique_ptr<wxTimer> m_closeSteps;
};

extern MyApp* g_pApp;

// Builds the main window of the given editor size around the engine's editor;
// the engine's createGUI is the one call that puts the editor in. Returns the
// window, not shown.
mainFrame* qwxBuildMainWindow(Vw_miscNativeAccess* engine, qwxFormatWrapper* wrapper, qwxPref* prefs);

// "live_preset.dat" in the given folder.
wxString qwxLivePresetPath(const wxString& folder);
// No program chunk comes near this; a longer file is refused unread.
constexpr long long kLivePresetMaxBytes = 16LL * 1024 * 1024;
// Hands the file's chunk to the engine (not from its bank). An empty file empties
// the chain without a word; a missing file changes nothing, nor does one longer
// than kLivePresetMaxBytes. Returns whether a file was there.
bool qwxRestoreLivePreset(Vw_miscNativeAccess* engine, const wxString& path);
// Writes the engine's chunk through a temporary file and a rename (0644); the
// old file stays when anything fails.
bool qwxKeepLivePreset(Vw_miscNativeAccess* engine, const wxString& path);
