// A GTK host of our own, built once against GTK 2 (as Debian's Ardour is) and
// once against GTK 3. The host's GTK is running when the plug-in is loaded,
// instantiated, run and asked for its editor; the plug-in processes alike in
// both. Under GTK 2, with every GLib warning and critical made fatal, it must
// answer with no editor and leave the host's toolkit alone; under GTK 3, the
// toolkit of the plug-in's own, it embeds its editor in the host's window.
// Usage: gtk_host <Vorlance.so> <empty chain chunk>
#include <dlfcn.h>
#include <gdk/gdkx.h>
#include <X11/Xlib.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/VstPluginInterface.h"

namespace {

int g_failures = 0;

void check(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAIL", what);
    if (!ok) ++g_failures;
}

VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float) {
    switch (opcode) {
        case audioMasterVersion: return 2400;
        case audioMasterGetSampleRate: return 48000;
        case audioMasterGetProductString: std::strcpy(static_cast<char*>(ptr), "GTK 2 test host"); return 1;
        default: return 0;
    }
}

void runMainLoop(int milliseconds) {
    for (int i = 0; i < milliseconds / 10; ++i) {
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        g_usleep(10000);
    }
}

// Level of a tone at hz over [from, to), in dB relative to a full-scale sine.
double toneDb(const std::vector<float>& x, double hz, double rate, size_t from, size_t to) {
    double re = 0, im = 0;
    for (size_t i = from; i < to; ++i) {
        const double phase = 2 * M_PI * hz * double(i) / rate;
        re += x[i] * std::cos(phase);
        im += x[i] * std::sin(phase);
    }
    const double amplitude = 2 * std::sqrt(re * re + im * im) / double(to - from);
    return 20 * std::log10(amplitude + 1e-30);
}

std::vector<char> readFile(const char* path) {
    std::vector<char> bytes;
    if (FILE* f = std::fopen(path, "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <Vorlance.so> <chunk>\n", argv[0]);
        return 2;
    }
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

    void* bundle = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!bundle) {
        std::printf("FAIL: %s\n", dlerror());
        return 1;
    }
    VstPluginMainProc entry = reinterpret_cast<VstPluginMainProc>(dlsym(bundle, "VSTPluginMain"));
    check(entry != nullptr, "VSTPluginMain exported");
    if (!entry) return 1;
    AEffect* effect = entry(hostCallback);
    check(effect != nullptr && effect->magic == kEffectMagic, "effect made");
    if (!effect) return 1;
    check(!(effect->flags & effFlagsHasEditor) == foreign, foreign ? "no editor announced" : "editor announced");
    check(effect->numParams == 33, "33 parameters for the host's own controls");

    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    effect->dispatcher(effect, effSetBlockSize, 0, 512, nullptr, 0);
    std::vector<char> chunk = readFile(argv[2]);
    check(!chunk.empty(), "chunk fixture read");
    effect->dispatcher(effect, effSetChunk, 1, VstIntPtr(chunk.size()), chunk.data(), 0);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0);

    // One second of a -12 dB tone at 1 kHz through the empty chain, in blocks.
    const int rate = 48000, block = 512;
    std::vector<float> in(rate), left(rate), right(rate);
    for (int i = 0; i < rate; ++i) in[i] = float(std::pow(10.0, -12.0 / 20) * std::sin(2 * M_PI * 1000.0 * i / rate));
    for (int at = 0; at < rate; at += block) {
        const int n = std::min(block, rate - at);
        float* inputs[2] = {&in[at], &in[at]};
        float* outputs[2] = {&left[at], &right[at]};
        effect->processReplacing(effect, inputs, outputs, n);
        runMainLoop(0);
    }
    const double leftDb = toneDb(left, 1000, rate, rate / 2, rate), rightDb = toneDb(right, 1000, rate, rate / 2, rate);
    std::printf("tone out: %.2f dB left, %.2f dB right\n", leftDb, rightDb);
    check(std::fabs(leftDb + 12.0) < 0.2 && std::fabs(rightDb + 12.0) < 0.2, "the tone comes out at its level");

    // Parameters and state as the host's generic controls use them.
    effect->setParameter(effect, 18, 0.625f);
    check(std::fabs(effect->getParameter(effect, 18) - 0.625f) < 1e-4f, "parameter set and read back");
    char name[64] = {0};
    effect->dispatcher(effect, effGetParamName, 18, 0, name, 0);
    check(name[0] != 0, "parameter named");
    void* state = nullptr;
    const VstIntPtr size = effect->dispatcher(effect, effGetChunk, 1, 0, &state, 0);
    check(size > 0 && state, "state saved");

    // The editor asked for, into a real window of the host's toolkit.
    ERect* rect = nullptr;
    effect->dispatcher(effect, effEditGetRect, 0, 0, &rect, 0);
    const Window xid = GDK_WINDOW_XID(gtk_widget_get_window(window));
    const VstIntPtr opened = effect->dispatcher(effect, effEditOpen, 0, 0, reinterpret_cast<void*>(xid), 0);
    check(opened == (foreign ? 0 : 1), foreign ? "editor refused" : "editor opened");
    for (int i = 0; i < 20; ++i) {
        effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0);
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
    effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0);
    runMainLoop(200);
    // GTK 3 never started in a GTK 2 process: it would have registered its own types.
    if (foreign)
        check(g_type_from_name("GdkX11Display") == 0 && g_type_from_name("GtkCssProvider") == 0,
              "GTK 3 never started");

    effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0);
    // The host's toolkit still works.
    gtk_widget_destroy(window);
    runMainLoop(100);
    std::printf("%s\n", g_failures ? "FAILED" : "PASSED");
    return g_failures ? 1 : 0;
}
