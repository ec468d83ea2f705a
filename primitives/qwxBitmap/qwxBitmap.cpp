// The skin bitmap itself: pixel store, construction, loading, copies, and the
// hand-over to and from the toolkit bitmap.
#include "qwxBitmap/qwxBitmap.h"

#include <cstdint>
#include <cstring>
#include <new>

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wfstream.h>

#include "qwxBitmap/qwxQegStream.h"
#include "qwxMessage/qwxLog.h"

namespace {

// Each byte is widened before the shift, because a first byte of 0x80 or more shifted by 24 would
// overflow a signed int.
uint32_t be32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The value is compared unsigned, so a header field with its top bit set counts as huge and is
// refused, as is zero.
bool sideOk(uint32_t v) { return v > 0 && v <= uint32_t(qwxMaxImageSide); }

bool readExact(wxInputStream& in, unsigned char* buf, size_t n) {
    in.Read(buf, n);
    return in.LastRead() == n;
}

// Walks the chunk list of a PNG before the decoder sees it: every chunk must lie
// inside the bytes really there, the list must end with IEND, and the image data
// must be able to hold the picture (deflate packs at most 1032 bytes into one).
// The decoder otherwise allocates for, or skips through, whatever a chunk claims.
bool pngChunksOk(wxInputStream& in, uint32_t w, uint32_t h, unsigned depth, unsigned colourType) {
    const wxFileOffset length = in.GetLength();
    const wxFileOffset start = in.TellI();
    if (length == wxInvalidOffset || start == wxInvalidOffset) return true;  // nothing to measure against
    // Samples per pixel, indexed by PNG colour type: grey 1, RGB 3, palette 1, grey with alpha 2,
    // RGBA 4. The zeros mark types that do not exist.
    static const unsigned channels[7] = {1, 0, 3, 1, 2, 0, 4};
    if (colourType > 6 || channels[colourType] == 0 || depth == 0 || depth > 16) return false;
    // The signature and the start of the header chunk (26 bytes) have been read.
    const uint64_t base = uint64_t(start) - 26;
    const uint64_t end = uint64_t(length) - base;
    uint64_t at = 8;
    uint64_t imageData = 0;
    // Twelve bytes are the smallest chunk: length, type and checksum. The size check below keeps
    // at <= end, so the unsigned subtraction cannot wrap.
    while (end - at >= 12) {
        unsigned char head[8];
        if (in.SeekI(wxFileOffset(base + at), wxFromStart) == wxInvalidOffset || !readExact(in, head, 8))
            return false;
        const uint32_t size = be32(head);
        // With end 100 and at 33, 67 bytes remain and a chunk may claim at most 55 of them. PNG
        // itself limits a length to 0x7FFFFFFF.
        if (size > 0x7FFFFFFFu || uint64_t(size) > end - at - 12) return false;
        if (std::memcmp(head + 4, "IDAT", 4) == 0) imageData += size;
        if (std::memcmp(head + 4, "IEND", 4) == 0) {
            // A 1000 x 1000 RGBA picture with 8 bits per sample needs 4000000 bytes, so at least
            // 3875 bytes of IDAT data must be there: 3875 * 1032 + 1024 = 4000024. The extra 1024
            // leaves slack for tiny pictures.
            const uint64_t pictureBits = uint64_t(w) * h * channels[colourType] * depth;
            return imageData * 1032 + 1024 >= pictureBits / 8;
        }
        // A header chunk of 13 data bytes moves at from 8 to 33. The next pass seeks there
        // directly, without reading data or checksum.
        at += 12 + uint64_t(size);
    }
    return false;
}

// Reads the picture size from a PNG (any signature bytes 1 to 3) or JPEG header
// before the decoder allocates for it. False: the size is too large, or the header
// is broken. Other formats are checked after decoding.
bool headerSizeOk(wxInputStream& in) {
    unsigned char b[26];
    if (!readExact(in, b, 2)) return false;
    if (b[0] == 0x89) {
        // After this read the width is at offset 16, the height at 20, the bit depth at 24 and the
        // colour type at 25.
        if (!readExact(in, b + 2, 24)) return false;
        if (b[4] != 0x0D || b[5] != 0x0A || b[6] != 0x1A || b[7] != 0x0A) return true;
        if (std::memcmp(b + 12, "IHDR", 4) != 0) return false;
        if (!sideOk(be32(b + 16)) || !sideOk(be32(b + 20))) return false;
        return pngChunksOk(in, be32(b + 16), be32(b + 20), b[24], b[25]);
    }
    if (b[0] == 0xFF && b[1] == 0xD8) {
        // Walk the marker segments up to the frame header.
        for (;;) {
            unsigned char m[2];
            if (!readExact(in, m, 1)) return false;
            if (m[0] != 0xFF) return false;
            // A marker may be preceded by any number of 0xFF fill bytes; the first other byte is
            // the marker code.
            do {
                if (!readExact(in, m + 1, 1)) return false;
            } while (m[1] == 0xFF);
            const unsigned char marker = m[1];
            // These markers stand alone with no length field, so reading one would misinterpret
            // the bytes that follow.
            if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;
            if (marker == 0xD9 || marker == 0xDA) return false;  // no frame header
            unsigned char len[2];
            if (!readExact(in, len, 2)) return false;
            // The length counts its own two bytes: 00 10 means 16, so 14 more are skipped. A value
            // below 2 would make the subtraction wrap.
            const unsigned segLen = (unsigned(len[0]) << 8) | len[1];
            if (segLen < 2) return false;
            // C4, C8 and CC lie within the frame header range but are not frame headers, so they
            // are skipped like other segments.
            const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                             marker != 0xCC;
            if (sof) {
                // One precision byte comes first, then the height before the width, both
                // big-endian: 01 E0 is 480. Two length bytes plus these five give the minimum of
                // 7.
                unsigned char f[5];
                if (segLen < 7 || !readExact(in, f, 5)) return false;
                const uint32_t h = (uint32_t(f[1]) << 8) | f[2];
                const uint32_t w = (uint32_t(f[3]) << 8) | f[4];
                return sideOk(w) && sideOk(h);
            }
            if (in.SeekI(segLen - 2, wxFromCurrent) == wxInvalidOffset) return false;
        }
    }
    return true;
}

// Checks the header of a seekable stream and puts the stream back where it was.
bool streamSizeOk(wxInputStream& in) {
    // A stream that cannot seek could not be rewound after the header is consumed, so it goes to
    // the decoder unchecked and only the decoded size is tested.
    if (!in.IsSeekable()) return true;
    const wxFileOffset start = in.TellI();
    if (start == wxInvalidOffset) return true;
    const bool ok = headerSizeOk(in);
    // A short read during the check leaves an end-of-file state, which has to be cleared before
    // the decoder reads from the start position.
    in.Reset();
    in.SeekI(start, wxFromStart);
    return ok;
}

bool imageSizeOk(const wxImage& image) {
    return image.IsOk() && image.GetWidth() <= qwxMaxImageSide && image.GetHeight() <= qwxMaxImageSide;
}

// Decodes without the toolkit's own error chatter; only this call is silenced,
// so the session log still sees our lines.
bool decodeImage(wxImage& image, wxInputStream& in, wxBitmapType type) {
    wxLogNull quiet;
    return image.LoadFile(in, type) && imageSizeOk(image);
}

// The caller supplies the buffer that owns the converted text, so the returned pointer is valid
// only as long as keep lives and is not reassigned.
const char* narrowPath(const wxString& s, wxScopedCharBuffer& keep) {
    keep = s.utf8_str();
    return keep.data() ? keep.data() : "";
}

}  // namespace

// Helps on case-sensitive file systems: a request for skin/Knob.PNG finds skin/knob.png. Only the
// file name is matched loosely, the directory must exist as written, and the path comes back
// unchanged if nothing matches.
wxString qwxFindFileNoCase(const wxString& path) {
    if (path.empty() || wxFileName::FileExists(path)) return path;
    wxLogNull quiet;
    const wxFileName fn(path);
    const wxString dirName = fn.GetPath().empty() ? wxString(".") : fn.GetPath();
    if (!wxDir::Exists(dirName)) return path;
    wxDir dir(dirName);
    if (!dir.IsOpened()) return path;
    const wxString wanted = fn.GetFullName();
    wxString entry;
    for (bool more = dir.GetFirst(&entry, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN); more;
         more = dir.GetNext(&entry)) {
        if (entry.CmpNoCase(wanted) == 0) {
            wxFileName found(fn);
            found.SetFullName(entry);
            return found.GetFullPath();
        }
    }
    return path;
}

// ---------------------------------------------------------------------------

int qwxBitmap::pw() const {
    // The smaller of logical and stored width bounds the pixel loops. With no raw view attached it
    // is 0, so those loops do not run.
    if (!rawInterface) return 0;
    const int w = width < rawInterface->width ? width : rawInterface->width;
    return w > 0 ? w : 0;
}

int qwxBitmap::ph() const {
    if (!rawInterface) return 0;
    const int h = height < rawInterface->height ? height : rawInterface->height;
    return h > 0 ? h : 0;
}

void qwxBitmap::freeStore() {
    rawInterface = nullptr;
    delete[] m_store;
    m_store = nullptr;
    m_raw = qwxRawPixels();
}

// A fresh, transparent black store of w x h and a toolkit bitmap of the same size.
bool qwxBitmap::allocStore(int w, int h) {
    // The old picture is gone even if the new allocation fails. On success the raw view is still
    // detached, so callers must follow with setupRawInterfaceIfNeeded.
    freeStore();
    UnRef();
    // The product is formed in 64 bits, since 65536 x 65536 would overflow an int and slip past
    // the limit.
    if (w <= 0 || h <= 0 || int64_t(w) * int64_t(h) > int64_t(qwxMaxBitmapPixels)) return false;
    const size_t bytes = size_t(w) * size_t(h) * 4;
    m_store = new (std::nothrow) unsigned char[bytes];
    if (!m_store) return false;
    std::memset(m_store, 0, bytes);
    // The toolkit side has no alpha: a qwxBitmap is drawn as an opaque picture.
    if (!wxBitmap::Create(w, h, 24) || !IsOk()) {
        freeStore();
        UnRef();
        return false;
    }
    m_raw.data = m_store;
    m_raw.width = w;
    m_raw.height = h;
    m_raw.stride = w * 4;
    return true;
}

// Attaching the view also resets the text settings, so set them afterwards. Without a store
// nothing is attached.
void qwxBitmap::setupRawInterfaceIfNeeded() {
    if (rawInterface || !m_store) return;
    rawInterface = &m_raw;
    textColour = *wxBLACK;
    fontSize = 11;
    fontBold = false;
}

// Detaches the view but keeps the pixels; the next setupRawInterfaceIfNeeded attaches them again
// with default text settings.
qwxBitmap* qwxBitmap::zeroRawInterface() {
    rawInterface = nullptr;
    return this;
}

qwxBitmap::qwxBitmap() : textColour(*wxBLACK) {
    // The toolkit side gets a valid 1 x 1 bitmap while the logical size stays 0, so the object
    // counts as having no pixels.
    if (allocStore(1, 1)) setupRawInterfaceIfNeeded();
    width = height = 0;
}

qwxBitmap::qwxBitmap(int w, int h) : textColour(*wxBLACK) { create(w, h); }

void qwxBitmap::create(int w, int h) {
    if (allocStore(w, h)) {
        width = w;
        height = h;
        setupRawInterfaceIfNeeded();
    } else {
        width = height = 0;
        TKLLOG(TKL_LOG_ERROR, "Could not create bitmap with size %d x %d", w, h);
    }
}

qwxBitmap::qwxBitmap(qwxBitmap* src) : textColour(*wxBLACK) {
    if (src && allocStore(src->width, src->height)) {
        width = src->width;
        height = src->height;
        setupRawInterfaceIfNeeded();
        // Text settings are not copied. If the source does not really hold its logical size, the
        // copy is refused and the new bitmap stays transparent black.
        copyDirect(src);
    } else {
        width = height = 0;
    }
}

qwxBitmap::qwxBitmap(boost::shared_ptr<qwxBitmap> src) : qwxBitmap(src.get()) {}

qwxBitmap::qwxBitmap(wxImage& image) : textColour(*wxBLACK) {
    createFromImage(image);
    if (IsOk() && m_store) {
        setupRawInterfaceIfNeeded();
    } else {
        width = height = 0;
    }
}

qwxBitmap::qwxBitmap(const wxString& path, wxBitmapType type) : textColour(*wxBLACK) {
    loadFile(path, type);
}

qwxBitmap::qwxBitmap(wxInputStream& stream, wxBitmapType type) : textColour(*wxBLACK) {
    wxImage image;
    const bool loaded = streamSizeOk(stream) && decodeImage(image, stream, type);
    if (loaded) createFromImage(image);
    if (loaded && width > 0) {
        TKLLOG(TKL_LOG_VERBOSE, "Image stream: %d x %d pixels. Loaded ok.", width, height);
    } else {
        width = height = 0;
        TKLLOG(TKL_LOG_VERBOSE, "Image stream:  Failed loading.");
    }
    setupRawInterfaceIfNeeded();
}

qwxBitmap::~qwxBitmap() { freeStore(); }

void qwxBitmap::loadFile(const wxString& path, wxBitmapType type) {
    TKL_SCOPE("qwxBitmap::loadFile");
    const wxString real = qwxFindFileNoCase(path);
    // The format is chosen from the requested name, ignoring case, while the file opened is the
    // one actually found on disk.
    if (path.AfterLast('.').CmpNoCase("qeg") == 0) {
        loadQeg(real);
    } else {
        wxImage image;
        bool loaded = false;
        if (wxFileName::FileExists(real)) {
            wxFileInputStream in(real);
            loaded = in.IsOk() && streamSizeOk(in) && decodeImage(image, in, type);
        }
        if (loaded) createFromImage(image);
        // A failed load does not free an earlier store, but with a logical size of 0 the old
        // pixels are no longer used.
        if (!loaded) width = height = 0;
        setupRawInterfaceIfNeeded();
    }
    wxScopedCharBuffer keep;
    if (width > 0 && height > 0)
        TKLLOG(TKL_LOG_VERBOSE, "Image %s: %d x %d pixels. Loaded ok.", narrowPath(path, keep), width,
               height);
    else
        TKLLOG(TKL_LOG_VERBOSE, "Image %s:  Failed loading.", narrowPath(path, keep));
}

void qwxBitmap::loadQeg(const wxString& path) {
    wxImage image;
    bool loaded = false;
    {
        qwxPngToQegStreamer stream(path);
        loaded = stream.IsOk() && streamSizeOk(stream) && decodeImage(image, stream, wxBITMAP_TYPE_PNG);
    }
    if (loaded) createFromImage(image);
    if (!loaded || width <= 0) {
        width = height = 0;
        return;
    }
    setupRawInterfaceIfNeeded();
    // The scrambling applies to decoded pixels, so it is undone here, after the PNG decoder, on
    // the four stored bytes of each pixel.
    for (int y = 0; y < ph(); ++y) {
        unsigned char* p = px(0, y);
        for (int x = 0; x < pw(); ++x, p += 4) qwxQegUnscramble(p);
    }
}

void qwxBitmap::createFromImage(wxImage& image) {
    if (!image.IsOk() || !allocStore(image.GetWidth(), image.GetHeight())) {
        width = height = 0;
        return;
    }
    width = GetWidth();
    height = GetHeight();
    setupRawInterfaceIfNeeded();
    const unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    // An alpha channel takes priority; the mask colour is consulted only when there is none.
    const bool hasMask = !alpha && image.HasMask();
    const unsigned char mr = hasMask ? image.GetMaskRed() : 0;
    const unsigned char mg = hasMask ? image.GetMaskGreen() : 0;
    const unsigned char mb = hasMask ? image.GetMaskBlue() : 0;
    const int w = image.GetWidth();
    for (int y = 0; y < ph(); ++y) {
        unsigned char* p = px(0, y);
        for (int x = 0; x < pw(); ++x, p += 4) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            const unsigned char* s = rgb + 3 * i;
            // The store keeps alpha first, then red, green and blue. An opaque pixel 10, 20, 30
            // becomes 255, 10, 20, 30; if it equals the mask colour, the alpha is 0 and the colour
            // is kept.
            p[1] = s[0];
            p[2] = s[1];
            p[3] = s[2];
            if (alpha)
                p[0] = alpha[i];
            else if (hasMask && s[0] == mr && s[1] == mg && s[2] == mb)
                p[0] = 0;
            else
                p[0] = 255;
        }
    }
}

// Returns an independent image with alpha, or an invalid one when there are no pixels. The image
// is created uncleared because the loops write each colour and alpha byte.
wxImage qwxBitmap::cloneToImage() {
    setupRawInterfaceIfNeeded();
    const int w = pw(), h = ph();
    if (w <= 0 || h <= 0) return wxImage();
    wxImage image(w, h, false);
    image.InitAlpha();
    unsigned char* rgb = image.GetData();
    unsigned char* alpha = image.GetAlpha();
    for (int y = 0; y < h; ++y) {
        const unsigned char* p = px(0, y);
        for (int x = 0; x < w; ++x, p += 4) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            rgb[3 * i] = p[1];
            rgb[3 * i + 1] = p[2];
            rgb[3 * i + 2] = p[3];
            alpha[i] = p[0];
        }
    }
    return image;
}

// Copies only between bitmaps of equal size, without scaling or clipping. The toolkit side is not
// updated until toolkitBitmap is called.
bool qwxBitmap::copyDirectReference(const qwxBitmap& src) {
    if (&src == this) return usable();
    if (!usable() || !src.usable() || width != src.width || height != src.height) return false;
    // Both stores must really hold the logical size.
    if (pw() != width || ph() != height || src.pw() != width || src.ph() != height) return false;
    // Rows are copied one at a time, so the two stores may differ in stride.
    for (int y = 0; y < height; ++y) std::memcpy(px(0, y), src.px(0, y), size_t(width) * 4);
    return true;
}

bool qwxBitmap::copyDirect(qwxBitmap* src) { return src && copyDirectReference(*src); }

// The caller owns the result. A null source yields an empty bitmap rather than a null pointer.
qwxBitmap* qwxBitmap::newCopy(qwxBitmap* src) {
    qwxBitmap* copy = new qwxBitmap(src ? src->width : 0, src ? src->height : 0);
    if (src) copy->copyDirect(src);
    return copy;
}

// Ignores the request, so the toolkit side keeps the 24 bits it was created with.
void qwxBitmap::SetDepth(int) {}

wxObjectRefData* qwxBitmap::CloneRefData(const wxObjectRefData* data) const {
    return wxBitmap::CloneRefData(data);
}

// Pushes the stored colours into the toolkit bitmap and drops the alpha. Call it after changing
// pixels and before the toolkit draws.
const wxBitmap& qwxBitmap::toolkitBitmap() {
    const int w = pw(), h = ph();
    if (w <= 0 || h <= 0 || !IsOk()) return *this;
    wxImage image(w, h, false);
    unsigned char* rgb = image.GetData();
    for (int y = 0; y < h; ++y) {
        const unsigned char* p = px(0, y);
        unsigned char* d = rgb + size_t(y) * size_t(w) * 3;
        for (int x = 0; x < w; ++x, p += 4, d += 3) {
            d[0] = p[1];
            d[1] = p[2];
            d[2] = p[3];
        }
    }
    wxBitmap fresh(image, 24);
    // The qualified assignment replaces only the toolkit part of this object; the store and
    // logical size remain.
    if (fresh.IsOk()) wxBitmap::operator=(fresh);
    return *this;
}

// Takes over colours only and leaves the alpha byte alone: painting white over 0, 10, 20, 30 gives
// 0, 255, 255, 255, which is still transparent.
void qwxBitmap::readBackFromToolkit() {
    if (!usable()) return;
    const wxImage image = ConvertToImage();
    const int w = pw(), h = ph();
    if (!image.IsOk() || image.GetWidth() < w || image.GetHeight() < h) return;
    const unsigned char* rgb = image.GetData();
    const int iw = image.GetWidth();
    for (int y = 0; y < h; ++y) {
        unsigned char* p = px(0, y);
        const unsigned char* s = rgb + size_t(y) * size_t(iw) * 3;
        for (int x = 0; x < w; ++x, p += 4, s += 3) {
            p[1] = s[0];
            p[2] = s[1];
            p[3] = s[2];
        }
    }
}

// ---------------------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(qwxMemoryDC, wxMemoryDC);

qwxMemoryDC::qwxMemoryDC(qwxBitmap* bitmap) { selectBitmap(bitmap); }

qwxMemoryDC::~qwxMemoryDC() { releaseBitmap(); }

// The bitmap is borrowed and must outlive the selection. Selecting a second one first reads the
// drawing on the first back into its store.
void qwxMemoryDC::selectBitmap(qwxBitmap* bitmap) {
    releaseBitmap();
    if (!bitmap || !bitmap->usable()) return;
    // This must precede SelectObject, because it swaps the toolkit data that the device context is
    // about to draw on.
    bitmap->toolkitBitmap();
    SelectObject(*bitmap);
    m_qwx = bitmap;
}

void qwxMemoryDC::releaseBitmap() {
    if (!m_qwx) return;
    // The bitmap is deselected before it is read back, so the toolkit has finished with it when it
    // is converted to an image.
    SelectObject(wxNullBitmap);
    m_qwx->readBackFromToolkit();
    m_qwx = nullptr;
}
