// Where a module's tweak board puts its parts: the tweak dialog lays its board
// out with it, and the user guide draws its picture of a board with it. Needs
// nothing but the standard library.
#pragma once

#include <vector>

namespace tweakboard {

// The top row: pictures from the left, kTopRowGap apart, their middles at one height.
constexpr int kTopRowLeft = 10;
constexpr int kTopRowGap = 5;
constexpr int kTopRowMiddle = 40;

// The factor the parts' pictures are drawn at: columns wider together than the
// board take smaller pictures, so that every part stays whole on the board and
// none covers its neighbour. widths holds each column's widest picture; 1 when
// they fit.
inline float pictureScale(const std::vector<int>& widths, int boardWidth) {
    const int margin = 6;
    int total = 0;
    for (int w : widths) total += w;
    return total > boardWidth - 2 * margin ? float(boardWidth - 2 * margin) / float(total) : 1.0f;
}

// Each column's middle: the columns (widths as drawn) side by side around the
// board's middle, from input to output.
inline std::vector<int> columnMiddles(const std::vector<int>& widths, int boardWidth) {
    int total = 0;
    for (int w : widths) total += w;
    std::vector<int> middles;
    int d = boardWidth / 2 - total / 2;
    for (int w : widths) {
        middles.push_back(d + w / 2);
        d += w;
    }
    return middles;
}

// The middle height of part h of a column of n: the parts 64 pixels apart, times
// the pictures' scale, around the board's middle height.
inline int rowMiddle(int boardHeight, int n, int h, float scale) {
    const float spacing = 64.0f * scale;
    return int((float(boardHeight) - float(n - 1) * spacing) * 0.5f + spacing * float(h));
}

}  // namespace tweakboard
