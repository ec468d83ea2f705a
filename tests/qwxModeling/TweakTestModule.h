// A module that publishes one component of each kind the board shows, counts its
// preparations, and a modal runner that hands each page to the test instead of
// running it; plus a screenshot helper.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "filters/qwxcGenfilter.h"
#include "filters/qwxcSignalIO.h"
#include "qwxAudioPlugin/qwxcModuleCore.h"
#include "qwxModeling/tweakModuleDialog.h"
#include "tests/support/BareEngine.h"
#include "tests/support/LayoutFaults.h"

namespace tweaktest {

struct PRESET_TWEAKTEST {
    GENFILTER_SET filter;
    TUBE_SET tube;
    TONESTACK_SET tonestack;
    RECTIFIER_SET supply;
    TRANSFORMER_SET transformer;
    float32le feedback;
    float32le level;
    SIGNALIO_SET io;
};

class TweakTestModule : public qwxcModuleCore<float, 0> {
public:
    explicit TweakTestModule(vlxtest::BareEngine<float, 0>* e);

    const char* getName() override { return "test_tweak"; }
    int getCategory() override { return 6; }
    qwxModulePanel* OnGetGUI(qwxGenericGUI*, wxPoint&) override { return nullptr; }
    void OnPrepare() override { ++prepares; }
    void OnUnprepare() override { ++unprepares; }
    int OnSetPreset(char*, int) override { return 1; }
    int OnGetPresetSize() override { return int(sizeof preset); }
    char* OnGetPreset() override { return reinterpret_cast<char*>(&preset); }
    int setupTweakableList(tweakModuleDialog* d) override;
    Vw_miscCoreAccess* module() { return this; }

    bool publishNothing = false;
    PRESET_TWEAKTEST preset;
    qwxcGenfilter<float, 0> filters[2];
    qwxcSignalIO<float, 0> stage;
    float gain[3] = {0, 0, 0};
    float inverse[3] = {0, 0, 0};
    int prepares = 0, unprepares = 0;
    unsigned guard[4];
};

// The engine and a prepared test module, owned together.
struct Rig {
    Rig();
    vlxtest::BareEngine<float, 0> engine;
    TweakTestModule core{&engine};
    TweakTestModule* module = &core;
};

// While it lives, every modal run calls `onPage` with the dialog instead of
// running it, and answers 0.
class PageCatcher {
public:
    explicit PageCatcher(std::function<void(wxDialog&)> onPage);
    ~PageCatcher();
    static std::function<void(wxDialog&)> current;
};

// Shows a window, lets it paint and saves what the screen shows of it.
using vlxtest::layoutFaults;
// Shows the window, checks its layout (a test failure per fault) and saves a
// screenshot.
bool saveWindowShot(wxWindow* window, const std::string& name);
std::string shotPath(const std::string& name);

}  // namespace tweaktest
