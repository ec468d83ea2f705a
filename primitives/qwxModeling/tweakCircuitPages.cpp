/*
 * Builds three settings dialogs that edit a caller's record in place: power supply, tone stack and
 * transformer. Init nulls the control pointers, CreateControls fills them, and setStruct then ties
 * them to a record, so the controls have to exist before setStruct is called. The power supply and
 * transformer pages hand their sliders the addresses of the record's fields, so a change lands
 * there at once and the closing button has nothing left to save. The tone stack page writes its
 * choice back through assimilateStruct, when it is left. No page copies or frees the record, which
 * must outlive its use here.
 */
#include "qwxModeling/tweakCircuitPages.h"

#include <cmath>
#include <cstdint>

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include "circuits/qwxTonestackModels.h"
#include "qwxControl/qwxSlider.h"
#include "qwxCrackers.h"

// ---------------------------------------------------------------- power supply

enum {
    // These IDs need to differ only within one page: each event table belongs to its own dialog
    // class, and the pages below use several of the same numbers again.
    ID_PS_TEMPLATE = 10119,
    ID_PS_DRAIN = 10000,
    ID_PS_CHARGE = 10001,
    ID_PS_CAPACITOR = 10002,
    ID_PS_INFLUENCE = 10003,
    ID_PS_APPLY = 10027
};

// Lets wxWidgets create the page by class name through its default constructor; such a page has no
// window until Create is called.
wxIMPLEMENT_DYNAMIC_CLASS(TweakModulePowerSupply, wxDialog);

// The handlers' numbers do not follow the rows: drain goes to OnQwxslider1Scroll, charge to the
// one without a number. The ID is what ties a slider to its handler.
wxBEGIN_EVENT_TABLE(TweakModulePowerSupply, wxDialog)
    EVT_CLOSE(TweakModulePowerSupply::OnCloseWindow)
    EVT_CHOICE(ID_PS_TEMPLATE, TweakModulePowerSupply::OnChoiceTemplateSelected)
    EVT_COMMAND_SCROLL(ID_PS_DRAIN, TweakModulePowerSupply::OnQwxslider1Scroll)
    EVT_COMMAND_SCROLL(ID_PS_CHARGE, TweakModulePowerSupply::OnQwxsliderScroll)
    EVT_COMMAND_SCROLL(ID_PS_CAPACITOR, TweakModulePowerSupply::OnQwxslider2Scroll)
    EVT_COMMAND_SCROLL(ID_PS_INFLUENCE, TweakModulePowerSupply::OnQwxslider3Scroll)
    EVT_BUTTON(ID_PS_APPLY, TweakModulePowerSupply::OnSDoneClick)
wxEND_EVENT_TABLE()

TweakModulePowerSupply::TweakModulePowerSupply(wxWindow* parent, wxWindowID id, const wxString& caption,
                                               const wxPoint& pos, const wxSize& size, long style) {
    Init();
    Create(parent, id, caption, pos, size, style);
}

void TweakModulePowerSupply::Init() {
    templateChoice = nullptr;
    drainSlider = chargeSlider = capacitorSlider = influenceSlider = nullptr;
}

bool TweakModulePowerSupply::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                    const wxSize& size, long style) {
    // Init must run before the controls are made: called later, it would null the pointers that
    // CreateControls stored.
    Init();
    return createPage(parent, id, caption, pos, size, style);
}

// A row of a two-column grid: the label right-aligned, the control expanding.
static void gridRow(wxWindow* page, wxFlexGridSizer* grid, const wxString& label, wxWindow* control) {
    // The grid fills its two columns cell by cell, so the label has to be added before its
    // control, and each row must add exactly two items.
    grid->Add(new wxStaticText(page, wxID_STATIC, label), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->Add(control, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);
}

void TweakModulePowerSupply::CreateControls() {
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    wxFlexGridSizer* grid = new wxFlexGridSizer(2, 0, 0);
    top->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    templateChoice = new wxChoice(this, ID_PS_TEMPLATE);
    // The position in this list is the number kept in set->type, both when setStruct selects an
    // entry and when a choice is stored. Reordering the names would change what existing records
    // mean; entry 0 is also the one for which setStruct disables the sliders.
    for (const char* name : {"Ideal power supply", "Tube sagging", "Tube stiff", "Diode sagging", "Diode stiff",
                             "Transparent"})
        templateChoice->Append(wxGetTranslation(name));
    templateChoice->SetToolTip(_("Load a template for the settings below."));
    gridRow(this, grid, _("Template"), templateChoice);
    const wxSize size(175, 16);
    drainSlider = makeSlider(ID_PS_DRAIN, size, 1, 5, 1, "Time constant", 0.5f, 0.005f, "%.4f");
    drainSlider->setToolTip(_("This controls how much the amp is draining the powersupply\nof stored charge. (Think "
                              "of it as the \"size\" of the amp compared to the \"size\" of the powersupply.)\n"),
                            false);
    gridRow(this, grid, _("Drain"), drainSlider);
    chargeSlider = makeSlider(ID_PS_CHARGE, size, 1, 5, 1, "Time constant", 0.0008f, 0.00005f, "%.6f");
    chargeSlider->setToolTip(_("This controls of quickly the powersupply replenishes its charge.\nIt effectively "
                               "controls the \"speed\" response of the power supply."),
                             false);
    gridRow(this, grid, _("Charge speed"), chargeSlider);
    capacitorSlider = makeSlider(ID_PS_CAPACITOR, size, 1, 3, 1, "Capacitor size", 30, 1, "%.2f uF");
    capacitorSlider->setToolTip(_("Power supply filter tap capacitor. The larger the capacitors,\nthe more stable "
                                  "and slower the power is distributed to the preamp."),
                                false);
    gridRow(this, grid, _("Filter tap"), capacitorSlider);
    // Two spacers make one empty row. A single one would push the influence label into the right
    // column and its slider onto the next row.
    grid->Add(5, 10, 0, wxALL, 0);
    grid->Add(5, 10, 0, wxALL, 0);
    influenceSlider = makeSlider(ID_PS_INFLUENCE, size, 1, 2, 1, "Amount", 1, 0, "%.2f ");
    influenceSlider->setToolTip(_("This will define how much the system is affected by a voltage drop."), false);
    gridRow(this, grid, _("Influence"), influenceSlider);
    wxButton* apply = new wxButton(this, ID_PS_APPLY, _("Apply"));
    apply->SetDefault();
    // The blank text takes the left cell so that the button falls in the right column.
    grid->Add(new wxStaticText(this, wxID_STATIC, _(" ")), 0, wxALL, 5);
    grid->Add(apply, 0, wxALIGN_RIGHT | wxALL, 5);
}

// Completes the record where figures are missing, then binds the sliders straight to its fields.
// It runs again after each template choice, so every step has to work on a record it has already
// seen. A null record is stored, and the method returns before touching a control.
void TweakModulePowerSupply::setStruct(RECTIFIER_SET* record) {
    set = record;
    if (!set) return;
    if (sanitizeFloat(set->capacitor.raw()) < 1.0f) set->capacitor = 15.0f;
    const int type = set->type.getNative();
    // With six entries, types 0 to 5 are selected; a type of -1 or 6 shows no selection and stays
    // unchanged in the record. Its sliders are still enabled, since only type 0 counts as ideal.
    templateChoice->SetSelection(type >= 0 && type < int(templateChoice->GetCount()) ? type : wxNOT_FOUND);
    // The ideal supply never sags: its figures have no say.
    const bool sags = type != 0;
    // Enable is called with either value, not just to switch off: moving from the ideal supply to
    // another template has to free the sliders again.
    chargeSlider->Enable(sags);
    chargeSlider->setAutoVariable(&set->chargeSpeed);
    drainSlider->Enable(sags);
    drainSlider->setAutoVariable(&set->drainAmount);
    capacitorSlider->Enable(sags);
    capacitorSlider->setAutoVariable(&set->capacitor);
    // The influence switch on, with the amount the model assumes when it is off.
    if (set->enabled.stored() != boolxe::TRUE_VALUE) {
        // Setting the switch along with the amount keeps this from repeating: an influence of 0.8
        // with the switch off becomes 0.25 once, and while the switch stays on, later calls leave
        // the user's figure alone.
        set->enabled = true;
        set->influence = 0.25f;
    }
    influenceSlider->Enable(sags);
    influenceSlider->setAutoVariable(&set->influence);
}

// Stores the type, loads the template's figures into the same record, then runs setStruct on it.
// The type must be stored before setStruct, which decides from it whether the sliders are enabled.
void TweakModulePowerSupply::OnChoiceTemplateSelected(wxCommandEvent&) {
    if (!set) return;
    const int sel = templateChoice->GetSelection();
    if (sel == wxNOT_FOUND) return;
    set->type = int32_t(sel);
    qwxcPowerSupply<float, 0>::loadTemplate(sel, *set);
    // The loaded figures pass through the same completion as a fresh record, and the sliders are
    // bound anew.
    setStruct(set);
}

// Each slider writes its field itself.
void TweakModulePowerSupply::OnQwxslider1Scroll(wxScrollEvent&) {}
void TweakModulePowerSupply::OnQwxsliderScroll(wxScrollEvent&) {}
void TweakModulePowerSupply::OnQwxslider2Scroll(wxScrollEvent&) {}
void TweakModulePowerSupply::OnQwxslider3Scroll(wxScrollEvent&) {}

void TweakModulePowerSupply::OnSDoneClick(wxCommandEvent&) {
    // EndModal is valid only while ShowModal runs, hence the test. This page returns 1, where the
    // other two return 0.
    if (IsModal()) EndModal(1);
}

// Leaves closing to wxDialog's own handler. Slider changes are already in the record, so closing
// the window does not take them back.
void TweakModulePowerSupply::OnCloseWindow(wxCloseEvent& event) { event.Skip(); }

// ---------------------------------------------------------------- tone stack

enum { ID_TS_MODEL = 10086, ID_TS_DONE = 10027 };

wxIMPLEMENT_DYNAMIC_CLASS(TweakModuleTonestack, wxDialog);

wxBEGIN_EVENT_TABLE(TweakModuleTonestack, wxDialog)
    EVT_CLOSE(TweakModuleTonestack::OnCloseWindow)
    EVT_BUTTON(ID_TS_DONE, TweakModuleTonestack::OnSDoneClick)
wxEND_EVENT_TABLE()

TweakModuleTonestack::TweakModuleTonestack(wxWindow* parent, wxWindowID id, const wxString& caption,
                                           const wxPoint& pos, const wxSize& size, long style) {
    Init();
    Create(parent, id, caption, pos, size, style);
}

void TweakModuleTonestack::Init() {
    label = nullptr;
    modelChoice = nullptr;
}

bool TweakModuleTonestack::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                  const wxSize& size, long style) {
    Init();
    return createPage(parent, id, caption, pos, size, style);
}

void TweakModuleTonestack::CreateControls() {
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    wxFlexGridSizer* grid = new wxFlexGridSizer(2, 0, 0);
    top->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    label = new wxStaticText(this, wxID_STATIC, _("Tonestack"));
    grid->Add(label, 0, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The list stays empty here; setStruct fills it from the model table.
    modelChoice = new wxChoice(this, ID_TS_MODEL, wxDefaultPosition, wxSize(150, -1));
    modelChoice->SetToolTip(
        _("A \"tonestack\" is a set of tone controls, usually bass, mid and treble.\nMany amp manufacturers use a "
          "standard set of controls with the\nsame behaviour. Each set has a unique tone, and adds to the \noverall "
          "tone of the amp."));
    grid->Add(modelChoice, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    // Fills the cell below the label so that the button lands under the list.
    grid->Add(5, 5, 0, wxALL, 5);
    wxButton* done = new wxButton(this, ID_TS_DONE, _("Done"));
    done->SetDefault();
    grid->Add(done, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Escape leaves the page as "Done" does.
    SetEscapeId(ID_TS_DONE);
}

void TweakModuleTonestack::setStruct(TONESTACK_SET* record) {
    set = record;
    // Cleared before the null test, so a page without a record offers no models and a second call
    // does not list them twice.
    modelChoice->Clear();
    if (!set) return;
    const int current = set->model.getNative();
    for (int i = 0; i < getTonestackNumber(); ++i) {
        const TONESTACK_ID_NAME& m = g_tonestackModels[i];
        // The model's id travels as the entry's client data, because it need not equal the
        // position in the list. The pointer is only a number in disguise: nothing is allocated,
        // and it must never be dereferenced.
        modelChoice->Append(m.name, reinterpret_cast<void*>(static_cast<intptr_t>(m.id)));
        // After Clear, entry i of the list is entry i of the table, so i can be selected directly.
        // An id that is not in the table leaves nothing selected.
        if (m.id == current) modelChoice->SetSelection(i);
    }
}

// Turns the selected entry's client data back into a model id: an entry at position 2 carrying id
// 7 stores 7, not 2. With nothing selected the record keeps its model, so an unknown id survives a
// visit to the page, and the result is still true; false means there is no record.
bool TweakModuleTonestack::assimilateStruct() {
    if (!set) return false;
    const int sel = modelChoice->GetSelection();
    if (sel != wxNOT_FOUND)
        set->model = int32_t(reinterpret_cast<intptr_t>(modelChoice->GetClientData(unsigned(sel))));
    return true;
}

void TweakModuleTonestack::OnSDoneClick(wxCommandEvent&) {
    // The choice must be stored before the modal loop ends, as the caller may read the record once
    // ShowModal returns.
    assimilateStruct();
    if (IsModal()) EndModal(0);
}

// The close box keeps the choice and ends the page, as "Done" does.
void TweakModuleTonestack::OnCloseWindow(wxCloseEvent& event) {
    assimilateStruct();
    // A modal page is ended here and the event is not skipped, so wxDialog's own close handling
    // does not run as well. Otherwise that handler gets the event.
    if (IsModal()) EndModal(0);
    else event.Skip();
}

// ---------------------------------------------------------------- transformer

enum {
    ID_TR_SECONDARY = 10000,
    ID_TR_PRIMARY = 10001,
    ID_TR_DIRECT = 10002,
    ID_TR_MATCHING = 10003,
    ID_TR_LEAKAGE = 10004,
    ID_TR_DONE = 10027
};

wxIMPLEMENT_DYNAMIC_CLASS(TweakModuleTransformer, wxDialog);

// Of the five scroll handlers only the matching slider's does any work, because its readout
// contains a word that depends on the value.
wxBEGIN_EVENT_TABLE(TweakModuleTransformer, wxDialog)
    EVT_CLOSE(TweakModuleTransformer::OnCloseWindow)
    EVT_COMMAND_SCROLL(ID_TR_MATCHING, TweakModuleTransformer::OnQwxslider3Scroll)
    EVT_COMMAND_SCROLL(ID_TR_PRIMARY, TweakModuleTransformer::OnQwxsliderScroll)
    EVT_COMMAND_SCROLL(ID_TR_SECONDARY, TweakModuleTransformer::OnQwxslider1Scroll)
    EVT_COMMAND_SCROLL(ID_TR_DIRECT, TweakModuleTransformer::OnQwxslider2Scroll)
    EVT_COMMAND_SCROLL(ID_TR_LEAKAGE, TweakModuleTransformer::OnQwxslider4Scroll)
    EVT_BUTTON(ID_TR_DONE, TweakModuleTransformer::OnSDoneClick)
wxEND_EVENT_TABLE()

TweakModuleTransformer::TweakModuleTransformer(wxWindow* parent, wxWindowID id, const wxString& caption,
                                               const wxPoint& pos, const wxSize& size, long style) {
    Init();
    Create(parent, id, caption, pos, size, style);
}

void TweakModuleTransformer::Init() {
    matchingSlider = primarySlider = secondarySlider = directSlider = leakageSlider = nullptr;
}

bool TweakModuleTransformer::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                    const wxSize& size, long style) {
    Init();
    return createPage(parent, id, caption, pos, size, style);
}

void TweakModuleTransformer::CreateControls() {
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    wxFlexGridSizer* grid = new wxFlexGridSizer(2, 0, 0);
    top->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    const wxSize size(175, 16);
    matchingSlider = makeSlider(ID_TR_MATCHING, size, 1, -1, 1, "Matching", 1.0f, 0.01f, "%.2f");
    matchingSlider->setToolTip(_("Select a \"dimension\" to match this particular amp."), false);
    primarySlider = makeSlider(ID_TR_PRIMARY, size, 1, 3, 1, "Primary High Pass", 100, 5, "%.2f");
    primarySlider->setToolTip(_("The primary winding of the transformer will yield this high pass response."), false);
    secondarySlider = makeSlider(ID_TR_SECONDARY, size, 1, 3, 1, "Secondary Low Pass", 30000, 3000, "%.2f");
    secondarySlider->setToolTip(_("The Secondary winding of the transformer will yield this low pass response."),
                                false);
    directSlider = makeSlider(ID_TR_DIRECT, size, 1, 6, 1, "Direct Contribution", 0.25f, 0.001f, "%.3f");
    directSlider->setToolTip(_("The direct amount of magnetic flux, not going through the core."), false);
    leakageSlider = makeSlider(ID_TR_LEAKAGE, size, 1, 8, 1, "Flux leakage", 0.1f, 0.0001f, "%.5f");
    leakageSlider->setToolTip(_("A smaller leakage yields a fuller but more saturated sound."), false);
    // The order of this list is the order on the page. The spacer before each slider fills the
    // left column and keeps the sliders in the right one.
    for (qwxSlider* s : {matchingSlider, primarySlider, secondarySlider, directSlider, leakageSlider}) {
        grid->Add(5, 5, 0, wxALIGN_CENTER | wxALL, 5);
        grid->Add(s, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    }
    grid->Add(5, 5, 0, wxALL, 5);
    grid->Add(5, 5, 0, wxALL, 5);
    grid->Add(new wxStaticText(this, wxID_STATIC, _(" ")), 0, wxALIGN_CENTER | wxALL, 5);
    wxButton* done = new wxButton(this, ID_TR_DONE, _("Done"));
    done->SetDefault();
    grid->Add(done, 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
}

// Missing figures are completed first, in the record itself, because the sliders are then given
// the addresses of those fields. A null record is stored and the controls are left as they are.
void TweakModuleTransformer::setStruct(TRANSFORMER_SET* record) {
    set = record;
    if (!set) return;
    // Only an exact zero counts as unset; any other leakage, however small, is kept.
    if (set->fluxLeakage.raw() == 0.0f) set->fluxLeakage = 0.0003f;
    // Written as a negated "greater than" so that a NaN would take this branch too, which "<= 0"
    // would let through.
    if (!(sanitizeFloat(set->matching.raw()) > 0.0f)) {
        // An old record gives the core's saturation as an integer: the coefficient
        // of the same saturation. A negative integer has none; binding reads 0.5.
        const int n = set->type.getNative();
        // ln(n / 3) / 6 + 0.5: n = 3 gives 0.5, n = 60 about 1.0, and n = 1 about 0.32. Zero is
        // set apart because its logarithm is minus infinity. Every positive n gives a result above
        // zero, so the next call finds matching set and does not derive it again.
        set->matching = n != 0 ? float(std::log(double(n) / 3.0) / 6.0 + 0.5) : 0.5f;
    }
    primarySlider->setAutoVariable(&set->primaryHighPass);
    secondarySlider->setAutoVariable(&set->secondaryLowPass);
    directSlider->setAutoVariable(&set->directContribution);
    matchingSlider->setAutoVariable(&set->matching);
    leakageSlider->setAutoVariable(&set->fluxLeakage);
    // Has to follow the binding of the matching slider, since the word is chosen from that
    // slider's value.
    sayMatching();
    Refresh();
    Update();
}

// Each bound belongs to the word above it, so exactly 0.25 is "Crunch". The tests run upwards and
// the first that holds decides, so their order matters. A NaN fails them all and comes out as
// "Transparent".
const char* TweakModuleTransformer::matchingWord(float v) {
    // Single-precision values against double bounds, but for 0.25 (exact in both).
    if (v < 0.15) return "Dropout";
    if (v < 0.25f) return "Breakup";
    // 0.35 in single precision is slightly below the double 0.35, so it still reads "Crunch"; with
    // a float bound here it would become "Undermatched".
    if (v < 0.35) return "Crunch";
    if (v < 0.45) return "Undermatched";
    if (v < 0.55) return "Matched";
    if (v < 0.7) return "Overmatched";
    if (v < 0.85) return "Solid";
    return "Transparent";
}

void TweakModuleTransformer::sayMatching() {
    // The word becomes part of a printf format, as in "(Matched) %0.2f", with the number left to
    // be filled in. A word containing a percent sign would therefore break the format.
    matchingSlider->setValuePrintf(wxString("(") + matchingWord(matchingSlider->getValue()) + ") %0.2f");
    matchingSlider->refreshControl(true);
}

// The word has to be chosen again on every move: going from 0.54 to 0.56 turns "Matched" into
// "Overmatched".
void TweakModuleTransformer::OnQwxslider3Scroll(wxScrollEvent&) { sayMatching(); }
// Each slider writes its field itself.
void TweakModuleTransformer::OnQwxsliderScroll(wxScrollEvent&) {}
void TweakModuleTransformer::OnQwxslider1Scroll(wxScrollEvent&) {}
void TweakModuleTransformer::OnQwxslider2Scroll(wxScrollEvent&) {}
void TweakModuleTransformer::OnQwxslider4Scroll(wxScrollEvent&) {}

void TweakModuleTransformer::OnSDoneClick(wxCommandEvent&) {
    // Nothing is stored here, as the sliders have already written the record.
    if (IsModal()) EndModal(0);
}

void TweakModuleTransformer::OnCloseWindow(wxCloseEvent& event) { event.Skip(); }
