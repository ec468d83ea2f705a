// The editor's own boxes in the program, as a user meets them on a display with
// a window manager: the bank row's Delete asks, the box stands whole in the
// middle of the editor, and a real pointer press on a button answers it; New
// asks for names in the lists' name editor, which stands over its list.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <wx/log.h>

#include "JackServer.h"
#include "ProgramRun.h"
#include "qwxAudioPlugin/qwxPresetManager.h"
#include "tests/support/TestSupport.h"
// Last: the macros of Xlib's header (None, Status, Bool) clash with the toolkit's.
#include "tests/vst/Screenshot.h"

#include <X11/Xatom.h>

namespace {

using namespace std::chrono_literals;

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    int centreX() const { return x + width / 2; }
    int centreY() const { return y + height / 2; }
};

// Where the screen shows a window's inside, in root coordinates.
Rect onScreen(Display* display, const std::string& id) {
    Rect r;
    const Window window = std::strtoul(id.c_str(), nullptr, 10);
    XWindowAttributes a;
    Window child;
    if (!window || !XGetWindowAttributes(display, window, &a) ||
        !XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &r.x, &r.y, &child))
        return Rect();
    r.width = a.width;
    r.height = a.height;
    return r;
}

// The widths of the frame the window manager draws around a window (left,
// right, top, bottom added up); 0 without one.
long frameWidths(Display* display, const std::string& id) {
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long sum = 0;
    if (XGetWindowProperty(display, std::strtoul(id.c_str(), nullptr, 10),
                           XInternAtom(display, "_NET_FRAME_EXTENTS", False), 0, 4, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data && format == 32)
        for (unsigned long i = 0; i < count; ++i) sum += reinterpret_cast<long*>(data)[i];
    if (data) XFree(data);
    return sum;
}

// A control of the chain header as the layout file places it.
Rect inHeader(const std::string& name) {
    const std::string xrc = vlxtest::readText(VLX_SOURCE_DIR "/skins/Vorlance.xrc");
    Rect r;
    const size_t at = xrc.find("name=\"" + name + "\"");
    const size_t pos = xrc.find("<pos>", at), size = xrc.find("<size>", at);
    if (at == std::string::npos || pos == std::string::npos || size == std::string::npos) return r;
    std::sscanf(xrc.c_str() + pos, "<pos>%d,%d</pos>", &r.x, &r.y);
    std::sscanf(xrc.c_str() + size, "<size>%d,%d</size>", &r.width, &r.height);
    return r;
}

// The program's visible window without a title: the editor's box, or the
// lists' name editor.
std::string boxOf(pid_t pid) {
    return vlxtest::firstVisibleWindow("--all --pid " + std::to_string(pid) + " --name '^$'");
}

bool waitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

void press(int x, int y) {
    vlxtest::run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1 2>/dev/null");
}

// Beside the test program, in the build tree.
std::string shotPath(const std::string& name) {
    char self[PATH_MAX] = {0};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    return (n > 0 ? std::filesystem::path(self).parent_path().string() : std::string(".")) + "/" + name + ".png";
}

// The program on a display of its own with a window manager, playing at once
// from a data folder with two banks, its splash gone.
class EditorBox : public ::testing::Test {
protected:
    void SetUp() override {
        if (vlxtest::run("command -v Xvfb >/dev/null && command -v openbox >/dev/null") != 0)
            GTEST_SKIP() << "Xvfb or openbox is not installed (scripts/setup-deps.sh --all installs both)";
        ASSERT_EQ(vlxtest::run("command -v xdotool >/dev/null"), 0) << "xdotool is not installed";
        ASSERT_TRUE(vlxtest::ensureJackServer()) << "no JACK server could be started";

        std::filesystem::copy_file(VLX_SOURCE_DIR "/data/keys/utility_keys.txt", dir.file("utility_keys.txt"));
        std::filesystem::create_directory_symlink(VLX_SOURCE_DIR "/skins", dir.file("skins"));
        std::filesystem::create_directory(dir.file("banks"));
        {
            qwxPresetManager banks(0, wxString::FromUTF8(dir.path()));
            ASSERT_EQ(banks.newBank(), 0);
            ASSERT_EQ(banks.newBank(), 1);
            // A name of its own: emptying it would then change its file.
            ASSERT_GE(banks.savePresetToBank("Kept bank", 1, "", -1, nullptr, 0), 0);
        }
        const vlxtest::JackSystemDevice device = vlxtest::findJackSystemDevice();
        ASSERT_GE(device.index, 0) << "no four-channel JACK device";
        ASSERT_TRUE(vlxtest::writeDevicePrefs(dir.file("preferences.dat"), device));
        ASSERT_TRUE(vlxtest::writeText(dir.file("options.ini"),
                                       "[options]\nlog=true\nunit_height=" + std::to_string(units) + "\n"));

        screen.reset(new vlxtest::ManagedDisplay);
        ASSERT_TRUE(screen->ready()) << "Xvfb with openbox did not start";
        connection.reset(XOpenDisplay(screen->name().c_str()));
        display = connection.get();
        ASSERT_NE(display, nullptr);
        ASSERT_TRUE(program.start());
        const std::string frame = vlxtest::waitForWindow("^Ostrel Electronics Vorlance", 30s);
        ASSERT_FALSE(frame.empty()) << "no main window";
        ASSERT_TRUE(waitFor([] { return vlxtest::visibleWindow("^Splash$").empty(); }, 30s)) << "the splash stays";
        // The editor fills the main window below its menu bar.
        const Rect client = onScreen(display, frame);
        editor = Rect{client.x, client.y + client.height - 64 * units, client.width, 64 * units};
    }

    // Presses a control of the chain header and waits for the box it opens.
    std::string pressForBox(const std::string& name) {
        const Rect r = inHeader(name);
        if (r.width <= 0) return "";
        press(editor.x + r.centreX(), editor.y + r.centreY());
        std::string box;
        waitFor([&] { return !(box = boxOf(program.pid)).empty(); }, 10s);
        return box;
    }

    static constexpr int units = 6;
    vlxtest::TempDir dir{true};
    wxLogNull quiet;  // the program's log is the one to read
    std::unique_ptr<vlxtest::ManagedDisplay> screen;
    std::unique_ptr<Display, int (*)(Display*)> connection{nullptr, XCloseDisplay};
    Display* display = nullptr;
    vlxtest::Program program;
    Rect editor;
};

TEST_F(EditorBox, RealPressesOnTheBankQuestionAnswerIt) {
    const struct {
        const char* button;
        int fromCentre;  // the button's centre against the box's
        bool bankGoes;
    } answers[] = {{"No", 50, false}, {"Yes", -50, true}};
    bool shot = false;
    for (const auto& a : answers) {
        SCOPED_TRACE(a.button);
        const std::vector<unsigned char> before = vlxtest::readBytes(dir.file("banks/0.bank"));
        ASSERT_FALSE(before.empty());
        const std::string box = pressForBox("IDS_DELETE_BANK");
        ASSERT_FALSE(box.empty()) << "Delete opened no box";
        std::this_thread::sleep_for(300ms);  // drawn
        const Rect r = onScreen(display, box);
        if (!shot)
            shot = vsttest::writePng(shotPath("editor_box"),
                                     vsttest::grab(display, DefaultRootWindow(display), 0, 0, 1280, 1024));
        EXPECT_NEAR(r.centreX(), editor.centreX(), 2) << "the box stands off the editor";
        EXPECT_NEAR(r.centreY(), editor.centreY(), 2) << "the box stands off the editor";
        // The buttons sit 32 pixels above the box's lower edge, 22 high: a box
        // cut short puts this press on its face.
        press(r.centreX() + a.fromCentre, r.y + r.height - 21);
        EXPECT_TRUE(waitFor([&] { return boxOf(program.pid).empty(); }, 10s)) << "the box stays after " << a.button;
        if (a.bankGoes) {
            EXPECT_FALSE(std::filesystem::exists(dir.file("banks/0.bank")));
        } else {
            EXPECT_EQ(vlxtest::readBytes(dir.file("banks/0.bank")), before) << "No changed the bank";
        }
    }

    // A polite stop ends the box as well, as a No, and then the program. The
    // bank is the only one left now, which a Yes would empty, not remove.
    const std::vector<unsigned char> before = vlxtest::readBytes(dir.file("banks/1.bank"));
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(pressForBox("IDS_DELETE_BANK").empty()) << "Delete opened no box";
    EXPECT_EQ(program.stop(), 0);
    EXPECT_EQ(vlxtest::readBytes(dir.file("banks/1.bank")), before) << "the closed box emptied the bank";
    EXPECT_TRUE(shot) << "no screenshot of the box";
}

// New bank asks for the bank's name and then for its first program's, each in
// the lists' name editor, which stands over its own list.
TEST_F(EditorBox, NewBankAsksForNamesOverTheirLists) {
    const struct {
        const char* list;
        const char* name;
    } edits[] = {{"IDS_DROPDOWN_BANKS", "Crunch bank"}, {"IDS_DROPDOWN_PROGRAMS", "Lead"}};
    ASSERT_FALSE(pressForBox("IDS_NEW_BANK").empty()) << "New bank opened no name editor";
    std::string box, last;
    for (const auto& e : edits) {
        SCOPED_TRACE(e.list);
        ASSERT_TRUE(waitFor([&] { return !(box = boxOf(program.pid)).empty() && box != last; }, 10s))
            << "no name editor";
        // It takes the keyboard as it opens.
        ASSERT_TRUE(waitFor([&] { return vlxtest::xdotoolLine("getactivewindow") == box; }, 10s))
            << "the editor has no focus";
        std::this_thread::sleep_for(300ms);  // drawn
        if (last.empty()) {
            EXPECT_TRUE(vsttest::writePng(shotPath("name_editor"),
                                          vsttest::grab(display, DefaultRootWindow(display), 0, 0, 1280, 1024)));
        }
        const Rect list = inHeader(e.list), r = onScreen(display, box);
        ASSERT_GT(list.width, 0);
        EXPECT_NEAR(r.x, editor.x + list.x, 2) << "the editor stands off its list";
        EXPECT_NEAR(r.y, editor.y + list.y, 2) << "the editor stands off its list";
        EXPECT_EQ(frameWidths(display, box), 0) << "the editor has a frame";
        // The name in place of the one proposed.
        vlxtest::run(std::string("xdotool key ctrl+a && xdotool type --delay 20 '") + e.name +
                     "' && xdotool key Return");
        last = box;
    }
    EXPECT_TRUE(waitFor([&] { return boxOf(program.pid).empty(); }, 10s)) << "an editor stays";

    // Bank 2, the first free one, keeps both names.
    wxString bank, first;
    waitFor(
        [&] {
            qwxPresetManager banks(0, wxString::FromUTF8(dir.path()));
            for (const CACHED_NAMES& b : banks.getCachedBankNames())
                if (b.id == 2) bank = b.name;
            const qwxCachedNames programs = banks.getCachedPresetNames(2);
            first = programs.empty() ? wxString() : programs.front().name;
            return bank == edits[0].name && first == edits[1].name;
        },
        10s);
    EXPECT_EQ(bank, edits[0].name);
    EXPECT_EQ(first, edits[1].name);
}

}  // namespace
