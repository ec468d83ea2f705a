// Knobs whose face is chosen from a film strip (pictures of the knob stacked top to
// bottom, cross-faded between neighbours), with a decoration beneath, label lines
// and a colour-depth effect that darkens controls away from the panel's middle.
// qwxFilmStripControl has one label at the top or bottom and square pictures;
// qwxFilmStripControl2 has a top and a bottom label and takes its size from the
// decoration. Both keep the knob's value model and dragging.
#pragma once

#include "qwxControl/qwxKnob.h"

// What the two film-strip knobs share: the strip from the cache, the decoration of
// the control's own, the label rendering and the picture for the value.
class qwxFilmStripParts {
public:
    ~qwxFilmStripParts();

    // Strip and decoration for the type (the decoration also by family name).
    void load(const wxString& folder, int type, int alternativeType);
    // Frames of height h in the strip; a strip without one whole frame is given
    // back and answers false.
    bool countFrames(int h);
    void releaseStrip();
    static float colourFactor(float effect, float positionPercent);
    // The label over the face's rows y .. y + size - 1, text centred; null for an
    // empty text or an impossible size.
    static boost::shared_ptr<qwxBitmap> renderLabel(qwxControl& control, qwxBitmap* face,
                                                    const wxString& text, int y, int size,
                                                    float factor);
    // The strip picture for the knob's value, at (0, yOffset) of the face.
    void drawPicture(qwxKnob& knob, qwxBitmap* face, int w, int h, int yOffset);

    qwxBitmap* m_pStripBitmap = nullptr;
    boost::shared_ptr<qwxBitmap> m_pDecorationBitmap;
    int m_iFrameCount = 0;
    // The strip last refused for having no whole picture: not looked up again.
    wxString m_sRefused;
    wxString m_sLastKey;
};

class qwxFilmStripControl : public qwxKnob {
public:
    qwxFilmStripControl();
    qwxFilmStripControl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                        const wxSize& size = wxDefaultSize, long style = 0,
                        const wxValidator& validator = wxDefaultValidator,
                        const wxString& name = "qwxFilmStripControl");

    void reset();
    void setLabelText(const wxString& text);
    void setColorDepthEffect(float v);
    void OnSetParentWindowBitmap() override { m_bLabelDirty = true; }
    bool OnLoadBitmaps() override;
    bool OnDoComposeBitmap() override;
    int frameCount() const { return m_parts.m_iFrameCount; }
    bool hasStrip() const { return m_parts.m_pStripBitmap != nullptr; }

    boost::shared_ptr<qwxBitmap> m_pLabelBitmap;
    wxString m_sLabel;
    int m_iLabelSize = 10;
    bool m_bLabelDirty = true;
    bool m_bLabelAtBottom = true;
    int m_iAlternativeDecorationType = -1;
    float m_fColorDepthEffect = 0.0f;
    int m_iInternalYOffset = 0;

private:
    qwxFilmStripParts m_parts;

    wxDECLARE_DYNAMIC_CLASS(qwxFilmStripControl);
};

class qwxFilmStripControl2 : public qwxKnob {
public:
    qwxFilmStripControl2();
    qwxFilmStripControl2(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                         const wxSize& size = wxDefaultSize, long style = 0,
                         const wxValidator& validator = wxDefaultValidator,
                         const wxString& name = "qwxFilmStripControl2");

    void reset();
    void setTopLabelText(const wxString& text);
    void setBottomLabelText(const wxString& text);
    void setColorDepthEffect(float v);
    void OnSetParentWindowBitmap() override { m_bLabelsDirty = true; }
    bool OnLoadBitmaps() override;
    bool OnDoComposeBitmap() override;
    int frameCount() const { return m_parts.m_iFrameCount; }
    bool hasStrip() const { return m_parts.m_pStripBitmap != nullptr; }

    boost::shared_ptr<qwxBitmap> m_pTopLabelBitmap, m_pBottomLabelBitmap;
    wxString m_sTopLabel, m_sBottomLabel;
    int m_iLabelSize = 10;
    bool m_bLabelsDirty = true;
    int m_iAlternativeDecorationType = -1;
    float m_fColorDepthEffect = 0.0f;
    int m_iInternalYOffset = 0;
    int m_iTopLabelOffsetY = 0;
    int m_iBottomLabelOffsetY = 0;

private:
    qwxFilmStripParts m_parts;

    wxDECLARE_DYNAMIC_CLASS(qwxFilmStripControl2);
};
