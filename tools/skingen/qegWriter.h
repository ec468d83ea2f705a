// Writes skin images in the .qeg form: the picture's pixels scrambled, saved as
// a PNG with alpha, and signature bytes 1 to 3 replaced.
#pragma once

#include <vector>

#include <wx/image.h>
#include <wx/string.h>

// The encoded file; empty when the image is invalid or PNG encoding fails.
std::vector<unsigned char> qegEncode(const wxImage& image, unsigned char sig1 = 'Q',
                                     unsigned char sig2 = 'E', unsigned char sig3 = 'G');
bool qegWriteFile(const wxImage& image, const wxString& path);
bool writeFileBytes(const wxString& path, const std::vector<unsigned char>& bytes);
