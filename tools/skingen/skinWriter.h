// Output side of the skin generator: SVG rendered through rsvg-convert, and
// PNG / JPEG files that name their generator inside the file.
#pragma once

#include <string>

#include <wx/image.h>
#include <wx/string.h>

namespace skin {

extern const char* const kGenerator;  // the text every generated file carries

// Renders SVG text to an RGBA image of exactly w x h pixels; invalid on failure.
wxImage renderSvg(const std::string& svg, int w, int h);

// PNG with a tEXt "Software" chunk; JPEG (quality 92) with a COM segment.
bool savePng(const wxImage& image, const wxString& path);
bool saveJpeg(const wxImage& image, const wxString& path);

// The scratch folder renderSvg works in; made on first use, removed by cleanUp.
void cleanUp();

}  // namespace skin
