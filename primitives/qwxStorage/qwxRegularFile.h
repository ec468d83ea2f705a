// Opening a named file only when it is a plain file. A FIFO, device, socket or
// folder behind a name taken from a program, preset or INI file would block the
// open or the reads (with the engine lock held); such names are refused at once,
// the same as a missing file.
#pragma once

#include <wx/file.h>
#include <wx/string.h>

// The open(2) descriptor of path, or -1 (errno set; EINVAL for a name that is
// there but no plain file). flags are open(2)'s; O_NONBLOCK is used for the
// open itself and cleared again on the plain file it gives.
int qwxOpenRegularFd(const wxString& path, int flags, int access = 0644);

// As wxFile::Open, refusing what is no plain file. The toolkit's own error
// report is muted: the callers log their own.
bool qwxOpenRegular(wxFile& file, const wxString& path, wxFile::OpenMode mode = wxFile::read, int access = 0644);

// Whether path names a plain file (following links).
bool qwxIsRegularFile(const wxString& path);
