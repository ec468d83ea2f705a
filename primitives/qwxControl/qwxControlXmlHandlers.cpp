/*
 * Builds the skinned controls from XRC layout nodes. For a node whose class it accepts, a handler
 * takes the supplied instance or makes a new object, creates its window, copies the parameters
 * that are present into setters and fields, and lets SetupWindow apply the standard window
 * properties. An absent parameter leaves what the control's constructor chose. The base class
 * holds the shared steps: parsing numbers and texts, ranges, buttons and film strips.
 * qwxRegisterControlXmlHandlers has to run before a layout that uses these classes is loaded.
 */
#include "qwxControl/qwxControlXmlHandlers.h"

#include <algorithm>

#include <wx/xml/xml.h>

#include "qwxControl/qwxDropDown.h"
#include "qwxControl/qwxFilmStripControl.h"
#include "qwxControl/qwxKnob.h"
#include "qwxControl/qwxPushButton.h"
#include "qwxControl/qwxSafeFormat.h"
#include "qwxControl/qwxSimpleProgress.h"
#include "qwxControl/qwxSlider.h"
#include "qwxControl/qwxStaticControls.h"
#include "qwxControl/qwxTextDisplay.h"
#include "qwxMessage/qwxLog.h"

namespace {
// Style names of the 2.6 series that 3.2 no longer defines.
const char* const kObsoleteStyles[] = {"wxNO_3D", "wxDOUBLE_BORDER", "wxCLIP_SIBLINGS",
                                       "wxNO_FULL_REPAINT_ON_RESIZE", "wxTHICK_FRAME",
                                       "wxRESIZE_BOX", "wxTINY_CAPTION_HORIZ",
                                       "wxTINY_CAPTION_VERT"};
}  // namespace

qwxControlXmlHandlerBase::qwxControlXmlHandlerBase(const char* className) : m_className(className) {
    AddWindowStyles();
    // Registering the old names with value 0 lets layouts that still carry them parse without an
    // unknown-style error, while adding no bits to the window style.
    for (const char* name : kObsoleteStyles) AddStyle(name, 0);
}

// The match is exact and case-sensitive, so a node naming a derived class needs a handler of its
// own. A null node is refused.
bool qwxControlXmlHandlerBase::CanHandle(wxXmlNode* node) {
    return node && node->GetAttribute("class", "") == m_className;
}

// Second half of two-step construction: instanceFor supplies an object without a window, and this
// gives it one under the XRC parent, so it comes before the setters and SetupWindow. Each control
// is handed the same window name, so look controls up by XRC id, not by name.
void qwxControlXmlHandlerBase::createWindow(wxControl* control, long extraStyle) {
    control->Create(m_parentAsWindow, GetID(), GetPosition(), GetSize(),
                    GetStyle("style", 0) | extraStyle,
                    wxDefaultValidator, "control");
}

float qwxControlXmlHandlerBase::number(const wxString& param) {
    // Zero is the result whenever the scan stores nothing.
    float v = 0.0f;
    qwxScanFloats(GetParamValue(param), &v, 1);
    return v;
}

// Resolves backslash escapes, then optionally translates. The two characters \n become a line
// feed, while an unknown pair such as \q keeps its backslash. Bitmap paths pass through here too,
// so a backslash in one must be doubled: img\\new.png gives img\new.png, but a single backslash
// before the n would turn into a line feed.
wxString qwxControlXmlHandlerBase::text(const wxString& param, bool translate) {
    const wxString raw = GetParamValue(param);
    wxString out;
    for (wxString::const_iterator it = raw.begin(); it != raw.end(); ++it) {
        // A backslash at the very end has no partner and is copied as it stands; testing for it
        // here keeps the increment below from reaching end().
        if (*it != '\\' || it + 1 == raw.end()) {
            out << *it;
            continue;
        }
        ++it;
        switch (wxChar(*it)) {
            case 'n': out << '\n'; break;
            case 'r': out << '\r'; break;
            case 't': out << '\t'; break;
            case '\\': out << '\\'; break;
            default: out << '\\' << *it;
        }
    }
    // Lookup happens after unescaping, so catalogue keys hold real line feeds and tabs. Empty text
    // skips it because gettext catalogues keep their header under the empty key.
    return translate && !out.empty() ? wxString(wxGetTranslation(out)) : out;
}

// Scales the layout's weight by 1.2 and holds it to 0..1.05: 0.5 gives 0.6, 0.875 just reaches
// 1.05, 1 would be 1.2 and is cut to 1.05, and -0.5 gives 0.
float qwxControlXmlHandlerBase::movementWeight(float w) {
    // A negative weight would make the inertia swing; none is the nearest sense.
    return std::max(0.0f, std::min(1.05f, 1.2f * w));
}

// Taper and limits go in before the value, so the value setter already sees the layout's range.
// With valueIsDefault, fValue goes through setInitialValue instead of setValue; knobs and film
// strips ask for that, progress bars do not.
void qwxControlXmlHandlerBase::applyRange(qwxControl* c, bool valueIsDefault) {
    if (HasParam("fLog")) c->m_fLog = number("fLog");
    if (HasParam("fMin")) c->setMin(number("fMin"));
    if (HasParam("fMax")) c->setMax(number("fMax"));
    if (HasParam("fValue")) {
        if (valueIsDefault)
            c->setInitialValue(number("fValue"));
        else
            c->setValue(number("fValue"));
    }
}

// Solidifying comes last so that it runs with the colours SetupWindow has read from the layout
// already in place.
void qwxControlXmlHandlerBase::finish(qwxControl* c) {
    SetupWindow(c);
    c->solidifyBackgroundColor();
}

// The cast yields null both for no instance and for one of another class; either way a fresh T is
// made and the caller's object stays unused.
template <typename T>
static T* instanceFor(wxObject* given) {
    T* c = dynamic_cast<T*>(given);
    return c ? c : new T;
}

wxObject* qwxKnobXmlHandler::DoCreateResource() {
    qwxKnob* c = instanceFor<qwxKnob>(m_instance);
    createWindow(c);
    applyRange(c, true);
    if (HasParam("BITMAP_PATH")) c->setBitmapPath(text("BITMAP_PATH", false));
    if (HasParam("Type")) c->setType(int(GetLong("Type", 0)));
    if (HasParam("ValuePrintf")) c->setValuePrintf(text("ValuePrintf", false));
    if (HasParam("Unit")) c->setUnit(text("Unit", false));
    // Set after the range, and getUpperBound depends on it: with fMax 10 the bound is 10 while
    // unlocked and 11 once locked.
    if (HasParam("INTEGER_LOCKED")) c->m_bIntegerLocked = GetBool("INTEGER_LOCKED", false);
    if (HasParam("HSL_MODIFIERS")) c->setHSLModifiers(text("HSL_MODIFIERS", false));
    if (HasParam("qwxToolTip")) c->setToolTip(text("qwxToolTip", true), false);
    if (HasParam("midiAware")) c->m_bMidiAware = GetBool("midiAware", false);
    if (HasParam("MOVEMENT_WEIGHT")) c->m_fMovementWeight = movementWeight(number("MOVEMENT_WEIGHT"));
    finish(c);
    return c;
}

// Spells the range out instead of calling applyRange, because the orientation is set between taper
// and limits. The value goes through setValue, not setInitialValue.
wxObject* qwxSliderXmlHandler::DoCreateResource() {
    qwxSlider* c = instanceFor<qwxSlider>(m_instance);
    createWindow(c);
    if (HasParam("midiAware")) c->m_bMidiAware = GetBool("midiAware", false);
    if (HasParam("fLog")) c->m_fLog = number("fLog");
    if (HasParam("IsVertical")) c->setVertical(GetBool("IsVertical", false));
    if (HasParam("fMin")) c->setMin(number("fMin"));
    if (HasParam("fMax")) c->setMax(number("fMax"));
    if (HasParam("fValue")) c->setValue(number("fValue"));
    if (HasParam("BITMAP_PATH")) c->setBitmapPath(text("BITMAP_PATH", false));
    if (HasParam("Type")) c->setType(int(GetLong("Type", 0)));
    if (HasParam("Label")) c->setLabel(text("Label", true));
    if (HasParam("ValuePrintf")) c->setValuePrintf(text("ValuePrintf", false));
    finish(c);
    return c;
}

// Shared by both button handlers; the caller's instanceFor has already fixed the concrete class,
// so only extras of the derived button need a type test.
wxObject* qwxControlXmlHandlerBase::buildButton(qwxPushButton* c) {
    createWindow(c);
    if (HasParam("BITMAP_PATH")) c->setBitmapPath(text("BITMAP_PATH", false));
    if (HasParam("Type")) c->setType(int(GetLong("Type", 0)));
    if (HasParam("HSL_MODIFIERS")) c->setHSLModifiers(text("HSL_MODIFIERS", false));
    if (HasParam("Group")) c->m_iGroup = int(GetLong("Group", 0));
    if (HasParam("qwxToolTip")) c->setToolTip(text("qwxToolTip", true), false);
    if (HasParam("STICKY")) c->m_bSticky = GetBool("STICKY", false);
    if (HasParam("HOVERING_SQUARE")) c->m_bHoveringSquare = GetBool("HOVERING_SQUARE", false);
    if (HasParam("midiAware")) c->m_bMidiAware = GetBool("midiAware", false);
    // Null for a plain push button, whose ShapeID is therefore ignored.
    if (auto* p = dynamic_cast<qwxPerspectiveButton*>(c))  // a checked cast: UBSan flags the toolkit macro's downcast
        if (HasParam("ShapeID")) p->m_iShapeID = int(GetLong("ShapeID", 0));
    finish(c);
    return c;
}

wxObject* qwxPushButtonXmlHandler::DoCreateResource() {
    return buildButton(instanceFor<qwxPushButton>(m_instance));
}

wxObject* qwxPerspectiveButtonXmlHandler::DoCreateResource() {
    return buildButton(instanceFor<qwxPerspectiveButton>(m_instance));
}

wxObject* qwxSimpleProgressXmlHandler::DoCreateResource() {
    qwxSimpleProgress* c = instanceFor<qwxSimpleProgress>(m_instance);
    createWindow(c);
    applyRange(c, false);
    if (HasParam("BITMAP_PATH")) c->setBitmapPath(text("BITMAP_PATH", false));
    if (HasParam("Type")) c->setType(int(GetLong("Type", 0)));
    if (HasParam("qwxToolTip")) c->setToolTip(text("qwxToolTip", true), false);
    finish(c);
    return c;
}

wxObject* qwxStaticBitmapXmlHandler::DoCreateResource() {
    qwxStaticBitmap* c = instanceFor<qwxStaticBitmap>(m_instance);
    createWindow(c);
    if (HasParam("qwxToolTip")) c->setToolTip(text("qwxToolTip", true), false);
    if (HasParam("BitmapFile")) c->setBitmapFile(text("BitmapFile", false));
    if (HasParam("HSL_MODIFIERS")) c->setHSLModifiers(text("HSL_MODIFIERS", false));
    // Calls SetupWindow directly rather than finish, so the background is not solidified here.
    SetupWindow(c);
    return c;
}

wxObject* qwxStaticTextXmlHandler::DoCreateResource() {
    qwxStaticText* c = instanceFor<qwxStaticText>(m_instance);
    createWindow(c);
    if (HasParam("SETLABEL")) c->setLabel(text("SETLABEL", true));
    // Left untranslated, unlike the label, so the id is the same in every language.
    if (HasParam("setAdditionalID")) c->setAdditionalID(text("setAdditionalID", false));
    if (HasParam("SetAdditionalID_int")) c->setAdditionalID_int(int(GetLong("SetAdditionalID_int", 0)));
    if (HasParam("qwxToolTip")) c->setToolTip(text("qwxToolTip", true), false);
    finish(c);
    return c;
}

wxObject* qwxTextDisplayXmlHandler::DoCreateResource() {
    qwxTextDisplay* c = instanceFor<qwxTextDisplay>(m_instance);
    createWindow(c);
    if (HasParam("BITMAP_PATH")) c->setBitmapPath(text("BITMAP_PATH", false));
    // Parameter names are case-sensitive: this class reads TYPE where the others read Type.
    if (HasParam("TYPE")) c->setType(int(GetLong("TYPE", 0)));
    if (HasParam("ROWS")) c->setRowCount(int(GetLong("ROWS", 0)));
    SetupWindow(c);
    return c;
}

// A template, so both strip classes share it by member name alone; a further strip type must offer
// the same fields and setters.
template <class Strip>
void qwxControlXmlHandlerBase::applyFilmStrip(Strip* c) {
    applyRange(c, true);
    if (HasParam("BITMAP_PATH")) c->setBitmapPath(text("BITMAP_PATH", false));
    if (HasParam("AlternativeDecorationType"))
        c->m_iAlternativeDecorationType = int(GetLong("AlternativeDecorationType", 0));
    if (HasParam("ColorDepthEffect")) c->setColorDepthEffect(number("ColorDepthEffect"));
    if (HasParam("Type")) c->setType(int(GetLong("Type", 0)));
    if (HasParam("INTEGER_LOCKED")) c->m_bIntegerLocked = GetBool("INTEGER_LOCKED", false);
    if (HasParam("HSL_MODIFIERS")) c->setHSLModifiers(text("HSL_MODIFIERS", false));
    if (HasParam("qwxToolTip")) c->setToolTip(text("qwxToolTip", true), false);
    if (HasParam("midiAware")) c->m_bMidiAware = GetBool("midiAware", false);
}

wxObject* qwxFilmStripControlXmlHandler::DoCreateResource() {
    qwxFilmStripControl* c = instanceFor<qwxFilmStripControl>(m_instance);
    createWindow(c);
    applyFilmStrip(c);
    if (HasParam("Label")) c->setLabelText(text("Label", true));
    if (HasParam("LabelSize")) c->m_iLabelSize = int(GetLong("LabelSize", 0));
    // The layout states the opposite of the field: LabelAtTop 1 stores false, 0 stores true.
    if (HasParam("LabelAtTop")) c->m_bLabelAtBottom = !GetBool("LabelAtTop", false);
    if (HasParam("MOVEMENT_WEIGHT")) c->m_fMovementWeight = movementWeight(number("MOVEMENT_WEIGHT"));
    if (HasParam("INTERNAL_Y_OFFSET")) c->m_iInternalYOffset = int(GetLong("INTERNAL_Y_OFFSET", 0));
    finish(c);
    return c;
}

// Differs from the first strip in having separate top and bottom labels, each with its own
// vertical offset, and so no LabelAtTop switch.
wxObject* qwxFilmStripControl2XmlHandler::DoCreateResource() {
    qwxFilmStripControl2* c = instanceFor<qwxFilmStripControl2>(m_instance);
    createWindow(c);
    applyFilmStrip(c);
    if (HasParam("TopLabel")) c->setTopLabelText(text("TopLabel", true));
    if (HasParam("BottomLabel")) c->setBottomLabelText(text("BottomLabel", true));
    if (HasParam("LabelSize")) c->m_iLabelSize = int(GetLong("LabelSize", 0));
    if (HasParam("MOVEMENT_WEIGHT")) c->m_fMovementWeight = movementWeight(number("MOVEMENT_WEIGHT"));
    if (HasParam("INTERNAL_Y_OFFSET")) c->m_iInternalYOffset = int(GetLong("INTERNAL_Y_OFFSET", 0));
    if (HasParam("toplabeloffsety")) c->m_iTopLabelOffsetY = int(GetLong("toplabeloffsety", 0));
    if (HasParam("bottomlabeloffsety")) c->m_iBottomLabelOffsetY = int(GetLong("bottomlabeloffsety", 0));
    finish(c);
    return c;
}

wxObject* qwxDropDownXmlHandler::DoCreateResource() {
    qwxDropDown* c = instanceFor<qwxDropDown>(m_instance);
    // wxWANTS_CHARS lets the control receive keys such as Tab and Enter, which a dialog would
    // otherwise take for navigation.
    createWindow(c, wxWANTS_CHARS);
    if (HasParam("BITMAP_PATH")) c->setBitmapPath(text("BITMAP_PATH", false));
    if (HasParam("Type")) c->setType(int(GetLong("Type", 0)));
    if (HasParam("HSL_MODIFIERS")) c->setHSLModifiers(text("HSL_MODIFIERS", false));
    if (HasParam("qwxToolTip")) c->setToolTip(text("qwxToolTip", true), false);
    if (HasParam("Editable")) c->setEditable(GetBool("Editable", false));
    if (HasParam("Extra")) c->setDisplayExtra(GetBool("Extra", false));
    finish(c);
    return c;
}

wxIMPLEMENT_DYNAMIC_CLASS(qwxKnobXmlHandler, wxXmlResourceHandler);
wxIMPLEMENT_DYNAMIC_CLASS(qwxSliderXmlHandler, wxXmlResourceHandler);
wxIMPLEMENT_DYNAMIC_CLASS(qwxPushButtonXmlHandler, wxXmlResourceHandler);
wxIMPLEMENT_DYNAMIC_CLASS(qwxPerspectiveButtonXmlHandler, wxXmlResourceHandler);
wxIMPLEMENT_DYNAMIC_CLASS(qwxSimpleProgressXmlHandler, wxXmlResourceHandler);
wxIMPLEMENT_DYNAMIC_CLASS(qwxStaticBitmapXmlHandler, wxXmlResourceHandler);
wxIMPLEMENT_DYNAMIC_CLASS(qwxStaticTextXmlHandler, wxXmlResourceHandler);
wxIMPLEMENT_DYNAMIC_CLASS(qwxTextDisplayXmlHandler, wxXmlResourceHandler);
wxIMPLEMENT_DYNAMIC_CLASS(qwxFilmStripControlXmlHandler, wxXmlResourceHandler);
wxIMPLEMENT_DYNAMIC_CLASS(qwxFilmStripControl2XmlHandler, wxXmlResourceHandler);
wxIMPLEMENT_DYNAMIC_CLASS(qwxDropDownXmlHandler, wxXmlResourceHandler);

// Adds the handlers to the global resource object, which takes ownership and deletes them. The
// flag turns later calls into no-ops, so no handler is added twice; being a plain bool, it expects
// calls from one thread.
void qwxRegisterControlXmlHandlers() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    wxXmlResource* res = wxXmlResource::Get();
    res->AddHandler(new qwxSliderXmlHandler);
    res->AddHandler(new qwxKnobXmlHandler);
    res->AddHandler(new qwxStaticTextXmlHandler);
    res->AddHandler(new qwxPushButtonXmlHandler);
    res->AddHandler(new qwxTextDisplayXmlHandler);
    res->AddHandler(new qwxStaticBitmapXmlHandler);
    res->AddHandler(new qwxSimpleProgressXmlHandler);
    res->AddHandler(new qwxFilmStripControlXmlHandler);
    res->AddHandler(new qwxPerspectiveButtonXmlHandler);
    res->AddHandler(new qwxFilmStripControl2XmlHandler);
    res->AddHandler(new qwxDropDownXmlHandler);
    res->AddHandler(new qwxGraphXmlHandler);
    TKLLOG(TKL_LOG_STATUS, "Skinned control handlers registered");
}
