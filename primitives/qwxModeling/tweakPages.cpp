/*
 * Implements the modal pages that edit one component's setup record in place: a filter, the signal
 * input/output shaping, the feedback coefficient and a plain level. A page is created first, which
 * builds its controls, and then receives its record through setStruct, which loads the widgets
 * from it. From then on the widgets write into the record, and on the pages with running DSP
 * objects the handlers also pass the change on to them. Those updates run inside a LiveSection,
 * which brackets them with the module's GUI section. Closing a page undoes nothing, since the
 * record has been changed along the way.
 */
#include "qwxModeling/tweakPages.h"

#include <cmath>

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "qwxAudioPlugin/Vw_miscCoreAccess.h"
#include "qwxControl/qwxSlider.h"
#include "qwxControl/qwxStaticControls.h"
#include "qwxCrackers.h"
#include "qwxCreateDialog.h"
#include "qwxStorage/qwxLevel.h"

// ---------------------------------------------------------------- shared shape

tweakPage::LiveSection::LiveSection(Vw_miscCoreAccess* module) : m(module) {
    // Without a module the section does nothing, so a page can also work on a record that no
    // running module uses.
    if (m) m->enterGUISection();
}

// Leaves in the destructor, so each way out of the enclosing scope, early returns included, gives
// the section back.
tweakPage::LiveSection::~LiveSection() {
    if (m) m->leaveGUISection();
}

bool tweakPage::createPage(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                           const wxSize& size, long style) {
    // CreateControls is handed over as a callback, so the shared helper decides when in the
    // creation of the window the controls are built.
    return qwxCreateDialog(this, parent, id, caption, pos, size, style, [this] { CreateControls(); });
}

namespace {
const int kSliderLabelSize = 15;
}  // namespace

// Builds a horizontal slider with the page's look but adds it to no sizer; the caller does that.
// The order of the arguments needs care: max comes before min.
qwxSlider* tweakPage::makeSlider(wxWindowID id, const wxSize& size, int skinType, float fLog, float initial,
                                 const wxString& label, float max, float min, const wxString& format) {
    qwxSlider* s = new qwxSlider(this, id, wxDefaultPosition, size, wxNO_BORDER);
    s->setVertical(false);
    s->m_fLog = fLog;
    s->setBitmapPath("skins");
    s->setType(skinType);
    s->setValue(initial);
    s->setLabel(label);
    s->setMax(max);
    s->setMin(min);
    s->setValuePrintf(format);
    // Captions as legible as the page's own texts: their size and colour.
    s->m_iLabelSize = kSliderLabelSize;
    s->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    // The caption sits above the track: a slider as low as its handle would hide
    // the handle under it, so it grows to show both.
    const int fit = s->m_iHandleHeight + s->m_iLabelSize;
    // Sets the minimum size as well as the size, so that a sizer cannot shrink the slider again.
    // With a handle 20 high, a slider asked for at 16 becomes 20 + 15 = 35 high.
    if (fit > size.y) {
        s->SetMinSize(wxSize(size.x, fit));
        s->SetSize(wxSize(size.x, fit));
    }
    return s;
}

// The seven filter types a choice offers; the stored type is the index plus one.
static void appendFilterTypes(wxChoice* choice) {
    // The order is part of the stored format: "Low pass" at index 3 is type 4. Inserting or moving
    // a name would change the meaning of existing records.
    const char* names[] = {"Eq", "Low shelf", "High shelf", "Low pass", "High pass", "Notch", "Band pass"};
    for (const char* n : names) choice->Append(wxGetTranslation(n));
}

// The list entry of a stored type; none for off and the variant forms without an entry.
static int choiceIndexOfType(int type) { return type >= 1 && type <= 7 ? type - 1 : wxNOT_FOUND; }

// Binds a slider to a record field: the field's value, quietly sanitised and
// clamped into the slider's range, is written back at once.
static void bindQuietly(qwxSlider* slider, float32le* field) {
    // The pointer is set directly and the field is read before setValue runs, so the slider's
    // earlier value never reaches the record.
    slider->m_pAutoVariable = field;
    slider->setValue(float(*field));
}

// ---------------------------------------------------------------- filter page

enum {
    // These numbers recur on the other pages with other meanings, for instance 10001 and 10002.
    // That works because each dialog handles its own events; within one page they must stay
    // unique.
    ID_GF_TYPE = 10025,
    ID_GF_FREQ = 10128,
    ID_GF_GAIN = 10000,
    ID_GF_Q = 10001,
    ID_GF_OUTGAIN = 10002,
    ID_GF_DONE = 10027
};

wxIMPLEMENT_DYNAMIC_CLASS(TweakModuleGenfilter, wxDialog);

// EVT_COMMAND_SCROLL covers all kinds of scroll event, so the filters follow while the handle is
// being dragged and not just when it is released.
wxBEGIN_EVENT_TABLE(TweakModuleGenfilter, wxDialog)
    EVT_CHOICE(ID_GF_TYPE, TweakModuleGenfilter::OnSChoiceTypeSelected)
    EVT_COMMAND_SCROLL(ID_GF_FREQ, TweakModuleGenfilter::OnSliderFreq)
    EVT_COMMAND_SCROLL(ID_GF_GAIN, TweakModuleGenfilter::OnSliderGain)
    EVT_COMMAND_SCROLL(ID_GF_Q, TweakModuleGenfilter::OnQwxslider1Scroll)
    EVT_COMMAND_SCROLL(ID_GF_OUTGAIN, TweakModuleGenfilter::OnQwxslider2Scroll)
    EVT_BUTTON(ID_GF_DONE, TweakModuleGenfilter::OnSDoneClick)
    EVT_CLOSE(TweakModuleGenfilter::OnCloseWindow)
wxEND_EVENT_TABLE()

TweakModuleGenfilter::TweakModuleGenfilter(wxWindow* parent, wxWindowID id, const wxString& caption,
                                           const wxPoint& pos, const wxSize& size, long style) {
    Init();
    Create(parent, id, caption, pos, size, style);
}

// Clears the widget pointers only. The constructor and Create both call it, so it must run before
// CreateControls and never after, or the page would lose track of its widgets.
void TweakModuleGenfilter::Init() {
    typeChoice = nullptr;
    freqSlider = gainSlider = qSlider = outGainSlider = nullptr;
    typeMarker = freqMarker = gainMarker = qMarker = outGainMarker = legend = nullptr;
}

bool TweakModuleGenfilter::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                  const wxSize& size, long style) {
    Init();
    return createPage(parent, id, caption, pos, size, style);
}

// Fills a two-column grid row by row: a control on the left, its marker on the right. Each
// marker() call must directly follow its control's Add, or the star would appear beside another
// row.
void TweakModuleGenfilter::CreateControls() {
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    wxFlexGridSizer* grid = new wxFlexGridSizer(2, 0, 0);
    top->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    // Starts as a single blank that holds the cell; sayThroughController later appends the star to
    // it.
    auto marker = [&]() {
        wxStaticText* t = new wxStaticText(this, wxID_STATIC, _(" "));
        grid->Add(t, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        return t;
    };
    typeChoice = new wxChoice(this, ID_GF_TYPE, wxDefaultPosition, wxSize(200, -1));
    appendFilterTypes(typeChoice);
    grid->Add(typeChoice, 0, wxALL, 5);
    typeMarker = marker();
    freqSlider = makeSlider(ID_GF_FREQ, wxSize(200, 24), 0, 6, 1, "Frequency", QWX_FILTER_PAGE_HIGHEST_HZ,
                            QWX_FILTER_PAGE_LOWEST_HZ, "%.02f Hz");
    grid->Add(freqSlider, 0, wxALL, 5);
    freqMarker = marker();
    gainSlider = makeSlider(ID_GF_GAIN, wxSize(200, 24), 0, -1, 0, "Band gain", QWX_FILTER_PAGE_LARGEST_DB,
                            -QWX_FILTER_PAGE_LARGEST_DB, "%.02f dB");
    grid->Add(gainSlider, 0, wxALL, 5);
    gainMarker = marker();
    qSlider = makeSlider(ID_GF_Q, wxSize(200, 24), 0, 4, 0.7f, "Q (bandwidth)", QWX_FILTER_PAGE_HIGHEST_Q,
                         QWX_FILTER_PAGE_LOWEST_Q, "%.02f");
    grid->Add(qSlider, 0, wxALL, 5);
    qMarker = marker();
    outGainSlider = makeSlider(ID_GF_OUTGAIN, wxSize(200, 16), 1, -1, 0, "Overall gain", QWX_FILTER_PAGE_LARGEST_DB,
                               -QWX_FILTER_PAGE_LARGEST_DB, "%.02f dB");
    grid->Add(outGainSlider, 0, wxALL, 5);
    outGainMarker = marker();
    // Shares the last rows with the Done button: the legend stays blank unless at least one
    // setting is marked as driven by a controller.
    legend = new wxStaticText(this, wxID_STATIC, _(" "));
    grid->Add(legend, 1, wxEXPAND | wxALL, 5);
    grid->Add(new wxStaticText(this, wxID_STATIC, _(" ")), 0, wxALL, 5);
    wxButton* done = new wxButton(this, ID_GF_DONE, _("Done"));
    done->SetDefault();
    grid->Add(done, 0, wxALL, 5);
    // The page starts without a record, and the handlers do nothing until setStruct supplies one.
    // As this runs during creation, a setStruct call made before Create would be lost.
    set = nullptr;
    filtersFloat = nullptr;
    filtersDouble = nullptr;
}

// Takes the single-precision filters. Of the two filter pointers at most one is set, and the other
// is cleared so that retune cannot reach filters of an earlier call.
void TweakModuleGenfilter::setStruct(GENFILTER_SET* record, qwxcGenfilter<float, 0>* filters, int count,
                                     int mask) {
    set = record;
    filtersFloat = filters;
    filtersDouble = nullptr;
    filterCount = count;
    controllerMask = mask;
    setStruct();
}

// The double-precision counterpart; filters points to count consecutive objects, which must stay
// alive as long as the page can send scroll events.
void TweakModuleGenfilter::setStruct(GENFILTER_SET* record, qwxcGenfilter<double, 1>* filters, int count,
                                     int mask) {
    set = record;
    filtersFloat = nullptr;
    filtersDouble = filters;
    filterCount = count;
    controllerMask = mask;
    setStruct();
}

// Types 4 and 5 are the low pass and the high pass of the list, which have no band gain to set.
// The mask can switch the slider off for the remaining types too.
bool TweakModuleGenfilter::bandGainApplies(int type) const {
    return !(controllerMask & GENFILTER_DISABLE_GAIN) && type != 4 && type != 5;
}

// Loads the widgets from the record. The DISABLE bits of the mask grey a control out, while the
// MARK bits only put a star beside it; the two are independent, so a marked control can still be
// usable.
void TweakModuleGenfilter::setStruct() {
    if (!set) return;
    const int type = set->type.getNative();
    // Binding writes the cleaned value back into the record, so merely opening the page can change
    // a field that was out of range.
    bindQuietly(freqSlider, &set->freq);
    freqSlider->Enable(!(controllerMask & GENFILTER_DISABLE_FREQ));
    if (controllerMask & GENFILTER_MARK_FREQ) sayThroughController(freqMarker);
    bindQuietly(gainSlider, &set->dB);
    gainSlider->Enable(bandGainApplies(type));
    if (controllerMask & GENFILTER_MARK_GAIN) sayThroughController(gainMarker);
    bindQuietly(qSlider, &set->Q);
    qSlider->Enable(!(controllerMask & GENFILTER_DISABLE_Q));
    if (controllerMask & GENFILTER_MARK_Q) sayThroughController(qMarker);
    bindQuietly(outGainSlider, &set->gainDB);
    outGainSlider->Enable(!(controllerMask & GENFILTER_DISABLE_OUTGAIN));
    if (controllerMask & GENFILTER_MARK_OUTGAIN) sayThroughController(outGainMarker);
    // Off and the variant forms have no entry: nothing is selected and the record
    // keeps its type until the user picks one.
    typeChoice->SetSelection(choiceIndexOfType(type));
    typeChoice->Enable(!(controllerMask & GENFILTER_DISABLE_TYPE));
    if (controllerMask & GENFILTER_MARK_TYPE) sayThroughController(typeMarker);
    // The markers may have grown by a star, so the sizers have to place everything anew.
    Layout();
}

// Each marked setting calls this; the legend text is simply set again, while the star is appended
// to the marker's own blank.
void TweakModuleGenfilter::sayThroughController(wxStaticText* marker) {
    const wxColour darkRed(150, 0, 0);
    legend->SetLabel("* Through controller");
    legend->SetForegroundColour(darkRed);
    marker->SetLabel(marker->GetLabel() + "*");
    marker->SetForegroundColour(darkRed);
}

// Applies one setter to each running filter. The callers pass generic lambdas because the same
// call has to compile for the float and the double filter class.
template <typename Apply>
void TweakModuleGenfilter::retune(Apply apply) {
    // Checked before the section is entered, so a page without filters edits the record and does
    // not hold up the module.
    if (!set || filterCount < 1) return;
    // The audio thread runs these filters: a new setting reaches it whole.
    LiveSection section(liveModule);
    for (int i = 0; i < filterCount; ++i) {
        if (filtersFloat) apply(filtersFloat[i]);
        if (filtersDouble) apply(filtersDouble[i]);
    }
}

// Reads the record and not the slider: the slider is bound to the field and has to have stored its
// new value there before this handler runs. The other three slider handlers rely on the same
// order.
void TweakModuleGenfilter::OnSliderFreq(wxScrollEvent&) {
    retune([this](auto& f) { f.setFreq(float(set->freq)); });
}

void TweakModuleGenfilter::OnSliderGain(wxScrollEvent&) {
    retune([this](auto& f) { f.setDB(float(set->dB)); });
}

void TweakModuleGenfilter::OnQwxslider1Scroll(wxScrollEvent&) {
    retune([this](auto& f) { f.setQ(float(set->Q)); });
}

void TweakModuleGenfilter::OnQwxslider2Scroll(wxScrollEvent&) {
    retune([this](auto& f) { f.setGain_in_DB(float(set->gainDB)); });
}

void TweakModuleGenfilter::OnSChoiceTypeSelected(wxCommandEvent&) {
    if (!set) return;
    const int sel = typeChoice->GetSelection();
    if (sel == wxNOT_FOUND) return;
    // Stores the index plus one, so "High shelf" at index 2 becomes type 3. The choice is not
    // bound to the record as the sliders are, which is why the write happens here.
    set->type = int32_t(sel + 1);
    retune([this](auto& f) { f.setType(set->type.getNative()); });
    // Picking "Low pass" (index 3, type 4) greys the band gain out, and picking "Notch" (type 6)
    // brings it back unless the mask forbids it.
    gainSlider->Enable(bandGainApplies(sel + 1));
}

void TweakModuleGenfilter::OnSDoneClick(wxCommandEvent&) {
    // EndModal is only valid for a dialog run by ShowModal, hence the check.
    if (IsModal()) EndModal(0);
}

// Skipping passes the event on to wxDialog's own handling, which ends the dialog.
void TweakModuleGenfilter::OnCloseWindow(wxCloseEvent& event) { event.Skip(); }

// ---------------------------------------------------------------- signal input/output page

enum { ID_IO_LEVEL = 10002, ID_IO_DONE = 10027, ID_IO_INPUT_PICTURE = 10037, ID_IO_OUTPUT_PICTURE = 10013 };

// Ids of the six band rows: Enable, type choice, Band gain, Frequency, Q.
static const int ioRowIds[TweakModuleSignalIO::bandCount][5] = {
    {10034, 10025, 10000, 10128, 10001}, {10003, 10004, 10006, 10005, 10007}, {10008, 10009, 10011, 10010, 10012},
    {10016, 10017, 10019, 10018, 10020}, {10021, 10022, 10024, 10023, 10026}, {10028, 10029, 10031, 10030, 10032}};

wxIMPLEMENT_DYNAMIC_CLASS(TweakModuleSignalIO, wxDialog);

// The check boxes and choices of all rows share one handler each through wxID_ANY. The band
// sliders are missing here because makeRow binds them, while the level slider has its own entry.
wxBEGIN_EVENT_TABLE(TweakModuleSignalIO, wxDialog)
    EVT_CLOSE(TweakModuleSignalIO::OnCloseWindow)
    EVT_COMMAND_SCROLL(ID_IO_LEVEL, TweakModuleSignalIO::OnQwxslider2Scroll)
    EVT_CHECKBOX(wxID_ANY, TweakModuleSignalIO::OnCheckboxes)
    EVT_CHOICE(wxID_ANY, TweakModuleSignalIO::OnSChoices)
    EVT_BUTTON(ID_IO_DONE, TweakModuleSignalIO::OnSDoneClick)
wxEND_EVENT_TABLE()

TweakModuleSignalIO::TweakModuleSignalIO(wxWindow* parent, wxWindowID id, const wxString& caption,
                                         const wxPoint& pos, const wxSize& size, long style) {
    Init();
    Create(parent, id, caption, pos, size, style);
}

// Resets the rows to empty widget pointers; like on the filter page it has to come before the
// controls are built.
void TweakModuleSignalIO::Init() {
    levelSlider = nullptr;
    for (BandRow& r : rows) r = BandRow();
}

bool TweakModuleSignalIO::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                 const wxSize& size, long style) {
    Init();
    return createPage(parent, id, caption, pos, size, style);
}

// Builds the widgets of one band and stores them in rows[row]; the row number also selects the ids
// and, through band(), the record the widgets will edit. The controls get their values later, in
// setStruct.
wxSizer* TweakModuleSignalIO::makeRow(wxWindow*, int row) {
    const int* ids = ioRowIds[row];
    BandRow& r = rows[row];
    wxBoxSizer* s = new wxBoxSizer(wxVERTICAL);
    r.enable = new wxCheckBox(this, ids[0], _("Enable"));
    s->Add(r.enable, 0, wxALL, 5);
    r.type = new wxChoice(this, ids[1], wxDefaultPosition, wxSize(200, -1));
    appendFilterTypes(r.type);
    s->Add(r.type, 0, wxALL, 5);
    r.gain = makeSlider(ids[2], wxSize(200, 24), 0, -1, 0, "Band gain", 32, -32, "%.02f dB");
    s->Add(r.gain, 0, wxALL, 5);
    r.freq = makeSlider(ids[3], wxSize(200, 16), 1, 5, 1000, "Frequency", 20000, 20, "%.02f Hz");
    s->Add(r.freq, 0, wxALL, 5);
    r.q = makeSlider(ids[4], wxSize(200, 16), 1, 4, 0.7f, "Q (bandwidth)", 10, 0.1f, "%.02f");
    s->Add(r.q, 0, wxALL, 5);
    // Every kind of scroll event of the three band sliders.
    const wxEventTypeTag<wxScrollEvent>* kinds[] = {&wxEVT_SCROLL_TOP,      &wxEVT_SCROLL_BOTTOM,
                                                    &wxEVT_SCROLL_LINEUP,   &wxEVT_SCROLL_LINEDOWN,
                                                    &wxEVT_SCROLL_PAGEUP,   &wxEVT_SCROLL_PAGEDOWN,
                                                    &wxEVT_SCROLL_THUMBTRACK, &wxEVT_SCROLL_THUMBRELEASE,
                                                    &wxEVT_SCROLL_CHANGED};
    // The same nine kinds that EVT_COMMAND_SCROLL would cover, bound for three sliders, which
    // makes 27 bindings per row. The row ids come from a table, so a loop replaces 18 entries in
    // the event table.
    for (const auto* kind : kinds)
        for (int c = 2; c < 5; ++c) Bind(*kind, &TweakModuleSignalIO::OnSlider, this, ids[c]);
    return s;
}

void TweakModuleSignalIO::CreateControls() {
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    wxBoxSizer* across = new wxBoxSizer(wxHORIZONTAL);
    top->Add(across, 0, wxALL, 5);

    wxStaticBoxSizer* in = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Input shaping")), wxVERTICAL);
    across->Add(in, 0, wxALL, 5);
    wxBoxSizer* strip = new wxBoxSizer(wxHORIZONTAL);
    in->Add(strip, 0, wxALL, 5);
    qwxStaticBitmap* inPicture = new qwxStaticBitmap(this, ID_IO_INPUT_PICTURE, wxDefaultPosition, wxDefaultSize,
                                                     wxNO_BORDER);
    inPicture->setBitmapFile("skins/tweak_input.png");
    inPicture->setHSLModifiers("");
    strip->Add(inPicture, 0, wxALIGN_BOTTOM | wxALL, 5);
    levelSlider = makeSlider(ID_IO_LEVEL, wxSize(150, 16), 1, 7, 1, "Nominal input level", 10, 0.01f, "%.03f Volt");
    strip->Add(levelSlider, 0, wxALIGN_BOTTOM | wxALL, 5);
    // Rows 0 to 2 sit in the input box and rows 3 to 5 in the output box; this split must agree
    // with band() and bandFlag().
    for (int r = 0; r < 3; ++r) in->Add(makeRow(this, r), 0, wxALL, 5);

    across->Add(new wxStaticText(this, 5105, _("->")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    wxStaticBoxSizer* out = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Output shaping")), wxVERTICAL);
    across->Add(out, 0, wxALL, 5);
    qwxStaticBitmap* outPicture = new qwxStaticBitmap(this, ID_IO_OUTPUT_PICTURE, wxDefaultPosition, wxDefaultSize,
                                                      wxNO_BORDER);
    outPicture->setBitmapFile("skins/tweak_output.png");
    outPicture->setHSLModifiers("");
    out->Add(outPicture, 0, wxALL, 5);
    for (int r = 3; r < 6; ++r) out->Add(makeRow(this, r), 0, wxALL, 5);

    wxButton* done = new wxButton(this, ID_IO_DONE, _("Done"));
    done->SetDefault();
    top->Add(done, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
}

// Maps a row to its filter record: row 1 is input[1], row 4 is output[1]. The record must be set,
// as there is no check here; callers test it first.
GENFILTER_SET* TweakModuleSignalIO::band(int i) const {
    return i < 3 ? &set->input[i] : &set->output[i - 3];
}

// Uses the same split as band(), so a row's switch and its filter belong together.
boolxe* TweakModuleSignalIO::bandFlag(int i) const { return i < 3 ? &set->inputOn[i] : &set->outputOn[i - 3]; }

// Loads all rows from the record and then updates the running stage. The handlers call it again
// with the same arguments after an edit, so it must stay safe to repeat.
void TweakModuleSignalIO::setStruct(SIGNALIO_SET* record, Vw_qwxcSignalIO* stage) {
    set = record;
    io = stage;
    if (!set) return;
    for (int i = 0; i < bandCount; ++i) {
        BandRow& r = rows[i];
        GENFILTER_SET* b = band(i);
        const bool on = bool(*bandFlag(i));
        r.enable->SetValue(on);
        r.type->SetSelection(choiceIndexOfType(b->type.getNative()));
        r.freq->setAutoVariable(&b->freq);
        r.gain->setAutoVariable(&b->dB);
        r.q->setAutoVariable(&b->Q);
        // A band that is switched off keeps its settings in the record; its controls are only
        // greyed out until it is enabled again.
        r.type->Enable(on);
        r.freq->Enable(on);
        r.q->Enable(on);
        const int t = b->type.getNative();
        // Narrower than the filter page's rule: notch (6) and band pass (7) get no band gain here
        // either. Types 8 and 9 do have one although the choice offers no entry for them.
        const bool hasGain = t == 1 || t == 2 || t == 3 || t == 8 || t == 9;
        r.gain->Enable(on && hasGain);
    }
    levelSlider->setAutoVariable(&set->level);
    // Comes last, so the stage receives the record after the binding of the sliders has had its
    // effect on the fields.
    refreshLive();
}

// Hands the whole record to the stage instead of single settings, within one section so that the
// audio thread does not meet a half-updated set of bands. Without a stage only the record is
// edited.
void TweakModuleSignalIO::refreshLive() {
    if (!set || !io) return;
    LiveSection section(liveModule);
    io->refresh(set);
}

void TweakModuleSignalIO::OnCheckboxes(wxCommandEvent&) {
    if (!set) return;
    // All six flags are written, whichever box was clicked. The other boxes still show what
    // setStruct loaded from their flags, so these keep their values.
    for (int i = 0; i < bandCount; ++i) *bandFlag(i) = rows[i].enable->GetValue();
    setStruct(set, io);
}

void TweakModuleSignalIO::OnSChoices(wxCommandEvent& event) {
    if (!set) return;
    // Only the band whose choice changed is written: the others may hold a type
    // that has no entry, which a choice without a selection would overwrite.
    for (int i = 0; i < bandCount; ++i) {
        // The handler serves all choices, so the id of the event tells which row was changed.
        if (rows[i].type->GetId() != event.GetId()) continue;
        const int sel = rows[i].type->GetSelection();
        // An entry is stored as its index plus one, so "Band pass" at index 6 becomes 7; no
        // selection is stored as 0, the off type.
        band(i)->type = int32_t(sel == wxNOT_FOUND ? 0 : sel + 1);
    }
    // Reloads the rows, since the new type decides whether the band gain is available, and passes
    // the record to the stage.
    setStruct(set, io);
}

// The slider that moved has its field bound already, so reloading from the record keeps the new
// value and ends in refreshLive.
void TweakModuleSignalIO::OnSlider(wxScrollEvent&) {
    if (set) setStruct(set, io);
}

// The nominal level affects no other control, so the stage is refreshed without reloading the
// rows.
void TweakModuleSignalIO::OnQwxslider2Scroll(wxScrollEvent&) { refreshLive(); }

void TweakModuleSignalIO::OnSDoneClick(wxCommandEvent&) {
    if (IsModal()) EndModal(0);
}

void TweakModuleSignalIO::OnCloseWindow(wxCloseEvent& event) { event.Skip(); }

// ---------------------------------------------------------------- feedback page

enum { ID_NFB_SLIDER = 10001, ID_NFB_INVERTED = 10110, ID_NFB_DONE = 10027 };

// The coefficient is a single signed number, which this page shows as a size on the slider and a
// sign in the check box.
wxIMPLEMENT_DYNAMIC_CLASS(TweakModuleNFB, wxDialog);

wxBEGIN_EVENT_TABLE(TweakModuleNFB, wxDialog)
    EVT_CLOSE(TweakModuleNFB::OnCloseWindow)
    EVT_COMMAND_SCROLL(ID_NFB_SLIDER, TweakModuleNFB::OnQwxsliderScroll)
    EVT_CHECKBOX(ID_NFB_INVERTED, TweakModuleNFB::OnCheckbox1Click)
    EVT_BUTTON(ID_NFB_DONE, TweakModuleNFB::OnSDoneClick)
wxEND_EVENT_TABLE()

TweakModuleNFB::TweakModuleNFB(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                               const wxSize& size, long style) {
    Init();
    Create(parent, id, caption, pos, size, style);
}

void TweakModuleNFB::Init() {
    slider = nullptr;
    inverted = nullptr;
}

bool TweakModuleNFB::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                            const wxSize& size, long style) {
    Init();
    return createPage(parent, id, caption, pos, size, style);
}

// Uses a three-column grid: a blank or spare cell, the label, then the control. The blank texts
// keep the cells in step, so removing one would shift all that follow.
void TweakModuleNFB::CreateControls() {
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    wxFlexGridSizer* grid = new wxFlexGridSizer(3, 0, 0);
    top->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto text = [&](const wxString& label, int flags) {
        wxStaticText* t = new wxStaticText(this, wxID_STATIC, label);
        grid->Add(t, 0, flags | wxALL, 5);
        return t;
    };
    text(_(" "), wxALIGN_CENTER_HORIZONTAL);
    text(_("Feedback"), wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
    slider = makeSlider(ID_NFB_SLIDER, wxSize(175, 16), 1, 5, 1.0f, "Coefficient", 10, 0, "%.2f");
    slider->setToolTip(
        _("The coefficient is an adjustment in regard to the actual feedback against its design value."), false);
    grid->Add(slider, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    text(_(" "), wxALIGN_CENTER_HORIZONTAL);
    text(_("Inverted"), wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
    inverted = new wxCheckBox(this, ID_NFB_INVERTED, wxEmptyString);
    inverted->SetValue(false);
    inverted->SetToolTip(_("Checking this box actually invertes the phase of the feedback,\n"
                           "making it \"positive\". In small amounts this will add pleasing distortion\n"
                           "to the stage, but if going over a certain limit it will cause\n"
                           "excessive feedback noise!"));
    grid->Add(inverted, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    text(_(" "), wxALIGN_CENTER_HORIZONTAL);
    text(_(" "), wxALIGN_CENTER_VERTICAL)->SetForegroundColour(wxColour(150, 0, 0));
    wxButton* done = new wxButton(this, ID_NFB_DONE, _("Done"));
    done->SetDefault();
    grid->Add(done, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
}

// Splits the stored number: -2.5 puts the slider at 2.5 and ticks the box. The slider is not bound
// to the field, because its own value would overwrite the sign. The module pointer is kept, but a
// change made here goes to the record alone.
void TweakModuleNFB::setStruct(float32le* field, Vw_miscCoreAccess* owner) {
    coefficient = field;
    module = owner;
    if (!coefficient) return;
    // Cleaned before it is split, so the slider and the sign test both work on the same usable
    // number.
    const float x = sanitizeFloat(coefficient->raw());
    slider->setValue(std::fabs(x));
    inverted->SetValue(x < 0.0f);
}

// The reverse of setStruct: joins slider and box into one signed number, so 2.5 with the box
// ticked is stored as -2.5. Both widgets lead here, as either of them alone knows just half of the
// value.
void TweakModuleNFB::assimilate() {
    if (!coefficient) return;
    const float v = slider->getValue();
    // 0 carries no sign.
    *coefficient = inverted->GetValue() && v != 0.0f ? -v : v;
}

void TweakModuleNFB::OnQwxsliderScroll(wxScrollEvent&) { assimilate(); }

void TweakModuleNFB::OnCheckbox1Click(wxCommandEvent&) { assimilate(); }

void TweakModuleNFB::OnSDoneClick(wxCommandEvent&) {
    // Stores once more even if nothing was moved, so the record ends up with exactly what the page
    // shows.
    assimilate();
    // Returns 1, where the filter and signal pages return 0.
    if (IsModal()) EndModal(1);
}

void TweakModuleNFB::OnCloseWindow(wxCloseEvent& event) { event.Skip(); }

// ---------------------------------------------------------------- level page

enum { ID_DB_SLIDER = 10001, ID_DB_DONE = 10027 };

wxIMPLEMENT_DYNAMIC_CLASS(TweakModuleDB, wxDialog);

wxBEGIN_EVENT_TABLE(TweakModuleDB, wxDialog)
    EVT_COMMAND_SCROLL(ID_DB_SLIDER, TweakModuleDB::OnSliderDB)
    EVT_BUTTON(ID_DB_DONE, TweakModuleDB::OnSDoneClick)
    EVT_CLOSE(TweakModuleDB::OnCloseWindow)
wxEND_EVENT_TABLE()

TweakModuleDB::TweakModuleDB(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                             const wxSize& size, long style) {
    Init();
    Create(parent, id, caption, pos, size, style);
}

void TweakModuleDB::Init() { m_pLevelSlider = nullptr; }

bool TweakModuleDB::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                           const wxSize& size, long style) {
    Init();
    return createPage(parent, id, caption, pos, size, style);
}

// Builds the slider that both setStruct forms need, so creation has to come first. The target
// pointers are cleared at the end and stay empty until one of those forms fills them.
void TweakModuleDB::CreateControls() {
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    m_pLevelSlider = makeSlider(ID_DB_SLIDER, wxSize(175, 16), 1, -1, 0, "Level", 32, -32, "%.2f dB");
    top->Add(m_pLevelSlider, 0, wxEXPAND | wxALL, 5);
    wxButton* done = new wxButton(this, ID_DB_DONE, _("Done"));
    done->SetDefault();
    top->Add(done, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    m_pGainTargets = m_pInverseTargets = nullptr;
    m_pGainTargetsDouble = m_pInverseTargetsDouble = nullptr;
}

// Binds the slider to the stored level and remembers the arrays that follow it. gain and inverse
// may each be null; where given, they must hold at least count elements and outlive the page.
void TweakModuleDB::setStruct(float32le* level, float* gain, float* inverse, int count) {
    m_pLevel = level;
    m_pGainTargets = gain;
    m_pInverseTargets = inverse;
    m_pGainTargetsDouble = m_pInverseTargetsDouble = nullptr;
    m_iTargetCount = count;
    m_pLevelSlider->setAutoVariable(level);
}

// The same for modules that calculate in double precision; the float targets are cleared so that
// only one pair is ever written.
void TweakModuleDB::setStruct(float32le* level, double* gain, double* inverse, int count) {
    m_pLevel = level;
    m_pGainTargets = m_pInverseTargets = nullptr;
    m_pGainTargetsDouble = gain;
    m_pInverseTargetsDouble = inverse;
    m_iTargetCount = count;
    m_pLevelSlider->setAutoVariable(level);
}

void TweakModuleDB::OnSliderDB(wxScrollEvent&) {
    // With no targets there is nothing to update; the stored level still follows through the
    // slider's binding.
    if (m_iTargetCount < 1) return;
    const float g = qwxDbToGain(m_pLevelSlider->getValue());
    // A gain of 4 gives an inverse of 0.25. A gain of 0 has no inverse, so 1 stands in and no
    // infinity reaches the module.
    const float inv = g == 0.0f ? 1.0f : 1.0f / g;
    // A gain and its inverse change together for the audio thread.
    LiveSection section(liveModule);
    // Each target gets the same value, and null arrays are passed over one by one, so a module may
    // publish a gain without an inverse.
    for (int i = 0; i < m_iTargetCount; ++i) {
        if (m_pGainTargets) m_pGainTargets[i] = g;
        if (m_pGainTargetsDouble) m_pGainTargetsDouble[i] = double(g);
        if (m_pInverseTargets) m_pInverseTargets[i] = inv;
        if (m_pInverseTargetsDouble) m_pInverseTargetsDouble[i] = double(inv);
    }
}

void TweakModuleDB::OnSDoneClick(wxCommandEvent&) {
    // The level was stored and passed on while the slider moved, so Done has nothing left to
    // write.
    if (IsModal()) EndModal(1);
}

void TweakModuleDB::OnCloseWindow(wxCloseEvent& event) { event.Skip(); }
