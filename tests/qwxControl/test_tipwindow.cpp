// The value tip window: sized to its image, moved rather than recreated, never
// clearing itself before painting, and a popup that takes no focus.
#include <type_traits>

#include <wx/weakref.h>

#include "ControlTestUtil.h"
#include "qwxControl/qwxTipWindow.h"

using namespace ctltest;

namespace {

using TipWindowTest = ControlTest;

TEST_F(TipWindowTest, OneWindowSizedToItsImageMovesToTheNext) {
    qwxControl c(panel, wxID_ANY, wxPoint(10, 10), wxSize(20, 20));
    qwxBitmap* first = new qwxBitmap(40, 20);
    qwxTipWindow* tip = new qwxTipWindow(&c, first, wxPoint(100, 120), &c);
    EXPECT_EQ(tip->getImage(), first);
    tip->postCtor();
    EXPECT_TRUE(tip->IsShown());
    EXPECT_EQ(tip->GetSize(), wxSize(40, 20));
    EXPECT_EQ(tip->GetPosition(), wxPoint(100, 120));
    EXPECT_EQ(tip->GetBackgroundStyle(), wxBG_STYLE_PAINT);
    EXPECT_FALSE(tip->AcceptsFocus());
    qwxBitmap* second = new qwxBitmap(60, 24);
    tip->Move(second, wxPoint(130, 140), true, nullptr);
    EXPECT_EQ(tip->getImage(), second);
    EXPECT_EQ(tip->GetSize(), wxSize(60, 24));
    EXPECT_EQ(tip->GetPosition(), wxPoint(130, 140));
    EXPECT_EQ(tip->getControl(), nullptr);
    wxWeakRef<wxWindow> ref = tip;
    tip->Close();
    ASSERT_TRUE(ref);  // deleted after the current event
    EXPECT_FALSE(tip->IsShown());
    flush();
    EXPECT_FALSE(ref);
}

}  // namespace
