// The options file "options.ini" in the resource folder, section "options":
// shared by all instances and deliverables, read and written through qwxTextFile.
#pragma once

#include <wx/string.h>

class qwxTextFile;

namespace qwxOptions {

wxString optionsFilePath();

// For writing the file is created when missing (as UTF-16 little-endian); for
// reading a missing file gives an empty object whose lookups answer defaults.
// The object belongs to the caller, who gives it to closeOptionsFile.
qwxTextFile* openOptionsFile(bool forWriting);
void closeOptionsFile(qwxTextFile* file);

// A missing key, and the value "nan", give the default.
wxString getPref(qwxTextFile* file, const wxString& key, const wxString& defaultValue);
unsigned getPref(qwxTextFile* file, const wxString& key, unsigned defaultValue);
bool getPrefBool(qwxTextFile* file, const wxString& key, bool defaultValue);

// Each set re-reads the file from disk first, so keys another instance saved
// meanwhile survive, then saves the whole file.
void setPref(qwxTextFile* file, const wxString& key, const wxString& value);
void setPref(qwxTextFile* file, const wxString& key, unsigned value);
void setPrefBool(qwxTextFile* file, const wxString& key, bool value);

}  // namespace qwxOptions
