// The boards of the product's modules that publish components: every picture they
// name is in the skin, and every item lies on the board.
#include <gtest/gtest.h>

#include <wx/dcmemory.h>

#include "TweakTestModule.h"
#include "qwxBitmap/qwxBitmap.h"
#include "tests/Vorlance/ModuleHarness.h"

using namespace tweaktest;

TEST(TweakModuleBoards, ProductModulesShowEveryPictureOnTheBoard) {
    for (const char* id : {"amp_01", "amp_03"}) {
        vlxmod::Owner<float, 0> owner(44100);
        auto module = vlxmod::create(owner, id);
        ASSERT_TRUE(module) << id;
        module->prepare();
        tweakModuleDialog board(nullptr, module.get(), 10010, "Module Tweak GUI");
        ASSERT_TRUE(board.composeBoard());
        const wxRect area(5, 5, board.boardBitmap->width, board.boardBitmap->height);
        for (const TWEAK_PARAM& item : board.tweakList) {
            EXPECT_NE(item.picture, nullptr) << id << " " << item.file;
            EXPECT_TRUE(area.Contains(board.tweakRect(item))) << id << " " << item.file;
        }
        const wxSize size = board.window()->GetClientSize();
        wxBitmap shot(size.x, size.y, 24);
        {
            wxMemoryDC dc(shot);
            dc.SetBackground(*wxLIGHT_GREY_BRUSH);
            dc.Clear();
            board.drawBoard(dc);
        }
        EXPECT_TRUE(shot.SaveFile(shotPath(std::string("tweak_board_") + id), wxBITMAP_TYPE_PNG));
        module->unprepare();
    }
}
