#include "qwxControl/qwxPopupMenuWrapper.h"

#include <wx/menu.h>
#include <wx/window.h>

namespace {

qwxPopupMenuShower& shower() {
    static qwxPopupMenuShower s;
    return s;
}

// The toolkit's menu, shown after the current event so the call returns at once;
// the menu sends its command to the window as usual.
void showNative(wxMenu* menu, wxWindow* window) {
    if (!window) {
        delete menu;
        return;
    }
    window->CallAfter([menu, window]() {
        window->PopupMenu(menu);
        delete menu;
    });
}

}  // namespace

void PopupMenuWrapper(wxMenu* menu, wxWindow* window) {
    if (!menu) return;
    if (shower())
        shower()(menu, window);
    else
        showNative(menu, window);
}

qwxPopupMenuShower qwxSetPopupMenuShower(qwxPopupMenuShower s) {
    qwxPopupMenuShower old = shower();
    shower() = std::move(s);
    return old;
}
