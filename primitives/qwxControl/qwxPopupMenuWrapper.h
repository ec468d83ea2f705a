// Context menus go through one entry: the caller builds a wxMenu with new and
// hands it over; the call returns at once and the chosen item arrives later as a
// menu command to the window. The skinned popup menu shows it unless a test or
// a host replaces the shower.
#pragma once

#include <functional>

class wxMenu;
class wxWindow;

using qwxPopupMenuShower = std::function<void(wxMenu* menu, wxWindow* window)>;

// Takes the menu over.
void PopupMenuWrapper(wxMenu* menu, wxWindow* window);
// Replaces the shower (an empty one restores the skinned menu); answers the old one.
qwxPopupMenuShower qwxSetPopupMenuShower(qwxPopupMenuShower shower);
