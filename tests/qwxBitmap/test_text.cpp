// Glyph-atlas text, font sets and the memory DC; the toolkit renders the glyphs,
// so these run with a display.
#include <memory>

#include <wx/brush.h>
#include <wx/pen.h>

#include "BitmapTestUtil.h"
#include "tests/support/TestSupport.h"

using namespace bmptest;

TEST(BitmapText, AtlasesAreSharedPerSizeAndWeight) {
    qwxBitmap a(10, 10), b(10, 10), c(10, 10);
    c.fontBold = true;
    int w = -1, h = -1;
    // The first use of a size and weight builds the atlas, so the count is taken after it. The
    // second bitmap has the same font settings and must add nothing.
    a.GetTextExtent("A", &w, &h);
    const size_t after = g_sharedFontBitmap.size();
    b.GetTextExtent("B", &w, &h);
    EXPECT_EQ(g_sharedFontBitmap.size(), after);
    c.GetTextExtent("C", &w, &h);
    // This holds only if no earlier call in the process has asked for bold at size 11.
    EXPECT_EQ(g_sharedFontBitmap.size(), after + 1);
    SHARED_FONT_BITMAP* light = getSharedFontBitmap(11, false);
    SHARED_FONT_BITMAP* bold = getSharedFontBitmap(11, true);
    EXPECT_NE(light, bold);
    EXPECT_EQ(light, getSharedFontBitmap(11, false));
    ASSERT_TRUE(light->atlas->usable());
    // The atlas is sized from the font size alone: 768 * 11 = 8448 columns and 3 * 11 = 33 rows.
    EXPECT_EQ(light->atlas->width, 768 * 11);
    EXPECT_EQ(light->atlas->height, 33);
    // Glyph boxes follow each other with two columns between them.
    for (int ch = 1; ch < 256; ++ch)
        EXPECT_EQ(light->glyphs[ch].x, light->glyphs[ch - 1].x + light->glyphs[ch - 1].width + 2);
    EXPECT_GT(light->glyphs[unsigned('W')].width, light->glyphs[unsigned('i')].width);
    // Coverage in alpha, colour channels 0; an 'H' has ink in its box.
    int ink = 0;
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < light->glyphs[unsigned('H')].width; ++x) {
            const Px p = at(*light->atlas, light->glyphs[unsigned('H')].x + x, y);
            EXPECT_EQ(p[1] + p[2] + p[3], 0);
            ink += p[0];
        }
    // The sum must exceed five fully covered pixels, so a few faint stray pixels do not pass for a
    // letter.
    EXPECT_GT(ink, 255 * 5);
}

TEST(BitmapText, ExtentAndDrawing) {
    qwxBitmap b(120, 20);
    int w = -1, h = -1;
    b.GetTextExtent("", &w, &h);
    EXPECT_EQ(w, 0);
    // Height is the font size and does not depend on the text, so even an empty string reports 11.
    EXPECT_EQ(h, 11);
    SHARED_FONT_BITMAP* atlas = getSharedFontBitmap(11, false);
    b.GetTextExtent(wxString("Hi") + wxUniChar(0xe9), &w, nullptr);
    // The width is the plain sum of the glyph boxes, without the gaps of the atlas or any kerning.
    // A null pointer for the height is accepted.
    EXPECT_EQ(w, atlas->glyphs[unsigned('H')].width + atlas->glyphs[unsigned('i')].width + atlas->glyphs[0xe9].width);
    // Beyond the atlas: the replacement glyph.
    b.GetTextExtent(wxString(wxUniChar(0x263A)), &w, nullptr);
    EXPECT_EQ(w, atlas->glyphs[unsigned('?')].width);

    fill(b, Px{0, 50, 60, 70});
    b.textColour = wxColour(255, 0, 0);
    // At opacity 0 the text must leave the colours of the whole picture as they were.
    b.DrawText("Gain 7", 2, 3, 0.0f);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 120; ++x) {
            const Px p = at(b, x, y);
            ASSERT_EQ(p[1], 50);
            ASSERT_EQ(p[2], 60);
            ASSERT_EQ(p[3], 70);
        }
    // A character from 128..255 is its atlas glyph laid on in the text colour.
    qwxBitmap one(20, 20);
    fill(one, Px{255, 0, 0, 0});
    one.textColour = *wxWHITE;
    one.DrawText(wxString(wxUniChar(0xe9)), 0, 0, 1.0f);
    const SHARED_FONT_GLYPH& g = atlas->glyphs[0xe9];
    int lit = 0;
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < g.width && x < 20; ++x) {
            const int cover = at(*atlas->atlas, g.x + x, y)[0];
            // White laid over black makes the red channel equal to the coverage in the atlas; the
            // margin of 1 allows for rounding in the blend.
            EXPECT_NEAR(at(one, x, y)[1], cover, 1);
            lit += cover > 0;
        }
    EXPECT_GT(lit, 5);
    one.DrawText("Clip me at the edge", 15, 15, 1.0f);  // clipped by the blend
}

TEST(BitmapText, GoldenTextLine) {
    qwxBitmap line(160, 16);
    fill(line, Px{255, 32, 36, 40});
    line.textColour = wxColour(230, 200, 120);
    line.DrawText("Drive 7.5 dB  Tone", 3, 2, 1.0f);
    // Weight and colour are read when text is measured or drawn. The width below is therefore that
    // of the bold text, and the line already drawn stays as it is.
    line.fontBold = true;
    line.textColour = wxColour(120, 220, 255);
    int w = 0;
    line.GetTextExtent("Drive 7.5 dB  Tone", &w, nullptr);
    line.DrawText("!", 3 + w + 4, 2, 0.8f);
    expectGolden(line, vlxtest::fixture("bitmap/golden_text.png"), 2);
}

TEST(BitmapText, FontBunch) {
    qwxFontBunch bunch(qwxAtlasFaceName);
    EXPECT_EQ(bunch.faceName().Lower(), wxString(qwxAtlasFaceName).Lower());
    wxFont* f = bunch.getFont(12, false);
    ASSERT_NE(f, nullptr);
    EXPECT_NEAR(f->GetPixelSize().GetHeight(), 11, 1);  // the toolkit rounds through points
    // The same size and weight return the same pointer, so the bunch keeps its fonts and callers
    // must not delete them.
    EXPECT_EQ(bunch.getFont(12, false), f);
    EXPECT_NE(bunch.getFont(12, true), f);
    EXPECT_TRUE(bunch.getFont(12, true)->GetWeight() > f->GetWeight());
    // Sizes far outside the useful range still have to give a font, so callers need no null check
    // for them.
    EXPECT_NE(bunch.getFont(0, false), nullptr);
    EXPECT_NE(bunch.getFont(100000, true), nullptr);
    bunch.setFaceName(qwxAtlasFaceName);
    EXPECT_EQ(bunch.getFont(12, false), f);  // same name: fonts kept
    bunch.setFaceName("No Such Face Vorlance");
    // An unknown face must be replaced by one that exists, and faceName() must report that one.
    EXPECT_NE(bunch.faceName(), "No Such Face Vorlance");
}

TEST(BitmapText, MemoryDcDrawsIntoTheStore) {
    qwxBitmap b(20, 10);
    // Alpha 33 is a marker: the toolkit draws colours only, and each pixel checked below must
    // still have it.
    fill(b, Px{33, 0, 0, 0});
    {
        // The inner block ends the life of the DC before the pixels are read, so that its drawing
        // is complete and the bitmap is released.
        qwxMemoryDC dc(&b);
        ASSERT_TRUE(dc.IsOk());
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxColour(10, 200, 30)));
        dc.DrawRectangle(5, 2, 4, 3);
        wxRect frame(12, 1, 6, 6);
        qwxBitmap::drawEtchedFrame(&dc, frame, false, wxColour(100, 100, 100));
        EXPECT_EQ(dc.GetPen(), *wxTRANSPARENT_PEN);
    }
    // The rectangle covers columns 5 to 8 and rows 2 to 4, so (6, 3) is inside and (4, 3) just
    // outside.
    EXPECT_EQ(at(b, 6, 3), (Px{33, 10, 200, 30}));
    EXPECT_EQ(at(b, 4, 3), (Px{33, 0, 0, 0}));
    // The frame colour 100 is moved by 64 each way, to 164 and 36. The frame spans rows 1 to 6, so
    // its bottom edge is at 1 + 6 - 1 = 6.
    EXPECT_EQ(at(b, 14, 1), (Px{33, 164, 164, 164}));  // light top edge
    EXPECT_EQ(at(b, 14, 6), (Px{33, 36, 36, 36}));     // dark bottom edge
    EXPECT_EQ(at(b, 12, 3), (Px{33, 164, 164, 164}));  // light left
    EXPECT_EQ(at(b, 14, 3), (Px{33, 0, 0, 0}));
    wxClassInfo* info = wxClassInfo::FindClass("qwxMemoryDC");
    ASSERT_NE(info, nullptr);
    // The class must be known to the toolkit's run-time type system as a kind of wxMemoryDC.
    EXPECT_TRUE(info->IsKindOf(CLASSINFO(wxMemoryDC)));
}
