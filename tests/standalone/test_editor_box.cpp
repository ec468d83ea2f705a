// The editor's own message box in the program, as a user meets it on a display
// with a window manager: the bank row's Delete asks, the box stands whole in
// the middle of the editor, and a real pointer press on a button answers it.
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

#include <wx/log.h>

#include "JackServer.h"
#include "ProgramRun.h"
#include "qwxAudioPlugin/qwxPresetManager.h"
#include "tests/support/TestSupport.h"
// Last: the macros of Xlib's header (None, Status, Bool) clash with the toolkit's.
#include "tests/vst/Screenshot.h"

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

// The program's visible window without a title: the editor's box.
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

TEST(EditorBox, RealPressesOnTheBankQuestionAnswerIt) {
    if (vlxtest::run("command -v Xvfb >/dev/null && command -v openbox >/dev/null") != 0)
        GTEST_SKIP() << "Xvfb or openbox is not installed (scripts/setup-deps.sh --all installs both)";
    ASSERT_EQ(vlxtest::run("command -v xdotool >/dev/null"), 0) << "xdotool is not installed";
    ASSERT_TRUE(vlxtest::ensureJackServer()) << "no JACK server could be started";

    // A data folder the program plays from at once, with two banks: the only
    // bank left is emptied by Delete, not removed.
    vlxtest::TempDir dir(true);
    wxLogNull quiet;  // the program's log is the one to read
    std::filesystem::copy_file(VLX_SOURCE_DIR "/data/keys/utility_keys.txt", dir.file("utility_keys.txt"));
    std::filesystem::create_directory_symlink(VLX_SOURCE_DIR "/skins", dir.file("skins"));
    std::filesystem::create_directory(dir.file("banks"));
    {
        qwxPresetManager banks(0, wxString::FromUTF8(dir.path()));
        ASSERT_EQ(banks.newBank(), 0);
        ASSERT_EQ(banks.newBank(), 1);
    }
    const vlxtest::JackSystemDevice device = vlxtest::findJackSystemDevice();
    ASSERT_GE(device.index, 0) << "no four-channel JACK device";
    ASSERT_TRUE(vlxtest::writeDevicePrefs(dir.file("preferences.dat"), device));
    const int units = 6;
    ASSERT_TRUE(vlxtest::writeText(dir.file("options.ini"),
                                   "[options]\nlog=true\nunit_height=" + std::to_string(units) + "\n"));

    vlxtest::ManagedDisplay screen;
    ASSERT_TRUE(screen.ready()) << "Xvfb with openbox did not start";
    const std::unique_ptr<Display, int (*)(Display*)> connection(XOpenDisplay(screen.name().c_str()), XCloseDisplay);
    Display* display = connection.get();
    ASSERT_NE(display, nullptr);
    vlxtest::Program program;
    ASSERT_TRUE(program.start());
    const std::string frame = vlxtest::waitForWindow("^Ostrel Electronics Vorlance", 30s);
    ASSERT_FALSE(frame.empty()) << "no main window";
    ASSERT_TRUE(waitFor([] { return vlxtest::visibleWindow("^Splash$").empty(); }, 30s)) << "the splash stays";

    // The editor fills the main window below its menu bar.
    const Rect client = onScreen(display, frame);
    const Rect editor{client.x, client.y + client.height - 64 * units, client.width, 64 * units};
    const Rect del = inHeader("IDS_DELETE_BANK");
    ASSERT_GT(del.width, 0);
    auto askToDelete = [&] {
        press(editor.x + del.centreX(), editor.y + del.centreY());
        std::string box;
        waitFor([&] { return !(box = boxOf(program.pid)).empty(); }, 10s);
        return box;
    };

    const struct {
        const char* button;
        int fromCentre;  // the button's centre against the box's
        bool bankGoes;
    } answers[] = {{"No", 50, false}, {"Yes", -50, true}};
    bool shot = false;
    for (const auto& a : answers) {
        SCOPED_TRACE(a.button);
        const std::string box = askToDelete();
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
        EXPECT_EQ(std::filesystem::exists(dir.file("banks/0.bank")), !a.bankGoes);
    }

    // A polite stop ends the box as well, as a No, and then the program.
    ASSERT_FALSE(askToDelete().empty()) << "Delete opened no box";
    EXPECT_EQ(program.stop(), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.file("banks/1.bank")));
    EXPECT_TRUE(shot) << "no screenshot of the box";
}

}  // namespace
