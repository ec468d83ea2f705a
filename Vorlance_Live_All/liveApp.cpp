#include "Vorlance_Live_All/liveApp.h"

#include <csignal>

#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/sizer.h>

#include "Vorlance_Live_All/liveAudio.h"
#include "Vorlance_Live_All/liveMainFrame.h"
#include "Vorlance_lib/CreateDestroy.h"
#include "qwxAudioPlugin/qwxPresetManager.h"
#include "qwxFolders/qwxFolders.h"
#include "qwxMessage/qwxLog.h"
#include "qwxMessage/qwxMessage.h"
#include "qwxmmFileHandling/qwxFile.h"

MyApp* g_pApp = nullptr;

// Identity of this deliverable.
const char* getBundlePackageName() {
    return "Vorlance_Live.app";
}

const char* getBundleIdentifier() {
    return "com.ostrelelectronics.vorlance.live";
}

wxBEGIN_EVENT_TABLE(wxPanelDiscrete, wxPanel)
    EVT_ERASE_BACKGROUND(wxPanelDiscrete::OnVisualControlEraseBackground)
wxEND_EVENT_TABLE()

wxPanelDiscrete::wxPanelDiscrete(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : wxPanel(parent, id, position, size, wxNO_BORDER | wxCLIP_CHILDREN, "panel"), m_size(size) {}

void wxPanelDiscrete::OnVisualControlEraseBackground(wxEraseEvent& /*event*/) {}

wxString qwxLivePresetPath(const wxString& folder) {
    return folder + "/live_preset.dat";
}

bool qwxRestoreLivePreset(Vw_miscNativeAccess* engine, const wxString& path) {
    qwxFile file(path, wxFile::read);
    if (!file.IsOpened()) return false;
    // The file is outside input: its length is looked at before anything is read.
    const wxFileOffset length = file.Length();
    if (length > kLivePresetMaxBytes) {
        TKLLOG(TKL_LOG_WARNING, "live_preset.dat holds %lld bytes, more than a program can; refused",
               (long long)length);
        return true;
    }
    int64_t size = 0;
    unsigned char* block = file.getAsBlock(size);
    // An empty or unreadable file gives no data, which empties the chain; the
    // engine's reader checks every size of what is there.
    if (!block || size <= 0 || size > INT32_MAX) {
        engine->setPreset(nullptr, 0, false);
    } else {
        engine->setPreset(reinterpret_cast<char*>(block), int(size), false);
    }
    delete[] block;
    return true;
}

bool qwxKeepLivePreset(Vw_miscNativeAccess* engine, const wxString& path) {
    char* block = nullptr;
    int size = 0;
    bool ok = engine->getPreset(&block, &size) && block && size >= 0;
    if (ok) {
        const void* parts[] = {block};
        const size_t sizes[] = {size_t(size)};
        ok = qwxReplaceFile(path, parts, sizes, 1);
    }
    delete[] block;
    return ok;
}

mainFrame* qwxBuildMainWindow(Vw_miscNativeAccess* engine, qwxFormatWrapper* wrapper, qwxPref* prefs) {
    const wxSize editorSize = engine->getGUISize();
    mainFrame* frame = new mainFrame(engine->getProductString(), wrapper, prefs);
    frame->SetClientSize(editorSize);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    frame->SetSizer(sizer);
    wxPanelDiscrete* panel = new wxPanelDiscrete(frame, wxID_ANY, wxPoint(0, 0), editorSize);
    sizer->Add(panel, 0, wxEXPAND, 0);
    // The editor builds itself inside the panel; with no editor the panel stays empty.
    engine->createGUI(panel);
    frame->Fit();
    frame->Layout();
    frame->Centre(wxBOTH);
    return frame;
}

namespace {

// Ctrl-C in the terminal, a polite kill or a hang-up closes the window the
// ordinary way, so the program and the preferences are kept.
void closeOnSignal(int /*signal*/) {
    if (!g_pApp || !g_pApp->frame) return;
    g_pApp->frame->beginClosing();
    g_pApp->closeStepByStep();
}

}  // namespace

// Message boxes and modal dialogs (the device dialogs live on the stack of their
// caller) are ended one at a time, the innermost first, whatever kind and in
// whatever order they opened: a loop cannot return while one runs above it. The
// window closes once the main loop is back: deleting it from inside a loop would
// destroy a dialog under its caller. Each step waits a moment on a timer: an
// event posted instead runs again in the same pass over pending events, before
// the loop just ended can return, and so would never stop.
void MyApp::closeStepByStep() {
    if (!frame) return;
    if (!qwxEndInnermostModal() && wxEventLoopBase::GetActive() == GetMainLoop()) {
        frame->Close(true);
        return;
    }
    if (!m_closeSteps) {
        m_closeSteps.reset(new wxTimer(this));
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) { closeStepByStep(); }, m_closeSteps->GetId());
    }
    m_closeSteps->StartOnce(CLOSE_STEP_MS);
}

MyApp::MyApp() : prefs(wxString()) {}

MyApp::~MyApp() {}

bool MyApp::OnInit() {
    g_pApp = this;
    qwxTrackModalDialogs();
    wxImage::AddHandler(new wxJPEGHandler);
    wxImage::AddHandler(new wxPNGHandler);
    wxImage::AddHandler(new wxICOHandler);

    createOurNativePlug(&wrapper);
    wrapper.enableLimiter(true);
    wrapper.setMidiAwareGlobally(true);

    // Without a data folder (the factory has said so) nothing is read or written:
    // the paths would otherwise land in the file system's root.
    const bool haveFolder = !g_resourceDirectory.empty();
    if (haveFolder) {
        prefs.associateWithFile(g_resourceDirectory + "/preferences.dat");
        prefs.loadFromFile();
    }

    engine()->setChannels(qwxReadDeviceChannels(prefs));
    engine()->setExternalSampleRate(float(prefs.getInt("audio samplerate", 44100)));

    if (haveFolder) qwxRestoreLivePreset(engine(), qwxLivePresetPath(g_resourceDirectory));

    frame = qwxBuildMainWindow(engine(), &wrapper, &prefs);
    frame->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == frame) frame = nullptr;
        event.Skip();
    });
    SetSignalHandler(SIGTERM, closeOnSignal);
    SetSignalHandler(SIGINT, closeOnSignal);
    // A closed terminal, unless the program was started to outlive it (nohup).
    struct sigaction hangUp;
    if (sigaction(SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler != SIG_IGN)
        SetSignalHandler(SIGHUP, closeOnSignal);
    return true;
}

int MyApp::OnExit() {
    frame = nullptr;
    m_closeSteps.reset();
    if (engine() && !g_resourceDirectory.empty()) {
        if (!qwxKeepLivePreset(engine(), qwxLivePresetPath(g_resourceDirectory)))
            TKLLOG(TKL_LOG_WARNING, "The last program was not kept");
    }
    destroyOurNativePlug(&wrapper);
    return 0;
}
