// Controls built from a layout file: parameter names, their fixed order, the
// stand-ins for style names that no longer exist, handlers registered once, and
// hostile parameters that must give a clear log line and a working control.
#include <wx/xrc/xmlres.h>

#include "ControlTestUtil.h"
#include "qwxControl/qwxControlXmlHandlers.h"
#include "qwxControl/qwxFilmStripControl.h"
#include "qwxControl/qwxKnob.h"
#include "qwxControl/qwxPushButton.h"
#include "qwxControl/qwxSimpleProgress.h"
#include "qwxControl/qwxSlider.h"
#include "qwxControl/qwxStaticControls.h"
#include "qwxControl/qwxTextDisplay.h"

using namespace ctltest;

namespace {

// Loads skinned controls through wxXmlResource and checks what their parameters became. SetUp
// writes the pictures and this layout into the test's folder and loads the file; each test then
// asks load for an element by name and class, and reads the control's fields. The element names,
// the picture sizes in SetUp and the expected numbers in the tests depend on each other, so a
// change to one needs the others. The XML declaration must stay directly after the opening
// parenthesis, because nothing may precede it in the file.
const char* const kLayout = R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="qwxKnob" name="IDS_KNOB_A">
    <pos>10,10</pos>
    <style>wxNO_3D|wxTAB_TRAVERSAL</style>
    <Type>3</Type>
    <BITMAP_PATH>k/</BITMAP_PATH>
    <fMin>0</fMin>
    <fMax>10</fMax>
    <fValue>4.5</fValue>
    <INTEGER_LOCKED>1</INTEGER_LOCKED>
    <MOVEMENT_WEIGHT>0.5</MOVEMENT_WEIGHT>
    <ValuePrintf>%s%n</ValuePrintf>
    <Unit>dB</Unit>
    <qwxToolTip>Drive %.1f</qwxToolTip>
    <midiAware>1</midiAware>
  </object>
  <object class="qwxKnob" name="IDS_KNOB_REVERSED">
    <fMin>10</fMin>
    <fMax>0</fMax>
    <fValue>20</fValue>
    <MOVEMENT_WEIGHT>3</MOVEMENT_WEIGHT>
    <qwxToolTip>%n%s</qwxToolTip>
  </object>
  <object class="qwxknob" name="IDS_WRONG_CASE"/>
  <object class="qwxSlider" name="IDS_SLIDER">
    <size>30,200</size>
    <IsVertical>0</IsVertical>
    <fMin>0</fMin>
    <fMax>2</fMax>
    <fValue>1.5</fValue>
    <Label>Level</Label>
  </object>
  <object class="qwxPushButton" name="IDS_BUTTON">
    <BITMAP_PATH>b</BITMAP_PATH>
    <Type>2</Type>
    <Group>3</Group>
    <STICKY>0</STICKY>
    <HOVERING_SQUARE>1</HOVERING_SQUARE>
  </object>
  <object class="qwxPerspectiveButton" name="IDS_PERSPECTIVE">
    <ShapeID>100</ShapeID>
    <Group>4</Group>
  </object>
  <object class="qwxSimpleProgress" name="IDS_METER">
    <fLog>3</fLog>
    <fMax>2</fMax>
    <fValue>1</fValue>
  </object>
  <object class="qwxStaticText" name="IDS_TEXT">
    <size>0,0</size>
    <SETLABEL>Hello</SETLABEL>
    <setAdditionalID>IDS_TEXT_CLICK</setAdditionalID>
  </object>
  <object class="qwxStaticBitmap" name="IDS_BITMAP">
    <BitmapFile>skins/lamp.png</BitmapFile>
  </object>
  <object class="qwxTextDisplay" name="IDS_DISPLAY">
    <BITMAP_PATH>t</BITMAP_PATH>
    <TYPE>1</TYPE>
    <ROWS>99</ROWS>
  </object>
  <object class="qwxFilmStripControl" name="IDS_STRIP_EMPTY">
    <BITMAP_PATH>f</BITMAP_PATH>
    <Type>9</Type>
    <fMin>0</fMin>
    <fMax>1</fMax>
    <fValue>0.25</fValue>
    <LabelSize>99</LabelSize>
    <Label>Tone</Label>
  </object>
  <object class="qwxFilmStripControl2" name="IDS_STRIP_TWO">
    <BITMAP_PATH>f</BITMAP_PATH>
    <Type>2</Type>
    <TopLabel>Top</TopLabel>
    <toplabeloffsety>2</toplabeloffsety>
    <bottomlabeloffsety>-3</bottomlabeloffsety>
    <LabelSize>8</LabelSize>
  </object>
</resource>
)";

class LayoutTest : public ControlTest {
protected:
    // The log is cleared last, so the counts in a test cover only what its own loads and calls
    // write.
    void SetUp() override {
        ControlTest::SetUp();
        writeFlat(root(), "k/knob_back_3.png", 20, 20, Px{30, 30, 30, 255});
        writeFlat(root(), "k/knob_rotate_3.png", 40, 40, Px{200, 200, 200, 255});
        writeFlat(root(), "k/knob_overlay_3.png", 20, 20, Px{0, 0, 0, 0});
        writeFlat(root(), "b/pushbutton_on_2.png", 16, 12, Px{40, 230, 40, 255});
        writeFlat(root(), "b/pushbutton_off_2.png", 16, 12, Px{200, 20, 20, 255});
        writeFlat(root(), "skins/lamp.png", 9, 7, Px{255, 0, 0, 255});
        writeFlat(root(), "t/textdisplay_background_1.png", 100, 100, Px{220, 220, 220, 255});
        // Without a decoration picture a strip is cut into squares of its own width; 10 px of
        // height hold no square of 30, which makes this strip unusable on purpose.
        writeFlat(root(), "f/filmstrip_9.png", 30, 0 + 10, Px{1, 2, 3, 255});
        // The two-label strip takes its picture size from the decoration, 20 x 30, so 150 px of
        // height make five pictures.
        writeFlat(root(), "f/filmstrip_2.png", 20, 150, Px{90, 90, 90, 255});
        writeFlat(root(), "f/filmstrip_2_b.png", 20, 30, Px{10, 10, 10, 255});
        ASSERT_TRUE(vlxtest::writeText(m_dir.file("skin.xrc"), kLayout));
        ASSERT_TRUE(wxXmlResource::Get()->Load(wxString::FromUTF8(m_dir.file("skin.xrc"))));
        vlxtest::clearLog();
    }
    // The resource object is shared by the whole process, so a layout left loaded would still
    // offer these element names to later tests. It is unloaded under the same path it was loaded
    // with, before the base class tears down.
    void TearDown() override {
        wxXmlResource::Get()->Unload(wxString::FromUTF8(m_dir.file("skin.xrc")));
        ControlTest::TearDown();
    }
    // Gives null both when no control could be built and when it has another type, so one null
    // check in the test covers both. The panel is the parent and owns the result.
    template <typename T>
    T* load(const char* name, const char* cls) {
        wxObject* o = wxXmlResource::Get()->LoadObject(panel, name, cls);
        return dynamic_cast<T*>(o);
    }
};

TEST_F(LayoutTest, KnobParametersInTheirFixedOrder) {
    qwxKnob* k = load<qwxKnob>("IDS_KNOB_A", "qwxKnob");
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->GetId(), wxXmlResource::GetXRCID("IDS_KNOB_A"));
    // The window name is the same fixed word whatever the element is called; the id is what ties a
    // control to its element.
    EXPECT_EQ(k->GetName(), "control");
    EXPECT_EQ(k->GetPosition(), wxPoint(10, 10));
    // "Type" before "BITMAP_PATH" in the file: the pictures load all the same.
    EXPECT_TRUE(k->m_bBitmapsLoaded);
    EXPECT_EQ(k->m_iWidth, 20);
    // The value comes before the integer lock: clamped to the plain maximum, and
    // it is the default too.
    EXPECT_FLOAT_EQ(k->getValue(), 4.0f);
    // The default keeps the fraction of 4.5; only getValue drops it under the integer lock.
    EXPECT_FLOAT_EQ(k->m_fDefault, 4.5f);
    EXPECT_TRUE(k->m_bIntegerLocked);
    // The weight is not stored as written: 0.5 in the layout becomes 0.6 here, and the other
    // knob's 3 ends at 1.05.
    EXPECT_FLOAT_EQ(k->m_fMovementWeight, 0.6f);
    EXPECT_TRUE(k->m_bMidiAware);
    EXPECT_EQ(k->tipText(k->getValue()), "Drive 4.0");
    // A value format that is not one value conversion shows as text, logged once.
    EXPECT_EQ(k->formatValueText(4.5), "%s%n");
    EXPECT_EQ(vlxtest::loggedCount("shown as text: %s%n"), 1);
    EXPECT_TRUE(k->composeFace());
    // The removed style name was parsed and ignored.
    EXPECT_EQ(vlxtest::loggedCount("wxNO_3D"), 0);
    // The flag written after the ignored name in the same style list still takes effect.
    EXPECT_TRUE(k->HasFlag(wxTAB_TRAVERSAL));
}

TEST_F(LayoutTest, ReversedLimitsCappedWeightAndHostileTip) {
    qwxKnob* k = load<qwxKnob>("IDS_KNOB_REVERSED", "qwxKnob");
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(k->m_bReversed);
    // The limits are swapped into ascending order and the direction is kept in m_bReversed. The
    // value 20 is clamped to 10 and stored as 0 + 10 - 10 = 0; getValue mirrors it back to 10.
    EXPECT_FLOAT_EQ(k->m_fMin, 0.0f);
    EXPECT_FLOAT_EQ(k->m_fMax, 10.0f);
    EXPECT_FLOAT_EQ(k->getValue(), 10.0f);
    EXPECT_FLOAT_EQ(k->m_fValue, 0.0f);  // stored mirrored
    EXPECT_FLOAT_EQ(k->m_fMovementWeight, 1.05f);
    EXPECT_EQ(k->tipText(3.0), "%n%s");
    k->setToolTip(k->m_sToolTip, true);  // the tip shows the text, nothing is formatted
    EXPECT_TRUE(vlxtest::logged("shown as text: %n%s"));
    k->removeTip();
}

TEST_F(LayoutTest, ClassNamesAreCaseSensitive) {
    // The failed load logs an error, which is expected here and kept quiet until the end of the
    // scope.
    wxLogNull quiet;
    // The element exists under exactly this name and class, so the null comes from no handler
    // accepting the lower-case class.
    EXPECT_EQ(wxXmlResource::Get()->LoadObject(panel, "IDS_WRONG_CASE", "qwxknob"), nullptr);
}

TEST_F(LayoutTest, EveryControlClassBuilds) {
    qwxSlider* s = load<qwxSlider>("IDS_SLIDER", "qwxSlider");
    ASSERT_NE(s, nullptr);
    // The size of 30 x 200 is taller than wide, yet the slider is horizontal: the parameter
    // decides, not the shape.
    EXPECT_FALSE(s->m_bVertical);
    EXPECT_FLOAT_EQ(s->getValue(), 1.5f);
    EXPECT_FLOAT_EQ(s->m_fDefault, 1e20f);  // a slider's value is no default
    EXPECT_EQ(s->m_sLabel, "Level");

    qwxPushButton* b = load<qwxPushButton>("IDS_BUTTON", "qwxPushButton");
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->m_bSticky);
    EXPECT_EQ(b->m_iGroup, 3);
    EXPECT_TRUE(b->m_bHoveringSquare);
    // The layout gives the button no size; the width comes from its 16 x 12 picture.
    EXPECT_EQ(b->m_iWidth, 16);

    qwxPerspectiveButton* p = load<qwxPerspectiveButton>("IDS_PERSPECTIVE", "qwxPerspectiveButton");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_iShapeID, 100);
    EXPECT_EQ(p->m_iGroup, 4);

    qwxSimpleProgress* m = load<qwxSimpleProgress>("IDS_METER", "qwxSimpleProgress");
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(m->m_fLog, 3.0f);
    // The log setting does not alter the value read back: 1 of 2 stays 1.
    EXPECT_FLOAT_EQ(m->getValue(), 1.0f);

    qwxStaticBitmap* bm = load<qwxStaticBitmap>("IDS_BITMAP", "qwxStaticBitmap");
    ASSERT_NE(bm, nullptr);
    EXPECT_EQ(bm->m_iWidth, 9);
    EXPECT_EQ(bm->m_iHeight, 7);

    qwxFilmStripControl2* two = load<qwxFilmStripControl2>("IDS_STRIP_TWO", "qwxFilmStripControl2");
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->m_iHeight, 30);
    EXPECT_EQ(two->frameCount(), 5);
    // These parameter names are all lower case in the layout, unlike TopLabel beside them, and XML
    // names are case-sensitive. A negative offset is kept as given.
    EXPECT_EQ(two->m_iTopLabelOffsetY, 2);
    EXPECT_EQ(two->m_iBottomLabelOffsetY, -3);
    EXPECT_TRUE(two->composeFace());
    saveShot(panel, "layout");
}

TEST_F(LayoutTest, HostileParametersLogAndLeaveAWorkingControl) {
    qwxTextDisplay* d = load<qwxTextDisplay>("IDS_DISPLAY", "qwxTextDisplay");
    ASSERT_NE(d, nullptr);
    // The 99 rows asked for are cut to 8 and reported, and the display still composes its picture.
    EXPECT_EQ(d->getRowCount(), 8);
    EXPECT_TRUE(vlxtest::logged("Text display asks for 99 rows"));
    EXPECT_TRUE(d->doComposeBitmap());

    qwxFilmStripControl* f = load<qwxFilmStripControl>("IDS_STRIP_EMPTY", "qwxFilmStripControl");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(vlxtest::logged("holds no whole picture"));
    EXPECT_FALSE(f->hasStrip());
    // Without a usable strip there is no face, but the value from the layout is still held.
    EXPECT_FLOAT_EQ(f->getValue(), 0.25f);
    EXPECT_FALSE(f->composeFace());

    qwxStaticText* t = load<qwxStaticText>("IDS_TEXT", "qwxStaticText");
    ASSERT_NE(t, nullptr);
    // A size of 0,0 leaves no area to compose; the text control must report that and still answer
    // the mouse below.
    EXPECT_FALSE(t->composeFace());
    EXPECT_TRUE(vlxtest::logged("nothing to draw"));
    EXPECT_EQ(t->getAdditionalID(), wxXmlResource::GetXRCID("IDS_TEXT_CLICK"));
    mouse(t, wxEVT_LEFT_DOWN, 0, 0, true);
    mouse(t, wxEVT_LEFT_UP, 0, 0, false);
    flush();
    // The click carries the additional id instead of the control's own, and one press and release
    // give exactly one event. It is posted, hence the flush before.
    EXPECT_EQ(clicks, std::vector<int>{wxXmlResource::GetXRCID("IDS_TEXT_CLICK")});
}

TEST_F(LayoutTest, HandlersAreRegisteredOncePerProcess) {
    qwxRegisterControlXmlHandlers();
    qwxRegisterControlXmlHandlers();
    // Registration was already done when SetUp cleared the log, so this line would appear again
    // only if one of the two calls had registered the handlers anew.
    EXPECT_FALSE(vlxtest::logged("Skinned control handlers registered"));
    // One handler builds each element: loading twice gives two controls, no error.
    EXPECT_NE(load<qwxKnob>("IDS_KNOB_A", "qwxKnob"), nullptr);
    EXPECT_NE(load<qwxKnob>("IDS_KNOB_A", "qwxKnob"), nullptr);
}

}  // namespace
