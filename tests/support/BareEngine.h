// The generic engine with neutral answers for what only the product layers give
// (editor, about box, tags, registry), so tests and benchmarks can own modules.
#pragma once

#include "qwxAudioPlugin/qwxcGenericNative.h"

namespace vlxtest {

template <typename T, int k>
class BareEngine : public qwxcGenericNative<T, k> {
public:
    BareEngine() : qwxcGenericNative<T, k>(nullptr) {}

    wxSize getGUISize() override { return wxSize(750, 128); }
    wxString getAboutCopyrights() override { return wxString(); }
    wxString getAboutCredits() override { return wxString(); }
    wxString getHelpFile() override { return wxString(); }
    void OnOpenAbout(wxWindow*) override {}
    wxString OnGetProgramFileSuffix() override { return "Vlxprogram"; }
    wxWindow* OnCreateGUI(wxWindow*) override { return nullptr; }
    void OnDestroyGUI() override {}
    void OnRefreshGUI() override {}
    const char* getEditionFileformatTag() override { return "VL2a"; }
    bool isAcceptableEditionFileformatTag(char*) override { return false; }
    void LoadModuleCoreCategories() override {}
    void LoadModuleCoreList() override {}
};

}  // namespace vlxtest
