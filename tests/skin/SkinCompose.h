// Composes skin screens from the shipped pictures and layouts alone, the way
// the skinned controls lay their pictures over a face, for screenshots.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "SkinFiles.h"
#include "qwxBitmap/qwxBitmap.h"

namespace skintest {

class Composer {
public:
    // The picture of that name from the skin, kept; null when it does not load.
    qwxBitmap* picture(const std::string& name);

    // A face with the controls of its layout drawn at their layout values;
    // buttons named in `pressed` drawn pressed. With a button position, the six
    // small module buttons are added there, the first one pressed.
    std::unique_ptr<qwxBitmap> panel(const std::string& face, const Layout& layout,
                                     const std::set<std::string>& pressed, int buttonsX = -1,
                                     int buttonsY = -1);
    // Draws one control onto a face.
    void control(qwxBitmap& face, const LayoutControl& c, bool pressed);
    // Writes text with the bitmap's glyphs.
    static void text(qwxBitmap& target, const std::string& s, int x, int y, int size, bool bold,
                     const wxColour& colour);

private:
    std::map<std::string, std::unique_ptr<qwxBitmap>> m_pictures;
    std::string m_chain = "A";  // the chain a splitter face names
    void smallButton(qwxBitmap& face, int type, int x, int y, bool pressed);
};

// Stacks pictures vertically (the rack).
std::unique_ptr<qwxBitmap> stack(const std::vector<qwxBitmap*>& parts);
bool savePng(qwxBitmap& b, const std::string& path);

}  // namespace skintest
