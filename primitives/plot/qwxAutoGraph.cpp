/*
 * Shows one or two curves in a modal dialog that holds a single plot. The float call builds the
 * dialog, has the fill routine set units and ranges and hand over the values for each curve, and
 * then blocks until the window is closed. The double call converts its values and goes the same
 * way. Curve and scale share an index: the first uses 0, the second 1.
 */
#include "plot/qwxAutoGraph.h"

#include <cmath>
#include <vector>

#include <wx/app.h>
#include <wx/sizer.h>

wxIMPLEMENT_DYNAMIC_CLASS(qwxAutoGraph, wxDialog);

wxBEGIN_EVENT_TABLE(qwxAutoGraph, wxDialog)
    EVT_CLOSE(qwxAutoGraph::OnCloseWindow)
wxEND_EVENT_TABLE()

qwxAutoGraph::qwxAutoGraph() {}

qwxAutoGraph::qwxAutoGraph(wxWindow* parent, wxWindowID id, const wxString& caption,
                           const wxPoint& pos, const wxSize& size, long style) {
    Create(parent, id, caption, pos, size, style);
}

bool qwxAutoGraph::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
                          const wxPoint& pos, const wxSize& size, long style) {
    m_pGraph = nullptr;
    // The extra style is set before the window exists. It keeps command events of the plot from
    // travelling on to the parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style);
    CreateControls();
    // Needs the sizer that CreateControls installs. The window is fitted to the plot's minimum
    // size, so a smaller size passed by the caller gives way.
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void qwxAutoGraph::CreateControls() {
    wxFlexGridSizer* sizer = new wxFlexGridSizer(2, 1, 0, 0);
    SetSizer(sizer);
    m_pGraph = new qwxGraph(this, 10001, wxDefaultPosition, wxSize(512, 400), wxNO_BORDER);
    // A linearity that is not positive means an evenly divided axis.
    m_pGraph->m_fXLinearity[0] = m_pGraph->m_fYLinearity[0] = -1.0f;
    m_pGraph->m_bTemplateDirty = true;
    m_pGraph->setType(0);
    m_pGraph->setBitmapPath("skins");
    // Comes after type and path, because the image file names are put together from both.
    m_pGraph->loadBitmaps();
    sizer->Add(m_pGraph, 0, wxGROW | wxALL, 5);
}

void qwxAutoGraph::annotate(float x, float y, const wxString& text, bool redraw, int tag) {
    if (m_pGraph) m_pGraph->annotate(x, y, text, redraw, tag);
}

void qwxAutoGraphFill(qwxGraph* g, int s, float* values, unsigned long count, float xMin, float xMax,
                      float linearity, const wxString& unitY, const wxString& unitX) {
    bool any = false;
    float lo = 0.0f, hi = 0.0f;
    for (unsigned long i = 0; i < count; ++i) {
        // NaN and infinite values are left out of the range, as one of them would spoil the limits
        // for the whole curve.
        if (!std::isfinite(values[i])) continue;
        if (!any) lo = hi = values[i];
        any = true;
        lo = std::min(lo, values[i]);
        hi = std::max(hi, values[i]);
    }
    const float r = hi - lo;
    g->setUnitX(unitX, s);
    g->setUnitY(unitY, s);
    g->m_fXMin[s] = xMin;
    g->m_fXMax[s] = xMax;
    // Values from 0 to 10 give a range of -1 to 11. A constant curve leaves both limits equal, and
    // the plot widens them when it draws.
    g->m_fYMin[s] = lo - 0.1f * r;
    g->m_fYMax[s] = hi + 0.1f * r;
    g->m_fXLinearity[s] = linearity;
    g->m_bTemplateDirty = true;
    // The plot counts in int, so a larger count is cut to the largest int.
    const int n = count > 0x7fffffffUL ? 0x7fffffff : int(count);
    if (s == 0)
        g->setData(values, n, REFRESH_LATER, 0, *wxBLACK, 0);
    else
        g->setData(values, n, REFRESH_LATER, 1, wxColour(170, 50, 50), 1);
}

void AUTOGRAPH_INTERNAL(wxWindow* parent, float* values1, unsigned long count, float xMin, float xMax,
                        wxKeyCode key, float* values2, float linearity, const wxString& unitY1,
                        const wxString& unitY2, const wxString& unitX, const wxString& title) {
    if (!parent && wxTheApp) parent = wxTheApp->GetTopWindow();
    if (int(key) != 13) return;
    qwxAutoGraph dialog(parent, -1, title, wxDefaultPosition, wxSize(400, 300),
                        wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxRESIZE_BORDER);
    qwxGraph* g = dialog.m_pGraph;
    if (values1) qwxAutoGraphFill(g, 0, values1, count, xMin, xMax, linearity, unitY1, unitX);
    if (values2) {
        qwxAutoGraphFill(g, 1, values2, count, xMin, xMax, linearity, unitY2, unitX);
        // A colour set for the scale takes precedence over the one passed with the data, so the
        // curve and its axis labels match.
        g->setColor(wxColour(160, 80, 80), 1);
    }
    dialog.ShowModal();
}

void AUTOGRAPH_INTERNAL(wxWindow* parent, double* values1, unsigned long count, float xMin, float xMax,
                        wxKeyCode key, double* values2, float linearity, const wxString& unitY1,
                        const wxString& unitY2, const wxString& unitX, const wxString& title) {
    // The converted copies live until the modal call below returns.
    std::vector<float> a(count, 0.0f), b(count, 0.0f);
    for (unsigned long i = 0; i < count; ++i) {
        if (values1) a[i] = float(values1[i]);
        if (values2) b[i] = float(values2[i]);
    }
    AUTOGRAPH_INTERNAL(parent, a.data(), count, xMin, xMax, key, values2 ? b.data() : nullptr, linearity,
                       unitY1, unitY2, unitX, title);
}
