// The two windows through which a plug-in shows the engine's editor in a host
// window on X11. qwxMacTlwHook (standard style) puts a borderless toolkit
// window inside the host's window: reparented into it, announced by XEmbed
// info, sized to the editor. qwxMacTLW (overlay style) is a borderless
// toolkit frame laid over the host window's position on screen, transient for
// the host's top-level window, following it on idle ticks when movement is
// emulated. Neither ever destroys or resizes the host's window; both are closed
// only through closeQwxTlwHook and closeQwxTlw. Both live on the host's GUI
// thread and pump the toolkit every 100 ms from their idle timer.
#pragma once

#include <wx/frame.h>
#include <wx/timer.h>

enum { QWX_IDLE_TIMER_ID = 678, QWX_IDLE_TIMER_MS = 100 };

class qwxMacTlwHook : public wxFrame {
public:
    qwxMacTlwHook() {}
    // hostWindow: the X11 window id the host passed.
    qwxMacTlwHook(unsigned long hostWindow, const wxSize& size, bool stayOnTop, bool passCloseEvent);
    ~qwxMacTlwHook() override;

    bool Create(unsigned long hostWindow, const wxSize& size, bool stayOnTop, bool passCloseEvent);
    // Our own X11 window; 0 before creation.
    unsigned long getNativeWindow() const;
    unsigned long getHostWindow() const { return m_hostWindow; }

    void OnTimerIdle(wxTimerEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnSetFocus(wxFocusEvent&) {}
    void OnKillFocus(wxFocusEvent&) {}

    unsigned long m_hostWindow = 0;
    bool m_bPassCloseEvent = false;
    bool m_bClosing = false;
    bool m_bEmbedded = false;  // inside the host's window; false when that window was not there
    bool m_bHostGone = false;  // the host destroyed its window, ours with it
    unsigned long m_ownWindow = 0;  // our X11 window, watched for its destruction
    void* m_pWatched = nullptr;     // the toolkit's window for it, while watched
    wxTimer* m_pIdleTimer = nullptr;

    wxDECLARE_EVENT_TABLE();
};

void closeQwxTlwHook(qwxMacTlwHook* window);

class qwxMacTLW : public wxFrame {
public:
    qwxMacTLW() {}
    qwxMacTLW(unsigned long hostWindow, const wxSize& size, bool stayOnTop, bool setGroupParent, bool emulateMovement,
              float offsetX, float offsetY);
    ~qwxMacTLW() override;

    bool Create(unsigned long hostWindow, const wxSize& size, bool stayOnTop, bool setGroupParent,
                bool emulateMovement, float offsetX, float offsetY);
    // Back over the host window when movement is emulated.
    bool moveToParentPosition();
    unsigned long getNativeWindow() const;
    void showOverHost();

    void OnTimerIdle(wxTimerEvent& event);
    void OnSetFocus(wxFocusEvent&) {}
    void OnKillFocus(wxFocusEvent&) {}

    unsigned long m_parentWindow = 0;
    bool m_bSetGroupParent = false;
    bool m_bEmulateMovement = false;
    float m_offsetX = 0, m_offsetY = 0;
    wxSize m_size;
    bool m_bClosing = false;
    bool m_bHostVisible = false;
    wxTimer* m_pIdleTimer = nullptr;

    wxDECLARE_EVENT_TABLE();
};

void closeQwxTlw(qwxMacTLW* window);

// Stands in for the product editor until the engine builds one: a panel of
// the editor's size, so the window's life can run and be seen.
wxWindow* qwxMakeEditorPlaceholder(wxWindow* parent, const wxSize& size);
