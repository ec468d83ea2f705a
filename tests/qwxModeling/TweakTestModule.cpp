/*
 * Supplies the module, rig and page catcher used by the board and page tests. The module fills its
 * preset with plain values and publishes a fixed set of items that point into it. The rig prepares
 * the module, and the catcher routes modal dialogs to a test's callback through one static slot,
 * so catchers must not overlap. The screenshot helper also reports layout faults as test failures.
 */
#include "TweakTestModule.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/arrstr.h>
#include <wx/dcscreen.h>
#include <wx/utils.h>

namespace tweaktest {

TweakTestModule::TweakTestModule(vlxtest::BareEngine<float, 0>* e) : qwxcModuleCore<float, 0>(e) {
    // The core's four check pointers refer to this member array, so they stay valid as long as the
    // module.
    for (unsigned& g : guard) g = QWX_GUARD_BYTES;
    pCheckGuardBytes00 = &guard[0];
    pCheckGuardBytes01 = &guard[1];
    pCheckGuardBytes02 = &guard[2];
    pCheckGuardBytes03 = &guard[3];
    preset.filter.freq = 1000.0f;
    preset.filter.Q = 0.7f;
    preset.filter.type = 1;
    preset.tube.tubeType = 0;
    preset.tube.disabled = true;
    preset.feedback = -0.8f;
    preset.level = 6.0f;
    preset.io.level = 1.0f;
    for (GENFILTER_SET* b : {&preset.io.input[0], &preset.io.input[1], &preset.io.input[2], &preset.io.output[0],
                             &preset.io.output[1], &preset.io.output[2]}) {
        b->freq = 1000.0f;
        b->Q = 0.7f;
        b->type = 1;
    }
    stage.samplerate = 44100.0f;
}

int TweakTestModule::setupTweakableList(tweakModuleDialog* d) {
    if (publishNothing) return 0;
    d->addTweak(&preset.filter, filters, 2, "Presence", 0x20002);
    d->addTweak(&preset.level, gain, inverse, 3, "Drive level");
    d->currentColumn++;
    d->addTweak(&preset.tube, "Preamp stage 1", nullptr, 0, 0);
    // Skips column 3, so the layout has to cope with a column that holds nothing.
    d->currentColumn += 2;
    d->addTweak(&preset.tonestack, "Tonestack", 0, -1, -1);
    d->currentColumn++;
    d->addTweak("tweak_arrow_right.png", "Signal path", -1, -1);
    d->addTweak(&preset.supply, nullptr);
    d->addTweak(&preset.transformer);
    d->addTweak(&preset.feedback);
    d->addTweak(&preset.io, &stage);
    return 1;
}

Rig::Rig() {
    module->prepare();
    // prepare() has already counted through OnPrepare, so tests start from zero.
    module->prepares = module->unprepares = 0;
}

std::function<void(wxDialog&)> PageCatcher::current;

static int catchPage(wxDialog* dialog) {
    if (PageCatcher::current) PageCatcher::current(*dialog);
    return 0;
}

PageCatcher::PageCatcher(std::function<void(wxDialog&)> onPage) {
    current = std::move(onPage);
    tweakSetModalRunner(catchPage);
}

PageCatcher::~PageCatcher() {
    tweakSetModalRunner(nullptr);
    current = nullptr;
}

std::string shotPath(const std::string& name) { return std::string(VLX_SHOT_DIR) + "/" + name + ".png"; }

bool saveWindowShot(wxWindow* window, const std::string& name) {
    window->Show();
    window->Raise();
    // Gives the window about 200 ms to paint before the screen is read.
    for (int i = 0; i < 20; ++i) {
        wxTheApp->Yield(true);
        window->Update();
        wxMilliSleep(10);
    }
    // Every page and dialog that is shown is also checked for its layout.
    for (const std::string& fault : layoutFaults(window)) ADD_FAILURE() << name << ": " << fault;
    const bool saved = vlxtest::saveWindowShot(window, shotPath(name));
    window->Hide();
    return saved;
}

}  // namespace tweaktest
