// The 32-bit skin bitmap: its own A,R,G,B pixel store with the software colour,
// scaling, compositing, rotation, line and glyph-text operations of every skinned
// window, the shared bitmap cache and the memory DC that draws toolkit text into it.
//
// wxGTK keeps no lasting raw access to a bitmap's pixels, so the pixels live in a
// private buffer. The toolkit bitmap underneath is brought up to date from it by
// toolkitBitmap(): draw a qwxBitmap with dc.DrawBitmap(bmp.toolkitBitmap(), x, y).
// GUI thread only, except the shared cache, which is locked.
#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/geometry.h>
#include <wx/image.h>
#include <wx/stream.h>
#include <wx/string.h>
#include <wx/thread.h>

// Largest width or height accepted from an image file.
enum { qwxMaxImageSide = 16384 };
// Largest pixel count of any bitmap, so every byte offset fits an int.
enum { qwxMaxBitmapPixels = 1 << 28 };

// A point of two floats; the polyline operations take arrays of them.
struct wxPointF {
    float x = 0.0f;
    float y = 0.0f;
    wxPointF() = default;
    wxPointF(float px, float py) : x(px), y(py) {}
};

// The raw pixel record: where the pixel bytes are and how rows are laid out.
struct qwxRawPixels {
    unsigned char* data = nullptr;  // first byte of pixel (0, 0): alpha, red, green, blue
    int width = 0;
    int height = 0;
    int stride = 0;  // bytes per row
};

class qwxBitmap : public wxBitmap {
public:
    qwxBitmap();
    qwxBitmap(int w, int h);
    explicit qwxBitmap(qwxBitmap* src);
    explicit qwxBitmap(boost::shared_ptr<qwxBitmap> src);
    explicit qwxBitmap(wxImage& image);
    qwxBitmap(const wxString& path, wxBitmapType type);
    qwxBitmap(wxInputStream& stream, wxBitmapType type);
    ~qwxBitmap() override;

    // The pixel store belongs to one bitmap; copies go through copyDirect/newCopy.
    qwxBitmap(const qwxBitmap&) = delete;
    qwxBitmap& operator=(const qwxBitmap&) = delete;

    // Members the controls use directly.
    int width = 0;
    int height = 0;
    qwxRawPixels* rawInterface = nullptr;
    wxColour textColour;
    int fontSize = 11;
    bool fontBold = false;

    // --- object, loading, copies ---
    void create(int w, int h);
    void setupRawInterfaceIfNeeded();
    qwxBitmap* zeroRawInterface();
    bool isInterfaceGood() const { return rawInterface != nullptr; }
    void createFromImage(wxImage& image);
    wxImage cloneToImage();
    bool copyDirect(qwxBitmap* src);
    bool copyDirectReference(const qwxBitmap& src);
    static qwxBitmap* newCopy(qwxBitmap* src);
    int GetDepth() const override { return 32; }
    // The pixel store is always four bytes a pixel; the depth cannot change.
#if WXWIN_COMPATIBILITY_3_0
    void SetDepth(int depth) override;
#else
    void SetDepth(int depth);
#endif

    // Brings the toolkit bitmap up to date with the pixel store (opaque, the
    // store's alpha is not used) and returns it, ready to draw.
    const wxBitmap& toolkitBitmap();
    // Copies red, green and blue back from the toolkit bitmap after a DC drew on it.
    void readBackFromToolkit();

    // --- colour and alpha ---
    void set(wxColour colour, bool setAlpha);
    void set(wxColour colour, int x0, int y0, int x1, int y1, float alpha);
    void set(wxColour colour, wxRect rect);
    void setAlpha(float level);
    void opacity(float factor);
    void zeroAndTransparent();
    void solidifyBackgroundAlpha(wxColour background);
    void unpremultiplyAlpha();
    bool invert();
    void multiply(float r, float g, float b, float a);
    void modulateHSL(float dh, float ds, float dl, float factor);
    void desaturate(float amount);
    void buttonize(int depth, float top, float bottom, float left, float right);
    void transferChar(qwxBitmap* characteristic);
    void composeTransferChar(float saturation, float contrast);
    bool useOtherTransparencyAndBrightness(qwxBitmap* other, int x, int y);
    bool debug_peek() const { return IsOk(); }

    void setPixel(int x, int y, wxColour colour);
    void setPixel(int x, int y, unsigned char r, unsigned char g, unsigned char b, unsigned char a);
    void getPixel(int x, int y, unsigned char& r, unsigned char& g, unsigned char& b,
                  unsigned char& a) const;
    wxColour getPixel(int x, int y, int radius) const;
    void overlayPixel(int x, int y, wxColour colour, float amount);
    void pixelSet(float x, float y, float r, float g, float b, float alpha);

    static wxColour getAddedColor(wxColour c1, wxColour c2, float f);
    static wxColour getBlendedColor(wxColour c1, wxColour c2, float f);
    static void rgb_to_hsl(wxColour colour, float* h, float* s, float* l);
    static wxColour hsl_to_rgb(float h, float s, float l, float factor);
    static wxColour modulateHue(wxColour colour, float amount);
    static wxColour modulateSat(wxColour colour, float amount);
    static wxColour modulateLum(wxColour colour, float amount);

    // --- scaling, replication, blur ---
    bool replicateFromLarger(qwxBitmap* src);
    bool replicateFromLarger(boost::shared_ptr<qwxBitmap> src);
    bool replicateFromLarger2(qwxBitmap* src);
    bool replicateFromSmaller(qwxBitmap* src);
    bool replicateFromSmaller(boost::shared_ptr<qwxBitmap> src);
    bool copyScaleInexact(qwxBitmap* src, float scale);
    bool copyScaleInexact90ccw(qwxBitmap* src, float scale);
    bool copyScaleBox(qwxBitmap* src, float scale);
    bool replicateBlured(qwxBitmap* src, int radius);
    void scrollX(int dx);

    // --- glyph text ---
    void DrawText(const wxString& text, int x, int y, float opacity);
    void GetTextExtent(const wxString& text, int* width, int* height);
    void fixupFontAlpha();

    // --- compositing and blits ---
    bool normal(qwxBitmap* src, int dx, int dy, int w, int h, int sx, int sy, float opacity);
    bool normal(qwxBitmap* src, int x, int y, float opacity);
    bool normal(boost::shared_ptr<qwxBitmap> src, int x, int y, float opacity);
    bool normal2(qwxBitmap* src, int dx, int dy, int w, int h, int sx, int sy, float opacity);
    bool normal4(qwxBitmap* src, int dx, int dy, int w, int h, int sx, int sy, float opacity);
    bool normal4(qwxBitmap* src, int x, int y, float opacity);
    bool normal(qwxBitmap* src, wxColour colour, int dx, int dy, int w, int h, int sx, int sy,
                float opacity);
    bool normal(qwxBitmap* src, qwxBitmap* src2, float mix, int dx, int dy, int w, int h, int sx,
                int sy, float opacity);
    bool normal3(qwxBitmap* src, qwxBitmap* src2, float mix, int dx, int dy, int w, int h, int sx1,
                 int sy1, int sx2, int sy2, float opacity);
    bool add(qwxBitmap* src, int dx, int dy, int w, int h, int sx, int sy, float opacity);
    bool add(qwxBitmap* src, int x, int y, float opacity);
    bool add2(qwxBitmap* src, int dx, int dy, int w, int h, int sx, int sy, float opacity);
    bool add(qwxBitmap* src, qwxBitmap* src2, float mix, int dx, int dy, int w, int h, int sx,
             int sy, float opacity);
    bool overlay(qwxBitmap* src, int dx, int dy, int w, int h, int sx, int sy, float opacity);
    bool overlay(qwxBitmap* src, int x, int y, float opacity);
    bool fastBlit(qwxBitmap* src, int dx, int dy, int w, int h, int sx, int sy);
    bool fastBlit(qwxBitmap* src, int dx, int dy, int w, int h, int sx, int sy, float mix);
    bool fastBlit2(qwxBitmap* src, int dx, int dy, int w, int h);
    bool fastBlit2(qwxBitmap* src, int dx, int dy, int w, int h, int sx, int sy);
    bool stretch(int, int, int, int, qwxBitmap*, int, int, int, int, float) { return true; }
    void fillAsHighlight(wxColour colour);

    // --- rotated knob blits ---
    bool BlitRotated(qwxBitmap* face, float angle, float unused);
    bool BlitRotatedOverlay(qwxBitmap* face, qwxBitmap* overlay, float angle, float opacity);
    bool BlitRotatedOverlayBackground(qwxBitmap* face, qwxBitmap* overlay, qwxBitmap* background,
                                      float angle, float opacity);
    bool BlitRotatedOverlayBackground(boost::shared_ptr<qwxBitmap> face,
                                      boost::shared_ptr<qwxBitmap> overlay,
                                      boost::shared_ptr<qwxBitmap> background, float angle,
                                      float opacity);

    // --- lines and frames ---
    void drawLine(float x0, float y0, float x1, float y1, wxColour colour, float intensity);
    void DrawLines(int count, wxPointF* points, wxColour colour, float intensity, int offsetX,
                   int offsetY);
    void drawVerticalLine(wxColour colour, int x, float a, float b, float c, float d);
    void drawFrame(wxColour colour);
    void fillBox(wxColour colour, int x0, int y0, int x1, int y1, int clipLeft, int clipTop,
                 int clipRight, int clipBottom);
    void drawRectangle(wxRect& rect, wxColour colour);
    void DrawEtchedRectangle(wxRect& rect, int amount);
    void DrawEtchedRectangle(wxRect& rect, wxColour colour, bool swap);
    static void drawEtchedFrame(wxMemoryDC* dc, wxRect& rect, bool pressed, wxColour colour);

    // Usable: the toolkit bitmap is valid and the pixel store is reachable.
    bool usable() const { return rawInterface != nullptr && IsOk(); }

    // The pixels that may be addressed: the logical size, never past the store
    // (0 x 0 without a raw record). px() takes a point inside that area.
    int pw() const;
    int ph() const;
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < pw() && y < ph(); }
    unsigned char* px(int x, int y) const {
        return rawInterface->data + y * rawInterface->stride + 4 * x;
    }

protected:
    wxObjectRefData* CloneRefData(const wxObjectRefData* data) const override;

private:
    bool allocStore(int w, int h);
    void freeStore();
    void loadFile(const wxString& path, wxBitmapType type);
    void loadQeg(const wxString& path);
    void mixPixel(int x, int y, const wxColour& colour, float w);

    unsigned char* m_store = nullptr;
    qwxRawPixels m_raw;
};

// The memory DC that draws toolkit text into a qwxBitmap: selecting hands the DC
// the bitmap's current pixels, releasing copies what was drawn back into the store.
class qwxMemoryDC : public wxMemoryDC {
public:
    qwxMemoryDC() = default;
    explicit qwxMemoryDC(qwxBitmap* bitmap);
    ~qwxMemoryDC() override;
    void selectBitmap(qwxBitmap* bitmap);
    void releaseBitmap();

private:
    qwxBitmap* m_qwx = nullptr;
    wxDECLARE_DYNAMIC_CLASS(qwxMemoryDC);
};

// --- shared bitmap cache ---
struct SHARED_QWX_BITMAP {
    qwxBitmap* bitmap;
    int referenceCount;
    wxString path;
};
extern std::vector<SHARED_QWX_BITMAP> g_vectorSharedBitmaps;
extern wxCriticalSection g_ccProtectSharedBitmaps;

qwxBitmap* qwxLoadBitmap(const wxString& path);
void qwxUnloadBitmap(qwxBitmap* bitmap);

// --- glyph atlases and font sets ---
struct SHARED_FONT_GLYPH {
    int x;
    int width;
};
struct SHARED_FONT_BITMAP {
    int size;
    bool bold;
    qwxBitmap* atlas;
    SHARED_FONT_GLYPH glyphs[256];
};

class qwxFontBunch {
public:
    explicit qwxFontBunch(const wxString& faceName);
    virtual ~qwxFontBunch();
    qwxFontBunch(const qwxFontBunch&) = delete;
    qwxFontBunch& operator=(const qwxFontBunch&) = delete;

    void setFaceName(const wxString& faceName);
    wxFont* getFont(int size, bool bold);
    const wxString& faceName() const { return m_faceName; }

private:
    void deleteFonts();
    wxFont* m_fonts[128][2] = {};
    wxString m_faceName;
};

// Atlases are never moved, so a returned pointer stays valid until the toolkit
// shuts down, which frees them and the font set.
extern std::vector<SHARED_FONT_BITMAP*> g_sharedFontBitmap;
extern qwxFontBunch* g_pNativeFontBunch;
SHARED_FONT_BITMAP* getSharedFontBitmap(int size, bool bold);

// The face of the glyph atlases: installed by the set-up, so text looks the same everywhere.
extern const char* const qwxAtlasFaceName;

// Case-insensitive second look-up of a file name that does not exist as written.
wxString qwxFindFileNoCase(const wxString& path);
