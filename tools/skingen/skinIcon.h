// The standalone program's window icon: one drawing at 16, 32 and 48 pixels in
// an ICO container of 32-bit images with alpha.
#pragma once

#include <string>
#include <vector>

#include <wx/image.h>
#include <wx/string.h>

namespace skin {

// The ICO bytes of the given square RGBA images (each 1 to 256 pixels).
std::string icoBytes(const std::vector<wxImage>& images);
// Draws the icon at 16, 32 and 48 pixels and writes it; false on any failure.
bool writeLiveIcon(const wxString& path);

}  // namespace skin
