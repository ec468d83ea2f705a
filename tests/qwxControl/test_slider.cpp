// The slider: drags along the track (grab offset, taper, reversal, limits) and
// the events they send; the handle it draws; the reversed slider's value text.
#include <cmath>

#include "ControlTestUtil.h"
#include "qwxControl/qwxSlider.h"

using namespace ctltest;

namespace {

class SliderTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        // Handle 30 x 20: red on top, blue at the bottom, saved without alpha.
        writeFlat(root(), "s/slider_1_top.png", 30, 20, Px{220, 30, 30, 0});
        writeFlat(root(), "s/slider_1_bottom.png", 30, 20, Px{30, 30, 220, 0});
    }
    qwxSlider* slider(float min, float max, float value, int x = 10) {
        qwxSlider* s = new qwxSlider(panel, 8, wxPoint(x, 10), wxSize(30, 200));
        s->setMin(min);
        s->setMax(max);
        s->setBitmapPath("s");
        s->setType(1);
        s->setValue(value);
        EXPECT_TRUE(s->composeFace());  // lays out the track
        return s;
    }
};

struct DragCase {
    const char* what;
    float min, max, start, log;
    int pressY;             // client y of the press
    std::vector<int> moves;  // client y of each motion with the button down
    float value;
    int events;
};

TEST_F(SliderTest, DragTable) {
    // Track 0..200, handle 20 high: the centre travels 10..190; coefficient 0.5 at 100.
    const DragCase cases[] = {
        {"grab at the centre, move to the top", 0, 1, 0.5f, -1, 100, {10}, 1.0f, 1},
        {"grab 5 px below the centre keeps the offset", 0, 1, 0.5f, -1, 105, {105, 60}, 0.75f, 2},
        {"every motion sends, changed or not", 0, 1, 0.5f, -1, 100, {100, 100, 100}, 0.5f, 3},
        {"past the end clamps", 0, 1, 0.5f, -1, 100, {-300}, 1.0f, 1},
        {"taper 3, middle of the travel", 0, 1, 0.5f, 3, 100, {100}, 0.182426f, 1},
        {"reversed: the top is the minimum", 10, 0, 5, -1, 100, {10}, 0.0f, 1},
        {"reversed: the bottom is the maximum", 10, 0, 5, -1, 100, {190}, 10.0f, 1},
        {"a press outside the handle, then a move, jumps", 0, 1, 0.5f, -1, 180, {190}, 0.0f, 1},
    };
    for (const DragCase& k : cases) {
        SCOPED_TRACE(k.what);
        scrolls.clear();
        qwxSlider* s = slider(k.min, k.max, k.start);
        s->m_fLog = k.log;
        s->composeFace();
        mouse(s, wxEVT_LEFT_DOWN, 15, k.pressY, true);
        for (int y : k.moves) mouse(s, wxEVT_MOTION, 15, y, true);
        mouse(s, wxEVT_LEFT_UP, 15, k.moves.back(), false);
        EXPECT_NEAR(s->getValue(), k.value, 1e-4);
        EXPECT_EQ(int(scrolls.size()), k.events);
        s->Destroy();
    }
}

TEST_F(SliderTest, HandleIsDrawnWhereTheValueIs) {
    struct Case {
        float value;
        int top;  // handle's top edge
    } const cases[] = {{0.0f, 180}, {0.5f, 90}, {1.0f, 0}};
    int x = 10;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.value);
        qwxSlider* s = slider(0, 1, k.value, x);
        x += 40;
        EXPECT_EQ(s->getHandleRect().y, k.top);
        ASSERT_TRUE(s->composeFace());
        const Px inside = facePixel(s, 8, k.top + 10);
        const Px above = facePixel(s, 8, k.top - 5);
        EXPECT_GT(inside.r + inside.b, 200);
        if (k.top > 0) {
            EXPECT_LT(above.r + above.b, 150);
        }
        // At the bottom the bottom picture covers the top one; at the top only red shows.
        if (k.value == 0.0f) {
            EXPECT_GT(inside.b, inside.r);
        }
        if (k.value == 1.0f) {
            EXPECT_GT(inside.r, inside.b);
        }
    }
    saveShot(panel, "sliders");
    EXPECT_TRUE(vlxtest::logged("Bitmap has no alpha, solidifying alpha channel"));
}

TEST_F(SliderTest, ReversedSliderReportsAndShowsTheOwnersValue) {
    // Both show the value 0: the reversed one with its handle at the top.
    qwxSlider* reversed = slider(10, 0, 0.0f, 10);
    qwxSlider* plain = slider(0, 10, 0.0f, 60);
    qwxSlider* ten = slider(0, 10, 10.0f, 110);
    for (qwxSlider* s : {reversed, plain, ten}) {
        s->setLabel("Gain");
        s->setValuePrintf("%.0f");
        s->refreshControl(false);
        ASSERT_TRUE(s->composeFace());
    }
    EXPECT_EQ(reversed->getHandleRect().y, 12);  // at the top of the labelled track
    auto textRows = [](qwxSlider* s) {
        std::vector<int> v;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 30; ++x) v.push_back(facePixel(s, x, y).r);
        return v;
    };
    EXPECT_EQ(textRows(reversed), textRows(plain));
    EXPECT_NE(textRows(reversed), textRows(ten));
    // Learning reads the owner's value as well.
    scrolls.clear();
    int position = -1;
    panel->Bind(wxEVT_SCROLL_THUMBTRACK, [&position](wxScrollEvent& e) { position = e.GetPosition(); });
    reversed->OnFireDefaultEvent();
    EXPECT_EQ(position, 0);
    saveShot(panel, "sliders_labelled");
}

TEST_F(SliderTest, NoTravelAndMissingPicturesAreHarmless) {
    qwxSlider* s = new qwxSlider(panel, wxID_ANY, wxPoint(10, 10), wxSize(30, 20));
    s->setMin(0);
    s->setMax(1);
    s->setBitmapPath("s");
    s->setType(1);
    ASSERT_TRUE(s->composeFace());  // track as long as the handle
    mouse(s, wxEVT_LEFT_DOWN, 15, 10, true);
    mouse(s, wxEVT_MOTION, 15, 0, true);
    EXPECT_TRUE(std::isfinite(s->getValue()));
    mouse(s, wxEVT_LEFT_UP, 15, 0, false);

    qwxSlider* none = new qwxSlider(panel, wxID_ANY, wxPoint(50, 10), wxSize(30, 100));
    none->setBitmapPath("missing");
    none->setType(4);
    EXPECT_TRUE(vlxtest::logged("Slider handle picture of type 4 is missing"));
    none->composeFace();
}

}  // namespace
