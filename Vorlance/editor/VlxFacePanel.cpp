/*
 * Builds a module panel from a description and carries values both ways between its controls and
 * the module. Creation loads the layout, looks each control up by name and binds its events; a
 * moved control is then traced from window id to index, and the index selects the parameter and
 * the conversion. Showing runs the other way, from parameter to control position. Both directions
 * rely on the controls vector keeping the same order as the description's list.
 */
#include "Vorlance/editor/VlxFacePanel.h"

#include <algorithm>
#include <cmath>

#include <wx/xrc/xmlres.h>

#include "qwxControl/qwxControl.h"
#include "qwxControl/qwxPushButton.h"
#include "qwxEditor/qwxGenericGUI.h"

namespace {

// The set a command-scroll binding covers.
const std::vector<wxEventTypeTag<wxScrollEvent>>& scrollEvents() {
    static const std::vector<wxEventTypeTag<wxScrollEvent>> types = {
        wxEVT_SCROLL_TOP,    wxEVT_SCROLL_BOTTOM,     wxEVT_SCROLL_LINEUP,        wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP,
        wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED};
    return types;
}

// The control's step, whether or not it is locked to whole numbers.
float stepOf(qwxControl& c) {
    // A reversed control is read from its other end: on a linear 0 to 4 range, a value of 3 has
    // coefficient 0.75, is mirrored to 0.25 and reads as 1.
    const float v = c.m_bReversed ? c.getValueFromCoeff(1.0f - c.getValueCoeff()) : c.m_fValue;
    // The limits are rounded inwards, so the result is a whole number inside the range: with 0.5
    // to 3.5, a value of 0.7 floors to 0 and is raised to 1.
    return std::min(std::max(std::floor(v), std::ceil(c.m_fMin)), std::floor(c.m_fMax));
}

}  // namespace

// The description is held by reference and must outlive the panel; the panel macros keep theirs in
// a static member.
VlxFacePanel::VlxFacePanel(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,
                           const wxPoint& position, const VLX_FACE_DESCRIPTION& description)
    : qwxModulePanel(editor, module, nativeAccess, position), desc(description) {}

wxString VlxFacePanel::OnGetBackgroundBitmap() { return desc.face; }

bool VlxFacePanel::OnCreatePanelAndControls() {
    const bool loaded = wxXmlResource::Get()->LoadPanel(this, m_pMainGUI, desc.layout);
    // Sized before the lookup, so that indices match the description even when the layout fails to
    // load and all entries stay null.
    controls.assign(desc.controls.size(), nullptr);
    if (loaded) {
        for (size_t i = 0; i < desc.controls.size(); ++i) {
            const int id = XRCID(desc.controls[i].name);
            // A layout that names a window of another kind leaves that control out.
            controls[i] = dynamic_cast<qwxControl*>(FindWindow(id));
            for (const auto& type : scrollEvents()) Bind(type, &VlxFacePanel::OnScroll, this, id);
            // Only a push button clicks; a knob's id never sends on a click.
            if (dynamic_cast<qwxPushButton*>(controls[i])) Bind(wxEVT_COMMAND_BUTTON_CLICKED, &VlxFacePanel::OnButton, this, id);
        }
    }
    Layout();
    return loaded;
}

int VlxFacePanel::step(qwxControl& c) { return int(stepOf(c)); }

qwxControl* VlxFacePanel::control(const char* name) const {
    // Both sizes are tested because controls is still empty until the panel has been created.
    for (size_t i = 0; i < desc.controls.size() && i < controls.size(); ++i)
        if (wxString(desc.controls[i].name) == name) return controls[i];
    return nullptr;
}

void VlxFacePanel::OnScroll(wxScrollEvent& event) { moved(event.GetId()); }

void VlxFacePanel::OnButton(wxCommandEvent& event) { moved(event.GetId()); }

void VlxFacePanel::moved(int windowId) {
    for (size_t i = 0; i < controls.size(); ++i) {
        // Events are bound by id even where no usable control was found, so null entries are
        // skipped here.
        if (!controls[i] || XRCID(desc.controls[i].name) != windowId) continue;
        OnControlMoved(i, *controls[i]);
        return;
    }
}

void VlxFacePanel::OnEnableDisableControls() {
    doEnableDisableAllControls();
    if (desc.showOnEnable) OnReflectPresetOnGUI();
}

void VlxFacePanel::OnControlMoved(size_t index, qwxControl& c) {
    const VLX_FACE_CONTROL& d = desc.controls[index];
    switch (d.send) {
    case VlxFaceSend::Value: paramToCore(d.id, c.getValue(), d.toHost); break;
    case VlxFaceSend::Switch: paramToCore(d.id, c.getValueCoeff() >= 0.5f, d.toHost); break;
    case VlxFaceSend::StepIsZero: paramToCore(d.id, stepOf(c) == 0.0f, d.toHost); break;
    case VlxFaceSend::Button: {
        auto* b = dynamic_cast<qwxPushButton*>(&c);
        paramToCore(d.id, b ? b->m_bPressed : false, d.toHost);
        break;
    }
    case VlxFaceSend::Whole: paramToCore(d.id, int(stepOf(c)), d.toHost); break;
    }
}

// Shows one parameter on its control, undoing the conversion OnControlMoved makes. When the
// parameter can't be read, the control keeps its position.
void VlxFacePanel::showControl(size_t i) {
    qwxControl* c = controls[i];
    if (!c) return;
    const VLX_FACE_CONTROL& d = desc.controls[i];
    // Places the value just above the whole number, so that rounding does not drop it a step when
    // it is floored again: step 3 on a locked control is set as 3.5 and reads back as 3.
    const float nudge = c->m_bIntegerLocked ? 0.5f : 0.00001f;
    if (d.send == VlxFaceSend::Value) {
        float value = 0;
        if (paramFromCore(d.id, value)) c->setValue(value);
        return;
    }
    if (d.send == VlxFaceSend::Whole) {
        int value = 0;
        if (paramFromCore(d.id, value)) c->setValue(float(value) + nudge);
        return;
    }
    bool on = false;
    if (!paramFromCore(d.id, on)) return;
    if (d.send == VlxFaceSend::Button) {
        if (auto* b = dynamic_cast<qwxPushButton*>(c)) b->press(on, false);
        return;
    }
    // The boolean is inverted here: true goes to step 0 and false to step 1.
    if (d.send == VlxFaceSend::StepIsZero)
        c->setValue((on ? 0.0f : 1.0f) + nudge);
    else
        c->setValue(c->getValueFromCoeff(on ? 1.0f : 0.0f));
}

void VlxFacePanel::OnReflectPresetOnGUI() {
    if (desc.readBack.empty()) {
        for (size_t i = 0; i < controls.size(); ++i) showControl(i);
        return;
    }
    // Ids are shown in the listed order, and controls sharing an id are all updated. A control
    // whose id is not listed is left alone.
    for (int id : desc.readBack)
        for (size_t i = 0; i < controls.size(); ++i)
            if (desc.controls[i].id == id) showControl(i);
}

// Does not go through VlxFacePanel's version, so the values are shown once even if showOnEnable is
// set.
void VlxReflectingFacePanel::OnEnableDisableControls() {
    doEnableDisableAllControls();
    OnReflectPresetOnGUI();
}
