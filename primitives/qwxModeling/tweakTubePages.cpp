/*
 * Two dialog pages edit a TUBE_SET record in place, and two measuring routines run private
 * qwxcTube3 stages set up from such a record. On the tube page, setStruct ties the sliders to the
 * record's fields and the handlers write the other settings as they change, except the character,
 * which assimilateStruct copies later. The running stage is set up from the edited record when
 * Apply is pressed, so until then the two can differ and the frequency texts may show question
 * marks. The tests work on the record through their own stages. Sine, transient and Bode tests
 * come from hooks that must be set before a page builds its controls.
 */
#include "qwxModeling/tweakTubePages.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include <wx/intl.h>
#include <wx/progdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/utils.h>

#include "plot/qwxAutoGraph.h"
#include "qwxAudioPlugin/Vw_miscCoreAccess.h"
#include "qwxBitmap/qwxBitmap.h"
#include "qwxControl/qwxSlider.h"
#include "qwxControl/qwxStaticControls.h"
#include "qwxCrackers.h"
#include "qwxModeling/tweakModuleDialog.h"

// ---------------------------------------------------------------- names and hooks

const char* tweakTubeCharacterName(int index) {
    // The position in this table is the number stored in the record's character field, because the
    // page fills its choice in this order and saves the selected index. Reordering names would
    // change the meaning of stored records.
    static const char* names[16] = {"Neutral",           "Mellow",           "Bright",
                                    "Round",             "Clean",            "No character",
                                    "Lively",            "Emphasize Bass 1", "Emphasize Bass 2",
                                    "Emphasize Bass 3",  "Emphasize Mid 1",  "Emphasize Mid 2",
                                    "Emphasize Mid 3",   "Emphasize Treble 1", "Emphasize Treble 2",
                                    "Emphasize Treble 3"};
    // An index outside 0 to 15 gives an empty string, so a damaged record cannot read past the
    // table.
    return index >= 0 && index < 16 ? names[index] : "";
}

// One set shared by all tube pages. It is read when a page builds its buttons and again when a
// test button is pressed.
static tweakTubeTestHooks g_tubeTestHooks;

// Replaces the whole set of hooks. Pages already built keep their buttons enabled or greyed as
// they were, since CreateControls looks at the hooks once.
void tweakSetTubeTestHooks(const tweakTubeTestHooks& hooks) { g_tubeTestHooks = hooks; }
const tweakTubeTestHooks& tweakGetTubeTestHooks() { return g_tubeTestHooks; }

// ---------------------------------------------------------------- the tests' measurements

tweakTubeTransfer tweakMeasureTubeTransfer(float sampleRate, TUBE_SET* record) {
    // A null record or a stage without a table returns this result with no values in it, which is
    // how OnButtonTransferClick knows there is nothing to draw.
    tweakTubeTransfer t;
    if (!record) return t;
    // A stage of its own, so measuring does not touch the one that is processing audio.
    qwxcTube3<float, 0> stage;
    stage.setup(sampleRate, record);
    const float* row = stage.lut.rows[0].data();
    if (!row) return t;
    // The table is copied out because it belongs to the local stage and is gone when the function
    // returns.
    t.values.assign(row, row + qwxcTube3<float, 0>::LUT_SIZE);
    t.xMin = stage.lut.lo;
    t.xMax = stage.lut.hi;
    t.triode = stage.triode;
    t.circuit = stage.mode;
    // The stage's grid bias already holds its own copy of "Bias adjust".
    t.biasX = stage.gridBias[0][0];
    // The bias point is read from the same row 0 that was copied above, so the marker drawn at
    // biasX and biasY lies on the plotted curve.
    t.biasY = stage.lut.lookupUpValue(t.biasX, 0);
    // The gain is the slope of the table at the bias point, taken 0.01 to each side. If the two
    // lookups give 0.5 and -0.5, the gain is 1.0 / 0.02 = 50. A curve that falls there gives a
    // negative gain.
    t.gain = (stage.lut.lookupUpValue(t.biasX + 0.01f, 0) - stage.lut.lookupUpValue(t.biasX - 0.01f, 0)) / 0.02f;
    // The idle current at the full supply (the set-up ended on the sagged row).
    stage.lutRow = 0;
    // Must follow the change to row 0 and come before idleCurrent is read, or the figure would
    // belong to the row that setup left selected.
    stage.calcIdleCurrent();
    float idle = stage.idleCurrent;
    // Push-pull takes its idle current as a share of clipLevel, from 0.4 at classAB 0 to 0.9 at
    // classAB 1. With classAB 0.5 and a clipLevel of 0.1 it is 0.65 * 0.1 = 0.065. A forced bias
    // on another non-triode uses the table's value at the bias point instead; the remaining cases
    // keep the stage's own figure.
    if (stage.mode == TUBE_MODE_PUSH_PULL)
        idle = (float(stage.set.classAB) * 0.5f + 0.4f) * stage.clipLevel;
    else if (!stage.triode && stage.set.forceBias)
        idle = t.biasY;
    t.idleCurrent = idle;
    return t;
}

bool tweakRunTubeSweep(TUBE_SET* record, tweakBodeRecorder& recorder,
                       const std::function<bool(int done, int total)>& progress) {
    // False means that there was no record or that the progress callback stopped the sweep; the
    // recorder may then hold only part of the rounds, so its result should not be plotted.
    if (!record) return false;
    qwxcTube3<double, 1> stage;
    // Set up once, before the rounds, so the stage's state carries over from one round to the
    // next. The rate must match the one OnButton2Click gives to displayPlot.
    stage.setup(44100.0f, record);
    // Every mode other than the plate follower takes the pentode path, including a mode number of
    // no known kind.
    const bool pentode = int(record->mode) != TUBE_MODE_PLATE_FOLLOWER;
    // A recorder that reports no length of its own gets 32768 samples a round. Twenty such rounds
    // are 655360 samples, a little under 15 seconds of signal at 44100 Hz.
    const int length = recorder.probeLength() > 0 ? recorder.probeLength() : 32768;
    const int rounds = 20;
    for (int r = 0; r < rounds; ++r) {
        for (int i = 0; i < length; ++i) {
            double x = 0;
            // One probe call before the stage deals with the input x and one after it with the
            // output y. Each sample needs the pair in this order.
            recorder.probe_line(x, true, -1, "");
            double y;
            if (pentode) {
                // The pentode path takes two inputs, here the same sample in opposite phase.
                y = stage.process_pentode_os(x, -x, 1.0, 0);
            } else {
                // Denormal inputs (exponent field 0 or 1) go in as 0.
                uint64_t bits;
                // Copying the bytes reads the bit pattern without breaking the aliasing rules,
                // which a pointer cast would.
                std::memcpy(&bits, &x, sizeof bits);
                // The shift drops the 52 mantissa bits and the mask drops the sign, so tiny
                // negative values are caught as well. An input of 1.0 has the exponent field 1023
                // and passes unchanged.
                if (((bits >> 52) & 0x7ff) <= 1) x = 0;
                y = stage.process_plate_follower_sag_new2_os(x, 1.0, 0);
            }
            recorder.probe_line(y, true, 959, "");
        }
        // Called after each full round with 1 to 20 as the count done, so a cancel takes effect at
        // the end of a round. An empty function is allowed and means that nobody can stop the
        // sweep.
        if (progress && !progress(r + 1, rounds)) return false;
    }
    return true;
}

// ---------------------------------------------------------------- the tube-stage page

enum {
    // A number may serve two kinds of control: 10016 is both the plate follower radio button and
    // the headroom slider. The event table tells these apart by event type, so reach a control
    // through its member pointer and not by searching for its id.
    ID_TUBE_TYPE = 10008,
    ID_TUBE_ONLY_INTERNALS = 10021,
    ID_TUBE_EDIT_INTERNALS = 10028,
    ID_TUBE_CHARACTER = 10002,
    ID_TUBE_PLATE_FOLLOWER = 10016,
    ID_TUBE_PUSH_PULL = 10019,
    ID_TUBE_SINGLE_ENDED = 10011,
    ID_TUBE_CATHODE_CAP = 10013,
    ID_TUBE_FORCE_BIAS = 10124,
    ID_TUBE_DISABLE = 10125,
    ID_TUBE_SINE = 10004,
    ID_TUBE_TRANSIENT = 10027,
    ID_TUBE_TRANSFER = 10031,
    ID_TUBE_BODE = 10115,
    ID_TUBE_SCHEMATIC = 10118,
    ID_TUBE_APPLY = 10018,
    ID_TUBE_DONE = 10030,
    ID_TUBE_INTERNALS_PAGE = 10029,
    // sliders
    ID_TUBE_VPP = 10003,
    ID_TUBE_PLATE_LOAD = 10002,
    ID_TUBE_ATTENUATION = 10032,
    ID_TUBE_FEEDBACK = 10128,
    ID_TUBE_RK = 10005,
    ID_TUBE_CK = 10017,
    ID_TUBE_RG = 10025,
    ID_TUBE_COUPLING = 10001,
    ID_TUBE_CLASS = 10004,
    ID_TUBE_BIAS_VOLT = 10005,
    ID_TUBE_CLIP_LIMIT = 10033,
    ID_TUBE_CLIP_SOFTNESS = 10034,
    ID_TUBE_DYN_BIAS = 10035,
    ID_TUBE_BIAS_SHIFT = 10026,
    ID_TUBE_TREBLE_BOOST = 10000,
    ID_TUBE_BIAS_ADJUST = 10021,
    ID_TUBE_HEADROOM = 10016
};

wxIMPLEMENT_DYNAMIC_CLASS(TweakModuleTubeV2, wxDialog);

// The scroll entries only mark the shown frequencies as out of date; slider values reach the
// record through the bindings made in setStruct. The character choice and the "Only load
// internals" box have no entry, as they are read when needed.
wxBEGIN_EVENT_TABLE(TweakModuleTubeV2, wxDialog)
    EVT_CLOSE(TweakModuleTubeV2::OnCloseWindow)
    EVT_CHOICE(ID_TUBE_TYPE, TweakModuleTubeV2::OnChoiceTemplateSelected)
    EVT_BUTTON(ID_TUBE_EDIT_INTERNALS, TweakModuleTubeV2::OnSTubePropertiesClick)
    EVT_RADIOBUTTON(ID_TUBE_PLATE_FOLLOWER, TweakModuleTubeV2::OnRadiobuttonPlate)
    EVT_RADIOBUTTON(ID_TUBE_PUSH_PULL, TweakModuleTubeV2::OnRadiobuttonPush)
    EVT_RADIOBUTTON(ID_TUBE_SINGLE_ENDED, TweakModuleTubeV2::OnRadiobuttonSingle)
    EVT_COMMAND_SCROLL(ID_TUBE_PLATE_LOAD, TweakModuleTubeV2::OnPlateScroll)
    EVT_COMMAND_SCROLL(ID_TUBE_RK, TweakModuleTubeV2::OnSliderCathRes)
    EVT_COMMAND_SCROLL(ID_TUBE_CK, TweakModuleTubeV2::OnSliderBypassCap)
    EVT_COMMAND_SCROLL(ID_TUBE_RG, TweakModuleTubeV2::OnInputImpScroll)
    EVT_CHECKBOX(ID_TUBE_CATHODE_CAP, TweakModuleTubeV2::OnCheckboxUnbypassedClick)
    EVT_CHECKBOX(ID_TUBE_FORCE_BIAS, TweakModuleTubeV2::OnCheckboxForceBiasVoltClick)
    EVT_CHECKBOX(ID_TUBE_DISABLE, TweakModuleTubeV2::OnCheckboxDisableClick)
    EVT_BUTTON(ID_TUBE_SINE, TweakModuleTubeV2::OnButtonOscilloscopeClick)
    EVT_BUTTON(ID_TUBE_TRANSIENT, TweakModuleTubeV2::OnButtonTransientClick)
    EVT_BUTTON(ID_TUBE_TRANSFER, TweakModuleTubeV2::OnButtonTransferClick)
    EVT_BUTTON(ID_TUBE_BODE, TweakModuleTubeV2::OnButton2Click)
    EVT_BUTTON(ID_TUBE_APPLY, TweakModuleTubeV2::OnSApplyClick)
    EVT_BUTTON(ID_TUBE_DONE, TweakModuleTubeV2::OnSDoneClick)
wxEND_EVENT_TABLE()

TweakModuleTubeV2::TweakModuleTubeV2(wxWindow* parent, wxWindowID id, const wxString& caption,
                                     const wxPoint& pos, const wxSize& size, long style) {
    Init();
    Create(parent, id, caption, pos, size, style);
}

// Clears the control pointers and nothing else. The record, module, stage, count and options are
// left alone and come from setStruct.
void TweakModuleTubeV2::Init() {
    typeChoice = characterChoice = nullptr;
    onlyInternals = cathodeCapBox = forceBiasBox = disableBox = nullptr;
    editInternals = sineButton = transientButton = transferButton = bodeButton = applyButton = nullptr;
    plateFollower = pushPull = singleEnded = noCircuit = nullptr;
    schematic = nullptr;
    bypassText = millerText = nullptr;
    vppSlider = plateLoadSlider = attenuationSlider = feedbackSlider = rkSlider = ckSlider = rgSlider = nullptr;
    couplingSlider = classSlider = biasVoltSlider = clipLimitSlider = clipSoftnessSlider = nullptr;
    dynBiasSlider = biasShiftSlider = trebleBoostSlider = biasAdjustSlider = headroomSlider = nullptr;
}

bool TweakModuleTubeV2::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                               const wxSize& size, long style) {
    // Needed for an object made by the default constructor and created in a second step. It has to
    // come before the controls are built, since clearing the pointers afterwards would lose them.
    Init();
    return createPage(parent, id, caption, pos, size, style);
}

// Builds the controls without looking at any record, so it must have run before setStruct, which
// uses the pointers without testing most of them. The window owns the controls as their parent,
// and SetSizer gives it the sizers.
void TweakModuleTubeV2::CreateControls() {
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    wxBoxSizer* across = new wxBoxSizer(wxHORIZONTAL);
    top->Add(across, 0, wxALL, 5);
    wxBoxSizer* left = new wxBoxSizer(wxVERTICAL);
    across->Add(left, 0, wxALL, 5);
    wxBoxSizer* right = new wxBoxSizer(wxVERTICAL);
    across->Add(right, 0, wxALL, 5);

    // Tube selection
    wxStaticBoxSizer* selection =
        new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Tube selection")), wxVERTICAL);
    left->Add(selection, 0, wxEXPAND | wxALL, 5);
    wxFlexGridSizer* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    selection->Add(grid, 0, wxEXPAND | wxALL, 5);
    grid->Add(new wxStaticText(this, wxID_STATIC, _("Tube type")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    typeChoice = new wxChoice(this, ID_TUBE_TYPE, wxDefaultPosition, wxSize(220, -1));
    grid->Add(typeChoice, 0, wxEXPAND | wxALL, 5);
    onlyInternals = new wxCheckBox(this, ID_TUBE_ONLY_INTERNALS, _("Only load internals"));
    // Ticked at the start, so picking another tube keeps the circuit settings the user has already
    // made.
    onlyInternals->SetValue(true);
    onlyInternals->SetToolTip(_("When selecting a tube type above, only load\nits internal parameters, and do not "
                                "reset the\nconfiguration parameters below."));
    grid->Add(onlyInternals, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    editInternals = new wxButton(this, ID_TUBE_EDIT_INTERNALS, _("Edit internals..."));
    grid->Add(editInternals, 0, wxALIGN_RIGHT | wxALL, 5);
    grid->Add(new wxStaticText(this, wxID_STATIC, _("Character")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    characterChoice = new wxChoice(this, ID_TUBE_CHARACTER, wxDefaultPosition, wxSize(220, -1));
    // Appended in index order, because setStruct selects by the stored number and assimilateStruct
    // stores the selected index.
    for (int i = 0; i < 16; ++i) characterChoice->Append(wxGetTranslation(tweakTubeCharacterName(i)));
    characterChoice->SetToolTip(
        _("These characteristics only affect the distorted\ncomponent on the audio. It is less likely to\naffect "
          "the sound on low volumes.\n\nThe characteristics depend on the tubes\ninternal capacitance which can "
          "act like a filter.\n\nSome settings contain filters which are non-physical.\n"));
    grid->Add(characterChoice, 0, wxEXPAND | wxALL, 5);

    // Schematic details
    wxStaticBoxSizer* details =
        new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Schematic details")), wxVERTICAL);
    left->Add(details, 0, wxEXPAND | wxALL, 5);
    wxBoxSizer* radios = new wxBoxSizer(wxHORIZONTAL);
    details->Add(radios, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    // wxRB_GROUP opens a new group, and the radio buttons created after it without the flag join
    // it. Another radio button added further down would join too unless it starts its own group.
    plateFollower = new wxRadioButton(this, ID_TUBE_PLATE_FOLLOWER, _("Plate follower"), wxDefaultPosition,
                                      wxDefaultSize, wxRB_GROUP);
    pushPull = new wxRadioButton(this, ID_TUBE_PUSH_PULL, _("Push-Pull"));
    singleEnded = new wxRadioButton(this, ID_TUBE_SINGLE_ENDED, _("Single ended"));
    // A hidden fourth button of the group holds the choice for a circuit of no
    // known kind, so that none of the three shows ticked.
    noCircuit = new wxRadioButton(this, wxID_ANY, wxEmptyString);
    noCircuit->Hide();
    // The hidden button is left out of this row, so it takes no space.
    for (wxRadioButton* r : {plateFollower, pushPull, singleEnded}) radios->Add(r, 0, wxALL, 5);

    const wxSize wide(190, 16), narrow(175, 16);
    // Returns the slider it was given, so that one expression can create it, place it and store
    // its pointer.
    auto row = [&](wxSizer* into, qwxSlider* s, const wxString& tip) {
        if (!tip.empty()) s->setToolTip(tip, false);
        into->Add(s, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);
        return s;
    };
    // A check box in one row with its slider.
    auto boxed = [&](wxSizer* into, wxCheckBox* box, qwxSlider* s, const wxString& tip) {
        // The slider gets proportion 1 and takes the width that the check box leaves. This inner
        // sizer is what keeps the two side by side in a vertical column.
        wxBoxSizer* line = new wxBoxSizer(wxHORIZONTAL);
        line->Add(box, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 3);
        s->setToolTip(tip, false);
        line->Add(s, 1, wxEXPAND);
        into->Add(line, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);
    };
    // The two numbers after the label are the maximum and then the minimum, here 500 and 50.
    // setRange takes them the other way round.
    vppSlider = row(details, makeSlider(ID_TUBE_VPP, narrow, 1, -1, 1, "VPP", 500, 50, "%.0f Volt"),
                    _("The voltage, as delivered by the powersupply."));
    // These limits hold only until setStruct replaces them with 20 to 500 for a triode or 0.5 to
    // 10 for other tubes.
    plateLoadSlider =
        row(details, makeSlider(ID_TUBE_PLATE_LOAD, wide, 1, 4, 1, "Plate load (Rp)", 300, 20, "%.1f kOhm"),
            _("For a triode, probably a resistor betwen VPP and the plate.\nFor a single ended pentode probably a "
              "transformer between VPP and the plate."));
    attenuationSlider =
        row(details, makeSlider(ID_TUBE_ATTENUATION, wide, 1, -1, 1, "Attenuation (Att)", 0, -48, "%.2f dB"),
            _("The resulting gain of this stage, considering any voltage\ndivision, resistor ladders, splitting "
              "etc..."));
    // Always built, but setStruct destroys it when bit 0 of the options is clear, so other code
    // must test this pointer before using it.
    feedbackSlider =
        row(details, makeSlider(ID_TUBE_FEEDBACK, narrow, 1, -1, 1, "Plate to Grid feedback", 16, -48, "%.0f dB"),
            _("A (normalized) feedback between plate and grid"));
    rkSlider = row(details, makeSlider(ID_TUBE_RK, wide, 1, 8, 1, "Cathode resistor (Rk)", 80, 0, "%.2f kOhm"),
                   _("The cathode resistor affects the distortion curve and the gain of the stage."));
    cathodeCapBox = new wxCheckBox(this, ID_TUBE_CATHODE_CAP, wxEmptyString);
    ckSlider = makeSlider(ID_TUBE_CK, wide, 1, 12, 1, "Cathode capacitor (Ck)", 50, 0.001f, "%.4f uFarad");
    boxed(details, cathodeCapBox, ckSlider,
          _("By using a cathode capacitor the stage yields a stronger high end.\nThis capacitor controls this "
            "'high shelf' frequency."));
    rgSlider = row(details, makeSlider(ID_TUBE_RG, wide, 1, 5, 1, "Grid resistor (Rg)", 1000, 1, "%.2f kOhm"),
                   _("The grid resistor affects the 'miller frequency', i.e the total bandwidth of the stage."));
    couplingSlider = row(
        details,
        makeSlider(ID_TUBE_COUPLING, wide, 1, 8, 1, "Coupling capacitor frequency (Co)", 750, 1, "%.2f Hz"),
        _("The decoupling capacitor removes the DC-offset from the tube\n stage. By selecting an appropriate high "
          "pass frequency, certain \n dynamic aspects and frequency response can be affected."));
    classSlider = row(details, makeSlider(ID_TUBE_CLASS, wide, 1, -1, 1, "Class A", 1, 0, "Class B"),
                      _("This sets the bias voltage in such a way that the stage works in either Class A, B, AB "
                        "mode."));
    forceBiasBox = new wxCheckBox(this, ID_TUBE_FORCE_BIAS, wxEmptyString);
    biasVoltSlider = makeSlider(ID_TUBE_BIAS_VOLT, wide, 1, -1, 1, "Bias Volt", 50, -50, "%.2f V");
    boxed(details, forceBiasBox, biasVoltSlider,
          _("This sets the bias voltage by forcing it to this value. In some cases it is a physical impossibility "
            "but is an easier way to fine tune quicker.\n\nPlease view results by pressing \"Transfer function\" "
            "below."));
    wxGridSizer* tests = new wxGridSizer(2, 2, 0, 0);
    details->Add(tests, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    sineButton = new wxButton(this, ID_TUBE_SINE, _("Sine wave..."));
    transientButton = new wxButton(this, ID_TUBE_TRANSIENT, _("Transient..."));
    transferButton = new wxButton(this, ID_TUBE_TRANSFER, _("Transfer..."));
    bodeButton = new wxButton(this, ID_TUBE_BODE, _("Bode..."));
    for (wxButton* b : {sineButton, transientButton, transferButton, bodeButton}) tests->Add(b, 0, wxEXPAND | wxALL, 3);

    // Non-physical tweaks
    wxStaticBoxSizer* tweaks =
        new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Non-physical tweaks")), wxVERTICAL);
    right->Add(tweaks, 0, wxEXPAND | wxALL, 5);
    clipLimitSlider =
        row(tweaks, makeSlider(ID_TUBE_CLIP_LIMIT, narrow, 1, 3, 1, "Clip limit", 5, 1, "%.1f"),
            _("Hard clipping occurs in a tube when the signal is too strong. \nRaising the limit for this clipping "
              "changes the tone of the \ndistortion for strong signals. \n\n(This limit does NOT affect the tube "
              "saturation.)"));
    clipSoftnessSlider =
        row(tweaks, makeSlider(ID_TUBE_CLIP_SOFTNESS, wide, 1, 3, 1, "Clip softness", 1, 0, "%.2f"),
            _("This sets the \"softness\" in the clipping when a tube is being pushed over its limits.\nZero "
              "softness is most physically realistic."));
    dynBiasSlider = row(
        tweaks, makeSlider(ID_TUBE_DYN_BIAS, wide, 1, 3, 1, "Dynamic bias offset amount", 3, 0, "%.2f"),
        _("Cathode biased tubes usually offset the bias\nwhen the volume of the input signal changes.\nThe effect "
          "is subtle but affects the total dynamics\nof the sound. A value of \"1\" here represents the\nnormal "
          "case, \"0\" turns it off. A value over 1\nis unlikely to occur in reality but adds a certain\n\"crunch\" "
          "to the sound."));
    biasShiftSlider =
        row(tweaks, makeSlider(ID_TUBE_BIAS_SHIFT, wide, 1, 4, 1, "Bias shift time constant", 200, 1, "%.2f Hz"),
            _("Used in conjunction with 'Dynamic bias offset'.\nIt defines the speed of which the bias is offset."));
    trebleBoostSlider = row(
        tweaks, makeSlider(ID_TUBE_TREBLE_BOOST, wide, 1, -1, 1, "Cathode biased treble boost", 2, 0, "%.2f"),
        _("The tubes internal plate resistance, plate resistor, the cathode resistor and and cathode capacitor all "
          "act similar to a lowshelf filter. This always affects the low end frequency response of the stage. "
          "Setting this parameter to 0 nullifies this effect and setting it to 2, doubles it. In real-life this "
          "cannot be changed from 1.0."));
    biasAdjustSlider = row(tweaks, makeSlider(ID_TUBE_BIAS_ADJUST, wide, 1, -1, 1, "Bias adjust", 5, -5, "%.2f V"),
                           _("Additional bias adjustment of triode input."));
    headroomSlider =
        row(tweaks, makeSlider(ID_TUBE_HEADROOM, wide, 1, -1, 1, "Extra input headroom", 16, -16, "%.2f dB"),
            _("Add some extra headroom to the stage at the expense of\ndistortion. (The stage becomes more linear.)"));
    tweaks->AddSpacer(5);

    // Starts empty at 200 by 200; setStruct loads the picture that fits the circuit and adjusts
    // the minimum size.
    schematic = new qwxStaticBitmap(this, ID_TUBE_SCHEMATIC, wxDefaultPosition, wxSize(200, 200), wxNO_BORDER);
    right->Add(schematic, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    bypassText = new wxStaticText(this, wxID_STATIC, "...");
    right->Add(bypassText, 0, wxLEFT | wxRIGHT | wxTOP, 8);
    millerText = new wxStaticText(this, wxID_STATIC, "...");
    right->Add(millerText, 0, wxLEFT | wxRIGHT | wxTOP, 8);

    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT, 10);
    applyButton = new wxButton(this, ID_TUBE_APPLY, _("Apply"));
    buttons->Add(applyButton, 0, wxALL, 5);
    wxButton* done = new wxButton(this, ID_TUBE_DONE, _("Done"));
    done->SetDefault();
    buttons->Add(done, 0, wxALL, 5);
    disableBox = new wxCheckBox(this, ID_TUBE_DISABLE, _("Disable circuit"), wxDefaultPosition, wxDefaultSize,
                                wxALIGN_RIGHT);
    disableBox->SetToolTip(_("Checking this option completely disables this tube component."));
    top->Add(disableBox, 0, wxALIGN_RIGHT | wxALL, 10);

    const tweakTubeTestHooks& hooks = tweakGetTubeTestHooks();
    // A button without a hook is greyed out. The transfer button needs none, because its
    // measurement is done in this code.
    sineButton->Enable(hooks.sineWave != nullptr);
    transientButton->Enable(hooks.transient != nullptr);
    bodeButton->Enable(hooks.makeBodeRecorder != nullptr);
}

// Without a module the tests still need a rate, so 44100 Hz is used.
float TweakModuleTubeV2::sampleRate() const { return module ? module->getSampleRate() : 44100.0f; }

// Goes by the tube type and not by the circuit mode. It is also false when there is no record, so
// callers that care about the difference check set first.
bool TweakModuleTubeV2::triode() const { return set && qwxcTube3<float, 0>::isTriode(set->tubeType.getNative()); }

void TweakModuleTubeV2::setStruct(TUBE_SET* record, Vw_miscCoreAccess* owner, Vw_qwxcTube* live, int count,
                                  int opts) {
    // The page borrows these pointers and writes through record while the user edits, so they must
    // stay valid as long as the page uses them. The stage and the module may be null.
    set = record;
    module = owner;
    stage = live;
    stageCount = count;
    options = opts;
    setStruct();
}

// New limits for a slider that may already hold others: the order keeps the
// minimum below the maximum at every step, so the slider never turns round.
static void setRange(qwxSlider* s, float min, float max) {
    // Going from 20..500 to 0.5..10, the new maximum 10 lies below the old minimum 20, so the
    // minimum drops first; the other order would pass through 20..10. On the way back, 500 is set
    // first and then 20.
    if (max < s->m_fMin) {
        s->setMin(min);
        s->setMax(max);
    } else {
        s->setMax(max);
        s->setMin(min);
    }
}

void TweakModuleTubeV2::setStruct() {
    // Brings the whole page in line with the record. The handlers call it again after a change of
    // tube or circuit, so each step has to work on a page that is already filled.
    if (!set) return;
    // With no running stages there is nothing to apply to, but the record can still be edited and
    // tested.
    applyButton->Enable(stageCount > 0);
    const bool tri = triode();
    // A mode that matches none of the three leaves all the flags false: no picture is loaded and
    // the hidden radio button is the one selected.
    const int circuit = set->mode.getNative();
    const bool pp = circuit == TUBE_MODE_PUSH_PULL, se = circuit == TUBE_MODE_SINGLE_ENDED,
               pf = circuit == TUBE_MODE_PLATE_FOLLOWER;

    // The old picture goes first, so an unknown circuit or a failed load does not leave the wrong
    // schematic on show.
    schematic->deleteBitmap();
    const char* picture = pf ? "skins/tube_config_pf.jpg" : se ? "skins/tube_config_se.jpg"
                                                           : pp ? "skins/tube_config_pp.jpg" : nullptr;
    if (picture && schematic->setBitmapFile(picture) && schematic->m_pPicture) {
        qwxBitmap* b = schematic->m_pPicture;
        b->drawFrame(*wxBLACK);
        // The control takes the picture's size, so that none of it is cut.
        if (b->width > 1) schematic->SetMinSize(wxSize(b->width, b->height));
    }
    schematic->refreshControl(true);

    disableBox->SetValue(bool(set->disabled));
    forceBiasBox->Enable(!tri);
    forceBiasBox->SetValue(bool(set->forceBias));
    biasVoltSlider->Enable(forceBiasBox->GetValue());
    biasVoltSlider->setAutoVariable(&set->biasVolt);
    headroomSlider->setAutoVariable(&set->headroomDb);

    (pf ? plateFollower : pp ? pushPull : se ? singleEnded : noCircuit)->SetValue(true);
    // A triode can only be a plate follower here, and the other tubes only push-pull or single
    // ended. Changing between the two families is done by loading a tube template.
    plateFollower->Enable(tri);
    pushPull->Enable(!tri);
    singleEnded->Enable(!tri);

    // The box says that the capacitor is present while the record says that it is absent, so the
    // value is inverted here and again in OnCheckboxUnbypassedClick.
    cathodeCapBox->SetValue(!bool(set->cathodeUnbypassed));
    ckSlider->Enable(cathodeCapBox->GetValue());

    // The slider is untied from the record while its limits change, so the steps in between act on
    // no field. It is tied to plateLoad again once the new range and value are in place.
    plateLoadSlider->setAutoVariable(nullptr);
    if (tri) setRange(plateLoadSlider, 20, 500);
    else setRange(plateLoadSlider, 0.5f, 10);
    plateLoadSlider->setValue(plateLoadSlider->getValue());
    plateLoadSlider->setAutoVariable(&set->plateLoad);
    plateLoadSlider->setLabel(tri ? "Plate load (Rp)" : "Transformer impedance (Z)");

    rkSlider->setAutoVariable(&set->rk);
    ckSlider->setAutoVariable(&set->ck);
    rgSlider->setAutoVariable(&set->rg);

    if (options & 1) {
        // The pointer is tested because an earlier call without the option bit may have destroyed
        // the slider. It is not built again, even if a later call sets the bit.
        if (feedbackSlider) feedbackSlider->setAutoVariable(&set->feedbackDb);
    } else if (feedbackSlider) {
        feedbackSlider->Destroy();
        feedbackSlider = nullptr;
    }

    vppSlider->setAutoVariable(&set->vpp);
    classSlider->setAutoVariable(&set->classAB);
    // Class A to B matters to push-pull alone, in line with the idle current in
    // tweakMeasureTubeTransfer, which reads classAB for that circuit only.
    classSlider->Enable(pp);
    biasAdjustSlider->setAutoVariable(&set->biasAdjust);
    biasAdjustSlider->Enable(tri);
    biasShiftSlider->setAutoVariable(&set->biasShiftFreq);
    biasShiftSlider->Enable(tri);
    attenuationSlider->setAutoVariable(&set->attenuationDb);

    const int character = set->character.getNative();
    // A stored number outside 0 to 15 shows as no selection, and assimilateStruct then leaves that
    // number as it is.
    characterChoice->SetSelection(character >= 0 && character < 16 ? character : wxNOT_FOUND);

    clipLimitSlider->Enable(!pp);
    clipLimitSlider->setAutoVariable(&set->clipLimit);
    clipSoftnessSlider->setAutoVariable(&set->clipSoftness);
    dynBiasSlider->setAutoVariable(&set->dynBiasAmount);
    dynBiasSlider->Enable(!pp);
    trebleBoostSlider->setAutoVariable(&set->trebleBoost);
    // Reads the cathode box, so it must come after the box has been set from the record.
    // OnCheckboxUnbypassedClick applies the same rule and has to change along with this one.
    trebleBoostSlider->Enable(!pp && cathodeCapBox->GetValue());
    couplingSlider->setAutoVariable(&set->couplingFreq);

    sayBypassFreq(true);
    sayMillerFreq(true);

    // The list holds only tubes of the same kind as the current one, so a position in it is not a
    // tube id. If ids 0 and 2 were triodes and 1 was not, id 2 would stand at position 1.
    typeChoice->Clear();
    const int type = set->tubeType.getNative();
    for (int id = 0; id < 100; ++id) {
        const char* name = tweakModuleDialog::tubeName(id);
        // The first id with an empty name ends the list, so the ids in use must follow each other
        // without a gap; 100 is just an upper bound.
        if (!name[0]) break;
        if (qwxcTube3<float, 0>::isTriode(id) != tri) continue;
        // The id travels inside the item's client pointer. It is a plain number, never to be
        // dereferenced or freed, and OnChoiceTemplateSelected casts it back.
        const int at = typeChoice->Append(name, reinterpret_cast<void*>(static_cast<intptr_t>(id)));
        if (id == type) typeChoice->SetSelection(at);
    }

    // The picture size, the labels and the feedback slider may have changed above, so the smallest
    // window size is worked out again before the layout.
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Layout();
}

bool TweakModuleTubeV2::assimilateStruct() {
    // Copies the one setting that has neither a slider binding nor a handler of its own. False
    // means that there is no record, and the test and Apply handlers stop on it.
    if (!set) return false;
    const int sel = characterChoice->GetSelection();
    // Without a selection (a damaged record) the stored character stays.
    if (sel != wxNOT_FOUND) set->character = int32_t(sel);
    return true;
}

void TweakModuleTubeV2::sayBypassFreq(bool live) {
    // False is for a record edited since the stage was set up: the old figure would mislead, so it
    // is replaced by question marks and greyed. True asks the running stage, not the record.
    if (!live) {
        bypassText->SetLabel("Bypass cut frequency: ??");
        bypassText->Enable(false);
        return;
    }
    bypassText->Enable(true);
    const float f = stage ? stage->getBypassFrequency() : -1.0f;
    // Having no stage counts as -1 and ends up here too. The finite test also keeps a NaN, which
    // fails both comparisons, from reaching the conversion to int.
    if (f < 0 || !std::isfinite(f))
        bypassText->SetLabel("Bypass cut frequency: N/A");
    else if (f > 20000)
        bypassText->SetLabel("Bypass cut frequency: > 20 kHz");
    else
        bypassText->SetLabel(wxString::Format("Bypass cut frequency: %d Hz (%.1f dB)", int(f),
                                              double(stage->getBypassDB())));
}

void TweakModuleTubeV2::sayMillerFreq(bool live) {
    if (!live) {
        millerText->SetLabel("Miller frequency: ??");
        millerText->Enable(false);
        return;
    }
    millerText->Enable(true);
    // Follows the same rules as the bypass text. The conversion cuts the fraction, so 1234.9 shows
    // as 1234 Hz, and an infinite value reads N/A and not "> 20 kHz", because the finite test
    // comes first.
    const float f = stage ? stage->getMillerFrequency() : -1.0f;
    if (f < 0 || !std::isfinite(f))
        millerText->SetLabel("Miller frequency: N/A");
    else if (f > 20000)
        millerText->SetLabel("Miller frequency: > 20 kHz");
    else
        millerText->SetLabel(wxString::Format("Miller frequency: %d Hz", int(f)));
}

void TweakModuleTubeV2::OnChoiceTemplateSelected(wxCommandEvent&) {
    if (!set) return;
    const int sel = typeChoice->GetSelection();
    if (sel == wxNOT_FOUND) return;
    // The tube id comes from the item's client data, since the list leaves out tubes of the other
    // kind and its positions do not match the ids.
    const int id = int(reinterpret_cast<intptr_t>(typeChoice->GetClientData(unsigned(sel))));
    set->tubeType = int32_t(id);
    // The template goes into a scratch record first, so that the user's settings survive when only
    // a part of it is wanted. Without a running stage the static loader does the job.
    TUBE_SET scratch;
    if (stage) stage->loadTemplateII(id, scratch);
    else qwxcTube3<float, 0>::loadTemplate(id, scratch);
    if (onlyInternals->GetValue()) {
        set->MU = float(scratch.MU);
        set->EX = float(scratch.EX);
        set->KG1 = float(scratch.KG1);
        set->KP = float(scratch.KP);
        set->KVB = float(scratch.KVB);
        // Copies rp and the two floats that follow it in one go, 12 bytes. This relies on the
        // three being neighbours in TUBE_SET, so a field put between them would break it.
        std::memcpy(&set->rp, &scratch.rp, 3 * sizeof(float32le));  // offsets 100, 104, 108
    } else {
        // Overwrites the record in place, including the tube type written above. The address stays
        // the same, so the slider bindings still point at the right fields.
        std::memcpy(static_cast<void*>(set), &scratch, sizeof *set);
    }
    setStruct();
}

void TweakModuleTubeV2::OnSTubePropertiesClick(wxCommandEvent&) {
    if (!set) return;
    Tubeinternalproperties page(this, ID_TUBE_INTERNALS_PAGE, _("Tube internal properties"), wxDefaultPosition,
                                wxSize(400, 300), tweakPageStyle);
    // The inner page writes straight into the same record, so there is nothing to copy back when
    // it ends.
    page.setStruct(set);
    tweakRunModal(&page);
    // Marked as out of date whether or not anything was changed, because the page does not report
    // edits.
    sayBypassFreq(false);
    sayMillerFreq(false);
}

void TweakModuleTubeV2::OnRadiobuttonPlate(wxCommandEvent&) {
    if (!set) return;
    // The plate load is kept as it is here; it is rescaled only between the two transformer
    // circuits.
    set->mode = int32_t(TUBE_MODE_PLATE_FOLLOWER);
    setStruct();
}

void TweakModuleTubeV2::OnRadiobuttonPush(wxCommandEvent&) {
    if (!set) return;
    // The old mode has to be tested before it is overwritten. A load of 8 becomes 2 here, and
    // OnRadiobuttonSingle multiplies it by 4 to get 8 again. Pressing the button twice does not
    // divide twice, as the mode is push-pull by then.
    if (set->mode == TUBE_MODE_SINGLE_ENDED) set->plateLoad = sanitizeFloat(set->plateLoad.raw()) * 0.25f;
    set->mode = int32_t(TUBE_MODE_PUSH_PULL);
    setStruct();
}

void TweakModuleTubeV2::OnRadiobuttonSingle(wxCommandEvent&) {
    if (!set) return;
    // The reverse of the step in OnRadiobuttonPush, done only when coming from push-pull, so the
    // number is not scaled again on a repeated click.
    if (set->mode == TUBE_MODE_PUSH_PULL) set->plateLoad = sanitizeFloat(set->plateLoad.raw()) * 4.0f;
    set->mode = int32_t(TUBE_MODE_SINGLE_ENDED);
    setStruct();
}

// Plate load, cathode resistor and cathode capacitor count towards the bypass frequency, the grid
// resistor towards the Miller frequency. These handlers only mark the matching text as out of
// date.
void TweakModuleTubeV2::OnPlateScroll(wxScrollEvent&) { sayBypassFreq(false); }
void TweakModuleTubeV2::OnSliderCathRes(wxScrollEvent&) { sayBypassFreq(false); }
void TweakModuleTubeV2::OnSliderBypassCap(wxScrollEvent&) { sayBypassFreq(false); }
void TweakModuleTubeV2::OnInputImpScroll(wxScrollEvent&) { sayMillerFreq(false); }

void TweakModuleTubeV2::OnCheckboxUnbypassedClick(wxCommandEvent&) {
    if (!set) return;
    const bool cap = cathodeCapBox->GetValue();
    set->cathodeUnbypassed = !cap;
    ckSlider->Enable(cap);
    // The capacitor box and the circuit both decide this, so the mode is checked again to keep the
    // slider off for push-pull.
    trebleBoostSlider->Enable(set->mode != TUBE_MODE_PUSH_PULL && cap);
    sayBypassFreq(false);
}

void TweakModuleTubeV2::OnCheckboxForceBiasVoltClick(wxCommandEvent&) {
    if (!set) return;
    // Neither frequency text is marked here, unlike with the capacitor box.
    set->forceBias = forceBiasBox->GetValue();
    biasVoltSlider->Enable(forceBiasBox->GetValue());
}

void TweakModuleTubeV2::OnCheckboxDisableClick(wxCommandEvent&) {
    if (set) set->disabled = disableBox->GetValue();
}

void TweakModuleTubeV2::runStageTest(void (*test)(wxWindow*, Vw_miscCoreAccess*, qwxcTube3<float, 0>*)) {
    if (!set || !test) return;
    // Set up from the record as edited, so a test shows changes that have not been applied yet.
    // The stage ends with this call, so the test must be finished with it on return and must not
    // keep the pointer.
    qwxcTube3<float, 0> local;
    local.setup(sampleRate(), set);
    test(this, module, &local);
}

void TweakModuleTubeV2::OnButtonOscilloscopeClick(wxCommandEvent&) { runStageTest(tweakGetTubeTestHooks().sineWave); }

void TweakModuleTubeV2::OnButtonTransientClick(wxCommandEvent&) { runStageTest(tweakGetTubeTestHooks().transient); }

void TweakModuleTubeV2::OnButtonTransferClick(wxCommandEvent&) {
    // Brings in the character choice before measuring, so the curve belongs to what the page
    // shows.
    if (!assimilateStruct()) return;
    const tweakTubeTransfer t = tweakMeasureTubeTransfer(sampleRate(), set);
    if (t.values.empty()) return;
    std::vector<float> values = t.values;
    qwxAutoGraph graph(this, -1, "Tube transfer function", wxDefaultPosition, wxSize(400, 300), tweakPageStyle);
    qwxAutoGraphFill(graph.m_pGraph, 0, values.data(), (unsigned long)values.size(), t.xMin, t.xMax, -1,
                     t.triode ? "V (rel)" : "A", "V");
    // The idle current is multiplied by 1000 for display, so 0.0012 is written as 1.200 mA.
    graph.annotate(t.biasX, t.biasY,
                   wxString::Format("Bias: %.2f Volt, Idle current: %.3f mA", double(t.biasX),
                                    double(t.idleCurrent) * 1000.0),
                   false, 0);
    const double mu = sanitizeFloat(set->MU.raw());
    if (t.circuit == TUBE_MODE_PLATE_FOLLOWER) {
        const double g = t.gain;
        // The logarithm needs a positive gain: 50 gives about 33.98 dB. Zero or a negative slope
        // shows the lowest float value in place of minus infinity.
        const double dB = g > 0 ? 20.0 * std::log10(g) : -3.4028235e38;
        graph.annotate(0, 0, wxString::Format("Voltage gain: %.2f (%.2f dB)", g, dB), false, -1);
        graph.annotate(0, 0, wxString::Format("Tube has MU: %.2f", mu), false, -1);
        const double vpp = sanitizeFloat(set->vpp.raw());
        const double rp = sanitizeFloat(set->plateLoad.raw());
        // Plate voltage is the supply less the drop across the load, with the load in kilohms.
        // With 300 V, 100 kOhm and 0.0012 A the drop is 120 V and the plate sits at 180 V.
        graph.annotate(0, 0,
                       wxString::Format("VPP: %.2f Volt, Plate voltage: %.2f Volt", vpp,
                                        vpp - rp * 1000.0 * double(t.idleCurrent)),
                       false, -1);
    } else {
        graph.annotate(0, 0, wxString::Format("Tube has MU: %.2f", mu), false, -1);
    }
    tweakRunModal(&graph);
}

void TweakModuleTubeV2::OnButton2Click(wxCommandEvent&) {
    const tweakTubeTestHooks& hooks = tweakGetTubeTestHooks();
    if (!hooks.makeBodeRecorder || !assimilateStruct()) return;
    // The hook hands over a new recorder that this function owns and deletes on every way out. A
    // null one ends the test without a message.
    std::unique_ptr<tweakBodeRecorder> recorder(hooks.makeBodeRecorder());
    if (!recorder) return;
    bool finished;
    // A sweepProgress callback takes the place of the dialog, so the sweep can run without showing
    // a progress window.
    if (sweepProgress) {
        finished = tweakRunTubeSweep(set, *recorder, sweepProgress);
    } else {
        wxBusyCursor busy;
        // The maximum of 20 has to equal the number of rounds in tweakRunTubeSweep, as the count
        // of rounds done goes straight to Update. Update returns false once the user cancels,
        // which stops the sweep.
        wxProgressDialog progress("Bode (frequency response)", _("Measuring the frequency response..."), 20, this,
                                  wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME);
        finished = tweakRunTubeSweep(set, *recorder, [&](int done, int) { return progress.Update(done); });
    }
    // The progress dialog and busy cursor ended with the block above, so neither is in the way of
    // the plot. A cancelled sweep draws nothing.
    if (finished) recorder->displayPlot(this, 44100.0f, "Bode (frequency response)");
}

// The running stage is set up again with processing skipped and the module's GUI
// section held; both are given back on every way out.
class tweakSkippedSection {
public:
    // A null module makes both the constructor and the destructor do nothing, so callers need no
    // test of their own.
    explicit tweakSkippedSection(Vw_miscCoreAccess* module) : m(module) {
        if (!m) return;
        m->doSkipProcessing();
        m->enterGUISection();
    }
    // Processing is allowed again first and the GUI section is left last, so the section is still
    // held when the skipping ends.
    ~tweakSkippedSection() {
        if (!m) return;
        m->dontSkipProcessing();
        m->leaveGUISection();
    }
    // Not copyable, because each copy would give back the same skip and section once more.
    tweakSkippedSection(const tweakSkippedSection&) = delete;
    tweakSkippedSection& operator=(const tweakSkippedSection&) = delete;

private:
    Vw_miscCoreAccess* m;
};

void TweakModuleTubeV2::OnSApplyClick(wxCommandEvent&) {
    if (!assimilateStruct() || stageCount < 1 || !stage) return;
    // The rate is read before the section starts, which leaves less to do while processing is
    // skipped.
    const float rate = sampleRate();
    // Must be declared before setup runs and stay alive after it. It lasts until the function
    // returns, so the two texts are also read from the stage inside the section.
    tweakSkippedSection section(module);
    stage->setup(rate, set);
    sayBypassFreq(true);
    sayMillerFreq(true);
}

void TweakModuleTubeV2::OnSDoneClick(wxCommandEvent&) {
    // Saves the character but does not set up the running stage; edits made since the last Apply
    // are in the record alone.
    assimilateStruct();
    // EndModal is only valid for a dialog shown modally, so on a page shown any other way this
    // button does not close it.
    if (IsModal()) EndModal(0);
}

// The close box ends the page as Cancel: the Character choice is not written.
void TweakModuleTubeV2::OnCloseWindow(wxCloseEvent& event) { event.Skip(); }

// ---------------------------------------------------------------- internal properties

enum {
    // Some of these numbers also appear on the tube page. They do not clash, since each dialog has
    // its own event table and wxWidgets does not pass command events on beyond a dialog.
    ID_TIP_MU = 10000,
    ID_TIP_EX = 10002,
    ID_TIP_KG1 = 10001,
    ID_TIP_KP = 10003,
    ID_TIP_KVB = 10004,
    ID_TIP_CGP = 10005,
    ID_TIP_DONE = 10030
};

wxIMPLEMENT_DYNAMIC_CLASS(Tubeinternalproperties, wxDialog);

wxBEGIN_EVENT_TABLE(Tubeinternalproperties, wxDialog)
    EVT_COMMAND_SCROLL(ID_TIP_CGP, Tubeinternalproperties::OnSliderCapGP)
    EVT_BUTTON(ID_TIP_DONE, Tubeinternalproperties::OnSDoneClick)
    EVT_CLOSE(Tubeinternalproperties::OnCloseWindow)
wxEND_EVENT_TABLE()

Tubeinternalproperties::Tubeinternalproperties(wxWindow* parent, wxWindowID id, const wxString& caption,
                                               const wxPoint& pos, const wxSize& size, long style) {
    Init();
    Create(parent, id, caption, pos, size, style);
}

void Tubeinternalproperties::Init() {
    muSlider = exSlider = kg1Slider = kpSlider = kvbSlider = cgpSlider = nullptr;
}

bool Tubeinternalproperties::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                    const wxSize& size, long style) {
    // As on the tube page, the pointers are cleared before the controls are built and not after.
    Init();
    return createPage(parent, id, caption, pos, size, style);
}

void Tubeinternalproperties::CreateControls() {
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    const wxSize size(200, 24);
    // Maximum before minimum again: MU runs from 2 to 150. These limits are fixed and do not
    // depend on the tube type.
    muSlider = makeSlider(ID_TIP_MU, size, 0, 1, 1, "MU", 150, 2, "%.02f");
    exSlider = makeSlider(ID_TIP_EX, size, 0, 3, 1, "EX", 3, 1, "%.05f");
    kg1Slider = makeSlider(ID_TIP_KG1, size, 0, 3, 1, "KG1", 3000, 500, "%.02f");
    kpSlider = makeSlider(ID_TIP_KP, size, 0, 5, 1, "KP", 3000, 20, "%.02f");
    kvbSlider = makeSlider(ID_TIP_KVB, size, 0, 3, 1, "KVB", 2000, 10, "%.02f");
    cgpSlider = makeSlider(ID_TIP_CGP, size, 0, 4, 1, "Grid-Plate capacitance", 10, 0.1f, "%.02f pFarad");
    top->AddSpacer(5);
    for (qwxSlider* s : {muSlider, exSlider, kg1Slider, kpSlider, kvbSlider, cgpSlider})
        top->Add(s, 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT, 5);
    top->Add(new wxStaticText(this, wxID_STATIC,
                              _("For details, please see\nhttps://en.wikipedia.org/wiki/Vacuum_tube_models"),
                              wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL),
             0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    top->Add(new wxButton(this, ID_TIP_DONE, _("Done")), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
}

void Tubeinternalproperties::setStruct(TUBE_SET* record) {
    set = record;
    // With a null record the sliders keep whatever they had, and OnSliderCapGP writes nothing. The
    // record is borrowed and must outlive the page.
    if (!set) return;
    muSlider->setAutoVariable(&set->MU);
    exSlider->setAutoVariable(&set->EX);
    kg1Slider->setAutoVariable(&set->KG1);
    kpSlider->setAutoVariable(&set->KP);
    kvbSlider->setAutoVariable(&set->KVB);
    // Shown in picofarads, clamped for the display only: opening keeps the stored value.
    cgpSlider->setValue(sanitizeFloat(set->cgp.raw()) / 1e-12f);
}

void Tubeinternalproperties::OnSliderCapGP(wxScrollEvent&) {
    // The capacitance is not bound directly, since the slider works in picofarads and the record
    // in farads: 4.7 is stored as 4.7e-12. The write happens only when the slider is moved.
    if (set) set->cgp = cgpSlider->getValue() * 1e-12f;
}

void Tubeinternalproperties::OnSDoneClick(wxCommandEvent&) {
    // The edits are already in the record by now, so Done has nothing to save and there is no way
    // to cancel them.
    if (IsModal()) EndModal(0);
}

void Tubeinternalproperties::OnCloseWindow(wxCloseEvent& event) {
    // Closing the window ends a modal page with the same result as Done, and the edits stay.
    // Otherwise Skip passes the event on to the default handling.
    if (IsModal()) EndModal(0);
    else event.Skip();
}
