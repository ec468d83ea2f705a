#include "Vorlance/amp/AmpPanels.h"

#include <algorithm>
#include <cmath>

#include <wx/xrc/xmlres.h>

#include "qwxControl/qwxControl.h"
#include "qwxEditor/qwxGenericGUI.h"

namespace {

const int kCleanId = 4;

// The set a command-scroll binding covers.
const std::vector<wxEventTypeTag<wxScrollEvent>>& scrollEvents() {
    static const std::vector<wxEventTypeTag<wxScrollEvent>> types = {
        wxEVT_SCROLL_TOP,    wxEVT_SCROLL_BOTTOM,     wxEVT_SCROLL_LINEUP,        wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP,
        wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED};
    return types;
}

}  // namespace

AmpPanel::AmpPanel(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,
                   const wxPoint& position, const AMP_PANEL_DESCRIPTION& description)
    : qwxModulePanel(editor, module, nativeAccess, position), desc(description) {}

wxString AmpPanel::OnGetBackgroundBitmap() { return desc.face; }

bool AmpPanel::OnCreatePanelAndControls() {
    const bool loaded = wxXmlResource::Get()->LoadPanel(this, m_pMainGUI, desc.layout);
    controls.assign(desc.controls.size(), nullptr);
    if (loaded) {
        for (size_t i = 0; i < desc.controls.size(); ++i) {
            const int id = XRCID(desc.controls[i].name);
            // A layout that names a window of another kind leaves that control out.
            controls[i] = dynamic_cast<qwxControl*>(FindWindow(id));
            for (const auto& type : scrollEvents()) Bind(type, &AmpPanel::OnControlMoved, this, id);
        }
    }
    Layout();
    return loaded;
}

qwxControl* AmpPanel::control(const char* name) const {
    for (size_t i = 0; i < desc.controls.size() && i < controls.size(); ++i)
        if (wxString(desc.controls[i].name) == name) return controls[i];
    return nullptr;
}

void AmpPanel::OnControlMoved(wxScrollEvent& event) {
    for (size_t i = 0; i < controls.size(); ++i) {
        if (!controls[i] || XRCID(desc.controls[i].name) != event.GetId()) continue;
        if (desc.controls[i].id == kCleanId)
            sendCleanSwitch(*controls[i]);
        else
            paramToCore(desc.controls[i].id, controls[i]->getValue(), true);
        return;
    }
}

// The switch's step, whether or not the control is locked to whole numbers; step 0
// is the clean setting.
void AmpPanel::sendCleanSwitch(qwxControl& c) {
    const float v = c.m_bReversed ? c.getValueFromCoeff(1.0f - c.getValueCoeff()) : c.m_fValue;
    const float step = std::min(std::max(std::floor(v), std::ceil(c.m_fMin)), std::floor(c.m_fMax));
    paramToCore(kCleanId, step == 0.0f, true);
}

void AmpPanel::OnReflectPresetOnGUI() {
    for (int id : desc.readBack) {
        for (size_t i = 0; i < controls.size(); ++i) {
            qwxControl* c = controls[i];
            if (!c || desc.controls[i].id != id) continue;
            if (id == kCleanId) {
                bool clean = true;
                paramFromCore(kCleanId, clean);
                c->setValue((clean ? 0.0f : 1.0f) + (c->m_bIntegerLocked ? 0.5f : 0.00001f));
            } else {
                float value = 0;
                if (paramFromCore(id, value)) c->setValue(value);
            }
        }
    }
}

#define VLX_AMP_PANEL_CTOR(name)                                                                      \
    name::name(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess, \
               wxPoint& position)                                                                     \
        : AmpPanel(editor, module, nativeAccess, position, description) {}

VLX_AMP_PANEL_CTOR(amp_01_gui)
VLX_AMP_PANEL_CTOR(amp_03_gui)
VLX_AMP_PANEL_CTOR(amp_04_gui)
VLX_AMP_PANEL_CTOR(amp_05_gui)
VLX_AMP_PANEL_CTOR(amp_06_gui)

void amp_06_gui::OnEnableDisableControls() {
    doEnableDisableAllControls();
    OnReflectPresetOnGUI();
}

const AMP_PANEL_DESCRIPTION amp_01_gui::description = {
    "amp_01_background.jpg",
    "IDS_AMP_01_GUI",
    {{"IDS_EQ_BASS", 244}, {"IDS_EQ_MID", 245}, {"IDS_EQ_TREBLE", 246}, {"IDS_OUTPUT_ADJUST", 248},
     {"IDS_DRIVE", 23}, {"IDS_GAIN1", 106}, {"IDS_GAIN2", 107}, {"IDS_GAIN3", 108}, {"IDS_BLEND1", 122},
     {"IDS_BLEND2", 123}, {"IDS_BLEND3", 124}},
    {106, 107, 108, 244, 245, 246, 248, 23, 122, 123, 124},
    wxPoint(674, 5)};

const AMP_PANEL_DESCRIPTION amp_03_gui::description = {
    "amp_03_background.jpg",
    "IDS_AMP_03_GUI",
    {{"IDS_EQ_BASS", 244}, {"IDS_EQ_MID", 245}, {"IDS_EQ_TREBLE", 246}, {"IDS_OUTPUT_ADJUST", 248},
     {"IDS_DRIVE", 23}, {"IDS_GAIN1", 106}, {"IDS_CLEANSWITCH", 4}, {"IDS_PRESENCE", 247}},
    {106, 244, 245, 246, 247, 248, 23, 4},
    wxPoint(674, 5)};

const AMP_PANEL_DESCRIPTION amp_04_gui::description = {
    "amp_04_background.jpg",
    "IDS_AMP_04_GUI",
    {{"IDS_EQ_BASS", 244}, {"IDS_EQ_MID", 245}, {"IDS_EQ_TREBLE", 246}, {"IDS_OUTPUT_ADJUST", 248},
     {"IDS_DRIVE", 23}, {"IDS_GAIN1", 106}, {"IDS_CLEANSWITCH", 4}},
    {106, 244, 245, 246, 248, 23, 4},
    wxPoint(674, 11)};

const AMP_PANEL_DESCRIPTION amp_05_gui::description = {
    "amp_05_background.jpg",
    "IDS_AMP_05_GUI",
    {{"IDS_EQ_BASS", 244}, {"IDS_EQ_MID", 245}, {"IDS_EQ_TREBLE", 246}, {"IDS_OUTPUT_ADJUST", 248},
     {"IDS_DRIVE", 23}, {"IDS_GAIN1", 106}},
    {106, 244, 245, 246, 248, 23},
    wxPoint(674, 5)};

const AMP_PANEL_DESCRIPTION amp_06_gui::description = {
    "amp_06_background.jpg",
    "IDS_AMP_06_GUI",
    {{"IDS_EQ_BASS", 244}, {"IDS_EQ_MID", 245}, {"IDS_EQ_TREBLE", 246}, {"IDS_OUTPUT_ADJUST", 248},
     {"IDS_DRIVE", 23}, {"IDS_GAIN1", 106}, {"IDS_GAIN2", 107}, {"IDS_TREMOLO_DEPTH", 166},
     {"IDS_TREMOLO_SPEED", 167}, {"IDS_PRESENCE", 247}},
    {106, 107, 244, 245, 246, 248, 23, 166, 167, 247},
    wxPoint(650, 60)};
