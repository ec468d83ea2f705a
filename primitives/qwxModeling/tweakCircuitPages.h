// The record pages of the board's circuit parts: power supply, tone stack and
// output transformer. Each edits its record in place; the module hears the change
// when the board prepares it again after the page has closed.
#pragma once

#include <wx/choice.h>
#include <wx/stattext.h>

#include "circuits/qwxcPowerSupply.h"
#include "circuits/qwxcTonestack.h"
#include "circuits/qwxcTransformer.h"
#include "qwxModeling/tweakPages.h"

class qwxSlider;

// RECTIFIER_SET keeps two switches the page never shows: offset 4 "start
// charged" (every template writes 0) and offset 20 the "influence switch"
// (`enabled`), which the page forces on so that its "Influence" slider counts.
class TweakModulePowerSupply : public tweakPage {
public:
    TweakModulePowerSupply() { Init(); }
    TweakModulePowerSupply(wxWindow* parent, wxWindowID id, const wxString& caption,
                           const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                           long style = tweakPageStyle);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(400, 300), long style = tweakPageStyle);
    void CreateControls() override;

    void setStruct(RECTIFIER_SET* record);

    RECTIFIER_SET* set = nullptr;
    wxChoice* templateChoice = nullptr;
    qwxSlider* drainSlider = nullptr;
    qwxSlider* chargeSlider = nullptr;
    qwxSlider* capacitorSlider = nullptr;
    qwxSlider* influenceSlider = nullptr;

    void OnChoiceTemplateSelected(wxCommandEvent& event);
    void OnQwxslider1Scroll(wxScrollEvent& event);
    void OnQwxsliderScroll(wxScrollEvent& event);
    void OnQwxslider2Scroll(wxScrollEvent& event);
    void OnQwxslider3Scroll(wxScrollEvent& event);
    void OnSDoneClick(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

private:
    void Init();

    wxDECLARE_DYNAMIC_CLASS(TweakModulePowerSupply);
    wxDECLARE_EVENT_TABLE();
};

class TweakModuleTonestack : public tweakPage {
public:
    TweakModuleTonestack() { Init(); }
    TweakModuleTonestack(wxWindow* parent, wxWindowID id, const wxString& caption,
                         const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                         long style = tweakPageStyle);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(400, 300), long style = tweakPageStyle);
    void CreateControls() override;

    void setStruct(TONESTACK_SET* record);
    // Writes the chosen model into the record; without a choice the record keeps its own.
    bool assimilateStruct();

    TONESTACK_SET* set = nullptr;
    wxStaticText* label = nullptr;
    wxChoice* modelChoice = nullptr;

    void OnSDoneClick(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

private:
    void Init();

    wxDECLARE_DYNAMIC_CLASS(TweakModuleTonestack);
    wxDECLARE_EVENT_TABLE();
};

class TweakModuleTransformer : public tweakPage {
public:
    TweakModuleTransformer() { Init(); }
    TweakModuleTransformer(wxWindow* parent, wxWindowID id, const wxString& caption,
                           const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                           long style = tweakPageStyle);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(400, 300), long style = tweakPageStyle);
    void CreateControls() override;

    void setStruct(TRANSFORMER_SET* record);
    void sayMatching();
    // The word for a matching coefficient.
    static const char* matchingWord(float v);

    TRANSFORMER_SET* set = nullptr;
    qwxSlider* matchingSlider = nullptr;
    qwxSlider* primarySlider = nullptr;
    qwxSlider* secondarySlider = nullptr;
    qwxSlider* directSlider = nullptr;
    qwxSlider* leakageSlider = nullptr;

    void OnQwxslider3Scroll(wxScrollEvent& event);
    void OnQwxsliderScroll(wxScrollEvent& event);
    void OnQwxslider1Scroll(wxScrollEvent& event);
    void OnQwxslider2Scroll(wxScrollEvent& event);
    void OnQwxslider4Scroll(wxScrollEvent& event);
    void OnSDoneClick(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

private:
    void Init();

    wxDECLARE_DYNAMIC_CLASS(TweakModuleTransformer);
    wxDECLARE_EVENT_TABLE();
};
