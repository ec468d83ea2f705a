/*
 * Builds three dialogs that edit the cabinet, speaker and microphone records of a preset. Each
 * follows the same path: Create resets the control pointers and builds the page, setStruct
 * remembers the record and loads the controls from it, and a button or close handler converts the
 * control values back to stored units. setStruct has to follow Create, because it fills only
 * controls that exist. The cabinet page saves from its Done button alone, while the other two
 * share one assimilateStruct between button and close box. Writes to a record happen inside a
 * LiveSection.
 */
#include "qwxModeling/cabinetPages.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "qwxControl/qwxSlider.h"
#include "qwxCrackers.h"
#include "qwxMessage/qwxLog.h"

// Tests only the two extremes: the smallest depth, 4 in = 0.1016 m, against the 0.1 m minimum, and
// the largest side, 40 in = 1.016 m, against the 2 m maximum. Changing a slider range past these
// limits stops the build.
static_assert(TweakModuleCabinetBox::kMinDepth * 0.0254f >= CABINETBOX_MIN_SIZE &&
                  TweakModuleCabinetBox::kMaxSide * 0.0254f <= CABINETBOX_MAX_SIZE,
              "the cabinet page offers only sizes the cabinet stage builds");

namespace {

// Values repeat across pages, for example 10025 for the speaker count and the microphone model.
// That works because each dialog has its own event table and its own children; within one page the
// ids must differ. ID_PAGE_DONE is the save button of all three.
enum {
    ID_CB_WIDTH = 10000,
    ID_CB_HEIGHT = 10001,
    ID_CB_DEPTH = 10002,
    ID_PAGE_DONE = 10027,
    ID_SP_TYPE = 10081,
    ID_SP_COUNT = 10025,
    ID_MK_MODEL = 10025,
    ID_MK_DISTANCE = 10040,
    ID_MK_CONE = 10001,
    ID_MK_ANGLE = 10000
};

// A stored size as the cabinet page screens it, without a log line: denormals
// become 0, infinities and NaN 0.5 m.
float screenQuietly(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    // A nonzero value whose exponent bits are all zero is a denormal. The bits are copied with
    // memcpy because reading a float through an integer pointer would break the aliasing rules.
    if (v != 0 && (bits & 0x7f800000u) == 0) return 0;
    if (!std::isfinite(v)) return 0.5f;
    return v;
}

// Both conversions calculate in double and narrow once at the end. The 0.5 m fallback shows as
// about 19.69 in, and 20 in is stored as 0.508 m.
float metresToInches(float m) { return float(double(m) * 100.0 / 2.54); }
float inchesToMetres(float in) { return float(double(in) * 2.54 / 100.0); }

// The slider receives the address of a copy owned by the page, not of the preset record, and
// starts at that copy's value. A null slider is skipped, so a page without controls can still be
// given a record.
void bindCopy(qwxSlider* slider, float32le* copy) {
    if (!slider) return;
    slider->m_pAutoVariable = copy;
    slider->setValue(float(*copy));
}

}  // namespace

// ---------------------------------------------------------------- cabinet box

wxIMPLEMENT_DYNAMIC_CLASS(TweakModuleCabinetBox, wxDialog);

// The scroll entries lead to an empty handler: moving a slider changes nothing in the record, and
// the positions are read when Done is clicked.
wxBEGIN_EVENT_TABLE(TweakModuleCabinetBox, wxDialog)
    EVT_CLOSE(TweakModuleCabinetBox::OnCloseWindow)
    EVT_COMMAND_SCROLL(ID_CB_WIDTH, TweakModuleCabinetBox::OnSliderScroll)
    EVT_COMMAND_SCROLL(ID_CB_HEIGHT, TweakModuleCabinetBox::OnSliderScroll)
    EVT_COMMAND_SCROLL(ID_CB_DEPTH, TweakModuleCabinetBox::OnSliderScroll)
    EVT_BUTTON(ID_PAGE_DONE, TweakModuleCabinetBox::OnSDoneClick)
wxEND_EVENT_TABLE()

TweakModuleCabinetBox::TweakModuleCabinetBox(wxWindow* parent, wxWindowID id, const wxString& caption,
                                             const wxPoint& pos, const wxSize& size, long style) {
    Init();
    // Called from this class's own constructor body, where virtual calls already reach its
    // CreateControls; from the tweakPage constructor they would not.
    Create(parent, id, caption, pos, size, style);
}

// The null pointers are what setStruct and OnSDoneClick test for. The record pointer is not
// touched here; it has its own initialiser in the class.
void TweakModuleCabinetBox::Init() {
    widthSlider = heightSlider = depthSlider = nullptr;
    depthInches = heightInches = widthInches = 1.0f;
}

bool TweakModuleCabinetBox::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                   const wxSize& size, long style) {
    // Has to come before createPage: run after the controls are built, it would null the pointers
    // to them.
    Init();
    return createPage(parent, id, caption, pos, size, style);
}

void TweakModuleCabinetBox::CreateControls() {
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    const wxSize size(200, 16);
    // The larger bound is passed before the smaller one, here and in the other makeSlider calls.
    widthSlider = makeSlider(ID_CB_WIDTH, size, 1, -1, 1, "Width", kMaxSide, kMinSide, "%.2f\"");
    top->Add(widthSlider, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    heightSlider = makeSlider(ID_CB_HEIGHT, size, 1, -1, 1, "Height", kMaxSide, kMinSide, "%.2f\"");
    top->Add(heightSlider, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    depthSlider = makeSlider(ID_CB_DEPTH, size, 1, -1, 1, "Depth", kMaxDepth, kMinDepth, "%.2f\"");
    top->Add(depthSlider, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    wxButton* done = new wxButton(this, ID_PAGE_DONE, _("Done"));
    done->SetDefault();
    top->Add(done, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
}

void TweakModuleCabinetBox::setStruct(CABINETBOX_SET* set) {
    TKL_SCOPE("setStruct");
    cabinet = set;
    // A null record detaches the page: the sliders keep their positions and Done then writes
    // nothing.
    if (!set) return;
    // The copies hold inches while the record stays in metres, so 0.3 m loads as about 11.81 in.
    // The screening affects only the copy; the record keeps its stored value until Done.
    depthInches = metresToInches(screenQuietly(set->depth.raw()));
    heightInches = metresToInches(screenQuietly(set->height.raw()));
    widthInches = metresToInches(screenQuietly(set->width.raw()));
    TKLLOG(TKL_LOG_VERBOSE, "Cabinet before editing: D %.1f x H %.1f x W %.1f", double(float(depthInches)),
           double(float(heightInches)), double(float(widthInches)));
    bindCopy(widthSlider, &widthInches);
    bindCopy(heightSlider, &heightInches);
    bindCopy(depthSlider, &depthInches);
}

void TweakModuleCabinetBox::OnSDoneClick(wxCommandEvent&) {
    TKL_SCOPE("OnSDoneClick");
    // All three sliders are needed, so the sizes are written together or not at all. They are
    // written even if no slider was moved.
    if (cabinet && widthSlider && heightSlider && depthSlider) {
        const float d = depthSlider->getValue(), w = widthSlider->getValue(), h = heightSlider->getValue();
        {
            // The sliders are read before the section is entered and the log line follows after it
            // ends, so it spans just the three stores.
            LiveSection section(liveModule);
            cabinet->depth = inchesToMetres(d);
            cabinet->width = inchesToMetres(w);
            cabinet->height = inchesToMetres(h);
        }
        TKLLOG(TKL_LOG_VERBOSE, "Cabinet after editing: D %.1f x H %.1f x W %.1f", double(d), double(h), double(w));
    }
    // EndModal is valid only while a modal loop runs; a page shown modeless skips it.
    if (IsModal()) EndModal(0);
}

void TweakModuleCabinetBox::OnCloseWindow(wxCloseEvent& event) {
    TKL_SCOPE("OnCloseWindow");
    // Nothing is saved here, so closing the box discards the edits. Skip passes the event on to
    // the dialog's own close handling.
    event.Skip();
}

// ---------------------------------------------------------------- speakers

const char* const TweakModuleSpeakers::speakerTypeNames[kSpeakerTypes] = {
    "None",
    "Red Tinker 12\"",
    "Tinker Light 12\"",
    "Jensn P12R Vintage 12\"",
    "Heavenly Green 12\"",
    "Heavenly Vintage 12\"",
    "Heavenly Blue 12\"",
    "Jensn C15N Vintage 15\"",
    "Jensn Mod10-35 10\""};

namespace {
// The index is the row in the count list. CreateControls, setStruct and assimilateStruct rely on
// this order, so it must stay in step with countNames.
const int speakerCounts[3] = {1, 2, 4};
}

wxIMPLEMENT_DYNAMIC_CLASS(TweakModuleSpeakers, wxDialog);

wxBEGIN_EVENT_TABLE(TweakModuleSpeakers, wxDialog)
    EVT_CLOSE(TweakModuleSpeakers::OnCloseWindow)
    EVT_BUTTON(ID_PAGE_DONE, TweakModuleSpeakers::OnSDoneClick)
wxEND_EVENT_TABLE()

TweakModuleSpeakers::TweakModuleSpeakers(wxWindow* parent, wxWindowID id, const wxString& caption,
                                         const wxPoint& pos, const wxSize& size, long style) {
    Init();
    Create(parent, id, caption, pos, size, style);
}

void TweakModuleSpeakers::Init() { typeChoice = countChoice = nullptr; }

bool TweakModuleSpeakers::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                 const wxSize& size, long style) {
    Init();
    return createPage(parent, id, caption, pos, size, style);
}

void TweakModuleSpeakers::CreateControls() {
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    wxFlexGridSizer* grid = new wxFlexGridSizer(2, 0, 0);
    top->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    grid->Add(new wxStaticText(this, wxID_STATIC, _("Speaker type")), 0,
              wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    typeChoice = new wxChoice(this, ID_SP_TYPE);
    // Rows are appended in table order without sorting, which keeps the row equal to the stored
    // model number.
    for (const char* n : speakerTypeNames) typeChoice->Append(wxString::FromUTF8(n));
    grid->Add(typeChoice, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, 5);

    grid->Add(new wxStaticText(this, wxID_STATIC, _("Speakers in cabinet")), 0,
              wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    countChoice = new wxChoice(this, ID_SP_COUNT, wxDefaultPosition, wxSize(128, -1));
    const char* countNames[3] = {"1 speaker", "2 speakers", "4 speakers"};
    // Each row also carries its count as client data, but saving goes by the row index through
    // speakerCounts.
    for (int i = 0; i < 3; ++i)
        countChoice->Append(countNames[i], reinterpret_cast<void*>(static_cast<intptr_t>(speakerCounts[i])));
    grid->Add(countChoice, 0, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL, 5);

    // An empty cell fills the left column so that the button lands in the right one.
    grid->Add(5, 5, 0, wxALL, 5);
    wxButton* done = new wxButton(this, ID_PAGE_DONE, _("Done"));
    done->SetDefault();
    grid->Add(done, 0, wxALL, 5);
}

void TweakModuleSpeakers::setStruct(CABINETBOX_SET* set, SPEAKER_MODEL_SET* speaker) {
    cabinet = set;
    model = speaker;
    if (countChoice && cabinet) {
        const int count = cabinet->speakerCount;
        // A stored count without a row, such as 3, leaves the selection as it was.
        for (int i = 0; i < 3; ++i)
            if (count == speakerCounts[i]) countChoice->SetSelection(i);
    }
    if (typeChoice && model) {
        // A stored number without an entry selects none; closing then keeps it.
        const int n = model->speakerModel;
        typeChoice->SetSelection(n >= 0 && n < kSpeakerTypes ? n : wxNOT_FOUND);
    }
}

// Reads both selections first, then stores them under one section that lasts until the return. A
// list that is missing or has no selection gives wxNOT_FOUND, fails the range test and leaves its
// field alone. Row 2 of the count list stores 4 speakers. The result is true in every case.
bool TweakModuleSpeakers::assimilateStruct() {
    const int count = countChoice ? countChoice->GetSelection() : wxNOT_FOUND;
    const int type = typeChoice ? typeChoice->GetSelection() : wxNOT_FOUND;
    LiveSection section(liveModule);
    if (cabinet && count >= 0 && count < 3) cabinet->speakerCount = speakerCounts[count];
    if (model && type >= 0 && type < kSpeakerTypes) model->speakerModel = type;
    return true;
}

void TweakModuleSpeakers::OnSDoneClick(wxCommandEvent&) {
    // Saved before the loop ends, because the opener continues as soon as it does.
    assimilateStruct();
    if (IsModal()) EndModal(0);
}

void TweakModuleSpeakers::OnCloseWindow(wxCloseEvent& event) {
    // Unlike the cabinet page, closing keeps the edits.
    assimilateStruct();
    event.Skip();
}

// ---------------------------------------------------------------- microphone

wxIMPLEMENT_DYNAMIC_CLASS(TweakModuleMiking, wxDialog);

// No scroll entries are needed: the sliders are read when the page is saved.
wxBEGIN_EVENT_TABLE(TweakModuleMiking, wxDialog)
    EVT_CLOSE(TweakModuleMiking::OnCloseWindow)
    EVT_BUTTON(ID_PAGE_DONE, TweakModuleMiking::OnSDoneClick)
wxEND_EVENT_TABLE()

TweakModuleMiking::TweakModuleMiking(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                     const wxSize& size, long style) {
    Init();
    Create(parent, id, caption, pos, size, style);
}

void TweakModuleMiking::Init() {
    modelChoice = nullptr;
    distanceSlider = coneSlider = angleSlider = nullptr;
}

bool TweakModuleMiking::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                               const wxSize& size, long style) {
    Init();
    return createPage(parent, id, caption, pos, size, style);
}

// The distance slider counts five units per metre.
static constexpr float kDistanceUnitsPerMetre = 100.0f / 20.0f;
// The angle is stored in radians and shown in degrees.
static constexpr float kDegreesPerRadian = float(180.0 / 3.14159265358979323846);

void TweakModuleMiking::CreateControls() {
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    wxStaticBox* box = new wxStaticBox(this, wxID_ANY, _("Microphone setup"));
    wxStaticBoxSizer* boxSizer = new wxStaticBoxSizer(box, wxVERTICAL);
    top->Add(boxSizer, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    wxFlexGridSizer* grid = new wxFlexGridSizer(2, 0, 0);
    boxSizer->Add(grid, 0, wxALIGN_LEFT | wxALL, 5);
    auto label = [&](const char* text) {
        grid->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation(text)), 0,
                  wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    };

    label("Microphone model");
    modelChoice = new wxChoice(this, ID_MK_MODEL, wxDefaultPosition, wxSize(128, -1));
    // "None" takes row 0, so each model sits one row below its index in mikingModels. setStruct
    // adds this 1 and assimilateStruct subtracts it.
    modelChoice->Append(_("None"));
    for (const MIKING_MODEL& m : mikingModels) modelChoice->Append(wxGetTranslation(m.name));
    grid->Add(modelChoice, 0, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL, 5);

    const wxSize size(128, 16);
    label("Distance from speaker");
    // The limits are held in metres and scaled to slider units here; setStruct and
    // assimilateStruct must use the same factor of five.
    distanceSlider = makeSlider(ID_MK_DISTANCE, size, 1, 3, 1, "Distance:", MIKING_MAX_DISTANCE * kDistanceUnitsPerMetre,
                                MIKING_MIN_DISTANCE * kDistanceUnitsPerMetre, "%.02f\"");
    distanceSlider->setToolTip(_("The distance from speaker out to the mike."), false);
    grid->Add(distanceSlider, 0, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL, 5);

    label("Distance from cone");
    coneSlider = makeSlider(ID_MK_CONE, size, 1, -1, 1, "Cone", 100, 0, "Edge");
    coneSlider->setToolTip(_("The mike position between the cone and speaker edge.\nWhen run in stereo, a second "
                             "virtual mike is used for stereo effect."),
                           false);
    grid->Add(coneSlider, 0, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL, 5);

    label("Angle");
    // The degree sign is given as UTF-8 bytes and decoded explicitly, so it does not depend on the
    // locale.
    angleSlider = makeSlider(ID_MK_ANGLE, size, 1, -1, 1, "Degrees:", MIKING_MAX_ANGLE * kDegreesPerRadian, 0,
                             wxString::FromUTF8("%.0f\xc2\xb0"));
    angleSlider->setToolTip(_("When run in stereo, this parameter represents the angle between two virtual mikes."),
                            false);
    grid->Add(angleSlider, 0, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->Add(5, 5, 0, wxALL, 5);

    wxButton* apply = new wxButton(this, ID_PAGE_DONE, _("Apply"));
    apply->SetDefault();
    top->Add(apply, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
}

void TweakModuleMiking::setStruct(MIKING_SET* set) {
    mic = set;
    if (!set) return;
    if (modelChoice) {
        // A stored model without an entry selects none; closing then keeps it and the on flag.
        const int n = set->micModel;
        int position = 0;
        // The on flag decides first: when it is 0 the list shows "None" whatever model is stored.
        // With the flag set, model 2 selects row 3.
        if (int(set->micOn) != 0) position = n >= 0 && n < MIKING_MODEL_COUNT ? n + 1 : wxNOT_FOUND;
        modelChoice->SetSelection(position);
    }
    const float distance = sanitizeFloat(set->distance.raw());
    const float cone = sanitizeFloat(set->coneOffset.raw());
    const float angle = sanitizeFloat(set->angle.raw());
    // Stored units become slider units: 0.5 m gives 2.5, a cone offset of 0.25 gives 25, and 0.5
    // rad gives about 28.6 degrees.
    if (distanceSlider) distanceSlider->setValue(float(double(distance) * 100.0 / 20.0));
    if (coneSlider) coneSlider->setValue(cone * 100.0f);
    if (angleSlider) angleSlider->setValue(float(double(angle) * double(kDegreesPerRadian)));
}

bool TweakModuleMiking::assimilateStruct() {
    if (!mic) return true;
    const int position = modelChoice ? modelChoice->GetSelection() : wxNOT_FOUND;
    LiveSection section(liveModule);
    // Choosing "None" clears only the flag and leaves the stored model number. Row 3 stores model
    // 2 and sets the flag. No selection matches neither branch, so both fields stay.
    if (position == 0) {
        mic->micOn = 0;
    } else if (position >= 1 && position <= MIKING_MODEL_COUNT) {
        mic->micModel = position - 1;
        mic->micOn = 1;
    }
    // The inverse of the scaling in setStruct: 2.5 units go back to 0.5 m. The three values are
    // stored even when "None" is chosen.
    if (distanceSlider) mic->distance = float(double(distanceSlider->getValue()) * 20.0 / 100.0);
    if (coneSlider) mic->coneOffset = coneSlider->getValue() / 100.0f;
    if (angleSlider) mic->angle = float(double(angleSlider->getValue()) / double(kDegreesPerRadian));
    return true;
}

void TweakModuleMiking::OnSDoneClick(wxCommandEvent&) {
    assimilateStruct();
    if (IsModal()) EndModal(0);
}

void TweakModuleMiking::OnCloseWindow(wxCloseEvent& event) {
    // Closing saves just as Apply does; Skip then lets the dialog close.
    assimilateStruct();
    event.Skip();
}
