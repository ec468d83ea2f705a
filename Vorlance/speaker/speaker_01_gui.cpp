/*
 * A button click runs a modal page on the module's own preset records, then prepares the module
 * again and reads the result back into the faces and the tip. Knob moves go through the base panel
 * instead, with no new preparation here. Reflection draws on parameter reads alone, so it shows
 * whatever the preset holds at that moment.
 */
#include "Vorlance/speaker/speaker_01_gui.h"

#include <wx/xrc/xmlres.h>

#include "Vorlance/VlxModuleIds.h"
#include "Vorlance/speaker/ImpulsePanels.h"
#include "qwxAudioPlugin/Vw_miscCoreAccess.h"
#include "qwxControl/qwxControl.h"
#include "qwxModeling/cabinetPages.h"

// The order of the knobs is the index OnControlMoved receives: index 2 is VLX_PARAM_STRESS_A.
const VLX_FACE_DESCRIPTION speaker_01_gui::description = {
    "speaker_01_background.jpg",
    "IDS_SPEAKER_01_GUI",
    {{"IDS_BASS", VLX_PARAM_BASS_ADJUST},
     {"IDS_TREBLE", VLX_PARAM_TREBLE_ADJUST},
     {"IDS_TYPE_A", VLX_PARAM_STRESS_A},
     {"IDS_TYPE_B", VLX_PARAM_STRESS_B}},
    {},
    wxPoint(674, 5)};

speaker_01_gui::speaker_01_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,
                               wxPoint& position)
    : VlxFacePanel(editor, module, nativeAccess, position, description) {}

bool speaker_01_gui::OnCreatePanelAndControls() {
    if (!VlxFacePanel::OnCreatePanelAndControls()) return false;
    // Clicks are command events and travel up from the buttons, so binding on the panel by id is
    // enough.
    Bind(wxEVT_COMMAND_BUTTON_CLICKED, &speaker_01_gui::OnButtonCabinet, this, XRCID("IDS_CABINET"));
    Bind(wxEVT_COMMAND_BUTTON_CLICKED, &speaker_01_gui::OnButtonSpeakers, this, XRCID("IDS_SPEAKERS"));
    Bind(wxEVT_COMMAND_BUTTON_CLICKED, &speaker_01_gui::OnButtonMicrophone, this, XRCID("IDS_MICROPHONE"));
    return true;
}

// A page over the panel, bound by the module to its preset's records; what it
// wrote back is taken up by the module's next preparation.
template <typename Page>
void speaker_01_gui::openPage(const wxString& title) {
    if (!m_pModule) return;
    cabinetRunPage<Page>(this, title, [&](Page& page) { m_pModule->setupTweakableItem(&page, 0); });
    // The model takes in the cabinet, speaker and microphone records in OnPrepare; applyParam has
    // no case for them. Both calls run however the page was closed, since its outcome is not
    // looked at here.
    m_pModule->unprepare();
    m_pModule->prepare();
    reflectPresetOnGUI(true);
}

void speaker_01_gui::OnButtonCabinet(wxCommandEvent&) { openPage<TweakModuleCabinetBox>(_("Cabinet dimensions")); }
void speaker_01_gui::OnButtonSpeakers(wxCommandEvent&) { openPage<TweakModuleSpeakers>(_("Speakers")); }
void speaker_01_gui::OnButtonMicrophone(wxCommandEvent&) { openPage<TweakModuleMiking>(_("Microphone")); }

void speaker_01_gui::OnControlMoved(size_t index, qwxControl& c) {
    VlxFacePanel::OnControlMoved(index, c);
    const int id = desc.controls[index].id;
    if (id == VLX_PARAM_STRESS_A || id == VLX_PARAM_STRESS_B) vlxRestartFades(m_pEngine);
}

// 2 gives 32 and 4 gives 33; any other count, such as 1, 3 or 8, shows 31.
int speaker_01_gui::speakersType(int count) { return count == 2 ? 32 : count == 4 ? 33 : 31; }

// Off is 40 whatever the model; when on, model 0 gives 41 and model 1 gives 42.
int speaker_01_gui::microphoneType(bool on, int model) { return on ? model + 41 : 40; }

void speaker_01_gui::OnReflectPresetOnGUI() {
    qwxControl* cabinet = dynamic_cast<qwxControl*>(FindWindow(XRCID("IDS_CABINET")));
    qwxControl* speakers = dynamic_cast<qwxControl*>(FindWindow(XRCID("IDS_SPEAKERS")));
    qwxControl* microphone = dynamic_cast<qwxControl*>(FindWindow(XRCID("IDS_MICROPHONE")));
    // These stand if a read leaves them untouched: Types 31 and 40.
    int count = 1, model = 0;
    bool on = false;
    paramFromCore(VLX_PARAM_SPEAKER_COUNT, count);
    paramFromCore(VLX_PARAM_MIC_MODEL, model);
    paramFromCore(VLX_PARAM_MIC_ON, on);
    // A face whose Type is right already keeps its pictures.
    if (speakers && speakers->m_iType != speakersType(count)) speakers->setType(speakersType(count));
    if (microphone && microphone->m_iType != microphoneType(on, model)) microphone->setType(microphoneType(on, model));
    float width = 0, height = 0, depth = 0;
    paramFromCore(VLX_PARAM_CABINET_WIDTH_CM, width);
    paramFromCore(VLX_PARAM_CABINET_HEIGHT_CM, height);
    paramFromCore(VLX_PARAM_CABINET_DEPTH_CM, depth);
    // The parameters are in centimetres, the tip in inches: a height of 0.55 m arrives as 55 and
    // reads 21.7.
    if (cabinet)
        cabinet->setToolTip(wxString::Format("Push to set size of cabinet. Current size:\n\nWidth: %.1f\"\nHeight: "
                                             "%.1f\"\nDepth: %.1f\"",
                                             double(width / 2.54f), double(height / 2.54f), double(depth / 2.54f)),
                            false);
    for (qwxControl* c : {cabinet, speakers, microphone})
        if (c) c->refreshControl(false);
    VlxFacePanel::OnReflectPresetOnGUI();
}
