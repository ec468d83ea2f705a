// The product layer of the engine: editor, tweak dialog, about box, help
// document, the hooks that refresh the editor after bank and program changes,
// and the editor's window size.
#pragma once

#include <wx/arrstr.h>

#include "qwxAudioPlugin/qwxcGenericNative.h"

template <typename T, int k>
class VlxNative : public qwxcGenericNative<T, k> {
public:
    explicit VlxNative(qwxFormatWrapper* wrapper);

    wxSize getGUISize() override;
    bool hasModuleTweakAbility() override;
    bool openModuleTweak(qwxModulePanel* panel) override;
    wxString getAboutCopyrights() override;
    wxString getAboutCredits() override;
    wxString getHelpFile() override;
    void OnOpenAbout(wxWindow* parent) override;
    int OnGetMaximumChannels() override;
    ~VlxNative() override;
    wxWindow* OnCreateGUI(wxWindow* parent) override;
    void OnDestroyGUI() override;
    void OnRefreshGUI() override;
    void OnLoadBank() override;
    void OnLoadProgram() override;
    bool OnHasSubModules() override;
    void LoadModuleCoreCategories() override;
    void LoadModuleCoreList() override;

    // Left to the concrete engine.
    wxString OnGetProgramFileSuffix() override = 0;
    const char* OnGetEffectName() override = 0;
    void OnPostCtor() override = 0;
    const char* getEditionFileformatTag() override = 0;
    bool isAcceptableEditionFileformatTag(char* tag) override = 0;

    // Fills the parameter catalogue and the automatable parameter list.
    void resetParamTypeInfo();

    // The lines the about box shows, in order.
    wxArrayString getAboutLines();

    bool isTweakDialogOpen() const { return this->tweakDialogOpen; }
};

// The build date as the about box writes it, "yy.mm.dd"; empty when unreadable.
wxString vlxBuildDate(const char* compilerDate);
// The toolkit this program runs with, as the linked library reports it ("wxWidgets 3.2.2 (GTK 3.24)").
wxString vlxToolkitVersion();
