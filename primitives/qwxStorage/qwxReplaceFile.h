// Replacing a file so that the old one survives any failure: the bytes go to a
// temporary file in the target's folder, every write and the close are checked,
// and only then is the temporary file renamed over the target.
#pragma once

#include <cstddef>

#include <wx/string.h>

// Writes the parts one after the other. A file that is there keeps its
// permission bits; a new one is made 0644. False (and the old file untouched,
// no temporary file left) on any failure.
bool qwxReplaceFile(const wxString& path, const void* const* parts, const size_t* sizes, int count);
