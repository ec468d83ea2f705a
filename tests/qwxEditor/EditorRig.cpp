/*
 * Gives the editor tests a working rack without real artwork: two small modules, a generated skin
 * and an editor window around them. SetUp points the resource folders at a temporary directory,
 * writes and loads the skin and shows a frame; open then builds an engine, fills its chain and
 * asks it for a GUI. The engine answers with a TestEditor, which builds the rack, and each module
 * supplies its own panel. The folders, the loaded layout, the message list and the log capture are
 * shared by the whole process, so teardown runs in a set order: GUI, engine, frame, layout.
 */
#include "EditorRig.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/xrc/xmlres.h>

#include "qwxControl/qwxControl.h"
#include "qwxFolders/qwxFolders.h"
#include <wx/filename.h>
#include "qwxMessage/qwxLog.h"
#include "qwxMessage/qwxMessage.h"
#include "tests/support/LogCapture.h"

// SetUp sets both before any editor exists; TestEditor builds its picture paths from the second.
extern wxString g_sharedDirectory;
extern wxString g_resourceDirectory;

namespace edtest {

namespace {

// Writes one opaque picture in a flat colour. With stripes it becomes a checkerboard of 16-pixel
// squares, which makes a shifted or scrolled face visible: pixel (16,0) gives 1 + 0, odd, and is
// 24 lighter, while (16,16) gives 1 + 1, even, and keeps the plain colour.
void png(const std::string& root, const std::string& rel, int w, int h, wxColour c, bool stripes = false) {
    wxImage img(w, h);
    img.InitAlpha();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int shade = stripes && (x / 16 + y / 16) % 2 ? 24 : 0;
            // The sum is capped because SetRGB takes bytes: 240 + 24 would wrap round to a dark 8.
            img.SetRGB(x, y, std::min(255, c.Red() + shade), std::min(255, c.Green() + shade),
                       std::min(255, c.Blue() + shade));
            img.SetAlpha(x, y, 255);
        }
    // With wxPATH_MKDIR_FULL an existing folder counts as success, so every call may repeat this.
    wxFileName::Mkdir(wxString::FromUTF8(root + "/skins"), 0777, wxPATH_MKDIR_FULL);
    img.SaveFile(wxString::FromUTF8(root + "/" + rel), rel.size() > 4 && rel.substr(rel.size() - 4) == ".jpg"
                                                            ? wxBITMAP_TYPE_JPEG
                                                            : wxBITMAP_TYPE_PNG);
}

// Panel names must follow the pattern TstPanel builds, IDS_ plus the upper-case module name plus
// _GUI. Panel heights of 128 and 64 equal those of the face pictures and of the modules made
// below.
const char* const kLayout = R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxPanel" name="IDS_EMPTYPANEL">
    <pos>0,0</pos>
    <size>750,64</size>
  </object>
  <object class="wxPanel" name="IDS_TST_AMP_GUI">
    <pos>5,5</pos>
    <size>750,128</size>
    <object class="qwxKnob" name="IDS_GAIN">
      <pos>100,30</pos>
      <Type>3</Type>
      <BITMAP_PATH>skins</BITMAP_PATH>
      <fMin>0</fMin>
      <fMax>10</fMax>
    </object>
    <object class="wxPanel" name="IDS_NESTED">
      <pos>300,40</pos>
      <size>20,20</size>
    </object>
  </object>
  <object class="wxPanel" name="IDS_TST_CAB_GUI">
    <size>750,64</size>
    <object class="wxPanel" name="IDS_BUTTON_GROUP_PLACEHOLDER">
      <pos>600,10</pos>
      <size>2,2</size>
    </object>
  </object>
  <object class="wxMenu" name="IDS_POPUP_ON_MODULE_FACE">
    <object class="wxMenuItem" name="IDS_REPLACE_MODULE"><label>Replace</label></object>
    <object class="wxMenuItem" name="IDS_INSERT_MODULE_BEFORE"><label>Insert before</label></object>
    <object class="wxMenuItem" name="IDS_INSERT_MODULE_AFTER"><label>Insert after</label></object>
    <object class="wxMenuItem" name="IDS_DELETE_MODULE"><label>Delete</label></object>
    <object class="wxMenuItem" name="IDS_FORCE_MONO"><label>Mono</label><checkable>1</checkable></object>
    <object class="wxMenuItem" name="IDS_FORCE_STEREO"><label>Stereo</label><checkable>1</checkable></object>
    <object class="wxMenuItem" name="IDS_TWEAK"><label>Tweak</label></object>
    <object class="wxMenuItem" name="IDS_LOAD_PRESET"><label>Load</label></object>
    <object class="wxMenuItem" name="IDS_SAVE_PRESET"><label>Save</label></object>
  </object>
</resource>
)";

// One factory template serves both sample types; the registry stores a float and a double instance
// of it. The name and the 4 repeat the registry entry, and 128 is the height of the face.
template <typename T, int k>
qwxcModuleCore<T, k>* makeAmp(qwxcGenericNative<T, k>* e) {
    return new TstModule<T, k>(e, "tst_amp", 4, 128);
}
template <typename T, int k>
qwxcModuleCore<T, k>* makeCab(qwxcGenericNative<T, k>* e) {
    return new TstModule<T, k>(e, "tst_cab", 3, 64);
}

// The module's own panel: face, the layout's controls, the gain knob.
class TstPanel : public qwxModulePanel {
public:
    TstPanel(qwxGenericGUI* g, Vw_miscCoreAccess* m, Vw_miscNativeAccess* e, const wxPoint& p, const char* faceName)
        : qwxModulePanel(g, m, e, p), name(faceName) {}
    wxString OnGetBackgroundBitmap() override { return name + "_background.png"; }
    // LoadPanel fills this already constructed object from the layout, so controls exist only
    // after it. If the layout is not found the result is false, and that is what the caller gets.
    bool OnCreatePanelAndControls() override {
        wxString layout = "IDS_" + name.Upper() + "_GUI";
        const bool ok = wxXmlResource::Get()->LoadPanel(this, m_pMainGUI, layout);
        // Scroll events travel up from the child control, so one handler on the panel is enough.
        // The cast skips windows that are not a qwxControl. Whichever control moved, its value
        // goes to parameter 1, which suits a layout with a single knob.
        Bind(wxEVT_SCROLL_THUMBTRACK, [this](wxScrollEvent& e) {
            if (qwxControl* c = dynamic_cast<qwxControl*>(FindWindow(e.GetId()))) paramToCore(1, c->getValue(), true);
        });
        Layout();
        return ok;
    }
    wxString name;
};

// The chain header: a face, no module, no buttons.
class Header : public qwxModulePanel {
public:
    Header(qwxGenericGUI* g, Vw_miscNativeAccess* e, const wxPoint& p) : qwxModulePanel(g, nullptr, e, p) {}
    int OnGetButtonsMask() override { return 0; }
    wxString OnGetBackgroundBitmap() override { return "tst_header.png"; }
};

// Built like the product's editor.
class TestEditor : public qwxGenericGUI {
public:
    // Both pictures are read from disk here, so the skin must be written before an editor is
    // constructed.
    TestEditor(Vw_miscNativeAccess* e, wxWindow* parent) : qwxGenericGUI(e, parent) {
        m_pEmptyAboveBitmap = new qwxBitmap(g_resourceDirectory + "/skins/empty_above.png", wxBITMAP_TYPE_ANY);
        m_pEmptyBelowBitmap = new qwxBitmap(g_resourceDirectory + "/skins/empty_below.png", wxBITMAP_TYPE_ANY);
    }
    // The rack goes first, so that no panel outlives the pictures the editor owns.
    ~TestEditor() override {
        destroyRack();
        delete m_pEmptyAboveBitmap;
        delete m_pEmptyBelowBitmap;
    }
    bool OnCreatePanel() override {
        // One unit is 64 pixels, so 8 units make a window 512 high. The width of 770 holds the
        // 750-pixel faces and the 16-pixel scroll bar beside them.
        Create(m_pParentWindow, -1, wxPoint(0, 0), wxSize(770, m_pEngine->getCurrentUnitHeight() * 64),
               wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
        Show();
        m_pScrollBar = new wxScrollBar(this, -1, wxPoint(750, 0), wxSize(16, m_pEngine->getCurrentUnitHeight() * 64),
                                       wxSB_VERTICAL);
        // With a thumb of 16 in a range of 50, the position runs from 0 to 34.
        m_pScrollBar->SetScrollbar(0, 16, 50, 15);
        // The sign turns because moving the thumb down moves the rack up: position 3 becomes an
        // offset of -3.
        m_pScrollBar->Bind(wxEVT_SCROLL_THUMBTRACK,
                           [this](wxScrollEvent& e) { updateScrollPosition(-e.GetPosition(), true, true); });
        SetBackgroundColour(*wxBLACK);
        // Comes last, since the module panels need a created window as their parent.
        refreshModuleConfiguration(true);
        return true;
    }
    void OnRefreshGUI() override { Refresh(true); }
    // Leaves the path in the log, where a test can look for it, and reports the file as handled.
    bool OnUnhandledDroppedFile(wxString& path) override {
        TKLLOG(TKL_LOG_STATUS, "dropped %s", (const char*)path.utf8_str());
        return true;
    }
    qwxModulePanel* createHeaderPanel(wxPoint& position) override { return new Header(this, m_pEngine, position); }
};

}  // namespace

// Defined here because TstPanel is local to this file. The module's name picks both the layout and
// the face.
template <typename T, int k>
qwxModulePanel* TstModule<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new TstPanel(editor, this, this->engine, position, name);
}

// The regular list is loaded first and the two test modules are appended to it.
void Engine::LoadModuleCoreList() {
    VlxNative_regular<float, 0>::LoadModuleCoreList();
    this->moduleRegistry.push_back({"tst_amp", 4, &makeAmp<float, 0>, &makeAmp<double, 1>, true});
    this->moduleRegistry.push_back({"tst_cab", 3, &makeCab<float, 0>, &makeCab<double, 1>, true});
}

wxWindow* Engine::OnCreateGUI(wxWindow* parent) {
    // Held until return, so everything createPanel calls runs under the engine lock.
    wxCriticalSectionLocker lock(this->engineLock);
    TestEditor* editor = new TestEditor(this, parent);
    // Set before createPanel, so code reached while the rack is built can already find the editor
    // through the engine.
    this->m_pGUI = editor;
    editor->createPanel();
    return editor;
}

void writeSkin(const std::string& root) {
    png(root, "skins/tst_amp_background.png", 750, 128, wxColour(120, 60, 30), true);
    png(root, "skins/tst_cab_background.png", 750, 64, wxColour(40, 80, 120), true);
    png(root, "skins/tst_header.png", 750, 64, wxColour(90, 90, 100));
    png(root, "skins/empty_above.png", 750, 64, wxColour(30, 30, 30));
    png(root, "skins/empty_below.png", 750, 64, wxColour(20, 20, 20));
    png(root, "skins/pushbutton_on_192.png", 40, 20, wxColour(0, 200, 0));
    png(root, "skins/pushbutton_off_192.png", 40, 20, wxColour(0, 90, 0));
    // There is no picture for type 83.
    for (int type : {80, 81, 82, 84, 85}) {
        png(root, "skins/pushbutton_on_" + std::to_string(type) + ".png", 16, 16, wxColour(230, 200, 40));
        png(root, "skins/pushbutton_off_" + std::to_string(type) + ".png", 16, 16, wxColour(90, 80, 20));
    }
    for (int type = 8; type <= 14; ++type) {
        png(root, "skins/pushbutton_on_" + std::to_string(type) + ".png", 64, 64, wxColour(60, 140, 220));
        png(root, "skins/pushbutton_off_" + std::to_string(type) + ".png", 64, 64, wxColour(40, 60, 90));
    }
    png(root, "skins/knob_back_3.png", 40, 40, wxColour(200, 200, 200));
    png(root, "skins/mb_error.png", 32, 32, wxColour(200, 30, 30));
    png(root, "skins/mb_exclamation.png", 32, 32, wxColour(230, 180, 30));
    png(root, "skins/mb_question.png", 32, 32, wxColour(30, 120, 220));
    png(root, "skins/mb_background.jpg", 400, 120, wxColour(210, 210, 200));
    png(root, "skins/deletemodule.png", 48, 48, wxColour(255, 0, 0));
    png(root, "skins/move_here.png", 48, 48, wxColour(0, 255, 0));
    png(root, "skins/no_logo.jpg", 96, 64, wxColour(128, 128, 128));
    // Only the amp has a logo of its own; the cab has none besides no_logo.jpg.
    png(root, "skins/tst_amp_logo.jpg", 96, 64, wxColour(160, 80, 40));
    // The two ini files differ in form. The amp's has a section header and spaces around one
    // equals sign; the cab's has no section and gives the module name twice, in different case,
    // the second time empty.
    vlxtest::writeText(root + "/skins/tst_amp.ini", "[Module]\nModule name = Crunch Box(TM)\nDescription=A test amp (R)\n");
    vlxtest::writeText(root + "/skins/tst_cab.ini", "module name=lower case\nModule name =\nDescription=Cab\n");
    vlxtest::writeText(root + "/skins/test.xrc", kLayout);
    // Must follow the writing of test.xrc. The resource object is global and knows the file by
    // this path, so unloadSkin has to pass the same one.
    wxXmlResource::Get()->Load(wxString::FromUTF8(root + "/skins/test.xrc"));
}

void unloadSkin(const std::string& root) { wxXmlResource::Get()->Unload(wxString::FromUTF8(root + "/skins/test.xrc")); }

// Handling one event can queue others, and windows passed to Destroy are deleted only later, so a
// single pass is not enough. Without an active loop only pending events and idle work run. Pending
// is asked first because Dispatch would wait on an empty queue.
void flush() {
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
            while (loop->Pending()) loop->Dispatch();
        }
        wxTheApp->ProcessIdle();
    }
}

void saveShot(qwxBitmap& picture, const std::string& name) {
    wxImage img = picture.cloneToImage();
    img.SaveFile(wxString(VLX_SHOT_DIR) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
}

// A function-local static exists from its first use, and the reference lets all callers share one
// list. SetUp empties it between tests.
std::vector<std::string>& shownMessages() {
    static std::vector<std::string> list;
    return list;
}

void EditorTest::SetUp() {
    g_sharedDirectory = wxString::FromUTF8(dir.path());
    g_resourceDirectory = wxString::FromUTF8(dir.path());
    writeSkin(dir.path());
    shownMessages().clear();
    frame = new wxFrame(nullptr, wxID_ANY, "rack", wxPoint(0, 0), wxSize(800, 700));
    // A frame with exactly one child stretches it over its client area. This 1-pixel second child
    // prevents that, so the editor keeps the size it asks for.
    new wxWindow(frame, wxID_ANY, wxPoint(790, 0), wxSize(1, 1));
    frame->Show();
    vlxtest::installLogCapture();
    vlxtest::clearLog();
}

// Units and chain are set before createGUI, because the editor takes its height from the engine as
// it is created. The engine pointer is overwritten, so close must come before a second open.
void EditorTest::open(const std::vector<const char*>& chain, int units) {
    engine = new Engine(&wrapper);
    engine->postCtor(-1, -1);
    engine->setUnits(units);
    for (const char* id : chain) engine->insert(id);
    engine->createGUI(frame);
    flush();
    // The engine installs its own log target.
    vlxtest::installLogCapture();
    // Drops what start-up logged, so a test sees only its own messages.
    vlxtest::clearLog();
}

void EditorTest::close() {
    // A test may close the editor itself; TearDown then calls this again and finds nothing to do.
    if (!engine) return;
    // The editor holds a pointer to the engine, so it has to go first.
    engine->OnDestroyGUI();
    delete engine;
    engine = nullptr;
    flush();
}

void EditorTest::TearDown() {
    close();
    // Destroy only schedules the deletion; the flush after it carries it out while the layout is
    // still loaded.
    frame->Destroy();
    flush();
    unloadSkin(dir.path());
    g_resourceDirectory.clear();
}

// Draws the rack into a bitmap of the client size instead of copying the screen, so other windows
// cannot cover it. It needs an open editor.
void EditorTest::shot(const std::string& name) {
    qwxBitmap rack(gui()->GetClientSize().x, gui()->GetClientSize().y);
    gui()->composeRack(rack);
    saveShot(rack, name);
}

}  // namespace edtest
