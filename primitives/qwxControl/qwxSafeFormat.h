// Value and tip formats come from skin files, so they are never handed to printf
// as they are: a format may hold literal text, "%%" and one floating conversion
// (flags, width, precision, one of f F e E g G a A), and a value format one
// trailing "%s" after it for the unit. Anything else is shown literally.
#pragma once

#include <wx/string.h>

// Checks a format; answers whether it is one of the accepted shapes. withUnit
// allows the trailing "%s".
bool qwxFormatIsSafe(const wxString& format, bool withUnit);
// The format applied to the value (and unit); an unsafe format is logged once per
// call and answered as its literal text.
wxString qwxFormatValueSafe(const wxString& format, double value, const wxString& unit,
                            bool withUnit);

// A plain text made safe to stand where a format is expected (a tip text): every
// "%" becomes "%%", so the text is shown as written.
wxString qwxLiteralFormat(const wxString& text);

// Reads up to count numbers separated by blanks, as the C locale writes them
// (skins are written with a decimal point whatever the user's locale); answers
// how many were read. A text that does not start with a number reads none.
int qwxScanFloats(const wxString& text, float* values, int count);
