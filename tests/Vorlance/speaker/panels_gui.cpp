// The impulse panels (cabinet and reverb) on the shipped skin under Xvfb: the
// file list of their folder, the list and Load sending 118 before 116, the
// buttons and knobs, the stress knobs restarting the fades, and showing the
// module's values sending nothing back.
#include <cstring>

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/xrc/xmlres.h>

#include "Vorlance/speaker/ImpulsePanels.h"
#include "Vorlance/speaker/convolver.h"
#include "Vorlance/effect/reverb_3.h"
#include "Vorlance/speaker/speaker_01.h"
#include "Vorlance/speaker/speaker_01_gui.h"
#include "qwxModeling/cabinetPages.h"
#include "qwxModeling/tweakModuleDialog.h"
#include "qwxControl/qwxControl.h"
#include "qwxControl/qwxDropDown.h"
#include "qwxControl/qwxPushButton.h"
#include "tests/qwxEditor/EditorRig.h"
#include "tests/Vorlance/ModuleHarness.h"
#include "tests/support/LogCapture.h"

// Drives the module panels inside the editor rig, on a shared folder filled with copies of shipped
// impulses. The fixture points the folder globals and the file chooser's hook at test data; each
// test then opens a rack of modules and takes the panel and the module of a slot by the same
// index. Input goes in as wx events handed straight to the panel's handler, and results are read
// back from the module, the last parameter id sent and the controls' state. The reverse way,
// module values are set first and shown with OnReflectPresetOnGUI, with that id preset to -1 so
// that anything sent back is noticed.
extern wxString g_resourceDirectory;
extern wxString g_sharedDirectory;

using namespace edtest;

namespace {

// VLX_SOURCE_DIR has to be a string literal, since it is joined to "/data/" at compile time.
wxString shipped(const char* rel) { return wxString::FromUTF8(VLX_SOURCE_DIR "/data/") + rel; }

class ImpulsePanels : public EditorTest {
protected:
    // An ASSERT that fails in SetUp ends it, and gtest then skips the test's body, so no test runs
    // without its skin.
    void SetUp() override {
        EditorTest::SetUp();
        // This is the root of the source tree, not its data folder: the skins are loaded from
        // there, and the Load tip is later checked against this root plus "/impulses". It is set
        // after the base set-up, so it replaces whatever that left.
        g_resourceDirectory = VLX_SOURCE_DIR;
        for (const char* f : {"/skins/skin.xrc", "/skins/Vorlance.xrc"})
            ASSERT_TRUE(wxXmlResource::Get()->Load(wxString(VLX_SOURCE_DIR) + f)) << f;
        // The shared data folder: a cabinet in a sub-folder, a plain wave file at the
        // top, one three folders deep; a room for the reverb.
        put("impulses/A/cab.ewav", "impulses/Default 4x12.ewav");
        // The bytes are those of an .ewav under a .wav name. That is enough here, as the tests
        // list this file but do not load it.
        put("impulses/room.wav", "impulses/Default 4x12.ewav");
        put("impulses/B/C/D/deep.ewav", "impulses/Vintage 4x12.ewav");
        put("reverbs/Hall/big.ewav", "reverbs/Default.ewav");
        // Stands in for the file dialog, so a click on Load returns at once. It notes the folder
        // the panel asked for and hands back the prepared answer.
        VlxImpulsePanel::fileChooser() = [this](wxWindow*, const wxString& folder) {
            openedIn.push_back(folder);
            return answer;
        };
    }
    void TearDown() override {
        // The hook holds this fixture's pointer and is reached through a static function, so it
        // must be emptied before the fixture goes away.
        VlxImpulsePanel::fileChooser() = nullptr;
        close();
        // The skins are unloaded after close() and before the base tear-down, the reverse of the
        // order in which SetUp brought things up.
        for (const char* f : {"/skins/skin.xrc", "/skins/Vorlance.xrc"})
            wxXmlResource::Get()->Unload(wxString(VLX_SOURCE_DIR) + f);
        EditorTest::TearDown();
    }
    // Copies a shipped file to a path under the shared folder. The ASSERT returns from put()
    // alone: the test is marked as failed, but its caller goes on.
    void put(const char* rel, const char* from) {
        const wxString to = g_sharedDirectory + "/" + rel;
        // The full flag makes every missing parent, so "impulses/B/C/D/deep.ewav" brings B, C and
        // D into being, and it accepts folders that already exist.
        wxFileName::Mkdir(wxFileName(to).GetPath(), 0777, wxPATH_MKDIR_FULL);
        ASSERT_TRUE(wxCopyFile(shipped(from), to)) << rel;
    }
    // The panel in slot i, or null when that slot holds another kind of panel, which is why the
    // callers check the pointer before using it.
    template <typename P>
    P* at(int i) {
        return dynamic_cast<P*>(panel(i));
    }
    // The list's entries as "text=path".
    static std::vector<std::string> entries(qwxDropDown& d) {
        std::vector<std::string> out;
        for (const dd_content& e : d.entries) out.push_back((e.text + "=" + e.path).utf8_string());
        return out;
    }
    // One folder for each time the chooser was asked, in order, so its size also tells how often
    // Load opened it.
    std::vector<wxString> openedIn;
    // What the chooser returns; an empty string stands for a cancel, which is also the state each
    // test starts in.
    wxString answer;
};

// Hands the event to the panel without touching the control, so a test must set the button's or
// list's state before the call. ProcessEvent runs the handler before it returns, so the outcome
// can be checked on the next line.
void click(wxWindow& panel, wxWindow& control, wxEventType type) {
    wxCommandEvent e(type, control.GetId());
    e.SetEventObject(&control);
    panel.GetEventHandler()->ProcessEvent(e);
}

// The value is set before the event is sent, so a handler that reads the control finds the new
// position. The default event type is the one sent while a thumb is being dragged.
void move(VlxFacePanel& p, qwxControl& c, float value, wxEventType type = wxEVT_SCROLL_THUMBTRACK) {
    c.setValue(value);
    wxScrollEvent e(type, c.GetId());
    e.SetEventObject(&c);
    p.GetEventHandler()->ProcessEvent(e);
}

TEST_F(ImpulsePanels, TheListHoldsEveryImpulseOfTheFolder) {
    open({"convolver", "reverb_3"}, 8);
    convolver_gui* cab = at<convolver_gui>(0);
    reverb_3_gui* rev = at<reverb_3_gui>(1);
    ASSERT_NE(cab, nullptr);
    ASSERT_NE(rev, nullptr);
    EXPECT_EQ(cab->OnGetBackgroundBitmap(), "convolver_background.jpg");
    EXPECT_EQ(rev->OnGetBackgroundBitmap(), "reverb_3_background.jpg");
    ASSERT_NE(cab->files, nullptr);
    ASSERT_NE(cab->loadButton, nullptr);
    ASSERT_NE(cab->forceDownsampling, nullptr);
    ASSERT_NE(cab->hiRes, nullptr);
    for (qwxControl* c : cab->controls) EXPECT_NE(c, nullptr);
    // Every ".ewav" ahead of every ".wav"; the folder walk's order within each.
    std::vector<std::string> got = entries(*cab->files);
    // The size must be settled first: the iterators and got[2] below would run past the end of a
    // shorter list.
    ASSERT_EQ(got.size(), 3u);
    // The order of a folder walk is not fixed, so the two .ewav entries are sorted before
    // comparing. The third stays out of the sort, so a .wav listed too early would still show up.
    std::vector<std::string> ewav(got.begin(), got.begin() + 2);
    std::sort(ewav.begin(), ewav.end());
    // The text is the path with " | " between its parts and without the .ewav ending, so
    // "B/C/D/deep.ewav" reads "B | C | D | deep". A .wav keeps its ending, as "room.wav" shows.
    EXPECT_EQ(ewav, (std::vector<std::string>{"A | cab=A/cab.ewav", "B | C | D | deep=B/C/D/deep.ewav"}));
    EXPECT_EQ(got[2], "room.wav=room.wav");
    EXPECT_EQ(entries(*rev->files), std::vector<std::string>{"Hall | big=Hall/big.ewav"});
    // The folder is named with one separator, whether or not it ends in one.
    for (const char* folder : {"/impulses", "/impulses/"}) {
        // Emptied first, so the loop below looks at the entries of this pass and not at those from
        // the panel's creation or the pass before.
        cab->files->Clear();
        cab->enumerateFiles(g_sharedDirectory + folder);
        for (const dd_content& e : cab->files->entries) EXPECT_FALSE(e.path.StartsWith("/")) << folder;
        // The stored folder ends in one slash and the entries do not start with one, so folder
        // plus path gives the full name.
        EXPECT_EQ(cab->files->folder, g_sharedDirectory + "/impulses/");
    }
    // The Load tip names the folder to copy files into.
    EXPECT_NE(cab->loadButton->m_sToolTip.Find(wxString(VLX_SOURCE_DIR) + "/impulses\n\ninstead of using \"Load\"."),
              wxNOT_FOUND)
        << cab->loadButton->m_sToolTip;
    EXPECT_TRUE(cab->loadButton->m_sToolTip.StartsWith("Load external *.wav IR file. (Only"));
    EXPECT_TRUE(rev->loadButton->m_sToolTip.StartsWith("Load external *.wav file. (Only"));
    EXPECT_NE(rev->loadButton->m_sToolTip.Find("/reverbs\n\n"), wxNOT_FOUND);
}

// The list and Load each set 118 before 116, so the module loads what was chosen;
// a file picked in the list's selector without an entry is loaded by its path.
TEST_F(ImpulsePanels, ChoosingAFileLoadsIt) {
    open({"convolver"}, 8);
    convolver_gui* p = at<convolver_gui>(0);
    ASSERT_NE(p, nullptr);
    auto* m = dynamic_cast<convolver<float, 0>*>(engine->access(0));
    ASSERT_NE(m, nullptr);
    const wxString impulses = g_sharedDirectory + "/impulses/";

    // The flag starts as false, so choosing from the list has to change it rather than find it
    // already set.
    m->paramToCore(VLX_PARAM_IMPULSE_RELATIVE, false);
    ASSERT_TRUE(p->files->SelectByPath("A/cab.ewav"));
    click(*p, *p->files, wxEVT_COMMAND_COMBOBOX_SELECTED);
    EXPECT_EQ(m->loadedPath, impulses + "A/cab.ewav");
    ASSERT_TRUE(m->impulse);
    EXPECT_GT(m->impulse->length, 0);

    put("impulses/late.ewav", "impulses/Default 4x12.ewav");  // after the list was built
    p->files->UnselectWithString("");
    // Imitates the selector returning a file the list has no entry for: nothing is selected,
    // pickedFile holds the full path, and the same selection event is sent.
    p->files->pickedFile = impulses + "late.ewav";
    click(*p, *p->files, wxEVT_COMMAND_COMBOBOX_SELECTED);
    EXPECT_EQ(m->loadedPath, impulses + "late.ewav");
    EXPECT_GT(m->impulse->length, 0);

    // Load: the first opens in the impulses folder, the next where the last file
    // was, also from another panel of the kind; a cancel sends nothing.
    convolver_gui::g_importIrDirectory.clear();
    put("elsewhere/mine.wav", "impulses/Vintage 4x12.ewav");
    answer = g_sharedDirectory + "/elsewhere/mine.wav";
    click(*p, *p->loadButton, wxEVT_COMMAND_BUTTON_CLICKED);
    EXPECT_EQ(m->loadedPath, answer);
    // Starts as the opposite of what is expected, so a read that leaves the variable alone fails
    // the check.
    bool relative = true;
    m->paramFromCore(VLX_PARAM_IMPULSE_RELATIVE, relative);
    EXPECT_FALSE(relative);
    // A file from outside the list cannot be selected, so the list shows its full path as the
    // unselected text instead.
    EXPECT_EQ(p->files->selectedIndex, -1);
    EXPECT_EQ(p->files->unselectedText, answer);
    answer.clear();
    // Presets the last id to a value that is no parameter's, so it is still -1 after the cancel if
    // nothing was sent.
    p->m_iLastParamId = -1;
    click(*p, *p->loadButton, wxEVT_COMMAND_BUTTON_CLICKED);
    EXPECT_EQ(p->m_iLastParamId, -1);
    ASSERT_EQ(openedIn.size(), 2u);
    EXPECT_EQ(openedIn[0], g_sharedDirectory + "/impulses");
    EXPECT_EQ(openedIn[1], g_sharedDirectory + "/elsewhere");
    // The folder is a static of the panel class, so it outlives one panel. The cancelled second
    // Load has left it at the folder of the last file taken.
    EXPECT_EQ(convolver_gui::g_importIrDirectory, g_sharedDirectory + "/elsewhere");
    EXPECT_TRUE(reverb_3_gui::g_importIrDirectory.empty()) << "the reverb panels remember their own";
}

TEST_F(ImpulsePanels, ButtonsAndKnobsSendTheirIds) {
    open({"convolver", "reverb_3"}, 8);
    convolver_gui* p = at<convolver_gui>(0);
    reverb_3_gui* r = at<reverb_3_gui>(1);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(r, nullptr);
    const struct {
        qwxPushButton* button;
        int id;
    } buttons[] = {{p->forceDownsampling, VLX_PARAM_FORCE_DOWNSAMPLING}, {p->hiRes, VLX_PARAM_HIGH_RESOLUTION}};
    for (const auto& b : buttons) {
        // Both directions are tried, so a handler that sent a constant would fail one of them.
        for (bool state : {true, false}) {
            b.button->press(state, false);
            click(*p, *b.button, wxEVT_COMMAND_BUTTON_CLICKED);
            EXPECT_EQ(p->m_iLastParamId, b.id);
            // Starts inverted, so the check passes only if the module's value was really read.
            bool on = !state;
            p->paramFromCore(b.id, on);
            EXPECT_EQ(on, state) << b.id;
        }
    }
    const struct {
        const char* name;
        int id;
        float value;
        bool stress;
    } knobs[] = {{"IDS_BASS", 150, 4.0f, false},
                 {"IDS_TREBLE", 152, -6.0f, false},
                 {"IDS_TYPE_A", 173, 3.0f, true},
                 {"IDS_TYPE_B", 174, 7.0f, true}};
    for (auto [name, id, value, stress] : knobs) {
        qwxControl* c = p->control(name);
        ASSERT_NE(c, nullptr) << name;
        // Made anew for each knob, so the count below covers this one move and not the stress
        // knobs moved earlier.
        vlxtest::LogRecorder log;
        move(*p, *c, value);
        float got = -100;
        EXPECT_EQ(p->m_iLastParamId, id) << name;
        p->paramFromCore(id, got);
        EXPECT_NEAR(got, c->getValue(), 1e-4) << name;
        // Works both ways: the stress knobs must log the restart, and bass and treble must not.
        EXPECT_EQ(log.countAny("doSkipProcessing = ") > 0, stress) << name << ": the fades restart";
    }
    qwxControl* wet = r->control("IDS_WET_MIX");
    ASSERT_NE(wet, nullptr);
    move(*r, *wet, 50.0f, wxEVT_SCROLL_CHANGED);
    EXPECT_EQ(r->m_iLastParamId, VLX_PARAM_REVERB_AMOUNT);
    float amount = 0;
    r->paramFromCore(VLX_PARAM_REVERB_AMOUNT, amount);
    EXPECT_NEAR(amount, 50.0f, 1e-3);
}

// Showing the module's values sets every control and sends nothing back.
TEST_F(ImpulsePanels, ShowingTheModulesValues) {
    open({"convolver", "reverb_3"}, 8);
    convolver_gui* p = at<convolver_gui>(0);
    reverb_3_gui* r = at<reverb_3_gui>(1);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(r, nullptr);
    // The values go to the module directly, past the panel, so the controls can learn of them only
    // through OnReflectPresetOnGUI.
    Vw_miscCoreAccess* m = engine->access(0);
    m->paramToCore(VLX_PARAM_HIGH_RESOLUTION, true);
    m->paramToCore(VLX_PARAM_STRESS_A, 6.5f);
    m->paramToCore(VLX_PARAM_BASS_ADJUST, -3.0f);
    m->paramToCore(VLX_PARAM_IMPULSE_RELATIVE, true);
    m->paramToCore(VLX_PARAM_IMPULSE_FILE, wxString("B\\C\\D\\deep.ewav"));
    // A second witness beside the last id: the rig's count of automations must not rise while the
    // panel sets its controls.
    const int automations = wrapper.automations;
    p->m_iLastParamId = -1;
    p->OnReflectPresetOnGUI();
    EXPECT_EQ(p->m_iLastParamId, -1);
    EXPECT_EQ(wrapper.automations, automations);
    EXPECT_TRUE(p->hiRes->m_bPressed);
    EXPECT_FALSE(p->forceDownsampling->m_bPressed);
    EXPECT_NEAR(p->control("IDS_TYPE_A")->getValue(), 6.5f, 1e-4);
    EXPECT_NEAR(p->control("IDS_BASS")->getValue(), -3.0f, 1e-4);
    EXPECT_EQ(p->files->GetSelectionByPath(), "B/C/D/deep.ewav") << "backslashes select the slashed entry";

    // The relative flag is still on here. A relative name that the list lacks clears the selection
    // and leaves no text, unlike the full path tried next.
    m->paramToCore(VLX_PARAM_IMPULSE_FILE, wxString("not listed.ewav"));
    p->OnReflectPresetOnGUI();
    EXPECT_EQ(p->files->selectedIndex, -1);
    EXPECT_TRUE(p->files->unselectedText.empty());

    // The flag is switched before the file is set, so the module takes the new name as a full
    // path.
    m->paramToCore(VLX_PARAM_IMPULSE_RELATIVE, false);
    m->paramToCore(VLX_PARAM_IMPULSE_FILE, wxString("/some/where/else.wav"));
    p->OnReflectPresetOnGUI();
    EXPECT_EQ(p->files->selectedIndex, -1);
    EXPECT_EQ(p->files->unselectedText, "/some/where/else.wav");

    Vw_miscCoreAccess* rm = engine->access(1);
    rm->paramToCore(VLX_PARAM_REVERB_AMOUNT, 30.0f);
    rm->paramToCore(VLX_PARAM_IMPULSE_RELATIVE, true);
    rm->paramToCore(VLX_PARAM_IMPULSE_FILE, wxString("Hall/big.ewav"));
    r->m_iLastParamId = -1;
    r->OnReflectPresetOnGUI();
    EXPECT_EQ(r->m_iLastParamId, -1);
    EXPECT_NEAR(r->control("IDS_WET_MIX")->getValue(), 30.0f, 1e-3);
    EXPECT_EQ(r->files->GetSelectionByPath(), "Hall/big.ewav");
    shot("impulse_panels_rack");
}

// "auto select cabs" through the editor: an amplifier put into the chain gets a
// cabinet module after it, loaded with its preferred cabinet, whose panel selects it.
TEST_F(ImpulsePanels, AnInsertedAmplifierGetsItsCabinet) {
    // SetUp puts no impulse under this name into the shared folder, and this is the path the new
    // cabinet module is expected to load.
    put("impulses/Default 4x12.ewav", "impulses/Default 4x12.ewav");
    open({}, 8);
    engine->insert("amp_01");
    flush();
    ASSERT_EQ(engine->names(), (std::vector<std::string>{"amp_01", "convolver"}));
    auto* m = dynamic_cast<convolver<float, 0>*>(engine->access(1));
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(m->impulse);
    EXPECT_GT(m->impulse->length, 0);
    EXPECT_EQ(m->loadedPath, g_sharedDirectory + "/impulses/Default 4x12.ewav");
    flush();
    convolver_gui* p = at<convolver_gui>(1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->files->GetSelectionByPath(), "Default 4x12.ewav");
    // The chain already holds a convolver, so the second amplifier must be added alone.
    engine->insert("amp_03");
    flush();
    EXPECT_EQ(engine->names(), (std::vector<std::string>{"amp_01", "convolver", "amp_03"}))
        << "no second cabinet module";
}

// Without their faces the panels have no controls, show nothing and send nothing.
TEST_F(ImpulsePanels, PanelsWithoutTheirFacesShowNothing) {
    // Changed before open(), so the panels are built while their faces cannot be found.
    g_resourceDirectory = wxString::FromUTF8(dir.path());  // no faces there
    open({"convolver", "reverb_3", "speaker_01"}, 8);
    for (int i = 0; i < 3; ++i) {
        VlxFacePanel* p = at<VlxFacePanel>(i);
        ASSERT_NE(p, nullptr) << i;
        // The array keeps its slots and each one is null, so code that walks the controls has to
        // check every pointer.
        for (qwxControl* c : p->controls) EXPECT_EQ(c, nullptr);
        p->m_iLastParamId = -1;
        p->OnReflectPresetOnGUI();
        EXPECT_EQ(p->m_iLastParamId, -1);
    }
    EXPECT_EQ(at<convolver_gui>(0)->files, nullptr);
}

// The speaker-model panel: faces for the speaker count and the microphone, the
// cabinet's size in inches in the Cabinet tip, knobs sending their ids.
TEST_F(ImpulsePanels, SpeakerModelPanelShowsCountMicrophoneAndSize) {
    open({"speaker_01", "convolver"}, 8);
    speaker_01_gui* p = at<speaker_01_gui>(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->OnGetBackgroundBitmap(), "speaker_01_background.jpg");
    for (qwxControl* c : p->controls) ASSERT_NE(c, nullptr);
    auto* m = dynamic_cast<speaker_01<float, 0>*>(engine->access(0));
    ASSERT_NE(m, nullptr);
    qwxControl* cabinet = dynamic_cast<qwxControl*>(p->FindWindow(XRCID("IDS_CABINET")));
    qwxControl* speakers = dynamic_cast<qwxControl*>(p->FindWindow(XRCID("IDS_SPEAKERS")));
    qwxControl* microphone = dynamic_cast<qwxControl*>(p->FindWindow(XRCID("IDS_MICROPHONE")));
    ASSERT_TRUE(cabinet && speakers && microphone);

    p->OnReflectPresetOnGUI();
    // The figures agree with 0.40, 0.55 and 0.22 m at 0.0254 m to the inch: 15.75, 21.65 and 8.66,
    // shown to one decimal.
    EXPECT_EQ(cabinet->m_sToolTip,
              "Push to set size of cabinet. Current size:\n\nWidth: 15.7\"\nHeight: 21.7\"\nDepth: 8.7\"");
    // One, two and four speakers have faces 31, 32 and 33; the other counts tried, 3 and 99, fall
    // back to the face for one.
    const struct {
        int count;
        int type;
    } counts[] = {{1, 31}, {2, 32}, {4, 33}, {3, 31}, {99, 31}};
    for (auto [count, type] : counts) {
        m->preset.cabinet.speakerCount = count;
        p->OnReflectPresetOnGUI();
        EXPECT_EQ(speakers->m_iType, type) << count;
    }
    // Switched off, the microphone shows face 40 whatever its model. Switched on, the face is 41
    // plus the model, so model 5 gives 46. The on value 2006 is shown as off, so being nonzero is
    // not enough.
    const struct {
        int on, model, type;
    } mics[] = {{0, 5, 40}, {1, 0, 41}, {1, 5, 46}, {2006, 5, 40}};
    for (auto [on, model, type] : mics) {
        m->preset.miking.micOn = on;
        m->preset.miking.micModel = model;
        p->m_iLastParamId = -1;
        p->OnReflectPresetOnGUI();
        EXPECT_EQ(microphone->m_iType, type) << on << " " << model;
        EXPECT_EQ(p->m_iLastParamId, -1) << "showing values sends nothing";
    }
    // Starts with the microphone on and a model other than 0, so the page's effect further down
    // can be told apart: on must become 0 while the model stays 7.
    m->preset.miking.micOn = 1;
    m->preset.miking.micModel = 7;
    m->preset.cabinet.speakerCount = 4;
    m->paramToCore(VLX_PARAM_STRESS_B, 6.0f);
    p->OnReflectPresetOnGUI();
    EXPECT_NEAR(p->control("IDS_TYPE_B")->getValue(), 6.0f, 1e-4);

    const struct {
        const char* name;
        int id;
        float value;
        bool stress;
    } knobs[] = {{"IDS_BASS", 150, 3.0f, false},
                 {"IDS_TREBLE", 152, -2.0f, false},
                 {"IDS_TYPE_A", 173, 4.0f, true},
                 {"IDS_TYPE_B", 174, 1.0f, true}};
    for (auto [name, id, value, stress] : knobs) {
        vlxtest::LogRecorder log;
        move(*p, *p->control(name), value);
        EXPECT_EQ(p->m_iLastParamId, id) << name;
        float got = -100;
        p->paramFromCore(id, got);
        EXPECT_NEAR(got, value, 1e-4) << name;
        EXPECT_EQ(log.countAny("doSkipProcessing = ") > 0, stress) << name;
    }
    // The page buttons open their pages over the panel, bound to the preset's records;
    // the module is prepared again and the faces follow. Here the cabinet and speaker
    // pages are closed by their close box and the microphone is switched off.
    const CABINETBOX_SET cabinetBefore = m->preset.cabinet;
    struct Seen {
        wxString title;
        int id;
        wxWindow* parent;
    };
    // Static, so the runner's lambda can use it without a capture. It therefore lasts beyond the
    // test and is cleared before use, in case the test is repeated in one process.
    static std::vector<Seen> seen;
    seen.clear();
    // Takes the place of the modal loop, which would wait for a user. It notes the page, acts on
    // it by events and returns at once.
    tweakSetModalRunner([](wxDialog* d) {
        seen.push_back({d->GetTitle(), d->GetId(), d->GetParent()});
        if (auto* mic = dynamic_cast<TweakModuleMiking*>(d)) {
            // Choosing entry 0 and applying is what switches the microphone off; the checks below
            // show that the stored model is left alone.
            mic->modelChoice->SetSelection(0);
            wxCommandEvent apply(wxEVT_BUTTON, 10027);
            mic->ProcessWindowEvent(apply);
        } else {
            // Closing without applying must leave the records as they were, which the comparison
            // of the whole cabinet record confirms.
            wxCloseEvent close(wxEVT_CLOSE_WINDOW, d->GetId());
            d->ProcessWindowEvent(close);
        }
        return 0;
    });
    for (wxWindow* b : {static_cast<wxWindow*>(cabinet), static_cast<wxWindow*>(speakers),
                        static_cast<wxWindow*>(microphone)})
        click(*p, *b, wxEVT_COMMAND_BUTTON_CLICKED);
    // Reset before the first ASSERT that follows, since a failure there returns from the test and
    // would leave the runner in place.
    tweakSetModalRunner(nullptr);
    ASSERT_EQ(seen.size(), 3u);
    const char* titles[] = {"Cabinet dimensions", "Speakers", "Microphone"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[i].title, titles[i]);
        EXPECT_EQ(seen[i].id, 10014);
        EXPECT_EQ(seen[i].parent, p);
    }
    EXPECT_EQ(std::memcmp(&m->preset.cabinet, &cabinetBefore, sizeof cabinetBefore), 0);
    EXPECT_EQ(int(m->preset.miking.micOn), 0);
    EXPECT_EQ(int(m->preset.miking.micModel), 7);
    EXPECT_TRUE(m->isPrepared());
    // The panel is not told to reflect here: the click's own handling must have brought the new
    // face.
    EXPECT_EQ(microphone->m_iType, 40);
    shot("speaker_panel_rack");
}

// The pages get the preset's own records and the module that guards their writes.
TEST_F(ImpulsePanels, SpeakerModelPagesEditThePresetsRecords) {
    open({"speaker_01"}, 8);
    // A cast to a reference throws std::bad_cast on a wrong type, so no null check is needed.
    auto& m = *dynamic_cast<speaker_01<float, 0>*>(engine->access(0));
    Vw_miscCoreAccess& access = m;
    // The empty CreateControls lets the page be built without its widgets, as this test looks only
    // at its pointers. live() exposes the module pointer that the page keeps.
    struct Box : TweakModuleCabinetBox {
        void CreateControls() override {}
        Vw_miscCoreAccess* live() const { return liveModule; }
    } box;
    struct Speakers : TweakModuleSpeakers {
        void CreateControls() override {}
    } speakers;
    struct Mic : TweakModuleMiking {
        void CreateControls() override {}
    } mic;
    access.setupTweakableItem(&box, 0);
    access.setupTweakableItem(&speakers, 0);
    access.setupTweakableItem(&mic, 0);
    // Addresses are compared, not contents: a page bound to a copy would hold equal values, but
    // its edits would be lost to the preset.
    EXPECT_EQ(box.cabinet, &m.preset.cabinet);
    EXPECT_EQ(box.live(), &access);
    EXPECT_EQ(speakers.cabinet, &m.preset.cabinet);
    EXPECT_EQ(speakers.model, &m.preset.model);
    EXPECT_EQ(mic.mic, &m.preset.miking);
    // An edit is heard after the following unprepare and prepare.
    m.prepare();
    speakers.cabinet->speakerCount = 2;
    // The running model still has the old count, as the preset is taken over when the module is
    // prepared. The edit to 2 shows up after the next round of unprepare and prepare.
    EXPECT_EQ(m.model.mic.speakerCount, 1);
    m.unprepare();
    m.prepare();
    EXPECT_EQ(m.model.mic.speakerCount, 2);
}

}  // namespace
