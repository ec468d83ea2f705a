// The speaker-model panel: bass, treble and the two stress knobs as a face, and
// the Cabinet, Speakers and Microphone buttons whose faces show the speaker count
// and the microphone, the Cabinet button's tip the cabinet's size in inches.
#pragma once

#include "Vorlance/editor/VlxFacePanel.h"

class speaker_01_gui : public VlxFacePanel {
public:
    speaker_01_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,
                   wxPoint& position);
    static const VLX_FACE_DESCRIPTION description;

    bool OnCreatePanelAndControls() override;
    void OnReflectPresetOnGUI() override;

    // The page buttons open the cabinet, speaker and microphone pages modally,
    // then prepare the module again.
    void OnButtonCabinet(wxCommandEvent& event);
    void OnButtonSpeakers(wxCommandEvent& event);
    void OnButtonMicrophone(wxCommandEvent& event);

    // The Type a button face takes for a speaker count and for the microphone.
    static int speakersType(int count);
    static int microphoneType(bool on, int model);

protected:
    template <typename Page>
    void openPage(const wxString& title);
    // The stress knobs also restart the engine's fades.
    void OnControlMoved(size_t index, qwxControl& c) override;
};
