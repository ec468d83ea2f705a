// The knob: drag steps sampled per tick (weights, integer steps, taper, reversal,
// limits), the events it posts, glide and inertia, and the pointer it draws.
#include <cmath>

#include "ControlTestUtil.h"
#include "qwxControl/qwxKnob.h"

using namespace ctltest;

namespace {

// Drives a qwxKnob with hand-made mouse ticks and checks its value, the scroll events it sends and
// the face it composes. A test builds a knob on the fixture's panel, presses it, stops its timer
// and then calls tick once for each sampled movement. The press has to come first, since the ticks
// continue the drag it starts, and a timer left running would add ticks of its own. Posted events
// reach scrolls only after flush. The panel owns the knobs, so a test deletes none itself.
class KnobTest : public ControlTest {
protected:
    // A face of 40 x 40: a dark back plate, a turning picture of 80 x 80 whose
    // white pointer runs from the centre to the lower left (the minimum), and an
    // empty overlay.
    void writeKnobSkin(int type) {
        const std::string t = std::to_string(type);
        writeFlat(root(), "k/knob_back_" + t + ".png", 40, 40, Px{30, 30, 30, 255});
        writePng(root(), "k/knob_rotate_" + t + ".png", 80, 80, [](int x, int y) {
            // Distance from the ray centre -> lower left.
            const float dx = x + 0.5f - 40.0f, dy = y + 0.5f - 40.0f;
            // Pixel centres are projected on the unit vector (-1, 1) / sqrt(2); y grows downward,
            // so that is the lower left. Pixel (20, 59) gives dx = -19.5 and dy = 19.5: along is
            // 27.6, across is 0, and the pixel is white.
            const float along = (-dx + dy) / std::sqrt(2.0f);
            const float across = std::fabs(dx + dy) / std::sqrt(2.0f);
            const bool on = along > 0 && along < 34 && across < 5;
            return on ? Px{255, 255, 255, 255} : Px{0, 0, 0, 0};
        });
        writeFlat(root(), "k/knob_overlay_" + t + ".png", 40, 40, Px{0, 0, 0, 0});
    }

    // The limits go in before the value, because setValue clamps to the range in force. Id 7 is
    // the one the event checks expect.
    qwxKnob* knob(float min, float max, float value) {
        qwxKnob* k = new qwxKnob(panel, 7, wxPoint(20, 20), wxSize(40, 40));
        k->setMin(min);
        k->setMax(max);
        k->setValue(value);
        return k;
    }

    // One tick with the mouse dy pixels above (negative: below) the last one.
    static void tick(qwxKnob* k, int dy) {
        wxMouseEvent e;
        // Relative to the knob's own last position, so each tick moves exactly dy pixels wherever
        // the real pointer is. Screen y grows downward, hence the minus.
        e.SetPosition(wxPoint(0, k->m_iLastScreenY - dy));
        k->OnPseudoMouseMoveControl(e);
    }
    static void press(qwxKnob* k) {
        mouse(k, wxEVT_LEFT_DOWN, 10, 20, true);
        k->m_timer.Stop();  // the test runs the ticks
    }
};

// With log -1 and weight 0 a pixel moves 0.011 of the range: 10 px take 0.5 to 0.61 on a range of
// 1, and shift the value by 1.1 on a range of 10.
struct DragCase {
    const char* what;
    float min, max, start;
    bool integerLocked;
    float log, weight;
    std::vector<int> ticks;  // pixels upward per tick
    float value;             // getValue afterwards
    int events;
};

TEST_F(KnobTest, DragTable) {
    // Two results need working out. With weight 1, tick k moves 0.01 * (1 - 0.9^k), and 60 of them
    // add up to 0.51016, where 60 px without a weight would give 0.66. With log 3, 50 px reach
    // 0.55 of the travel, and (e^1.65 - 1) / (e^3 - 1) is 0.2204.
    const DragCase cases[] = {
        {"10 px up is 0.11", 0, 1, 0.5f, false, -1, 0, {10}, 0.61f, 1},
        {"10 px down", 0, 1, 0.5f, false, -1, 0, {-10}, 0.39f, 1},
        {"stops at max, events go on", 0, 1, 0.95f, false, -1, 0, {10, 10, 10}, 1.0f, 3},
        {"stops at min", 0, 1, 0.05f, false, -1, 0, {-30}, 0.0f, 1},
        {"no movement still posts", 0, 1, 0.5f, false, -1, 0, {0, 0}, 0.5f, 2},
        {"weight 1 gain 1.0 after settling", 0, 1, 0.0f, false, -1, 1.0f,
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
          1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
         0.51016f, 60},
        {"integer: 20 px a step", 0, 3, 0.0f, true, -1, 0, {20}, 1.0f, 1},
        {"integer: no event without a new step", 0, 3, 0.0f, true, -1, 0, {20, 2, 2}, 1.0f, 1},
        {"integer: two steps", 0, 3, 0.0f, true, -1, 0, {20, 20}, 2.0f, 2},
        {"log 3: 50 px from 0", 0, 1, 0.0f, false, 3, 0, {50}, 0.220427f, 1},
        {"reversed 10..0: up lowers the value", 10, 0, 5.0f, false, -1, 0, {10}, 3.9f, 1},
    };
    for (const DragCase& k : cases) {
        SCOPED_TRACE(k.what);
        scrolls.clear();
        qwxKnob* kn = knob(k.min, k.max, k.start);
        kn->m_bIntegerLocked = k.integerLocked;
        kn->m_fLog = k.log;
        kn->m_fMovementWeight = k.weight;
        press(kn);
        for (int dy : k.ticks) tick(kn, dy);
        // Movement events are posted, so they must be delivered before the count. A free knob
        // posts one per tick, even at a limit; an integer knob posts only when the step changes.
        flush();
        EXPECT_NEAR(kn->getValue(), k.value, 2e-3);
        EXPECT_EQ(int(scrolls.size()), k.events);
        for (int id : scrolls) EXPECT_EQ(id, 7);
        kn->Destroy();
    }
}

TEST_F(KnobTest, IntegerReleaseLandsInTheMiddleOfTheStep) {
    qwxKnob* k = knob(0, 3, 0);
    k->m_bIntegerLocked = true;
    press(k);
    tick(k, 20);
    tick(k, 20);
    mouse(k, wxEVT_LEFT_UP, 10, 20, false);
    // The stored value keeps a fraction that getValue drops: step 2 is held as 2.5, half a step
    // from either neighbour.
    EXPECT_FLOAT_EQ(k->m_fValue, 2.5f);
    EXPECT_FLOAT_EQ(k->getValue(), 2.0f);
}

TEST_F(KnobTest, InertiaDecaysAfterTheRelease) {
    qwxKnob* k = knob(0, 1, 0);
    k->m_fMovementWeight = 1.05f;
    press(k);
    for (int i = 0; i < 5; ++i) tick(k, 10);
    mouse(k, wxEVT_LEFT_UP, 10, 20, false);
    float last = k->getValue();
    float previousStep = 0;
    for (int i = 0; i < 4; ++i) {
        // No mouse movement, so this step comes purely from the speed left by the drag.
        tick(k, 0);
        const float step = k->getValue() - last;
        last = k->getValue();
        EXPECT_GT(step, 0.0f);
        // The first pass has no earlier step to compare with. After that each step is 0.893 of the
        // one before, the square of 0.9 * 1.05.
        if (previousStep > 0) {
            EXPECT_NEAR(step / previousStep, 0.945f * 0.945f, 1e-3);
        }
        previousStep = step;
    }
    // Without a weight the knob stops with the mouse.
    qwxKnob* still = knob(0, 1, 0);
    press(still);
    tick(still, 10);
    mouse(still, wxEVT_LEFT_UP, 10, 20, false);
    const float v = still->getValue();
    tick(still, 0);
    EXPECT_FLOAT_EQ(still->getValue(), v);
}

TEST_F(KnobTest, DoubleClickGlidesToTheDefault) {
    qwxKnob* k = knob(0, 1, 0);
    k->setInitialValue(0.0f, 0.5f);
    mouse(k, wxEVT_LEFT_DCLICK, 10, 20, false);
    EXPECT_TRUE(k->isTimerRunning());
    k->m_timer.Stop();
    // Each tick covers 40 % of the distance left to 0.5: from 0 to 0.2, then 0.4 * 0.3 more gives
    // 0.32, then 0.4 * 0.18 more gives 0.392.
    const float expected[] = {0.2f, 0.32f, 0.392f};
    for (float e : expected) {
        tick(k, 0);
        EXPECT_NEAR(k->getValue(), e, 1e-5);
    }
    for (int i = 0; i < 30 && k->m_bDefaultPending; ++i) tick(k, 0);
    EXPECT_FALSE(k->m_bDefaultPending);
    EXPECT_FLOAT_EQ(k->getValue(), 0.5f);

    // Without a default a double click does nothing.
    qwxKnob* none = knob(0, 1, 0.3f);
    mouse(none, wxEVT_LEFT_DCLICK, 10, 20, false);
    EXPECT_FALSE(none->m_bDefaultPending);
}

TEST_F(KnobTest, LearnSendsTheEventAtOnce) {
    qwxKnob* k = knob(0, 10, 4.0f);
    // There is no flush before the check, so an event that was merely posted would fail here.
    k->OnFireDefaultEvent();
    ASSERT_EQ(scrolls.size(), 1u);
    EXPECT_EQ(scrolls[0], 7);
}

TEST_F(KnobTest, PointerAngleAtMinMidMax) {
    writeKnobSkin(3);
    struct Case {
        float value;
        int onX, onY;    // a pixel the pointer covers
        int offX, offY;  // where it points at another value
    } const cases[] = {
        {0.0f, 11, 28, 28, 28},  // lower left
        {0.5f, 20, 8, 11, 28},   // straight up
        {1.0f, 28, 28, 20, 8},   // lower right
    };
    int x = 20;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.value);
        qwxKnob* kn = new qwxKnob(panel, wxID_ANY, wxPoint(x, 20), wxDefaultSize);
        x += 60;
        kn->setMin(0);
        kn->setMax(1);
        kn->setBitmapPath("k");
        kn->setType(3);
        kn->setValue(k.value);
        ASSERT_EQ(kn->m_iWidth, 40);
        ASSERT_TRUE(kn->composeFace());
        // The covered pixels lie about 12 px from the centre, well within the pointer. Each
        // uncovered pixel is one the pointer covers at another value, so a picture that does not
        // turn fails.
        EXPECT_GT(facePixel(kn, k.onX, k.onY).r, 180);
        EXPECT_LT(facePixel(kn, k.offX, k.offY).r, 80);
        EXPECT_EQ(facePixel(kn, 1, 1).r, 30);  // the back plate
    }
    // Disabled: no back plate.
    qwxKnob* off = new qwxKnob(panel, wxID_ANY, wxPoint(x, 20), wxDefaultSize);
    off->setBitmapPath("k");
    off->setType(3);
    off->Enable(false);
    ASSERT_TRUE(off->composeFace());
    // The pointer and overlay are transparent in this corner, so without the plate the window
    // background shows.
    EXPECT_EQ(facePixel(off, 1, 1).r, off->GetBackgroundColour().Red());
    saveShot(panel, "knobs");
}

TEST_F(KnobTest, MissingPicturesAreReportedAndTheKnobStillWorks) {
    qwxKnob* k = knob(0, 1, 0.5f);
    k->setBitmapPath("nowhere");
    k->setType(9);
    EXPECT_TRUE(vlxtest::messaged("Missing knob bitmaps for id 9"));
    press(k);
    tick(k, 10);
    EXPECT_NEAR(k->getValue(), 0.61f, 1e-5);
    // The result is left open; composing without pictures only has to return.
    k->composeFace();
}

}  // namespace
