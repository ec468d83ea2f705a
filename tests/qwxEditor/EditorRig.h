// The product engine with two panel-owning test module kinds, a small editor
// built like the product's, and a resource folder with generated skin pictures
// and a small layout file.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "Vorlance_lib/VlxNative_regular.h"
#include "qwxAudioPlugin/qwxFormatWrapper.h"
#include "qwxAudioPlugin/qwxcModuleCore.h"
#include "qwxBitmap/qwxBitmap.h"
#include "qwxEditor/qwxGenericGUI.h"
#include "qwxEditor/qwxModulePanel.h"
#include "tests/support/ChainAccess.h"
#include "tests/support/TestSupport.h"

namespace edtest {

enum { kRecordSize = 1552 };

// A module with a panel of its own: a 1552-byte record whose first int is the
// gain, set by parameter 1.
template <typename T, int k>
class TstModule : public qwxcModuleCore<T, k> {
public:
    TstModule(qwxcGenericNative<T, k>* e, const char* moduleName, int moduleCategory, int unitHeight)
        : qwxcModuleCore<T, k>(e), name(moduleName), category(moduleCategory), height(unitHeight) {
        std::memset(record, 0, sizeof record);
    }
    const char* getName() override { return name; }
    int getCategory() override { return category; }
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
    int OnSetPreset(char* data, int size) override {
        if (size != kRecordSize) return 0;
        std::memcpy(record, data, kRecordSize);
        return 1;
    }
    int OnGetPresetSize() override { return kRecordSize; }
    char* OnGetPreset() override {
        char* copy = new char[kRecordSize];
        std::memcpy(copy, record, kRecordSize);
        return copy;
    }
    int OnParamToCore(int id, float f, int i, bool b) override {
        if (id != 1) return 0;
        (void)i, (void)b;
        int v = int(f);
        std::memcpy(record, &v, 4);
        return 1;
    }
    int OnParamFromCore(int id, float& f, int& i, bool& b) override {
        if (id != 1) return 0;
        int v;
        std::memcpy(&v, record, 4);
        f = float(v), i = v, b = v != 0;
        return 1;
    }
    using qwxcModuleCore<T, k>::OnParamToCore;
    using qwxcModuleCore<T, k>::OnParamFromCore;

    const char* name;
    int category;
    int height;  // face height in pixels
    char record[kRecordSize];
};

// The engine: product registry plus "tst_amp" (amps, 128 pixels high) and
// "tst_cab" (speakers, 64 pixels); it builds the test editor.
class Engine : public vlxtest::ChainAccess<VlxNative_regular<float, 0>> {
public:
    explicit Engine(qwxFormatWrapper* w) : vlxtest::ChainAccess<VlxNative_regular<float, 0>>(w) {}
    void LoadModuleCoreList() override;
    wxWindow* OnCreateGUI(wxWindow* parent) override;
    void setUnits(int units) { this->currentUnitHeight = units; }
    qwxGenericGUI* gui() { return dynamic_cast<qwxGenericGUI*>(this->m_pGUI); }
};

class Wrapper : public qwxFormatWrapper {
public:
    void OnSendAutomationToHost(int, float, float, float) override { ++automations; }
    void OnSendAutomationToHost(int, int, int, int) override { ++automations; }
    void OnSendAutomationToHost(int, bool) override { ++automations; }
    const char* OnGetFormatType() override { return "VST"; }
    void OnSendAutomationToHostBegin(int) override {}
    void OnSendAutomationToHostEnd(int) override {}
    int automations = 0;
};

// Writes the skin into root and loads its layout file.
void writeSkin(const std::string& root);
void unloadSkin(const std::string& root);
// Runs queued events, idle handlers and delayed deletions.
void flush();
// Saves a bitmap as a PNG in the build tree, for looking at.
void saveShot(qwxBitmap& picture, const std::string& name);
// Texts of the system's message boxes shown since the last clear (they answer OK).
std::vector<std::string>& shownMessages();

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Builds the editor in the frame for a chain of these module ids.
    void open(const std::vector<const char*>& chain, int units = 8);
    void close();
    qwxGenericGUI* gui() { return engine->gui(); }
    qwxModulePanel* panel(int i) { return engine->getModuleGUI(i, gui()); }
    // The rack as the screen shows it.
    void shot(const std::string& name);

    vlxtest::TempDir dir{true};
    Wrapper wrapper;
    Engine* engine = nullptr;
    wxFrame* frame = nullptr;
};

}  // namespace edtest
