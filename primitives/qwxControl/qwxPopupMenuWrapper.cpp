/*
 * Hands each menu to a replaceable shower kept in a function-local static, or to the skinned popup
 * while that shower is empty; a null menu is dropped first.
 */
#include "qwxControl/qwxPopupMenuWrapper.h"

#include <wx/menu.h>
#include <wx/window.h>

#include "qwxControl/qwxPopupMenu.h"

namespace {

qwxPopupMenuShower& shower() {
    static qwxPopupMenuShower s;
    return s;
}

}  // namespace

void PopupMenuWrapper(wxMenu* menu, wxWindow* window) {
    if (!menu) return;
    if (shower())
        shower()(menu, window);
    else
        PopupMenuNonNative(menu, window);
}

qwxPopupMenuShower qwxSetPopupMenuShower(qwxPopupMenuShower s) {
    qwxPopupMenuShower old = shower();
    shower() = std::move(s);
    return old;
}
