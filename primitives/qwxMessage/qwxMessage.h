// Modal message boxes titled with the product name; text and answer are logged.
#pragma once

class wxWindow;

extern const char* g_qwxMessageTitle;

// Shows a box with the toolkit's style flags; returns wxYES, wxOK, wxNO, wxCANCEL or 0.
// Off the GUI thread (or on the audio path) the text is logged, the box is posted
// to the GUI thread and the default button is answered at once.
int qwxMessage(int flags, const char* format, ...) __attribute__((format(printf, 2, 3)));

void qwxMessageBoxAllergy(wxWindow* window);
bool isAnyQwxMessageBoxOpened();

// Marks the calling thread as running audio under the engine lock: no box may open there.
void qwxMessageSetAudioPath(bool onAudioPath);
