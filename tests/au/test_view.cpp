// The view and the effect find each other only through the two custom
// properties: pointer-sized, checked, and served only to views alive in this
// process. Whichever of the two goes first closes the editor's windows.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <string>

#include "AuHost.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "qwxAudioPlugin/VST/qwxDllApp.h"
#include "qwxAudioPlugin/VST/qwxPluginWindows.h"
#include "qwxAudioPlugin/Vw_miscNativeAccess.h"

using namespace autest;

namespace {

std::string sharedDir() {
    const char* dir = std::getenv("VORLANCE_SHARED_DIR");
    // getenv gives null for an unset variable, and a std::string must not be built from null.
    return dir ? dir : "";
}

// The property is an exchange in one slot: the caller puts its view pointer in and finds the
// engine there on return. The result is that slot, so a refused request shows as null, or as the
// caller's own pointer if the slot was left alone.
void* engineFor(AudioUnit unit, const void* asking, OSStatus* status, UInt32 size = sizeof(void*)) {
    void* buffer[2] = {const_cast<void*>(asking), nullptr};
    *status = AudioUnitGetProperty(unit, tklFilterObjectPropertyID, kAudioUnitScope_Global, 0, buffer, &size);
    return buffer[0];
}

// The property's value is the pointer itself, so the address of the local is passed, not the
// view's.
OSStatus announce(AudioUnit unit, const void* view, UInt32 size = sizeof(void*)) {
    return AudioUnitSetProperty(unit, tklViewObjectPropertyID, kAudioUnitScope_Global, 0, &view, size);
}

TEST(AuView, CustomPropertiesArePointerSizedAndChecked) {
    Unit u, other;
    for (AudioUnitPropertyID id : {tklFilterObjectPropertyID, tklViewObjectPropertyID}) {
        UInt32 size = 0;
        bool writable = false;
        ASSERT_EQ(AudioUnitGetPropertyInfo(u.unit, id, kAudioUnitScope_Global, 0, &size, &writable), noErr);
        EXPECT_EQ(size, sizeof(void*));
        // The engine property can only be read; the view property is the one a view writes to
        // announce itself.
        EXPECT_EQ(writable, id == tklViewObjectPropertyID);
    }
    View v(u.unit);
    // A live view, but of the other unit. It separates the test for being alive from the test for
    // belonging to this unit.
    View stranger(other.unit);
    ASSERT_TRUE(qwxAuWrapperView::isLive(v.view()));
    OSStatus status = noErr;

    // Only a live view of this unit gets the engine.
    EXPECT_EQ(engineFor(u.unit, v.view(), &status), static_cast<void*>(u.engine()));
    EXPECT_EQ(status, noErr);
    int local = 0;
    const struct {
        const char* what;
        const void* asking;
        UInt32 size;
    } refused[] = {{"nobody", nullptr, sizeof(void*)},
                   {"not a view", &local, sizeof(void*)},
                   {"another unit's view", stranger.view(), sizeof(void*)},
                   {"four bytes", v.view(), 4}};
    for (const auto& r : refused) {
        // A request of the wrong size is refused before the slot is touched, so the asking pointer
        // is still in it. The other refusals clear the slot, so a caller that ignores the status
        // gets null and not its own pointer back.
        EXPECT_EQ(engineFor(u.unit, r.asking, &status, r.size), r.size == 4 ? r.asking : nullptr) << r.what;
        EXPECT_EQ(status, kAudioUnitErr_InvalidPropertyValue) << r.what;
    }
    EXPECT_EQ(announce(u.unit, v.view(), 4), kAudioUnitErr_InvalidPropertyValue);
    EXPECT_EQ(announce(u.unit, &local), kAudioUnitErr_InvalidPropertyValue);
    EXPECT_EQ(announce(u.unit, stranger.view()), kAudioUnitErr_InvalidPropertyValue);
    // The three refused announcements must not have displaced the view that registered when it was
    // created.
    EXPECT_EQ(u.effect()->m_pAuView, v.view());
    const void* none = nullptr;
    EXPECT_EQ(AudioUnitSetProperty(u.unit, tklFilterObjectPropertyID, kAudioUnitScope_Global, 0, &none, sizeof none),
              kAudioUnitErr_InvalidProperty);
}

TEST(AuView, RegistersWhileOpenAndUnregistersOnClose) {
    Unit u;
    View v(u.unit);
    // Kept for use after the close. From then on the pointer is just compared or passed as a
    // value, not dereferenced.
    qwxAuWrapperView* view = v.view();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(qwxAuWrapperView::isLive(view));
    EXPECT_EQ(u.effect()->m_pAuView, view);
    EXPECT_EQ(view->m_pPlugin, u.engine());
    const wxSize size = u.engine()->getGUISize();
    EXPECT_EQ(v.pane.width, size.GetWidth());
    EXPECT_EQ(v.pane.height, size.GetHeight());

    // The edit gestures go to the host's view listener while the view is announced.
    struct Events {
        std::vector<std::pair<AudioUnitCarbonViewEventID, AudioUnitParameterID>> seen;
    } events;
    ComponentParameters listen;
    // The first parameter is the callback and the second its user data. The lambda captures
    // nothing, so it converts to a plain function pointer.
    listen.what = kAudioUnitCarbonViewSetEventListenerSelect;
    listen.params[0] = reinterpret_cast<intptr_t>(static_cast<AudioUnitCarbonViewEventListener>(
        [](void* data, ComponentInstance, const AudioUnitParameter* p, AudioUnitCarbonViewEventID e, const void*) {
            static_cast<Events*>(data)->seen.emplace_back(e, p->mParameterID);
        }));
    listen.params[1] = reinterpret_cast<intptr_t>(&events);
    ASSERT_EQ(CallComponent(v.instance, listen), noErr);
    ASSERT_TRUE(u.engine()->automationToHost(28, 4.0f));
    u.engine()->endEditGesture();
    // One change followed by the end of the gesture gives exactly one press and one release. The
    // engine's id 28 arrives as host index 18.
    ASSERT_EQ(events.seen.size(), 2u);
    EXPECT_EQ(events.seen[0].first, kAudioUnitCarbonViewEvent_MouseDownInControl);
    EXPECT_EQ(events.seen[1].first, kAudioUnitCarbonViewEvent_MouseUpInControl);
    EXPECT_EQ(events.seen[0].second, 18u);

    v.close();
    EXPECT_FALSE(qwxAuWrapperView::isLive(view));
    EXPECT_EQ(u.effect()->m_pAuView, nullptr);
    // A closed view's pointer is refused, and the hooks tell nobody.
    EXPECT_EQ(announce(u.unit, view), kAudioUnitErr_InvalidPropertyValue);
    OSStatus status = noErr;
    EXPECT_EQ(engineFor(u.unit, view, &status), nullptr);
    // No view is registered any more, so these calls have to return without reaching for one.
    u.effect()->OnSendAutomationToHostBegin(18);
    u.effect()->OnSendAutomationToHostEnd(18);
}

TEST(AuView, ClosingTheEffectFirstLeavesTheViewNothingToClose) {
    // Declared outside the block so that it outlives the unit, which is the order of closing under
    // test.
    View v;
    {
        Unit u;
        ASSERT_EQ(v.create(u.unit), noErr);
        // After the engine's start, which sets up the session log.
        vlxtest::installLogCapture();
        vlxtest::clearLog();
    }
    // Logged while the unit was being destroyed: the effect asks the remaining view to let go of
    // the editor. The log is cleared afterwards, so the next messages can come only from the
    // view's own close.
    EXPECT_TRUE(vlxtest::logged("We appear to have a AU View remaining. Requesting it unhooks the main GUI."));
    vlxtest::clearLog();
    v.close();
    EXPECT_TRUE(vlxtest::logged("m_pPlugin do NOT appear to be valid still. Assuming GUI is closed already."));
    EXPECT_FALSE(vlxtest::logged("m_pPlugin appear to be valid still. Closing GUI"));

    // A view whose unit gives no engine builds nothing.
    View orphan;
    Unit gone;
    // The handle is copied first because close() clears the member. The copy then names a unit
    // that is already closed, and create has to answer with an error.
    AudioUnit dead = gone.unit;
    gone.close();
    EXPECT_EQ(orphan.create(dead), kAudioUnitErr_NoConnection);
}

TEST(AuView, WindowOptionsApplyOnlyWithTheOverride) {
    Unit u;
    // Without the override the other options are ignored and the defaults stay: standard, on top,
    // no emulated movement. With it, each option changes its own field, so the fourth case turns
    // off just stayOnTop. Yes, true and ON count as set, but 1 does not, which leaves the last
    // case at the defaults.
    const struct {
        const char* options;
        bool standard, stayOnTop, emulate;
    } cases[] = {
        {nullptr, true, true, false},
        {"au_standard_style=false\nau_stayontop_style=false\nau_em_move_style=true\n", true, true, false},
        {"au_override_style_2=Yes\nau_standard_style=false\nau_em_move_style=ON\n", false, true, true},
        {"au_override_style_2=true\nau_stayontop_style=off\n", true, false, false},
        {"au_override_style_2=1\nau_standard_style=false\n", true, true, false},
    };
    const std::string file = sharedDir() + "/options.ini";
    for (const auto& c : cases) {
        // A null entry stands for a missing file, which differs from a file without the override.
        if (c.options)
            ASSERT_TRUE(vlxtest::writeText(file, std::string("[options]\n") + c.options));
        else
            std::remove(file.c_str());
        const qwxAuWindowChoice choice = qwxAuWrapperView::chooseWindow(u.engine());
        const std::string what = c.options ? c.options : "(none)";
        EXPECT_EQ(choice.standard, c.standard) << what;
        EXPECT_EQ(choice.stayOnTop, c.stayOnTop) << what;
        EXPECT_EQ(choice.emulateMovement, c.emulate) << what;
    }
    // The file is shared, so a leftover would change the window style in later tests.
    std::remove(file.c_str());
}

// A host window of its own, as a host without a toolkit makes it.
class HostWindow {
public:
    HostWindow() {
        display = XOpenDisplay(nullptr);
        if (!display) return;
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 20, 20, 200, 100, 0, 0, 0);
        XMapWindow(display, window);
        // Waits until the server has handled the requests, so the window exists before the toolkit
        // uses its id over another connection.
        XSync(display, False);
    }
    ~HostWindow() {
        // Without a display the constructor stopped early and there is nothing to release.
        // Otherwise the window goes first, as destroying it needs the connection.
        if (!display) return;
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
    // Counts the direct child windows as the server knows them, which covers those made over other
    // connections. A failed query gives -1, so it cannot pass for an empty window.
    int children() {
        Window root = 0, parent = 0, *list = nullptr;
        unsigned n = 0;
        XSync(display, False);
        if (!XQueryTree(display, window, &root, &parent, &list, &n)) return -1;
        if (list) XFree(list);
        return int(n);
    }
    Display* display = nullptr;
    Window window = 0;
};

TEST(AuView, ShowsTheEditorInTheHostWindowUntilEitherSideCloses) {
    Unit u;
    // Asked after the unit is opened, because opening the effect is what starts the toolkit.
    if (!qwxToolkitHasDisplay()) GTEST_SKIP() << "no display";
    HostWindow host;
    ASSERT_NE(host.display, nullptr);
    // The first pass closes the view while the shared unit lives on. The second uses a unit of its
    // own, so it can be destroyed under the open view without ending the one needed below.
    for (bool effectFirst : {false, true}) {
        std::unique_ptr<Unit> unit(effectFirst ? new Unit : nullptr);
        AudioUnit edited = effectFirst ? unit->unit : u.unit;
        View v(edited, host.window);
        qwxAuWrapperView* view = v.view();
        ASSERT_NE(view->m_pTlwHook, nullptr);
        EXPECT_TRUE(view->m_pTlwHook->m_bEmbedded);
        // The engine's editor fills the window.
        EXPECT_EQ(view->m_pPlaceholder, nullptr);
        ASSERT_NE(view->m_pPlugin->getGUI(), nullptr);
        EXPECT_EQ(view->m_pPlugin->getGUI()->GetParent(), view->m_pTlwHook);
        EXPECT_EQ(host.children(), 1);
        if (effectFirst) {
            unit.reset();
            // Destroying the effect has already taken the editor out of the host's window, so the
            // close that follows finds nothing left to remove.
            EXPECT_EQ(view->m_pTlwHook, nullptr);
            EXPECT_EQ(host.children(), 0);
        }
        v.close();
        // Lets the toolkit work off pending events before the children are counted.
        qwxPumpToolkit(50);
        EXPECT_EQ(host.children(), 0);
    }

    // The overlay style lays a window of its own over the host's, leaving the host's empty.
    const std::string file = sharedDir() + "/options.ini";
    ASSERT_TRUE(vlxtest::writeText(file, "[options]\nau_override_style_2=true\nau_standard_style=false\n"));
    {
        View v(u.unit, host.window);
        EXPECT_EQ(v.view()->m_pTlwHook, nullptr);
        ASSERT_NE(v.view()->m_pTlw, nullptr);
        EXPECT_EQ(v.view()->m_pPlaceholder, nullptr);
        ASSERT_NE(v.view()->m_pPlugin->getGUI(), nullptr);
        EXPECT_EQ(v.view()->m_pPlugin->getGUI()->GetParent(), v.view()->m_pTlw);
        // Zero children here means that the editor sits in a separate window, where the embedded
        // style above gave one child.
        EXPECT_EQ(host.children(), 0);
    }
    std::remove(file.c_str());
    // The view went out of scope at the end of the block, and its destructor must have
    // unregistered it from the unit.
    EXPECT_EQ(u.effect()->m_pAuView, nullptr);
}

}  // namespace
