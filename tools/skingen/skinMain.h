// Writes the whole skin (images, chooser descriptions, layouts, manifest) into a folder.
#pragma once

#include <wx/string.h>

namespace skin {
// Answers 0 when every file was written.
int generateSkin(const wxString& folder);
}
