// The control base: value model, taper, safe formats, the value tip, the mouse
// state machine and the learn menu with the engine's MIDI-map operations.
#include <cmath>
#include <thread>

#include <wx/menu.h>

#include "ControlTestUtil.h"
#include "qwxAudioPlugin/qwxEditorHooks.h"
#include "qwxControl/qwxControlMidi.h"
#include "qwxControl/qwxPopupMenuWrapper.h"
#include "qwxControl/qwxSafeFormat.h"
#include "qwxControl/qwxTipWindow.h"
#include "qwxStorage/qwxRecordFields.h"
#include "tests/support/BareEngine.h"

using namespace ctltest;

namespace {

// One row of the value table: the limits, the order in which they are set, the value passed in,
// and the three readings expected afterwards. The stored number, the value handed out and the 0 to
// 1 coefficient are listed apart because reversed and integer ranges make them differ.
struct ValueCase {
    const char* what;
    float min, max;
    bool minFirst, integerLocked;
    float set;
    float stored, value, coeff;
};

class BaseTest : public ControlTest {};

// A reversed range stores the mirror image of the value: with min 5 and max 2, setting 4 stores 5
// + 2 - 4 = 3, reads back 4 and gives (3 - 2) / 3 = 1/3. An integer range stores up to max + 1 so
// that the last step is as wide as the others: in 0 to 3, setting 3.7 stores 3.7, reads back 3 and
// gives 3.7 / 4.
TEST_F(BaseTest, ValueModelTable) {
    const ValueCase cases[] = {
        {"plain", 0, 1, true, false, 0.25f, 0.25f, 0.25f, 0.25f},
        {"clamped above", 0, 1, true, false, 7.0f, 1.0f, 1.0f, 1.0f},
        {"clamped below", -2, 2, true, false, -9.0f, -2.0f, -2.0f, 0.0f},
        {"reversed by order: min 5 then max 2", 5, 2, true, false, 2.0f, 5.0f, 2.0f, 1.0f},
        {"reversed by order: max 2 then min 5", 5, 2, false, false, 4.0f, 3.0f, 4.0f, 1.0f / 3.0f},
        {"integer steps", 0, 3, true, true, 3.7f, 3.7f, 3.0f, 3.7f / 4.0f},
        {"integer steps clamp to max + 1", 0, 3, true, true, 10.0f, 4.0f, 3.0f, 1.0f},
        {"integer steps, middle of a step", 0, 3, true, true, 3.5f, 3.5f, 3.0f, 0.875f},
        {"min == max has no travel", 2, 2, true, false, 2.0f, 2.0f, 2.0f, 0.0f},
        {"NaN is sanitised", 0, 1, true, false, NAN, 0.5f, 0.5f, 0.5f},
        {"infinity is sanitised", 0, 1, true, false, INFINITY, 0.5f, 0.5f, 0.5f},
    };
    for (const ValueCase& k : cases) {
        SCOPED_TRACE(k.what);
        qwxControl c(panel, wxID_ANY, wxPoint(0, 0), wxSize(10, 10));
        c.m_bIntegerLocked = k.integerLocked;
        // A reversed range can only be recognised once both limits are there, so the rows try it
        // with either setter as the second call.
        if (k.minFirst) {
            c.setMin(k.min);
            c.setMax(k.max);
        } else {
            c.setMax(k.max);
            c.setMin(k.min);
        }
        c.setValue(k.set);
        EXPECT_FLOAT_EQ(c.m_fValue, k.stored);
        EXPECT_FLOAT_EQ(c.getValue(), k.value);
        EXPECT_FLOAT_EQ(c.getValueCoeff(), k.coeff);
    }
}

// A control with only one limit has no range yet: setValue keeps the raw number and leaves the
// bound variables alone. Once the second limit is set, the same 42 is clamped to 10 and reaches
// both the float and the int.
TEST_F(BaseTest, UnsetLimitsStoreUnclampedAndWriteNothing) {
    qwxControl c(panel, wxID_ANY, wxPoint(0, 0), wxSize(10, 10));
    // Both start at -1, outside the 0 to 10 range, so that even a write of a clamped value would
    // show.
    float bound = -1.0f;
    int boundInt = -1;
    c.m_pfBoundValue = &bound;
    c.m_piBoundValue = &boundInt;
    c.setMin(0.0f);
    c.setValue(42.0f);
    EXPECT_FLOAT_EQ(c.m_fValue, 42.0f);
    EXPECT_FLOAT_EQ(bound, -1.0f);
    c.setMax(10.0f);
    c.setValue(42.0f);
    EXPECT_FLOAT_EQ(bound, 10.0f);
    EXPECT_EQ(boundInt, 10);

    // A record field gets the stored value (mirrored for a reversed control).
    unsigned char bytes[4] = {};
    float32le* field = reinterpret_cast<float32le*>(bytes);
    *field = 3.0f;
    qwxControl r(panel, wxID_ANY, wxPoint(0, 0), wxSize(10, 10));
    r.setMin(10.0f);
    r.setMax(0.0f);
    // Attaching reads the field as the user's value and writes the stored form back at once. Here
    // 3 is read, mirrored to 10 + 0 - 3 = 7, and the field changes although nobody has moved the
    // control.
    r.setAutoVariable(field);
    EXPECT_FLOAT_EQ(r.getValue(), 3.0f);
    EXPECT_FLOAT_EQ(float(*field), 7.0f);
}

// A reset reports false and keeps the value until an initial value has been given. The second half
// relies on composeFace leaving m_bRecompose clear, so that a later true can only come from the
// call under test.
TEST_F(BaseTest, DefaultAndDisabledRedraw) {
    qwxControl c(panel, wxID_ANY, wxPoint(0, 0), wxSize(10, 10));
    c.setMin(0);
    c.setMax(1);
    c.setValue(0.3f);
    EXPECT_FALSE(c.OnResetToDefaultValue());
    EXPECT_FLOAT_EQ(c.getValue(), 0.3f);
    c.setInitialValue(0.7f);
    // Moves the value away from the default, so that reading 0.7 afterwards proves the reset and
    // not setInitialValue.
    c.setValue(0.1f);
    EXPECT_TRUE(c.OnResetToDefaultValue());
    EXPECT_FLOAT_EQ(c.getValue(), 0.7f);

    // A disabled control takes values without asking for a new face.
    c.m_bBitmapsLoaded = true;
    ASSERT_TRUE(c.composeFace());
    c.Enable(false);
    ASSERT_TRUE(c.composeFace());
    EXPECT_FLOAT_EQ(c.m_fOpacity, 0.33f);
    c.setValue(0.9f);
    EXPECT_FALSE(c.m_bRecompose);
    // Enabling asks for a new face itself; that request also brings in the 0.9 which was taken
    // silently while the control was disabled.
    c.Enable(true);
    EXPECT_TRUE(c.m_bRecompose);
    ASSERT_TRUE(c.composeFace());
    EXPECT_FLOAT_EQ(c.m_fOpacity, 1.0f);
}

TEST_F(BaseTest, TaperAndPointerAngle) {
    // (e^(k p) - 1) / (e^k - 1) and back; k < 0 and k == 0 are linear.
    EXPECT_NEAR(qwxTaperCoeff(3.0f, 0.5f), (std::exp(1.5) - 1) / (std::exp(3.0) - 1), 1e-6);
    // The two functions are inverses, so 0.3 has to survive the round trip within the tolerance.
    EXPECT_NEAR(qwxTaperPosition(3.0f, qwxTaperCoeff(3.0f, 0.3f)), 0.3f, 1e-6);
    EXPECT_FLOAT_EQ(qwxTaperCoeff(0.0f, 0.4f), 0.4f);
    EXPECT_FLOAT_EQ(qwxTaperPosition(-1.0f, 0.4f), 0.4f);
    // e to the power of 1e6 overflows to infinity, and infinity divided by infinity would be NaN;
    // the result must stay finite.
    EXPECT_TRUE(std::isfinite(qwxTaperCoeff(1e6f, 0.5f)));
    EXPECT_FLOAT_EQ(qwxTaperPosition(3.0f, -5.0f), 0.0f);  // no log of a negative
    qwxControl c(panel, wxID_ANY);
    // The angle falls from 3.926875 at coefficient 0 over a travel of 4.7122498, so the middle is
    // 3.926875 - 2.356125 = 1.57075.
    EXPECT_FLOAT_EQ(c.getRadianFromCoeff(0.5f), 1.57075f);
    EXPECT_FLOAT_EQ(c.getRadianFromCoeff(0.0f), 3.926875f);
    // With a taper the coefficient is first turned back into a position: 0.5 becomes ln(1 + 0.5 *
    // 19.0855) / 3, about 0.785, and the pointer stands at about 0.227 instead of 1.57.
    c.m_fLog = 3.0f;
    EXPECT_NEAR(c.getRadianFromCoeff(0.5f),
                3.926875f - std::log(1 + 0.5 * (std::exp(3.0) - 1)) / 3 * 4.7122498f, 1e-5);
}

// A format is used only if its conversions match the arguments exactly: at most one plain float
// and, when a unit is wanted, a %s after it. Anything else comes back unchanged as text, because
// printf would read arguments that were never passed, or write through %n. So "%s %f" is refused
// for its order, "%*f" for its extra int and "%Lf" for expecting a long double.
TEST_F(BaseTest, SafeFormatsAllowOnlyLiteralTextPercentAndOneFloat) {
    struct Case {
        const char* format;
        bool withUnit;
        const char* expected;
    } const cases[] = {
        {"%.02f %s", true, "0.50 dB"},
        {"Gain %.1f", false, "Gain 0.5"},
        {"no conversion", false, "no conversion"},
        {"100%% at %3.0f", false, "100% at   0"},
        {"%s%n", true, "%s%n"},
        {"%s", false, "%s"},
        {"%s %f", true, "%s %f"},
        {"%f %f", false, "%f %f"},
        {"%d", false, "%d"},
        {"%*f", false, "%*f"},
        {"%.9999f", false, "%.9999f"},
        {"%Lf", false, "%Lf"},
        {"%f %10s", true, "%f %10s"},
        {"trailing %", false, "trailing %"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.format);
        EXPECT_EQ(qwxFormatValueSafe(k.format, 0.5, "dB", k.withUnit).utf8_string(), k.expected);
    }
    // The refused rows above may have logged too, so the log is emptied to tie the message to the
    // next call.
    vlxtest::clearLog();
    qwxFormatValueSafe("%x%n", 1.0, "", false);
    EXPECT_TRUE(vlxtest::logged("shown as text: %x%n"));
}

TEST_F(BaseTest, TipShowsFormattedValueAndFollowsTheControl) {
    qwxControl c(panel, wxID_ANY, wxPoint(10, 10), wxSize(20, 20));
    c.setMin(0);
    c.setMax(10);
    c.setValue(2.5f);
    c.setToolTip("Drive\n%.1f", true);
    ASSERT_NE(g_qwxTipWindow, nullptr);
    EXPECT_EQ(g_qwxTipWindow->getControl(), &c);
    EXPECT_EQ(c.tipText(c.getValue()), "Drive\n2.5");
    // Kept in a variable because the next setToolTip changes the shown image; the height stands in
    // for the number of lines.
    const int twoLines = g_qwxTipWindow->getImage()->height;
    c.setToolTip("Drive", true);
    EXPECT_LT(g_qwxTipWindow->getImage()->height, twoLines);
    // The tip moves with a value change of its control.
    c.setToolTip("%.1f", true);
    c.setValue(7.0f);
    EXPECT_EQ(c.tipText(c.getValue()), "7.0");
    // An empty text takes the tip down and clears the global pointer as well.
    c.setToolTip("", true);
    EXPECT_EQ(g_qwxTipWindow, nullptr);
}

// A worker's setValue changes the number at once, but the redraw request and the tip window wait
// for the GUI thread. Before flush runs the posted events neither may be visible; afterwards both
// must be.
TEST_F(BaseTest, OtherThreadsPostTheTipAndTheRedraw) {
    qwxControl c(panel, wxID_ANY, wxPoint(10, 10), wxSize(20, 20));
    c.setMin(0);
    c.setMax(1);
    c.m_bBitmapsLoaded = true;
    ASSERT_TRUE(c.composeFace());
    // Written straight into the field, since setToolTip with true would already put up a tip on
    // this thread.
    c.m_sToolTip = "%.2f";
    std::thread t([&c]() {
        c.setValue(0.75f);
        c.splashTip();
    });
    // Joining first means the checks below read the control with no other thread still writing to
    // it.
    t.join();
    EXPECT_FLOAT_EQ(c.getValue(), 0.75f);
    EXPECT_EQ(g_qwxTipWindow, nullptr);
    EXPECT_FALSE(c.m_bRecompose);
    flush();
    EXPECT_TRUE(c.m_bRecompose);
    ASSERT_NE(g_qwxTipWindow, nullptr);
    c.removeTip();
}

struct Callback : qwxControlCallback {
    virtual ~Callback() = default;
    int down = 0, up = 0, moves = 0;
    void OncbOnMouseLeftClickDown() override { ++down; }
    void OncbOnMouseLeftClickUp() override { ++up; }
    void OncbOnMouseMove() override { ++moves; }
};

// Presses and releases must pair up: a release without a press is logged and dropped, and a motion
// that reports the button as up ends a press whose release was lost. The last argument of mouse
// tells whether the left button is held.
TEST_F(BaseTest, MouseStateMachineAndGestures) {
    qwxControl c(panel, wxID_ANY, wxPoint(10, 10), wxSize(20, 20));
    Callback cb;
    c.m_pControlCallback = &cb;
    mouse(&c, wxEVT_LEFT_UP, 5, 5, false);
    EXPECT_TRUE(vlxtest::logged("Mouse was not clicked"));
    EXPECT_EQ(cb.up, 0);
    mouse(&c, wxEVT_LEFT_DOWN, 5, 5, true);
    EXPECT_TRUE(c.m_bLeftDown);
    mouse(&c, wxEVT_MOTION, 6, 6, true);
    EXPECT_TRUE(c.m_bLeftDown);
    // A motion without the button: the lost release is forced once.
    mouse(&c, wxEVT_MOTION, 7, 7, false);
    EXPECT_FALSE(c.m_bLeftDown);
    EXPECT_EQ(vlxtest::loggedCount("Missing a mouse up event. Forcing..."), 1);
    EXPECT_EQ(cb.down, 1);
    EXPECT_EQ(cb.up, 1);
    // The motion that forces the release is still counted as a move itself.
    EXPECT_EQ(cb.moves, 2);
    // The simulated release: a negative delay only cancels.
    mouse(&c, wxEVT_LEFT_DOWN, 5, 5, true);
    c.simulateButtonUp(20);
    c.simulateButtonUp(-1);
    // Waits well beyond the 20 ms delay, so a timer that had survived the cancel would release the
    // button during flush.
    wxMilliSleep(60);
    flush();
    EXPECT_TRUE(c.m_bLeftDown);
    c.simulateButtonUp(10);
    // Polls for up to about 250 ms instead of sleeping once, because the timer is only delivered
    // while events are being processed.
    for (int i = 0; i < 50 && c.m_bLeftDown; ++i) {
        wxMilliSleep(5);
        wxTheApp->Yield(true);
    }
    EXPECT_FALSE(c.m_bLeftDown);
    // One forced and one simulated release: both reach the callback just as a real one would.
    EXPECT_EQ(cb.up, 2);
}

// The menu needs the global switch and the control's own. With either one off, the right click
// goes on to the panel instead.
TEST_F(BaseTest, RightClickOffersLearnOnlyWhenBothSwitchesAreOn) {
    std::vector<wxString> items;
    // Stands in for the real popup, which would wait for a user. The menu passes to this function,
    // which therefore has to delete it.
    qwxSetPopupMenuShower([&items](wxMenu* menu, wxWindow*) {
        for (wxMenuItem* it : menu->GetMenuItems()) items.push_back(it->GetItemLabelText());
        delete menu;
    });
    wxPoint seen(-1, -1);
    panel->Bind(wxEVT_RIGHT_DOWN, [&seen](wxMouseEvent& e) { seen = e.GetPosition(); });
    qwxControl c(panel, wxID_ANY, wxPoint(100, 50), wxSize(20, 20));
    struct Case {
        bool global, own, menu;
    } const cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    for (const Case& k : cases) {
        items.clear();
        seen = wxPoint(-1, -1);
        c.m_bMidiAwareGlobally = k.global;
        c.m_bMidiAware = k.own;
        mouse(&c, wxEVT_RIGHT_DOWN, 3, 4, false);
        if (k.menu) {
            ASSERT_EQ(items.size(), 2u);
            EXPECT_EQ(items[0], "Midi learn...");
            EXPECT_EQ(items[1], "Midi clear");
            EXPECT_EQ(qwxControl::whichControlInvokedMidiLearnMenu(), &c);
            // The first query also forgets the control, so a second one returns null.
            EXPECT_EQ(qwxControl::whichControlInvokedMidiLearnMenu(), nullptr);
            EXPECT_EQ(seen, wxPoint(-1, -1));
        } else {
            EXPECT_TRUE(items.empty());
            // The control sits at (100, 50) and the click at (3, 4) inside it, which makes (103,
            // 54) for the panel.
            EXPECT_EQ(seen, wxPoint(103, 54));  // in the panel's coordinates
        }
    }
    // The shower refers to the local items vector and must not stay installed after this test.
    qwxSetPopupMenuShower(nullptr);
}

// Exactly one trailing slash or backslash is cut from a path, so "skins//" keeps one.
TEST_F(BaseTest, PathAndModifierTexts) {
    qwxControl c(panel, wxID_ANY);
    struct Case {
        const char* path;
        const char* stored;
    } const paths[] = {{"skins/", "skins"}, {"skins\\", "skins"}, {"skins//", "skins/"}, {"skins", "skins"}};
    for (const Case& k : paths) {
        c.setBitmapPath(k.path);
        EXPECT_EQ(c.m_sBitmapPath, k.stored);
    }
    c.setHSLModifiers("0.5 0.25");
    EXPECT_FLOAT_EQ(c.m_fHue, 0.5f);
    EXPECT_FLOAT_EQ(c.m_fSaturation, 0.25f);
    // Only two numbers were given; the missing third counts as 0.
    EXPECT_FLOAT_EQ(c.m_fLightness, 0.0f);
    // Text without numbers resets the modifiers, so the earlier hue of 0.5 must not linger.
    c.setHSLModifiers("bogus");
    EXPECT_FLOAT_EQ(c.m_fHue, 0.0f);
}

// wx does not pass mouse events up to the parent by itself, so the control has to forward the
// wheel, and do it only once.
TEST_F(BaseTest, WheelGoesToThePanel) {
    int wheels = 0;
    panel->Bind(wxEVT_MOUSEWHEEL, [&wheels](wxMouseEvent&) { ++wheels; });
    qwxControl c(panel, wxID_ANY, wxPoint(10, 10), wxSize(20, 20));
    mouse(&c, wxEVT_MOUSEWHEEL, 3, 3, false);
    EXPECT_EQ(wheels, 1);
}

// Records the module and id a learn request arrives with and opens no dialog. The start value -9
// differs from the ids used in the test.
struct Hooks : qwxEditorHooks {
    virtual ~Hooks() = default;
    int module = -9, id = -9;
    void refreshModuleConfiguration(wxWindow*) override {}
    void refreshChainHeader(wxWindow*) override {}
    void enableDisableControls(qwxModulePanel*) override {}
    void loadDefaultCabinet(wxWindow*, const wxString&, Vw_miscCoreAccess*) override {}
    qwxMidiLearner* createMidiMapDialog(wxWindow*, int, const wxString&, const wxSize&,
                                        Vw_miscNativeAccess*, int m, int i) override {
        module = m;
        id = i;
        // No dialog is created, so the learn command has to cope with a null learner and still
        // report the command as handled.
        return nullptr;
    }
    void showMidiMapDialog(qwxMidiLearner*) override {}
    void destroyMidiMapDialog(qwxMidiLearner*) override {}
};

TEST_F(BaseTest, LearnMenuCommandsReachTheEnginesMidiMap) {
    vlxtest::BareEngine<float, 0> engine;
    Hooks hooks;
    qwxSetEditorHooks(&hooks);
    EXPECT_TRUE(qwxControlMidiMenuCommand(&engine, panel, qwxMidiLearnMenuId(), 2, 31));
    EXPECT_EQ(hooks.module, 2);
    EXPECT_EQ(hooks.id, 31);
    engine.createNewMidiMap(2, 31, 0xB0, 7);
    // Clearing keeps the map entry and sets its status and data to -1.
    EXPECT_TRUE(qwxControlMidiMenuCommand(&engine, panel, qwxMidiClearMenuId(), 2, 31));
    bool found = false;
    for (const AUTO_PARAMETER_MAP& e : engine.getAutoParamList())
        if (e.module == 2 && e.id == 31) {
            found = true;
            EXPECT_EQ(e.midiStatus, -1);
            EXPECT_EQ(e.midiData, -1);
        }
    // Without this check the test would also pass if the entry had vanished and the loop had
    // compared nothing.
    EXPECT_TRUE(found);
    EXPECT_FALSE(qwxControlMidiMenuCommand(&engine, panel, wxID_OK, 2, 31));
    // The hooks object is local, so the global pointer to it has to be dropped before it goes out
    // of scope.
    qwxSetEditorHooks(nullptr);
}

}  // namespace
