// The vsthost module's windows under Xvfb: its panel on the shipped skin, the
// plug-in's window (its own X11 editor embedded, or a panel of sliders), and the
// plug-in manager dialog with its files.
#include <unistd.h>

#include <filesystem>
#include <random>
#include <thread>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "Vorlance/effect/vsthost.h"
#include "Vorlance/effect/vsthost_gui.h"
#include "qwxControl/qwxDropDown.h"
#include "qwxControl/qwxSlider.h"
#include "qwxControl/qwxStaticControls.h"
#include "qwxMessage/qwxMessage.h"
#include "qwxStorage/qwxMath.h"
#include "qwxVSThost/qwxVSTEditorProxy.h"
#include "qwxVSThost/vstpluginsgui.h"
#include "tests/Vorlance/effect/FakePlug.h"
#include "tests/qwxEditor/EditorRig.h"
#include "tests/support/LayoutFaults.h"
#include "tests/support/LogCapture.h"

extern wxString g_resourceDirectory;

// In x11probe.cpp: whether the id names a live X window, and a child window
// made in it the way a plug-in's editor makes one (0 when that fails).
bool x11WindowExists(unsigned long xid);
unsigned long x11MakeChild(unsigned long parent, int w, int h);
void x11DestroyWindow(unsigned long xid);
bool x11GrabScreen(int x, int y, int w, int h, unsigned char* rgb);
void runToolkitFor(int ms);

using namespace edtest;
using vsttest::FakePlug;

namespace {

class VstHostGui : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // The shipped skin, in a folder of the test's own: the module writes its
        // options beside the skin.
        std::error_code error;
        std::filesystem::create_directory_symlink(VLX_SOURCE_DIR "/skins", resources.file("skins"), error);
        ASSERT_FALSE(error) << error.message();
        g_resourceDirectory = wxString::FromUTF8(resources.path());
        for (const char* f : {"/skins/skin.xrc", "/skins/Vorlance.xrc"})
            ASSERT_TRUE(wxXmlResource::Get()->Load(wxString(VLX_SOURCE_DIR) + f)) << f;
    }
    void TearDown() override {
        if (module()) FakePlug::pullOut(module()->m_VSThost);
        flush();
        close();
        qwxMessageSetDialogRunner([](wxMessageDialog& d) {
            shownMessages().push_back(d.GetMessage().utf8_string());
            return int(wxID_OK);
        });
        for (const char* f : {"/skins/skin.xrc", "/skins/Vorlance.xrc"})
            wxXmlResource::Get()->Unload(wxString(VLX_SOURCE_DIR) + f);
        EditorTest::TearDown();
    }
    vsthost_gui* host() { return engine ? dynamic_cast<vsthost_gui*>(panel(0)) : nullptr; }
    vlxtest::TempDir resources{false};
    vsthost<float, 0>* module() {
        vsthost_gui* p = host();
        return p ? dynamic_cast<vsthost<float, 0>*>(p->m_pModule) : nullptr;
    }
    // Answers every question of the system's boxes with this.
    void answer(int id) {
        qwxMessageSetDialogRunner([id](wxMessageDialog& d) {
            shownMessages().push_back(d.GetMessage().utf8_string());
            return id;
        });
    }
};

// A window's client area as the screen shows it.
void windowShot(wxWindow* w, const std::string& name) {
    w->Show();
    w->Raise();
    w->Refresh();
    runToolkitFor(300);
    flush();
    w->Move(20, 20);
    runToolkitFor(100);
    const wxRect r = wxRect(w->ClientToScreen(wxPoint(0, 0)), w->GetClientSize()).Intersect(wxRect(0, 0, 1280, 1024));
    wxImage image(r.width, r.height);
    ASSERT_TRUE(x11GrabScreen(r.x, r.y, r.width, r.height, image.GetData()));
    image.SaveFile(wxString(VLX_SHOT_DIR) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
}

bool hasMessage(const std::string& part) {
    for (const std::string& m : shownMessages())
        if (m.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST_F(VstHostGui, PanelWithoutAndWithAPlugIn) {
    open({"vsthost"}, 4);
    vsthost_gui* p = host();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->productName, nullptr);
    ASSERT_NE(p->presets, nullptr);
    ASSERT_NE(p->buttonGUI, nullptr);
    p->OnReflectPresetOnGUI();
    EXPECT_EQ(p->productName->getLabel(), "Vorlance VST host");
    EXPECT_FALSE(p->buttonGUI->IsEnabled());
    EXPECT_EQ(p->presets->entries.size(), 0u);
    shot("vsthost_panel_empty");

    FakePlug plug;
    for (int i = 0; i < 200; ++i) plug.programs.push_back("Program " + std::to_string(i + 1));
    plug.plugInto(module()->m_VSThost, "Fake Delay");
    p->OnReflectPresetOnGUI();
    EXPECT_EQ(p->productName->getLabel(), "Fake Delay");
    EXPECT_TRUE(p->buttonGUI->IsEnabled());
    EXPECT_EQ(p->presets->entries.size(), 128u) << "the first 128 programs only";
    p->presets->SelectByIndex(4);
    wxCommandEvent chosen(wxEVT_COMBOBOX, p->presets->GetId());
    p->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_EQ(plug.program, 4);
    flush();
    shot("vsthost_panel_loaded");

    plug.programs[3].clear();
    p->OnReflectPresetOnGUI();
    EXPECT_EQ(p->presets->entries.size(), 3u) << "the list ends at the first program without a name";

    module()->enable(false);
    p->OnReflectPresetOnGUI();
    EXPECT_FALSE(p->buttonGUI->IsEnabled()) << "switched off";
    module()->enable(true);

    // The input knob sends 202; the output level stays.
    p->m_iLastParamId = -1;
    p->knobInput->setValue(-6.0f);
    wxScrollEvent moved(wxEVT_SCROLL_THUMBTRACK, p->knobInput->GetId());
    p->GetEventHandler()->ProcessEvent(moved);
    EXPECT_FLOAT_EQ(float(module()->preset.inputDb), -6.0f);
    EXPECT_FLOAT_EQ(float(module()->preset.outputDb), 0.0f);
    EXPECT_EQ(p->m_iLastParamId, 202);
}

// A plug-in without an editor gets one slider per parameter; moving one sets
// the plug-in's parameter and shows its new display text.
TEST_F(VstHostGui, SliderPanelForAPlugInWithoutEditor) {
    open({"vsthost"}, 4);
    FakePlug plug(0x51, 3);
    plug.plugInto(module()->m_VSThost, "Three Knobs");
    host()->paramToCore(255, false, false);
    qwxVSTEditorProxy* proxy = module()->m_VSThost.editorProxy;
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->GetTitle(), "Three Knobs");
    ASSERT_EQ(proxy->paramSliders.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(proxy->paramSliders[i].index, int(i));
        EXPECT_EQ(proxy->paramSliders[i].control->GetSize(), wxSize(256, 16));
        EXPECT_EQ(proxy->paramSliders[i].label, "dB");
        EXPECT_EQ(proxy->paramSliders[i].display, "25%");
    }
    EXPECT_LT(proxy->paramSliders[0].control->GetPosition().y, proxy->paramSliders[1].control->GetPosition().y);
    vst_param_map& second = proxy->paramSliders[1];
    second.control->setValue(0.75f);
    wxScrollEvent drag(wxEVT_SCROLL_THUMBTRACK, second.controlId);
    drag.SetEventObject(second.control);
    proxy->GetEventHandler()->ProcessEvent(drag);
    ASSERT_EQ(plug.setParams.size(), 1u);
    EXPECT_EQ(plug.setParams[0].first, 1);
    EXPECT_FLOAT_EQ(plug.setParams[0].second, 0.75f);
    EXPECT_EQ(proxy->paramSliders[1].display, "75%");
    EXPECT_EQ(proxy->paramSliders[1].control->m_sValuePrintf, "75%%");
    windowShot(proxy, "vsthost_sliders");
    for (const std::string& fault : vlxtest::layoutFaults(proxy)) ADD_FAILURE() << "sliders: " << fault;

    // The close box, then the button again: a new window.
    proxy->Close();
    EXPECT_EQ(module()->m_VSThost.editorProxy, nullptr);
    flush();
    host()->paramToCore(255, false, false);
    EXPECT_NE(module()->m_VSThost.editorProxy, nullptr);
    host()->paramToCore(255, false, false);
    EXPECT_EQ(module()->m_VSThost.editorProxy, nullptr);
    flush();
}

// A plug-in with an editor opens it into the window's X11 client area, sized
// from its rectangle first; closing sends effEditClose before anything else.
TEST_F(VstHostGui, EditorIsEmbeddedInAnX11Window) {
    open({"vsthost"}, 4);
    FakePlug plug(0x52);
    plug.effect.flags |= effFlagsHasEditor;
    plug.plugInto(module()->m_VSThost, "Own Editor");
    host()->paramToCore(255, false, false);
    qwxVSTEditorProxy* proxy = module()->m_VSThost.editorProxy;
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->GetClientSize(), wxSize(400, 300));
    ASSERT_NE(plug.editorParent, 0u);
    EXPECT_EQ(plug.editorParent, proxy->embeddedWindow());
    // The id names a live X window that a plug-in can make its child window in.
    EXPECT_TRUE(x11WindowExists(plug.editorParent));
    const unsigned long child = x11MakeChild(plug.editorParent, 400, 300);
    EXPECT_NE(child, 0u);
    flush();
    windowShot(proxy, "vsthost_editor");
    x11DestroyWindow(child);
    // Idle calls reach the editor every 100 ms.
    ASSERT_NE(proxy->idleTimer, nullptr);
    EXPECT_TRUE(proxy->idleTimer->IsRunning());
    EXPECT_EQ(proxy->idleTimer->GetInterval(), 100);
    const int idles = plug.count(effEditIdle);
    wxTimerEvent tick(*proxy->idleTimer);
    proxy->GetEventHandler()->ProcessEvent(tick);
    EXPECT_EQ(plug.count(effEditIdle), idles + 1);

    plug.opcodes.clear();
    module()->m_VSThost.closeGUI();
    EXPECT_EQ(plug.count(effEditClose), 1);
    flush();
    // The rectangle missing: the default size, and the editor still opens.
    plug.giveRect = false;
    plug.editorParent = 0;
    host()->paramToCore(255, false, false);
    EXPECT_NE(plug.editorParent, 0u);
    EXPECT_TRUE(vlxtest::logged("Unknown size of VST editor"));
    module()->m_VSThost.closeGUI();
    flush();
}

// A real plug-in's own editor in the window.
TEST_F(VstHostGui, RealPlugInEditor) {
    const char* const path = "/usr/lib/vst/lsp-plugins/comp-delay-mono.so";
    if (access(path, R_OK) != 0) GTEST_SKIP() << path << " is not installed";
    open({"vsthost"}, 4);
    qwxVSThost& h = module()->m_VSThost;
    ASSERT_TRUE(h.loadPlugin(wxString(path)));
    ASSERT_TRUE(h.getEffect()->flags & effFlagsHasEditor);
    host()->paramToCore(255, false, false);
    ASSERT_NE(h.editorProxy, nullptr);
    EXPECT_NE(h.editorProxy->embeddedWindow(), 0u);
    for (int i = 0; i < 10; ++i) {
        wxMilliSleep(50);
        flush();
    }
    EXPECT_GT(h.editorProxy->GetClientSize().x, 100);
    windowShot(h.editorProxy, "vsthost_lsp_editor");
    h.unloadPlugin();
    EXPECT_EQ(h.editorProxy, nullptr);
    flush();
}

// The manager dialog over its files, driven as the toolkit would.
TEST_F(VstHostGui, ManagerDialogFlows) {
    bool refresh = false;
    VSTpluginsgui d(frame, &refresh);
    // Built: the folders and the stored list show at once, without an activation.
    ASSERT_EQ(d.listPaths->GetCount(), 1u);
    EXPECT_EQ(d.listPaths->GetString(0), "/usr/lib/vst");
    EXPECT_EQ(d.listPlugins->GetCount(), 0u);
    EXPECT_EQ(d.labelCount->GetLabel(), "Number of items in list: 0");

    // A few of our own test plug-ins as the one search path.
    vlxtest::TempDir plugs(false);
    for (const char* name : {"gain", "recorder", "noname", "effectonly", "mixer", "splitter"})
        ASSERT_EQ(symlink((std::string(VLX_VSTPLUG_DIR) + "/" + name + ".so").c_str(),
                          plugs.file(std::string(name) + ".so").c_str()),
                  0);
    d.searchPaths.Clear();
    d.searchPaths.Add(wxString::FromUTF8(plugs.path().c_str()));
    d.fillPaths();
    EXPECT_EQ(d.listPaths->GetString(0), wxString::FromUTF8(plugs.path().c_str()));
    wxCommandEvent click;
    d.OnSQuickRescanClick(click);
    EXPECT_TRUE(wxFileExists(VSTpluginsguiBase::pluginsFileName()));
    const unsigned all = d.listPlugins->GetCount();
    ASSERT_GT(all, 3u);
    for (unsigned i = 0; i < all; ++i) EXPECT_FALSE(d.listPlugins->GetString(i).StartsWith("CRASHED - "));
    windowShot(&d, "vsthost_manager");
    for (const std::string& fault : vlxtest::layoutFaults(&d)) ADD_FAILURE() << "manager: " << fault;

    d.textSearch->SetValue("gAIn");
    flush();
    ASSERT_GE(d.listPlugins->GetCount(), 1u);
    for (unsigned i = 0; i < d.listPlugins->GetCount(); ++i)
        EXPECT_TRUE(d.listPlugins->GetString(i).Upper().Contains("GAIN"));
    EXPECT_EQ(d.labelCount->GetLabel(), wxString::Format("Number of items in list: %u", d.listPlugins->GetCount()));
    d.OnButtonClick(click);
    flush();
    EXPECT_EQ(d.listPlugins->GetCount(), all);

    // A disabled crashed entry shows both marks; one that loads nothing is hidden.
    VST_METAINFO crashed;
    crashed.name = "Broken";
    crashed.id = -1;
    crashed.enabled = false;
    VST_METAINFO none;
    none.name = "Nothing";
    none.id = -2;
    d.plugins.push_back(crashed);
    d.plugins.push_back(none);
    d.fillPluginsListBox();
    EXPECT_EQ(d.listPlugins->GetCount(), all + 1);
    EXPECT_EQ(d.listPlugins->GetString(all), "DISABLED - CRASHED - Broken");

    // A disabled entry asks first; No empties the choice and the selection.
    answer(wxID_NO);
    d.listPlugins->SetSelection(int(all));
    d.OnSPluginsboxSelected(click);
    EXPECT_TRUE(hasMessage("is marked as disabled"));
    EXPECT_TRUE(d.chosenPlugin.path.empty());
    EXPECT_EQ(d.listPlugins->GetSelection(), wxNOT_FOUND);

    // "Delete!": No keeps the list, Yes forgets it and its file.
    d.OnDeleteClick(click);
    EXPECT_EQ(d.listPlugins->GetCount(), all + 1);
    answer(wxID_YES);
    d.OnDeleteClick(click);
    EXPECT_EQ(d.listPlugins->GetCount(), 0u);
    EXPECT_FALSE(wxFileExists(VSTpluginsguiBase::pluginsFileName()));

    // Deleting with no row selected does nothing; the check box writes the setting.
    d.OnSDeleteClick(click);
    EXPECT_EQ(d.searchPaths.GetCount(), 1u);
    d.checkAlways->SetValue(true);
    d.OnSAlwaysQuickscanClick(click);
    EXPECT_TRUE(refresh);

    // Close, and Escape through it, save the paths and end the dialog.
    auto* close = dynamic_cast<wxButton*>(d.FindWindow(wxID_CANCEL));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->GetLabel(), "Close");
    wxRemoveFile(VSTpluginsguiBase::pathsFileName());
    d.Show();
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    d.GetEventHandler()->ProcessEvent(escape);
    EXPECT_FALSE(d.IsShown());
    EXPECT_TRUE(wxFileExists(VSTpluginsguiBase::pathsFileName()));
}

// Opened while a program loads, with the setting on: the folders show before
// the window is up, the refresh runs once it is, and what it finds is kept.
TEST_F(VstHostGui, ManagerOpenedOnItsOwnRefreshesAndKeepsWhatItFinds) {
    vlxtest::TempDir plugs(false);
    ASSERT_EQ(symlink(VLX_VSTPLUG_DIR "/gain.so", plugs.file("gain.so").c_str()), 0);
    {
        VSTpluginsguiBase paths;
        paths.searchPaths.Add(wxString::FromUTF8(plugs.path().c_str()));
        ASSERT_TRUE(paths.savePaths());
    }
    bool refresh = true;
    VSTpluginsgui d(frame, &refresh);
    ASSERT_EQ(d.listPaths->GetCount(), 1u);
    EXPECT_EQ(d.listPaths->GetString(0), wxString::FromUTF8(plugs.path().c_str()));
    EXPECT_FALSE(d.buttonRefresh->IsEnabled()) << "the start-up refresh is pending";
    int waited = 0;
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (d.listPlugins->GetCount() == 0 && ++waited < 200) return;
        poll.Stop();
        wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
        d.GetEventHandler()->ProcessEvent(click);
    });
    poll.Start(50);
    EXPECT_EQ(d.ShowModal(), wxID_CANCEL);
    ASSERT_EQ(d.listPlugins->GetCount(), 1u);
    EXPECT_EQ(d.listPlugins->GetString(0), "Test Gain");
    EXPECT_TRUE(d.buttonRefresh->IsEnabled());
    EXPECT_EQ(d.labelCount->GetLabel(), "Number of items in list: 1");
    VSTpluginsguiBase again;
    again.loadPluginListFromDisk();
    ASSERT_EQ(again.plugins.size(), 1u);
    EXPECT_EQ(again.plugins[0].name, "Test Gain");
}

// Choosing a plug-in in the manager ends it and loads the plug-in; the record
// then names the new plug-in. Levels the record kept while its own plug-in was
// missing (the panel shows them, the module ran unity) act on it at once.
TEST_F(VstHostGui, LoadButtonChoosesAndLoads) {
    open({"vsthost"}, 4);
    // One plug-in in its own folder: the scan is quick.
    vlxtest::TempDir plugs(false);
    ASSERT_EQ(symlink(VLX_VSTPLUG_DIR "/gain.so", plugs.file("gain.so").c_str()), 0);
    VSTpluginsguiBase list;
    list.searchPaths.Add(wxString::FromUTF8(plugs.path().c_str()));
    list.savePaths();
    list.scanForPlugins();
    list.savePluginListToDisk();
    PRESET_VSTHOST kept;
    kept.storedPluginId = 0x4c6f7374;
    std::strcpy(kept.storedPluginName, "Not Here");
    kept.inputDb = 6.0f;
    kept.outputDb = -6.0f;
    module()->unprepare();
    module()->OnSetPreset(reinterpret_cast<char*>(&kept), int(sizeof kept));
    module()->prepare();
    ASSERT_FALSE(module()->m_VSThost.isPluginLoaded());
    EXPECT_EQ(module()->inputGain, 1.0f);
    EXPECT_EQ(module()->outputGain, 1.0f);
    host()->OnReflectPresetOnGUI();
    EXPECT_EQ(host()->knobInput->getValue(), 6.0f);
    EXPECT_EQ(host()->knobOutput->getValue(), -6.0f);
    wxTheApp->CallAfter([] {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* d = dynamic_cast<VSTpluginsgui*>(w);
            if (!d) continue;
            d->loadPluginListFromDisk();
            d->fillPluginsListBox();
            for (unsigned i = 0; i < d->listPlugins->GetCount(); ++i)
                if (d->listPlugins->GetString(i) == "Test Gain") {
                    d->listPlugins->SetSelection(int(i));
                    wxCommandEvent e;
                    d->OnSPluginsboxSelected(e);
                    return;
                }
            d->EndModal(wxID_CANCEL);
        }
    });
    wxCommandEvent click;
    host()->OnButtonLoad(click);
    ASSERT_TRUE(module()->m_VSThost.isPluginLoaded());
    EXPECT_EQ(host()->productName->getLabel(), "Test Gain");
    EXPECT_EQ(int32_t(module()->preset.storedPluginId), module()->m_VSThost.getVSTIdOfLoadedPlugin());
    EXPECT_STREQ(module()->preset.storedPluginName, "Test Gain");
    EXPECT_EQ(module()->inputGain, qwxDbToGain(6.0f));
    EXPECT_EQ(module()->outputGain, qwxDbToGain(-6.0f));
    EXPECT_EQ(host()->knobInput->getValue(), 6.0f);
    module()->m_VSThost.unloadPlugin();
}

// Loading by id with an empty list and a window to show: the message, then the
// manager, then the id looked up in what the manager found, without a second box.
TEST_F(VstHostGui, LoadByIdWithAnEmptyListOpensTheManager) {
    open({"vsthost"}, 4);
    bool opened = false;
    wxTheApp->CallAfter([&opened] {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<VSTpluginsgui*>(w)) {
                opened = true;
                d->EndModal(wxID_CANCEL);
            }
    });
    shownMessages().clear();
    EXPECT_FALSE(module()->m_VSThost.loadPlugin(0x5151, "Lost Plug", host()));
    EXPECT_TRUE(hasMessage("The VST plug-in Lost Plug could not be found on this system."));
    EXPECT_TRUE(opened);
    EXPECT_FALSE(hasMessage("Could not find VST plug-in Lost Plug"));
    EXPECT_EQ(shownMessages().size(), 1u);
    // Once per start: the next preparation asking for it says nothing and opens nothing.
    shownMessages().clear();
    opened = false;
    wxTheApp->CallAfter([&opened] {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<VSTpluginsgui*>(w)) {
                opened = true;
                d->EndModal(wxID_CANCEL);
            }
    });
    EXPECT_FALSE(module()->m_VSThost.loadPlugin(0x5151, "Lost Plug", host()));
    EXPECT_TRUE(shownMessages().empty());
    wxTheApp->ProcessPendingEvents();
    EXPECT_FALSE(opened);
    shownMessages().clear();
    EXPECT_FALSE(module()->m_VSThost.loadPlugin(0, "Zero", host()));
    EXPECT_TRUE(shownMessages().empty());
}

// Saving a state too large for the record from another thread opens no window
// there: the message reaches the GUI thread later.
TEST_F(VstHostGui, OversizedSaveOffTheGuiThreadOpensNoWindowThere) {
    open({"vsthost"}, 4);
    FakePlug plug;
    std::mt19937 gen(3);
    plug.chunk.resize(12000);
    for (auto& b : plug.chunk) b = static_cast<unsigned char>(gen());
    plug.plugInto(module()->m_VSThost, "Big State");
    shownMessages().clear();
    const size_t windows = wxTopLevelWindows.GetCount();
    size_t windowsDuring = 0;
    std::thread saver([&] {
        std::unique_ptr<char[]> saved(module()->OnGetPreset());
        windowsDuring = wxTopLevelWindows.GetCount();
    });
    saver.join();
    EXPECT_EQ(windowsDuring, windows);
    EXPECT_TRUE(shownMessages().empty());
    EXPECT_EQ(int32_t(module()->preset.dataSize), 0);
    flush();
    EXPECT_TRUE(hasMessage("requires a program storage larger than Vorlance"));
}
