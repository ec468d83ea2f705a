// The cabinet, speaker and microphone pages of the speaker-model module: modal
// pages bound to the records of the module's preset (setupTweakableItem). Each
// page edits its own copies (its controls); its Done or Apply button (and for the
// speaker and microphone pages the close box) writes them back in one step inside
// the module's GUI section (tweakPage::LiveSection on the module given with
// setLiveModule), so a host reading the preset never sees a torn record. The
// opener then unprepares and prepares the module, which takes the records up.
#pragma once

#include <wx/choice.h>

#include "qwxModeling/cabinetBox.h"
#include "qwxModeling/miking.h"
#include "qwxModeling/speaker_model.h"
#include "qwxModeling/tweakPages.h"

class qwxSlider;
int tweakRunModal(wxDialog* dialog);

// Shows a page bound by `bind` modally over `parent`, as the speaker panel's
// buttons open them (window id 10014, 400 x 300 before fitting).
template <typename Page, typename Bind>
void cabinetRunPage(wxWindow* parent, const wxString& title, Bind bind) {
    Page page(parent, 10014, title, wxDefaultPosition, wxSize(400, 300), tweakPageStyle);
    bind(page);
    tweakRunModal(&page);
}

class TweakModuleCabinetBox : public tweakPage {
public:
    // Slider ranges in inches; every one of them lies inside the sizes the cabinet
    // stage accepts (CABINETBOX_MIN_SIZE .. CABINETBOX_MAX_SIZE).
    static constexpr float kMinSide = 8, kMaxSide = 40, kMinDepth = 4, kMaxDepth = 20;

    TweakModuleCabinetBox() { Init(); }
    TweakModuleCabinetBox(wxWindow* parent, wxWindowID id, const wxString& caption,
                          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                          long style = tweakPageStyle);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(400, 300), long style = tweakPageStyle);
    void CreateControls() override;

    // Height, width and depth are shown and edited; nothing else of the record.
    void setStruct(CABINETBOX_SET* set);
    void OnSDoneClick(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnSliderScroll(wxScrollEvent&) {}

    CABINETBOX_SET* cabinet = nullptr;
    float32le depthInches, heightInches, widthInches;  // the page's copies
    qwxSlider* widthSlider = nullptr;
    qwxSlider* heightSlider = nullptr;
    qwxSlider* depthSlider = nullptr;

private:
    void Init();
    wxDECLARE_DYNAMIC_CLASS(TweakModuleCabinetBox);
    wxDECLARE_EVENT_TABLE();
};

class TweakModuleSpeakers : public tweakPage {
public:
    enum { kSpeakerTypes = 9 };
    // The type list's entries; the position is the speaker-model number.
    static const char* const speakerTypeNames[kSpeakerTypes];

    TweakModuleSpeakers() { Init(); }
    TweakModuleSpeakers(wxWindow* parent, wxWindowID id, const wxString& caption,
                        const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                        long style = tweakPageStyle);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(400, 300), long style = tweakPageStyle);
    void CreateControls() override;

    // The speaker count (1, 2 or 4) and the speaker-model number (0 "None", 1 to 8).
    void setStruct(CABINETBOX_SET* set, SPEAKER_MODEL_SET* speaker);
    bool assimilateStruct();
    void OnSDoneClick(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

    CABINETBOX_SET* cabinet = nullptr;
    SPEAKER_MODEL_SET* model = nullptr;
    wxChoice* typeChoice = nullptr;
    wxChoice* countChoice = nullptr;

private:
    void Init();
    wxDECLARE_DYNAMIC_CLASS(TweakModuleSpeakers);
    wxDECLARE_EVENT_TABLE();
};

class TweakModuleMiking : public tweakPage {
public:
    TweakModuleMiking() { Init(); }
    TweakModuleMiking(wxWindow* parent, wxWindowID id, const wxString& caption,
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                      long style = tweakPageStyle);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(400, 300), long style = tweakPageStyle);
    void CreateControls() override;

    // Model (or "None"), distance, cone offset and angle.
    void setStruct(MIKING_SET* set);
    bool assimilateStruct();
    void OnSDoneClick(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

    MIKING_SET* mic = nullptr;
    wxChoice* modelChoice = nullptr;
    qwxSlider* distanceSlider = nullptr;
    qwxSlider* coneSlider = nullptr;
    qwxSlider* angleSlider = nullptr;

private:
    void Init();
    wxDECLARE_DYNAMIC_CLASS(TweakModuleMiking);
    wxDECLARE_EVENT_TABLE();
};
