// What is wrong with a shown window's layout: a child outside its parent's client
// area, two siblings that overlap (boxes aside), a text wider or taller than its
// box, measured with the toolkit's text extent at the text's own font.
#pragma once

#include <string>
#include <vector>

class wxWindow;

namespace vlxtest {

std::vector<std::string> layoutFaults(wxWindow* window);

// The window's client area as the screen shows it, saved as a PNG; false when
// it could not be written.
bool saveWindowShot(wxWindow* window, const std::string& path);

}  // namespace vlxtest
