// One rig for the tests that own an engine: a format wrapper that records what the
// engine tells the host, the shared data folders pointed at a scratch folder, and
// the engine itself, constructed in that order.
//   vlxtest::EngineRig<MyEngine> rig;             set up (postCtor) at once
//   vlxtest::EngineRig<MyEngine> rig(false);      constructed only
//   vlxtest::EngineRig<MyEngine, MyFolders> rig(true, folderArguments...);
// MyEngine takes the wrapper in its constructor; vlxtest::ChainAccess gives it the
// chain and map accessors, vlxtest::BareEngine is the engine without a product.
#pragma once

#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <wx/thread.h>

#include "qwxAudioPlugin/qwxFormatWrapper.h"
#include "qwxFolders/qwxFolders.h"
#include "tests/support/TestSupport.h"

namespace vlxtest {

// Records the engine's automation calls as text ("float 3 0.5 0 1", "begin 3", ...);
// with logFormatQueries also each question for the format.
class RecordingWrapper : public qwxFormatWrapper {
public:
    std::vector<std::string> hooks;
    std::string format = "VST";
    bool logFormatQueries = false;

    void OnSendAutomationToHost(int h, float v, float lo, float hi) override {
        hooks.push_back("float " + std::to_string(h) + " " + num(v) + " " + num(lo) + " " + num(hi));
    }
    void OnSendAutomationToHost(int h, int v, int lo, int hi) override {
        hooks.push_back("int " + std::to_string(h) + " " + std::to_string(v) + " " + std::to_string(lo) + " " +
                        std::to_string(hi));
    }
    void OnSendAutomationToHost(int h, bool v) override {
        hooks.push_back("bool " + std::to_string(h) + (v ? " true" : " false"));
    }
    const char* OnGetFormatType() override {
        if (logFormatQueries) hooks.push_back("format");
        return format.c_str();
    }
    void OnSendAutomationToHostBegin(int h) override { hooks.push_back("begin " + std::to_string(h)); }
    void OnSendAutomationToHostEnd(int h) override { hooks.push_back("end " + std::to_string(h)); }

private:
    static std::string num(float v) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", double(v));
        return text;
    }
};

// The shared data and resource folders point at a scratch folder while this lives.
struct SharedFolders {
    TempDir dir;
    SharedFolders() {
        g_sharedDirectory = wxString::FromUTF8(dir.path().c_str());
        g_resourceDirectory = g_sharedDirectory;
    }
};

template <class Engine, class Folders = SharedFolders>
struct EngineRig {
    template <typename... FolderArgs>
    explicit EngineRig(bool setUp = true, FolderArgs&&... args)
        : folder(std::forward<FolderArgs>(args)...), engine(&wrapper) {
        if (setUp) engine.postCtor(-1, -1);
    }
    Folders folder;
    RecordingWrapper wrapper;
    Engine engine;
};

// True when another thread cannot take this critical section right now.
inline bool heldElsewhere(wxCriticalSection* lock) {
    bool got = false;
    std::thread probe([&] {
        got = lock->TryEnter();
        if (got) lock->Leave();
    });
    probe.join();
    return !got;
}

}  // namespace vlxtest
