// The skinned plot: up to eight data sets drawn as curves over a grid with value
// labels and unit texts, in two coordinate systems (scale 0 with its y axis on
// the left, scale 1 on the right), an optional logarithm-like warp of the x axis,
// annotations with markers and leader lines, and a rubber-band zoom. Callers set
// most members directly and then mark the template dirty. GUI thread only.
//
// Values that are not finite leave a gap in their curve, curves are clipped to
// the plot area, a y range of zero height is widened around its value, and the
// automatic y range of a scale comes from that scale's own data sets.
#pragma once

#include <vector>

#include <wx/string.h>

#include "qwxControl/qwxControl.h"

enum REFRESH_HOW { REFRESH_NONE = 0, REFRESH_NOW = 1, REFRESH_LATER = 2 };

struct DATA_HOLD {
    float* values = nullptr;
    int count = 0;
    wxColour colour;
    int scale = 0;
    bool shown = true;
    // The curve in plot-area pixels; a point with a NaN x marks a gap.
    wxPointF* points = nullptr;
    int pointCount = 0;
    DATA_HOLD() = default;
    DATA_HOLD(const DATA_HOLD&) = delete;
    DATA_HOLD& operator=(const DATA_HOLD&) = delete;
    ~DATA_HOLD() {
        delete[] values;
        delete[] points;
    }
    void freePoints() {
        delete[] points;
        points = nullptr;
        pointCount = 0;
    }
};

struct VALUE_ANNOTATION {
    float x = 0.0f;
    float y = 0.0f;
    wxString text;
    int tag = -1;
};

class qwxGraph : public qwxControl {
public:
    enum { kSets = 8, kAnnotations = 12 };

    qwxGraph();
    qwxGraph(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, long style = 0,
             const wxValidator& validator = wxDefaultValidator, const wxString& name = "qwxGraph");
    ~qwxGraph() override;

    void setData(float* values, int count, int refresh, int set, wxColour colour, int scale);
    void setData(double* values, int count, int refresh, int set, wxColour colour, int scale);
    void setData(float* values, double* dvalues, int count, int refresh, int set, wxColour colour,
                 int scale);
    void setColor(wxColour colour, int scale);
    void setUnitX(const wxString& text, int scale);
    void setUnitY(const wxString& text, int scale);
    void annotate(float x, float y, const wxString& text, bool redraw, int tag);
    void clearAnnotations();
    void refresh(int how);
    void reset();

    static float getLinearity(float t, float linearity);
    static float getInverseLinearity(float u, float linearity);
    float xValue2Pixel(float v, int scale);
    float xPixel2Value(float p, int scale);
    float yValue2Pixel(float v, int scale);
    float yPixel2Value(float p, int scale);
    float xValue2Bin(float v, int set, int scale);
    float xBin2Value(float b, int set, int scale);
    // The y range a scale is drawn with: the zoom or the range, widened when it
    // has no height or is not finite.
    void effectiveYRange(int scale, float& lo, float& hi);

    // Readout (the cursor tip).
    bool findBoundariesDB(int bin, float& low, float& high, float drop, int set);
    static wxString getStringFromNumber(float value, const wxString& unit, wxString format);
    // Where an axis from lo to hi gets grid lines: round steps of 1, 2 or 5 times
    // a power of ten, at most `most` of them, on a linear axis; 0, 1, 2, 5, 10,
    // 20, 50 ... on a warped one (warp > 0), each at least `spacing` of the
    // axis's `pixels` from the one before.
    static std::vector<float> gridValues(float lo, float hi, float warp, int most, float pixels, float spacing);
    // The grid label of a value ("0.0", "250.0m", "1.5k", ...).
    static wxString labelText(float v);
    // The cursor readout at a control position; empty outside the plot or
    // without data in set 0. The unit texts are shown as written.
    wxString readoutText(int x, int y);

    bool doComposeTemplate();
    qwxBitmap* getTemplate() const { return m_pTemplate; }
    int plotWidth(int scale) const;
    int plotHeight(int scale) const;
    void freeAllPoints();

    // Hooks of the base.
    void OnAfterBlit(wxDC& dc) override;
    void OnLDownControl(wxMouseEvent& event) override;
    void OnRDownControl(wxMouseEvent& event) override;
    void OnLUpControl(wxMouseEvent& event) override;
    void OnMouseMoveControl(wxMouseEvent& event) override;
    bool OnSubclassHandlesMouseClicks() override { return true; }
    bool OnLoadBitmaps() override;
    bool OnDoComposeBitmap() override;
    void OnZoomOutFull(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);

    qwxBitmap* m_pTemplate = nullptr;
    qwxBitmap* m_pHighlight = nullptr;
    qwxBitmap* m_pMarker = nullptr;
    bool m_bTemplateDirty = true;
    wxColour m_cBackground;
    VALUE_ANNOTATION m_annotations[kAnnotations];
    float m_fXLinearity[2];
    float m_fYLinearity[2];
    int m_iXMargin[2];
    int m_iYMargin[2];
    bool m_bAutoY[2];
    float m_fYMin[2], m_fYMax[2];
    float m_fXMin[2], m_fXMax[2];
    wxString m_sUnitX[2], m_sUnitY[2];
    wxColour m_cScaleColor[2];
    bool m_bScaleColorSet[2];
    float m_fXZoomMin[2], m_fXZoomMax[2];
    float m_fYZoomMin[2], m_fYZoomMax[2];
    DATA_HOLD m_data[kSets];
    float m_fXValueLow = -1000000.0f, m_fXValueHigh = 1000000.0f;
    int m_iSelX0 = 0, m_iSelX1 = 0, m_iSelY0 = 0, m_iSelY1 = 0;

private:
    void init();
    void restoreDefaults();
    void effectiveXRange(int scale, float& lo, float& hi, float& warp);
    void buildPoints(DATA_HOLD& d);
    void drawCurve(DATA_HOLD& d);
    int width() const;
    int height() const;

    wxDECLARE_DYNAMIC_CLASS(qwxGraph);
};
