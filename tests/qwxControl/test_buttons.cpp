// Push buttons (sticky, momentary, groups, code presses, bound flags), their lit
// and unlit faces, the hover frame drawn by inverting the face's own pixels, and
// the perspective button's reduced faces and film-strip body.
#include <wx/dcmemory.h>

#include "ControlTestUtil.h"
#include "qwxControl/qwxPushButton.h"

using namespace ctltest;

namespace {

class ButtonTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        writeFlat(root(), "b/pushbutton_on_2.png", 16, 12, Px{40, 230, 40, 255});
        writeFlat(root(), "b/pushbutton_off_2.png", 16, 12, Px{200, 20, 20, 255});
    }
    qwxPushButton* button(int id, bool sticky, int group = 0, int x = 10) {
        qwxPushButton* b = new qwxPushButton(panel, id, wxPoint(x, 10), wxDefaultSize);
        b->setBitmapPath("b");
        b->setType(2);
        b->m_bSticky = sticky;
        b->m_iGroup = group;
        return b;
    }
    static void click(qwxPushButton* b) {
        mouse(b, wxEVT_LEFT_DOWN, 3, 3, true);
        mouse(b, wxEVT_LEFT_UP, 3, 3, false);
    }
};

TEST_F(ButtonTest, StickyAndMomentaryPresses) {
    struct Case {
        const char* what;
        bool sticky;
        int clicks;
        bool pressed;
    } const cases[] = {
        {"sticky: one click presses", true, 1, true},
        {"sticky: a second click releases", true, 2, false},
        {"momentary: springs back at the release", false, 1, false},
    };
    int id = 20;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        clicks.clear();
        qwxPushButton* b = button(++id, k.sticky);
        for (int i = 0; i < k.clicks; ++i) click(b);
        flush();
        EXPECT_EQ(b->m_bPressed, k.pressed);
        EXPECT_EQ(clicks, std::vector<int>(k.clicks, id));  // one event per press, none at release
    }
}

TEST_F(ButtonTest, DoubleClickTogglesTwiceInEitherEventOrder) {
    // Toolkits without a second press event, and GTK, which sends one first.
    const std::vector<std::vector<wxEventType>> orders = {
        {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_LEFT_UP},
        {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DOWN, wxEVT_LEFT_DCLICK, wxEVT_LEFT_UP},
    };
    int id = 90;
    for (const auto& order : orders) {
        clicks.clear();
        qwxPushButton* b = button(++id, true);
        for (wxEventType t : order) mouse(b, t, 3, 3, t != wxEVT_LEFT_UP);
        flush();
        EXPECT_FALSE(b->m_bPressed);
        EXPECT_EQ(clicks.size(), 2u);
    }
}

TEST_F(ButtonTest, MomentaryHeldSpringsBackByTheTimer) {
    qwxPushButton* b = button(30, false);
    b->m_iButtonUpDelayMs = 30;
    mouse(b, wxEVT_LEFT_DOWN, 3, 3, true);
    EXPECT_TRUE(b->m_bPressed);
    for (int i = 0; i < 100 && b->m_bPressed; ++i) {
        wxMilliSleep(5);
        wxTheApp->Yield(true);
    }
    EXPECT_FALSE(b->m_bPressed);
    EXPECT_FALSE(b->m_bLeftDown);
    mouse(b, wxEVT_LEFT_UP, 3, 3, false);  // the real release finds nothing to do
    EXPECT_TRUE(vlxtest::logged("Mouse was not clicked"));
}

TEST_F(ButtonTest, GroupsActLikeRadioButtonsWithinOneParent) {
    qwxPushButton* a = button(41, true, 2, 10);
    qwxPushButton* b = button(42, true, 2, 40);
    qwxPushButton* c = button(43, true, 2, 70);
    qwxPushButton* loner = button(44, true, 0, 100);
    wxPanel* other = new wxPanel(frame, wxID_ANY, wxPoint(0, 300), wxSize(100, 50));
    qwxPushButton* elsewhere = new qwxPushButton(other, 45, wxPoint(0, 0), wxDefaultSize);
    elsewhere->m_iGroup = 2;
    elsewhere->press(true, false);
    loner->press(true, false);
    click(a);
    click(b);
    EXPECT_FALSE(a->m_bPressed);
    EXPECT_TRUE(b->m_bPressed);
    EXPECT_TRUE(elsewhere->m_bPressed);
    EXPECT_TRUE(loner->m_bPressed);
    click(b);  // a group may end with none pressed
    EXPECT_FALSE(a->m_bPressed || b->m_bPressed || c->m_bPressed);
    flush();
    EXPECT_EQ(clicks, (std::vector<int>{41, 42, 42}));

    // Code presses: silent without click, an event with it.
    clicks.clear();
    c->press(true, false);
    a->press(true, true);
    flush();
    EXPECT_TRUE(a->m_bPressed);
    EXPECT_FALSE(c->m_bPressed);
    EXPECT_EQ(clicks, std::vector<int>{41});
    qwxPushButton* m = button(46, false);
    m->press(true, true);
    EXPECT_FALSE(m->m_bPressed);  // code can only release a momentary button
}

TEST_F(ButtonTest, BoundFlagFollowsTheState) {
    bool flag = true;
    qwxPushButton* b = button(50, true);
    b->setAutoVariable(&flag);
    EXPECT_TRUE(b->m_bPressed);
    click(b);
    EXPECT_FALSE(flag);
    bool momentaryFlag = true;
    qwxPushButton* m = button(51, false, 0, 40);
    m->setAutoVariable(&momentaryFlag);
    EXPECT_FALSE(m->m_bPressed);
    EXPECT_TRUE(momentaryFlag);  // unchanged: the button was not pressed
}

TEST_F(ButtonTest, LitAndUnlitFacesAndTheHoverFrame) {
    qwxPushButton* b = button(60, true);
    ASSERT_TRUE(b->composeFace());
    EXPECT_EQ(b->m_iWidth, 16);
    const Px unlit = facePixel(b, 8, 6);
    EXPECT_GT(unlit.r, 150);
    EXPECT_LT(unlit.g, 60);
    click(b);
    ASSERT_TRUE(b->composeFace());
    const Px lit = facePixel(b, 8, 6);
    EXPECT_GT(lit.g, 150);
    EXPECT_LT(lit.r, 60);

    // The dotted frame inverts every other edge pixel of the face itself.
    wxBitmap target(16, 12, 24);
    {
        wxMemoryDC dc(target);
        b->blitWithDottedFrame(dc);
    }
    const wxImage img = target.ConvertToImage();
    EXPECT_EQ(img.GetRed(0, 0), 255 - lit.r);
    EXPECT_EQ(img.GetGreen(0, 0), 255 - lit.g);
    EXPECT_EQ(img.GetGreen(1, 0), lit.g);
    EXPECT_EQ(img.GetGreen(8, 6), lit.g);
    EXPECT_EQ(img.GetGreen(0, 2), 255 - lit.g);
    button(61, true, 0, 40);  // an unlit one beside it, for the picture
    saveShot(panel, "buttons");
}

TEST_F(ButtonTest, OffPictureAloneMakesBothLooks) {
    writeFlat(root(), "solo/pushbutton_off_5.png", 12, 12, Px{200, 200, 200, 255});
    qwxPushButton* b = new qwxPushButton(panel, 70, wxPoint(10, 10), wxDefaultSize);
    b->setBitmapPath("solo");
    b->setType(5);
    ASSERT_TRUE(b->composeFace());
    EXPECT_GT(facePixel(b, 0, 0).r, 150);  // released: the picture at (0, 0)
    click(b);
    ASSERT_TRUE(b->composeFace());
    EXPECT_LT(facePixel(b, 0, 0).r, 150);  // pressed: moved by (1, 1)
    EXPECT_GT(facePixel(b, 5, 5).r, 150);
}

TEST_F(ButtonTest, PerspectiveButtonReducesItsFacesAndPicksBodyPictures) {
    writeFlat(root(), "p/perspectivebutton_on_1.png", 128, 96, Px{250, 250, 250, 255});
    // The off face covers only its upper half, so the body shows below it.
    writePng(root(), "p/perspectivebutton_off_1.png", 128, 96, [](int, int y) {
        return Px{250, 250, 250, (unsigned char)(y < 48 ? 255 : 0)};
    });
    // Strip 32 wide, 10 pictures: grey level 20 * index.
    writePng(root(), "p/filmstrip_100.png", 32, 320, [](int, int y) {
        const unsigned char g = (unsigned char)(20 * (y / 32));
        return Px{g, g, g, 255};
    });
    struct Case {
        int x;
        bool pressed;
        int grey;
    } const cases[] = {{0, false, 0}, {375, false, 40}, {450, false, 48}, {450, true, 148}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.x);
        qwxPerspectiveButton* b = new qwxPerspectiveButton(panel, wxID_ANY, wxPoint(k.x, 100), wxDefaultSize);
        b->setBitmapPath("p");
        b->setType(1);
        b->m_iShapeID = 100;
        if (k.pressed) b->press(true, false);
        ASSERT_TRUE(b->composeFace());
        EXPECT_EQ(b->m_iWidth, 32);
        EXPECT_EQ(b->m_iHeight, 24);
        ASSERT_TRUE(b->m_pReducedOn);
        EXPECT_EQ(b->m_pReducedOn->width, 32);
        if (!k.pressed) {
            EXPECT_NEAR(facePixel(b, 16, 20).r, k.grey, 2);
            EXPECT_GT(facePixel(b, 16, 4).r, 240);
        } else {
            EXPECT_GT(facePixel(b, 16, 20).r, 240);
        }
        b->Destroy();
    }
    // A strip of one picture and a parent without width draw no body, and no crash.
    writeFlat(root(), "p/filmstrip_101.png", 32, 32, Px{9, 9, 9, 255});
    qwxPerspectiveButton* one = new qwxPerspectiveButton(panel, wxID_ANY, wxPoint(0, 100), wxDefaultSize);
    one->setBitmapPath("p");
    one->setType(1);
    one->m_iShapeID = 101;
    EXPECT_TRUE(one->composeFace());
}

}  // namespace
