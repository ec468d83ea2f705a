// The layout files: well-formed, holding every object the program loads with
// the controls it looks up, and laid out to the sizes the pictures give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/xml/xml.h>

#include "SkinFiles.h"
#include "qwxBitmap/qwxBitmap.h"
#include "qwxTextFile/qwxTextFile.h"

using namespace skintest;

namespace {

// One row of the expectations: a layout by name, the class of its outermost object, and the
// controls it has to hold. The controls are a minimum, so a layout may carry more than its row
// lists without failing.
struct Wanted {
    const char* layout;
    const char* cls;
    std::vector<std::pair<const char*, const char*>> controls;  // name, class ("" any skinned control)
};

const char* const K = "qwxKnob";
const char* const B = "qwxPushButton";

// A row with an empty control list checks only that the layout exists and has the given class. A
// layout without a row is not looked at by the test that walks this table, so a new panel needs a
// row here to be covered.
const std::vector<Wanted> kWanted = {
    {"IDS_EMPTYPANEL", "wxPanel", {}},
    {"IDS_POPUP_ON_MODULE_FACE", "wxMenu", {}},
    {"IDS_CHAINHEADERPANEL", "wxPanel",
     {{"IDS_INPUT_LEVEL", K}, {"IDS_OUTPUT_LEVEL", K}, {"IDS_NORMALIZE_INPUT", B}, {"IDS_NORMALIZE_OUTPUT", B},
      {"IDS_PROGRESS_INPUT", "qwxSimpleProgress"}, {"IDS_PROGRESS_OUTPUT", "qwxSimpleProgress"},
      {"IDS_PROGRESS_DAC", "qwxSimpleProgress"}, {"IDS_LIMIT_LAMP", ""}, {"IDS_DROPDOWN_PROGRAMS", "qwxDropDown"},
      {"IDS_DROPDOWN_BANKS", "qwxDropDown"}, {"IDS_SAVE_PROGRAM", B}, {"IDS_NEW_PROGRAM", B},
      {"IDS_DELETE_PROGRAM", B}, {"IDS_EXPORT_PROGRAM", B}, {"IDS_IMPORT_PROGRAM", B}, {"IDS_SAVE_BANK", B},
      {"IDS_NEW_BANK", B}, {"IDS_DELETE_BANK", B}, {"IDS_EXPORT_BANK", B}, {"IDS_IMPORT_BANK", B},
      {"IDS_HELP_FILE", B}, {"IDS_ABOUT", B}, {"IDS_OPTIONS", B}}},
    {"IDS_UTL_SPLITTER_GUI", "wxPanel", {{"IDS_SAY_CHAIN", "qwxTextDisplay"}}},
    {"IDS_UTL_SPLITTER_MERGE_GUI", "wxPanel",
     {{"IDS_PAN_A", K}, {"IDS_PAN_B", K}, {"IDS_MIX", "qwxSlider"}, {"IDS_INVERT", B},
      {"IDS_SAY_BLEND", "qwxTextDisplay"}, {"IDS_RESET_BLEND", B}}},
    {"IDS_AMP_01_GUI", "wxPanel",
     {{"IDS_EQ_BASS", K}, {"IDS_EQ_MID", K}, {"IDS_EQ_TREBLE", K}, {"IDS_GAIN1", K}, {"IDS_GAIN2", K},
      {"IDS_GAIN3", K}, {"IDS_OUTPUT_ADJUST", K}, {"IDS_DRIVE", K}, {"IDS_BLEND1", K}, {"IDS_BLEND2", K},
      {"IDS_BLEND3", K}}},
    {"IDS_AMP_03_GUI", "wxPanel",
     {{"IDS_EQ_BASS", K}, {"IDS_EQ_MID", K}, {"IDS_EQ_TREBLE", K}, {"IDS_PRESENCE", K}, {"IDS_GAIN1", K},
      {"IDS_OUTPUT_ADJUST", K}, {"IDS_DRIVE", K}, {"IDS_CLEANSWITCH", ""}}},
    {"IDS_AMP_04_GUI", "wxPanel",
     {{"IDS_EQ_BASS", K}, {"IDS_EQ_MID", K}, {"IDS_EQ_TREBLE", K}, {"IDS_GAIN1", K}, {"IDS_OUTPUT_ADJUST", K},
      {"IDS_DRIVE", K}, {"IDS_CLEANSWITCH", ""}}},
    {"IDS_AMP_05_GUI", "wxPanel",
     {{"IDS_EQ_BASS", K}, {"IDS_EQ_MID", K}, {"IDS_EQ_TREBLE", K}, {"IDS_GAIN1", K}, {"IDS_OUTPUT_ADJUST", K},
      {"IDS_DRIVE", K}}},
    {"IDS_AMP_06_GUI", "wxPanel",
     {{"IDS_EQ_BASS", K}, {"IDS_EQ_MID", K}, {"IDS_EQ_TREBLE", K}, {"IDS_GAIN1", K}, {"IDS_GAIN2", K},
      {"IDS_OUTPUT_ADJUST", K}, {"IDS_TREMOLO_DEPTH", K}, {"IDS_TREMOLO_SPEED", K}, {"IDS_DRIVE", K},
      {"IDS_PRESENCE", K}}},
    {"IDS_CONVOLVER_GUI", "wxPanel",
     {{"IDS_LOAD", B}, {"IDS_FORCE_DOWNSAMPLING", B}, {"IDS_HIRES", B}, {"IDS_DROPDOWN_FILES", "qwxDropDown"},
      {"IDS_BASS", K}, {"IDS_TREBLE", K}, {"IDS_TYPE_A", K}, {"IDS_TYPE_B", K}}},
    {"IDS_SPEAKER_01_GUI", "wxPanel",
     {{"IDS_CABINET", B}, {"IDS_SPEAKERS", B}, {"IDS_MICROPHONE", B}, {"IDS_BASS", K}, {"IDS_TREBLE", K},
      {"IDS_TYPE_A", K}, {"IDS_TYPE_B", K}, {"IDS_DRIVE", K}}},
    {"IDS_REVERB_3_GUI", "wxPanel", {{"IDS_LOAD", B}, {"IDS_DROPDOWN_FILES", "qwxDropDown"}, {"IDS_WET_MIX", K}}},
    {"IDS_AMP_OSTRELDROVAN_GUI", "wxPanel",
     {{"IDS_HIGH_INPUT", B}, {"IDS_LEAD_CHANNEL", B}, {"IDS_BRIGHT", B}, {"IDS_CRUNCH", B}, {"IDS_OUTPUT_ADJUST", K},
      {"IDS_LEAD_GAIN", K}, {"IDS_LEAD_POST", K}, {"IDS_RYTHM_GAIN", K}, {"IDS_RYTHM_POST", K}, {"IDS_RESONANCE", K},
      {"IDS_PRESENCE", K}, {"IDS_BASS", K}, {"IDS_MID", K}, {"IDS_TREBLE", K}, {"IDS_LED_RYTHM", "qwxStaticBitmap"},
      {"IDS_LED_LEAD", "qwxStaticBitmap"}}},
    {"IDS_PRE_OSTRELDROVAN_GUI", "wxPanel",
     {{"IDS_HIGH_INPUT", B}, {"IDS_LEAD_CHANNEL", B}, {"IDS_BRIGHT", B}, {"IDS_CRUNCH", B}, {"IDS_OUTPUT_ADJUST", K},
      {"IDS_LEAD_GAIN", K}, {"IDS_LEAD_POST", K}, {"IDS_RYTHM_GAIN", K}, {"IDS_RYTHM_POST", K}, {"IDS_BASS", K},
      {"IDS_MID", K}, {"IDS_TREBLE", K}, {"IDS_LED_RYTHM", "qwxStaticBitmap"}, {"IDS_LED_LEAD", "qwxStaticBitmap"}}},
    {"IDS_AMP_OSTRELDROVANPLUS_GUI", "wxPanel",
     {{"IDS_LEAD_CHANNEL", B}, {"IDS_BRIGHT", B}, {"IDS_CRUNCH", B}, {"IDS_OUTPUT_ADJUST", K}, {"IDS_PRE", K},
      {"IDS_POST", K}, {"IDS_RESONANCE", K}, {"IDS_PRESENCE", K}, {"IDS_BASS", K}, {"IDS_MID", K}, {"IDS_TREBLE", K},
      {"IDS_LED_CHANNEL", "qwxStaticBitmap"}, {"IDS_SAY_CHANNEL", "qwxStaticText"}, {"IDS_LABEL_BRIGHT", ""},
      {"IDS_LABEL_CRUNCH", ""}}},
    {"IDS_POWER_OSTRELDROVAN_GUI", "wxPanel", {{"IDS_OUTPUT_ADJUST", K}, {"IDS_RESONANCE", K}, {"IDS_PRESENCE", K}}},
};

// The face size each control takes from its pictures; w or h 0 where the layout decides.
Size faceFromPictures(const LayoutControl& c) {
    // The type number picks the picture set, so a knob of type 3 is measured from
    // knob_rotate_3.png.
    const int t = c.type();
    if (c.cls == "qwxKnob") {
        // The knob's picture is twice the face size in both directions: a 96 x 96 picture calls
        // for a 48 x 48 control.
        const Size r = pictureSize(fmt("knob_rotate_%d.png", t));
        return {r.w / 2, r.h / 2};
    }
    if (c.cls == "qwxPushButton") return pictureSize(fmt("pushbutton_on_%d.png", t));
    if (c.cls == "qwxSimpleProgress") return pictureSize(fmt("progress_min_%d.png", t));
    if (c.cls == "qwxTextDisplay") return pictureSize(fmt("textdisplay_background_%d.png", t));
    if (c.cls == "qwxFilmStripControl") {
        // The PNG wins when both formats exist; the .qeg file is measured only when there is no
        // PNG.
        Size s = skinFileExists(fmt("filmstrip_%d.png", t)) ? pictureSize(fmt("filmstrip_%d.png", t))
                                                             : pictureSize(fmt("filmstrip_%d.qeg", t));
        // The face is one square frame as wide as the strip, so the strip's height says nothing
        // about the control: a 40 x 400 strip gives 40 x 40.
        return {s.w, s.w};
    }
    // A slider's pictures fix only its thickness. The 0 leaves the length to the layout, because
    // the caller skips a dimension that is 0.
    if (c.cls == "qwxSlider" && c.number("IsVertical", 0) != 0) return {pictureSize(fmt("slider_%d_top.png", t)).w, 0};
    if (c.cls == "qwxSlider") return {0, pictureSize(fmt("slider_%d_h_top.png", t)).h};
    // Classes without a rule here give 0 x 0, so neither of their dimensions is compared.
    return {};
}

}  // namespace

TEST(SkinLayouts, BothFilesAreWellFormedLayoutResources) {
    for (const char* file : {"Vorlance.xrc", "skin.xrc"}) {
        wxXmlDocument doc;
        // Load fails on XML that is not well-formed, and stopping here keeps GetRoot from being
        // used on an empty document.
        ASSERT_TRUE(doc.Load(skinPath(file))) << file;
        ASSERT_TRUE(doc.GetRoot());
        EXPECT_EQ(doc.GetRoot()->GetName(), "resource") << file;
        // Comments between the objects are siblings in this list too, hence the test for element
        // nodes.
        for (wxXmlNode* n = doc.GetRoot()->GetChildren(); n; n = n->GetNext())
            if (n->GetType() == wxXML_ELEMENT_NODE) {
                EXPECT_EQ(n->GetName(), "object") << file;
                // A missing name reads as an empty string and fails here as well.
                EXPECT_TRUE(n->GetAttribute("name").StartsWith("IDS_")) << file;
            }
    }
}

TEST(SkinLayouts, EveryLayoutHoldsTheControlsItsPanelLooksUp) {
    for (const Wanted& w : kWanted) {
        const auto it = layouts().find(w.layout);
        // Must stop the test: the iterator is dereferenced on the next line.
        ASSERT_NE(it, layouts().end()) << w.layout;
        EXPECT_EQ(it->second.cls, w.cls) << w.layout;
        for (const auto& c : w.controls) {
            const LayoutControl* found = it->second.find(c.first);
            ASSERT_TRUE(found) << w.layout << " lacks " << c.first;
            // An empty class string ends at its first character, which sends the control to the
            // else branch. There rfind with position 0 can match only at the start, so it tests
            // for the prefix qwx.
            if (*c.second) EXPECT_EQ(found->cls, c.second) << w.layout << " " << c.first;
            else EXPECT_EQ(found->cls.rfind("qwx", 0), 0u) << w.layout << " " << c.first;
        }
    }
    // The face menu offers the panel's commands.
    wxXmlDocument doc;
    ASSERT_TRUE(doc.Load(skinPath("skin.xrc")));
    std::string menu;
    // Joins the names of the menu's direct children, each followed by a space, into one string to
    // search. Entries nested deeper, as in a submenu, are not collected.
    for (wxXmlNode* n = doc.GetRoot()->GetChildren(); n; n = n->GetNext())
        if (n->GetAttribute("name") == "IDS_POPUP_ON_MODULE_FACE")
            for (wxXmlNode* i = n->GetChildren(); i; i = i->GetNext()) menu += i->GetAttribute("name") + " ";
    for (const char* id : {"IDS_REPLACE_MODULE", "IDS_INSERT_MODULE_BEFORE", "IDS_INSERT_MODULE_AFTER",
                           "IDS_DELETE_MODULE", "IDS_TWEAK", "IDS_FORCE_MONO", "IDS_FORCE_STEREO"})
        EXPECT_NE(menu.find(id), std::string::npos) << id;
}

TEST(SkinLayouts, ControlsAreSizedByTheirPicturesAndStayOnTheirFace) {
    for (const PanelName& p : modulePanels()) {
        const auto it = layouts().find(p.layout);
        ASSERT_NE(it, layouts().end()) << p.layout;
        const Layout& l = it->second;
        // The picture and the layout have to agree, and both follow the rack's grid: 750 pixels
        // wide and a whole number of 64 pixel units high, so 192 passes and 200 does not.
        const Size face = pictureSize(p.faceFile());
        EXPECT_EQ(face.w, l.w) << p.id;
        EXPECT_EQ(face.h, l.h) << p.id;
        EXPECT_EQ(face.w, 750) << p.id;
        EXPECT_EQ(face.h % 64, 0) << p.id;
    }
    // The header's picture is named directly; this pair only demands that picture and layout
    // agree.
    const Size header = pictureSize("chainHeader_background.jpg");
    EXPECT_EQ(header.w, layouts().at("IDS_CHAINHEADERPANEL").w);
    EXPECT_EQ(header.h, layouts().at("IDS_CHAINHEADERPANEL").h);
    for (const auto& entry : layouts()) {
        // Only panels have a face; the popup menu is among the layouts too.
        if (entry.second.cls != "wxPanel") continue;
        for (const LayoutControl& c : entry.second.controls) {
            const Size s = faceFromPictures(c);
            if (s.w) {
                EXPECT_EQ(c.w, s.w) << entry.first << " " << c.name;
            }
            if (s.h) {
                EXPECT_EQ(c.h, s.h) << entry.first << " " << c.name;
            }
            // Clear of the drag strips at both ends of the face.
            EXPECT_GE(c.x, 28) << entry.first << " " << c.name;
            // 722 is 750 less the 28 pixel strip on the right: a control 32 wide may start at 690
            // at the latest.
            EXPECT_LE(c.x + c.w, 722) << entry.first << " " << c.name;
            EXPECT_GE(c.y, 0) << entry.first << " " << c.name;
            EXPECT_LE(c.y + c.h, entry.second.h) << entry.first << " " << c.name;
            if (c.cls == "qwxKnob" || c.cls == "qwxSlider" || c.cls == "qwxSimpleProgress") {
                // Strictly less, so a control that gives neither bound fails: both read as 0.
                EXPECT_LT(c.number("fMin", 0), c.number("fMax", 0)) << entry.first << " " << c.name;
                // The default lies far below the minimum of a usual range, so a control without
                // fValue fails the range check instead of passing as 0.
                const float v = c.number("fValue", -1e9f);
                EXPECT_TRUE(v >= c.number("fMin", 0) && v <= c.number("fMax", 0)) << entry.first << " " << c.name;
            }
        }
    }
}

TEST(SkinLayouts, ChooserDescriptionsNameEveryOfferedModule) {
    for (const PanelName& p : modulePanels()) {
        // Modules the chooser does not offer need no description file.
        if (!p.chooser) continue;
        qwxTextFile ini;
        ASSERT_TRUE(ini.Open(skinPath(std::string(p.id) + ".ini"), wxConvUTF8)) << p.id;
        // With an empty default, a missing key and a key without a value fail alike.
        EXPECT_FALSE(ini.getFirstMatchingValue("Module name", "").empty()) << p.id;
        EXPECT_FALSE(ini.getFirstMatchingValue("Description", "").empty()) << p.id;
    }
}
