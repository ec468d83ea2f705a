// Every file name the program asks for exists in the shipped skin, loads with
// the project's bitmap loader, names its generator, and has the proportions
// its control relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/tokenzr.h>

#include "SkinFiles.h"
#include "qwxBitmap/qwxBitmap.h"

using namespace skintest;

namespace {

// Pictures that code asks for by a fixed Type, as (pattern, Types).
struct Pattern {
    // Format for fmt(), with one %d for the Type.
    const char* pattern;
    std::vector<int> types;
};

// Both ends are included: range(0, 19) gives 20 numbers. It is empty when b is below a.
std::vector<int> range(int a, int b) {
    std::vector<int> v;
    for (int i = a; i <= b; ++i) v.push_back(i);
    return v;
}

// Types hard-wired in the editor, the panels and the dialogs.
const std::vector<int> kPushTypes = [] {
    // A Type listed twice, such as 84, only has its check repeated.
    std::vector<int> v = {84, 85, 80, 95, 81, 82,   // small module buttons
                          84,                       // debug toggle
                          192,                      // insert module
                          88, 96,                   // options: real-time, mix-down
                          11, 14, 8, 9, 10, 12, 13,  // chooser categories
                          31, 32, 33, 40,           // speakers, microphone off
                          300, 301};                // file selector
    // Model n has Type 41 + n, so model 19 is Type 60.
    for (int t : range(41, 60)) v.push_back(t);      // microphone models 0 to 19
    return v;
}();

// Copies kPushTypes while it is being built, so it must stay below it: objects at this level are
// initialised in the order they are written.
const std::vector<Pattern> kPatterns = {
    {"pushbutton_on_%d.png", kPushTypes},
    {"pushbutton_off_%d.png", kPushTypes},
    {"perspectivebutton_on_%d.png", {1, 6, 7, 95, 8, 9}},
    {"perspectivebutton_off_%d.png", {1, 6, 7, 95, 8, 9}},
    {"slider_%d_h_top.png", {0, 1}},  // options dialog (1), signal page (0, 1)
    {"slider_%d_h_bottom.png", {0, 1}},
    {"tweak_speakers_%d.png", {1, 2, 4}},
    {"tweak_mike_%d.png", range(0, 19)},
};

// Names that carry no Type number. An entry added here is checked for existence by the first test.
const char* const kFixed[] = {
    "Vorlance.xrc", "skin.xrc", "filmstrip_100.png", "empty_above.jpg", "empty_below.jpg",
    "deletemodule.png", "move_here.png", "mb_background.jpg", "mb_exclamation.png", "mb_question.png",
    "mb_error.png", "splash.jpg", "no_logo.jpg", "generic_folder.png", "generic_file.png",
    "filtered_file.png", "chainHeader_background.jpg", "circuitboard.jpg", "tweak_none.png",
    "tweak_input.png", "tweak_output.png", "tweak_frequency_response.png", "tweak_thd_analysis.png",
    "tweak_oscilloscope.png", "tweak_transient.png", "tweak_ir.png", "tweak_genfilter.png",
    "tweak_pentode.png", "tweak_tube_v2.png", "tweak_tonestack.png", "tweak_cabinet_box.png",
    "tweak_rectifier.png", "tweak_transformer.png", "tweak_nfb.png", "tweak_db.png", "tweak_signalio.png",
    "tweak_mike_none.png", "tube_config_pf.jpg", "tube_config_pp.jpg", "tube_config_se.jpg",
};

// A film strip may come as PNG or in the system's own form.
bool stripExists(const std::string& stem) {
    // Either form is enough. stripSize() below reads the PNG when both are there.
    return skinFileExists(stem + ".png") || skinFileExists(stem + ".qeg");
}

// The pictures a layout control loads, from its class and Type.
std::vector<std::string> picturesOf(const LayoutControl& c) {
    // A control without a Type gives names with -1 in them, which then turn up in the list of
    // missing files.
    const int t = c.type();
    if (c.cls == "qwxKnob")
        return {fmt("knob_back_%d.png", t), fmt("knob_rotate_%d.png", t), fmt("knob_overlay_%d.png", t)};
    if (c.cls == "qwxPushButton") return {fmt("pushbutton_on_%d.png", t), fmt("pushbutton_off_%d.png", t)};
    if (c.cls == "qwxSlider") {
        // A slider is horizontal when IsVertical is absent or "0". The two directions use
        // different file names, so a wrong answer here would demand the wrong pair.
        const bool vertical = c.params.count("IsVertical") && c.params.at("IsVertical") != "0";
        return vertical ? std::vector<std::string>{fmt("slider_%d_top.png", t), fmt("slider_%d_bottom.png", t)}
                        : std::vector<std::string>{fmt("slider_%d_h_top.png", t), fmt("slider_%d_h_bottom.png", t)};
    }
    if (c.cls == "qwxSimpleProgress") return {fmt("progress_min_%d.png", t), fmt("progress_max_%d.png", t)};
    if (c.cls == "qwxTextDisplay")
        return {fmt("textdisplay_background_%d.png", t), fmt("textdisplay_highlight_%d.png", t)};
    if (c.cls == "qwxDropDown")
        return {fmt("graph_overlay_%d.png", t), fmt("graph_icon_%d.png", t), fmt("graph_icon_%db.png", t),
                fmt("graph_icon_%dc.png", t)};
    // Film strips also end here, because one of two file forms is enough for them; the test asks
    // stripExists() instead. Other classes need no picture.
    return {};
}

// 0 x 0 when neither form is there or the chosen one does not load.
Size stripSize(const std::string& stem) {
    return skinFileExists(stem + ".png") ? pictureSize(stem + ".png") : pictureSize(stem + ".qeg");
}

// Bare names of the files directly in the skin folder, in whatever order the system gives them, so
// comparisons must sort first. A folder that does not open gives an empty list, and the callers
// have to notice that themselves.
std::vector<std::string> folderFiles() {
    std::vector<std::string> names;
    wxDir dir(skinDir());
    wxString name;
    for (bool more = dir.IsOpened() && dir.GetFirst(&name, wxEmptyString, wxDIR_FILES); more;
         more = dir.GetNext(&name))
        names.push_back(name.ToStdString());
    return names;
}

// Reads in binary mode so that the bytes arrive unchanged. An empty result can mean an absent
// file, a short read or a file of no length.
std::string fileBytes(const std::string& name) {
    wxFFile f(skinPath(name), "rb");
    std::string bytes;
    if (!f.IsOpened()) return bytes;
    bytes.resize(size_t(f.Length()));
    if (f.Read(&bytes[0], bytes.size()) != bytes.size()) bytes.clear();
    return bytes;
}

// The length is tested first because the subtraction would wrap around for a string shorter than
// the tail. Case matters: ".PNG" does not match ".png".
bool endsWith(const std::string& s, const char* tail) {
    const std::string t = tail;
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

}  // namespace

TEST(SkinFiles, EveryNameTheProgramAsksForExists) {
    std::vector<std::string> missing;
    // Names are collected rather than failed one by one, so a single message lists everything that
    // is absent.
    auto need = [&](const std::string& n) {
        if (!skinFileExists(n)) missing.push_back(n);
    };
    for (const char* n : kFixed) need(n);
    for (const Pattern& p : kPatterns)
        for (int t : p.types) need(fmt(p.pattern, t));
    // The debug tweak-adjust knob is a film strip of Type 34.
    if (!stripExists("filmstrip_34")) missing.push_back("filmstrip_34.png|.qeg");
    for (const PanelName& p : modulePanels()) {
        need(p.faceFile());
        // Panels offered in the chooser also need a logo and an ini file, both named after the id
        // rather than the layout.
        if (p.chooser) {
            need(std::string(p.id) + "_logo.jpg");
            need(std::string(p.id) + ".ini");
        }
    }
    // Everything the layouts name.
    for (const auto& entry : layouts())
        for (const LayoutControl& c : entry.second.controls) {
            for (const std::string& n : picturesOf(c)) need(n);
            if (c.cls == "qwxFilmStripControl" && !stripExists(fmt("filmstrip_%d", c.type())))
                missing.push_back(fmt("filmstrip_%d.png|.qeg", c.type()));
        }
    EXPECT_TRUE(missing.empty()) << "missing from skins/: " << ::testing::PrintToString(missing);
}

TEST(SkinFiles, EveryPictureLoadsWithTheBitmapLoader) {
    int pictures = 0;
    for (const std::string& n : folderFiles()) {
        if (!endsWith(n, ".png") && !endsWith(n, ".jpg") && !endsWith(n, ".qeg")) continue;
        ++pictures;
        qwxBitmap b(skinPath(n), wxBITMAP_TYPE_ANY);
        EXPECT_TRUE(b.IsOk() && b.width > 0 && b.height > 0) << n;
    }
    // Without this count, an empty or unreadable folder would pass, since the loop would check
    // nothing.
    EXPECT_GT(pictures, 0) << "no pictures in " << skinDir();
}

TEST(SkinFiles, EveryFileNamesItsGenerator) {
    // The check goes both ways. Each file found is struck off the manifest's set, so a file
    // without an entry fails inside the loop and an entry without a file is left over at the end.
    const std::string manifest = fileBytes("MANIFEST.txt");
    ASSERT_FALSE(manifest.empty());
    std::set<std::string> listed;
    wxStringTokenizer lines(wxString::FromUTF8(manifest.c_str()), "\n");
    while (lines.HasMoreTokens()) {
        // The second Trim takes the left side. Trimming also removes the carriage return of a file
        // with Windows line ends, which would otherwise become part of the name.
        const wxString line = lines.GetNextToken().Trim().Trim(false);
        if (!line.empty() && !line.StartsWith("#")) listed.insert(line.ToStdString());
    }
    for (const std::string& n : folderFiles()) {
        // The manifest is not expected to list itself.
        if (n == "MANIFEST.txt") continue;
        EXPECT_TRUE(listed.count(n)) << n << " is not made by the generator";
        listed.erase(n);
        const std::string bytes = fileBytes(n);
        if (endsWith(n, ".png")) {
            // A PNG text chunk holds its type, the keyword, a zero byte and then the text. The
            // length 13 is 4 + 8 + 1 and keeps that zero; without it the string would end before
            // it and the search would not match.
            EXPECT_NE(bytes.find(std::string("tEXtSoftware\0", 13) + "Vorlance tools/skingen"), std::string::npos)
                << n;
        }
        if (endsWith(n, ".jpg")) {
            // FF FE is the JPEG comment marker. At bytes 2 and 3 it must directly follow the
            // two-byte start marker, so a comment further back does not count. The size is tested
            // first to keep the indexing in range.
            EXPECT_TRUE(bytes.size() > 6 && uint8_t(bytes[2]) == 0xFF && uint8_t(bytes[3]) == 0xFE &&
                        bytes.find("Vorlance tools/skingen") != std::string::npos)
                << n;
        }
    }
    EXPECT_TRUE(listed.empty()) << "listed but missing: " << ::testing::PrintToString(listed);
}

TEST(SkinFiles, PicturePairsAndStripsHaveTheProportionsTheControlsNeed) {
    // Knobs: the turning face is exactly twice the back; overlay and shadow cover the face.
    for (int t = 1; t <= 3; ++t) {
        const Size back = pictureSize(fmt("knob_back_%d.png", t)), rot = pictureSize(fmt("knob_rotate_%d.png", t));
        const Size over = pictureSize(fmt("knob_overlay_%d.png", t)),
                   shadow = pictureSize(fmt("knob_rotateshadow_%d.png", t));
        // The composer draws the turning picture at half its size, so only this ratio makes it
        // match the back.
        EXPECT_EQ(rot.w, 2 * back.w) << t;
        EXPECT_EQ(rot.h, 2 * back.h) << t;
        EXPECT_TRUE(over.w >= back.w && over.h >= back.h && shadow.w >= back.w && shadow.h >= back.h) << t;
    }
    // Two-state pictures share one size; perspective faces are four times a whole face.
    auto samePair = [](const std::string& a, const std::string& b) {
        // Two pictures that both fail to load would be equal at 0 x 0; the test for a width above
        // 0 catches that.
        const Size x = pictureSize(a), y = pictureSize(b);
        EXPECT_TRUE(x.w > 0 && x.w == y.w && x.h == y.h) << a << " / " << b;
        return x;
    };
    for (int t : kPushTypes) samePair(fmt("pushbutton_on_%d.png", t), fmt("pushbutton_off_%d.png", t));
    for (int t : {1, 6, 7, 95, 8, 9}) {
        const Size s = samePair(fmt("perspectivebutton_on_%d.png", t), fmt("perspectivebutton_off_%d.png", t));
        // The face is halved twice when drawn, so both sides must divide by 4 to come out whole:
        // 200 goes to 100 and then 50.
        EXPECT_TRUE(s.w % 4 == 0 && s.h % 4 == 0 && s.w / 4 > 4) << t;
    }
    for (int t : {0, 1}) samePair(fmt("slider_%d_h_top.png", t), fmt("slider_%d_h_bottom.png", t));
    // Strips: a whole number of square frames; the perspective housing needs two runs.
    for (const char* stem : {"filmstrip_34", "filmstrip_50", "filmstrip_100"}) {
        const Size s = stripSize(stem);
        // Stops the test here, because the next lines divide by the width.
        ASSERT_GT(s.w, 0) << stem;
        EXPECT_EQ(s.h % s.w, 0) << stem;
        // Two frames are the least that leaves one for the released and one for the pressed half
        // of the housing strip.
        EXPECT_GE(s.h / s.w, 2) << stem;
    }
    // Housing and button face are drawn at the same corner, so a housing frame must be as wide as
    // the face at a quarter of its size.
    EXPECT_EQ(stripSize("filmstrip_100").w, pictureSize("perspectivebutton_on_1.png").w / 4);
    // Empty slots and the insert button fit the 750-pixel rack.
    EXPECT_EQ(pictureSize("empty_above.jpg").w, 750);
    EXPECT_EQ(pictureSize("empty_above.jpg").h, 64);
    EXPECT_LT(pictureSize("pushbutton_off_192.png").w, 750);
}

TEST(SkinFiles, KnobFacesPointAtTheMinimumWhenUnturned) {
    // The turning image is drawn unturned at the minimum, so its pointer must sit
    // at the lower left (225 degrees on the screen); only the pointer is bright on
    // the dark skirt ring.
    for (int t = 1; t <= 3; ++t) {
        qwxBitmap rot(skinPath(fmt("knob_rotate_%d.png", t)), wxBITMAP_TYPE_ANY);
        ASSERT_TRUE(rot.IsOk()) << t;
        // One unit is a hundredth of the width, which makes the ring below independent of picture
        // size: at 200 pixels wide, radius 30 to 36 means 60 to 72 pixels.
        const double c = rot.width / 2.0, unit = rot.width / 100.0;
        double sx = 0, sy = 0;
        int bright = 0;
        for (int y = 0; y < rot.height; ++y)
            for (int x = 0; x < rot.width; ++x) {
                // Measured from the pixel's middle, with y turned to point upwards, so that angles
                // grow counter-clockwise from the right as atan2 expects.
                const double dx = x + 0.5 - c, dy = c - (y + 0.5), r = std::hypot(dx, dy) / unit;
                if (r < 30 || r > 36) continue;
                unsigned char cr, cg, cb, ca;
                rot.getPixel(x, y, cr, cg, cb, ca);
                // Keeps only nearly opaque, nearly white pixels.
                if (ca < 200 || cr < 200 || cg < 200 || cb < 180) continue;
                // Adding up the offsets gives the pointer's mean direction. No division by the
                // count is needed, since atan2 depends only on the ratio of the sums.
                sx += dx;
                sy += dy;
                ++bright;
            }
        // With no bright pixel both sums would be 0 and the angle would mean nothing.
        ASSERT_GT(bright, 0) << t;
        const double angle = std::atan2(sy, sx) * 180.0 / 3.14159265358979;
        // atan2 answers from -180 to 180, so the lower left comes out as -135 and is lifted to
        // 225. Six degrees either way are accepted.
        EXPECT_NEAR(angle < 0 ? angle + 360 : angle, 225.0, 6.0) << "knob_rotate_" << t;
    }
}

#ifdef VLX_SKINGEN
// The committed skin is what the generator makes from its tables now: a table
// edited without regenerating shows up here.
TEST(SkinFiles, CommittedSkinMatchesTheGenerator) {
    // The generator run is skipped, not failed, on a machine without this tool.
    if (std::system("command -v rsvg-convert > /dev/null 2>&1") != 0) GTEST_SKIP() << "rsvg-convert missing";
    const wxString out = wxFileName::CreateTempFileName("vlx-skin");
    // CreateTempFileName makes an empty file to reserve the name. It is removed so that a folder
    // can take its place.
    wxRemoveFile(out);
    const std::string cmd = std::string(VLX_SKINGEN) + " skin '" + out.ToStdString() + "' > /dev/null";
    // Nothing below makes sense without a finished output folder, so a failed run ends the test
    // here.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::vector<std::string> made;
    wxDir dir(out);
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES); more; more = dir.GetNext(&name))
        made.push_back(name.ToStdString());
    std::vector<std::string> shipped = folderFiles();
    // Both lists come in folder order, so they are sorted before being compared as a whole. A file
    // on one side only fails here, and the loop still goes on to compare contents.
    std::sort(made.begin(), made.end());
    std::sort(shipped.begin(), shipped.end());
    EXPECT_EQ(made, shipped);
    for (const std::string& n : made) {
        if (endsWith(n, ".png") || endsWith(n, ".jpg") || endsWith(n, ".qeg")) {
            // Pictures are compared as decoded pixels, not bytes, so a different encoding of the
            // same image passes.
            qwxBitmap a(out + "/" + n, wxBITMAP_TYPE_ANY), b(skinPath(n), wxBITMAP_TYPE_ANY);
            ASSERT_TRUE(a.IsOk() && b.IsOk()) << n;
            // Must hold before the loops, which read b at the coordinates of a.
            ASSERT_TRUE(a.width == b.width && a.height == b.height) << n;
            double diff = 0;
            for (int y = 0; y < a.height; ++y)
                for (int x = 0; x < a.width; ++x) {
                    unsigned char p[4], q[4];
                    a.getPixel(x, y, p[0], p[1], p[2], p[3]);
                    b.getPixel(x, y, q[0], q[1], q[2], q[3]);
                    for (int k = 0; k < 4; ++k) diff += std::abs(p[k] - q[k]);
                }
            // Mean difference per channel value, on a scale of 0 to 255. A 10 x 10 picture has 400
            // such values, so a total of 400 gives 1.0 and passes, while 800 gives 2.0 and fails.
            // Being a mean, it lets a few strongly different pixels through in a large picture.
            EXPECT_LT(diff / (4.0 * a.width * a.height), 1.5) << n;
        } else {
            // Everything that is not a picture must match byte for byte.
            wxFFile f(out + "/" + n, "rb");
            std::string bytes(size_t(f.Length()), '\0');
            ASSERT_EQ(f.Read(&bytes[0], bytes.size()), bytes.size());
            EXPECT_EQ(bytes, fileBytes(n)) << n;
        }
    }
    wxFileName::Rmdir(out, wxPATH_RMDIR_RECURSIVE);
}
#endif
