#include "Vorlance_Live_All/liveJack.h"

#ifdef __linux__

#include <dlfcn.h>
#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A client that asked for a shutdown notice, and the callback it asked for.
// Every client is watched: a plug-in in the chain may open one of its own
// beside PortAudio's.
struct Watch {
    jack_client_t* client;
    JackShutdownCallback callback;
    void* arg;
    bool audioLibrary;  // opened in qwxPaInitialize
    bool lost;
};

struct Watched {
    std::mutex lock;
    std::vector<Watch> clients;
};

Watched& watched() {
    static Watched* w = new Watched;  // never destroyed: libjack may call in at exit
    return *w;
}

// Clients asking while the audio library starts on this thread are its own.
thread_local bool t_audioLibraryStarts = false;
std::atomic<int> g_lostAudioClients{0};

Watch* find(std::vector<Watch>& clients, jack_client_t* client) {
    for (Watch& w : clients)
        if (w.client == client) return &w;
    return nullptr;
}

// libjack's own function of that name.
template <typename F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool isLost(jack_client_t* client) {
    Watched& w = watched();
    std::lock_guard<std::mutex> guard(w.lock);
    const Watch* watch = find(w.clients, client);
    return watch && watch->lost;
}

// Marks the client lost; true when it was not before. Under the lock.
bool markLost(Watch& watch) {
    if (watch.lost) return false;
    watch.lost = true;
    if (watch.audioLibrary) ++g_lostAudioClients;
    return true;
}

// The callbacks of the audio library's lost clients (PortAudio has one at a time).
struct Notice {
    JackShutdownCallback callback;
    void* arg;
};
int lostAudioNotices(Notice* notices, int room) {
    Watched& w = watched();
    std::lock_guard<std::mutex> guard(w.lock);
    int n = 0;
    for (const Watch& watch : w.clients)
        if (watch.audioLibrary && watch.lost && watch.callback && n < room) notices[n++] = {watch.callback, watch.arg};
    return n;
}

void onShutdown(void* client) {
    Notice notice{nullptr, nullptr};
    {
        Watched& w = watched();
        std::lock_guard<std::mutex> guard(w.lock);
        Watch* watch = find(w.clients, static_cast<jack_client_t*>(client));
        if (!watch) return;
        markLost(*watch);
        notice = {watch->callback, watch->arg};
    }
    if (notice.callback) notice.callback(notice.arg);
}

}  // namespace

extern "C" {

void jack_on_shutdown(jack_client_t* client, JackShutdownCallback callback, void* arg) {
    static const auto real = next<void (*)(jack_client_t*, JackShutdownCallback, void*)>("jack_on_shutdown");
    {
        Watched& w = watched();
        std::lock_guard<std::mutex> guard(w.lock);
        if (Watch* watch = find(w.clients, client)) {
            watch->callback = callback;
            watch->arg = arg;
        } else {
            w.clients.push_back({client, callback, arg, t_audioLibraryStarts, false});
        }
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
    bool lost = false;
    {
        Watched& w = watched();
        std::lock_guard<std::mutex> guard(w.lock);
        if (Watch* watch = find(w.clients, client)) {
            lost = watch->lost;
            if (watch->lost && watch->audioLibrary) --g_lostAudioClients;
            w.clients.erase(w.clients.begin() + (watch - w.clients.data()));
        }
    }
    const int result = real ? real(client) : -1;
    return lost ? 0 : result;
}

}  // extern "C"

PaError qwxPaInitialize() {
    t_audioLibraryStarts = true;
    const PaError e = Pa_Initialize();
    t_audioLibraryStarts = false;
    return e;
}

bool qwxAudioServerLost() {
    return g_lostAudioClients.load() > 0;
}

bool qwxAudioServerGone() {
    if (qwxAudioServerLost()) return true;
    // Asked outside the lock, which the notice itself takes. The audio library's
    // clients open and close on this thread only.
    std::vector<jack_client_t*> clients;
    {
        Watched& w = watched();
        std::lock_guard<std::mutex> guard(w.lock);
        for (const Watch& watch : w.clients)
            if (watch.audioLibrary && !watch.lost) clients.push_back(watch.client);
    }
    for (jack_client_t* client : clients) {
        // A question only a running server answers: the client's own id.
        if (char* id = jack_get_uuid_for_client_name(client, jack_get_client_name(client))) {
            jack_free(id);
            continue;
        }
        Notice notice{nullptr, nullptr};
        {
            Watched& w = watched();
            std::lock_guard<std::mutex> guard(w.lock);
            Watch* watch = find(w.clients, client);
            if (watch && markLost(*watch)) notice = {watch->callback, watch->arg};
        }
        // PortAudio hears of it as from JACK, so that it no longer waits on the server.
        if (notice.callback) notice.callback(notice.arg);
    }
    return qwxAudioServerLost();
}

PaError qwxPaStopStreamEvenWithoutServer(PaStream* stream) {
    // JACK says it once, and PortAudio's stop may wait for it after that: once
    // the server is gone, the notice comes again every few milliseconds until
    // the stop has returned.
    std::atomic<bool> stopped{false};
    std::thread again([&stopped] {
        while (!stopped.load()) {
            Notice notices[4];
            const int n = lostAudioNotices(notices, 4);
            for (int i = 0; i < n; ++i) notices[i].callback(notices[i].arg);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const PaError result = Pa_StopStream(stream);
    stopped = true;
    again.join();
    return result;
}

#else

PaError qwxPaInitialize() {
    return Pa_Initialize();
}

bool qwxAudioServerLost() {
    return false;
}

bool qwxAudioServerGone() {
    return false;
}

PaError qwxPaStopStreamEvenWithoutServer(PaStream* stream) {
    return Pa_StopStream(stream);
}

#endif
