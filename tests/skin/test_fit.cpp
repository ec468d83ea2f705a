// Every face of the skin's panel table, measured with the toolkit's text extent
// at the face's own font (DejaVu Sans, the sizes the generator prints at): each
// control stays on its face and clear of every other control, and each printed
// text stays on the face and clear of the name plate, of the other controls and
// of the other controls' texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/font.h>

#include "tools/skingen/skinPanels.h"

namespace {

struct Box {
    double x0, y0, x1, y1;
    bool meets(const Box& o, double gap) const {
        return x0 < o.x1 + gap && o.x0 < x1 + gap && y0 < o.y1 + gap && o.y0 < y1 + gap;
    }
};

std::string describe(const Box& b) {
    char s[96];
    snprintf(s, sizeof s, "[%.0f,%.0f .. %.0f,%.0f]", b.x0, b.y0, b.x1, b.y1);
    return s;
}

// The ink box of a printed text: the toolkit's width plus the letter spacing,
// from the cap height above the baseline to the descent below it.
Box textBox(wxDC& dc, const skin::PrintedText& t) {
    // Fractional sizes: measured at ten times the size and scaled back.
    const wxFont font(wxFontInfo(wxSize(0, int(t.size * 10 + 0.5))).FaceName("DejaVu Sans").Bold(t.bold));
    dc.SetFont(font);
    wxCoord w = 0, h = 0, descent = 0;
    const wxString s = wxString::FromUTF8(t.text.c_str());
    dc.GetTextExtent(s, &w, &h, &descent);
    const double width = w / 10.0 + t.spacing * double(s.length());
    const double x0 = t.anchor == "middle" ? t.x - width / 2 : t.anchor == "end" ? t.x - width : t.x;
    const bool lower = s.find_first_of("gjpqy,") != wxString::npos;
    return {x0, t.y - 0.73 * t.size, x0 + width, t.y + (lower ? 0.24 * t.size : 0.0)};
}

Box controlBox(const skin::Control& c) {
    int w = 0, h = 0;
    skin::controlSize(c, w, h);
    return {c.x - w / 2.0, c.y - h / 2.0, c.x + w / 2.0, c.y + h / 2.0};
}

}  // namespace

TEST(SkinFit, EveryFaceKeepsItsControlsAndTextsApart) {
    wxBitmap scratch(8, 8);
    wxMemoryDC dc(scratch);
    ASSERT_TRUE(wxFont(wxFontInfo(10).FaceName("DejaVu Sans")).IsOk());
    int faces = 0;
    for (const skin::Panel& p : skin::panelTable()) {
        SCOPED_TRACE(p.id);
        ++faces;
        const double W = 750, H = 64.0 * p.units;
        // The drag strips at both ends belong to the rack.
        const Box face{28, 0, W - 28, H};
        std::vector<Box> controls;
        for (const skin::Control& c : p.controls) controls.push_back(controlBox(c));
        for (size_t i = 0; i < controls.size(); ++i) {
            const Box& b = controls[i];
            EXPECT_TRUE(b.x0 >= face.x0 && b.x1 <= face.x1 && b.y0 >= face.y0 && b.y1 <= face.y1)
                << p.controls[i].name << " leaves the face: " << describe(b);
            for (size_t j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(b.meets(controls[j], 0))
                    << p.controls[i].name << " overlaps " << p.controls[j].name;
        }
        double ruleY, ruleX0, ruleX1;
        skin::plateRule(p, ruleY, ruleX0, ruleX1);
        const Box rule{ruleX0, ruleY - 1, ruleX1, ruleY + 1};
        for (size_t i = 0; i < controls.size(); ++i)
            EXPECT_FALSE(controls[i].meets(rule, 2)) << p.controls[i].name << " runs into the name plate";

        const std::vector<skin::PrintedText> texts = skin::faceTexts(p);
        std::vector<Box> boxes;
        for (const skin::PrintedText& t : texts) boxes.push_back(textBox(dc, t));
        for (size_t i = 0; i < texts.size(); ++i) {
            const skin::PrintedText& t = texts[i];
            const Box& b = boxes[i];
            const std::string what = "\"" + t.text + "\" " + describe(b);
            EXPECT_TRUE(b.x0 >= face.x0 && b.x1 <= face.x1 && b.y0 >= face.y0 && b.y1 <= face.y1)
                << what << " leaves the face";
            for (size_t k = 0; k < controls.size(); ++k) {
                if (int(k) == t.owner) continue;
                EXPECT_FALSE(b.meets(controls[k], 2)) << what << " runs into " << p.controls[k].name;
            }
            for (size_t j = i + 1; j < texts.size(); ++j) {
                if (texts[j].owner == t.owner && t.owner >= 0) continue;
                EXPECT_FALSE(b.meets(boxes[j], 1)) << what << " runs into \"" << texts[j].text << "\"";
            }
        }
        // Every knob says what it is.
        for (const skin::Control& c : p.controls)
            if (c.kind == skin::Kind::Knob) {
                EXPECT_TRUE(c.label && *c.label) << c.name << " has no label";
            }
    }
    EXPECT_GT(faces, 0);
}
