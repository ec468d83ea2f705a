/*
 * Turns an image into scrambled PNG bytes and writes them to disk. Each pixel is scrambled first,
 * the result is then encoded as PNG in memory, and the signature is patched last. An empty byte
 * vector signals failure, and qegWriteFile checks for it before it opens the target, so a failed
 * encoding leaves an existing file untouched.
 */
#include "qegWriter.h"

#include <cstring>

#include <wx/file.h>
#include <wx/mstream.h>

#include "qwxBitmap/qwxQegStream.h"

std::vector<unsigned char> qegEncode(const wxImage& image, unsigned char sig1, unsigned char sig2,
                                     unsigned char sig3) {
    std::vector<unsigned char> out;
    if (!image.IsOk()) return out;
    const int w = image.GetWidth(), h = image.GetHeight();
    wxImage scrambled(w, h, false);
    scrambled.InitAlpha();
    const unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    unsigned char* drgb = scrambled.GetData();
    unsigned char* dalpha = scrambled.GetAlpha();
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
        // The scrambler works in place on four bytes ordered alpha, red, green, blue. An image
        // without alpha counts as opaque, 255.
        unsigned char p[4] = {alpha ? alpha[i] : static_cast<unsigned char>(255), rgb[3 * i],
                              rgb[3 * i + 1], rgb[3 * i + 2]};
        qwxQegScramble(p);
        dalpha[i] = p[0];
        drgb[3 * i] = p[1];
        drgb[3 * i + 1] = p[2];
        drgb[3 * i + 2] = p[3];
    }
    wxMemoryOutputStream mem;
    // PNG is lossless, which the scrambled values need to survive exactly.
    if (!scrambled.SaveFile(mem, wxBITMAP_TYPE_PNG)) return out;
    out.resize(mem.GetSize());
    mem.CopyTo(out.data(), out.size());
    // Patched after encoding, because the encoder writes the eight signature bytes itself; byte 0
    // and bytes 4 to 7 stay as in a PNG.
    if (out.size() >= 8) {
        out[1] = sig1;
        out[2] = sig2;
        out[3] = sig3;
    }
    return out;
}

bool writeFileBytes(const wxString& path, const std::vector<unsigned char>& bytes) {
    wxFile f;
    if (!f.Create(path, true)) return false;
    // A short write counts as failure.
    return f.Write(bytes.data(), bytes.size()) == bytes.size();
}

bool qegWriteFile(const wxImage& image, const wxString& path) {
    const std::vector<unsigned char> bytes = qegEncode(image);
    return !bytes.empty() && writeFileBytes(path, bytes);
}
