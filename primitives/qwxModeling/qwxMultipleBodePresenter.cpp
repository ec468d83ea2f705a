/*
 * Shows recorded probes as level and phase curves against a reference, compares them with imported
 * simulator curves, and helps to design up to three filters that close the gap. The add methods
 * copy probes and overlays into lists whose order matches the choice boxes; the update then reads
 * the controls, sets up the filters, transforms both signals and hands the curves to the plot.
 * Settings live in file-scope variables, so they carry over from one dialog to the next. The
 * filter settings are also written out as source text, either for one setting or as arrays over
 * several stored positions.
 */
#include "qwxModeling/qwxMultipleBodePresenter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <string>

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/font.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "plot/qwxGraph.h"
#include "qwxControl/qwxSlider.h"
#include "qwxModeling/bodeSpectrum.h"
#include "qwxStorage/qwxMath.h"
#include "qwxmmFileHandling/qwxFile.h"

// ---------------------------------------------------------------- remembered settings

namespace {

// List positions, not names: the same entry number is selected again in the next dialog, whatever
// probe or curve then stands there.
int g_iDefaultRef = 0;
int g_iDefaultTest = 0;
int g_iDefaultOverlay = 0;
bool g_smoothProbe = false;
int g_iDisplayMode = 0;
// Filter kinds held as float; they are cast to int before use. 0 is "Select filter...", and -1
// stands for a list without a selection.
float g_iDropDown1 = 0, g_iDropDown2 = 0, g_iDropDown3 = 0;
float g_fFreq1 = 1000, g_fFreq2 = 1000, g_fFreq3 = 1000;
// Coarse and fine are two parts of one value: wherever a filter is set up or written out, their
// sum counts.
float g_fCoarseDb1 = 0, g_fCoarseDb2 = 0, g_fCoarseDb3 = 0;
float g_fFineDb1 = 0, g_fFineDb2 = 0, g_fFineDb3 = 0;
float g_fQ2 = 0.7f;
float g_fCoarseGainDb1 = 0;
float g_fFineGainDb1 = 0;
// The points stored with the Enter button, in the order of entry. They outlive the dialog, so a
// later one goes on adding to the same list.
std::vector<allfilterparameters> g_filterParameterVector;

enum {
    ID_BODE_REFERENCE = 10001,
    ID_BODE_OVERLAY = 10002,
    ID_BODE_PLOT = 10003,
    ID_BODE_UPDATE = 10004,
    ID_BODE_PROBE = 10005,
    ID_BODE_SMOOTH = 10006,
    ID_BODE_FINE_GAIN = 10007,
    ID_BODE_TYPE1 = 10008,
    ID_BODE_FREQ1 = 10009,
    ID_BODE_FINE_DB1 = 10010,
    ID_BODE_MODE = 10011,
    ID_BODE_NOTEBOOK = 10012,
    ID_BODE_INTEGRATE1 = 10013,
    ID_BODE_ONESHOT_PAGE = 10014,
    ID_BODE_ONESHOT = 10015,
    ID_BODE_COARSE_GAIN = 10016,
    ID_BODE_FILTER2_PAGE = 10017,
    ID_BODE_FILTER1_PAGE = 10018,
    ID_BODE_TYPE2 = 10019,
    ID_BODE_FREQ2 = 10020,
    ID_BODE_INTEGRATE2 = 10021,
    ID_BODE_FINE_DB2 = 10022,
    ID_BODE_FILTER3_PAGE = 10023,
    ID_BODE_TYPE3 = 10024,
    ID_BODE_FREQ3 = 10025,
    ID_BODE_INTEGRATE3 = 10026,
    ID_BODE_COARSE_DB3 = 10027,
    ID_BODE_ARRAY_PAGE = 10028,
    ID_BODE_ARRAY = 10029,
    ID_BODE_POSITION = 10030,
    ID_BODE_ENTER = 10031,
    ID_BODE_COARSE_DB1 = 10032,
    ID_BODE_DB2 = 10033,
    ID_BODE_FINE_DB3 = 10034,
    ID_BODE_Q2 = 10035,
    ID_BODE_STATIC = 5105
};

// The fold and step used for phase differences; both differ slightly from the exact values of pi/2
// and pi.
const float kHalfPiF = 1.570796251296997f;
const float kPiF = 3.141592502593994f;

// The filter kinds a page's type choice offers; the second form runs as a biquad.
bool secondOrder(int kind) { return kind == 5 || kind == 6; }

// The numbers are the positions in a page's type list. Kinds 1 to 4 have a fixed 0.5 in place of
// q, which reaches only kinds 5 and 6. Kind 0 or -1 changes nothing, so the filter stays as
// setupNONE left it.
void setupKind(qwxcGenfilter<double, 1>& f, int kind, double rate, double freq, double db, double q) {
    switch (kind) {
        case 1: f.setupLP(rate, freq, 0.5); break;
        case 2: f.setupHP(rate, freq, 0.5); break;
        case 3: f.setupLSm(rate, freq, db, 0.5); break;
        case 4: f.setupHSm(rate, freq, db, 0.5); break;
        case 5: f.setupEQ(rate, freq, db, q); break;
        case 6: f.setupLP(rate, freq, q); break;
        default: break;
    }
}

void zeroHistory(qwxcGenfilter<double, 1>& f) {
    for (int c = 0; c < 2; ++c) f.x1[c] = f.x2[c] = f.y1[c] = f.y2[c] = 0;
}

// The processing routine must fit the set-up: kinds 5 and 6 need the second-order one. Everything
// runs on channel 0, and the filter's history advances with each call.
double runKind(qwxcGenfilter<double, 1>& f, int kind, double x) {
    return secondOrder(kind) ? f.inline_process_2nd_denorm(x, 0) : f.inline_process_1st_denorm(x, 0);
}

// A bin's magnitude as the display compares them: the parts in single precision,
// the root in double, times 10000.
float binMagnitude(double re, double im) {
    const float r = float(re), i = float(im);
    const float sum = r * r + i * i;
    return float(std::sqrt(double(sum)) * 10000.0);
}

}  // namespace

// Resets the variables but no controls: a dialog that is open keeps its slider positions, and its
// next update writes them back here.
void qwxMultipleBodePresenter::forgetSettings() {
    g_iDefaultRef = g_iDefaultTest = g_iDefaultOverlay = 0;
    g_smoothProbe = false;
    g_iDisplayMode = 0;
    g_iDropDown1 = g_iDropDown2 = g_iDropDown3 = 0;
    g_fFreq1 = g_fFreq2 = g_fFreq3 = 1000;
    g_fCoarseDb1 = g_fCoarseDb2 = g_fCoarseDb3 = 0;
    g_fFineDb1 = g_fFineDb2 = g_fFineDb3 = 0;
    g_fQ2 = 0.7f;
    g_fCoarseGainDb1 = g_fFineGainDb1 = 0;
    g_filterParameterVector.clear();
}

// Stores a complete point so that a presenter created later opens with it. Of the q and totalGain
// arrays only q[1] and totalGain[0] are kept, and the position is not.
void qwxMultipleBodePresenter::rememberSettings(const allfilterparameters& p, bool smooth, int mode) {
    g_smoothProbe = smooth;
    g_iDisplayMode = mode;
    g_iDropDown1 = float(p.type[0]);
    g_iDropDown2 = float(p.type[1]);
    g_iDropDown3 = float(p.type[2]);
    g_fFreq1 = p.freq[0];
    g_fFreq2 = p.freq[1];
    g_fFreq3 = p.freq[2];
    g_fCoarseDb1 = p.db[0];
    g_fCoarseDb2 = p.db[1];
    g_fCoarseDb3 = p.db[2];
    // The dB values arrive already summed, so they go into the coarse part and the fine part
    // becomes 0. A value of 7.5 is remembered as 7.5 + 0; keeping an old fine part would count it
    // twice.
    g_fFineDb1 = g_fFineDb2 = g_fFineDb3 = 0;
    g_fQ2 = p.q[1];
    g_fCoarseGainDb1 = p.totalGain[0];
    g_fFineGainDb1 = 0;
}

// ---------------------------------------------------------------- dialog

wxIMPLEMENT_DYNAMIC_CLASS(qwxMultipleBodePresenter, wxDialog);

// Sliders, type lists and check boxes have no entry, so moving them changes neither filters nor
// curves until "Update display!" is pressed.
wxBEGIN_EVENT_TABLE(qwxMultipleBodePresenter, wxDialog)
    EVT_CLOSE(qwxMultipleBodePresenter::OnCloseWindow)
    EVT_BUTTON(ID_BODE_UPDATE, qwxMultipleBodePresenter::OnButtonAnalyze)
    EVT_RADIOBOX(ID_BODE_MODE, qwxMultipleBodePresenter::OnRadioboxSelected)
    EVT_BUTTON(ID_BODE_ENTER, qwxMultipleBodePresenter::OnButtonClick)
wxEND_EVENT_TABLE()

qwxMultipleBodePresenter::qwxMultipleBodePresenter() { Init(); }

qwxMultipleBodePresenter::qwxMultipleBodePresenter(wxWindow* parent, wxWindowID id, const wxString& caption,
                                                   const wxPoint& pos, const wxSize& size, long style) {
    // Init has to come before Create: it nulls the control pointers that CreateControls then
    // fills. After the default constructor they stay null until Create is called, which is why the
    // methods test them before use.
    Init();
    Create(parent, id, caption, pos, size, style);
}

qwxMultipleBodePresenter::~qwxMultipleBodePresenter() {}

void qwxMultipleBodePresenter::Init() {
    smoothCheck = nullptr;
    referenceChoice = probeChoice = overlayChoice = nullptr;
    modeRadio = nullptr;
    filterNotebook = nullptr;
    typeChoice1 = typeChoice2 = typeChoice3 = nullptr;
    freqSlider1 = freqSlider2 = freqSlider3 = nullptr;
    integrateCheck1 = integrateCheck2 = integrateCheck3 = nullptr;
    coarseDbSlider1 = coarseDbSlider2 = coarseDbSlider3 = nullptr;
    fineDbSlider1 = fineDbSlider2 = fineDbSlider3 = nullptr;
    totalGainText = nullptr;
    coarseGainSlider = fineGainSlider = qSlider = nullptr;
    oneShotText = arrayCodeText = arrayPositionText = nullptr;
    plot = nullptr;
}

bool qwxMultipleBodePresenter::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                      const wxSize& size, long style) {
    // Keeps command events of the controls from travelling on to the parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    // On failure no control has been built, and the pointers are still null.
    if (!wxDialog::Create(parent, id, caption, pos, size, style, "dialog")) return false;
    CreateControls();
    // Fits the dialog to its contents and makes that its smallest size, so the size passed in does
    // not decide the final one.
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    CentreOnScreen(wxBOTH);
    return true;
}

namespace {

// The maximum comes before the minimum in the argument list: the frequency sliders pass 20000, 5.
qwxSlider* bodeSlider(wxWindow* parent, int id, int width, float fLog, float initial, const char* label, float max,
                      float min, const char* format) {
    qwxSlider* s = new qwxSlider(parent, id, wxDefaultPosition, wxSize(width, -1), wxNO_BORDER);
    s->setVertical(false);
    s->m_fLog = fLog;
    s->setBitmapPath("skins");
    s->setType(1);
    s->setValue(initial);
    s->setLabel(label);
    s->setMax(max);
    s->setMin(min);
    s->setValuePrintf(format);
    // Set once more after the range, so that the initial value stands whatever the range calls did
    // to it.
    s->setValue(initial);
    return s;
}

// The position in this list is the filter kind used by setupKind, bodeFilterName and the code
// writers, so entries cannot be reordered on their own. The last two kinds, 5 and 6, are appended
// only for a page that asks for them.
wxChoice* filterTypes(wxWindow* parent, int id, bool secondOrderKinds) {
    wxChoice* c = new wxChoice(parent, id);
    for (const char* n : {"Select filter...", "Lowpass", "Highpass", "Lowshelf (m)", "Highshelf (m)"})
        c->Append(wxGetTranslation(n));
    if (secondOrderKinds) {
        c->Append(wxGetTranslation("EQ (2nd order)"));
        c->Append(wxGetTranslation("Lowpass (2nd order)"));
    }
    c->SetSelection(0);
    return c;
}

wxCheckBox* integrateBox(wxWindow* parent, int id) {
    wxCheckBox* c = new wxCheckBox(parent, id, _("Integrate!"));
    c->SetValue(false);
    if (qwxMultipleBodePresenter::ShowToolTips())
        c->SetToolTip(_("Instead of overlaying as a separate curve, apply the filter as it would be in the program."));
    return c;
}

const int kCell = wxALIGN_CENTER_VERTICAL | wxALL;

// What every filter page starts with: the type, the frequency, "Integrate!" and
// a row of coarse and fine dB, built into the presenter's own controls.
struct filterPageControls {
    // References to the presenter's own pointers: what filterPage assigns here lands directly in
    // the dialog's members.
    wxChoice*& type;
    qwxSlider*& freq;
    wxCheckBox*& integrate;
    qwxSlider*& coarseDb;
    qwxSlider*& fineDb;
};

struct filterPageHead {
    wxPanel* page;
    wxFlexGridSizer* grid;
};

// Fills the first two rows of a two-column grid: type and frequency, then "Integrate!" and the dB
// sliders. The grid is returned so that the caller can append further rows, and the caller still
// has to add the page to the notebook.
filterPageHead filterPage(wxNotebook* book, int pageId, int typeId, bool secondOrderKinds, int freqId,
                          int integrateId, int coarseId, const char* coarseLabel, float coarseMax, int fineId,
                          const filterPageControls& c) {
    filterPageHead h;
    h.page = new wxPanel(book, pageId);
    h.grid = new wxFlexGridSizer(2, 0, 0);
    h.page->SetSizer(h.grid);
    c.type = filterTypes(h.page, typeId, secondOrderKinds);
    h.grid->Add(c.type, 0, kCell, 5);
    c.freq = bodeSlider(h.page, freqId, 500, 6, 1000, "Frequency", 20000, 5, "%.02fHz");
    h.grid->Add(c.freq, 0, kCell, 5);
    c.integrate = integrateBox(h.page, integrateId);
    h.grid->Add(c.integrate, 0, kCell, 5);
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    c.coarseDb = bodeSlider(h.page, coarseId, 150, -1, 0, coarseLabel, coarseMax, -32, "%.02fdB");
    c.fineDb = bodeSlider(h.page, fineId, 350, -1, 0, "Fine dB", 12, -12, "%.02fdB");
    row->Add(c.coarseDb, 0, kCell, 0);
    row->Add(c.fineDb, 0, kCell | wxLEFT, 5);
    h.grid->Add(row, 0, kCell, 5);
    return h;
}

// A remembered kind that this list does not offer, or -1, leaves the first entry selected.
void restoreChoice(wxChoice* c, float remembered) {
    const int i = int(remembered);
    if (c && i >= 0 && i < int(c->GetCount())) c->SetSelection(i);
}

}  // namespace

// Builds every control with neutral values and puts the remembered ones in at the end, when all of
// them exist. The three lists at the top stay empty here; the add methods fill them.
void qwxMultipleBodePresenter::CreateControls() {
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    wxFlexGridSizer* grid = new wxFlexGridSizer(2, 4, 0, 0);
    top->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    grid->Add(new wxStaticText(this, ID_BODE_STATIC, _("Reference point")), 0, wxALIGN_LEFT | wxALL, 5);
    grid->Add(new wxStaticText(this, ID_BODE_STATIC, _("Probe 1 (program)")), 0, wxALIGN_LEFT | wxALL, 5);
    wxStaticText* spice = new wxStaticText(this, ID_BODE_STATIC, _("Probe 2 (LTSpice)"));
    if (ShowToolTips()) spice->SetToolTip(_("The probe as reported by spice"));
    grid->Add(spice, 0, wxALIGN_LEFT | wxALL, 5);
    smoothCheck = new wxCheckBox(this, ID_BODE_SMOOTH, _("Smooth display"));
    smoothCheck->SetValue(false);
    grid->Add(smoothCheck, 0, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    referenceChoice = new wxChoice(this, ID_BODE_REFERENCE, wxDefaultPosition, wxSize(200, -1));
    grid->Add(referenceChoice, 0, wxEXPAND | wxALL, 5);
    probeChoice = new wxChoice(this, ID_BODE_PROBE, wxDefaultPosition, wxSize(200, -1));
    grid->Add(probeChoice, 0, wxEXPAND | wxALL, 5);
    overlayChoice = new wxChoice(this, ID_BODE_OVERLAY, wxDefaultPosition, wxSize(200, -1));
    grid->Add(overlayChoice, 0, wxEXPAND | wxALL, 5);
    wxButton* update = new wxButton(this, ID_BODE_UPDATE, _("Update display!"));
    // Asked for by name; the toolkit falls back on a sans-serif face where it is missing.
    update->SetFont(wxFont(9, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Tahoma"));
    grid->Add(update, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    const wxString modes[3] = {_("Probe 1 + Probe 2"), _("Probe 1 / Probe 2"),
                               _("Probe 2 / Probe 1 (Filter design)")};
    modeRadio = new wxRadioBox(this, ID_BODE_MODE, _("Display mode"), wxDefaultPosition, wxDefaultSize, 3, modes, 1,
                               wxRA_SPECIFY_ROWS);
    modeRadio->SetSelection(0);
    top->Add(modeRadio, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    wxStaticBox* box = new wxStaticBox(this, wxID_ANY, _("Error analysis and filter design"));
    wxStaticBoxSizer* boxSizer = new wxStaticBoxSizer(box, wxVERTICAL);
    top->Add(boxSizer, 0, wxEXPAND | wxALL, 5);
    filterNotebook = new wxNotebook(this, ID_BODE_NOTEBOOK);
    boxSizer->Add(filterNotebook, 1, wxEXPAND | wxALL, 5);

    const int cell = kCell;
    // Filter 1
    {
        const filterPageHead h =
            filterPage(filterNotebook, ID_BODE_FILTER1_PAGE, ID_BODE_TYPE1, false, ID_BODE_FREQ1, ID_BODE_INTEGRATE1,
                       ID_BODE_COARSE_DB1, "Coarse dB", 18, ID_BODE_FINE_DB1,
                       {typeChoice1, freqSlider1, integrateCheck1, coarseDbSlider1, fineDbSlider1});
        wxPanel* page = h.page;
        wxFlexGridSizer* g = h.grid;
        totalGainText = new wxStaticText(page, ID_BODE_STATIC, _("Total gain"), wxDefaultPosition, wxDefaultSize,
                                         wxST_NO_AUTORESIZE);
        // Wide enough for the longest figure the label will show.
        const wxSize widest = totalGainText->GetTextExtent(wxString::Format(_("Total gain: %.3fdB"), -888.888));
        totalGainText->SetMinSize(wxSize(std::max(100, widest.x + 4), widest.y + 2));
        g->Add(totalGainText, 0, cell, 5);
        wxBoxSizer* gains = new wxBoxSizer(wxHORIZONTAL);
        // The two sliders add up, so the total gain runs from -40 - 16 = -56 dB to 6 + 0 = 6 dB.
        coarseGainSlider = bodeSlider(page, ID_BODE_COARSE_GAIN, 150, -1, 0, "Coarse gain", 6, -40, "%.02f");
        fineGainSlider = bodeSlider(page, ID_BODE_FINE_GAIN, 350, -1, 0, "Fine gain of filter...", 0, -16, "%.02fdB");
        gains->Add(coarseGainSlider, 0, cell, 0);
        gains->Add(fineGainSlider, 0, cell | wxLEFT, 5);
        g->Add(gains, 0, cell, 5);
        filterNotebook->AddPage(page, _("Filter 1"));
    }
    // Filter 2
    {
        const filterPageHead h = filterPage(
            filterNotebook, ID_BODE_FILTER2_PAGE, ID_BODE_TYPE2, true, ID_BODE_FREQ2, ID_BODE_INTEGRATE2, ID_BODE_DB2,
            "dB", 20, ID_BODE_FINE_DB2, {typeChoice2, freqSlider2, integrateCheck2, coarseDbSlider2, fineDbSlider2});
        // An empty cell for the left column, which puts the Q slider in the right one below the dB
        // sliders.
        h.grid->Add(5, 5, 0, cell, 5);
        qSlider = bodeSlider(h.page, ID_BODE_Q2, 500, 6, 0.7f, "Q (for EQ, LP only)", 10, 0.01f, "%.02f");
        h.grid->Add(qSlider, 0, cell, 5);
        filterNotebook->AddPage(h.page, _("Filter 2"));
    }
    // Filter 3
    {
        const filterPageHead h =
            filterPage(filterNotebook, ID_BODE_FILTER3_PAGE, ID_BODE_TYPE3, false, ID_BODE_FREQ3, ID_BODE_INTEGRATE3,
                       ID_BODE_COARSE_DB3, "Coarse dB", 18, ID_BODE_FINE_DB3,
                       {typeChoice3, freqSlider3, integrateCheck3, coarseDbSlider3, fineDbSlider3});
        filterNotebook->AddPage(h.page, _("Filter 3"));
    }
    // One-shot code
    {
        wxPanel* page = new wxPanel(filterNotebook, ID_BODE_ONESHOT_PAGE, wxDefaultPosition, wxDefaultSize,
                                    wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
        wxBoxSizer* s = new wxBoxSizer(wxVERTICAL);
        page->SetSizer(s);
        oneShotText = new wxTextCtrl(page, ID_BODE_ONESHOT, wxEmptyString, wxDefaultPosition, wxSize(500, -1),
                                     wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP | wxNO_BORDER);
        s->Add(oneShotText, 1, wxEXPAND | wxALL, 0);
        filterNotebook->AddPage(page, _("One-shot code"));
    }
    // Dynamic array code
    {
        wxPanel* page = new wxPanel(filterNotebook, ID_BODE_ARRAY_PAGE);
        wxBoxSizer* s = new wxBoxSizer(wxHORIZONTAL);
        page->SetSizer(s);
        arrayCodeText = new wxTextCtrl(page, ID_BODE_ARRAY, wxEmptyString, wxDefaultPosition, wxSize(400, -1),
                                       wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP | wxNO_BORDER);
        s->Add(arrayCodeText, 0, wxEXPAND | wxALL, 0);
        wxFlexGridSizer* g = new wxFlexGridSizer(2, 0, 0);
        s->Add(g, 0, wxALIGN_TOP | wxALL, 5);
        g->Add(new wxStaticText(page, ID_BODE_STATIC, _("Array position")), 0, cell, 5);
        // Fills the cell beside the label, so the position field and the Enter button share the
        // next row.
        g->Add(5, 5, 0, cell, 5);
        arrayPositionText = new wxTextCtrl(page, ID_BODE_POSITION, wxEmptyString);
        if (ShowToolTips()) arrayPositionText->SetToolTip(_("For example 0.25, 0.75 etc..."));
        g->Add(arrayPositionText, 0, cell, 5);
        g->Add(new wxButton(page, ID_BODE_ENTER, _("Enter")), 0, cell, 5);
        filterNotebook->AddPage(page, _("Dynamic array code"));
    }

    plot = new qwxGraph(this, ID_BODE_PLOT, wxDefaultPosition, wxSize(800, 400), wxNO_BORDER, wxDefaultValidator,
                        "control");
    plot->setType(0);
    plot->setBitmapPath("skins");
    plot->m_fXLinearity[0] = 8;
    plot->m_fYLinearity[0] = -1;
    plot->m_bTemplateDirty = true;
    top->Add(plot, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    // The remembered settings.
    smoothCheck->SetValue(g_smoothProbe);
    if (g_iDisplayMode >= 0 && g_iDisplayMode < 3) modeRadio->SetSelection(g_iDisplayMode);
    // The filter pages can be used in the design mode only; OnRadioboxSelected applies the same
    // rule when the mode changes.
    filterNotebook->Enable(g_iDisplayMode == 2);
    freqSlider1->setValue(g_fFreq1);
    freqSlider2->setValue(g_fFreq2);
    freqSlider3->setValue(g_fFreq3);
    fineDbSlider1->setValue(g_fFineDb1);
    coarseDbSlider1->setValue(g_fCoarseDb1);
    fineDbSlider2->setValue(g_fFineDb2);
    coarseDbSlider2->setValue(g_fCoarseDb2);
    fineDbSlider3->setValue(g_fFineDb3);
    coarseDbSlider3->setValue(g_fCoarseDb3);
    qSlider->setValue(g_fQ2);
    fineGainSlider->setValue(g_fFineGainDb1);
    coarseGainSlider->setValue(g_fCoarseGainDb1);
    restoreChoice(typeChoice1, g_iDropDown1);
    restoreChoice(typeChoice2, g_iDropDown2);
    restoreChoice(typeChoice3, g_iDropDown3);
}

// ---------------------------------------------------------------- probes

void qwxMultipleBodePresenter::add(double* values, int count, float rate, const wxString& name,
                                   const wxString& xUnit, float xSpan) {
    if (count < 0) count = 0;
    auto unit = std::make_unique<MULTIPLE_BODE_UNIT>();
    // Without memory for the samples the probe is dropped entirely, before any list or shared
    // value has changed.
    if (count > 0 && !unit->samples.enlarge(count)) return;
    // Rate and length are shared by the whole presenter, and the last probe added sets them. At
    // the update, shorter probes are padded with zeros and longer ones are cut to this length.
    sampleRate = rate;
    probeLength = count;
    unit->count = count;
    unit->name = name;
    unit->xUnit = xUnit;
    unit->xSpan = xSpan;
    if (values)
        for (int i = 0; i < count; ++i) unit->samples[i] = values[i];
    probes.push_back(std::move(unit));
    // Both lists get the name in the same step as the probe joins the vector, so a list position
    // is also an index into probes.
    for (wxChoice* c : {referenceChoice, probeChoice}) {
        if (!c) continue;
        c->Append(name);
    }
    // The remembered entry can be selected only once the list is long enough: with 2 remembered,
    // this takes effect at the third probe.
    if (referenceChoice && g_iDefaultRef >= 0 && g_iDefaultRef < int(referenceChoice->GetCount()))
        referenceChoice->SetSelection(g_iDefaultRef);
    if (probeChoice && g_iDefaultTest >= 0 && g_iDefaultTest < int(probeChoice->GetCount()))
        probeChoice->SetSelection(g_iDefaultTest);
}

void qwxMultipleBodePresenter::add(float* values, int count, float rate, const wxString& name,
                                   const wxString& xUnit, float xSpan) {
    // A null pointer gives an empty vector and is passed on as null, with the count unchanged.
    std::vector<double> wide(values && count > 0 ? size_t(count) : 0);
    for (size_t i = 0; i < wide.size(); ++i) wide[i] = values[i];
    add(wide.empty() ? nullptr : wide.data(), count, rate, name, xUnit, xSpan);
}

void qwxMultipleBodePresenter::add(const wxString& path) {
    qwxFile in(path, qwxOpenRead);
    int64_t size = 0;
    std::unique_ptr<unsigned char[]> block(in.getAsBlock(size));
    // A file that yields no block adds nothing, and the dialog stays as it was.
    if (!block) return;
    const std::string text(reinterpret_cast<const char*>(block.get()), size_t(size));
    // The curves are named after the file without its folder and extension; a text with several
    // steps adds one list entry per curve.
    for (auto& curve : bodeImportText(wxFileName(path).GetName(), text)) {
        // The name is read before the move; afterwards curve no longer holds the object.
        if (overlayChoice) overlayChoice->Append(curve->name);
        overlays.push_back(std::move(curve));
        if (overlayChoice && g_iDefaultOverlay >= 0 &&
            g_iDefaultOverlay < int(overlayChoice->GetCount()))
            overlayChoice->SetSelection(g_iDefaultOverlay);
    }
}

// The choice lists keep their entries, so an update after this finds the selected index beyond the
// vector and takes the empty-plot path.
void qwxMultipleBodePresenter::deleteprobes() { probes.clear(); }

// The phase of A less that of B, shifted by multiples of pi until it lies within 0.65 pi of the
// previous bin's value. With 1.5 before, a raw -1.0 is 2.5 away and becomes about 2.14. The band
// is wider than one step, so the two loops cannot undo each other.
float qwxMultipleBodePresenter::getRadianDiff(float imA, float reA, float imB, float reB, float previous) {
    auto phase = [](float im, float re) { return re != 0 ? std::atan(im / re) : (im >= 0 ? kHalfPiF : -kHalfPiF); };
    float d = phase(imA, reA) - phase(imB, reB);
    while (double(d) - double(previous) > 2.042035126686096) d -= kPiF;
    while (double(d) - double(previous) < -2.042035126686096) d += kPiF;
    return d;
}

// ---------------------------------------------------------------- the update

void qwxMultipleBodePresenter::updateBode() {
    // A list without a selection (still empty) keeps the remembered entry for later.
    auto selection = [](wxChoice* c, int& remembered) {
        if (c && c->GetSelection() != wxNOT_FOUND) remembered = c->GetSelection();
    };
    selection(overlayChoice, g_iDefaultOverlay);
    selection(referenceChoice, g_iDefaultRef);
    selection(probeChoice, g_iDefaultTest);
    if (smoothCheck) g_smoothProbe = smoothCheck->GetValue();
    // Has to run before the samples are filtered below: it reads the filter controls, sets the
    // three filters up and clears their histories, so every update starts from silence.
    resetOverlayFilters();
    const bool integrate[3] = {integrateCheck1 && integrateCheck1->GetValue(),
                               integrateCheck2 && integrateCheck2->GetValue(),
                               integrateCheck3 && integrateCheck3->GetValue()};
    if (modeRadio) g_iDisplayMode = modeRadio->GetSelection();

    const int n = probeLength;
    const int h = n / 2;
    // All curves become h bins of zero. An overlay that is missing, or ends early, therefore
    // counts as 0 dB in the difference modes.
    for (std::vector<double>* c : {&dbCurve, &phaseCurve, &overlayCurve, &errorCurve, &zeroLine, &meanLine,
                                   &filterCurve1, &filterCurve2, &filterCurve3})
        c->assign(size_t(std::max(h, 0)), 0.0);

    const int count = int(probes.size());
    // The length must be a power of two: 32768 & 32767 is 0, while 48000 & 47999 is not. Both
    // selections must also point at existing probes.
    const bool usable = n >= 2 && (n & (n - 1)) == 0 && g_iDefaultTest >= 0 && g_iDefaultTest < count &&
                        g_iDefaultRef >= 0 && g_iDefaultRef < count;
    if (!usable) {
        // Nothing to compare: the plot shows nothing rather than a stale curve.
        if (plot) {
            // Sets 0 to 5 are all that this method uses: three for the main curves and one for
            // each filter.
            for (int set = 0; set < 6; ++set) plot->setData(static_cast<double*>(nullptr), 0, 0, set, *wxBLACK, 0);
            plot->refresh(REFRESH_LATER);
        }
        return;
    }

    qwxcGenfilter<double, 1>* filters[3] = {&overlayFilter1, &overlayFilter2, &overlayFilter3};
    const int kinds[3] = {int(g_iDropDown1), int(g_iDropDown2), int(g_iDropDown3)};
    const MULTIPLE_BODE_UNIT& test = *probes[size_t(g_iDefaultTest)];
    const MULTIPLE_BODE_UNIT& ref = *probes[size_t(g_iDefaultRef)];
    std::vector<double> t(size_t(n), 0.0), r(size_t(n), 0.0);
    for (int i = 0; i < n; ++i) {
        // Checked filters run one after another over the probe under test, not over the reference,
        // so their effect shows up in the ratio of the two.
        double x = i < test.count ? test.samples[i] : 0.0;
        for (int f = 0; f < 3; ++f)
            if (integrate[f]) x = runKind(*filters[f], kinds[f], x);
        t[size_t(i)] = x;
        r[size_t(i)] = i < ref.count ? ref.samples[i] : 0.0;
    }
    const bodeSpectrum T = bodeRealSpectrum(t.data(), n);
    const bodeSpectrum R = bodeRealSpectrum(r.data(), n);
    if (int(T.re.size()) != h || int(R.re.size()) != h) return;

    std::vector<double>* filterCurves[3] = {&filterCurve1, &filterCurve2, &filterCurve3};
    // Only filters that were not run above are measured here; their histories are still zero,
    // which the impulse measurement relies on.
    if (g_iDisplayMode == 2)
        for (int f = 0; f < 3; ++f)
            if (!integrate[f]) filterResponse(*filters[f], kinds[f], *filterCurves[f]);

    for (int k = 0; k < h; ++k) {
        const size_t b = size_t(k);
        const float mt = binMagnitude(T.re[b], T.im[b]);
        float mr = binMagnitude(R.re[b], R.im[b]);
        // A silent reference bin gets a small magnitude instead of zero, so the division stays
        // finite.
        if (mr == 0) mr = 0.0001f;
        dbCurve[b] = qwxGainToDb(mt / mr);
        // Each bin is unwrapped against the one before it, so the bins must be computed in rising
        // order; the chain starts from 0.
        const float previous = k == 0 ? 0.0f : float(phaseCurve[b - 1]);
        phaseCurve[b] = getRadianDiff(float(T.im[b]), float(T.re[b]), float(R.im[b]), float(R.re[b]), previous);
    }

    if (g_smoothProbe) {
        // The averages are taken from a copy, as bins already smoothed would otherwise feed into
        // the later ones. The phase curve is not smoothed.
        const std::vector<double> c = dbCurve;
        for (int k = 0; k < h; ++k) {
            // The window widens with frequency: bin 0 averages bins 0 to 4, and bin 100, with w =
            // 25, averages the 50 bins from 75 to 124. Near the ends it is cut to the bins that
            // exist.
            const int w = k / 5 + 5;
            const int from = std::max(0, k - w), to = std::min(h - 1, k + w - 1);
            float sum = 0;
            for (int j = from; j <= to; ++j) sum += float(c[size_t(j)]);
            dbCurve[size_t(k)] = sum / float(to - from + 1);
        }
    }

    // At 44100 Hz and 32768 samples, bin 1000 lies at about 1345.8 Hz.
    auto binFrequency = [&](int k) { return float(k) * sampleRate / float(n); };
    auto extremes = [&](const std::vector<double>& v, float& lo, float& hi) {
        bool any = false;
        lo = hi = 0;
        for (int k = 0; k < h; ++k) {
            const float f = binFrequency(k);
            // Bins outside the plotted range do not affect the scale; if no bin lies inside, both
            // limits stay 0.
            if (f < 10 || f > 30000) continue;
            const float x = float(v[size_t(k)]);
            if (!any) lo = hi = x;
            any = true;
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
    };
    if (plot) {
        plot->m_fXValueLow = 10;
        plot->m_fXValueHigh = 30000;
        const wxString yUnits[2] = {"dB", "Radians"};
        const std::vector<double>* curves[2] = {&dbCurve, &phaseCurve};
        for (int axis = 0; axis < 2; ++axis) {
            float lo, hi;
            extremes(*curves[axis], lo, hi);
            const float span = hi - lo;
            plot->setUnitX("Hz", axis);
            plot->setUnitY(yUnits[axis], axis);
            plot->m_fXMin[axis] = 0;
            plot->m_fXMax[axis] = 0.5f * sampleRate;
            // A tenth of the span is left free on either side: curves from -20 to 0 dB get an axis
            // from -22 to 2.
            plot->m_fYMin[axis] = lo - 0.1f * span;
            plot->m_fYMax[axis] = hi + 0.1f * span;
            plot->m_fXLinearity[axis] = 8;
            plot->m_bTemplateDirty = true;
        }
        plot->setData(dbCurve.data(), h, REFRESH_LATER, 0, wxColour(0, 0, 0), 0);
        plot->setData(phaseCurve.data(), h, REFRESH_LATER, 1, wxColour(170, 50, 50), 1);
        plot->setColor(wxColour(160, 80, 80), 1);
    }

    if (g_iDefaultOverlay < 0 || g_iDefaultOverlay >= int(overlays.size())) {
        if (plot) plot->setData(static_cast<double*>(nullptr), 0, REFRESH_LATER, 2, wxColour(100, 100, 150), 0);
    } else {
        const IMPORTED_OVERLAY& o = *overlays[size_t(g_iDefaultOverlay)];
        if (o.count > 0) {
            for (int k = 0; k < h; ++k) {
                const double f = binFrequency(k);
                // Takes the first point at or above the bin's frequency, without interpolation, so
                // the points must be in rising order. With points at 100 and 200 Hz, a bin at 150
                // Hz gets the level of the second. Bins above the last point keep 0.
                for (int p = 0; p < o.count; ++p)
                    if (o.frequencies[p] >= f) {
                        overlayCurve[size_t(k)] = o.levels[p];
                        break;
                    }
            }
            if (plot) plot->setData(overlayCurve.data(), h, REFRESH_LATER, 2, wxColour(100, 100, 150), 0);
        }
    }

    if (g_iDisplayMode == 1 || g_iDisplayMode == 2) {
        // Starting from -1 and 1 keeps the axis at least from -1.5 to 1.5 once the margin is
        // added, even when the curves agree.
        float lo = -1, hi = 1, sum = 0, weight = 0;
        for (int k = 0; k < h; ++k) {
            const size_t b = size_t(k);
            // With the probe at 3 dB and the overlay at 5 dB, mode 1 shows -2, the probe's error,
            // and mode 2 shows +2, the correction the filters have to supply.
            errorCurve[b] = g_iDisplayMode == 1 ? dbCurve[b] - overlayCurve[b] : overlayCurve[b] - dbCurve[b];
            zeroLine[b] = 0;
            const float f = binFrequency(k);
            const float e = float(errorCurve[b]);
            // The axis follows the error from 30 to 20000 Hz, while the mean stops at 12000 Hz.
            if (f >= 30 && f <= 20000) {
                lo = std::min(lo, e);
                hi = std::max(hi, e);
            }
            if (f >= 30 && f <= 12000) {
                // Lower bins weigh more in the mean: the factor is about 0.37 at 6000 Hz and 0.14
                // at 12000 Hz.
                const float w = std::exp(-f / 6000.0f);
                weight += w;
                sum += w * e;
            }
        }
        // No bin in the weighted band: the mean line lies on zero.
        weightedMean = weight > 0 ? double(sum / weight) : 0.0;
        std::fill(meanLine.begin(), meanLine.end(), weightedMean);
        if (plot) {
            plot->m_fYMin[0] = lo - 0.5f;
            plot->m_fYMax[0] = hi + 0.5f;
            plot->m_bTemplateDirty = true;
            // These three take over the sets that held level, phase and overlay, so this block
            // must come after the one that filled them.
            plot->setData(errorCurve.data(), h, REFRESH_LATER, 0, wxColour(0, 0, 0), 0);
            plot->setData(zeroLine.data(), h, REFRESH_LATER, 1, wxColour(0, 100, 0), 0);
            plot->setData(meanLine.data(), h, REFRESH_LATER, 2, wxColour(100, 0, 0), 0);
        }
    }

    if (g_iDisplayMode == 2 && plot) {
        const wxColour colours[3] = {wxColour(0, 0, 128), wxColour(0, 128, 128), wxColour(128, 0, 128)};
        for (int f = 0; f < 3; ++f) {
            // An integrated filter is already part of the probe's curve, so its own set is emptied
            // instead of being drawn a second time.
            if (integrate[f])
                plot->setData(static_cast<double*>(nullptr), 0, REFRESH_LATER, 3 + f, wxColour(0, 0, 255), 0);
            else
                plot->setData(filterCurves[f]->data(), h, REFRESH_LATER, 3 + f, colours[f], 0);
        }
    }
    if (plot) plot->refresh(REFRESH_LATER);
}

// Measures a filter by running a unit impulse through it and dividing the output's spectrum by the
// impulse's own, bin by bin, which cancels any scaling of the transform. The filter needs zero
// histories on entry and is left with changed ones. The probe length has already been checked by
// updateBode.
void qwxMultipleBodePresenter::filterResponse(qwxcGenfilter<double, 1>& f, int kind, std::vector<double>& curve) {
    const int n = probeLength;
    const int h = n / 2;
    std::vector<double> impulse(size_t(n), 0.0), out(size_t(n), 0.0);
    impulse[0] = 1;
    for (int i = 0; i < n; ++i) out[size_t(i)] = runKind(f, kind, impulse[size_t(i)]);
    const bodeSpectrum I = bodeRealSpectrum(impulse.data(), n);
    const bodeSpectrum F = bodeRealSpectrum(out.data(), n);
    curve.assign(size_t(h), 0.0);
    // The curve keeps its zeros when the transform does not deliver the expected size.
    if (int(I.re.size()) != h || int(F.re.size()) != h) return;
    for (int i = 0; i < h; ++i) {
        const size_t b = size_t(i);
        double d = std::sqrt(I.re[b] * I.re[b] + I.im[b] * I.im[b]) * 10000.0;
        if (d == 0) d = 0.0001;
        curve[b] = qwxGainToDb(float(std::sqrt(F.re[b] * F.re[b] + F.im[b] * F.im[b]) * 10000.0 / d));
    }
}

// ---------------------------------------------------------------- events

void qwxMultipleBodePresenter::OnCloseWindow(wxCloseEvent&) {
    deleteprobes();
    // Ends the modal loop without destroying the object: its creator owns it, as in displayPlot,
    // where it lives on the stack.
    if (IsModal()) EndModal(0);
}

void qwxMultipleBodePresenter::OnButtonAnalyze(wxCommandEvent&) { updateBode(); }

void qwxMultipleBodePresenter::OnRadioboxSelected(wxCommandEvent&) {
    if (!modeRadio) return;
    // Changing the mode stores it and switches the pages at once, but the plot is redrawn only at
    // the next update.
    g_iDisplayMode = modeRadio->GetSelection();
    if (filterNotebook) filterNotebook->Enable(g_iDisplayMode == 2);
}

void qwxMultipleBodePresenter::OnButtonClick(wxCommandEvent&) { saveFilterParameters(); }

// ---------------------------------------------------------------- overlay filters

namespace {

// Without the control, the remembered value passed as fallback stays in force.
float sliderValue(qwxSlider* s, float fallback) { return s ? s->getValue() : fallback; }
float choiceIndex(wxChoice* c, float fallback) { return c ? float(c->GetSelection()) : fallback; }

// Gathers the remembered settings into one point, summing coarse and fine: 6 and -0.5 give 5.5.
// Only the second filter has a Q and only the first a total gain; the other entries of those
// arrays and the position are not set here.
allfilterparameters rememberedPoint() {
    allfilterparameters p;
    p.freq[0] = g_fFreq1;
    p.freq[1] = g_fFreq2;
    p.freq[2] = g_fFreq3;
    p.db[0] = g_fFineDb1 + g_fCoarseDb1;
    p.db[1] = g_fFineDb2 + g_fCoarseDb2;
    p.db[2] = g_fFineDb3 + g_fCoarseDb3;
    p.q[1] = g_fQ2;
    p.type[0] = int(g_iDropDown1);
    p.type[1] = int(g_iDropDown2);
    p.type[2] = int(g_iDropDown3);
    p.totalGain[0] = g_fCoarseGainDb1 + g_fFineGainDb1;
    return p;
}

}  // namespace

// Brings controls, remembered values and filters into line, in that order: the filters are
// neutralised and their histories cleared, the controls are read, and the resulting point sets up
// each filter. It also refreshes the gain label and the one-shot text, so both show the values in
// force.
void qwxMultipleBodePresenter::resetOverlayFilters() {
    qwxcGenfilter<double, 1>* filters[3] = {&overlayFilter1, &overlayFilter2, &overlayFilter3};
    for (qwxcGenfilter<double, 1>* f : filters) {
        f->setupNONE(false);
        zeroHistory(*f);
    }
    g_iDropDown1 = choiceIndex(typeChoice1, g_iDropDown1);
    g_fFreq1 = sliderValue(freqSlider1, g_fFreq1);
    g_fFineDb1 = sliderValue(fineDbSlider1, g_fFineDb1);
    g_fCoarseDb1 = sliderValue(coarseDbSlider1, g_fCoarseDb1);
    g_fFineGainDb1 = sliderValue(fineGainSlider, g_fFineGainDb1);
    g_fCoarseGainDb1 = sliderValue(coarseGainSlider, g_fCoarseGainDb1);
    g_iDropDown2 = choiceIndex(typeChoice2, g_iDropDown2);
    g_fFreq2 = sliderValue(freqSlider2, g_fFreq2);
    g_fQ2 = sliderValue(qSlider, g_fQ2);
    g_fFineDb2 = sliderValue(fineDbSlider2, g_fFineDb2);
    g_fCoarseDb2 = sliderValue(coarseDbSlider2, g_fCoarseDb2);
    g_iDropDown3 = choiceIndex(typeChoice3, g_iDropDown3);
    g_fFreq3 = sliderValue(freqSlider3, g_fFreq3);
    g_fFineDb3 = sliderValue(fineDbSlider3, g_fFineDb3);
    g_fCoarseDb3 = sliderValue(coarseDbSlider3, g_fCoarseDb3);

    const allfilterparameters p = rememberedPoint();
    const double rate = sampleRate;
    for (int i = 0; i < 3; ++i) setupKind(*filters[i], p.type[i], rate, p.freq[i], p.db[i], p.q[1]);
    // Applied after the set-up and for every kind, so with "Integrate!" checked the gain is in the
    // path even when no filter type is chosen.
    overlayFilter1.setGainDB(p.totalGain[0]);
    if (totalGainText) totalGainText->SetLabel(wxString::Format(_("Total gain: %.3fdB"), double(p.totalGain[0])));
    if (oneShotText) oneShotText->SetValue(bodeOneShotCode(p));
}

void qwxMultipleBodePresenter::saveFilterParameters() {
    // Uses the values last read by resetOverlayFilters; slider moves made since then are not part
    // of the point.
    allfilterparameters p = rememberedPoint();
    p.position = 0;
    if (arrayPositionText) {
        const std::string text = arrayPositionText->GetValue().ToStdString();
        const char* s = text.c_str();
        while (*s == ' ' || *s == '\t') ++s;
        char* end = nullptr;
        const double v = std::strtod(s, &end);
        // If no number could be read, or it is infinite or NaN, the position stays 0; text after a
        // number is ignored, so "0.75 x" gives 0.75.
        if (end != s && std::isfinite(v)) p.position = v;
    }
    // Points are neither sorted nor checked for equal positions: the arrays list them as they were
    // entered.
    g_filterParameterVector.push_back(p);
    composeArrayCode();
}

void qwxMultipleBodePresenter::composeArrayCode() {
    // The whole text is built anew from all points, including those stored by an earlier dialog.
    if (arrayCodeText) arrayCodeText->SetValue(bodeArrayCode(g_filterParameterVector));
}

// ---------------------------------------------------------------- code texts

wxString bodeFilterName(int index) {
    // Kinds 1 and 6 share a name and differ in the Q argument that the callers append. Kind 0 has
    // no set-up call, so callers ask only for kinds above 0.
    switch (index) {
        case 1:
        case 6: return "setupLP";
        case 2: return "setupHP";
        case 3: return "setupLSm";
        case 4: return "setupHSm";
        case 5: return "setupEQ";
        default: return "ERROR!";
    }
}

// Writes one set-up call per chosen filter. Kind 3 at 1000 Hz and -6 dB on the first filter gives
// "FILTER1.setupLSm(getSampleRate(), 1000.0, -6.000);" followed by its gain line. A filter of kind
// 0 or -1 adds no text.
wxString bodeOneShotCode(const allfilterparameters& p) {
    wxString text;
    for (int f = 0; f < 3; ++f) {
        const wxString who = wxString::Format("FILTER%d.", f + 1);
        const double freq = p.freq[f], db = p.db[f], q = p.q[1];
        const int kind = p.type[f];
        // The second-order kinds are accepted for the second filter only, the one whose page
        // offers them and has a Q.
        const bool second = f == 1 && (kind == 5 || kind == 6);
        if (kind == 1 || kind == 2)
            text += who + wxString::Format("%s(getSampleRate(), %.1f);\n", bodeFilterName(kind), freq);
        else if (kind == 3 || kind == 4)
            text += who + wxString::Format("%s(getSampleRate(), %.1f, %.3f);\n", bodeFilterName(kind), freq, db);
        else if (second && kind == 5)
            text += who + wxString::Format("setupEQ(getSampleRate(), %.1f, %.3f, %.3f);\n", freq, db, q);
        else if (second && kind == 6)
            text += who + wxString::Format("setupLP(getSampleRate(), %.1f, %.3f);\n", freq, q);
        if (f == 0 && kind > 0) text += wxString::Format("FILTER1.setGainDB(%.3f);\n", double(p.totalGain[0]));
    }
    return text;
}

// Writes one value of one filter over all points, as pairs of position and value. The field is 0
// for frequency, 1 for dB, 2 for total gain and 3 for Q. Points at 0 and 0.5 with 1000 and 2000 Hz
// give "static iARRAY freq1[] = { {0.000, 1000.000}, {0.500, 2000.000} };".
wxString bodeOneArrayString(const std::vector<allfilterparameters>& points, const wxString& name, int field,
                            int filter) {
    wxString text = "static iARRAY " + name + "[] = {";
    bool first = true;
    for (const allfilterparameters& p : points) {
        float v = 0;
        // A filter index outside 0 to 2 writes zeros instead of reading past the arrays.
        if (filter >= 0 && filter < 3) {
            if (field == 0) v = p.freq[filter];
            else if (field == 1) v = p.db[filter];
            else if (field == 2) v = p.totalGain[filter];
            else if (field == 3) v = p.q[filter];
        }
        if (!first) text += ",";
        first = false;
        text += wxString::Format(" {%.3f, %.3f}", p.position, double(v));
    }
    return text + " };\n";
}

wxString bodeArrayCode(const std::vector<allfilterparameters>& points) {
    if (points.empty()) return wxString();
    // The first point decides the filter kinds for the whole text. The kinds of later points are
    // not looked at, so all points should come from the same selection.
    const allfilterparameters& head = points.front();
    const int t1 = head.type[0], t2 = head.type[1], t3 = head.type[2];
    // Each argument becomes a lookup: freq1 turns into "getInterArrayValue(freq1,
    // fNormalizedPotValue)".
    const wxString at = "getInterArrayValue(%s, fNormalizedPotValue)";
    auto v = [&](const char* name) { return wxString::Format(at, name); };
    wxString text;
    if (t1 > 0) {
        text += bodeOneArrayString(points, "freq1", 0, 0);
        // Only kinds from 3 up take a dB value; low-pass and high-pass calls get the frequency
        // alone.
        if (t1 >= 3) text += bodeOneArrayString(points, "db1", 1, 0);
        text += bodeOneArrayString(points, "tg1", 2, 0);
        text += "\n";
        if (t1 == 1 || t1 == 2)
            text += "FILTERNAME1." + bodeFilterName(t1) + "(getSampleRate(), " + v("freq1") + ");\n";
        else if (t1 == 3 || t1 == 4)
            text += "FILTERNAME1." + bodeFilterName(t1) + "(getSampleRate(), " + v("freq1") + ", " + v("db1") + ");\n";
        // The gain line follows the set-up call, the same order in which resetOverlayFilters
        // treats the live filter.
        text += "FILTERNAME1.setGainDB(" + v("tg1") + ");\n\n";
    }
    if (t2 > 0) {
        text += bodeOneArrayString(points, "freq2", 0, 1);
        if (t2 >= 3) text += bodeOneArrayString(points, "db2", 1, 1);
        // Kinds 5 and 6 are the ones whose calls take a Q, so the array is written for them alone.
        if (t2 >= 5) text += bodeOneArrayString(points, "q2", 3, 1);
        text += "\n";
        const wxString start = "FILTERNAME2." + bodeFilterName(t2) + "(getSampleRate(), " + v("freq2");
        if (t2 == 1 || t2 == 2) text += start + ");\n\n";
        else if (t2 == 3 || t2 == 4) text += start + ", " + v("db2") + ");\n\n";
        else if (t2 == 5) text += start + ", " + v("db2") + ", " + v("q2") + ");\n\n";
        else if (t2 == 6) text += start + ", " + v("q2") + ");\n\n";
    }
    // This filter offers kinds up to 4, so it needs neither a Q array nor a gain line.
    if (t3 > 0) {
        text += bodeOneArrayString(points, "freq3", 0, 2);
        if (t3 >= 3) text += bodeOneArrayString(points, "db3", 1, 2);
        text += "\n";
        const wxString start = "FILTERNAME3." + bodeFilterName(t3) + "(getSampleRate(), " + v("freq3");
        if (t3 == 1 || t3 == 2) text += start + ");\n\n";
        else if (t3 == 3 || t3 == 4) text += start + ", " + v("db3") + ");\n\n";
    }
    return text;
}
