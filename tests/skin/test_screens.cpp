// Screens composed from the shipped pictures and layouts: the rack with the
// chain header, the splitter trio and the amps, the module chooser, the options
// dialog and a tweak page. The PNGs are written for people to look at; the
// checks make sure every control shows its pictures on its face.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <wx/filename.h>

#include "SkinCompose.h"
#include "qwxTextFile/qwxTextFile.h"

using namespace skintest;

namespace {

// Makes the folder with its parents on every call. An existing folder is no error with this flag,
// so the tests can run singly and in any order.
std::string screenPath(const std::string& name) {
    wxFileName::Mkdir(VLX_SCREENS_DIR, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    return std::string(VLX_SCREENS_DIR) + "/" + name;
}

// Mean absolute channel difference of a region in two pictures of one size.
double regionDifference(qwxBitmap& a, qwxBitmap& b, int x0, int y0, int w, int h) {
    // Alpha is read but left out, so the sum covers three channels. Two pixels of which one
    // differs by 30 in each channel give 90 / (3 * 2) = 15.
    double sum = 0;
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            unsigned char r1, g1, b1, a1, r2, g2, b2, a2;
            a.getPixel(x, y, r1, g1, b1, a1);
            b.getPixel(x, y, r2, g2, b2, a2);
            sum += std::abs(r1 - r2) + std::abs(g1 - g2) + std::abs(b1 - b2);
            ++n;
        }
    return n ? sum / (3.0 * n) : 0;
}

// The picture and the layout are named apart because two rows can share a layout: utl_splitter_a
// and utl_splitter_b both use IDS_UTL_SPLITTER_GUI with different backgrounds.
struct RackRow {
    const char* id;
    const char* layout;
    int bx, by;  // small-button group, -1 none
};

// Composes a panel per row, checks that each control left a mark on its background, and stacks the
// panels with an empty slot at the end. Returns null when a layout or panel is missing, so callers
// have to check the result.
std::unique_ptr<qwxBitmap> composeRack(Composer& c, const std::vector<RackRow>& rows) {
    std::vector<std::unique_ptr<qwxBitmap>> panels;
    for (const RackRow& r : rows) {
        const auto it = layouts().find(r.layout);
        if (it == layouts().end()) return nullptr;
        std::set<std::string> pressed = {"IDS_INVERT", "IDS_HIRES", "IDS_NORMALIZE_INPUT"};
        auto p = c.panel(std::string(r.id) + "_background.jpg", it->second, pressed, r.bx, r.by);
        EXPECT_TRUE(p) << r.id;
        // The EXPECT only records the failure. An ASSERT cannot be used here because it returns no
        // value, so the function leaves by hand.
        if (!p) return nullptr;
        // Each control's pictures must show on the face.
        qwxBitmap* face = c.picture(std::string(r.id) + "_background.jpg");
        // Compares the composed panel with the bare background over the control's rectangle. A
        // control that drew nothing gives 0; the limit of 2.0 asks for a mean change of more than
        // 2 of 255 levels per channel.
        for (const LayoutControl& ctl : it->second.controls)
            EXPECT_GT(regionDifference(*p, *face, ctl.x, ctl.y, ctl.w, ctl.h), 2.0) << r.id << " " << ctl.name;
        panels.push_back(std::move(p));
    }
    // These pointers only borrow: panels and empty own the pictures and have to live until stack
    // has returned.
    std::vector<qwxBitmap*> parts;
    for (auto& p : panels) parts.push_back(p.get());
    // The empty slot below the chain, with its insert button.
    std::unique_ptr<qwxBitmap> empty(qwxBitmap::newCopy(c.picture("empty_above.jpg")));
    if (qwxBitmap* insert = c.picture("pushbutton_off_192.png"))
        empty->normal(insert, empty->width / 2 - insert->width / 2, empty->height / 2 - insert->height / 2, 1.0f);
    parts.push_back(empty.get());
    return stack(parts);
}

}  // namespace

TEST(SkinScreens, RackWithHeaderSplitterTrioAndAmps) {
    Composer c;
    auto rack = composeRack(c, {{"chainHeader", "IDS_CHAINHEADERPANEL", -1, -1},
                                {"utl_splitter_a", "IDS_UTL_SPLITTER_GUI", -1, -1},
                                {"amp_01", "IDS_AMP_01_GUI", 674, 5},
                                {"utl_splitter_b", "IDS_UTL_SPLITTER_GUI", -1, -1},
                                {"amp_03", "IDS_AMP_03_GUI", 674, 5},
                                {"utl_splitter_merge", "IDS_UTL_SPLITTER_MERGE_GUI", -1, -1},
                                {"amp_04", "IDS_AMP_04_GUI", 674, 11}});
    ASSERT_TRUE(rack);
    auto header = c.panel("chainHeader_background.jpg", layouts().at("IDS_CHAINHEADERPANEL"), {"IDS_NORMALIZE_INPUT"});
    ASSERT_TRUE(header);
    EXPECT_TRUE(savePng(*header, screenPath("chain_header.png")));
    EXPECT_EQ(rack->width, 750);
    // The seven rows in order and the 64 pixel empty slot, 832 in all. A change to the list above
    // or to a face's height has to be followed here.
    EXPECT_EQ(rack->height, 128 + 64 + 192 + 64 + 128 + 64 + 128 + 64);
    EXPECT_TRUE(savePng(*rack, screenPath("rack.png")));
    auto more = composeRack(c, {{"amp_05", "IDS_AMP_05_GUI", 674, 5},
                                {"amp_06", "IDS_AMP_06_GUI", 650, 60},
                                {"convolver", "IDS_CONVOLVER_GUI", 674, 5},
                                {"speaker_01", "IDS_SPEAKER_01_GUI", 674, 5},
                                {"reverb_3", "IDS_REVERB_3_GUI", 674, 5}});
    ASSERT_TRUE(more);
    EXPECT_TRUE(savePng(*more, screenPath("rack_more.png")));
}

TEST(SkinScreens, ModuleChooser) {
    Composer c;
    const int W = 720, H = 560;
    qwxBitmap screen(W, H);
    screen.set(wxColour(240, 240, 240), true);
    // Category bar: one button over its name per category, "Amps" pressed.
    const struct {
        const char* name;
        int type;
    } categories[] = {{"Stomp boxes", 11}, {"Amps", 14}, {"Preamps", 8}, {"Poweramps", 9},
                      {"Speakers", 10}, {"Effects", 12}, {"Tools", 13}};
    int x = 24;
    for (const auto& cat : categories) {
        qwxBitmap* b = c.picture(std::string(cat.type == 14 ? "pushbutton_on_" : "pushbutton_off_") +
                                 std::to_string(cat.type) + ".png");
        ASSERT_TRUE(b) << cat.type;
        screen.normal(b, x, 10, 1.0f);
        int tw = 0, th = 0;
        // GetTextExtent measures at the bitmap's current fontSize, so it is set first and to the
        // size the text is drawn with.
        screen.fontSize = 11;
        screen.GetTextExtent(cat.name, &tw, &th);
        // Centres the name 32 pixels right of the button's left edge: at x 24 a name 40 wide
        // starts at 24 + 32 - 20 = 36.
        Composer::text(screen, cat.name, x + 32 - tw / 2, 80, 11, false, *wxBLACK);
        x += 96;
    }
    screen.set(*wxWHITE, 5, 100, W - 5, H - 5, 1.0f);
    // Tiles: logo, name and description from each module's description file.
    const char* ids[] = {"amp_01", "amp_03", "amp_04", "amp_05", "amp_06", "utl_splitter_merge", "convolver",
                         "speaker_01", "reverb_3"};
    int i = 0;
    for (const char* id : ids) {
        // Two columns filled row by row: tile 3 goes to column 1, row 1, which is x 366 and y 196.
        const int tx = 12 + (i % 2) * 354, ty = 108 + (i / 2) * 88;
        qwxBitmap* logo = c.picture(std::string(id) + "_logo.jpg");
        ASSERT_TRUE(logo) << id;
        // The frame is drawn on a copy, so the composer's own picture stays unframed.
        std::unique_ptr<qwxBitmap> framed(qwxBitmap::newCopy(logo));
        framed->drawFrame(*wxBLACK);
        screen.fastBlit2(framed.get(), tx, ty, framed->width, framed->height, 0, 0);
        qwxTextFile ini;
        ASSERT_TRUE(ini.Open(skinPath(std::string(id) + ".ini"), wxConvUTF8)) << id;
        Composer::text(screen, ini.getFirstMatchingValue("Module name", id).ToStdString(), tx + 136, ty + 2, 12,
                       true, *wxBLACK);
        // The description wrapped by words at about 200 pixels.
        std::string line, rest = "Description: " + ini.getFirstMatchingValue("Description", "").ToStdString() + " ";
        int row = 0;
        while (!rest.empty() && row < 4) {
            // The text was given a trailing space and every cut ends after a space, so while rest
            // is not empty a space is found.
            const size_t sp = rest.find(' ');
            const std::string word = rest.substr(0, sp + 1);
            int tw = 0, th = 0;
            screen.fontSize = 10;
            screen.GetTextExtent(wxString::FromUTF8((line + word).c_str()), &tw, &th);
            // The line is printed before a word that would take it past 200 pixels. The test for
            // an empty line lets a single wider word stand alone instead of printing a blank row.
            if (tw > 200 && !line.empty()) {
                Composer::text(screen, line, tx + 136, ty + 20 + 12 * row++, 10, false, wxColour(60, 60, 60));
                line.clear();
            }
            line += word;
            rest.erase(0, sp + 1);
        }
        // The last line is still pending after the loop. Once four rows are printed, the remaining
        // text is dropped.
        if (row < 4) Composer::text(screen, line, tx + 136, ty + 20 + 12 * row, 10, false, wxColour(60, 60, 60));
        ++i;
    }
    EXPECT_TRUE(savePng(screen, screenPath("chooser.png")));
}

TEST(SkinScreens, OptionsDialogAndTweakPage) {
    Composer c;
    // Options: the module-height slider (Type 1, 128 x 16, 2 to 16 at 8) and the engine button.
    qwxBitmap options(400, 300);
    options.set(wxColour(236, 236, 236), true);
    Composer::text(options, "Options...", 12, 10, 13, true, *wxBLACK);
    Composer::text(options, "Module height", 20, 50, 11, false, *wxBLACK);
    LayoutControl slider;
    slider.cls = "qwxSlider";
    slider.x = 140;
    slider.y = 48;
    slider.w = 128;
    slider.h = 16;
    slider.params = {{"Type", "1"}, {"fMin", "2"}, {"fMax", "16"}, {"fValue", "8"}};
    qwxBitmap before(400, 300);
    // Taken before the slider is drawn; a later copy would hold the slider too and the difference
    // would be 0.
    before.copyDirect(&options);
    c.control(options, slider, false);
    EXPECT_GT(regionDifference(options, before, slider.x, slider.y, slider.w, slider.h), 2.0);
    Composer::text(options, "Processing engine", 20, 90, 11, false, *wxBLACK);
    ASSERT_TRUE(c.picture("pushbutton_off_88.png") && c.picture("pushbutton_on_96.png"));
    options.normal(c.picture("pushbutton_on_88.png"), 140, 86, 1.0f);
    Composer::text(options, "Real-time", 212, 90, 11, false, *wxBLACK);
    options.normal(c.picture("pushbutton_off_96.png"), 140, 112, 1.0f);
    Composer::text(options, "Mix down quality", 212, 116, 11, false, *wxBLACK);
    EXPECT_TRUE(savePng(options, screenPath("options.png")));

    // Tweak page of an amp: the board with its parts in columns, captions under them.
    qwxBitmap* board = c.picture("circuitboard.jpg");
    ASSERT_TRUE(board);
    std::unique_ptr<qwxBitmap> page(qwxBitmap::newCopy(board));
    // Outer lists are columns from left to right, inner ones parts from top to bottom, each a
    // picture and its caption.
    const std::vector<std::vector<std::pair<const char*, const char*>>> columns = {
        {{"tweak_input.png", ""}},
        {{"tweak_tube_v2.png", "Preamp stage 1"}, {"tweak_tube_v2.png", "Preamp stage 2"}},
        {{"tweak_tonestack.png", "Tone stack"}},
        {{"tweak_pentode.png", "Power amp"}, {"tweak_rectifier.png", "Power supply"}},
        {{"tweak_transformer.png", "Output transformer"}, {"tweak_nfb.png", "Feedback loop (NFB)"}},
        {{"tweak_output.png", ""}}};
    int total = 0;
    std::vector<int> widths;
    for (const auto& col : columns) {
        int w = 0;
        // A missing picture counts as width 0 here; the loop that draws the parts reports it.
        for (const auto& item : col) w = std::max(w, c.picture(item.first) ? c.picture(item.first)->width : 0);
        widths.push_back(w + 56);
        total += w + 56;
    }
    // Left edge that centres the columns: a page 1000 wide and a total of 800 give 500 - 400 =
    // 100.
    int d = page->width / 2 - total / 2;
    for (size_t k = 0; k < columns.size(); ++k) {
        const int cx = d + widths[k] / 2, n = int(columns[k].size());
        for (int h = 0; h < n; ++h) {
            qwxBitmap* pic = c.picture(columns[k][h].first);
            ASSERT_TRUE(pic) << columns[k][h].first;
            // Part centres lie 96 pixels apart around the middle of the page. With a height of
            // 400, two parts come at 152 and 248, and one part at 200.
            const int y = int((page->height - (n - 1) * 96) * 0.5f + 96 * h);
            page->normal(pic, cx - pic->width / 2, y - pic->height / 2, 1.0f);
            const std::string caption = columns[k][h].second;
            if (caption.empty()) continue;
            int tw = 0, th = 0;
            page->fontSize = 12;
            page->GetTextExtent(caption, &tw, &th);
            // White box reaching 5 pixels beyond the caption on each side; the text starts 11
            // below the picture, the box 6 below.
            page->set(*wxWHITE, cx - tw / 2 - 5, y + pic->height / 2 + 6, cx + tw / 2 + 5,
                      y + pic->height / 2 + 16 + th, 1.0f);
            Composer::text(*page, caption, cx - tw / 2, y + pic->height / 2 + 11, 12, false, *wxBLACK);
        }
        d += widths[k];
    }
    // The measuring tools along the top row.
    int tx = 10;
    for (const char* tool : {"tweak_frequency_response.png", "tweak_thd_analysis.png", "tweak_oscilloscope.png",
                             "tweak_transient.png", "tweak_ir.png"}) {
        qwxBitmap* pic = c.picture(tool);
        ASSERT_TRUE(pic) << tool;
        page->normal(pic, tx, 10, 1.0f);
        tx += pic->width + 10;
    }
    EXPECT_TRUE(savePng(*page, screenPath("tweak.png")));
}
