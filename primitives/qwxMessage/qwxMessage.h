// Modal message boxes titled with the product name; text and answer are logged.
#pragma once

#include <functional>

class wxWindow;
class wxMessageDialog;

extern const char* g_qwxMessageTitle;

// Shows a box with the toolkit's style flags; returns wxYES, wxOK, wxNO, wxCANCEL or 0.
// Off the GUI thread (or on the audio path) the text is logged, the box is posted
// to the GUI thread and the default button is answered at once.
int qwxMessage(int flags, const char* format, ...) __attribute__((format(printf, 2, 3)));

void qwxMessageBoxAllergy(wxWindow* window);
bool isAnyQwxMessageBoxOpened();

// Keeps count of the modal loops that run, boxes and dialogs alike, innermost
// last. Call once on the GUI thread before the first opens.
void qwxTrackModalDialogs();
// Ends the innermost modal loop only, as its close button would: a box answers
// as a closed one, a dialog ends with wxID_CANCEL. A loop under it cannot return
// before it has. For a program asked to end. False when none runs. GUI thread only.
bool qwxEndInnermostModal();

// Whether a window may open on the calling thread now: the GUI thread of a GUI
// application, not on the audio path.
bool qwxCanShowWindowsHere();

// Marks the calling thread as running audio under the engine lock: no box may open there.
void qwxMessageSetAudioPath(bool onAudioPath);

// While alive, message boxes asked for on this thread are logged and posted to
// the GUI thread instead of being shown: for code that runs with the engine lock
// held or on a host's thread (program loading, impulse and model files). Nests.
class qwxPostMessagesHere {
public:
    qwxPostMessagesHere();
    ~qwxPostMessagesHere();
    qwxPostMessagesHere(const qwxPostMessagesHere&) = delete;
    qwxPostMessagesHere& operator=(const qwxPostMessagesHere&) = delete;
};

// The answer a box with these style flags gives when it cannot be shown now.
int qwxMessageDefaultAnswer(int flags);

// Replaces the modal step (ShowModal) of every box; the runner returns the dialog's
// result (wxID_OK, wxID_YES, ...). An empty runner restores ShowModal. Tests answer
// boxes through it.
using qwxMessageDialogRunner = std::function<int(wxMessageDialog&)>;
void qwxMessageSetDialogRunner(qwxMessageDialogRunner run);
// Shows a toolkit message dialog of the caller's own (caption, buttons) through
// the same modal step, counted and ended as the boxes are; answers the dialog's
// result (wxID_YES, ...).
int qwxRunMessageDialog(wxMessageDialog& dialog);
