// Layout-resource handlers of the skinned controls: each builds its class from a
// layout element, applying the class's parameters in its own fixed order.
// qwxRegisterControlXmlHandlers adds one instance of each to the layout system
// once per process; it adds no stock handler (the editor adds its own panel
// handler beside them).
#pragma once

#include <wx/xrc/xmlres.h>

class qwxControl;
class qwxPushButton;

// Common frame: standard window styles plus the 2.6 style names that no longer
// exist (parsed and ignored), number reading as the skins expect it.
class qwxControlXmlHandlerBase : public wxXmlResourceHandler {
public:
    explicit qwxControlXmlHandlerBase(const char* className);
    bool CanHandle(wxXmlNode* node) override;

protected:
    // Creates the window of a control made by the handler or given for two-step
    // creation, with the layout's style plus extraStyle.
    void createWindow(wxControl* control, long extraStyle = 0);
    // A number as atof reads it, independent of the locale: text that does not
    // start with a number gives 0.
    float number(const wxString& param);
    // A parameter's text with the layout format's backslash escapes. Unlike the
    // toolkit's GetText it leaves "_" alone: skin paths, resource names and
    // formats are full of them. Labels and tips are translated.
    wxString text(const wxString& param, bool translate);
    // The knob's parameters fLog .. fValue (the value through setInitialValue or setValue).
    void applyRange(qwxControl* control, bool valueIsDefault);
    // The frame's end: the standard window parameters, then the notebook colour.
    void finish(qwxControl* control);
    static float movementWeight(float w);
    // Range, strip, decoration, type, tip and MIDI parameters the two film-strip
    // knobs share, in their order.
    template <class Strip>
    void applyFilmStrip(Strip* control);
    // The push button's frame and parameters (the perspective button adds "ShapeID").
    wxObject* buildButton(qwxPushButton* control);

private:
    const char* m_className;
};

#define QWX_DECLARE_XML_HANDLER(Name, ClassName)                 \
    class Name : public qwxControlXmlHandlerBase {               \
    public:                                                      \
        Name() : qwxControlXmlHandlerBase(ClassName) {}          \
        wxObject* DoCreateResource() override;                   \
                                                                 \
    private:                                                     \
        wxDECLARE_DYNAMIC_CLASS(Name);                           \
    };

QWX_DECLARE_XML_HANDLER(qwxKnobXmlHandler, "qwxKnob")
QWX_DECLARE_XML_HANDLER(qwxSliderXmlHandler, "qwxSlider")
QWX_DECLARE_XML_HANDLER(qwxPushButtonXmlHandler, "qwxPushButton")
QWX_DECLARE_XML_HANDLER(qwxPerspectiveButtonXmlHandler, "qwxPerspectiveButton")
QWX_DECLARE_XML_HANDLER(qwxSimpleProgressXmlHandler, "qwxSimpleProgress")
QWX_DECLARE_XML_HANDLER(qwxStaticBitmapXmlHandler, "qwxStaticBitmap")
QWX_DECLARE_XML_HANDLER(qwxStaticTextXmlHandler, "qwxStaticText")
QWX_DECLARE_XML_HANDLER(qwxTextDisplayXmlHandler, "qwxTextDisplay")
QWX_DECLARE_XML_HANDLER(qwxFilmStripControlXmlHandler, "qwxFilmStripControl")
QWX_DECLARE_XML_HANDLER(qwxFilmStripControl2XmlHandler, "qwxFilmStripControl2")
QWX_DECLARE_XML_HANDLER(qwxDropDownXmlHandler, "qwxDropDown")
// The plot's handler lives with the plot (primitives/plot).
QWX_DECLARE_XML_HANDLER(qwxGraphXmlHandler, "qwxGraph")

// Adds one instance of each handler above; later calls do nothing. GUI thread.
void qwxRegisterControlXmlHandlers();
