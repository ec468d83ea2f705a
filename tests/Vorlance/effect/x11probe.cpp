// Plain Xlib for the vsthost window tests, kept apart: its macros clash with C++ headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

Display* display() {
    static Display* d = XOpenDisplay(nullptr);
    return d;
}

}  // namespace

bool x11WindowExists(unsigned long xid) {
    XWindowAttributes a;
    return display() && XGetWindowAttributes(display(), Window(xid), &a) != 0;
}

unsigned long x11MakeChild(unsigned long parent, int w, int h) {
    if (!display()) return 0;
    const Window child = XCreateSimpleWindow(display(), Window(parent), 0, 0, unsigned(w), unsigned(h), 0, 0, 0x2a6040);
    XMapWindow(display(), child);
    XSync(display(), False);
    return child;
}

void x11DestroyWindow(unsigned long xid) {
    if (!display()) return;
    XDestroyWindow(display(), Window(xid));
    XSync(display(), False);
}

// The screen's pixels in a rectangle, as RGB bytes (the windows' contents as the
// server shows them, whoever drew them).
bool x11GrabScreen(int x, int y, int w, int h, unsigned char* rgb) {
    if (!display() || w <= 0 || h <= 0) return false;
    XSync(display(), False);
    XImage* image = XGetImage(display(), DefaultRootWindow(display()), x, y, unsigned(w), unsigned(h), AllPlanes,
                              ZPixmap);
    if (!image) return false;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const unsigned long p = XGetPixel(image, i, j);
            unsigned char* o = rgb + 3 * (size_t(j) * size_t(w) + size_t(i));
            o[0] = static_cast<unsigned char>((p >> 16) & 0xff);
            o[1] = static_cast<unsigned char>((p >> 8) & 0xff);
            o[2] = static_cast<unsigned char>(p & 0xff);
        }
    XDestroyImage(image);
    return true;
}

// Runs the toolkit's main context for a while, so windows get painted (the
// tests run no event loop of their own).
#include <glib.h>

void runToolkitFor(int ms) {
    const gint64 end = g_get_monotonic_time() + gint64(ms) * 1000;
    while (g_get_monotonic_time() < end) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        g_usleep(5000);
    }
}
