// The base of every skinned control: one value model (limits, reversal, integer
// steps, taper, bound variables), the mouse state machine that drives the
// overridable hooks, the gesture callbacks, the MIDI-learn menu, the composed face
// drawn from offscreen bitmaps in the paint handler, and the shared value tip.
//
// Subclasses override hooks (On...Control, OnLoadBitmaps, OnDoComposeBitmap, ...),
// never the event handlers. GUI thread only; setValue from another thread stores
// the value and posts the redraw.
#pragma once

#include <boost/shared_ptr.hpp>
#include <wx/control.h>
#include <wx/timer.h>

#include "qwxBitmap/qwxBitmap.h"

class float32le;
class qwxControlCallback;
class qwxTipWindow;

// Taper between a travel position p (0..1) and a value coefficient; k < 0 (and
// k == 0, the formula's limit) is linear. Neither direction clamps.
float qwxTaperCoeff(float k, float p);
float qwxTaperPosition(float k, float c);

// A float truncated toward zero, held to the int range (event positions, bound ints).
int qwxTruncToInt(float v);

// The font set's index range; indices derived from sizes are held to it.
int qwxClampFontIndex(int index);

class qwxControl : public wxControl {
public:
    qwxControl();
    qwxControl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = 0,
               const wxValidator& validator = wxDefaultValidator,
               const wxString& name = "qwxControl");
    ~qwxControl() override;

    void reset();

    // --- value model ---
    void setMin(float v);
    void setMax(float v);
    void setValue(float v);
    float getValue();
    float getValueCoeff();
    float getValueCoeff(float v);
    float getValueFromCoeff(float c);
    float getUpperBound() const { return m_bIntegerLocked ? m_fMax + 1.0f : m_fMax; }
    void setInitialValue(float v);
    void setInitialValue(float v, float d);
    virtual bool OnResetToDefaultValue();
    void setAutoVariable(float32le* field);
    bool Enable(bool enable = true) override;

    // --- skin, images, texts ---
    void setType(int type);
    void setBitmapPath(const wxString& path);
    void loadBitmaps();
    void setHSLModifiers(const wxString& text);
    void setHSLModifiers(float hue, float saturation, float lightness);
    void setToolTip(const wxString& text, bool show);
    void setValuePrintf(const wxString& format) { m_sValuePrintf = format; }
    void setUnit(const wxString& unit) { m_sUnit = unit; }
    void refreshControl(bool now);
    // The value text under a knob or slider: m_sValuePrintf with the value and the unit.
    wxString formatValueText(double value) const;

    // Composes the face when it is stale (the paint handler's steps without a DC);
    // answers whether a valid face exists afterwards.
    bool composeFace();
    boost::shared_ptr<qwxBitmap> getFace() const { return m_pBitmap; }

    // --- drawing helpers for subclasses ---
    bool drawLayeredBitmaps(qwxBitmap* background, qwxBitmap* a, qwxBitmap* b, int x, int y, int w,
                            int h, float d, float e);
    bool drawLayeredBitmaps(boost::shared_ptr<qwxBitmap> background, boost::shared_ptr<qwxBitmap> a,
                            boost::shared_ptr<qwxBitmap> b, int x, int y, int w, int h, float d,
                            float e);
    float getRadianFromCoeff(float c);
    void composeBackgroundChar();
    void applyTransferChar();
    virtual void solidifyBackgroundColor();
    // Draws the face on the paint DC with a dotted frame whose dots invert the
    // face's own pixels (an inverting DC function is unreliable on GTK3).
    void blitWithDottedFrame(wxDC& dc);
    // True when the pointer lies on the face (hover frames).
    bool isPointerOverFace();

    // --- value tip ---
    void splashTip();
    void removeTip(bool unused = false);
    // The tip text for a value: the tip format applied safely.
    wxString tipText(double value) const;
    static void DrawMultiLineText(wxDC& dc, const wxString& text, int x, int y, int lineHeight);

    // --- mouse helpers ---
    void simulateButtonUp(int milliseconds);
    void letParentProcessMouseEvent(wxMouseEvent& event);

    static qwxControl* whichControlInvokedMidiLearnMenu();
    static void weInvokedMidiLearnMenu(qwxControl* control);
    static bool qwxIsCtrlDown() { return false; }

    // --- hooks (slot order) ---
    virtual void OnSetParentWindowBitmap() {}
    virtual void OnAfterBlit(wxDC&) {}
    virtual void OnLostFocusControl(wxFocusEvent&) {}
    virtual void OnLDownControl(wxMouseEvent&) {}
    virtual void OnRDownControl(wxMouseEvent&) {}
    virtual void OnLUpControl(wxMouseEvent&) {}
    virtual void OnMouseMoveControl(wxMouseEvent&) {}
    virtual void OnDoubleClickControl(wxMouseEvent&) {}
    virtual void OnMouseLeaveControl(wxMouseEvent&) {}
    virtual bool OnScrollWheelControl(wxMouseEvent&) { return false; }
    virtual bool OnSubclassHandlesMouseClicks() { return false; }
    virtual void OnApplyHSLOnBitmaps() {}
    virtual bool OnLoadBitmaps() { return false; }
    virtual bool OnUnloadBitmaps() { return true; }
    virtual bool OnDoComposeBitmapBackground();
    virtual bool OnDoComposeBitmap() { return true; }
    virtual void OnFireDefaultEvent() {}

    // --- state (the module panel and tweak pages set some of it directly) ---
    wxString m_sBitmapPath;
    qwxFontBunch* m_pFontBunch = nullptr;
    qwxControlCallback* m_pControlCallback = nullptr;
    int m_iWidth = 0, m_iHeight = 0;
    float m_fOpacity = 1.0f;
    bool m_bRecompose = true;
    boost::shared_ptr<qwxBitmap> m_pBitmap;
    boost::shared_ptr<qwxBitmap> m_pCharBitmap;
    qwxBitmap** m_ppParentBitmap = nullptr;
    wxString m_sUnit;
    wxString m_sValuePrintf;
    float* m_pfBoundValue = nullptr;
    int* m_piBoundValue = nullptr;
    float32le* m_pAutoVariable = nullptr;
    float m_fPositionPercent = 50.0f;
    bool m_bUseBackgroundChar = false;
    float m_fCharLow = 0.0f, m_fCharHigh = 0.5f;
    float m_fDefault = 1e20f;
    float m_fMin = 0.0f;
    float m_fMax = 1.0f;
    float m_fValue = 0.0f;
    int m_iType = -1;
    float m_fLog = -1.0f;
    bool m_bReversed = false;
    bool m_bMaxSet = false, m_bMinSet = false;
    bool m_bIntegerLocked = false;
    wxTimer* m_pButtonUpTimer = nullptr;
    int m_iPrevMouseX = 0, m_iPrevMouseY = 0;
    int m_iMouseX = 0, m_iMouseY = 0;
    bool m_bLeftDown = false;
    bool m_bMoved = true;
    int m_iButtonUpDelayMs = 500;
    bool m_bCaptureMouse = true;
    float m_fHue = 0.0f, m_fSaturation = 0.0f, m_fLightness = 0.0f;
    bool m_bBitmapsLoaded = false;
    wxString m_sToolTip;
    bool m_bMidiAwareGlobally = false;
    bool m_bMidiAware = false;
    float m_fMovementWeight = 0.0f;

    // The mouse paths, public so that code (a button's press, tests) can run them.
    void OnLDown(wxMouseEvent& event);
    void OnLUp(wxMouseEvent& event);

protected:
    wxSize DoGetBestSize() const override;
    bool hasDefault() const { return m_fDefault <= 1e18f; }
    // The parent's client width, or 0 when there is no parent.
    int parentWidth() const;
    // A parent image that can be read (the module panel's background).
    qwxBitmap* parentImage() const;

private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}
    void OnEnterWindow(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);
    void OnDoubleClick(wxMouseEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnTimerLButUp(wxTimerEvent& event);
    void OnRDown(wxMouseEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnSizeEvent(wxSizeEvent& event);
    void OnMoveEvent(wxMoveEvent& event);
    void afterValueChange();
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void updatePositionPercent();

    bool m_bSizeReported = false;

    wxDECLARE_DYNAMIC_CLASS(qwxControl);
    wxDECLARE_EVENT_TABLE();
};

// The control whose MIDI menu was opened last.
extern qwxControl* gs_InvokingQwxControl;
