// A GTK host of our own, built once against GTK 2 (as Debian's Ardour is) and
// once against GTK 3. The host's GTK is running when the plug-in is loaded,
// instantiated, run and asked for its editor; the plug-in processes alike in
// both. Under GTK 2, with every GLib warning and critical made fatal, it must
// answer with no editor and leave the host's toolkit alone; under GTK 3, the
// toolkit of the plug-in's own, it embeds its editor in the host's window.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "VstTestHost.h"

using namespace vsttest;

namespace {

int g_failures = 0;

void check(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAIL", what);
    if (!ok) ++g_failures;
}

void runMainLoop(int milliseconds) {
    for (int i = 0; i < milliseconds / 10; ++i) {
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        g_usleep(10000);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // A hang is a failure too.
    alarm(60);
    gtk_init(&argc, &argv);
    const bool foreign = GTK_MAJOR_VERSION != 3;
    // The toolkit, started inside a running GTK 3, warns once that the locale
    // was set before it: only a foreign GTK's host is held to no warning at all.
    if (foreign) g_log_set_always_fatal(GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL));
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 320, 200);
    gtk_widget_show_all(window);
    runMainLoop(100);

    host().product = foreign ? "GTK 2 test host" : "GTK 3 test host";
    check(Bundle::get().loaded(), "bundle loaded");
    Effect effect;
    check(effect.get() != nullptr && effect->magic == kEffectMagic, "effect made");
    if (!effect.get()) return 1;
    check(!(effect->flags & effFlagsHasEditor) == foreign, foreign ? "no editor announced" : "editor announced");
    check(effect->numParams == 33, "33 parameters for the host's own controls");

    effect.start(48000, 512);
    effect.setChunk(readFile(fixture("preset/chunk/empty.chunk")));
    // One second of a -12 dB tone at 1 kHz through the empty chain, in blocks.
    const int rate = 48000;
    const std::vector<float> in = sine(1000, std::pow(10.0, -12.0 / 20), rate, rate);
    std::vector<float> left, right;
    effect.process(in, in, left, right);
    const double leftDb = toneDb(left, 1000, rate, rate / 2, rate), rightDb = toneDb(right, 1000, rate, rate / 2, rate);
    std::printf("tone out: %.2f dB left, %.2f dB right\n", leftDb, rightDb);
    check(std::fabs(leftDb + 12.0) < 0.2 && std::fabs(rightDb + 12.0) < 0.2, "the tone comes out at its level");

    // Parameters and state as the host's generic controls use them.
    effect->setParameter(effect.get(), 18, 0.625f);
    check(std::fabs(effect->getParameter(effect.get(), 18) - 0.625f) < 1e-4f, "parameter set and read back");
    check(!effect.text(effGetParamName, 18).empty(), "parameter named");
    check(!effect.chunk().empty(), "state saved");

    // The editor asked for, into a real window of the host's toolkit.
    ERect* rect = nullptr;
    effect.dispatch(effEditGetRect, 0, 0, &rect);
    const Window xid = GDK_WINDOW_XID(gtk_widget_get_window(window));
    const VstIntPtr opened = effect.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(xid));
    check(opened == (foreign ? 0 : 1), foreign ? "editor refused" : "editor opened");
    for (int i = 0; i < 20; ++i) {
        effect.dispatch(effEditIdle);
        runMainLoop(20);
    }
    if (!foreign) {
        // The editor is the host window's child, of the size it asked for.
        Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        bool found = false;
        if (rect && XQueryTree(display, xid, &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i) {
                XWindowAttributes a;
                if (XGetWindowAttributes(display, children[i], &a) && a.width == rect->right - rect->left &&
                    a.height == rect->bottom - rect->top && a.map_state == IsViewable)
                    found = true;
            }
            XFree(children);
        }
        check(found, "the editor shows inside the host window");
    }
    effect.dispatch(effEditClose);
    runMainLoop(200);
    // GTK 3 never started in a GTK 2 process: it would have registered its own types.
    if (foreign)
        check(g_type_from_name("GdkX11Display") == 0 && g_type_from_name("GtkCssProvider") == 0,
              "GTK 3 never started");

    effect.close();
    // The host's toolkit still works.
    gtk_widget_destroy(window);
    runMainLoop(100);
    std::printf("%s\n", g_failures ? "FAILED" : "PASSED");
    return g_failures ? 1 : 0;
}
