// The base of every panel in the editor's rack: a module's panel, the chain
// header and the empty slots. Built in two steps: the object first, the window
// when setUpPanel loads the panel's layout from the skin. The base gives the
// face, the small buttons, the wiring of the skinned controls, the face menu,
// dragging to move or delete, chain edits, parameter routing and module
// parameter files.
#pragma once

#include <wx/panel.h>
#include <wx/xrc/xmlres.h>

#include "qwxAudioPlugin/qwxEngineTypes.h"

class qwxBitmap;
class qwxPushButton;
class qwxFilmStripControl;
class qwxGenericGUI;
class qwxDragOverlay;
class Vw_miscCoreAccess;
class Vw_miscNativeAccess;

class qwxModulePanel : public wxPanel {
public:
    qwxModulePanel(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* engine,
                   const wxPoint& position);
    ~qwxModulePanel() override;

    // Creates the window and everything on it once; false when the panel fell
    // back to the empty panel.
    bool setUpPanel();
    void MoveY(int y);
    qwxGenericGUI* getMainGUI();
    int getButtonsMask();
    wxString getBackgroundBitmap();
    void addSmallButtons(wxPoint position);
    void addDebugButtons();
    void doEnableDisableAllControls();
    wxDropTarget* GetDropTarget() const override;

    // Parameters: to the module, or the engine without module, and the host.
    void paramToCore(int id, float value, bool toHost);
    void paramToCore(int id, int value, bool toHost);
    void paramToCore(int id, bool value, bool toHost);
    void paramToCore(int id, const wxString& value, bool toHost);
    bool paramFromCore(int id, float& value);
    bool paramFromCore(int id, int& value);
    bool paramFromCore(int id, bool& value);
    bool paramFromCore(int id, wxString& value);
    bool paramFromCore(int id, float* values, int count);
    int deduceParamFromQwxControlID(wxCommandEvent& event);
    // now false only posts "IDS_ASYNC_REFLECT_GUI" (any thread).
    void reflectPresetOnGUI(bool now);
    int askUserChooseModule(bool replacing);
    void saveSnapshotOfModule(int category);

    // Reads the module's parameter file: true when the module took it. The
    // message says why not.
    bool loadModulePresetFile(const wxString& path, wxString* message);
    // Writes it (the extension becomes the module identifier); false with the
    // reason when the file could not be written whole.
    bool saveModulePresetFile(const wxString& path, wxString* message);

    // Overridable, in this order.
    virtual void OnEnableDisableControls();
    virtual int OnGetButtonsMask() { return 63; }
    virtual wxString OnGetBackgroundBitmap() { return wxString(); }
    virtual bool OnCreatePanelAndControls() { return false; }
    virtual bool OnCreateEmptyPanelAndControls();
    virtual void OnDebugToggle(wxCommandEvent& event);
    virtual wxPoint getPreferredButtonPosition() { return wxPoint(674, 5); }
    virtual void OnReflectPresetOnGUI() {}

    // Handlers (the editor forwards nothing else).
    void OnPaint(wxPaintEvent& event);
    void OnVisualControlEraseBackground(wxEraseEvent&) {}
    void OnSize(wxSizeEvent& event) { event.Skip(); }
    void OnMove(wxMoveEvent& event) { event.Skip(); }
    void OnMouseClick(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnMouseUp(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnReplaceModule(wxCommandEvent& event);
    void OnInsertModuleBefore(wxCommandEvent& event);
    void OnInsertModuleAfter(wxCommandEvent& event);
    void OnInsertModuleLast(wxCommandEvent& event);
    void OnDeleteModule(wxCommandEvent& event);
    void OnDeleteAllModules(wxCommandEvent& event);
    void OnResetPreset(wxCommandEvent& event);
    void OnLoadPreset(wxCommandEvent& event);
    void OnSavePreset(wxCommandEvent& event);
    void OnForceMono(wxCommandEvent& event);
    void OnForceStereo(wxCommandEvent& event);
    void OnTweak(wxCommandEvent& event);
    void OnTweakMenu(wxCommandEvent& event);
    void OnEnable(wxCommandEvent& event);
    void OnToggleMonoStereo(wxCommandEvent& event);
    void OnMidiLearnControl(wxCommandEvent& event);
    void OnMidiClearControl(wxCommandEvent& event);
    void OnAsyncReflectPresetOnGUI(wxCommandEvent& event);
    void OnAsyncEnableDisableControls(wxCommandEvent& event);
    void OnDebugToggleButton(wxCommandEvent& event) { OnDebugToggle(event); }

    // The face menu as the skin defines it, with items checked and enabled for
    // this module; null when the skin has no such menu. Owned by the caller.
    wxMenu* buildFaceMenu();
    bool isSplitterPanel();

    qwxGenericGUI* m_pMainGUI;
    qwxBitmap* m_pBackgroundBitmap = nullptr;
    qwxBitmap* m_pBorrowedFace = nullptr;
    qwxBitmap* m_pMoveHereBitmap = nullptr;
    qwxBitmap* m_pDeleteBitmap = nullptr;
    bool m_bDeleteOnDrop = false;
    Vw_miscCoreAccess* m_pModule;
    Vw_miscNativeAccess* m_pEngine;
    int m_iPosX, m_iPosY;
    qwxPushButton* m_pDebugToggleButton = nullptr;
    qwxFilmStripControl* m_pTweakAdjustKnob = nullptr;
    bool m_bSetUp = false;
    bool m_bDragging = false;
    int m_iDragStartY = 0;
    int m_iLastStripTop = 0, m_iLastStripBottom = 0;
    qwxModulePanel* m_pDropTarget = nullptr;
    qwxPushButton* m_pNormalizeButton = nullptr;
    qwxPushButton* m_pLoadButton = nullptr;
    qwxPushButton* m_pSaveButton = nullptr;
    qwxPushButton* m_pMonoStereoButton = nullptr;
    qwxPushButton* m_pTweakButton = nullptr;
    qwxPushButton* m_pEnableButton = nullptr;
    qwxBitmap* m_pEditorSnapshot = nullptr;
    qwxBitmap* m_pDragCanvas = nullptr;
    int m_iLastParamId = -1;

private:
    void endDrag();
    void freeDragPictures();
    qwxDragOverlay* m_pOverlay = nullptr;

    wxDECLARE_EVENT_TABLE();
};

// A panel without a face of its own (the skin's empty panel) for a module that
// has no dedicated panel, with the small buttons of the mask.
class qwxPlainModulePanel : public qwxModulePanel {
public:
    qwxPlainModulePanel(qwxGenericGUI* editor, Vw_miscCoreAccess* module, Vw_miscNativeAccess* engine,
                        const wxPoint& position, int buttonsMask)
        : qwxModulePanel(editor, module, engine, position), m_iButtonsMask(buttonsMask) {}
    int OnGetButtonsMask() override { return m_iButtonsMask; }
    // The empty panel with a drawn face naming the module.
    bool OnCreateEmptyPanelAndControls() override;

private:
    int m_iButtonsMask;
};

// Registers, once, the layout handlers an editor loads its skin with: the
// skinned controls, menus (the face menu) and wxPanelXmlHandler2 in place of
// the toolkit's panel handler.
void qwxRegisterEditorXmlHandlers();

// Every "wxPanel" element of the skin: a module panel takes its position from
// its constructor, any other panel from the layout.
class wxPanelXmlHandler2 : public wxXmlResourceHandler {
public:
    wxPanelXmlHandler2();
    wxObject* DoCreateResource() override;
    bool CanHandle(wxXmlNode* node) override;
};
