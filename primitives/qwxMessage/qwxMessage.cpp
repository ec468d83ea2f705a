// Message boxes: shown on the GUI thread only, text and answer logged.
#include "qwxMessage/qwxMessage.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <wx/app.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/thread.h>
#include <wx/toplevel.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include "qwxMessage/qwxLog.h"

const char* g_qwxMessageTitle = "No Title";

namespace {

// Never destroyed, like the log lock: boxes may be asked for during shutdown.
// Re-entrant, because hiding the allergic window under it can run its handlers.
std::recursive_mutex& g_ccQwxMessageBoxes() {
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}

int g_iNumberOfQwxMessageBoxesOpened = 0;
wxWindow* g_allergicWindow = nullptr;

// Every dialog's modal run, in the order they opened (GUI thread only).
class ModalStack : public wxModalDialogHook {
public:
    std::vector<wxDialog*> open;

protected:
    int Enter(wxDialog* dialog) override {
        open.push_back(dialog);
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override {
        const auto it = std::find(open.rbegin(), open.rend(), dialog);
        if (it != open.rend()) open.erase(std::next(it).base());
    }
};

ModalStack* g_modalStack = nullptr;  // never destroyed, like the hook list it joins

thread_local bool t_onAudioPath = false;

qwxMessageDialogRunner& runner() {
    static qwxMessageDialogRunner* r = new qwxMessageDialogRunner;
    return *r;
}

enum { kTextSize = 1024 };

wxString toWx(const char* text) {
    wxString s = wxString::FromUTF8(text);
    if (s.empty() && *text) s = wxString(text, wxConvISO8859_1);
    return s;
}

// wxTheApp casts to the GUI application class, which a console program's object is not.
bool haveGuiApp() {
    wxAppConsole* app = wxAppConsole::GetInstance();
    return app && app->IsGUI();
}

bool canShowHere() {
    return !t_onAudioPath && wxIsMainThread() && haveGuiApp();
}

const char* answerName(int answer) {
    switch (answer) {
        case wxYES: return "YES";
        case wxNO: return "NO";
        case wxCANCEL: return "CANCEL";
        default: return "OK";
    }
}

// The top-level window that owns a box, or none. Left to itself the toolkit
// takes the active window, else the application's top window, which the editor
// sets to its panel: a child window, which no dialog can be transient for.
wxWindow* boxOwner() {
    wxWindow* const candidates[] = {wxGetActiveWindow(), wxTheApp ? wxTheApp->GetTopWindow() : nullptr};
    for (wxWindow* candidate : candidates) {
        wxWindow* top = wxGetTopLevelParent(candidate);
        if (top && top->IsShownOnScreen() && !top->IsBeingDeleted() && !wxPendingDelete.Member(top) &&
            !top->HasExtraStyle(wxWS_EX_TRANSIENT))
            return top;
    }
    return nullptr;
}

// The modal step: ShowModal, unless a test answers.
int runModal(wxMessageDialog& dialog) {
    const qwxMessageDialogRunner& run = runner();
    return run ? run(dialog) : dialog.ShowModal();
}

void countBox(int change) {
    std::lock_guard<std::recursive_mutex> guard(g_ccQwxMessageBoxes());
    g_iNumberOfQwxMessageBoxesOpened += change;
}

// Shows the box on the GUI thread; the text has been logged already.
int showOnGuiThread(int flags, const char* text) {
    const wxString title = g_qwxMessageTitle ? toWx(g_qwxMessageTitle) : wxString();

    {
        std::lock_guard<std::recursive_mutex> guard(g_ccQwxMessageBoxes());
        ++g_iNumberOfQwxMessageBoxesOpened;
        if (g_allergicWindow) {
            if (wxTopLevelWindows.Find(g_allergicWindow)) {
                TKLLOG(TKL_LOG_STATUS, "Found allergic window. Destroying it...");
                g_allergicWindow->Hide();
                g_allergicWindow->Destroy();
            } else {
                TKLLOG(TKL_LOG_STATUS, "Allergic window not found. Already removed?");
            }
            g_allergicWindow = nullptr;
        }
    }

    // Made once the allergic window is gone, so that it never owns the box.
    wxWindow* owner = boxOwner();
    wxMessageDialog dialog(owner, toWx(text), title, owner ? flags : flags | wxDIALOG_NO_PARENT, wxDefaultPosition);
    const int result = runModal(dialog);
    countBox(-1);

    int answer = 0;
    switch (result) {
        case wxID_OK: answer = wxOK; break;
        case wxID_CANCEL: answer = wxCANCEL; break;
        case wxID_YES: answer = wxYES; break;
        case wxID_NO: answer = wxNO; break;
        default: break;
    }
    if (answer)
        TKLLOG(TKL_LOG_STATUS, "(User clicks %s)", answerName(answer));
    else
        TKLLOG(TKL_LOG_ERROR, "(Return zero. Not possible)");
    return answer;
}

}  // namespace

bool qwxCanShowWindowsHere() { return canShowHere(); }

void qwxTrackModalDialogs() {
    if (g_modalStack) return;
    g_modalStack = new ModalStack;
    g_modalStack->Register();
}

bool qwxEndInnermostModal() {
    if (!g_modalStack || g_modalStack->open.empty()) return false;
    wxDialog* innermost = g_modalStack->open.back();
    if (wxMessageDialog* box = dynamic_cast<wxMessageDialog*>(innermost)) {
#ifdef __WXGTK__
        // The toolkit's box runs a loop of its own, which a close ends with the
        // answer of a closed box.
        if (GtkWidget* widget = static_cast<GtkWidget*>(box->GetHandle()))
            if (GTK_IS_DIALOG(widget)) gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_DELETE_EVENT);
#else
        box->EndModal(wxID_CANCEL);
#endif
    } else if (innermost->IsModal()) {
        innermost->EndModal(wxID_CANCEL);
    }
    return true;
}

int qwxMessageDefaultAnswer(int flags) {
    if (flags & wxYES_NO) {
        if ((flags & wxCANCEL) && (flags & wxCANCEL_DEFAULT)) return wxCANCEL;
        return (flags & wxNO_DEFAULT) ? wxNO : wxYES;
    }
    if (flags & wxCANCEL) {
        if ((flags & wxCANCEL_DEFAULT) || !(flags & wxOK)) return wxCANCEL;
    }
    return wxOK;
}

int qwxMessage(int flags, const char* format, ...) {
    TKL_SCOPE("qwxMessage");

    char text[kTextSize] = {0};
    va_list args;
    va_start(args, format);
    const int n = format ? std::vsnprintf(text, kTextSize, format, args) : 0;
    va_end(args);
    if (n < 0) text[kTextSize - 1] = 0;

    if (!(flags & (wxICON_EXCLAMATION | wxICON_HAND | wxICON_QUESTION))) flags |= wxICON_INFORMATION;

    TKLLOG(TKL_LOG_STATUS, "\"%s\"", text);

    if (canShowHere()) return showOnGuiThread(flags, text);

    // Never block an audio or host thread on a modal box: answer the default now
    // and let the GUI thread show the box when it gets to it.
    const int answer = qwxMessageDefaultAnswer(flags);
    TKLLOG(TKL_LOG_STATUS, "(Not on the GUI thread: box posted, answering %s)", answerName(answer));
    if (haveGuiApp()) {
        std::string copy(text);
        wxAppConsole::GetInstance()->CallAfter([flags, copy]() { showOnGuiThread(flags, copy.c_str()); });
    }
    return answer;
}

void qwxMessageBoxAllergy(wxWindow* window) {
    std::lock_guard<std::recursive_mutex> guard(g_ccQwxMessageBoxes());
    g_allergicWindow = window;
}

bool isAnyQwxMessageBoxOpened() {
    std::lock_guard<std::recursive_mutex> guard(g_ccQwxMessageBoxes());
    return g_iNumberOfQwxMessageBoxesOpened > 0;
}

void qwxMessageSetAudioPath(bool onAudioPath) {
    t_onAudioPath = onAudioPath;
}

void qwxMessageSetDialogRunner(qwxMessageDialogRunner run) {
    runner() = std::move(run);
}

int qwxRunMessageDialog(wxMessageDialog& dialog) {
    countBox(1);
    const int result = runModal(dialog);
    countBox(-1);
    return result;
}

namespace {
thread_local int t_postDepth = 0;
}

qwxPostMessagesHere::qwxPostMessagesHere() {
    if (t_postDepth++ == 0) qwxMessageSetAudioPath(true);
}

// The outermost guard restores the thread's default: these guards are never
// taken on the audio path itself.
qwxPostMessagesHere::~qwxPostMessagesHere() {
    if (--t_postDepth == 0) qwxMessageSetAudioPath(false);
}
