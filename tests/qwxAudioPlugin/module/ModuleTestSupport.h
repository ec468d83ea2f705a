// A minimal engine to own modules, a small recording module on the module base,
// a log capture that keeps each record's type code, and panel hooks that count.
#pragma once

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <wx/log.h>

#include "qwxAudioPlugin/qwxModulePanelHooks.h"
#include "qwxAudioPlugin/qwxcGenericNative.h"
#include "qwxAudioPlugin/qwxcModuleCore.h"
#include "qwxMessage/qwxLog.h"
#include "qwxStorage/qwxRecordFields.h"
#include "tests/support/BareEngine.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/EngineRig.h"

namespace moduletest {

// ---- Log capture.

using Record = vlxtest::LogRecorder::Record;
using Capture = vlxtest::LogRecorder;

// ---- Engine.

template <typename T, int k>
class TestEngine : public vlxtest::BareEngine<T, k> {
public:

    // Notes the flags first and then hands on to the base, so the engine still does its normal
    // work while a test can read who asked for what, in order.
    void doSkipProcessing(bool fast, bool fromZero) override {
        skipCalls.push_back({fast, fromZero});
        qwxcGenericNative<T, k>::doSkipProcessing(fast, fromZero);
    }
    void dontSkipProcessing() override {
        ++resumeCalls;
        qwxcGenericNative<T, k>::dontSkipProcessing();
    }


    // True when another thread cannot take the engine lock right now.
    bool lockHeldElsewhere() { return vlxtest::heldElsewhere(this->getCriticalSectionGUI()); }

    // One entry per doSkipProcessing call, with the arguments exactly as the caller gave them.
    struct Skip {
        bool fast, fromZero;
    };
    std::vector<Skip> skipCalls;
    int resumeCalls = 0;
};

// ---- A module that records what reaches it.

// Its record: 12 bytes.
struct PRESET_RECORDER {
    float32le level;
    int32le mode;
    boolxe flag;
};
// The block tests count on 12 bytes (20 = 12 + 8 for version 10, 56 = 12 + 44 for version 11), so
// a changed layout stops the build here.
static_assert(sizeof(PRESET_RECORDER) == 12, "recorder record");

template <typename T, int k>
class Recorder : public qwxcModuleCore<T, k> {
public:
    // Keeps a raw pointer to the engine, which the hooks below query on each call, so the engine
    // must outlive the module.
    explicit Recorder(TestEngine<T, k>* e) : qwxcModuleCore<T, k>(e), testEngine(e) {
        resetRecord();
        // The base gets pointers to these four words inside this object. A copied Recorder would
        // still point at the words of its source, so build each one in place.
        for (int i = 0; i < 4; ++i) guard[i] = QWX_GUARD_BYTES;
        this->pCheckGuardBytes00 = &guard[0];
        this->pCheckGuardBytes01 = &guard[1];
        this->pCheckGuardBytes02 = &guard[2];
        this->pCheckGuardBytes03 = &guard[3];
    }

    const char* getName() override { return "test_recorder"; }
    int getCategory() override { return 6; }
    qwxModulePanel* OnGetGUI(qwxGenericGUI*, wxPoint&) override { return nullptr; }

    void OnPrepare() override {
        ++prepares;
        // Sampled inside the hook, because the lock and the skip count may have changed again by
        // the time the caller returns.
        lockedInPrepare = testEngine->lockHeldElsewhere();
        skipInPrepare = testEngine->getSkipProcessingCount();
    }
    void OnUnprepare() override { ++unprepares; }
    int OnDefaultProcessingChannels() override { return defaultChannels; }
    bool acceptsSmallerPresets() override { return smallerOk; }

    // Notes the size even for null data, so setCalls shows the order of default and data calls.
    // Null restores the defaults and returns 1, while real data returns setResult, 5 unless a test
    // changes it, so the result tells which branch ran.
    int OnSetPreset(char* data, int size) override {
        setCalls.push_back(size);
        if (!data) {
            resetRecord();
            return 1;
        }
        // The caller must keep size within 0 to 12. A shorter payload replaces only the front: 8
        // bytes overwrite level and mode and leave flag as it was.
        std::memcpy(&record, data, size_t(size));
        return setResult;
    }
    int OnGetPresetSize() override { return int(sizeof record); }
    char* OnGetPreset() override {
        // Allocated with new[], so whoever ends up owning the copy must release it with delete[].
        char* copy = new char[sizeof record];
        std::memcpy(copy, &record, sizeof record);
        return copy;
    }

    // One shape serves all the parameter hooks. A hook without a matching argument stores 0 or
    // false, and the array hook puts its count in i.
    struct Call {
        int id;
        float f;
        int i;
        bool b;
        bool locked;
    };
    // Id 7 is the one known parameter. Other ids are recorded too but return 0.
    int OnParamToCore(int id, float f, int i, bool b) override {
        toCalls.push_back({id, f, i, b, testEngine->lockHeldElsewhere()});
        return id == 7 ? 1 : 0;
    }
    int OnParamToCore(int id, const wxString& text) override {
        lastText = text;
        toCalls.push_back({id, 0, 0, false, testEngine->lockHeldElsewhere()});
        // Returns 3, not the 1 of the numeric hook, so a test can see that the result comes from
        // this overload.
        return id == 7 ? 3 : 0;
    }
    int OnParamFromCore(int id, float& f, int& i, bool& b) override {
        // Records the values as they came in, before they are overwritten. For an id other than 7
        // the caller's variables stay untouched.
        fromCalls.push_back({id, f, i, b, testEngine->lockHeldElsewhere()});
        if (id != 7) return 0;
        f = 1.5f;
        i = 42;
        b = true;
        return 1;
    }
    int OnParamFromCore(int id, wxString& text) override {
        fromCalls.push_back({id, 0, 0, false, testEngine->lockHeldElsewhere()});
        // Set before the id is checked, so an unknown id returns 0 yet still changes the text.
        text = "seven";
        return id == 7 ? 1 : 0;
    }
    int OnParamFromCore(int id, float* values, int count) override {
        fromCalls.push_back({id, 0, count, false, testEngine->lockHeldElsewhere()});
        // Each value is its own index, so a count of 3 gives 0, 1, 2. This too happens for unknown
        // ids.
        for (int n = 0; n < count; ++n) values[n] = float(n);
        return id == 7 ? count : 0;
    }

    // Doubles every sample of the processed channels.
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override {
        lastChannels = channelCount;
        ++processed;
        for (int c = 0; c < channelCount; ++c)
            for (int n = 0; n < count; ++n) channels[c][n] *= T(2);
    }

    // BlockTest::recordIsDefault compares against these same three values, so change both
    // together.
    void resetRecord() {
        record.level = 0.25f;
        record.mode = 3;
        record.flag = false;
    }

    TestEngine<T, k>* testEngine;
    PRESET_RECORDER record;
    uint32_t guard[4];
    std::vector<Call> toCalls, fromCalls;
    std::vector<int> setCalls;
    wxString lastText;
    int prepares = 0, unprepares = 0, processed = 0, lastChannels = 0;
    int defaultChannels = 2;
    int setResult = 5;
    bool smallerOk = false;
    bool lockedInPrepare = false;
    // Stays -1 until OnPrepare runs.
    int skipInPrepare = -1;
};

// An engine in a temporary shared data folder.
template <typename T, int k>
struct Rig {
    // Declared before the engine, so the folder exists first and is removed only after the engine
    // is destroyed.
    vlxtest::TempDir dir;
    TestEngine<T, k> engine;
};

// ---- Panel hooks that count their calls.

class CountingHooks : public qwxModulePanelHooks {
public:
    // The registration is global and the destructor sets it to null instead of restoring an
    // earlier one, so keep only one instance alive at a time.
    CountingHooks() { qwxSetModulePanelHooks(this); }
    virtual ~CountingHooks() { qwxSetModulePanelHooks(nullptr); }
    void reflectPresetOnGUI(qwxModulePanel* p, bool now) override {
        reflects.push_back({p, now});
    }
    void destroyPanel(qwxModulePanel* p) override { destroyed.push_back(p); }
    qwxModulePanel* createSplitterPanel(int kind, qwxGenericGUI*, Vw_miscCoreAccess* module, Vw_miscNativeAccess*,
                                        const wxPoint&) override {
        created.push_back({kind, module});
        return fakePanel();
    }
    // A distinct address the hooks hand out; never dereferenced.
    static qwxModulePanel* fakePanel() {
        // One static slot gives the same address on every call, so tests can compare panels by
        // pointer.
        static char slot;
        return reinterpret_cast<qwxModulePanel*>(&slot);
    }

    struct Reflect {
        qwxModulePanel* panel;
        bool now;
    };
    struct Created {
        int kind;
        Vw_miscCoreAccess* module;
    };
    std::vector<Reflect> reflects;
    std::vector<qwxModulePanel*> destroyed;
    std::vector<Created> created;
};

}  // namespace moduletest
