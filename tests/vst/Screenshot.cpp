/*
 * Copies a rectangle of an X11 window into packed RGB bytes, measures its colours and saves it as
 * a PNG. An empty rgb carries a failed grab onward: both colour measures then give 0 and writePng
 * gives false. The PNG is put together in memory, so a failed compression leaves no file behind.
 */
#include "Screenshot.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <set>

#include <X11/Xutil.h>

namespace vsttest {

double Picture::shareOf(unsigned char r, unsigned char g, unsigned char b, int tolerance) const {
    if (rgb.empty()) return 0;
    size_t hits = 0;
    // The tolerance is inclusive and applies to each channel alone: with r 200 and tolerance 8,
    // reds from 192 to 208 count.
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        if (std::abs(rgb[i] - r) <= tolerance && std::abs(rgb[i + 1] - g) <= tolerance &&
            std::abs(rgb[i + 2] - b) <= tolerance)
            ++hits;
    return double(hits) / double(rgb.size() / 3);
}

size_t Picture::distinctColours() const {
    std::set<unsigned> colours;
    // Packs a pixel into one number, so 0x12, 0x34, 0x56 becomes 0x123456 and equal colours
    // collapse in the set.
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) colours.insert((rgb[i] << 16) | (rgb[i + 1] << 8) | rgb[i + 2]);
    return colours.size();
}

Picture grab(Display* display, Window window, int x, int y, int width, int height) {
    Picture picture;
    // X raises BadMatch unless the window is viewable and the rectangle lies inside both it and
    // the screen.
    XImage* image = XGetImage(display, window, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image) return picture;
    picture.width = width;
    picture.height = height;
    picture.rgb.resize(size_t(width) * size_t(height) * 3);
    unsigned char* out = picture.rgb.data();
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            // The shifts expect eight bits a channel with red on top: 0xFF8040 gives 255, 128, 64.
            const unsigned long p = XGetPixel(image, col, row);
            *out++ = (unsigned char)((p & image->red_mask) >> 16);
            *out++ = (unsigned char)((p & image->green_mask) >> 8);
            *out++ = (unsigned char)(p & image->blue_mask);
        }
    XDestroyImage(image);
    return picture;
}

namespace {

// PNG stores its integers high byte first: 800 goes out as 0, 0, 3, 32.
void put32(std::vector<unsigned char>& out, unsigned long v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back((unsigned char)(v >> s));
}

void chunk(std::vector<unsigned char>& file, const char* type, const std::vector<unsigned char>& data) {
    // The length counts the data alone, while the checksum also covers the four type letters; IEND
    // therefore has length 0 but still a checksum.
    put32(file, data.size());
    std::vector<unsigned char> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    file.insert(file.end(), body.begin(), body.end());
    put32(file, crc32(0, body.data(), uInt(body.size())));
}

}  // namespace

bool writePng(const std::string& path, const Picture& picture) {
    if (picture.rgb.empty()) return false;
    std::vector<unsigned char> raw;
    const size_t stride = size_t(picture.width) * 3;
    for (int row = 0; row < picture.height; ++row) {
        raw.push_back(0);  // no filter
        raw.insert(raw.end(), picture.rgb.begin() + long(row * stride), picture.rgb.begin() + long((row + 1) * stride));
    }
    // Starts as the worst case; compress then replaces it with the true length, to which the
    // buffer is cut.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<unsigned char> packed(packedSize);
    if (compress(packed.data(), &packedSize, raw.data(), uLong(raw.size())) != Z_OK) return false;
    packed.resize(packedSize);

    std::vector<unsigned char> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    put32(header, unsigned(picture.width));
    put32(header, unsigned(picture.height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    chunk(file, "IHDR", header);
    chunk(file, "IDAT", packed);
    chunk(file, "IEND", {});
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // Closes first, so that the file is closed even after a short write and an error on the final
    // flush counts as failure.
    return std::fclose(f) == 0 && ok;
}

}  // namespace vsttest
