// Film-strip knobs: the picture chosen for a value, the decoration and labels,
// the two-label knob's size from its decoration, and strips without a picture.
#include <cmath>

#include "ControlTestUtil.h"
#include "qwxControl/qwxFilmStripControl.h"

using namespace ctltest;

namespace {

class FilmStripTest : public ControlTest {
protected:
    // frames pictures of w x h, picture k a flat grey of 50 * k.
    void writeStrip(const std::string& rel, int w, int h, int frames) {
        writePng(root(), rel, w, h * frames, [h](int, int y) {
            const unsigned char g = (unsigned char)(50 * (y / h));
            return Px{g, g, g, 255};
        });
    }
    template <typename T>
    T* strip(int type, float value, int x, bool integerLocked = false, float max = 1) {
        T* f = new T(panel, wxID_ANY, wxPoint(x, 20), wxDefaultSize);
        f->setMin(0);
        f->setMax(max);
        f->m_bIntegerLocked = integerLocked;
        f->setBitmapPath("f");
        f->setType(type);
        f->setValue(value);
        return f;
    }
};

TEST_F(FilmStripTest, PictureForTheValue) {
    writeStrip("f/filmstrip_1.png", 20, 20, 5);
    struct Case {
        float value;
        bool integerLocked;
        float max;
        float grey;  // expected centre grey
    } const cases[] = {
        {0.0f, false, 1, 0},      {1.0f, false, 1, 200},  {0.5f, false, 1, 100},
        {0.625f, false, 1, 125},  // between pictures 2 and 3
        {2.5f, true, 4, 100},     // integer middle of step 2: picture 2 alone
        {2.0f, true, 4, 93.3f},   // two thirds whole step, one third continuous
    };
    int x = 10;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.value);
        qwxFilmStripControl* f = strip<qwxFilmStripControl>(1, k.value, x, k.integerLocked, k.max);
        x += 30;
        EXPECT_EQ(f->frameCount(), 5);
        EXPECT_EQ(f->m_iWidth, 20);
        ASSERT_TRUE(f->composeFace());
        EXPECT_NEAR(facePixel(f, 10, 10).r, k.grey, 1.5);
    }
    saveShot(panel, "filmstrips");
}

TEST_F(FilmStripTest, DecorationByFamilyAndLabel) {
    writeStrip("f/filmstrip_34.png", 24, 24, 3);
    // The decoration of the family "3x", drawn beneath: visible where the picture
    // is transparent. Make picture 0 transparent in its left half.
    writePng(root(), "f/filmstrip_34.png", 24, 72, [](int x, int y) {
        const unsigned char g = (unsigned char)(50 * (y / 24));
        return Px{g, g, g, (unsigned char)(x < 12 ? 0 : 255)};
    });
    writeFlat(root(), "f/filmstrip_3x_b.png", 24, 24, Px{0, 0, 250, 255});
    qwxFilmStripControl* f = strip<qwxFilmStripControl>(34, 0.0f, 10);
    f->SetForegroundColour(*wxWHITE);
    f->setLabelText("Bass");
    ASSERT_TRUE(f->composeFace());
    EXPECT_EQ(facePixel(f, 4, 4).b, 250);  // decoration shows through
    EXPECT_EQ(facePixel(f, 18, 4).b, 0);   // the strip picture covers it
    // The colour-depth effect darkens the decoration away from the panel's middle:
    // centred at c % of the width, the factor is 1 - 0.5 * (50 - c) / 50.
    qwxFilmStripControl* edge = new qwxFilmStripControl(panel, wxID_ANY, wxPoint(0, 60), wxDefaultSize);
    edge->setColorDepthEffect(0.5f);
    edge->setBitmapPath("f");
    edge->setType(34);
    ASSERT_TRUE(edge->composeFace());
    const float centre = float(edge->GetSize().x / 2) * 100.0f / 750.0f;
    EXPECT_NEAR(edge->m_fPositionPercent, centre, 0.01f);
    EXPECT_NEAR(facePixel(edge, 4, 4).b, 250 * (1 - 0.5 * (50 - centre) / 50), 3);
}

TEST_F(FilmStripTest, TwoLabelKnobTakesItsSizeFromTheDecoration) {
    writeStrip("f/filmstrip_2.png", 20, 30, 5);
    writeFlat(root(), "f/filmstrip_2_b.png", 20, 30, Px{10, 10, 10, 255});
    qwxFilmStripControl2* f = strip<qwxFilmStripControl2>(2, 1.0f, 10);
    EXPECT_EQ(f->m_iWidth, 20);
    EXPECT_EQ(f->m_iHeight, 30);
    EXPECT_EQ(f->frameCount(), 5);
    f->setTopLabelText("Top");
    f->setBottomLabelText("Bottom");
    ASSERT_TRUE(f->composeFace());
    EXPECT_NEAR(facePixel(f, 10, 15).r, 200, 1);
    ASSERT_TRUE(f->m_pTopLabelBitmap);
    EXPECT_EQ(f->m_pTopLabelBitmap->height, 10);
}

TEST_F(FilmStripTest, StripWithoutAWholePictureIsNotLoaded) {
    writeFlat(root(), "f/filmstrip_7.png", 40, 10, Px{100, 100, 100, 255});
    writeFlat(root(), "f/filmstrip_8.png", 20, 20, Px{100, 100, 100, 255});
    writeFlat(root(), "f/filmstrip_8_b.png", 20, 50, Px{0, 0, 0, 255});
    qwxFilmStripControl* one = strip<qwxFilmStripControl>(7, 0.5f, 10);
    qwxFilmStripControl2* two = strip<qwxFilmStripControl2>(8, 0.5f, 40);
    for (qwxKnob* k : {static_cast<qwxKnob*>(one), static_cast<qwxKnob*>(two)}) {
        EXPECT_FALSE(k->m_bBitmapsLoaded);
        EXPECT_FALSE(k->composeFace());
        // The value model still works.
        mouse(k, wxEVT_LEFT_DOWN, 5, 5, true);
        k->m_timer.Stop();
        wxMouseEvent e;
        e.SetPosition(wxPoint(0, k->m_iLastScreenY - 10));
        k->OnPseudoMouseMoveControl(e);
        mouse(k, wxEVT_LEFT_UP, 5, 5, false);
        EXPECT_NEAR(k->getValue(), 0.61f, 1e-5);
    }
    EXPECT_FALSE(one->hasStrip());
    EXPECT_EQ(vlxtest::loggedCount("holds no whole picture"), 2);
    // Once refused, the strip is not looked up again at every paint.
    one->composeFace();
    EXPECT_EQ(vlxtest::loggedCount("holds no whole picture"), 2);
}

TEST_F(FilmStripTest, HostileLabelSizes) {
    writeStrip("f/filmstrip_1.png", 20, 20, 5);
    for (int size : {0, -4, 99}) {
        SCOPED_TRACE(size);
        qwxFilmStripControl* f = strip<qwxFilmStripControl>(1, 0.5f, 10);
        f->m_iLabelSize = size;
        f->setLabelText("Label");
        EXPECT_TRUE(f->composeFace());
        EXPECT_FALSE(f->m_pLabelBitmap);
        f->Destroy();
    }
    EXPECT_TRUE(vlxtest::logged("label size 99 is outside 1..64"));
}

}  // namespace
