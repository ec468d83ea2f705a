// Reads back what an X11 window shows and writes it as a PNG for a look.
#pragma once

#include <string>
#include <vector>

#include <X11/Xlib.h>

namespace vsttest {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // row by row, three bytes a pixel

    // Share of pixels within tolerance of the colour.
    double shareOf(unsigned char r, unsigned char g, unsigned char b, int tolerance = 8) const;
    size_t distinctColours() const;
};

// The window's content as the screen shows it (children included); empty on failure.
Picture grab(Display* display, Window window, int x, int y, int width, int height);
bool writePng(const std::string& path, const Picture& picture);

}  // namespace vsttest
