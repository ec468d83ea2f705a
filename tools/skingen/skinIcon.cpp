/*
 * Turns images into the bytes of an ICO container and writes one with three sizes of a drawn icon.
 * Each image becomes a bitmap block whose length goes into a directory entry with a running
 * offset; directory and blocks grow in two strings that are joined at the end. The icon is
 * rendered afresh from SVG for each size instead of being scaled from one bitmap.
 */
#include "skinIcon.h"

#include <cstdint>

#include <wx/ffile.h>

#include "skinArt.h"
#include "skinWriter.h"

namespace skin {

namespace {

// Low byte first, as ICO fields are stored, whatever the byte order of the machine.
void put16(std::string& s, unsigned v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}

void put32(std::string& s, uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// A device-independent bitmap as ICO holds it: the header's height counts the
// colour rows and the mask rows, rows go bottom up, then the 1-bit mask.
std::string dib(const wxImage& image) {
    const int w = image.GetWidth(), h = image.GetHeight();
    // Mask rows are padded to whole 32-bit words: 16 pixels take 4 bytes, 48 take 8.
    const int maskStride = ((w + 31) / 32) * 4;
    std::string s;
    put32(s, 40);
    put32(s, uint32_t(w));
    put32(s, uint32_t(2 * h));
    put16(s, 1);   // planes
    put16(s, 32);  // bits per pixel
    put32(s, 0);   // no compression
    put32(s, uint32_t(w * h * 4 + maskStride * h));
    for (int i = 0; i < 4; ++i) put32(s, 0);
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            const unsigned char a = image.HasAlpha() ? image.GetAlpha(x, y) : 255;
            s += char(image.GetBlue(x, y));
            s += char(image.GetGreen(x, y));
            s += char(image.GetRed(x, y));
            s += char(a);
        }
    for (int y = h - 1; y >= 0; --y) {
        std::string row(size_t(maskStride), '\0');
        // A set bit marks a fully transparent pixel, with the leftmost pixel in the highest bit: x
        // = 9 gives byte 1, mask 0x40.
        for (int x = 0; x < w; ++x)
            if (image.HasAlpha() && image.GetAlpha(x, y) == 0) row[size_t(x / 8)] |= char(0x80 >> (x % 8));
        s += row;
    }
    return s;
}

std::string iconSvg(int size) {
    // A rack plate with the maker's orange wave; the small one keeps only the wave.
    std::string s = svgOpen(48, 48) +
                    "<rect x='2' y='2' width='44' height='44' rx='8' fill='#17181c' stroke='#ffb030' "
                    "stroke-width='2.5'/>"
                    "<path d='M8 26 C 13 14, 18 14, 21 26 S 29 38, 32 26 S 37 14, 40 24' fill='none' "
                    "stroke='#ffb030' stroke-width='4' stroke-linecap='round'/>";
    if (size >= 32)
        s += "<path d='M16 10 L24 20 L32 10' fill='none' stroke='#f4f0e6' stroke-width='3' "
             "stroke-linecap='round' stroke-linejoin='round'/>";
    return s + svgClose();
}

}  // namespace

std::string icoBytes(const std::vector<wxImage>& images) {
    std::string head, body;
    put16(head, 0);
    put16(head, 1);  // icon
    put16(head, unsigned(images.size()));
    // The first block follows the 6-byte header and one 16-byte entry per image, at 54 for three
    // images.
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (const wxImage& image : images) {
        const std::string bits = dib(image);
        const int w = image.GetWidth(), h = image.GetHeight();
        // A byte cannot hold 256, so the format writes that size as 0.
        head += char(w >= 256 ? 0 : w);
        head += char(h >= 256 ? 0 : h);
        head += char(0);  // no palette
        head += char(0);
        put16(head, 1);
        put16(head, 32);
        put32(head, uint32_t(bits.size()));
        put32(head, offset);
        offset += uint32_t(bits.size());
        body += bits;
    }
    return head + body;
}

bool writeLiveIcon(const wxString& path) {
    std::vector<wxImage> images;
    for (int size : {16, 32, 48}) {
        wxImage image = renderSvg(iconSvg(size), size, size);
        if (!image.IsOk()) return false;
        images.push_back(image);
    }
    const std::string bytes = icoBytes(images);
    wxFFile file(path, "wb");
    // Closing is part of the test because buffered bytes may reach the disk only then.
    return file.IsOpened() && file.Write(bytes.data(), bytes.size()) == bytes.size() && file.Close();
}

}  // namespace skin
