/*
 * Sets up the main window, its menus and startup checks, and starts and stops audio and MIDI. The
 * constructor does only the work that needs no device, then leaves a one-shot timer to prepare and
 * start audio first and MIDI second, once the event loop runs. From then on a repeating timer
 * watches the audio server and shows the load, while menu commands are mostly passed on to the
 * engine behind m_target. That pointer, its currentEngine and m_prefs may each be null, so the
 * code tests them before use. The destructor takes things down in order: timers, then audio, then
 * MIDI.
 */
#include "Vorlance_Live_All/liveMainFrame.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <wx/dir.h>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/iconbndl.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/time.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "Vorlance/VlxNative.h"
#include "Vorlance/editor/chainHeaderPanel.h"
#include "Vorlance_Live_All/Mididevices.h"
#include "Vorlance_Live_All/liveApp.h"
#include "Vorlance_Live_All/liveSplash.h"
#include "qwxAudioPlugin/qwxFormatWrapper.h"
#include "qwxFolders/qwxFolders.h"
#include "qwxMessage/qwxLog.h"
#include "qwxMessage/qwxMessage.h"
#include "qwxPref/qwxPref.h"
#include "qwxStorage/qwxReplaceFile.h"

// Kept where the compiler cannot drop the systems check's work.
int g_ix = 0;
float g_rmd = 0.0f;
// Read back as the starting value of the next systems check, so the error adds up over all checks
// in one run of the program.
float g_floorError = 0.0f;

namespace {

const char* const kWebSite = "https://www.ostrel-electronics.com/vorlance";

// The same name gives the same number for as long as the program runs, so buildMenus and the Bind
// calls agree on an id without sharing a constant.
int xrcId(const char* name) {
    return wxXmlResource::GetXRCID(name);
}

// Points into the application object, which keeps ownership; null when there is no application
// object. The constructor falls back on this when it is handed no wrapper.
qwxFormatWrapper* appWrapper() {
    return g_pApp ? &g_pApp->wrapper : nullptr;
}

qwxPref* appPrefs() {
    return g_pApp ? &g_pApp->prefs : nullptr;
}

}  // namespace

// The timers report to this frame as one event type, so the id alone decides which handler runs.
wxBEGIN_EVENT_TABLE(mainFrame, wxFrame)
    EVT_MENU(wxID_EXIT, mainFrame::OnQuit)
    EVT_MENU(wxID_ABOUT, mainFrame::OnAbout)
    EVT_TIMER(qwxLiveMidi::POLL_TIMER_ID, mainFrame::OnCheckMidiEvents)
    EVT_TIMER(mainFrame::START_TIMER_ID, mainFrame::OnTimerStartAudio)
    EVT_TIMER(mainFrame::CPU_TIMER_ID, mainFrame::OnTimerCPU)
wxEND_EVENT_TABLE()

mainFrame::mainFrame(const wxString& title, qwxFormatWrapper* wrapper, qwxPref* prefs,
                     std::unique_ptr<qwxMidiBackend> midi)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
              wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX | wxCLIP_CHILDREN, "frame"),
      m_baseTitle(title),
      m_target(wrapper ? wrapper : appWrapper()),
      m_prefs(prefs ? prefs : appPrefs()),
      m_midi(midi ? std::move(midi) : qwxCreatePortMidiBackend(), m_target, m_prefs, this) {
    // Layout-resource ids, resolved at run time; the table above holds the fixed ones.
    for (int n = 0; n < 8; ++n)
        Bind(wxEVT_MENU, &mainFrame::OnCustomMenu, this, xrcId(wxString::Format("IDS_CUSTOM_MENU_%d", n)));
    // A menu item and a button with the same id send different event types, so each needs its own
    // Bind to reach the shared handler.
    const int audio = xrcId("IDS_AUDIO_DEVICES");
    const int midiDevices = xrcId("IDS_MIDI_DEVICES");
    Bind(wxEVT_MENU, &mainFrame::OnAudioDevices, this, audio);
    Bind(wxEVT_BUTTON, &mainFrame::OnAudioDevices, this, audio);
    Bind(wxEVT_MENU, &mainFrame::OnMidiDevices, this, midiDevices);
    Bind(wxEVT_BUTTON, &mainFrame::OnMidiDevices, this, midiDevices);
    Bind(wxEVT_MENU, &mainFrame::OnMidiMap, this, xrcId("IDS_MIDI_MAP"));
    Bind(wxEVT_MENU, &mainFrame::OnSaveSnapshots, this, xrcId("IDS_SAVE_SNAPSHOTS"));
    Bind(wxEVT_MENU, &mainFrame::OnUserguide, this, xrcId("IDS_USERGUIDE"));
    Bind(wxEVT_BUTTON, &mainFrame::OnUserguide, this, xrcId("IDS_USERGUIDE"));
    Bind(wxEVT_MENU, &mainFrame::OnWebsite, this, xrcId("IDS_WEBSITE"));
    Bind(wxEVT_BUTTON, &mainFrame::OnWebsite, this, xrcId("IDS_WEBSITE"));

    // Every size the file holds, so the window manager picks the one it shows.
    const wxString icon = g_resourceDirectory + "/skins/live.ico";
    // A missing icon file is passed over silently; one that is there but cannot be read is logged,
    // and the frame keeps the icon it has.
    if (wxFileExists(icon)) {
        const wxIconBundle icons(icon, wxBITMAP_TYPE_ICO);
        if (!icons.IsEmpty()) SetIcons(icons);
        else TKLLOG(TKL_LOG_WARNING, "Could not read the window icon %s", (const char*)icon.utf8_str());
    }

    buildMenus();

    // The splash has to be up before the next two calls, since both drop their lines when it is
    // not.
    qwxLiveSplashOpen(this, g_resourceDirectory + "/skins/splash.jpg", 2000, 6000);
    sayStartupLines();
    doSystemsCheck();

    // If the timer cannot start, this is only logged: the window still opens, but
    // OnTimerStartAudio does not run and so starts neither audio nor MIDI.
    m_startTimer = new wxTimer(this, START_TIMER_ID);
    if (!m_startTimer->Start(START_DELAY_MS, wxTIMER_ONE_SHOT)) TKLLOG(TKL_LOG_ERROR, "Could not start timer");

    context.target = m_target;
    if (m_target) {
        // The rate and channel count are in place before the start timer's handler prepares audio.
        m_target->setExternalSampleRate(44100.0f);
        m_target->setChannels(2);
    }
    // Ticks may come before there is a stream; OnTimerCPU then reports a load of -1.
    m_cpuTimer.SetOwner(this, CPU_TIMER_ID);
    m_cpuTimer.Start(CPU_PERIOD_MS);
}

// The timers go first, so no tick can reach a stream that is being taken down. Each subsystem is
// stopped before it is unprepared. m_startTimer is already null if it has fired; otherwise
// deleting it cancels the pending start.
mainFrame::~mainFrame() {
    m_cpuTimer.Stop();
    delete m_startTimer;
    m_startTimer = nullptr;
    stopAudio();
    unprepareAudioSubSystem();
    stopMidi();
    unprepareMidiSubSystem();
}

// Nothing is deleted here: the bar takes over the menus and the frame takes over the bar.
void mainFrame::buildMenus() {
    wxMenu* file = new wxMenu;
    file->Append(xrcId("IDS_AUDIO_DEVICES"), "Audio devices", "Audio devices");
    file->Append(xrcId("IDS_MIDI_DEVICES"), "MIDI devices", "MIDI devices");
    file->Append(xrcId("IDS_MIDI_MAP"), "MIDI mapping", "MIDI mapping");
    // The handler is bound whether or not logging is on; without logging there is just no menu
    // item to reach it.
    if (IsTklLoggingEnabled()) file->Append(xrcId("IDS_SAVE_SNAPSHOTS"), "Save snapshots", "Save snapshots");
    file->Append(wxID_EXIT, "E&xit\tAlt-X", "Quit this program");
    wxMenu* help = new wxMenu;
    help->Append(wxID_ABOUT, "&About...", "");
    help->Append(xrcId("IDS_USERGUIDE"), "Userguide", "Userguide");
    help->Append(xrcId("IDS_WEBSITE"), "Go to web site", "Go to web site");
    wxMenuBar* bar = new wxMenuBar;
    bar->Append(file, "&File");
    bar->Append(help, "&Help");
    // Runs before SetMenuBar, so the engine changes the bar while it is not yet attached to the
    // window.
    if (m_target && m_target->currentEngine) m_target->currentEngine->filterFrameMenu(bar);
    SetMenuBar(bar);
}

void mainFrame::sayStartupLines() {
    Vw_miscNativeAccess* engine = m_target ? m_target->currentEngine : nullptr;
    // Asks before every line, because the splash may be gone by the time a later line is said.
    auto say = [](const wxString& line) {
        if (qwxLiveSplashIsUp()) qwxLiveSplashSay(line);
    };
    if (engine) say(engine->getProductString());
    say("Build date: " + vlxBuildDate(__DATE__));
    say(wxString::Format("Copyright Ostrel Electronics 2006-%d", wxDateTime::Now().GetYear()));
    say(" ");
    if (engine) say(engine->isRunningQualityMode() ? "64 bit DSP" : "32 bit DSP");
    say(" ");
    say(wxString::Format("Portaudio version: %d", Pa_GetVersion()));
    say(" ");
    if (engine) {
        say(engine->getAboutCredits());
        say(engine->getAboutCopyrights());
    }
    say(" ");
    if (IsTklLoggingEnabled()) {
        say(wxGetTranslation("Logging is turned on"));
        say(" ");
    }
}

// Runs on the GUI thread inside the constructor, so the window waits for it. Its findings go to
// the log, the splash and at most one message box; startup goes on whatever they are.
void mainFrame::doSystemsCheck() {
    const float f32 = 36753.0f;
    const double f64 = 36753.0;
    TKLLOG(TKL_LOG_STATUS, "Test of 32 bit finite. Value: %f wxFinite: %d", double(f32), int(std::isfinite(f32)));
    TKLLOG(TKL_LOG_STATUS, "Test of 64 bit finite. Value: %f wxFinite: %d", f64, int(std::isfinite(f64)));
    TKLLOG(TKL_LOG_STATUS, "Denormals dealt with in software.");

    // Shrinks x until its exponent bits (mask 0x7F800000) are all zero, which marks a denormal or
    // zero. With 0.09 per step the smallest normal float, about 1.18e-38, is passed at i = 36,
    // where x is about 2e-39. Where the processor flushes denormals, x is zero at that step and
    // both messages are logged.
    float x = 1.0f;
    for (int i = 0; i < 100; ++i) {
        x = x * 0.09f;
        uint32_t word;
        std::memcpy(&word, &x, sizeof word);
        TKLLOG(TKL_LOG_STATUS, "32 bit Denormal test, float: %.020g, uint word: 0x%08x.", double(x), unsigned(word));
        if (x == 0.0f) TKLLOG(TKL_LOG_STATUS, "Reached zero after %d iterations.", i);
        if ((word & 0x7F800000u) == 0) {
            TKLLOG(TKL_LOG_STATUS, "Reached 32 bit denormal after %d iteration.", i);
            break;
        }
    }
    // The same test in double, with the same factor widened from float. The smallest normal
    // double, about 2.2e-308, is passed at i = 294, so the limit of 500 leaves room.
    double y = 1.0;
    for (int i = 0; i < 500; ++i) {
        y = y * double(0.09f);
        uint64_t word;
        std::memcpy(&word, &y, sizeof word);
        TKLLOG(TKL_LOG_STATUS, "64 bit Denormal test, double: %.020g, uint word: 0x%08x 0x%08x.", y,
               unsigned(word & 0xFFFFFFFFu), unsigned(word >> 32));
        if (y == 0.0) TKLLOG(TKL_LOG_STATUS, "Reached zero after %d iterations.", i);
        if ((word & 0x7FF0000000000000ull) == 0) {
            TKLLOG(TKL_LOG_STATUS, "Reached 64 bit denormal after %d iteration.", i);
            break;
        }
    }

    static float values[1024];
    for (int i = 0; i < 1024; ++i) {
        // Gives values from 0 to about 56.9; the odd entries are made negative so that both
        // branches of the floor below are used.
        values[i] = float(std::rand() % 1000) * 0.057f;
        if (i & 1) values[i] = -values[i];
    }
    const wxLongLong start = wxGetLocalTimeMillis();
    float error = g_floorError;
    int n = 0;
    float r = 0.0f;
    for (int pass = 0; pass < 10240; ++pass) {
        for (int i = 0; i < 1024; ++i) {
            const float v = values[i];
            // The cast cuts toward zero, so negative values need one less to become a floor: -2.85
            // gives -2, then -3, and the remainder r is 0.15. Adding f and r must give v back;
            // what differs is summed. Values just below zero can lose a few bits in r, so the sum
            // need not be exactly zero.
            n = int(v);
            if (v < 0) n -= 1;
            const float f = float(n);
            r = v - f;
            error += std::fabs((f + r) - v);
        }
    }
    g_ix = n;
    g_rmd = r;
    g_floorError = error;
    const wxLongLong took = wxGetLocalTimeMillis() - start;
    if (g_floorError > 100.0f) qwxMessage(wxOK, "%s", "Algorithm error!");
    if (qwxLiveSplashIsUp()) qwxLiveSplashSay(wxString::Format("Systems check %d ms.", int(took.GetValue())));
}

// A negative load means no stream is open and leaves the plain title; 12.34 adds " - CPU: 12.3 %".
wxString mainFrame::titleWithLoad(float loadPercent) const {
    if (loadPercent < 0) return m_baseTitle;
    return m_baseTitle + wxString::Format(" - CPU: %.1f %%", double(loadPercent));
}

void mainFrame::OnTimerStartAudio(wxTimerEvent& /*event*/) {
    // The timer has done its single shot; setting it to null leaves the destructor nothing to
    // delete.
    delete m_startTimer;
    m_startTimer = nullptr;
    // A start that comes while the program closes (inside a box's loop) opens nothing.
    if (m_closing) return;
    // Cleared first, so that if it is set below, it was set during prepareAudioSubSystem.
    m_audioAsked = false;
    prepareAudioSubSystem();
    // When the device dialog ran, it started the stream or the user left it off.
    if (!m_audioAsked) startAudioOrAsk();
    // The program may have been told to close meanwhile (the dialog ended for it).
    if (m_closing) return;
    prepareMidiSubSystem();
    startMidi();
}

// The server is checked before stream is read, so a stream dropped by that check is not asked for
// its load. PortAudio gives the load as a fraction, so 0.25 becomes 25 percent. The engine is told
// -1 as well when there is no stream.
void mainFrame::OnTimerCPU(wxTimerEvent& /*event*/) {
    checkAudioServer();
    float load = -1.0f;
    if (stream) load = float(Pa_GetStreamCpuLoad(stream)) * 100.0f;
    if (m_target && m_target->currentEngine) m_target->currentEngine->SayCPU(load);
    SetTitle(titleWithLoad(load));
}

// One handler serves all eight items and finds the index by comparing the event's id with each
// name's id again. The names and the range must match those bound in the constructor.
void mainFrame::OnCustomMenu(wxCommandEvent& event) {
    for (int n = 0; n < 8; ++n) {
        if (event.GetId() == xrcId(wxString::Format("IDS_CUSTOM_MENU_%d", n)) && m_target && m_target->currentEngine)
            m_target->currentEngine->processCustomMenuCommand(n);
    }
}

void mainFrame::OnQuit(wxCommandEvent& /*event*/) {
    // With true, a close handler is not allowed to veto.
    Close(true);
}

void mainFrame::OnAbout(wxCommandEvent& /*event*/) {
    if (m_target && m_target->currentEngine) m_target->currentEngine->OnOpenAbout(this);
}

void mainFrame::OnUserguide(wxCommandEvent& /*event*/) {
    // One document for all languages; the path goes to the viewer as one argument.
    vlxOpenHelpDocument(g_sharedDirectory + "/userguide.pdf");
}

void mainFrame::OnWebsite(wxCommandEvent& /*event*/) {
    wxLaunchDefaultBrowser(kWebSite);
}

// The module snapshots are saved in any case; the two text files are written only where the skins
// folder already exists, as it is not created here.
void mainFrame::OnSaveSnapshots(wxCommandEvent& /*event*/) {
    if (!m_target) return;
    m_target->saveSnapshotOfModules();
    wxString folder = g_sharedDirectory;
    qwxShaveOffToSlash(folder);
    folder += "/docs/skins";
    if (!wxDirExists(folder)) return;
    const struct {
        const char* name;
        wxString text;
    } files[] = {{"credits.txt", m_target->getAboutCredits()}, {"copyrights.txt", m_target->getAboutCopyrights()}};
    // Replaced whole, so a failed write keeps the old text.
    for (const auto& f : files) {
        const wxString path = folder + "/" + f.name;
        // Has to outlive the qwxReplaceFile call, because parts points into it. Its length counts
        // UTF-8 bytes, not characters.
        const wxScopedCharBuffer bytes = f.text.utf8_str();
        const void* parts[] = {bytes.data()};
        const size_t sizes[] = {bytes.length()};
        if (!qwxReplaceFile(path, parts, sizes, 1))
            TKLLOG(TKL_LOG_ERROR, "Could not write %s", (const char*)path.utf8_str());
    }
}

void mainFrame::OnMidiDevices(wxCommandEvent& /*event*/) {
    TKL_SCOPE("OnMidiDevices");
    Mididevices dialog(this, 10000, "MIDI devices", wxDefaultPosition, wxSize(300, -1),
                       wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    // The dialog gets the address of the frame's own device field and the backend in use, so no
    // result is copied back afterwards.
    dialog.setup(&m_midi.midiDevice, &m_midi.backend());
    dialog.ShowModal();
    // The dialog's return value is not looked at: however it was closed, the device number is
    // stored and MIDI restarted, which puts a new choice into use.
    if (m_prefs) m_prefs->setInt("midi device in", m_midi.midiDevice);
    stopMidi();
    startMidi();
}

void mainFrame::OnMidiMap(wxCommandEvent& /*event*/) {
    TKL_SCOPE("OnMidiMap");
    if (m_target) m_target->dialogMidiMap(this, -1, -1);
}

void mainFrame::OnCheckMidiEvents(wxTimerEvent& /*event*/) {
    m_midi.checkMidiEvents();
}
