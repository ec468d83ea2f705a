// The shipped skin as the tests see it: its folder, its layouts read as XML and
// the file names the program asks for.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>
#include <wx/xml/xml.h>

namespace skintest {

wxString skinDir();  // <source>/skins
wxString skinPath(const std::string& name);
bool skinFileExists(const std::string& name);
// A file name from a pattern with one %d.
std::string fmt(const char* pattern, int n);
// Width and height of a skin picture as the bitmap loader reads it; 0 x 0 when it does not load.
struct Size {
    int w = 0, h = 0;
};
Size pictureSize(const std::string& name);

// One control of a layout: class, resource name, position, size and parameters.
struct LayoutControl {
    std::string cls, name;
    int x = 0, y = 0, w = 0, h = 0;
    std::map<std::string, std::string> params;
    int type() const;  // "Type" or "TYPE"; -1 without
    float number(const std::string& key, float fallback) const;
};

struct Layout {
    std::string name, cls;
    int w = 0, h = 0;
    std::vector<LayoutControl> controls;
    const LayoutControl* find(const std::string& controlName) const;
};

// Every object of both layout files, by resource name; empty when a file does not parse.
const std::map<std::string, Layout>& layouts();

// The module panels the program has, with their layout names.
struct PanelName {
    const char* id;
    const char* layout;
    bool chooser;  // offered in the module chooser: logo and description needed
    const char* face = nullptr;  // when it is not "<id>_background.jpg"

    std::string faceFile() const { return face ? face : std::string(id) + "_background.jpg"; }
};
const std::vector<PanelName>& modulePanels();

}  // namespace skintest
