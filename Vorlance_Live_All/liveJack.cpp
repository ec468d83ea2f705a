#include "Vorlance_Live_All/liveJack.h"

#ifdef __linux__

#include <dlfcn.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/uuid.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kPatience(kQwxAudioServerPatienceMs);
constexpr std::chrono::milliseconds kNoticeAgain(20);

// Output ports of one kind a client registered, for its cycle to silence once
// it is lost. Slots are written off the audio thread and read on it.
template <int N>
struct Outputs {
    std::atomic<jack_port_t*> ports[N] = {};
    void add(jack_port_t* port) {
        for (auto& slot : ports) {
            jack_port_t* empty = nullptr;
            if (slot.compare_exchange_strong(empty, port)) return;
        }
    }
    void remove(jack_port_t* port) {
        for (auto& slot : ports) {
            jack_port_t* mine = port;
            if (slot.compare_exchange_strong(mine, nullptr)) return;
        }
    }
    // On the audio thread: hands each port's buffer for this cycle to clear.
    template <typename Clear>
    void clear(jack_nframes_t frames, Clear clearBuffer) const {
        for (const auto& slot : ports)
            if (jack_port_t* port = slot.load())
                if (void* buffer = jack_port_get_buffer(port, frames)) clearBuffer(buffer);
    }
};

// What a client's callbacks reach through us. Never freed: a lost client's
// threads may outlive its close (libjack leaves them waiting on a wake-up that a
// server started again can give, when a client of the same name comes back).
struct Hook {
    std::atomic<bool> lost{false};
    std::atomic<bool> gone{false};  // the server closed its sockets (libjack's notice, or found so)
    Outputs<256> audioOutputs;
    Outputs<32> midiOutputs;
    int delivering = 0;  // notices to the client under way now; under the watch lock
    JackProcessCallback process = nullptr;
    void* processArg = nullptr;
    JackXRunCallback xrun = nullptr;
    void* xrunArg = nullptr;
    JackSampleRateCallback rate = nullptr;
    void* rateArg = nullptr;
};

// A client, the shutdown callback it asked for, and its hook. Every client is
// watched: a plug-in in the chain may open one of its own beside PortAudio's.
struct Watch {
    jack_client_t* client;
    JackShutdownCallback callback;
    void* arg;
    bool audioLibrary;  // opened in qwxPaInitialize
    bool lost;
    bool unanswered;  // lost because its server did not answer
    Hook* hook;
    int closings = 0;          // PortAudio calls under way that may free a stream of it
    bool freedStream = false;  // PortAudio freed a stream of it while lost, and still lists it
    bool terminating = false;  // PortAudio ends: its data goes, so no notice may reach it
};

struct Watched {
    std::mutex lock;
    std::condition_variable delivered;  // a notice has been delivered
    std::vector<Watch> clients;
    std::vector<Hook*> closed;  // the hooks of closed clients, kept (see Hook)
};

Watched& watched() {
    static Watched* w = new Watched;  // never destroyed: libjack may call in at exit
    return *w;
}

// Clients opened while the audio library starts on this thread are its own.
thread_local bool t_audioLibraryStarts = false;
std::atomic<int> g_lostAudioClients{0};
// Closings of clients whose server did not answer, not yet returned.
std::atomic<int> g_unansweredCloses{0};

Watch* find(std::vector<Watch>& clients, jack_client_t* client) {
    for (Watch& w : clients)
        if (w.client == client) return &w;
    return nullptr;
}

// The client's watch, made when it has none yet. Under the lock.
Watch& watchOf(jack_client_t* client) {
    std::vector<Watch>& clients = watched().clients;
    if (Watch* w = find(clients, client)) return *w;
    clients.push_back({client, nullptr, nullptr, t_audioLibraryStarts, false, false, new Hook});
    return clients.back();
}

// The client's hook, made with its watch when it has none yet.
Hook* hookOf(jack_client_t* client) {
    Watched& w = watched();
    std::lock_guard<std::mutex> guard(w.lock);
    return watchOf(client).hook;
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
    watch.hook->lost = true;
    if (watch.audioLibrary) ++g_lostAudioClients;
    return true;
}

// A notice decided under the lock and delivered after it: counted as under way
// until its callback has returned, so that a close can wait for it.
struct Notice {
    JackShutdownCallback callback = nullptr;
    void* arg = nullptr;
    Hook* hook = nullptr;
};

// Whether a notice may reach the client's shutdown callback. PortAudio's walks its
// list of streams, where a stream freed on a lost client stays: while a call that
// may free one is under way, only the notice that makes the client lost reaches
// it (the call waits on that one), and after a stream is freed none; nor while
// PortAudio ends. Under the lock.
bool mayHear(const Watch& watch, bool makesLost) {
    return !watch.freedStream && !watch.terminating && (watch.closings == 0 || makesLost);
}

// The notice for the client when it may hear one, counted as under way. Under the lock.
Notice decide(const Watch& watch, bool makesLost) {
    if (!watch.callback || !mayHear(watch, makesLost)) return Notice();
    ++watch.hook->delivering;
    return {watch.callback, watch.arg, watch.hook};
}

// The hook whose notice this thread delivers now.
thread_local const Hook* t_delivering = nullptr;

void deliver(const Notice& notice) {
    if (!notice.callback) return;
    t_delivering = notice.hook;
    notice.callback(notice.arg);
    t_delivering = nullptr;
    Watched& w = watched();
    std::lock_guard<std::mutex> guard(w.lock);
    --notice.hook->delivering;
    w.delivered.notify_all();
}

// Whether no notice to the client is under way, but the one this thread
// delivers (it does not wait for itself). Under the lock.
bool quiet(const Hook* hook) {
    return hook->delivering == 0 || hook == t_delivering;
}

// Marks the audio library's clients so that notices are held back from them,
// then waits, releasing the lock meanwhile, until none to them is under way.
template <typename Mark>
void holdBackAudioNotices(Mark mark) {
    Watched& w = watched();
    std::unique_lock<std::mutex> guard(w.lock);
    for (Watch& watch : w.clients)
        if (watch.audioLibrary) mark(watch);
    w.delivered.wait(guard, [&w] {
        for (const Watch& watch : w.clients)
            if (watch.audioLibrary && !quiet(watch.hook)) return false;
        return true;
    });
}

// The notices for the audio library's lost clients (PortAudio has one at a time)
// that may hear one again.
int lostAudioNotices(Notice* notices, int room) {
    Watched& w = watched();
    std::lock_guard<std::mutex> guard(w.lock);
    int n = 0;
    for (const Watch& watch : w.clients)
        if (watch.audioLibrary && watch.lost && n < room)
            if ((notices[n] = decide(watch, false)).callback) ++n;
    return n;
}

void onShutdown(void* client) {
    Notice notice;
    {
        Watched& w = watched();
        std::lock_guard<std::mutex> guard(w.lock);
        Watch* watch = find(w.clients, static_cast<jack_client_t*>(client));
        if (!watch) return;
        watch->hook->gone = true;
        const bool makesLost = markLost(*watch);
        notice = decide(*watch, makesLost);
    }
    deliver(notice);
}

// PortAudio starts a call that may free a stream of its client: a close, or an
// open, which frees the stream it has listed when it fails. A notice already
// under way is waited for first; from then on only the one that makes the client
// lost gets through.
void startsFreeing() {
    holdBackAudioNotices([](Watch& watch) { ++watch.closings; });
}

// The call has returned; freed: it freed a stream. One freed on a lost client
// stays listed.
void endsFreeing(bool freed) {
    Watched& w = watched();
    std::lock_guard<std::mutex> guard(w.lock);
    for (Watch& watch : w.clients) {
        if (!watch.audioLibrary) continue;
        --watch.closings;
        if (freed && watch.lost) watch.freedStream = true;
    }
}

// A server that has not answered within the patience counts as gone for every
// client on it: each hears of it as from JACK, once, so that nobody waits on it.
void declareUnanswered() {
    std::vector<Notice> notices;
    {
        Watched& w = watched();
        std::lock_guard<std::mutex> guard(w.lock);
        for (Watch& watch : w.clients) {
            if (!markLost(watch)) continue;
            watch.unanswered = true;
            const Notice notice = decide(watch, true);
            if (notice.callback) notices.push_back(notice);
        }
    }
    for (const Notice& notice : notices) deliver(notice);
}

// A lost client's cycle only silences its outputs, for a server that goes on
// would play the last block written into them again and again. Its thread is
// not ended by a non-zero answer while the server is there: libjack's thread
// then tells the server itself, over the request socket on which a close or a
// question queued meanwhile waits, and with two callers on it neither ever gets
// its answer. Once the server has closed its sockets (libjack's notice), a cycle
// can only be a wake-up meant for a client of the same name on a server started
// again: the thread ends, and its last call fails at once.
int processHook(jack_nframes_t frames, void* arg) {
    Hook* hook = static_cast<Hook*>(arg);
    if (!hook->lost.load()) return hook->process ? hook->process(frames, hook->processArg) : 0;
    if (hook->gone.load()) return 1;
    hook->audioOutputs.clear(frames, [frames](void* buffer) { std::memset(buffer, 0, sizeof(float) * frames); });
    hook->midiOutputs.clear(frames, jack_midi_clear_buffer);
    return 0;
}

int xrunHook(void* arg) {
    Hook* hook = static_cast<Hook*>(arg);
    if (hook->lost.load() || !hook->xrun) return 0;
    return hook->xrun(hook->xrunArg);
}

// The rate callback being set on this thread: libjack calls it once, with the
// current rate, before the set returns, and only when it accepts it.
struct SettingRate {
    const Hook* hook = nullptr;
    JackSampleRateCallback callback = nullptr;
    void* arg = nullptr;
};
thread_local SettingRate t_settingRate;

int rateHook(jack_nframes_t rate, void* arg) {
    Hook* hook = static_cast<Hook*>(arg);
    if (hook->lost.load()) return 0;
    if (t_settingRate.hook == hook)
        return t_settingRate.callback ? t_settingRate.callback(rate, t_settingRate.arg) : 0;
    return hook->rate ? hook->rate(rate, hook->rateArg) : 0;
}

// One call to the server, made on the server caller's thread below.
struct Call {
    std::function<void()> run;
    std::function<void()> late;  // after run, when its caller stopped waiting meanwhile
    bool always = false;         // runs even when nobody waits for it any more
    bool done = false;
    bool abandoned = false;
};

thread_local bool t_isCaller = false;

// The one thread that makes every call waiting on the server's answer, in the
// order they were asked. A call nobody waits for any more still holds libjack
// (its locks among it) until the server answers or goes; meanwhile the server
// "hangs" and other calls fail at once, but closings, which wait their turn.
class ServerCaller {
public:
    // True when the call ran within the patience (or at once, when wait is false
    // and it is queued only).
    bool run(const std::shared_ptr<Call>& call, bool wait) {
        if (t_isCaller) {  // libjack calling in from inside a call
            call->run();
            return true;
        }
        std::unique_lock<std::mutex> guard(m_lock);
        if (m_hangs && !call->always) return false;
        if (!m_started) {
            m_started = true;
            std::thread([this] { loop(); }).detach();  // never joined: it may be inside libjack at exit
        }
        m_calls.push_back(call);
        m_changed.notify_all();
        if (!wait || m_hangs) {
            call->abandoned = true;
            return !wait;
        }
        if (m_changed.wait_for(guard, kPatience, [&call] { return call->done; })) return true;
        call->abandoned = true;
        m_hangs = true;
        return false;
    }
    bool hangs() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_hangs;
    }

private:
    void loop() {
        t_isCaller = true;
        std::unique_lock<std::mutex> guard(m_lock);
        for (;;) {
            m_changed.wait(guard, [this] { return !m_calls.empty(); });
            const std::shared_ptr<Call> call = m_calls.front();
            m_calls.pop_front();
            if (!call->abandoned || call->always) {
                guard.unlock();
                call->run();
                guard.lock();
                // The server answered, or went away.
                m_hangs = false;
                if (call->abandoned && call->late) {
                    guard.unlock();
                    call->late();
                    guard.lock();
                }
            }
            call->done = true;
            m_changed.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::shared_ptr<Call>> m_calls;
    bool m_started = false;
    bool m_hangs = false;
};

ServerCaller& serverCaller() {
    static ServerCaller* caller = new ServerCaller;  // never destroyed, like its thread
    return *caller;
}

// Makes the call on the server's thread and answers its result, or failure when
// the server does not answer within the patience (it then counts as lost). The
// call must own what it reads: it may run after this has returned. late gets the
// result of a call that returned after its caller stopped waiting.
template <typename R, typename F>
R callServer(R failure, F real, std::function<void(R)> late = {}) {
    const auto result = std::make_shared<R>(failure);
    const auto call = std::make_shared<Call>();
    call->run = [result, real] { *result = real(); };
    if (late) call->late = [result, late] { late(*result); };
    if (serverCaller().run(call, true)) return *result;
    declareUnanswered();
    return failure;
}

// Gives libjack our callback of one kind, which calls the client's while the
// client is not lost, and keeps the client's in the hook once libjack accepts.
template <typename Callback>
int setInFront(int (*real)(jack_client_t*, Callback, void*), jack_client_t* client, Callback callback, void* arg,
               Callback Hook::*slot, void* Hook::*slotArg, Callback ours) {
    Hook* hook = hookOf(client);
    const int result = real ? real(client, ours, hook) : -1;
    // libjack accepts only while the client is inactive, so no cycle reads them
    // meanwhile; an active client keeps the callback it runs.
    if (result == 0) {
        hook->*slot = callback;
        hook->*slotArg = arg;
    }
    return result;
}

// Undoes something on a client. PortAudio asserts that this succeeds; on a lost
// client it cannot, and there is nothing left to undo: it is not even asked of
// the server.
template <typename F>
int undoOnServer(jack_client_t* client, F real) {
    if (isLost(client)) return 0;
    const int result = callServer<int>(-1, real);
    return isLost(client) ? 0 : result;
}

// Asks the server something only a running one answers, the client's own id:
// 1 when it answers, 0 when it is gone, -1 when it did not answer in time.
int askForId(jack_client_t* client) {
    return callServer<int>(-1, [client] {
        char* id = jack_get_uuid_for_client_name(client, jack_get_client_name(client));
        if (!id) return 0;
        jack_free(id);
        return 1;
    });
}

const auto realClose = [](jack_client_t* client) {
    static const auto real = next<int (*)(jack_client_t*)>("jack_client_close");
    return real ? real(client) : -1;
};

}  // namespace

extern "C" {

jack_client_t* jack_client_open(const char* clientName, jack_options_t options, jack_status_t* status, ...) {
    using Open = jack_client_t* (*)(const char*, jack_options_t, jack_status_t*, ...);
    static const auto real = next<Open>("jack_client_open");
    // The texts the options announce follow in this order; each is passed on as
    // it came, a null as a null (a null server name means the default server).
    struct Text {
        bool given = false;
        std::string text;
        const char* get() const { return given ? text.c_str() : nullptr; }
    };
    Text more[4];
    {
        va_list args;
        va_start(args, status);
        int n = 0;
        for (const jack_options_t announced : {JackServerName, JackLoadName, JackLoadInit, JackSessionID}) {
            if (!(options & announced)) continue;
            const char* text = va_arg(args, const char*);
            more[n].given = text != nullptr;
            if (text) more[n].text = text;
            ++n;
        }
        va_end(args);
    }
    struct Opened {
        jack_client_t* client;
        jack_status_t status;
    };
    const std::string name = clientName ? clientName : "";
    const Opened failed{nullptr, jack_status_t(JackFailure | JackServerFailed)};
    const Opened opened = callServer<Opened>(
        failed,
        [name, options, more, failed] {
            Opened o = failed;
            if (!real) return o;
            // libjack reads as many as the options announce, and no more.
            o.client = real(name.c_str(), options, &o.status, more[0].get(), more[1].get(), more[2].get(), more[3].get());
            return o;
        },
        // Opened after its caller gave up: nobody has it.
        [](Opened late) {
            if (late.client) realClose(late.client);
        });
    if (status) *status = opened.status;
    if (opened.client) {
        Watched& w = watched();
        std::lock_guard<std::mutex> guard(w.lock);
        watchOf(opened.client);
    }
    return opened.client;
}

void jack_on_shutdown(jack_client_t* client, JackShutdownCallback callback, void* arg) {
    static const auto real = next<void (*)(jack_client_t*, JackShutdownCallback, void*)>("jack_on_shutdown");
    {
        Watched& w = watched();
        std::lock_guard<std::mutex> guard(w.lock);
        Watch& watch = watchOf(client);
        watch.callback = callback;
        watch.arg = arg;
    }
    if (real) real(client, onShutdown, client);
}

int jack_set_process_callback(jack_client_t* client, JackProcessCallback callback, void* arg) {
    static const auto real = next<int (*)(jack_client_t*, JackProcessCallback, void*)>("jack_set_process_callback");
    return setInFront(real, client, callback, arg, &Hook::process, &Hook::processArg, processHook);
}

int jack_set_xrun_callback(jack_client_t* client, JackXRunCallback callback, void* arg) {
    static const auto real = next<int (*)(jack_client_t*, JackXRunCallback, void*)>("jack_set_xrun_callback");
    return setInFront(real, client, callback, arg, &Hook::xrun, &Hook::xrunArg, xrunHook);
}

int jack_set_sample_rate_callback(jack_client_t* client, JackSampleRateCallback callback, void* arg) {
    static const auto real =
        next<int (*)(jack_client_t*, JackSampleRateCallback, void*)>("jack_set_sample_rate_callback");
    t_settingRate = {hookOf(client), callback, arg};
    const int result = setInFront(real, client, callback, arg, &Hook::rate, &Hook::rateArg, rateHook);
    t_settingRate = SettingRate();
    return result;
}

int jack_activate(jack_client_t* client) {
    static const auto real = next<int (*)(jack_client_t*)>("jack_activate");
    if (isLost(client)) return -1;
    return callServer<int>(-1, [client] { return real ? real(client) : -1; });
}

int jack_deactivate(jack_client_t* client) {
    static const auto real = next<int (*)(jack_client_t*)>("jack_deactivate");
    return undoOnServer(client, [client] { return real ? real(client) : -1; });
}

jack_port_t* jack_port_register(jack_client_t* client, const char* portName, const char* portType,
                                unsigned long flags, unsigned long bufferSize) {
    static const auto real =
        next<jack_port_t* (*)(jack_client_t*, const char*, const char*, unsigned long, unsigned long)>(
            "jack_port_register");
    if (isLost(client)) return nullptr;
    const std::string name = portName ? portName : "", type = portType ? portType : "";
    jack_port_t* port = callServer<jack_port_t*>(nullptr, [client, name, type, flags, bufferSize] {
        return real ? real(client, name.c_str(), type.c_str(), flags, bufferSize) : nullptr;
    });
    if (port && (flags & JackPortIsOutput)) {
        Hook* hook = hookOf(client);
        if (type == JACK_DEFAULT_AUDIO_TYPE) hook->audioOutputs.add(port);
        if (type == JACK_DEFAULT_MIDI_TYPE) hook->midiOutputs.add(port);
    }
    return port;
}

int jack_port_unregister(jack_client_t* client, jack_port_t* port) {
    static const auto real = next<int (*)(jack_client_t*, jack_port_t*)>("jack_port_unregister");
    // A lost client's ports stay on the server, and silent.
    if (!isLost(client)) {
        Hook* hook = hookOf(client);
        hook->audioOutputs.remove(port);
        hook->midiOutputs.remove(port);
    }
    return undoOnServer(client, [client, port] { return real ? real(client, port) : -1; });
}

int jack_connect(jack_client_t* client, const char* source, const char* destination) {
    static const auto real = next<int (*)(jack_client_t*, const char*, const char*)>("jack_connect");
    if (isLost(client)) return -1;
    const std::string from = source ? source : "", to = destination ? destination : "";
    return callServer<int>(-1, [client, from, to] { return real ? real(client, from.c_str(), to.c_str()) : -1; });
}

int jack_port_disconnect(jack_client_t* client, jack_port_t* port) {
    static const auto real = next<int (*)(jack_client_t*, jack_port_t*)>("jack_port_disconnect");
    return undoOnServer(client, [client, port] { return real ? real(client, port) : -1; });
}

int jack_client_close(jack_client_t* client) {
    bool lost = false, unanswered = false;
    Hook* hook = nullptr;
    {
        Watched& w = watched();
        std::unique_lock<std::mutex> guard(w.lock);
        if (Watch* watch = find(w.clients, client)) {
            hook = watch->hook;
            lost = watch->lost;
            unanswered = watch->unanswered;
            if (watch->lost && watch->audioLibrary) --g_lostAudioClients;
            w.closed.push_back(watch->hook);
            // Unwatched, it hears nothing more; a notice already under way ends
            // first, since its owner frees what the callback reads once this returns.
            w.clients.erase(w.clients.begin() + (watch - w.clients.data()));
            w.delivered.wait(guard, [hook] { return quiet(hook); });
        }
    }
    // A lost client is closed in its turn, without waiting: libjack's own close
    // waits on a server that does not answer. Until it returns, that server
    // still counts as one that does not answer.
    const auto call = std::make_shared<Call>();
    const auto result = std::make_shared<int>(0);
    if (unanswered) ++g_unansweredCloses;
    call->run = [client, result, unanswered] {
        *result = realClose(client);
        if (unanswered) --g_unansweredCloses;
    };
    call->always = true;
    if (lost) {
        serverCaller().run(call, false);
        return 0;
    }
    if (serverCaller().run(call, true)) return *result;
    // Not closed in time: lost, as for the others on that server. Its owner frees
    // what its callbacks use, and they must not run when the server goes on.
    if (hook) hook->lost = true;
    declareUnanswered();
    return 0;
}

}  // extern "C"

PaError qwxPaInitialize() {
    t_audioLibraryStarts = true;
    const PaError e = Pa_Initialize();
    t_audioLibraryStarts = false;
    return e;
}

PaError qwxPaTerminate() {
    holdBackAudioNotices([](Watch& watch) { watch.terminating = true; });
    return Pa_Terminate();
}

bool qwxAudioServerLost() {
    return g_lostAudioClients.load() > 0;
}

bool qwxAudioServerSilent() {
    if (serverCaller().hangs() || g_unansweredCloses.load() > 0) return true;
    Watched& w = watched();
    std::lock_guard<std::mutex> guard(w.lock);
    for (const Watch& watch : w.clients)
        if (watch.audioLibrary && watch.unanswered) return true;
    return false;
}

bool qwxAudioServerResponds() {
    if (serverCaller().hangs()) return false;
    jack_client_t* unanswered = nullptr;
    {
        Watched& w = watched();
        std::lock_guard<std::mutex> guard(w.lock);
        for (const Watch& watch : w.clients)
            if (watch.audioLibrary && watch.unanswered) unanswered = watch.client;
    }
    if (!unanswered && g_unansweredCloses.load() == 0) return true;
    // Asked in the queue, behind the closings still under way; a server that
    // has gone meanwhile answers at once too.
    if (unanswered) return askForId(unanswered) != -1;
    return callServer<int>(-1, [] { return 1; }) == 1;
}

bool qwxAudioServerGone() {
    if (qwxAudioServerLost()) return true;
    std::vector<jack_client_t*> clients;
    {
        Watched& w = watched();
        std::lock_guard<std::mutex> guard(w.lock);
        for (const Watch& watch : w.clients)
            if (watch.audioLibrary && !watch.lost) clients.push_back(watch.client);
    }
    for (jack_client_t* client : clients) {
        if (askForId(client) != 0) continue;  // it answered, or counts as lost already
        Notice notice;
        {
            Watched& w = watched();
            std::lock_guard<std::mutex> guard(w.lock);
            Watch* watch = find(w.clients, client);
            if (watch) watch->hook->gone = true;
            if (watch && markLost(*watch)) notice = decide(*watch, true);
        }
        // PortAudio hears of it as from JACK, so that it no longer waits on the server.
        deliver(notice);
    }
    return qwxAudioServerLost();
}

PaError qwxPaCallServer(int hostApiType, qwxStreamCall what, const std::function<PaError()>& call) {
    if (hostApiType != paJACK) return call();
    // JACK says it once, and PortAudio may start to wait after that: once the
    // server is lost, the notice comes again every few milliseconds until the
    // call has returned (but not to a call that may free a stream, see mayHear).
    // A call still waiting after the patience counts the server as lost.
    const bool mayFree = what == qwxStreamCall::Closes || what == qwxStreamCall::Opens;
    if (mayFree) startsFreeing();
    std::atomic<bool> returned{false};
    std::thread again([&returned] {
        const Clock::time_point patience = Clock::now() + kPatience;
        bool declared = false;
        while (!returned.load()) {
            if (!declared && !qwxAudioServerLost() && Clock::now() >= patience) {
                declared = true;
                declareUnanswered();
            }
            Notice notices[4];
            const int n = lostAudioNotices(notices, 4);
            for (int i = 0; i < n; ++i) deliver(notices[i]);
            std::this_thread::sleep_for(kNoticeAgain);
        }
    });
    const PaError result = call();
    returned = true;
    again.join();
    if (mayFree) endsFreeing(what == qwxStreamCall::Closes || result != paNoError);
    return result;
}

#else

PaError qwxPaInitialize() {
    return Pa_Initialize();
}

PaError qwxPaTerminate() {
    return Pa_Terminate();
}

bool qwxAudioServerLost() {
    return false;
}

bool qwxAudioServerSilent() {
    return false;
}

bool qwxAudioServerResponds() {
    return true;
}

bool qwxAudioServerGone() {
    return false;
}

PaError qwxPaCallServer(int, qwxStreamCall, const std::function<PaError()>& call) {
    return call();
}

#endif
