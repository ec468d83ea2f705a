// The cabinet, speaker and microphone pages on a speaker_01 preset: what each
// page shows of a stored record, what Done, Apply and the close box write back,
// and a host thread preparing the module and reading its preset while a page
// writes back (every record it sees is whole).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "PageDrive.h"
#include "TweakTestModule.h"
#include "Vorlance/speaker/speaker_01.h"
#include "qwxFolders/qwxFolders.h"
#include "qwxModeling/cabinetPages.h"
#include "tests/Vorlance/ModuleHarness.h"
#include "tests/support/LogCapture.h"

using namespace tweaktest;

namespace {

// Binds each cabinet dialog to a local preset record, reads its sliders and lists, leaves it
// through Done or a close event, and compares the record with the expected fields. The pages write
// through the pointers given to setStruct, so each record is declared before its page and outlives
// it. Leaving differs by page: the cabinet box drops its edits on the close box, while the speaker
// and microphone pages keep theirs either way. The last test binds the microphone page to a live
// module instead, whose preset a second thread copies under the engine lock.
void closeBox(wxDialog& page) {
    // The close event goes straight to the page's handler, as no modal loop runs here.
    // ProcessEvent returns only after the handler has run, so the caller can check the record on
    // the next line.
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, page.GetId());
    close.SetEventObject(&page);
    page.GetEventHandler()->ProcessEvent(close);
}

// Returns the preset by value: the copy is made before the module and its owner are destroyed at
// the end of the function. The cast relies on the id "speaker_01" creating exactly that class.
PRESET_SPEAKER_01 defaults() {
    vlxmod::Owner<float, 0> owner(44100);
    auto core = vlxmod::create(owner, "speaker_01");
    return static_cast<speaker_01<float, 0>*>(core.get())->preset;
}

}  // namespace

TEST(CabinetPages, CabinetBoxShowsInchesAndDoneWritesMetres) {
    // Sliders work in inches and the record in metres, with 0.0254 m to the inch. A depth of 0.60
    // m is 23.6 inches, stops at the slider's 20 and comes back as 0.508 m. NAN and INFINITY both
    // become 0.5 m, which shows as 19.69. The last row drives height past its top and the other
    // two below their bottoms, one with a subnormal number.
    const struct {
        float height, width, depth;
        float showH, showW, showD;  // inches on the sliders
        float backH, backW, backD;  // metres after Done
    } cases[] = {
        {0.55f, 0.40f, 0.22f, 21.65f, 15.75f, 8.66f, 0.55f, 0.40f, 0.22f},  // the module's default
        {0.55f, 0.40f, 0.60f, 21.65f, 15.75f, 20.0f, 0.55f, 0.40f, 0.508f},
        {NAN, INFINITY, 0.22f, 19.69f, 19.69f, 8.66f, 0.5f, 0.5f, 0.22f},
        {3.0f, 0.01f, 1e-40f, 40.0f, 8.0f, 4.0f, 1.016f, 0.2032f, 0.1016f},
    };
    for (const auto& c : cases) {
        PRESET_SPEAKER_01 p = defaults();
        p.cabinet.height = c.height;
        p.cabinet.width = c.width;
        p.cabinet.depth = c.depth;
        // Three differs from the default count of 1, so a page that reset the count while storing
        // the dimensions would fail the check after Done.
        p.cabinet.speakerCount = 3;
        const PRESET_SPEAKER_01 before = p;
        TweakModuleCabinetBox page(nullptr, 10014, "Cabinet dimensions");
        // Recording starts before setStruct, because binding is what screens the numbers and logs
        // the "before editing" line.
        vlxtest::LogRecorder log;
        page.setStruct(&p.cabinet);
        EXPECT_NEAR(page.heightSlider->getValue(), c.showH, 0.01f) << c.height;
        EXPECT_NEAR(page.widthSlider->getValue(), c.showW, 0.01f) << c.width;
        EXPECT_NEAR(page.depthSlider->getValue(), c.showD, 0.01f) << c.depth;
        EXPECT_EQ(std::memcmp(&p, &before, sizeof p), 0) << "binding writes nothing";
        EXPECT_EQ(log.countAny("Number was"), 0) << "the page screens quietly";
        EXPECT_EQ(log.countAny("Cabinet before editing: D "), 1);

        // Thirty inches matches no row's width, so a close box that stored the slider would change
        // the record. The same page object is used again below, with the width put back first.
        moveSlider(page.widthSlider, 30);
        closeBox(page);
        EXPECT_EQ(std::memcmp(&p, &before, sizeof p), 0) << "the close box writes nothing";

        page.widthSlider->setValue(c.showW);
        click(&page, 10027);
        // The tolerance covers the rounded inches typed into the table: 19.69 inches is 0.500126
        // m, about 1.3e-4 away from the expected 0.5.
        EXPECT_NEAR(float(p.cabinet.height), c.backH, 3e-4f);
        EXPECT_NEAR(float(p.cabinet.width), c.backW, 3e-4f);
        EXPECT_NEAR(float(p.cabinet.depth), c.backD, 3e-4f);
        EXPECT_EQ(int(p.cabinet.speakerCount), 3) << "the count is the speaker page's";
        EXPECT_EQ(log.countAny("Cabinet after editing: D "), 1);
        EXPECT_EQ(std::memcmp(&p.miking, &before.miking, sizeof p.miking), 0);
    }
}

TEST(CabinetPages, SpeakerPageMapsListsAndKeepsWhatItCannotShow) {
    // Count positions 0, 1 and 2 stand for 1, 2 and 4 speakers, so a stored 3 selects nothing.
    // Model positions equal the stored number in the rows that have an entry; 12 and -1 have none.
    // Leaving with nothing selected must keep the stored number, and choosing in one list must not
    // disturb the other: the third row turns a count of 3 into 2 and keeps model 4.
    const struct {
        int model, count;
        int typeShown, countShown;  // wxNOT_FOUND: no entry selected
        int chooseType, chooseCount;  // -1: leave the list alone
        bool closeBoxInsteadOfDone;
        int modelAfter, countAfter;
    } cases[] = {
        {4, 1, 4, 0, -1, -1, false, 4, 1},        // default: "Heavenly Green", "1 speaker"
        {4, 3, 4, wxNOT_FOUND, -1, -1, true, 4, 3},  // a count without an entry stays
        {4, 3, 4, wxNOT_FOUND, -1, 1, false, 4, 2},
        {0, 4, 0, 2, -1, -1, true, 0, 4},
        {12, 2, wxNOT_FOUND, 1, -1, -1, false, 12, 2},  // a model without an entry stays
        {-1, 2, wxNOT_FOUND, 1, 0, -1, true, 0, 2},     // until one is chosen
        {4, 1, 4, 0, 8, 2, true, 8, 4},
    };
    for (const auto& c : cases) {
        PRESET_SPEAKER_01 p = defaults();
        p.model.speakerModel = c.model;
        p.cabinet.speakerCount = c.count;
        TweakModuleSpeakers page(nullptr, 10014, "Speakers");
        page.setStruct(&p.cabinet, &p.model);
        EXPECT_EQ(page.typeChoice->GetSelection(), c.typeShown) << c.model;
        EXPECT_EQ(page.countChoice->GetSelection(), c.countShown) << c.count;
        if (c.typeShown == 4) {
            EXPECT_EQ(page.typeChoice->GetStringSelection(), "Heavenly Green 12\"");
        }
        if (c.chooseType >= 0) choose(page.typeChoice, c.chooseType);
        if (c.chooseCount >= 0) choose(page.countChoice, c.chooseCount);
        // Both ways out have to leave the same result, so the rows mix them; the close box does
        // not cancel on this page.
        if (c.closeBoxInsteadOfDone)
            closeBox(page);
        else
            click(&page, 10027);
        EXPECT_EQ(int(p.model.speakerModel), c.modelAfter) << c.model;
        EXPECT_EQ(int(p.cabinet.speakerCount), c.countAfter) << c.count;
    }
}

TEST(CabinetPages, MicrophonePageShowsAndAppliesThePlacement) {
    // List position 0 is "None", and microphone model n sits at position n + 1. "None" only clears
    // micOn, so the model number survives and picking position 8 turns model 7 on again. The
    // distance slider shows five times the stored value (0.15 gives 0.75), the cone slider a
    // percentage. An angle of NAN becomes 0.5 radians, or 28.65 degrees; 9 is limited to 6.28.
    const struct {
        float distance, cone, angle;
        int on, model;
        int shown;  // list position; wxNOT_FOUND: none
        float showDistance, showCone, showAngle;
        int choosePosition;  // -1: leave the list alone
        bool closeBox;
        float distanceAfter, coneAfter, angleAfter;
        int onAfter, modelAfter;
        int nanLines;
    } cases[] = {
        {0.15f, 0.05f, 0, 1, 1, 2, 0.75f, 5, 0, -1, false, 0.15f, 0.05f, 0, 1, 1, 0},  // default: "MDX421 U"
        {0.15f, 0.05f, 0, 1, 1, 2, 0.75f, 5, 0, 0, false, 0.15f, 0.05f, 0, 0, 1, 0},   // "None" keeps the model
        {0.15f, 0.05f, 0, 0, 7, 0, 0.75f, 5, 0, 8, true, 0.15f, 0.05f, 0, 1, 7, 0},    // and choosing it again
        // The angle is shown in degrees and stored in radians.
        {6.0f, 1.5f, NAN, 1, 19, 20, 25, 100, 28.64789f, -1, true, 5.0f, 1.0f, 0.5f, 1, 19, 1},
        {0.005f, -1, 9, 1, 0, 1, 0.05f, 0, 359.8175f, -1, false, 0.01f, 0, 6.28f, 1, 0, 0},
        {0.15f, 0.05f, 0, 1, 20, wxNOT_FOUND, 0.75f, 5, 0, -1, true, 0.15f, 0.05f, 0, 1, 20, 0},  // kept
        {0.15f, 0.05f, 0, 2006, -3, wxNOT_FOUND, 0.75f, 5, 0, 3, false, 0.15f, 0.05f, 0, 1, 2, 0},
    };
    for (const auto& c : cases) {
        PRESET_SPEAKER_01 p = defaults();
        p.miking.distance = c.distance;
        p.miking.coneOffset = c.cone;
        p.miking.angle = c.angle;
        p.miking.micOn = c.on;
        p.miking.micModel = c.model;
        TweakModuleMiking page(nullptr, 10014, "Microphone");
        vlxtest::LogRecorder log;
        page.setStruct(&p.miking);
        // Only the row with a NAN angle logs a line; finite numbers outside the range are limited
        // without this message.
        EXPECT_EQ(log.countAny("Number was NAN"), c.nanLines);
        EXPECT_EQ(page.modelChoice->GetSelection(), c.shown) << c.model;
        if (c.shown == 2) {
            EXPECT_EQ(page.modelChoice->GetStringSelection(), "MDX421 U");
        }
        EXPECT_NEAR(page.distanceSlider->getValue(), c.showDistance, 1e-4f) << c.distance;
        EXPECT_NEAR(page.coneSlider->getValue(), c.showCone, 1e-4f) << c.cone;
        EXPECT_NEAR(page.angleSlider->getValue(), c.showAngle, 1e-3f) << c.angle;
        // The text is rounded to whole degrees, so 28.64789 reads as 29 and 359.8175 as 360,
        // followed by the degree sign in UTF-8.
        EXPECT_EQ(page.angleSlider->formatValueText(page.angleSlider->getValue()),
                  wxString::Format(wxString::FromUTF8("%.0f\xc2\xb0"), double(c.showAngle)));
        if (c.choosePosition >= 0) choose(page.modelChoice, c.choosePosition);
        if (c.closeBox)
            closeBox(page);
        else
            click(&page, 10027);
        EXPECT_NEAR(float(p.miking.distance), c.distanceAfter, 1e-5f) << c.distance;
        EXPECT_NEAR(float(p.miking.coneOffset), c.coneAfter, 1e-5f) << c.cone;
        EXPECT_NEAR(float(p.miking.angle), c.angleAfter, 1e-5f) << c.angle;
        EXPECT_EQ(int(p.miking.micOn), c.onAfter) << c.model;
        EXPECT_EQ(int(p.miking.micModel), c.modelAfter) << c.model;
    }
}

TEST(CabinetPages, PagesRender) {
    PRESET_SPEAKER_01 p = defaults();
    TweakModuleCabinetBox box(nullptr, 10014, "Cabinet dimensions");
    box.setStruct(&p.cabinet);
    EXPECT_TRUE(saveWindowShot(&box, "cabinet_box_page"));
    TweakModuleSpeakers speakers(nullptr, 10014, "Speakers");
    speakers.setStruct(&p.cabinet, &p.model);
    EXPECT_TRUE(saveWindowShot(&speakers, "speakers_page"));
    TweakModuleMiking mic(nullptr, 10014, "Microphone");
    mic.setStruct(&p.miking);
    EXPECT_TRUE(saveWindowShot(&mic, "miking_page"));
}

// A host thread prepares the module and copies its preset under the engine lock
// while the microphone page writes one of two placements back, over and over:
// every copy holds one placement whole. Under ThreadSanitizer (TSAN.md) it shows
// the page's writes and the host's reads never meet outside the lock.
TEST(CabinetPages, WriteBackIsWholeForAPreparingHost) {
    // The speaker-model files the module loads when prepared.
    const wxString oldResources = g_resourceDirectory;
    // This is a global setting, so the old folder is saved above and put back after the host
    // thread has ended.
    g_resourceDirectory = wxString::FromUTF8(VLX_SOURCE_DIR "/data");
    vlxmod::Owner<float, 0> owner(44100);
    auto core = vlxmod::create(owner, "speaker_01");
    auto& m = *static_cast<speaker_01<float, 0>*>(core.get());
    m.prepare();
    TweakModuleMiking page(nullptr, 10014, "Microphone");
    // Binds the page to the module's own preset, so that its write-backs reach the memory the host
    // thread copies.
    m.setupTweakableItem(&page, 0);
    wxCriticalSection* lock = owner.engine.getCriticalSectionGUI();
    ASSERT_NE(lock, nullptr);

    std::atomic<bool> stop{false};
    std::atomic<int> copies{0}, torn{0};
    // The lambda captures locals by reference, so the thread must be joined before this test's
    // variables go out of scope.
    std::thread host([&] {
        while (!stop.load()) {
            m.unprepare();
            m.prepare();
            // The lock covers only the making of the copy. The comparison afterwards works on
            // private memory and does not hold up the page.
            lock->Enter();
            std::unique_ptr<char[]> copy(m.OnGetPreset());
            lock->Leave();
            PRESET_SPEAKER_01 r;
            std::memcpy(static_cast<void*>(&r), copy.get(), sizeof r);
            // Placement a is what the first set of slider values stores: 1.0 / 5 = 0.2, 10 percent
            // = 0.1, and position 4 = model 3. Placement b follows the same way from 10, 90 and
            // position 12. A copy mixing the two, such as distance 0.2 with cone 0.9, matches
            // neither.
            const bool a = std::fabs(float(r.miking.distance) - 0.2f) < 1e-5f &&
                           std::fabs(float(r.miking.coneOffset) - 0.1f) < 1e-5f && int(r.miking.micModel) == 3;
            const bool b = std::fabs(float(r.miking.distance) - 2.0f) < 1e-5f &&
                           std::fabs(float(r.miking.coneOffset) - 0.9f) < 1e-5f && int(r.miking.micModel) == 11;
            // Copies taken before the first write-back still hold the default distance, which
            // neither placement uses, and must not count as torn.
            const bool start = std::fabs(float(r.miking.distance) - 0.15f) < 1e-5f;
            if (!a && !b && !start) ++torn;
            ++copies;
        }
    });
    // Runs at least 400 write-backs and goes on until the host has made 20 copies, since preparing
    // may be much slower than writing. The break below bounds the loop if the host stalls.
    for (int i = 0; i < 400 || copies.load() < 20; ++i) {
        const bool first = i % 2 == 0;
        page.distanceSlider->setValue(first ? 1.0f : 10.0f);
        page.coneSlider->setValue(first ? 10.0f : 90.0f);
        // SetSelection sends no event, so the choice reaches the record only through
        // assimilateStruct.
        page.modelChoice->SetSelection(first ? 4 : 12);
        page.assimilateStruct();
        if (i > 100000) break;
    }
    stop = true;
    host.join();
    g_resourceDirectory = oldResources;
    // Without at least one copy the torn count would be zero for no reason.
    EXPECT_GT(copies.load(), 0);
    EXPECT_EQ(torn.load(), 0);
}
