// The panels of the two impulse-response modules: the cabinet (convolver) and the
// convolution reverb (reverb_3). Both list the impulse files of their folder in a
// drop-down, load an outside file with Load, and show their knobs as a face.
#pragma once

#include <functional>

#include "Vorlance/editor/VlxFacePanel.h"

class qwxDropDown;
class qwxPushButton;

class VlxImpulsePanel : public VlxFacePanel {
public:
    // What a panel kind tells the shared steps: its folder under the shared data
    // folder and the wording of the Load button's tip.
    struct Kind {
        const char* folder;  // "impulses" or "reverbs"
        const char* tipHead;
        wxString* lastLoadFolder;  // where Load opens next, shared by the panels of a kind
    };

    VlxImpulsePanel(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,
                    const wxPoint& position, const VLX_FACE_DESCRIPTION& description, const Kind& kind);

    bool OnCreatePanelAndControls() override;
    void OnReflectPresetOnGUI() override;

    // Fills the list with every ".ewav" and then every ".wav" file below folder,
    // each shown with " | " between its folders and without ".ewav".
    void enumerateFiles(wxString folder);

    void OnDropDownFiles(wxCommandEvent& event);
    void OnButtonLoad(wxCommandEvent& event);

    // Asks for an outside file in a folder; an empty answer is a cancel. Tests
    // set it; left empty, the toolkit's open dialog asks.
    using FileChooser = std::function<wxString(wxWindow* parent, const wxString& folder)>;
    static FileChooser& fileChooser();

    qwxPushButton* loadButton = nullptr;
    qwxDropDown* files = nullptr;
    const Kind& kind;
};

class convolver_gui : public VlxImpulsePanel {
public:
    convolver_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,
                  wxPoint& position);
    static const VLX_FACE_DESCRIPTION description;
    static wxString g_importIrDirectory;

    bool OnCreatePanelAndControls() override;
    void OnReflectPresetOnGUI() override;
    void OnButtonForceDownsampling(wxCommandEvent& event);
    void OnButtonHiRes(wxCommandEvent& event);

    qwxPushButton* forceDownsampling = nullptr;
    qwxPushButton* hiRes = nullptr;

protected:
    // The stress knobs also restart the engine's fades.
    void OnControlMoved(size_t index, qwxControl& c) override;
};

class reverb_3_gui : public VlxImpulsePanel {
public:
    reverb_3_gui(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* nativeAccess,
                 wxPoint& position);
    static const VLX_FACE_DESCRIPTION description;
    static wxString g_importIrDirectory;
};

// Restarts the engine's fades after a break-up stress change (the cabinet panels'
// Type A and Type B knobs).
void vlxRestartFades(Vw_miscNativeAccess* engine);
