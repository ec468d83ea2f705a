// The plot's mouse: rubber-band zoom, the zoom-out menu, the cursor readout in
// the value tip, and resizing.
#include <algorithm>
#include <cmath>

#include <wx/dc.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include "plot/qwxGraph.h"
#include "qwxControl/qwxPopupMenuWrapper.h"
#include "qwxControl/qwxSafeFormat.h"

// The size of the value picks a scale factor and a letter that is appended to the format, so 1500
// becomes 1.5 with "%.2fk" and 0.25 becomes 250 with "%.2fm". The unit argument is ignored;
// readoutText adds the unit itself. Zero returns early, since it would otherwise be shown as
// micro.
wxString qwxGraph::getStringFromNumber(float value, const wxString&, wxString format) {
    if (format.empty()) format = "%.2f";
    if (value == 0.0f) return "0.0";
    const float a = std::fabs(value);
    double v = value;
    if (a < 0.001f) {
        format += "u";
        v *= 1000000.0;
    } else if (a < 1.0f) {
        format += "m";
        v *= 1000.0;
    } else if (a < 1000.0f) {
    } else if (a < 1000000.0f) {
        format += "k";
        v *= 0.001;
    } else if (a < 1000000000.0f) {
        format += "M";
        v *= 0.000001;
    } else {
        format += "G";
        v *= 0.000000001;
    }
    return qwxFormatValueSafe(format, v, wxString(), false);
}

// Walks outwards from the bin to the first sample on each side that lies at least drop below it. A
// side without such a sample keeps -1, and the result is true only when both were found. Because
// -1 means missing, the x range must not be negative.
bool qwxGraph::findBoundariesDB(int bin, float& low, float& high, float drop, int set) {
    low = high = -1.0f;
    const DATA_HOLD& d = m_data[set];
    if (!d.values || bin < 0 || bin >= d.count) return false;
    const int s = d.scale;
    // The reference is the sample at the bin itself, not the peak of the curve. Samples that are
    // NaN fail the comparison below and are stepped over.
    const float r = d.values[bin];
    const float span = m_fXMax[s] - m_fXMin[s];
    for (int i = bin; i >= 0; --i)
        if (d.values[i] <= r - drop) {
            // Bins are spread evenly over the full range, without zoom or warp: bin 50 of 1000 on
            // 0 to 20000 gives 1000.
            low = m_fXMin[s] + span * float(i) / float(d.count);
            break;
        }
    for (int i = bin; i < d.count; ++i)
        if (d.values[i] <= r - drop) {
            high = m_fXMin[s] + span * float(i) / float(d.count);
            break;
        }
    return low >= 0.0f && high >= 0.0f;
}

wxString qwxGraph::readoutText(int x, int y) {
    const int mx = x - m_iXMargin[0], my = y - m_iYMargin[0];
    const DATA_HOLD& d = m_data[0];
    if (mx < 0 || mx >= plotWidth(0) || my < 0 || my >= plotHeight(0) || d.count == 0 || !d.values)
        return wxString();
    const float xv = xPixel2Value(float(mx), 0);
    const int b = int(xValue2Bin(xv, 0, 0));
    const float dv = d.values[b];
    // This is the height of the pointer, while dv is the sample at the same x; the two lines of
    // the text show one each.
    const float yv = yPixel2Value(float(my), 0);
    const wxString sx = getStringFromNumber(xv, m_sUnitX[0], wxString());
    const wxString sy = getStringFromNumber(yv, m_sUnitY[0], wxString());
    const wxString sd = std::isfinite(dv) ? getStringFromNumber(dv, m_sUnitY[0], "%.2f") : wxString("-");
    // Unit texts are joined as text, never used as a format.
    wxString text = "Cursor position: " + sx + m_sUnitX[0] + " = " + sy + m_sUnitY[0];
    text += "\n\nGraph values: " + sx + m_sUnitX[0] + " = " + sd + m_sUnitY[0];
    if (m_sUnitY[0] == "dB") {
        float low = -1.0f, high = -1.0f;
        // The return value is dropped because one edge is enough: with only a low edge at 950 the
        // line reads "950 - >".
        findBoundariesDB(b, low, high, 3.0f, 0);
        if (low >= 0.0f || high >= 0.0f) {
            const wxString lt = low >= 0.0f ? wxString::Format("%.0f", double(low)) : wxString("<");
            const wxString ht = high >= 0.0f ? wxString::Format("%.0f", double(high)) : wxString(">");
            text += "\nBandwidth: " + lt + " - " + ht + " Hz (+/-3dB)";
        }
    }
    return text;
}

// Both corners start at the same point, which is an empty band, so a click without dragging draws
// no frame and leaves the zoom alone.
void qwxGraph::OnLDownControl(wxMouseEvent& event) {
    m_iSelX0 = m_iSelX1 = event.GetX();
    m_iSelY0 = m_iSelY1 = event.GetY();
    Refresh(true);
}

void qwxGraph::OnMouseMoveControl(wxMouseEvent& event) {
    if (m_bLeftDown) {
        m_iSelX1 = event.GetX();
        m_iSelY1 = event.GetY();
        Refresh(true);
    }
    const wxString text = readoutText(event.GetX(), event.GetY());
    if (text.empty()) {
        setToolTip(wxString(), false);
        removeTip(true);
        return;
    }
    // The tip text is applied as a value format: every "%" of it is literal.
    setToolTip(qwxLiteralFormat(text), true);
}

// Turns the band into a zoom. A band without width or height changes nothing.
void qwxGraph::OnLUpControl(wxMouseEvent&) {
    if (m_iSelX0 == m_iSelX1 || m_iSelY0 == m_iSelY1) return;
    const int left = std::min(m_iSelX0, m_iSelX1), right = std::max(m_iSelX0, m_iSelX1);
    const int top = std::min(m_iSelY0, m_iSelY1), bottom = std::max(m_iSelY0, m_iSelY1);
    // Both scales take the same pixel rectangle, each through its own margins and value
    // conversion.
    for (int s = 0; s < 2; ++s) {
        const float x0 = xPixel2Value(float(left - m_iXMargin[s]), s);
        const float x1 = xPixel2Value(float(right - m_iXMargin[s]), s);
        const float y0 = yPixel2Value(float(bottom - m_iYMargin[s]), s);
        const float y1 = yPixel2Value(float(top - m_iYMargin[s]), s);
        // The zoom members are written after all four conversions, so none of them sees a
        // half-changed zoom.
        m_fXZoomMin[s] = x0;
        m_fXZoomMax[s] = x1;
        m_fYZoomMin[s] = y0;
        m_fYZoomMax[s] = y1;
    }
    m_bTemplateDirty = true;
    m_iSelX0 = m_iSelX1 = m_iSelY0 = m_iSelY1 = 0;
    // The stored curve points are pixels of the previous zoom and have to go together with the
    // template.
    freeAllPoints();
    refreshControl(false);
}

void qwxGraph::OnRDownControl(wxMouseEvent&) {
    wxMenu* menu = new wxMenu;
    menu->Append(wxXmlResource::GetXRCID("IDS_ZOOM_OUT_FULL"), wxGetTranslation("Zoom out full"), "",
                 wxITEM_NORMAL);
    PopupMenuWrapper(menu, this);
}

void qwxGraph::OnZoomOutFull(wxCommandEvent&) {
    // Equal ends stand for no zoom, so each scale falls back to its full range.
    for (int s = 0; s < 2; ++s) m_fXZoomMin[s] = m_fXZoomMax[s] = m_fYZoomMin[s] = m_fYZoomMax[s] = 0.0f;
    m_iSelX0 = m_iSelX1 = m_iSelY0 = m_iSelY1 = 0;
    m_bTemplateDirty = true;
    freeAllPoints();
    refreshControl(false);
}

void qwxGraph::OnAfterBlit(wxDC& dc) {
    if (m_iSelX0 == m_iSelX1 || m_iSelY0 == m_iSelY1) return;
    // A dotted frame in the band's colour; GTK3 drawing has no inverting function.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(wxColour(127, 100, 90), 1, wxPENSTYLE_DOT));
    // The band may be dragged in either direction: from (80, 60) to (20, 90) gives a rectangle at
    // (20, 60), 60 wide and 30 high.
    dc.DrawRectangle(std::min(m_iSelX0, m_iSelX1), std::min(m_iSelY0, m_iSelY1),
                     std::abs(m_iSelX1 - m_iSelX0), std::abs(m_iSelY1 - m_iSelY0));
}

void qwxGraph::OnSize(wxSizeEvent&) {
    const wxSize s = GetClientSize();
    m_iWidth = s.x;
    m_iHeight = s.y;
    // The old template has the wrong size, so it is deleted rather than marked dirty; the null
    // pointer keeps it from being used or deleted again.
    delete m_pTemplate;
    m_pTemplate = nullptr;
    freeAllPoints();
    refreshControl(true);
}
