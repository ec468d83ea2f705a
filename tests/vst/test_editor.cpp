// The editor inside a host's X11 window: embedded into the window id the host
// passes, drawn, pumped by the host's idle calls, and closed again without
// touching the host's window; or laid over it, as some hosts and options ask.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "Screenshot.h"
#include "VstTestHost.h"

using namespace vsttest;

namespace {

int g_xErrors = 0;
int countErrors(Display*, XErrorEvent*) {
    ++g_xErrors;
    return 0;
}

// The plain panel shown when the editor cannot be built.
const unsigned char kPlainPanel[3] = {0x2A, 0x2E, 0x36};

// The skinned editor covers the window: a picture of many colours, neither the
// host's white background nor the plain panel.
// Pixels in which two pictures of the editor differ, left of the scroll bar:
// the toolkit's own bar fades in and out.
size_t pixelsApart(const std::vector<unsigned char>& a, const Picture& b, int width) {
    const int kScrollBarX = 750;
    size_t apart = 0;
    for (size_t i = 0; i + 2 < a.size() && i + 2 < b.rgb.size(); i += 3)
        if (int(i / 3 % size_t(width)) < kScrollBarX &&
            (a[i] != b.rgb[i] || a[i + 1] != b.rgb[i + 1] || a[i + 2] != b.rgb[i + 2]))
            ++apart;
    return apart;
}

void expectEditorDrawn(const Picture& shot) {
    EXPECT_GT(shot.distinctColours(), 200u);
    EXPECT_LT(shot.shareOf(255, 255, 255, 0), 0.001);
    EXPECT_LT(shot.shareOf(kPlainPanel[0], kPlainPanel[1], kPlainPanel[2], 0), 0.5);
}

// A plain host window of the editor's size, as a host without a toolkit makes it.
class HostWindow {
public:
    HostWindow(int width, int height, int x = 40, int y = 30) {
        display = XOpenDisplay(nullptr);
        if (!display) return;
        XSetErrorHandler(countErrors);
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, unsigned(width), unsigned(height), 0,
                                     BlackPixel(display, 0), WhitePixel(display, 0));
        XMapWindow(display, window);
        XSync(display, False);
    }
    ~HostWindow() {
        if (!display) return;
        if (window) XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
    bool exists() {
        XWindowAttributes a;
        const int before = g_xErrors;
        const bool ok = XGetWindowAttributes(display, window, &a) != 0;
        XSync(display, False);
        return ok && g_xErrors == before && a.map_state == IsViewable;
    }
    std::vector<Window> children(Window of = 0) {
        Window root = 0, parent = 0, *list = nullptr;
        unsigned n = 0;
        std::vector<Window> out;
        XSync(display, False);
        if (XQueryTree(display, of ? of : window, &root, &parent, &list, &n)) {
            out.assign(list, list + n);
            if (list) XFree(list);
        }
        return out;
    }
    // Viewable top-level windows of this size, with their positions.
    std::vector<std::pair<Window, XWindowAttributes>> topLevels(int width, int height) {
        std::vector<std::pair<Window, XWindowAttributes>> out;
        for (Window w : children(DefaultRootWindow(display))) {
            XWindowAttributes a;
            if (w != window && XGetWindowAttributes(display, w, &a) && a.map_state == IsViewable &&
                a.width == width && a.height == height)
                out.push_back({w, a});
        }
        return out;
    }
    void* id() const { return reinterpret_cast<void*>(window); }

    Display* display = nullptr;
    Window window = 0;
};

void pump(Effect& effect, int ticks = 25) {
    for (int i = 0; i < ticks; ++i) {
        effect.dispatch(effEditIdle);
        usleep(8000);
    }
}

ERect editorRect(Effect& effect) {
    ERect* rect = nullptr;
    effect.dispatch(effEditGetRect, 0, 0, &rect);
    return rect ? *rect : ERect{0, 0, 0, 0};
}

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Bundle::get().loaded()) << Bundle::get().error;
        host() = HostAnswers();
        std::remove((sharedDir() + "/options.ini").c_str());
    }
    void TearDown() override { std::remove((sharedDir() + "/options.ini").c_str()); }
};

TEST_F(EditorTest, OpensInsideTheHostWindowAndClosesTwentyTimes) {
    Effect effect;
    ASSERT_NE(effect.get(), nullptr);
    effect.start();
    const ERect r = editorRect(effect);
    const int width = r.right - r.left, height = r.bottom - r.top;
    ASSERT_GT(width, 0);
    HostWindow host(width, height);
    ASSERT_NE(host.display, nullptr) << "no X display";
    size_t topLevelsAfterFirst = 0;
    std::vector<unsigned char> first;

    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(effect.dispatch(effEditOpen, 0, 0, host.id()), 1);
        pump(effect);
        // Our window is the host window's one child, at its origin, of the editor's size.
        const std::vector<Window> inside = host.children();
        ASSERT_EQ(inside.size(), 1u);
        XWindowAttributes a;
        ASSERT_TRUE(XGetWindowAttributes(host.display, inside[0], &a));
        EXPECT_EQ(a.x, 0);
        EXPECT_EQ(a.y, 0);
        EXPECT_EQ(a.width, width);
        EXPECT_EQ(a.height, height);
        EXPECT_EQ(a.map_state, IsViewable);

        // Drawn: the editor covers the host window, the same picture at every opening.
        const Picture shot = grab(host.display, host.window, 0, 0, width, height);
        if (round == 0) {
            writePng(std::string(VLX_SCREENSHOT_DIR) + "/vst_editor.png", shot);
            expectEditorDrawn(shot);
            first = shot.rgb;
        } else {
            EXPECT_EQ(pixelsApart(first, shot, width), 0u);
        }

        effect.dispatch(effEditClose);
        pump(effect, 3);
        EXPECT_TRUE(host.exists());
        EXPECT_TRUE(host.children().empty());
        // The host window shows its own background again.
        EXPECT_GT(grab(host.display, host.window, 0, 0, width, height).shareOf(255, 255, 255, 0), 0.99);
        // The toolkit's first window brings its hidden helpers once; no opening adds windows later.
        if (round == 0) topLevelsAfterFirst = host.children(DefaultRootWindow(host.display)).size();
    }
    EXPECT_EQ(host.children(DefaultRootWindow(host.display)).size(), topLevelsAfterFirst);
    EXPECT_EQ(g_xErrors, 0);
}

TEST_F(EditorTest, ClosingTheEffectWithItsEditorOpenClosesTheEditorFirst) {
    auto effect = std::make_unique<Effect>();
    ASSERT_NE(effect->get(), nullptr);
    const ERect r = editorRect(*effect);
    HostWindow host(r.right, r.bottom);
    ASSERT_NE(host.display, nullptr);
    ASSERT_EQ(effect->dispatch(effEditOpen, 0, 0, host.id()), 1);
    pump(*effect);
    ASSERT_EQ(host.children().size(), 1u);
    effect->close();
    EXPECT_TRUE(host.exists());
    EXPECT_TRUE(host.children().empty());

    // A second effect opens its editor in the same window afterwards.
    Effect next;
    ASSERT_EQ(next.dispatch(effEditOpen, 0, 0, host.id()), 1);
    pump(next);
    EXPECT_EQ(host.children().size(), 1u);
    next.dispatch(effEditClose);
    EXPECT_TRUE(host.children().empty());
}

// A window id that names no window: refused, and the effect goes on.
TEST_F(EditorTest, NoWindowBehindTheId) {
    Effect effect;
    ASSERT_NE(effect.get(), nullptr);
    effect.start();
    EXPECT_EQ(effect.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(0x7ffffff1)), 0);
    EXPECT_EQ(effect.dispatch(effEditOpen, 0, 0, nullptr), 0);
    effect.dispatch(effEditClose);
    // Processing was not left silenced.
    const std::vector<float> in = sine(1000, 0.25, 48000, 48000);
    std::vector<float> left, right;
    effect.process(in, in, left, right);
    EXPECT_NEAR(toneDb(left, 1000, 48000, 24000, 48000), 20 * std::log10(0.25), 0.2);
}

// Some hosts destroy their window before they close the editor; ours goes with it.
TEST_F(EditorTest, HostWindowDestroyedBeforeTheEditorCloses) {
    for (bool idleBetween : {false, true}) {
        SCOPED_TRACE(idleBetween);
        Effect effect;
        ASSERT_NE(effect.get(), nullptr);
        const ERect r = editorRect(effect);
        HostWindow host(r.right, r.bottom);
        ASSERT_NE(host.display, nullptr);
        ASSERT_EQ(effect.dispatch(effEditOpen, 0, 0, host.id()), 1);
        pump(effect);
        XDestroyWindow(host.display, host.window);
        XSync(host.display, False);
        host.window = 0;
        if (idleBetween) pump(effect, 5);
        effect.dispatch(effEditClose);
        pump(effect, 3);
        // The plug-in lives on: a new editor opens in a new window.
        HostWindow next(r.right, r.bottom);
        ASSERT_EQ(effect.dispatch(effEditOpen, 0, 0, next.id()), 1);
        pump(effect);
        EXPECT_EQ(next.children().size(), 1u);
        effect.dispatch(effEditClose);
    }
}

TEST_F(EditorTest, TwoEditorsOfTwoInstancesAtOnce) {
    Effect a, b;
    const ERect r = editorRect(a);
    HostWindow hostA(r.right, r.bottom, 0, 0), hostB(r.right, r.bottom, 300, 200);
    ASSERT_NE(hostA.display, nullptr);
    ASSERT_EQ(a.dispatch(effEditOpen, 0, 0, hostA.id()), 1);
    ASSERT_EQ(b.dispatch(effEditOpen, 0, 0, hostB.id()), 1);
    pump(a);
    EXPECT_EQ(hostA.children().size(), 1u);
    EXPECT_EQ(hostB.children().size(), 1u);
    EXPECT_NE(hostA.children(), hostB.children());
    a.dispatch(effEditClose);
    pump(b);
    EXPECT_TRUE(hostA.children().empty());
    EXPECT_EQ(hostB.children().size(), 1u);
    expectEditorDrawn(grab(hostB.display, hostB.window, 0, 0, r.right, r.bottom));
    b.dispatch(effEditClose);
    EXPECT_TRUE(hostB.children().empty());
}

// Which window the host, the options and an adapter's override text choose.
TEST_F(EditorTest, WindowStyleByHostOptionsAndOverride) {
    const struct {
        const char* what;
        const char* product;
        VstIntPtr version;
        const char* options;
        const char* overrides;
        bool embedded;
        // The overlay against the host window after the adapter's offsets (12, -3):
        // with emulated movement it follows the host window itself, without them.
        int offsetX, offsetY;
    } cases[] = {
        {"any host", "Vorlance test host", 2400, nullptr, nullptr, true, 0, 0},
        {"Tracktion", "Tracktion 3", 2400, nullptr, nullptr, false, 0, 0},
        {"Cubase before 2.4", "Cubase SX", 2300, nullptr, nullptr, false, 0, 0},
        {"Cubase 2.4", "Cubase SX", 2400, nullptr, nullptr, false, 12, 9},
        {"options ask for the overlay", "Vorlance test host", 2400,
         "vst_override_style_2=TRUE\nvst_standard_style=no\n", nullptr, false, 12, -3},
        {"options without override", "Vorlance test host", 2400, "vst_standard_style=false\n", nullptr, true, 0, 0},
        {"override text", "Tracktion 3", 2400, nullptr, "bStandard", true, 0, 0},
        {"override without bStandard", "Vorlance test host", 2400, nullptr, "bStayOnTop", false, 12, -3},
        {"override with movement", "Vorlance test host", 2400, nullptr, "bEmulateMovements", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host().product = c.product;
        host().version = c.version;
        if (c.options) ASSERT_TRUE(writeText(sharedDir() + "/options.ini", std::string("[options]\n") + c.options));
        else std::remove((sharedDir() + "/options.ini").c_str());

        Effect effect;
        ASSERT_NE(effect.get(), nullptr);
        effect.dispatch(effVendorSpecific, 0x19742009, 0, nullptr, 12.7f);
        effect.dispatch(effVendorSpecific, 0x19742009, 1, nullptr, -3.9f);
        if (c.overrides) effect.dispatch(effVendorSpecific, 0x19742009, 4, const_cast<char*>(c.overrides));
        const ERect r = editorRect(effect);
        HostWindow hostWindow(r.right, r.bottom, 100, 120);
        ASSERT_NE(hostWindow.display, nullptr);
        const auto before = hostWindow.topLevels(r.right, r.bottom);

        ASSERT_EQ(effect.dispatch(effEditOpen, 0, 0, hostWindow.id()), 1);
        pump(effect);
        EXPECT_EQ(hostWindow.children().size(), c.embedded ? 1u : 0u);
        const auto after = hostWindow.topLevels(r.right, r.bottom);
        if (!c.embedded) {
            ASSERT_EQ(after.size(), before.size() + 1);
            XWindowAttributes overlay{};
            for (const auto& w : after)
                if (std::none_of(before.begin(), before.end(), [&](const auto& b) { return b.first == w.first; }))
                    overlay = w.second;
            EXPECT_EQ(overlay.x, 100 + c.offsetX);
            EXPECT_EQ(overlay.y, 120 + c.offsetY);
            expectEditorDrawn(
                grab(hostWindow.display, DefaultRootWindow(hostWindow.display), overlay.x, overlay.y, r.right, r.bottom));
        }
        effect.dispatch(effEditClose);
        pump(effect, 3);
        EXPECT_TRUE(hostWindow.exists());
        EXPECT_TRUE(hostWindow.children().empty());
        EXPECT_EQ(hostWindow.topLevels(r.right, r.bottom).size(), before.size());
    }
}

TEST_F(EditorTest, OverlayFollowsTheHostWindowWhenMovementIsEmulated) {
    host().product = "Tracktion 3";
    Effect effect;
    const ERect r = editorRect(effect);
    HostWindow hostWindow(r.right, r.bottom, 50, 60);
    ASSERT_NE(hostWindow.display, nullptr);
    ASSERT_EQ(effect.dispatch(effEditOpen, 0, 0, hostWindow.id()), 1);
    pump(effect);
    XMoveWindow(hostWindow.display, hostWindow.window, 200, 150);
    XSync(hostWindow.display, False);
    pump(effect, 30);  // several idle ticks of 100 ms
    const auto overlays = hostWindow.topLevels(r.right, r.bottom);
    ASSERT_EQ(overlays.size(), 1u);
    EXPECT_EQ(overlays[0].second.x, 200);
    EXPECT_EQ(overlays[0].second.y, 150);
    // Hidden with the host window.
    XUnmapWindow(hostWindow.display, hostWindow.window);
    XSync(hostWindow.display, False);
    pump(effect, 30);
    EXPECT_TRUE(hostWindow.topLevels(r.right, r.bottom).empty());
    effect.dispatch(effEditClose);
}

}  // namespace
