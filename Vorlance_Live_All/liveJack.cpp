#include "Vorlance_Live_All/liveJack.h"

#ifdef __linux__

#include <dlfcn.h>
#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

// The client whose shutdown notice is watched (PortAudio registers one at a
// time) and the callback it asked for.
struct Watched {
    std::mutex lock;
    jack_client_t* client = nullptr;
    JackShutdownCallback callback = nullptr;
    void* arg = nullptr;
};

Watched& watched() {
    static Watched* w = new Watched;  // never destroyed: libjack may call in at exit
    return *w;
}

std::atomic<jack_client_t*> g_lost{nullptr};

// libjack's own function of that name.
template <typename F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool isLost(jack_client_t* client) {
    return client && g_lost.load() == client;
}

// PortAudio's callback for the lost client; null when no client is lost.
JackShutdownCallback lostCallback(void*& arg) {
    Watched& w = watched();
    std::lock_guard<std::mutex> guard(w.lock);
    if (!w.client || g_lost.load() != w.client) return nullptr;
    arg = w.arg;
    return w.callback;
}

void onShutdown(void* client) {
    JackShutdownCallback callback = nullptr;
    void* arg = nullptr;
    {
        Watched& w = watched();
        std::lock_guard<std::mutex> guard(w.lock);
        if (client != w.client) return;
        g_lost = w.client;
        callback = w.callback;
        arg = w.arg;
    }
    if (callback) callback(arg);
}

}  // namespace

extern "C" {

void jack_on_shutdown(jack_client_t* client, JackShutdownCallback callback, void* arg) {
    static const auto real = next<void (*)(jack_client_t*, JackShutdownCallback, void*)>("jack_on_shutdown");
    {
        Watched& w = watched();
        std::lock_guard<std::mutex> guard(w.lock);
        w.client = client;
        w.callback = callback;
        w.arg = arg;
    }
    if (real) real(client, onShutdown, client);
}

// PortAudio asserts that these succeed; on a client whose server is gone they
// cannot, and there is nothing left to undo.
int jack_deactivate(jack_client_t* client) {
    static const auto real = next<int (*)(jack_client_t*)>("jack_deactivate");
    const int result = real ? real(client) : -1;
    return isLost(client) ? 0 : result;
}

int jack_port_unregister(jack_client_t* client, jack_port_t* port) {
    static const auto real = next<int (*)(jack_client_t*, jack_port_t*)>("jack_port_unregister");
    const int result = real ? real(client, port) : -1;
    return isLost(client) ? 0 : result;
}

int jack_client_close(jack_client_t* client) {
    static const auto real = next<int (*)(jack_client_t*)>("jack_client_close");
    const bool lost = isLost(client);
    {
        Watched& w = watched();
        std::lock_guard<std::mutex> guard(w.lock);
        if (client == w.client) {
            w.client = nullptr;
            w.callback = nullptr;
            w.arg = nullptr;
        }
    }
    const int result = real ? real(client) : -1;
    if (lost) {
        g_lost = nullptr;
        return 0;
    }
    return result;
}

}  // extern "C"

bool qwxAudioServerLost() {
    return g_lost.load() != nullptr;
}

PaError qwxPaStopStreamEvenWithoutServer(PaStream* stream) {
    // JACK says it once, and PortAudio's stop may wait for it after that: once
    // the server is gone, the notice comes again every few milliseconds until
    // the stop has returned.
    std::atomic<bool> stopped{false};
    std::thread again([&stopped] {
        while (!stopped.load()) {
            void* arg = nullptr;
            if (JackShutdownCallback callback = lostCallback(arg)) callback(arg);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const PaError result = Pa_StopStream(stream);
    stopped = true;
    again.join();
    return result;
}

#else

bool qwxAudioServerLost() {
    return false;
}

PaError qwxPaStopStreamEvenWithoutServer(PaStream* stream) {
    return Pa_StopStream(stream);
}

#endif
