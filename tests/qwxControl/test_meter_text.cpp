// The progress meter's fill, the static bitmap and text, and the text display.
#include <wx/xrc/xmlres.h>

#include "ControlTestUtil.h"
#include "qwxControl/qwxSimpleProgress.h"
#include "qwxControl/qwxStaticControls.h"
#include "qwxControl/qwxTextDisplay.h"

using namespace ctltest;

namespace {

class MeterTextTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        writeFlat(root(), "m/progress_min_1.png", 100, 10, Px{0, 0, 0, 255});
        writeFlat(root(), "m/progress_max_1.png", 100, 10, Px{255, 255, 255, 255});
        writeFlat(root(), "m/progress_min_2.png", 10, 100, Px{0, 0, 0, 255});
        writeFlat(root(), "m/progress_max_2.png", 10, 100, Px{255, 255, 255, 255});
        writeFlat(root(), "m/progress_min_3.png", 20, 20, Px{0, 0, 0, 255});
        writeFlat(root(), "m/progress_max_3.png", 20, 20, Px{255, 255, 255, 255});
    }
    // Each case in a column of its own: horizontal, vertical and square meter.
    qwxSimpleProgress* meter(int type, float value, int column) {
        const int x = 10 + 180 * column + (type == 1 ? 0 : type == 2 ? 110 : 130);
        qwxSimpleProgress* m = new qwxSimpleProgress(panel, wxID_ANY, wxPoint(x, 10), wxDefaultSize);
        m->setMin(0);
        m->setMax(1);
        m->setValue(value);
        m->setBitmapPath("m");
        m->setType(type);
        return m;
    }
    static int lit(qwxControl* c, int x, int y) { return facePixel(c, x, y).r; }
};

TEST_F(MeterTextTest, FillAtZeroHalfAndFull) {
    struct Case {
        float value;
        int horizontalLitColumns;  // columns showing the high picture
    } const cases[] = {{0.0f, 0}, {0.5f, 50}, {1.0f, 100}, {0.333f, 32}};
    int y = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.value);
        qwxSimpleProgress* h = meter(1, k.value, y);
        ASSERT_TRUE(h->composeFace());
        int litColumns = 0;
        for (int x = 0; x < 100; ++x) litColumns += lit(h, x, 5) == 255;
        EXPECT_EQ(litColumns, k.horizontalLitColumns);
        // Vertical: the boundary rises with the value and "min" fills from below.
        qwxSimpleProgress* v = meter(2, k.value, y);
        ASSERT_TRUE(v->composeFace());
        int dark = 0;
        for (int row = 0; row < 100; ++row) dark += lit(v, 5, row) == 0;
        EXPECT_NEAR(dark, int(k.value * 100), 1);
        // Square: a cross-fade.
        qwxSimpleProgress* s = meter(3, k.value, y);
        ASSERT_TRUE(s->composeFace());
        EXPECT_NEAR(lit(s, 10, 10), 255 * k.value, 2);
        ++y;
    }
    saveShot(panel, "meters");
}

TEST_F(MeterTextTest, MeterWithoutRangeOrPicturesDrawsWhatItCan) {
    qwxSimpleProgress* flat = new qwxSimpleProgress(panel, wxID_ANY, wxPoint(10, 10), wxDefaultSize);
    flat->setMin(1);
    flat->setMax(1);  // no travel
    flat->setValue(1);
    flat->setBitmapPath("m");
    flat->setType(1);
    EXPECT_TRUE(flat->composeFace());
    qwxSimpleProgress* none = new qwxSimpleProgress(panel, wxID_ANY, wxPoint(10, 40), wxSize(30, 10));
    none->setBitmapPath("nothing");
    none->setType(1);
    EXPECT_TRUE(none->composeFace());  // background only
}

TEST_F(MeterTextTest, StaticBitmapShowsAndExchangesItsPicture) {
    writeFlat(root(), "skins/lamp_on.png", 12, 12, Px{255, 200, 0, 255});
    writeFlat(root(), "skins/lamp_off.png", 12, 12, Px{60, 50, 0, 255});
    qwxStaticBitmap* b = new qwxStaticBitmap(panel, wxID_ANY, wxPoint(10, 10), wxDefaultSize);
    b->setBitmapFile("skins/lamp_on.png");
    ASSERT_TRUE(b->composeFace());
    EXPECT_EQ(lit(b, 6, 6), 255);
    b->setBitmapFile("skins/lamp_off.png");  // a held picture is kept
    b->refreshControl(false);
    ASSERT_TRUE(b->composeFace());
    EXPECT_EQ(lit(b, 6, 6), 255);
    b->deleteBitmap();
    b->setBitmapFile("skins/lamp_off.png");
    b->refreshControl(false);
    ASSERT_TRUE(b->composeFace());
    EXPECT_EQ(lit(b, 6, 6), 60);
    b->OnUnloadBitmaps();
    b->setBitmapFile("skins/none.png");
    EXPECT_EQ(b->m_iWidth, 1);
}

TEST_F(MeterTextTest, StaticTextFitsItsLabelAndPostsItsId) {
    qwxStaticText* t = new qwxStaticText(panel, wxID_ANY, wxPoint(10, 10), wxSize(80, 22));
    t->SetForegroundColour(*wxWHITE);
    EXPECT_FALSE(t->composeFace());  // nothing before a label
    t->setLabel("Gain");
    t->m_iTextMargin = 4;
    ASSERT_TRUE(t->composeFace());
    EXPECT_EQ(t->m_iLastFontIndex, 34);  // 2 * 22 - 8 - 2: the largest tried fits
    int bright = 0;
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 80; ++x) bright += lit(t, x, y) > 120;
    EXPECT_GT(bright, 10);

    t->setAdditionalID_int(5);
    mouse(t, wxEVT_LEFT_DOWN, 3, 3, true);
    mouse(t, wxEVT_LEFT_UP, 3, 3, false);
    flush();
    EXPECT_EQ(clicks, std::vector<int>{5});
    t->setAdditionalID("IDS_SOMETHING");
    t->setAdditionalID_int(7);
    EXPECT_EQ(t->getAdditionalID(), wxXmlResource::GetXRCID("IDS_SOMETHING"));

    // A long label shrinks down to the smallest tried size; a tall control's sizes
    // stay inside the font set.
    qwxStaticText* tall = new qwxStaticText(panel, wxID_ANY, wxPoint(10, 40), wxSize(40, 200));
    tall->setLabel("A label far too long for it");
    ASSERT_TRUE(tall->composeFace());
    EXPECT_EQ(tall->m_iLastFontIndex, 127);
    saveShot(panel, "texts");
}

TEST_F(MeterTextTest, StaticTextOfSizeZeroLogsAndKeepsWorking) {
    qwxStaticText* t = new qwxStaticText(panel, wxID_ANY, wxPoint(10, 10), wxSize(0, 0));
    t->setLabel("Hidden");
    EXPECT_FALSE(t->composeFace());
    EXPECT_TRUE(vlxtest::logged("has size 0 x 0: nothing to draw"));
    t->SetSize(60, 20);
    t->m_iWidth = t->m_iHeight = 0;
    EXPECT_TRUE(t->composeFace());
}

TEST_F(MeterTextTest, TextDisplayRows) {
    writeFlat(root(), "t/textdisplay_background_1.png", 120, 60, Px{230, 230, 230, 255});
    qwxTextDisplay* d = new qwxTextDisplay(panel, wxID_ANY, wxPoint(10, 10), wxSize(120, 60));
    d->setBitmapPath("t/");
    d->setType(1);
    EXPECT_EQ(d->GetBestSize(), wxSize(120, 60));
    d->setRowCount(3);
    d->setText("Row one", 0);
    d->setText("Row two", 1);
    d->setText("Row three", 2);
    d->setText("never shown", 3);
    ASSERT_TRUE(d->doComposeBitmap());
    qwxBitmap* c = d->getComposed();
    ASSERT_NE(c, nullptr);
    // Dark text pixels on each of the three rows, none below them.
    auto darkInRows = [c](int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 120; ++x) n += c->getPixel(x, y, 1).Red() < 100;
        return n;
    };
    EXPECT_GT(darkInRows(5, 16), 0);
    EXPECT_GT(darkInRows(16, 27), 0);
    EXPECT_GT(darkInRows(27, 38), 0);
    EXPECT_EQ(darkInRows(40, 60), 0);

    // Hostile: rows beyond the eight that exist.
    d->setRowCount(99);
    EXPECT_EQ(d->getRowCount(), 8);
    EXPECT_TRUE(vlxtest::logged("Text display asks for 99 rows"));
    d->setText("out of range", 9);
    d->setText("negative", -1);
    EXPECT_TRUE(vlxtest::logged("Text display has no row 9"));
    d->discardComposed();
    EXPECT_TRUE(d->doComposeBitmap());
}

}  // namespace
