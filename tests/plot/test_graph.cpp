// The plot: label texts and axis mappings, curves reduced to the plot's columns,
// per-scale automatic ranges, zero ranges, gaps for values that are not finite,
// clipping to the plot area, the rubber-band zoom, the cursor readout (unit texts
// with "%" shown as written), a golden picture of a log-frequency response, the
// layout handler and the debug plot window.
#include <cmath>
#include <cstdlib>

#include <wx/sstream.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include "plot/qwxAutoGraph.h"
#include "plot/qwxGraph.h"
#include "qwxControl/qwxPopupMenu.h"
#include "tests/qwxControl/ControlTestUtil.h"

using namespace ctltest;

namespace {

// 400 x 200 pixels of plot inside the default margins of 45.
constexpr int kW = 490, kH = 290;

class GraphTest : public ControlTest {
protected:
    qwxGraph* make(int x = 0, int y = 0) {
        qwxGraph* g = new qwxGraph(panel, wxID_ANY, wxPoint(x, y), wxSize(kW, kH), wxNO_BORDER);
        g->setBitmapPath("skins");
        g->setType(0);
        return g;
    }
    // Pixels of the face that differ from the template, split by whether they lie
    // inside the plot area of scale 0.
    static void curvePixels(qwxGraph* g, int& inside, int& outside) {
        inside = outside = 0;
        qwxBitmap* t = g->getTemplate();
        boost::shared_ptr<qwxBitmap> f = g->getFace();
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                unsigned char a[4], b[4];
                t->getPixel(x, y, a[0], a[1], a[2], a[3]);
                f->getPixel(x, y, b[0], b[1], b[2], b[3]);
                if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) continue;
                const bool in = x >= 45 && x <= kW - 45 && y >= 45 && y <= kH - 45;
                ++(in ? inside : outside);
            }
    }
};

TEST_F(GraphTest, LabelTexts) {
    const struct {
        float v;
        const char* text;
    } cases[] = {{0.0f, "0.0"},       {0.0005f, "500.0u"}, {0.25f, "250.0m"}, {20.0f, "20.0"},
                 {1500.0f, "1.5k"},   {2500000.0f, "2.5M"}, {-0.25f, "-250.0m"}, {3e9f, "3.0G"}};
    for (const auto& k : cases) EXPECT_EQ(qwxGraph::labelText(k.v), k.text) << k.v;
    EXPECT_EQ(qwxGraph::getStringFromNumber(0.0f, "", ""), "0.0");
    EXPECT_EQ(qwxGraph::getStringFromNumber(1500.0f, "", ""), "1.50k");
    EXPECT_EQ(qwxGraph::getStringFromNumber(0.02f, "", "%.2f"), "20.00m");
}

// Grid lines fall on round values: 1-2-5 steps on a linear axis, 1-2-5 of each
// decade on a warped one, never crowded.
TEST_F(GraphTest, GridValuesAreRound) {
    const struct {
        float lo, hi, warp;
        int most;
        std::vector<float> expected;
    } cases[] = {
        {-63.0f, 2.0f, 0.0f, 9, {-60, -50, -40, -30, -20, -10, 0}},
        {0.0f, 1.0f, 0.0f, 4, {0, 0.5f, 1}},
        {-0.9f, 0.85f, 0.0f, 9, {-0.8f, -0.6f, -0.4f, -0.2f, 0, 0.2f, 0.4f, 0.6f, 0.8f}},
        {20.0f, 2000.0f, 0.0f, 5, {500, 1000, 1500, 2000}},
        {3.0f, 3.0f, 0.0f, 5, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lo);
        const std::vector<float> v = qwxGraph::gridValues(c.lo, c.hi, c.warp, c.most, 400.0f, 20.0f);
        ASSERT_EQ(v.size(), c.expected.size());
        for (size_t i = 0; i < v.size(); ++i) EXPECT_NEAR(v[i], c.expected[i], 1e-4f * (1 + std::fabs(c.expected[i])));
    }
    // The response pages' axis: 0 .. 24 kHz warped by 4.5 over 410 pixels.
    const std::vector<float> hz = qwxGraph::gridValues(0.0f, 24000.0f, 4.5f, 11, 410.0f, 40.0f);
    ASSERT_GE(hz.size(), 5u);
    float lastPixel = -1000.0f;
    for (float f : hz) {
        const double m = f / std::pow(10.0, std::floor(std::log10(std::max(f, 1.0f))));
        EXPECT_TRUE(f == 0.0f || std::fabs(m - 1) < 1e-4 || std::fabs(m - 2) < 1e-4 || std::fabs(m - 5) < 1e-4) << f;
        const float pixel = 410.0f * qwxGraph::getInverseLinearity(f / 24000.0f, 4.5f);
        EXPECT_GE(pixel - lastPixel, 40.0f) << f;
        lastPixel = pixel;
    }
    EXPECT_NE(std::find(hz.begin(), hz.end(), 1000.0f), hz.end());
    EXPECT_NE(std::find(hz.begin(), hz.end(), 10000.0f), hz.end());
}

TEST_F(GraphTest, AxisMappings) {
    qwxGraph* g = make();
    g->m_fXMax[0] = 1000.0f;
    g->m_fXLinearity[0] = 8.0f;
    const float p = g->xValue2Pixel(500.0f, 0);
    EXPECT_NEAR(p / 400.0f, 0.913f, 0.002f);
    EXPECT_NEAR(g->xPixel2Value(p, 0), 500.0f, 0.05f);
    g->m_fXLinearity[0] = 0.0f;  // no warp at 0
    EXPECT_FLOAT_EQ(g->xValue2Pixel(500.0f, 0), 200.0f);
    g->m_fYMin[0] = -2.0f;
    g->m_fYMax[0] = 2.0f;
    EXPECT_FLOAT_EQ(g->yValue2Pixel(2.0f, 0), 0.0f);
    EXPECT_FLOAT_EQ(g->yValue2Pixel(-2.0f, 0), 200.0f);
    EXPECT_FLOAT_EQ(g->yPixel2Value(50.0f, 0), 1.0f);
    // A range of no height is widened around its value.
    g->m_fYMin[0] = g->m_fYMax[0] = 5.0f;
    EXPECT_FLOAT_EQ(g->yValue2Pixel(5.0f, 0), 100.0f);
    EXPECT_TRUE(std::isfinite(g->yValue2Pixel(7.0f, 0)));
    g->m_fYMin[0] = g->m_fYMax[0] = 0.0f;
    EXPECT_FLOAT_EQ(g->yValue2Pixel(0.0f, 0), 100.0f);
}

TEST_F(GraphTest, CurvesAreReducedToThePlotColumns) {
    qwxGraph* g = make();
    std::vector<float> few(100, 0.5f), many(4096);
    for (size_t i = 0; i < many.size(); ++i) many[i] = float(std::sin(double(i) * 0.01));
    g->setData(few.data(), 100, REFRESH_NONE, 0, *wxBLUE, 0);
    g->setData(many.data(), 4096, REFRESH_NONE, 1, *wxRED, 0);
    ASSERT_TRUE(g->composeFace());
    EXPECT_EQ(g->m_data[0].pointCount, 100);
    EXPECT_GT(g->m_data[1].pointCount, 300);
    EXPECT_LE(g->m_data[1].pointCount, 400);
    // No values: the set is hidden but keeps its values.
    g->setData(static_cast<float*>(nullptr), 0, REFRESH_NONE, 0, *wxBLUE, 0);
    EXPECT_FALSE(g->m_data[0].shown);
    EXPECT_NE(g->m_data[0].values, nullptr);
}

TEST_F(GraphTest, EachScaleTakesItsRangeFromItsOwnSets) {
    qwxGraph* g = make();
    g->m_bAutoY[0] = g->m_bAutoY[1] = true;
    const float left[] = {-2.0f, NAN, 3.0f, 1.0f};
    const float right[] = {10.0f, 20.0f, INFINITY};
    g->setData(const_cast<float*>(left), 4, REFRESH_NONE, 0, *wxBLACK, 0);
    g->setData(const_cast<float*>(right), 3, REFRESH_NONE, 1, *wxRED, 1);
    EXPECT_FLOAT_EQ(g->m_fYMin[0], -2.0f);
    EXPECT_FLOAT_EQ(g->m_fYMax[0], 3.0f);
    EXPECT_FLOAT_EQ(g->m_fYMin[1], 10.0f);
    EXPECT_FLOAT_EQ(g->m_fYMax[1], 20.0f);
}

TEST_F(GraphTest, GapsForValuesThatAreNotFiniteAndClippingToThePlot) {
    qwxGraph* g = make();
    g->m_fYMin[0] = -1.0f;
    g->m_fYMax[0] = 1.0f;
    std::vector<float> v(50, 0.0f);
    v[10] = NAN;
    v[11] = INFINITY;
    v[30] = 1000.0f;  // far above the range
    v[31] = -1000.0f;  // below it: lies on the bottom edge
    g->setData(v.data(), 50, REFRESH_NONE, 0, *wxBLUE, 0);
    ASSERT_TRUE(g->composeFace());
    int gaps = 0;
    for (int i = 0; i < g->m_data[0].pointCount; ++i) gaps += !std::isfinite(g->m_data[0].points[i].x);
    EXPECT_EQ(gaps, 2);
    int inside = 0, outside = 0;
    curvePixels(g, inside, outside);
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
}

TEST_F(GraphTest, RubberBandZoomsAndZoomOutRestores) {
    qwxGraph* g = make();
    ASSERT_TRUE(g->composeFace());
    auto drag = [g](int x0, int y0, int x1, int y1) {
        mouse(g, wxEVT_LEFT_DOWN, x0, y0, true);
        mouse(g, wxEVT_MOTION, x1, y1, true);
        mouse(g, wxEVT_LEFT_UP, x1, y1, false);
    };
    drag(100, 80, 200, 160);
    EXPECT_FLOAT_EQ(g->m_fXZoomMin[0], 0.1375f);
    EXPECT_FLOAT_EQ(g->m_fXZoomMax[0], 0.3875f);
    EXPECT_NEAR(g->m_fYZoomMin[0], 0.425f, 1e-5f);  // (200 - 115) / 200 of 0..1
    EXPECT_NEAR(g->m_fYZoomMax[0], 0.825f, 1e-5f);
    EXPECT_EQ(g->m_iSelX0, 0);
    drag(145, 45, 245, 145);  // nested: in the zoomed coordinates
    EXPECT_NEAR(g->m_fXZoomMin[0], 0.2000f, 1e-5f);
    EXPECT_NEAR(g->m_fXZoomMax[0], 0.2625f, 1e-5f);
    const float before = g->m_fXZoomMin[0];
    mouse(g, wxEVT_LEFT_DOWN, 150, 100, true);
    mouse(g, wxEVT_LEFT_UP, 150, 100, false);  // a click without a drag
    EXPECT_EQ(g->m_fXZoomMin[0], before);
    // "Zoom out full" from the plot's own skinned context menu.
    mouse(g, wxEVT_RIGHT_DOWN, 150, 100, false);
    qwxPopupMenu* menu = nullptr;
    for (wxWindow* w : g->GetChildren())
        if (qwxPopupMenu* m = dynamic_cast<qwxPopupMenu*>(w)) menu = m;
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->m_itemRects.size(), 1u);
    mouse(menu, wxEVT_MOTION, 10, 10, false);
    mouse(menu, wxEVT_LEFT_DOWN, 10, 10, true);
    mouse(menu, wxEVT_LEFT_UP, 10, 10, false);
    flush();
    for (int s = 0; s < 2; ++s) {
        EXPECT_EQ(g->m_fXZoomMin[s], 0.0f);
        EXPECT_EQ(g->m_fXZoomMax[s], 0.0f);
        EXPECT_EQ(g->m_fYZoomMin[s], 0.0f);
    }
    g->removeTip();
}

// A log-frequency response: a second-order low-pass at 1 kHz in dB over 0..24 kHz
// with one value missing, and a constant second curve of zero range on scale 1.
qwxGraph* responsePlot(wxWindow* parent) {
    qwxGraph* g = new qwxGraph(parent, wxID_ANY, wxPoint(0, 0), wxSize(kW, kH), wxNO_BORDER);
    g->setBitmapPath("skins");
    g->setType(0);
    g->m_fXMax[0] = g->m_fXMax[1] = 24000.0f;
    g->m_fXLinearity[0] = g->m_fXLinearity[1] = 8.0f;
    g->m_fYMin[0] = -40.0f;
    g->m_fYMax[0] = 10.0f;
    g->setUnitX("Hz", 0);
    g->setUnitY("dB", 0);
    g->setUnitY("%", 1);
    g->m_bAutoY[1] = true;
    static float response[512], constant[64];
    for (int i = 0; i < 512; ++i) {
        const double f = 24000.0 * i / 512.0, r = f / 1000.0;
        const double mag = 1.0 / std::sqrt((1.0 - r * r) * (1.0 - r * r) + 2.0 * r * r);
        response[i] = float(20.0 * std::log10(mag));
    }
    response[40] = NAN;
    for (float& c : constant) c = 2.5f;
    g->setData(response, 512, REFRESH_NONE, 0, wxColour(20, 40, 160), 0);
    g->setData(constant, 64, REFRESH_NONE, 1, wxColour(170, 50, 50), 1);
    g->setColor(wxColour(160, 80, 80), 1);
    g->annotate(1000.0f, -3.0f, "-3 dB at 1 kHz", false, 0);
    return g;
}

TEST_F(GraphTest, GoldenPictureAndReadoutOfAResponse) {
    qwxGraph* g = responsePlot(panel);
    ASSERT_TRUE(g->composeFace());
    EXPECT_FLOAT_EQ(g->m_fYMin[1], 2.5f);  // zero range on scale 1, drawn widened
    EXPECT_FLOAT_EQ(g->m_fYMax[1], 2.5f);
    wxImage shot = g->getFace()->cloneToImage();
    shot.SaveFile(wxString(VLX_SHOT_DIR) + "/response.png", wxBITMAP_TYPE_PNG);
    const wxString golden = wxString(VLX_FIXTURES_DIR) + "/plot/response.png";
    if (std::getenv("VLX_PRINT_GOLDEN")) {
        ASSERT_TRUE(shot.SaveFile(golden, wxBITMAP_TYPE_PNG));
    }
    wxImage expected(golden, wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(expected.IsOk());
    ASSERT_EQ(expected.GetSize(), shot.GetSize());
    // Glyph edges may differ by a shade between font builds; shapes may not move.
    int off = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int d = std::abs(int(expected.GetRed(x, y)) - int(shot.GetRed(x, y))) +
                          std::abs(int(expected.GetGreen(x, y)) - int(shot.GetGreen(x, y))) +
                          std::abs(int(expected.GetBlue(x, y)) - int(shot.GetBlue(x, y)));
            off += d > 60;
        }
    EXPECT_LT(off, kW * kH / 200) << "pixels that differ from the golden picture";

    // Readouts at the cursor: inside, over the gap, and in the margin.
    const struct {
        int x, y;
        const char* text;
    } readouts[] = {
        {45 + 200, 45 + 40,
         // 431.67 Hz is bin 9 (421.9 Hz, -0.135 dB); -3.135 dB is first reached
         // at bin 22 (1031 Hz) above it and never below it.
         "Cursor position: 431.67Hz = 0.0dB\n\nGraph values: 431.67Hz = -135.43mdB\n"
         "Bandwidth: < - 1031 Hz (+/-3dB)"},
        {20, 100, ""},
    };
    for (const auto& k : readouts) {
        SCOPED_TRACE(k.x);
        EXPECT_EQ(g->readoutText(k.x, k.y).utf8_string(), k.text);
    }
    // A unit with "%" reaches the tip as written.
    g->setUnitY("% THD", 0);
    mouse(g, wxEVT_MOTION, 45 + 200, 45 + 40, false);
    EXPECT_EQ(g->tipText(0.0), g->readoutText(45 + 200, 45 + 40));
    EXPECT_TRUE(g->tipText(0.0).Contains("% THD"));
    g->removeTip();
}

TEST_F(GraphTest, LayoutHandlerReadsItsParameters) {
    const char* xrc =
        "<?xml version=\"1.0\"?><resource>"
        "<object class=\"qwxGraph\" name=\"IDS_GRAPH\"><pos>0,0</pos><size>300,200</size>"
        "<BITMAP_PATH>skins/</BITMAP_PATH><TYPE>2</TYPE><ALINEARITY_X>8</ALINEARITY_X>"
        "<ALINEARITY_Y>3</ALINEARITY_Y></object></resource>";
    wxStringInputStream in(xrc);
    wxXmlDocument* doc = new wxXmlDocument(in);
    ASSERT_TRUE(wxXmlResource::Get()->LoadDocument(doc, "graph.xrc"));
    qwxGraph* g = wxDynamicCast(wxXmlResource::Get()->LoadObject(panel, "IDS_GRAPH", "qwxGraph"), qwxGraph);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->m_sBitmapPath, "skins");
    EXPECT_EQ(g->m_iType, 2);
    EXPECT_FLOAT_EQ(g->m_fXLinearity[0], 8.0f);
    EXPECT_FLOAT_EQ(g->m_fYLinearity[0], 3.0f);
    EXPECT_TRUE(g->composeFace());
    wxXmlResource::Get()->Unload("graph.xrc");
}

TEST_F(GraphTest, DebugPlotWindow) {
    qwxAutoGraph dialog(frame, -1, "Response", wxDefaultPosition, wxSize(100, 100));
    ASSERT_NE(dialog.m_pGraph, nullptr);
    EXPECT_EQ(dialog.GetMinSize(), wxSize(522, 410));
    float values[] = {-1.0f, 3.0f, NAN, 0.0f};
    qwxAutoGraphFill(dialog.m_pGraph, 0, values, 4, 0.0f, 100.0f, 8.0f, "dB", "Hz");
    EXPECT_FLOAT_EQ(dialog.m_pGraph->m_fYMin[0], -1.4f);
    EXPECT_FLOAT_EQ(dialog.m_pGraph->m_fYMax[0], 3.4f);
    // Only the Enter key code shows the window; anything else returns at once.
    AUTOGRAPH_INTERNAL(frame, values, 4, 0.0f, 1.0f, WXK_SPACE, nullptr, -1.0f, "", "", "", "none");
    bool shown = false;
    whenModal([&shown] {
        qwxAutoGraph* a = findTopLevel<qwxAutoGraph>();
        ASSERT_NE(a, nullptr);
        shown = true;
        EXPECT_EQ(a->m_pGraph->m_sUnitY[1], "Radians");
        EXPECT_TRUE(a->m_pGraph->m_bScaleColorSet[1]);
        a->EndModal(0);
    });
    double mags[] = {0.0, -3.0, -12.0}, phases[] = {0.0, -0.5, -1.5};
    AUTOGRAPH_INTERNAL(frame, mags, 3, 0.0f, 24000.0f, WXK_RETURN, phases, 8.0f, "dB", "Radians", "Hz", "FR");
    EXPECT_TRUE(shown);
}

}  // namespace
