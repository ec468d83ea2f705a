/*
 * Draws up to two independently scaled groups of curves over a cached background. setData copies
 * the values into a set and drops its pixel points; composing a frame copies the template,
 * rebuilds missing points, draws the curves and puts annotations on top. Template and points are
 * separate caches: m_bTemplateDirty renews grid and labels only, while a changed mapping also
 * needs freePoints on the sets concerned. Mapped pixels are relative to the plot area, so the
 * drawing code adds the margins.
 */
#include "plot/qwxGraph.h"

#include <algorithm>
#include <cmath>

#include <wx/filefn.h>
#include <wx/xrc/xmlres.h>

#include "qwxControl/qwxControlXmlHandlers.h"
#include "qwxFolders/qwxFolders.h"

namespace {
// Used for every test of values that may be NaN or infinite, since plain comparisons with NaN are
// false and would let it pass.
bool finite(float v) { return std::isfinite(v); }

// Liang-Barsky: clips the segment to [0, w] x [0, h]; answers whether any of it is left.
bool clipSegment(float& x0, float& y0, float& x1, float& y1, float w, float h) {
    // t0 and t1 bound the part still inside, as shares of the segment. With w = h = 100, the line
    // from (-50, 50) to (50, 50) gets t0 = 0.5 from the left edge and keeps x from 0 to 50.
    float t0 = 0.0f, t1 = 1.0f;
    const float dx = x1 - x0, dy = y1 - y0;
    const float p[4] = {-dx, dx, -dy, dy};
    const float q[4] = {x0, w - x0, y0, h - y0};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge: the segment is either wholly outside it or not limited by it.
        if (p[i] == 0.0f) {
            if (q[i] < 0.0f) return false;
            continue;
        }
        const float r = q[i] / p[i];
        if (p[i] < 0.0f)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1) return false;
    }
    // The end point goes first, because both ends are computed from the original x0 and y0.
    x1 = x0 + t1 * dx;
    y1 = y0 + t1 * dy;
    x0 = x0 + t0 * dx;
    y0 = y0 + t0 * dy;
    return true;
}
}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(qwxGraph, qwxControl);

qwxGraph::qwxGraph() { init(); }

qwxGraph::qwxGraph(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                   long style, const wxValidator& validator, const wxString& name)
    : qwxControl(parent, id, pos, size, style, validator, name) {
    init();
}

// Shared by both constructors, so that a plot made without a parent starts with the same defaults
// and handlers.
void qwxGraph::init() {
    restoreDefaults();
    m_bRecompose = true;
    Bind(wxEVT_MENU, &qwxGraph::OnZoomOutFull, this, wxXmlResource::GetXRCID("IDS_ZOOM_OUT_FULL"));
    Bind(wxEVT_SIZE, &qwxGraph::OnSize, this);
}

qwxGraph::~qwxGraph() {
    delete m_pTemplate;
    delete m_pHighlight;
    delete m_pMarker;
}

// Returns ranges, units, colours, margins, zoom and annotations to their start values. The data
// sets are not touched. An equal minimum and maximum in the zoom fields means that no zoom is
// active.
void qwxGraph::restoreDefaults() {
    m_bTemplateDirty = true;
    m_cBackground = wxColour(215, 215, 210);
    for (VALUE_ANNOTATION& a : m_annotations) a = VALUE_ANNOTATION();
    for (int s = 0; s < 2; ++s) {
        m_fXLinearity[s] = m_fYLinearity[s] = -1.0f;
        m_iXMargin[s] = m_iYMargin[s] = 45;
        m_bAutoY[s] = false;
        m_fYMin[s] = 0.0f;
        m_fYMax[s] = 1.0f;
        m_fXMin[s] = 0.0f;
        m_fXMax[s] = 1.0f;
        m_sUnitX[s].clear();
        m_sUnitY[s].clear();
        m_cScaleColor[s] = *wxBLACK;
        m_bScaleColorSet[s] = false;
        m_fXZoomMin[s] = m_fXZoomMax[s] = m_fYZoomMin[s] = m_fYZoomMax[s] = 0.0f;
    }
    m_iSelX0 = m_iSelX1 = m_iSelY0 = m_iSelY1 = 0;
}

void qwxGraph::reset() {
    delete m_pTemplate;
    delete m_pHighlight;
    delete m_pMarker;
    // The pointers must be null again, because composing and image loading test them to decide
    // whether to build anew.
    m_pTemplate = m_pHighlight = m_pMarker = nullptr;
    restoreDefaults();
}

// The composed size counts once it is known, and the window's own size until then.
int qwxGraph::width() const { return m_iWidth > 0 ? m_iWidth : GetSize().x; }
int qwxGraph::height() const { return m_iHeight > 0 ? m_iHeight : GetSize().y; }
// The margin is taken off on both sides: 512 pixels with a margin of 45 leave 422 for the curve. A
// small window can make this negative, so users of the value check it.
int qwxGraph::plotWidth(int s) const { return width() - 2 * m_iXMargin[s]; }
int qwxGraph::plotHeight(int s) const { return height() - 2 * m_iYMargin[s]; }

void qwxGraph::freeAllPoints() {
    for (DATA_HOLD& d : m_data) d.freePoints();
}

// ---------------------------------------------------------------- data

void qwxGraph::setData(float* values, int count, int how, int set, wxColour colour, int scale) {
    setData(values, nullptr, count, how, set, colour, scale);
}

void qwxGraph::setData(double* values, int count, int how, int set, wxColour colour, int scale) {
    setData(nullptr, values, count, how, set, colour, scale);
}

// Takes either float or double values; the two public forms pass null for the other. A set number
// out of range is ignored, and a scale other than 1 counts as 0.
void qwxGraph::setData(float* values, double* dvalues, int count, int how, int set, wxColour colour,
                       int scale) {
    if (set < 0 || set >= kSets) return;
    scale = scale == 1 ? 1 : 0;
    DATA_HOLD& d = m_data[set];
    if ((!values && !dvalues) || count <= 0) {
        // Null or empty input only hides the set; its stored values stay.
        d.shown = false;
    } else {
        // The buffer is reused while the count stays the same, which spares an allocation on
        // repeated updates.
        if (d.count != count || !d.values) {
            delete[] d.values;
            d.values = new float[size_t(count)];
        }
        d.shown = true;
        d.count = count;
        d.scale = scale;
        d.colour = colour;
        d.freePoints();
        for (int i = 0; i < count; ++i) d.values[i] = dvalues ? float(dvalues[i]) : values[i];
    }
    if (m_bAutoY[scale]) {
        bool any = false;
        // With no finite value the range stays at 1 to -1, for which gridValues returns no lines.
        // Hidden sets on this scale count towards the range too.
        float lo = 1.0f, hi = -1.0f;
        for (const DATA_HOLD& h : m_data) {
            if (!h.values || h.count <= 0 || h.scale != scale) continue;
            for (int i = 0; i < h.count; ++i) {
                const float v = h.values[i];
                if (!finite(v)) continue;
                if (!any) {
                    lo = hi = v;
                    any = true;
                }
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
        m_fYMin[scale] = lo;
        m_fYMax[scale] = hi;
        m_bTemplateDirty = true;
        // Cached points hold pixel heights computed with the old range, so each set on this scale
        // must be mapped again, not just the new one.
        for (DATA_HOLD& h : m_data)
            if (h.scale == scale) h.freePoints();
    }
    refresh(how);
}

// Colours the scale's labels and overrides the colour of its curves. The flag is needed because
// black is also the default and could not be told from a chosen black.
void qwxGraph::setColor(wxColour colour, int scale) {
    scale = scale == 1 ? 1 : 0;
    m_cScaleColor[scale] = colour;
    m_bScaleColorSet[scale] = true;
}

void qwxGraph::setUnitX(const wxString& text, int scale) {
    m_sUnitX[scale == 1 ? 1 : 0] = text;
    m_bTemplateDirty = true;
}

void qwxGraph::setUnitY(const wxString& text, int scale) {
    m_sUnitY[scale == 1 ? 1 : 0] = text;
    m_bTemplateDirty = true;
}

// Takes the first slot with an empty text; when all are taken, the annotation is dropped. The tag
// is the scale, 0 or 1, on which x and y are read.
void qwxGraph::annotate(float x, float y, const wxString& text, bool redraw, int tag) {
    for (VALUE_ANNOTATION& a : m_annotations)
        if (a.text.empty()) {
            a.x = x;
            a.y = y;
            a.text = text;
            a.tag = tag;
            break;
        }
    if (redraw) refreshControl(true);
}

void qwxGraph::clearAnnotations() {
    // An empty text alone marks a slot as free. All are cleared together, so slot 0 being empty
    // means there are no annotations.
    for (VALUE_ANNOTATION& a : m_annotations) a.text.clear();
}

void qwxGraph::refresh(int how) {
    if (how == REFRESH_NONE) return;
    refreshControl(how == REFRESH_NOW);
}

// ---------------------------------------------------------------- mappings

float qwxGraph::getInverseLinearity(float u, float L) {
    // Turns a share of the range into a share of the axis length. The negated test also sends a
    // NaN to the linear case. With L = 4.605, expm1(L) is about 99, so the share 0.1 lands at
    // ln(10.9) / 4.605, about 0.52 of the axis; 0 and 1 stay in place.
    if (!(L > 0.0f)) return u;
    return std::log(std::expm1(L) * u + 1.0f) / L;
}

float qwxGraph::getLinearity(float t, float L) {
    if (!(L > 0.0f)) return t;
    // Undoes getInverseLinearity: 0.52 of the axis leads back to about 0.1 of the range. The
    // warped result is held within 0 to 1, the linear one is not.
    const float v = std::expm1(t * L) / std::expm1(L);
    return std::max(0.0f, std::min(1.0f, v));
}

void qwxGraph::effectiveXRange(int s, float& lo, float& hi, float& warp) {
    float m = 1.0f;
    if (m_fXZoomMin[s] != m_fXZoomMax[s]) {
        lo = m_fXZoomMin[s];
        hi = m_fXZoomMax[s];
        const float full = m_fXMax[s] - m_fXMin[s];
        // The warp shrinks with the visible share of the range: a zoom to 0..100 out of 0..1000
        // turns a linearity of 4 into 0.4.
        m = full != 0.0f ? (hi - lo) / full : 1.0f;
    } else {
        lo = m_fXMin[s];
        hi = m_fXMax[s];
    }
    // The mappings divide by hi - lo, so an empty or non-finite range is replaced by one that is
    // one unit wide.
    if (!(hi != lo) || !finite(lo) || !finite(hi)) {
        if (!finite(lo)) lo = 0.0f;
        hi = lo + 1.0f;
    }
    warp = m * m_fXLinearity[s];
}

void qwxGraph::effectiveYRange(int s, float& lo, float& hi) {
    if (m_fYZoomMin[s] != m_fYZoomMax[s]) {
        lo = m_fYZoomMin[s];
        hi = m_fYZoomMax[s];
    } else {
        lo = m_fYMin[s];
        hi = m_fYMax[s];
    }
    if (!finite(lo) || !finite(hi)) {
        lo = 0.0f;
        hi = 1.0f;
    }
    if (lo == hi) {
        // A constant curve sits in the middle of a range around its value.
        const float d = lo != 0.0f ? std::fabs(lo) * 0.1f : 1.0f;
        // A constant 5 is shown from 4.5 to 5.5, a constant 0 from -1 to 1.
        lo -= d;
        hi += d;
    }
}

// Counts from the left edge of the plot area. A value far enough below a warped range has no
// finite logarithm, and the callers that may meet one test the result.
float qwxGraph::xValue2Pixel(float v, int s) {
    float lo, hi, L;
    effectiveXRange(s, lo, hi, L);
    return float(plotWidth(s)) * getInverseLinearity((v - lo) / (hi - lo), L);
}

float qwxGraph::xPixel2Value(float p, int s) {
    float lo, hi, L;
    effectiveXRange(s, lo, hi, L);
    const int wp = plotWidth(s);
    return lo + getLinearity(wp != 0 ? p / float(wp) : 0.0f, L) * (hi - lo);
}

float qwxGraph::yValue2Pixel(float v, int s) {
    float lo, hi;
    effectiveYRange(s, lo, hi);
    const float hp = float(plotHeight(s));
    // Pixels grow downwards, so the low limit lies at the full height and the high one at 0: in
    // 0..1 over 310 pixels, 0.25 lands at 232.5.
    return hp - hp * (v - lo) / (hi - lo);
}

float qwxGraph::yPixel2Value(float p, int s) {
    float lo, hi;
    effectiveYRange(s, lo, hi);
    const int hp = plotHeight(s);
    return lo + (hp != 0 ? (float(hp) - p) / float(hp) : 0.0f) * (hi - lo);
}

// Uses the full range and not the zoom, because the stored values always cover the whole of it.
float qwxGraph::xValue2Bin(float v, int set, int s) {
    const DATA_HOLD& d = m_data[set];
    const float range = m_fXMax[s] - m_fXMin[s];
    if (d.count <= 0 || range == 0.0f || !finite(v)) return 0.0f;
    // With 100 values over 0..10, 2.55 falls into bin 25. The upper limit 10 would give 100 and is
    // held at 99.
    const float b = std::trunc(float(d.count) * (v - m_fXMin[s]) / range);
    return std::max(0.0f, std::min(float(d.count - 1), b));
}

float qwxGraph::xBin2Value(float b, int set, int s) {
    const DATA_HOLD& d = m_data[set];
    if (d.count <= 0) return m_fXMin[s];
    // Gives the left edge of the bin: bin 25 of 100 over 0..10 starts at 2.5.
    return m_fXMin[s] + b / float(d.count) * (m_fXMax[s] - m_fXMin[s]);
}

// ---------------------------------------------------------------- drawing

wxString qwxGraph::labelText(float v) {
    // The size without its sign picks the unit: 1500 reads 1.5k and -0.5 reads -500.0m. Only an
    // exact zero gives 0.0 without a suffix.
    const float a = std::fabs(v);
    if (a == 0.0f) return "0.0";
    if (a < 0.001f) return wxString::Format("%.1fu", double(v) * 1000000.0);
    if (a < 1.0f) return wxString::Format("%.1fm", double(v) * 1000.0);
    if (a < 1000.0f) return wxString::Format("%.1f", double(v));
    if (a < 1000000.0f) return wxString::Format("%.1fk", double(v) * 0.001);
    if (a < 1000000000.0f) return wxString::Format("%.1fM", double(v) * 0.000001);
    return wxString::Format("%.1fG", double(v) * 0.000000001);
}

namespace {

// The smallest of 1, 2, 5 times a power of ten that is at least x (x > 0).
double roundStepAtLeast(double x) {
    const double decade = std::pow(10.0, std::floor(std::log10(x)));
    // For 37 the decade is 10, and 50 is the first product that reaches it. The tiny allowance
    // keeps a rounding error just above 20 from jumping to 50.
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * decade >= x * (1.0 - 1e-9)) return m * decade;
    return 10.0 * decade;
}

}  // namespace

// Returns the values that get a grid line. Linear axes use the most argument to choose a step;
// warped ones go by spacing, in pixels. An inverted or non-finite range gives an empty list.
std::vector<float> qwxGraph::gridValues(float lo, float hi, float warp, int most, float pixels, float spacing) {
    std::vector<float> out;
    if (!finite(lo) || !finite(hi) || !(hi > lo) || most < 1 || !(pixels > 0.0f)) return out;
    const double range = double(hi) - double(lo);
    // Keeps a line that rounding has pushed just past either limit.
    const double tolerance = range * 1e-6;
    if (warp > 0.0f) {
        // A warped axis is read by decades: 0 and the powers of ten first, then
        // the fives and the twos between them, each only where it stands far
        // enough from those already placed.
        const double top = std::max(std::fabs(double(lo)), std::fabs(double(hi)));
        std::vector<double> placed;
        auto offer = [&](double v) {
            if (v < double(lo) - tolerance || v > double(hi) + tolerance) return;
            // Distance is judged in pixels after warping, since equal steps in value do not lie
            // equally far apart here.
            const double u = double(getInverseLinearity(float((v - lo) / range), warp)) * pixels;
            for (double p : placed)
                if (std::fabs(u - p) < double(spacing)) return;
            placed.push_back(u);
            out.push_back(float(v));
        };
        if (lo <= 0.0f && hi >= 0.0f) offer(0.0);
        if (top > 0.0) {
            // Starts at the decade of the value span of one pixel, but not below a millionth of
            // the largest value. For 0..20000 on 422 pixels that span is 47.4, so the first decade
            // is 10.
            const double first = std::pow(10.0, std::floor(std::log10(std::max(top * 1e-6, range / pixels))));
            for (double m : {1.0, 5.0, 2.0})
                for (double decade = first; decade <= top * 1.0000001; decade *= 10.0)
                    offer(std::round(m * decade / first) * first);
        }
        // Values were accepted by priority, so they have to be put in ascending order.
        std::sort(out.begin(), out.end());
        return out;
    }
    const double step = roundStepAtLeast(range / double(most));
    // Each line is k times the step and not a running sum, so errors do not add up. A range of
    // 0..1 with most = 16 needs at least 0.0625, which gives the step 0.1 and eleven lines.
    for (double k = std::ceil((double(lo) - tolerance) / step); k * step <= double(hi) + tolerance; k += 1.0) {
        const double v = k * step;
        // A remainder near zero becomes exact zero, which labelText would otherwise print with a
        // suffix.
        out.push_back(std::fabs(v) < tolerance ? 0.0f : float(v));
    }
    return out;
}

// Paints everything that does not depend on the curve points into the template. The template must
// already exist at the final size; without a usable one nothing is painted.
bool qwxGraph::doComposeTemplate() {
    loadBitmaps();
    qwxBitmap* t = m_pTemplate;
    if (!t || !t->usable()) return true;
    const int W = t->width, H = t->height;
    t->set(m_cBackground, true);
    t->fontSize = 12;
    t->fontBold = false;
    const wxColour grid = qwxBitmap::getBlendedColor(*wxBLACK, m_cBackground, 0.15f);
    const wxColour axis = qwxBitmap::getBlendedColor(m_cBackground, *wxBLACK, 0.5f);
    int tw = 0, th = 0;
    for (int s = 0; s < 2; ++s) {
        // A scale without a y unit gets no grid, ticks or labels, so the unit text is what turns a
        // scale on.
        if (m_sUnitY[s].empty()) continue;
        const wxColour label = m_bScaleColorSet[s] ? m_cScaleColor[s] : axis;
        t->textColour = label;
        t->GetTextExtent(m_sUnitY[s], &tw, &th);
        t->DrawText(m_sUnitY[s], s == 0 ? m_iXMargin[0] - tw - 2 : W - tw - 2, 2, 1.0f);
        const int hp = plotHeight(s);
        if (hp <= 0) continue;
        float lo, hi;
        effectiveYRange(s, lo, hi);
        const float xm = float(m_iXMargin[s]);
        // Allows one step per 20 pixels plus one: a height of 310 gives at most 16 steps.
        for (float v : gridValues(lo, hi, 0.0f, hp / 20 + 1, float(hp), 20.0f)) {
            const float p = yValue2Pixel(v, s);
            const float y = float(m_iYMargin[s]) + p;
            // The right scale's values fall between the left one's lines: it
            // gets ticks only, unless it is alone.
            if (s == 0 || m_sUnitY[0].empty()) t->drawLine(xm, y, float(W) - xm, y, grid, 1.0f);
            if (s == 0)
                t->drawLine(xm - 3.0f, y, xm, y, label, 1.0f);
            else
                t->drawLine(float(W) - xm, y, float(W) - xm + 3.0f, y, label, 1.0f);
            const wxString text = labelText(v);
            t->GetTextExtent(text, &tw, &th);
            const int lx = s == 0 ? m_iXMargin[s] - tw - 2 : W - m_iXMargin[s] + 4;
            // The text's lower edge meets its line, so the label stands just above it.
            t->DrawText(text, lx, int(float(m_iYMargin[s] - th) + p), 1.0f);
        }
    }
    const int wp = plotWidth(0);
    const float bottom = float(H - m_iYMargin[0]);
    if (wp > 0) {
        float lo, hi, warp;
        effectiveXRange(0, lo, hi, warp);
        t->textColour = axis;
        // Labels are wider than they are high, so lines are planned 40 pixels apart here. The
        // horizontal grid follows scale 0 only.
        for (float v : gridValues(lo, hi, warp, wp / 40 + 1, float(wp), 40.0f)) {
            const float x = float(m_iXMargin[0]) + xValue2Pixel(v, 0);
            t->drawLine(x, float(m_iYMargin[0]), x, bottom + 5.0f, grid, 1.0f);
            t->drawLine(x, bottom, x, bottom + 5.0f, axis, 1.0f);
            const wxString text = labelText(v);
            t->GetTextExtent(text, &tw, &th);
            t->DrawText(text, int(3.0f - float(tw / 2) + x), H - m_iYMargin[0] + 5, 1.0f);
        }
    }
    if (!m_sUnitX[0].empty()) {
        t->textColour = axis;
        t->GetTextExtent(m_sUnitX[0], &tw, &th);
        t->DrawText(m_sUnitX[0], W - tw - 2, H - m_iYMargin[0] + 5, 1.0f);
    }
    // The axes come after the grid so that they cover its ends.
    for (int s = 0; s < 2; ++s) {
        const float b = float(H - m_iYMargin[s]);
        t->drawLine(float(m_iXMargin[s]), b, float(W - m_iXMargin[s]), b, axis, 1.0f);
        if (m_sUnitY[s].empty()) continue;
        const wxColour label = m_bScaleColorSet[s] ? m_cScaleColor[s] : axis;
        const float x = s == 0 ? float(m_iXMargin[0]) : float(W - m_iXMargin[1]);
        t->drawLine(x, b, x, float(m_iYMargin[s]), label, 1.0f);
    }
    wxRect all(0, 0, W, H);
    t->DrawEtchedRectangle(all, m_cBackground, true);
    // Goes on last, over background, grid and labels alike.
    if (m_pHighlight && m_pHighlight->usable()) t->add(m_pHighlight, 0, 0, 0.125f);
    return true;
}

// Turns a set's values into pixel points within the plot area and keeps them until freePoints. The
// set must be an element of m_data, as its index is found by pointer difference.
void qwxGraph::buildPoints(DATA_HOLD& d) {
    d.freePoints();
    const int s = d.scale;
    const int wp = plotWidth(s);
    const float hp = float(plotHeight(s));
    if (wp <= 0 || hp <= 0.0f || d.count <= 0) return;
    std::vector<wxPointF> pts;
    // A NaN point marks a break, so the curve is interrupted at missing values and not joined
    // across them.
    const wxPointF gap(NAN, NAN);
    auto add = [&](float x, float v) {
        const float y = yValue2Pixel(v, s);
        if (!finite(x) || !finite(y)) {
            pts.push_back(gap);
            return;
        }
        // Values below the range are held at the bottom edge. Those above it keep a negative
        // height and are cut off later by clipSegment.
        pts.push_back(wxPointF(x, std::min(y, hp)));
    };
    // With fewer values than pixel columns each value gets its own point; otherwise the columns
    // are walked and each picks a value.
    if (d.count < wp) {
        for (int j = 0; j < d.count; ++j) add(xValue2Pixel(xBin2Value(float(j), int(&d - m_data), s), s), d.values[j]);
    } else {
        const int set = int(&d - m_data);
        const bool peaks = !m_annotations[0].text.empty();
        int previous = -1;
        for (int p = 0; p < wp; ++p) {
            const float xv = xPixel2Value(float(p), s);
            // Columns outside the permitted x values are skipped; the negated form also rejects
            // NaN.
            if (!(xv >= m_fXValueLow && xv <= m_fXValueHigh)) continue;
            const int b = int(xValue2Bin(xv, set, s));
            // When zoomed in, several columns can fall into one bin, which then gives a single
            // point at its first column.
            if (b == previous) continue;
            previous = b;
            float v = d.values[b];
            // With annotations present, a column takes the largest value of the bins it spans, so
            // that a marked narrow peak is not skipped. At 4220 values on 422 columns that is
            // about ten values each; otherwise only the first is used.
            if (peaks) {
                const int next = int(xValue2Bin(xPixel2Value(float(p + 1), s), set, s));
                for (int i = b + 1; i < next; ++i)
                    if (finite(d.values[i]) && (!finite(v) || d.values[i] > v)) v = d.values[i];
            }
            add(float(p), v);
        }
    }
    d.pointCount = int(pts.size());
    // At least one element is allocated, so even an empty result has a non-null pointer and
    // drawCurve does not build it again for each frame.
    d.points = new wxPointF[pts.size() ? pts.size() : 1];
    std::copy(pts.begin(), pts.end(), d.points);
}

void qwxGraph::drawCurve(DATA_HOLD& d) {
    if (!d.points) buildPoints(d);
    const int s = d.scale;
    const wxColour c = m_bScaleColorSet[s] ? m_cScaleColor[s] : d.colour;
    const float wp = float(plotWidth(s)), hp = float(plotHeight(s));
    const float ox = float(m_iXMargin[s]), oy = float(m_iYMargin[s]);
    for (int i = 1; i < d.pointCount; ++i) {
        float x0 = d.points[i - 1].x, y0 = d.points[i - 1].y;
        float x1 = d.points[i].x, y1 = d.points[i].y;
        // Must come before clipping, because the comparisons in clipSegment would let NaN through.
        if (!finite(x0) || !finite(x1)) continue;  // a gap
        if (!clipSegment(x0, y0, x1, y1, wp, hp)) continue;
        // The margins are added only now, since the clipping works from the corner of the plot
        // area.
        m_pBitmap->drawLine(x0 + ox, y0 + oy, x1 + ox, y1 + oy, c, 0.5f);
    }
}

bool qwxGraph::OnDoComposeBitmap() {
    // A change of size needs a new template bitmap; a dirty flag only needs the present one
    // repainted. In other cases it is reused as it is.
    if (!m_pTemplate || m_pTemplate->width != m_iWidth || m_pTemplate->height != m_iHeight) {
        delete m_pTemplate;
        m_pTemplate = new qwxBitmap(m_iWidth, m_iHeight);
        doComposeTemplate();
    } else if (m_bTemplateDirty) {
        doComposeTemplate();
    }
    m_bTemplateDirty = false;
    qwxBitmap* f = m_pBitmap.get();
    f->copyDirect(m_pTemplate);
    for (int s = 0; s < 2; ++s)
        for (int set = kSets - 1; set >= 0; --set) {
            DATA_HOLD& d = m_data[set];
            if (d.values && d.count > 0 && d.scale == s && d.shown) drawCurve(d);
        }
    if (m_annotations[0].text.empty()) return true;
    f->fontSize = 11;
    f->fontBold = false;
    int tw = 0, th = 0;
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < kAnnotations; ++k) {
            const VALUE_ANNOTATION& a = m_annotations[k];
            if (a.text.empty() || a.tag != s) continue;
            const float fx = float(m_iXMargin[s]) + xValue2Pixel(a.x, s);
            const float fy = float(m_iYMargin[s]) + yValue2Pixel(a.y, s);
            // Tested before the conversion to int, which has no defined result for NaN or
            // infinity.
            if (!finite(fx) || !finite(fy)) continue;
            const int px = qwxTruncToInt(fx), py = qwxTruncToInt(fy);
            if (m_pMarker && m_pMarker->usable())
                f->normal(m_pMarker, px - m_pMarker->width / 2, py - m_pMarker->height / 2, 1.0f);
            f->GetTextExtent(a.text, &tw, &th);
            // The line runs from the marked point to five pixels left of the text, at half its
            // height. Each slot has its own row 14 pixels below the one before.
            f->drawLine(float(px), float(py), float(m_iWidth - tw - 10), float(th / 2 + 5 + 14 * k),
                        qwxBitmap::getBlendedColor(m_cBackground, m_cScaleColor[s], 0.5f), 0.5f);
        }
    f->textColour = *wxBLACK;
    // A second pass, so that no connecting line crosses a text already drawn.
    for (int k = 0; k < kAnnotations; ++k) {
        const VALUE_ANNOTATION& a = m_annotations[k];
        if (a.text.empty()) continue;
        f->GetTextExtent(a.text, &tw, &th);
        f->DrawText(a.text, m_iWidth - tw - 5, 5 + 14 * k, 1.0f);
    }
    return true;
}

bool qwxGraph::OnLoadBitmaps() {
    // A loaded highlight ends the work here; it stays at its size until it is deleted.
    if (m_pHighlight) return false;
    const wxString base = wxString::Format("%s/%s/graph_", g_resourceDirectory, m_sBitmapPath);
    const wxString hl = base + wxString::Format("highlight_%d.jpg", m_iType);
    const wxString mk = base + wxString::Format("circle_%d.jpg", m_iType);
    const wxSize size = GetSize();
    if (wxFileExists(hl) && size.x > 0 && size.y > 0) {
        wxImage img(hl, wxBITMAP_TYPE_ANY);
        if (img.IsOk()) {
            // The highlight is stretched to cover the whole control, while the marker below keeps
            // the size of its file.
            img.Rescale(size.x, size.y, wxIMAGE_QUALITY_HIGH);
            m_pHighlight = new qwxBitmap(img);
            m_pHighlight->setAlpha(1.0f);
        }
    }
    if (wxFileExists(mk)) {
        // Without a highlight this part runs on each call, so the earlier marker has to be
        // released first.
        delete m_pMarker;
        m_pMarker = new qwxBitmap(mk, wxBITMAP_TYPE_ANY);
    }
    if (m_pHighlight) {
        // From here on the plot's size is that of the stretched highlight, so the two fit when the
        // template is painted.
        m_iWidth = size.x;
        m_iHeight = size.y;
    }
    return true;
}

// ---------------------------------------------------------------- layout handler

wxObject* qwxGraphXmlHandler::DoCreateResource() {
    // Uses the object the resource system was asked to fill, if it is a plot, and makes a new one
    // otherwise.
    qwxGraph* c = dynamic_cast<qwxGraph*>(m_instance);
    if (!c) c = new qwxGraph;
    createWindow(c);
    if (HasParam("BITMAP_PATH")) c->setBitmapPath(text("BITMAP_PATH", false));
    if (HasParam("TYPE")) c->setType(int(GetLong("TYPE", 0)));
    // Only scale 0 can be warped from the layout; without the parameter the linear default stays.
    if (HasParam("ALINEARITY_X")) {
        c->m_fXLinearity[0] = number("ALINEARITY_X");
        c->m_bTemplateDirty = true;
    }
    if (HasParam("ALINEARITY_Y")) {
        c->m_fYLinearity[0] = number("ALINEARITY_Y");
        c->m_bTemplateDirty = true;
    }
    // Applies the common window settings, so the window must have been created by then.
    SetupWindow(c);
    return c;
}

wxIMPLEMENT_DYNAMIC_CLASS(qwxGraphXmlHandler, wxXmlResourceHandler);
