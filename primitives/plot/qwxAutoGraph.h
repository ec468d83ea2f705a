// A small modal window with one plot, and the one call that fills it with one
// or two curves and shows it (measured responses, transfer curves).
#pragma once

#include <wx/dialog.h>

#include "plot/qwxGraph.h"

class qwxAutoGraph : public wxDialog {
public:
    qwxAutoGraph();
    qwxAutoGraph(wxWindow* parent, wxWindowID id, const wxString& caption,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxRESIZE_BORDER);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                const wxSize& size, long style);
    void CreateControls();
    void annotate(float x, float y, const wxString& text, bool redraw, int tag);
    void waitContinue() {}
    wxBitmap GetBitmapResource(const wxString&) { return wxNullBitmap; }
    wxIcon GetIconResource(const wxString&) { return wxNullIcon; }
    static bool ShowToolTips() { return true; }
    void OnCloseWindow(wxCloseEvent& event) { event.Skip(); }

    qwxGraph* m_pGraph = nullptr;

private:
    wxDECLARE_DYNAMIC_CLASS(qwxAutoGraph);
    wxDECLARE_EVENT_TABLE();
};

// Plots values1 (scale 0, y unit 1) and values2 (scale 1, y unit 2) over
// xMin..xMax and shows the window modally; only the key code 13 shows anything.
void AUTOGRAPH_INTERNAL(wxWindow* parent, float* values1, unsigned long count, float xMin, float xMax,
                        wxKeyCode key, float* values2, float linearity, const wxString& unitY1,
                        const wxString& unitY2, const wxString& unitX, const wxString& title);
void AUTOGRAPH_INTERNAL(wxWindow* parent, double* values1, unsigned long count, float xMin, float xMax,
                        wxKeyCode key, double* values2, float linearity, const wxString& unitY1,
                        const wxString& unitY2, const wxString& unitX, const wxString& title);
// Fills a plot's scale as the one call does: ranges from the values (10 % beyond
// the finite minimum and maximum), units and the curve.
void qwxAutoGraphFill(qwxGraph* graph, int scale, float* values, unsigned long count, float xMin,
                      float xMax, float linearity, const wxString& unitY, const wxString& unitX);
