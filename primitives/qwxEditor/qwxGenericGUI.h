// The editor panel: the rack of the chain header, one panel per module and the
// empty slots, scrolled by a bar and the wheel; the receiver of the chain edits
// that panels post; the skinned message box and the stack of modal windows.
// While an editor lives it is the engine's editor: its hooks are installed at
// construction and removed by the destructor of the last editor.
#pragma once

#include <atomic>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <wx/dialog.h>
#include <wx/dnd.h>
#include <wx/panel.h>
#include <wx/scrolbar.h>
#include <wx/thread.h>

#include "qwxAudioPlugin/qwxEngineTypes.h"

class qwxBitmap;
class qwxModulePanel;
class Vw_miscCoreAccess;
class Vw_miscNativeAccess;

class qwxGenericGUI : public wxPanel {
public:
    qwxGenericGUI(Vw_miscNativeAccess* engine, wxWindow* parent);
    ~qwxGenericGUI() override;

    virtual bool OnCreatePanel() = 0;
    virtual void OnRefreshGUI() = 0;
    virtual bool OnUnhandledDroppedFile(wxString& path);
    virtual qwxModulePanel* createHeaderPanel(wxPoint& position);
    // The panel of a splitter (1 path A, 2 path B) or merge (3) module. Until the
    // product supplies its own, a plain panel without face.
    virtual qwxModulePanel* OnCreateSplitterPanel(int kind, Vw_miscCoreAccess* module, const wxPoint& position);

    bool createPanel();
    // Destroys the header, the module panels and the slots now: a product
    // editor calls it before it frees the two empty-slot images they point at.
    void destroyRack();
    void refreshModuleConfiguration(bool synchronous);
    void updateScrollPosition(int position, bool setScrollBar, bool movePanels);
    void FreezeGUI();
    void ThawGUI();
    void enableModulePanels(bool enable);
    void storeModalWindowOnStack(wxWindow* window);
    void removeModalWindowOnStack(wxWindow* window);
    int qwxMessage(int flags, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void SayCPU(float) {}
    bool OnOneDroppedFile(wxString& path);
    // Draws the rack as it stands (faces and each control's picture) into a
    // bitmap of the editor's size: drag pictures and screenshots.
    void composeRack(qwxBitmap& target);
    // The rack panels in order: header, module panels, empty slots.
    std::vector<qwxModulePanel*> rackPanels();
    bool isFrozen() const { return m_bFrozen.load(); }
    int visibleHeight();

    void OnDeleteModuleByModuleCore(wxCommandEvent& event);
    void OnReplaceModuleByModuleCoreWithId(wxCommandEvent& event);
    void OnInsertModuleAfterByModuleCoreWithId(wxCommandEvent& event);
    void OnInsertModuleBeforeByModuleCoreWithId(wxCommandEvent& event);
    void OnAsyncRefreshModules(wxCommandEvent& event);
    void OnLoadDefaultCabinet(wxCommandEvent& event);
    void OnVisualControlEraseBackground(wxEraseEvent&) {}
    void OnMouseWheel(wxMouseEvent& event);

    Vw_miscNativeAccess* m_pEngine;
    wxWindow* m_pParentWindow;
    qwxBitmap* m_pEmptyAboveBitmap = nullptr;
    qwxBitmap* m_pEmptyBelowBitmap = nullptr;
    qwxModulePanel* m_pHeaderPanel = nullptr;
    qwxModulePanel* m_pEmptyPanels[16] = {};
    // Set by posted rebuilds, which the engine may ask for from any thread.
    std::atomic<bool> m_bFrozen{false};
    wxScrollBar* m_pScrollBar = nullptr;
    int m_iScrollPosition = 0;
    int m_iTotalHeight = 0;
    bool m_bFilmStripButtons = false;
    wxCriticalSection m_csModalStack;
    std::vector<wxWindow*> m_vModalStack;

private:
    void addInsertButton(qwxModulePanel* slot);
    wxDECLARE_EVENT_TABLE();
};

class qwxFileDropTarget : public wxFileDropTarget {
public:
    explicit qwxFileDropTarget(qwxGenericGUI* gui) : m_pGUI(gui) {}
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

private:
    qwxGenericGUI* m_pGUI;
};

// Keeps a window on the editor's modal stack from set() to its own end.
class autoModalWindow {
public:
    autoModalWindow() = default;
    ~autoModalWindow();
    autoModalWindow(const autoModalWindow&) = delete;
    autoModalWindow& operator=(const autoModalWindow&) = delete;
    void set(wxWindow* window, qwxGenericGUI* gui);

    wxWindow* m_pWindow = nullptr;
    qwxGenericGUI* m_pGUI = nullptr;
};

// The skinned message box: one composed face with icon, text and frame, and
// text controls as buttons; ends with the code of the pressed button.
class qwxMessageDialog : public wxDialog {
public:
    qwxMessageDialog(qwxGenericGUI* gui, int flags, wxString message);
    ~qwxMessageDialog() override;
    static void DrawMultiLineText(wxDC* dc, const wxString& text, int x, int y, int lineStep);
    // The text with every line wider than width (at the DC's font) broken at its
    // last space that fits, or between characters where a word alone is wider.
    static wxString FitLines(wxDC& dc, const wxString& text, int width);
    // Widest text line the box shows, in pixels on screen: a long path or a cut
    // report of 1021 characters still makes a box that fits the screen.
    enum { kMaxTextWidth = 560 };

    void OnPaint(wxPaintEvent& event);
    void OnLDown(wxMouseEvent&) {}
    // The box places its buttons itself: the toolkit would stretch a lone button
    // over the whole box.
    void OnSize(wxSizeEvent&) {}
    void OnButtonOk(wxCommandEvent&) { EndModal(4); }
    void OnButtonCancel(wxCommandEvent&) { EndModal(16); }
    void OnButtonYes(wxCommandEvent&) { EndModal(2); }
    void OnButtonNo(wxCommandEvent&) { EndModal(8); }

    qwxGenericGUI* m_pGUI;
    int m_iFlags;
    wxString m_sMessage;
    boost::shared_ptr<qwxBitmap> m_pFace;
    qwxBitmap* m_pFaceRaw = nullptr;
    autoModalWindow m_modalWindow;

private:
    wxDECLARE_EVENT_TABLE();
};

// How a message box is run: the toolkit's modal loop unless a test replaces it
// (with the dialog built, on the stack, and destroyed afterwards as usual).
using qwxMessageDialogShower = int (*)(qwxMessageDialog& dialog);
qwxMessageDialogShower qwxSetMessageDialogShower(qwxMessageDialogShower shower);
