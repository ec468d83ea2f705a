// The board for a module that publishes each kind of item: top-row and automatic
// places, hit test, captions, the pictures it composites, and which pages make it
// rebuild the module.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/frame.h>

#include "TweakTestModule.h"
#include "qwxBitmap/qwxBitmap.h"
#include "qwxModeling/cabinetPages.h"
#include "qwxModeling/tweakPages.h"

using namespace tweaktest;

namespace {

// The rig is declared first because the dialog is built with its module, and it is therefore
// destroyed last. Composing the board in the constructor gives the tests a list that is already
// placed.
struct Board {
    Rig rig;
    tweakModuleDialog board{nullptr, rig.module, 10010, "Module Tweak GUI"};
    Board() { board.composeBoard(); }
    const TWEAK_PARAM& item(size_t i) const { return board.tweakList.at(i); }
    // Finds the first item of a type, so for TWEAK_TYPE_PICTURE it gives the input picture and not
    // the arrow or the output. Gives -1 when the type is not on the board.
    int indexOf(int type) const {
        for (size_t i = 0; i < board.tweakList.size(); ++i)
            if (board.tweakList[i].type == type) return int(i);
        return -1;
    }
};

}  // namespace

TEST(TweakBoard, PlacesTheTopRowAndTheColumns) {
    Board b;
    // Every skin picture of the board is 64 x 48 and the board 750 x 402.
    ASSERT_TRUE(b.board.boardBitmap && b.board.boardBitmap->width == 750 && b.board.boardBitmap->height == 402);
    struct Want {
        int type;
        const char* file;
        int column, x, y;
    };
    // Top row: 10 + 32, then 69 pixels apart. Columns: six of 64 pixels (column 3
    // is empty and takes no width), centred: d = 375 - 192 = 183.
    const Want want[] = {
        {TWEAK_TYPE_FREQUENCY_ANALYSIS, "tweak_frequency_response.png", -1, 42, 40},
        {TWEAK_TYPE_THD_ANALYSIS, "tweak_thd_analysis.png", -1, 111, 40},
        {TWEAK_TYPE_OSCILLOSCOPE, "tweak_oscilloscope.png", -1, 180, 40},
        {TWEAK_TYPE_TRANSIENT, "tweak_transient.png", -1, 249, 40},
        {TWEAK_TYPE_IR, "tweak_ir.png", -1, 318, 40},
        {TWEAK_TYPE_PICTURE, "tweak_input.png", 0, 215, 201},
        {TWEAK_TYPE_GENFILTER, "tweak_genfilter.png", 1, 279, 169},
        {TWEAK_TYPE_DB, "tweak_db.png", 1, 279, 233},
        {TWEAK_TYPE_TUBE, "tweak_tube_v2.png", 2, 343, 201},
        {TWEAK_TYPE_TONESTACK, "tweak_tonestack.png", 4, 407, 201},
        {TWEAK_TYPE_PICTURE, "tweak_arrow_right.png", 5, 471, 201},
        {TWEAK_TYPE_POWER_SUPPLY, "tweak_rectifier.png", -1, 387, 40},
        {TWEAK_TYPE_TRANSFORMER, "tweak_transformer.png", -1, 456, 40},
        {TWEAK_TYPE_NFB, "tweak_nfb.png", -1, 525, 40},
        {TWEAK_TYPE_SIGNALIO, "tweak_signalio.png", 5, 594, 40},  // keeps its column, placed on the top row
        {TWEAK_TYPE_PICTURE, "tweak_output.png", 6, 535, 201},
    };
    // Five analysis items, the input, nine published items and the output make 16. The test stops
    // here on a mismatch, since the loop indexes both lists together.
    ASSERT_EQ(b.board.tweakList.size(), std::size(want));
    // Positions are picture centres. A lone item sits at y = 402 / 2 = 201; the two in column 1
    // are 64 apart around it, at 169 and 233. On the top row the signal item is the ninth, at 42 +
    // 8 * 69 = 594.
    for (size_t i = 0; i < std::size(want); ++i) {
        const TWEAK_PARAM& got = b.item(i);
        EXPECT_EQ(got.type, want[i].type) << i;
        EXPECT_EQ(got.file, want[i].file) << i;
        EXPECT_NE(got.picture, nullptr) << i;
        EXPECT_EQ(got.column, want[i].column) << i;
        EXPECT_EQ(got.x, want[i].x) << i;
        EXPECT_EQ(got.y, want[i].y) << i;
    }
    // The items carry what the module gave.
    const TWEAK_PARAM& filter = b.item(6);
    // The same addresses, not equal values: a page that edits the item's record edits the module's
    // preset.
    EXPECT_EQ(filter.record, &b.rig.module->preset.filter);
    EXPECT_EQ(filter.dspObject, b.rig.module->filters);
    EXPECT_EQ(filter.count, 2);
    EXPECT_EQ(filter.options, 0x20002);
    const TWEAK_PARAM& level = b.item(7);
    EXPECT_EQ(level.dspObject, b.rig.module->gain);
    EXPECT_EQ(level.record2, b.rig.module->inverse);
    EXPECT_EQ(level.count, 3);
    // A second layout moves nothing.
    b.board.setXandY(100, 100);
    // Placed anew on a board 100 wide, this item would be centred at 50 - 192 + 96 = -46, so an
    // unchanged 279 shows that placed items are left alone.
    EXPECT_EQ(b.item(6).x, 279);
}

TEST(TweakBoard, AModuleThatPublishesNothingShowsTheEmptyPicture) {
    Rig rig;
    rig.module->publishNothing = true;
    tweakModuleDialog board(nullptr, rig.module, 10010, "Module Tweak GUI");
    board.composeBoard();
    ASSERT_EQ(board.tweakList.size(), 8u);
    const TWEAK_PARAM& none = board.tweakList[6];
    EXPECT_EQ(none.file, "tweak_none.png");
    EXPECT_STREQ(none.label, "No editable components...");
    // Three columns of 64: input, empty, output.
    EXPECT_EQ(board.tweakList[5].x, 375 - 96 + 32);
    // The columns start at 375 - 96 = 279, which puts the three centres at 311, 375 and 439.
    EXPECT_EQ(none.x, 375);
    EXPECT_EQ(board.tweakList[7].x, 375 + 64);
}

TEST(TweakBoard, HitTestFindsTheFirstItemUnderThePointer) {
    Board b;
    const int filter = b.indexOf(TWEAK_TYPE_GENFILTER);
    // A reference into the list, good until an item is added; that is why the position is copied
    // before the overlap check.
    const TWEAK_PARAM& f = b.item(size_t(filter));
    // Board (x, y) shows at client (x + 5, y + 5); the rectangle is the picture's.
    const wxRect r = b.board.tweakRect(f);
    EXPECT_EQ(r, wxRect(f.x - 32 + 5, f.y - 24 + 5, 64, 48));
    EXPECT_EQ(b.board.mouseInsideWhichTweakRect(f.x + 5, f.y + 5), filter);
    EXPECT_EQ(b.board.mouseInsideWhichTweakRect(r.x, r.y), filter);
    // GetRight() is the last pixel inside. With the filter at x = 279 the rectangle covers 252 to
    // 315, so 316 is the first miss, while the top left corner checked above still hits.
    EXPECT_EQ(b.board.mouseInsideWhichTweakRect(r.GetRight() + 1, r.y), -1);
    EXPECT_EQ(b.board.mouseInsideWhichTweakRect(700, 390), -1);
    // Overlapping pictures: the earlier item wins.
    const int fx = f.x, fy = f.y;  // adding an item may move the list
    b.board.addTweak("tweak_arrow_right.png", "Over", fx + 10, fy);
    // The filter covers fx - 27 to fx + 36 and the new picture fx - 17 to fx + 46, so this point
    // lies in both.
    EXPECT_EQ(b.board.mouseInsideWhichTweakRect(fx + 20, fy + 5), filter);
    // Hover follows the pointer and clears outside every picture.
    b.board.trackHover(fx + 5, fy + 5);
    EXPECT_EQ(b.board.hoverIndex, filter);
    b.board.trackHover(2, 398);
    EXPECT_EQ(b.board.hoverIndex, -1);
}

TEST(TweakBoard, CaptionsByItemType) {
    Board b;
    struct Case {
        int type;
        const char* caption;
    } cases[] = {
        {TWEAK_TYPE_FREQUENCY_ANALYSIS, "Frequency analysis"},
        {TWEAK_TYPE_THD_ANALYSIS, "Harmonic Distortion analysis"},
        {TWEAK_TYPE_OSCILLOSCOPE, "Oscilloscope analysis"},
        {TWEAK_TYPE_TRANSIENT, "Transient analysis"},
        {TWEAK_TYPE_IR, "Save as Impulse Response (IR)"},
        {TWEAK_TYPE_NFB, "Negative feedback loop (NFB)"},  // not its label
        {TWEAK_TYPE_TUBE, "Preamp stage 1: 6DJ8 Triode (Disabled)"},
        {TWEAK_TYPE_GENFILTER, "Presence"},
        {TWEAK_TYPE_DB, "Drive level"},
        {TWEAK_TYPE_POWER_SUPPLY, "Power supply"},
        {TWEAK_TYPE_SIGNALIO, "Signal input / output"},
    };
    // The tube's caption is put together from its label, the tube's name and a suffix when it is
    // disabled. The filter and the level show the label they were published with.
    for (const Case& c : cases) {
        const int i = b.indexOf(c.type);
        // Stops before -1 is turned into a huge unsigned index.
        ASSERT_GE(i, 0) << c.type;
        EXPECT_EQ(b.board.captionOf(b.item(size_t(i))), c.caption) << c.type;
    }
    EXPECT_EQ(b.board.captionOf(b.item(5)), "");  // the input picture has no caption
    // Changing the preset is enough to change the caption, which shows that it is read from the
    // record on each call. Type 18 yields no name and the stage is now enabled, so the label and
    // its colon are what remains.
    b.rig.module->preset.tube.tubeType = 18;
    b.rig.module->preset.tube.disabled = false;
    EXPECT_EQ(b.board.captionOf(b.item(size_t(b.indexOf(TWEAK_TYPE_TUBE)))), "Preamp stage 1: ");
    EXPECT_STREQ(tweakModuleDialog::tubeName(17), "12AX7 / ECC83 Triode (Custom)");
}

TEST(TweakBoard, TubePictureFollowsTheCircuit) {
    // A list without a parent or module is enough here, because the picture is chosen when an item
    // is added.
    tweakModuleDialog list;
    TUBE_SET plate, single;
    // Set before the item is added. Mode 3 selects the pentode picture, while the default mode
    // keeps the ordinary tube picture.
    single.mode = 3;
    list.addTweak(&plate, "a", nullptr, 0, 0);
    list.addTweak(&single, "b", nullptr, 0, 0);
    EXPECT_EQ(list.tweakList[0].file, "tweak_tube_v2.png");
    EXPECT_EQ(list.tweakList[1].file, "tweak_pentode.png");
}

TEST(TweakBoard, MissingPicturesStillTakeAPlace) {
    tweakModuleDialog list;
    // The item stays in the list with a null picture, so the layout and the hit rectangle must use
    // the fallback size instead of reading the picture. The item after it shows that other
    // pictures still load.
    list.addTweak("no_such_picture.png", "Lost", -1, -1);
    list.addTweakIR();
    EXPECT_EQ(list.tweakList[0].picture, nullptr);
    EXPECT_NE(list.tweakList[1].picture, nullptr);
    list.setXandY(750, 402);
    EXPECT_EQ(list.tweakRect(list.tweakList[0]).GetSize(),
              wxSize(tweakMissingPictureWidth, tweakMissingPictureHeight));
}

// Which pages rebuild the module after they close; the board asks the table
// only for pages it really opened.
TEST(TweakBoard, RebuildsExactlyAfterTheRecordPages) {
    const struct {
        int type;
        bool rebuilds;
    } table[] = {{TWEAK_TYPE_GENFILTER, false},   {TWEAK_TYPE_GENFILTER_D, false},       {TWEAK_TYPE_TONESTACK, true},
                 {TWEAK_TYPE_TUBE, true},         {TWEAK_TYPE_NFB, true},                {TWEAK_TYPE_DB, false},
                 {TWEAK_TYPE_DB_D, false},        {TWEAK_TYPE_IR, false},                {TWEAK_TYPE_FREQUENCY_ANALYSIS, false},
                 {TWEAK_TYPE_THD_ANALYSIS, false}, {TWEAK_TYPE_OSCILLOSCOPE, false},     {TWEAK_TYPE_TRANSIENT, false},
                 {TWEAK_TYPE_CABINET_BOX, true},  {TWEAK_TYPE_POWER_SUPPLY, true},       {TWEAK_TYPE_SIGNALIO, true},
                 {TWEAK_TYPE_TRANSFORMER, true},  {TWEAK_TYPE_SPEAKERS, true},           {TWEAK_TYPE_MIKING, true},
                 {TWEAK_TYPE_PICTURE, false}};
    // First the table is asked directly, including types this board does not hold; the clicks
    // below then check that opening an item follows it.
    for (const auto& row : table) EXPECT_EQ(tweakRebuildsAfterPage(row.type), row.rebuilds) << row.type;

    Board b;
    std::string opened;
    // Identifies the page by its wxWidgets class name. The catcher returns at once, so each page
    // closes as soon as it has been seen.
    PageCatcher catcher([&](wxDialog& page) { opened = wxString(page.GetClassInfo()->GetClassName()).ToStdString(); });
    const struct {
        int type;
        const char* page;
        int rebuilds;
    } clicks[] = {{TWEAK_TYPE_GENFILTER, "TweakModuleGenfilter", 0},
                  {TWEAK_TYPE_DB, "TweakModuleDB", 0},
                  {TWEAK_TYPE_NFB, "TweakModuleNFB", 1},
                  {TWEAK_TYPE_SIGNALIO, "TweakModuleSignalIO", 1},
                  {TWEAK_TYPE_TUBE, "TweakModuleTubeV2", 1},
                  {TWEAK_TYPE_TONESTACK, "TweakModuleTonestack", 1},
                  {TWEAK_TYPE_POWER_SUPPLY, "TweakModulePowerSupply", 1},
                  {TWEAK_TYPE_TRANSFORMER, "TweakModuleTransformer", 1},
                  {TWEAK_TYPE_PICTURE, "", 0}};
    for (const auto& c : clicks) {
        opened.clear();
        // The counters add up over the module's life, so they are cleared to count the effect of
        // one click.
        b.rig.module->prepares = b.rig.module->unprepares = 0;
        // For the picture row this is the input picture: no page opens, the name stays empty and
        // the module is not touched.
        b.board.openItem(b.indexOf(c.type));
        EXPECT_EQ(opened, c.page) << c.type;
        EXPECT_EQ(b.rig.module->unprepares, c.rebuilds) << c.type;
        EXPECT_EQ(b.rig.module->prepares, c.rebuilds) << c.type;
        // Holds for both kinds of page: a rebuild is a matched unprepare and prepare, and the
        // other pages leave the module prepared throughout.
        EXPECT_TRUE(b.rig.module->isPrepared()) << c.type;
    }
    // A click outside every picture opens nothing.
    opened.clear();
    // The hit test gives -1 here, and openItem has to accept that as nothing to open.
    b.board.openItem(b.board.mouseInsideWhichTweakRect(2, 398));
    EXPECT_EQ(opened, "");
}

TEST(TweakBoard, PagesCarryTheItemsTitles) {
    Board b;
    wxString title;
    // The filter, tube and tonestack pages take the label the module published; the other four
    // have titles of their own. These need not match the captions: the signal item reads "Signal
    // input / output" on the board but "Input & Output shaping" on its page.
    PageCatcher catcher([&](wxDialog& page) { title = page.GetTitle(); });
    b.board.openItem(b.indexOf(TWEAK_TYPE_GENFILTER));
    EXPECT_EQ(title, "Presence");
    b.board.openItem(b.indexOf(TWEAK_TYPE_SIGNALIO));
    EXPECT_EQ(title, "Input & Output shaping");
    b.board.openItem(b.indexOf(TWEAK_TYPE_NFB));
    EXPECT_EQ(title, "Feedback loop (NFB)");
    b.board.openItem(b.indexOf(TWEAK_TYPE_TUBE));
    EXPECT_EQ(title, "Preamp stage 1");
    b.board.openItem(b.indexOf(TWEAK_TYPE_TONESTACK));
    EXPECT_EQ(title, "Tonestack");
    b.board.openItem(b.indexOf(TWEAK_TYPE_POWER_SUPPLY));
    EXPECT_EQ(title, "Power supply");
    b.board.openItem(b.indexOf(TWEAK_TYPE_TRANSFORMER));
    EXPECT_EQ(title, "Audio transformer");
}

TEST(TweakBoard, ScreenshotWithAHoverCaption) {
    Board b;
    const int tube = b.indexOf(TWEAK_TYPE_TUBE);
    const TWEAK_PARAM& t = b.item(size_t(tube));
    // Hovering first makes drawBoard add the caption box that is checked below.
    b.board.trackHover(t.x + 5, t.y + 5);
    const wxSize size = b.board.window()->GetClientSize();
    // The 750 pixels of the board plus a margin of 5 on each side.
    EXPECT_GE(size.x, 760);
    wxBitmap shot(size.x, size.y, 24);
    {
        // The inner block ends the memory DC before the bitmap is saved, since a bitmap should not
        // be read while it is still selected into a DC.
        wxMemoryDC dc(shot);
        dc.SetBackground(*wxLIGHT_GREY_BRUSH);
        dc.Clear();
        b.board.drawBoard(dc);
    }
    ASSERT_TRUE(shot.SaveFile(shotPath("tweak_board"), wxBITMAP_TYPE_PNG));
    // The caption box is white below the tube's picture.
    wxImage img = shot.ConvertToImage();
    // From the tube's centre: 5 for the margin, 24 for half the picture and 8 more to land in the
    // caption box, so 201 becomes 238. The light grey background is below 255 and cannot pass for
    // the white box.
    const int y = t.y + 5 + 24 + 8;
    EXPECT_EQ(img.GetRed(t.x + 5, y), 255);
    EXPECT_EQ(img.GetBlue(t.x + 5, y), 255);
    EXPECT_TRUE(saveWindowShot(b.board.window(), "tweak_board_window"));
}

// The engine's opener reaches the panel's window and module through the resolver
// the editor installs; without one it opens nothing.
namespace {
// The resolver is a plain function without a context argument, so the test hands it the rig and
// the window through these globals.
Rig* g_openerRig = nullptr;
wxWindow* g_openerWindow = nullptr;
// Writes the outputs when the panel is the known one and otherwise leaves them alone and returns
// false.
bool resolveTestPanel(qwxModulePanel* panel, wxWindow** window, Vw_miscCoreAccess** module) {
    if (panel != reinterpret_cast<qwxModulePanel*>(g_openerRig)) return false;
    *window = g_openerWindow;
    *module = g_openerRig->module;
    return true;
}
}  // namespace

TEST(TweakBoard, TheEnginesOpenerRunsTheBoardOverThePanel) {
    Rig rig;
    wxFrame* host = new wxFrame(nullptr, wxID_ANY, "Host");
    g_openerRig = &rig;
    g_openerWindow = host;
    // The rig's address serves as the panel's identity. The resolver compares it and never reads
    // through it, so no real panel is needed.
    qwxModulePanel* panel = reinterpret_cast<qwxModulePanel*>(&rig);
    tweakSetPanelResolver(nullptr);
    EXPECT_FALSE(tweakOpenBoard(panel));
    tweakSetPanelResolver(resolveTestPanel);
    wxString title;
    int id = 0;
    bool sawModule = false;
    {
        // Title, id and module are copied or compared inside the callback, while the dialog is
        // certain to exist; the checks after the block use the copies.
        PageCatcher catcher([&](wxDialog& board) {
            title = board.GetTitle();
            id = board.GetId();
            auto* w = dynamic_cast<tweakBoardWindow*>(&board);
            sawModule = w && w->board && w->board->module == rig.module;
        });
        EXPECT_TRUE(tweakOpenBoard(panel));
    }
    EXPECT_EQ(title, "Module Tweak GUI");
    EXPECT_EQ(id, 10010);
    EXPECT_TRUE(sawModule);
    // An unknown panel opens nothing.
    EXPECT_FALSE(tweakOpenBoard(reinterpret_cast<qwxModulePanel*>(&title)));
    // Resolver and globals are cleared before the local rig goes out of scope, so no later call
    // can reach it through them.
    tweakSetPanelResolver(nullptr);
    g_openerRig = nullptr;
    g_openerWindow = nullptr;
    host->Destroy();
}

// The window's own mouse events: motion frames an item, leaving clears it, and a
// left click opens the page of the item under the pointer.
TEST(TweakBoard, MouseEventsDriveHoverAndClicks) {
    Board b;
    const TWEAK_PARAM& f = b.item(size_t(b.indexOf(TWEAK_TYPE_DB)));
    // Hands the event straight to the window's handler, so the result is there when send returns
    // and the real pointer plays no part. Positions are in client coordinates, hence the 5 pixel
    // margin added to board positions.
    auto send = [&](wxEventType type, int x, int y) {
        wxMouseEvent ev(type);
        ev.m_x = x;
        ev.m_y = y;
        ev.SetEventObject(b.board.window());
        b.board.window()->GetEventHandler()->ProcessEvent(ev);
    };
    send(wxEVT_MOTION, f.x + 5, f.y + 5);
    EXPECT_EQ(b.board.hoverIndex, b.indexOf(TWEAK_TYPE_DB));
    send(wxEVT_LEAVE_WINDOW, 0, 0);
    EXPECT_EQ(b.board.hoverIndex, -1);
    std::string opened;
    PageCatcher catcher([&](wxDialog& page) { opened = wxString(page.GetClassInfo()->GetClassName()).ToStdString(); });
    send(wxEVT_LEFT_DOWN, f.x + 5, f.y + 5);
    EXPECT_EQ(opened, "TweakModuleDB");
    // Cleared so that the miss below cannot pass or fail on the name left by the hit.
    opened.clear();
    send(wxEVT_LEFT_DOWN, 3, 400);
    EXPECT_EQ(opened, "");
}

// The record pages of a speaker model published on a board: fixed titles, the
// items' records, and the module prepared again afterwards.
TEST(TweakBoard, CabinetSpeakerAndMicrophoneItemsOpenTheirPages) {
    Board b;
    CABINETBOX_SET cabinet;
    cabinet.speakerCount = 2;
    SPEAKER_MODEL_SET speaker;
    speaker.speakerModel = 3;
    MIKING_SET mic;
    mic.micOn = 1;
    mic.micModel = 5;
    // The test module does not publish these kinds, so the items are put into the list by hand.
    // They have no picture or place, which does not matter because they are opened by index.
    for (int type : {TWEAK_TYPE_CABINET_BOX, TWEAK_TYPE_SPEAKERS, TWEAK_TYPE_MIKING}) {
        TWEAK_PARAM item;
        item.type = type;
        // The cabinet and speaker items share the cabinet record and find the speaker record in
        // record2; the microphone item has its own record.
        item.record = type == TWEAK_TYPE_MIKING ? static_cast<void*>(&mic) : static_cast<void*>(&cabinet);
        item.record2 = &speaker;
        b.board.tweakList.push_back(item);
    }
    std::vector<std::string> seen;
    PageCatcher catcher([&](wxDialog& page) {
        seen.push_back(page.GetTitle().ToStdString());
        if (auto* s = dynamic_cast<TweakModuleSpeakers*>(&page)) {
            // The choices show how records map to entries: speaker model 3 is entry 3, a count of
            // 2 is entry 1 because entries start at zero, and microphone model 5, switched on, is
            // entry 6.
            EXPECT_EQ(s->typeChoice->GetSelection(), 3);
            EXPECT_EQ(s->countChoice->GetSelection(), 1);
        }
        if (auto* m = dynamic_cast<TweakModuleMiking*>(&page)) {
            EXPECT_EQ(m->modelChoice->GetSelection(), 6);
        }
    });
    for (int type : {TWEAK_TYPE_CABINET_BOX, TWEAK_TYPE_SPEAKERS, TWEAK_TYPE_MIKING}) {
        b.rig.module->prepares = 0;
        b.board.openItem(b.indexOf(type));
        // All three are record pages, so each must have prepared the module again exactly once.
        EXPECT_EQ(b.rig.module->prepares, 1) << type;
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Cabinet size", "Speakers", "Microphone"}));
}
