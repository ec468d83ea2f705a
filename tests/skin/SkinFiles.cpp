/*
 * Finds skin files under the source tree and turns the two XRC layout files into plain structs.
 * layouts() parses both files on its first call and keeps the result, so later edits on disk are
 * not seen by a running test. readFile() walks the XML three levels deep: panel, control,
 * parameter. Parameters stay as text until type() or number() converts them.
 */
#include "SkinFiles.h"

#include <cstdio>
#include <cstdlib>

#include <wx/filename.h>

#include "qwxBitmap/qwxBitmap.h"

namespace skintest {

wxString skinDir() { return wxString(VLX_SOURCE_DIR) + "/skins"; }

wxString skinPath(const std::string& name) { return skinDir() + "/" + wxString::FromUTF8(name.c_str()); }

bool skinFileExists(const std::string& name) { return wxFileName::FileExists(skinPath(name)); }

// The pattern must take exactly one int. Results longer than 255 characters are cut.
std::string fmt(const char* pattern, int n) {
    char buf[256];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}

// Loads the whole picture just to measure it, so it also serves as a check that it decodes.
Size pictureSize(const std::string& name) {
    qwxBitmap b(skinPath(name), wxBITMAP_TYPE_ANY);
    return b.IsOk() ? Size{b.width, b.height} : Size{};
}

// "Type" wins when both spellings are present. Text that is not a number gives 0, not -1.
int LayoutControl::type() const {
    auto it = params.find("Type");
    if (it == params.end()) it = params.find("TYPE");
    return it == params.end() ? -1 : std::atoi(it->second.c_str());
}

// The fallback stands in only for an absent key; text that is not a number gives 0.
float LayoutControl::number(const std::string& key, float fallback) const {
    const auto it = params.find(key);
    return it == params.end() ? fallback : float(std::atof(it->second.c_str()));
}

// The first match wins. The pointer leads into controls and holds only while that vector is
// unchanged.
const LayoutControl* Layout::find(const std::string& controlName) const {
    for (const LayoutControl& c : controls)
        if (c.name == controlName) return &c;
    return nullptr;
}

namespace {

// "120,45" gives 120 and 45; "120" alone gives 120 and 0.
void pair(const wxString& text, int& a, int& b) {
    long x = 0, y = 0;
    text.BeforeFirst(',').ToLong(&x);
    text.AfterFirst(',').ToLong(&y);
    a = int(x);
    b = int(y);
}

// A file that does not load, or has another root element, adds nothing and raises no error here.
void readFile(const wxString& path, std::map<std::string, Layout>& out) {
    wxXmlDocument doc;
    if (!doc.Load(path) || !doc.GetRoot() || doc.GetRoot()->GetName() != "resource") return;
    for (wxXmlNode* obj = doc.GetRoot()->GetChildren(); obj; obj = obj->GetNext()) {
        // Text and comments between the elements are nodes too and have no attributes to read.
        if (obj->GetType() != wxXML_ELEMENT_NODE) continue;
        Layout l;
        l.name = obj->GetAttribute("name").ToStdString();
        l.cls = obj->GetAttribute("class").ToStdString();
        for (wxXmlNode* n = obj->GetChildren(); n; n = n->GetNext()) {
            if (n->GetName() == "size") pair(n->GetNodeContent(), l.w, l.h);
            // Only direct child objects become controls; objects nested deeper are not visited.
            if (n->GetName() != "object") continue;
            LayoutControl c;
            c.cls = n->GetAttribute("class").ToStdString();
            c.name = n->GetAttribute("name").ToStdString();
            for (wxXmlNode* p = n->GetChildren(); p; p = p->GetNext()) {
                if (p->GetType() != wxXML_ELEMENT_NODE) continue;
                if (p->GetName() == "pos") pair(p->GetNodeContent(), c.x, c.y);
                else if (p->GetName() == "size") pair(p->GetNodeContent(), c.w, c.h);
                else c.params[p->GetName().ToStdString()] = p->GetNodeContent().ToStdString();
            }
            l.controls.push_back(c);
        }
        // A repeated name replaces the earlier layout.
        out[l.name] = l;
    }
}

}  // namespace

const std::map<std::string, Layout>& layouts() {
    static const std::map<std::string, Layout> all = [] {
        std::map<std::string, Layout> m;
        readFile(skinPath("Vorlance.xrc"), m);
        // Read second, so its layouts replace those of the same name from Vorlance.xrc.
        readFile(skinPath("skin.xrc"), m);
        return m;
    }();
    return all;
}

const std::vector<PanelName>& modulePanels() {
    static const std::vector<PanelName> panels = {
        {"utl_splitter_a", "IDS_UTL_SPLITTER_GUI", true},
        {"utl_splitter_b", "IDS_UTL_SPLITTER_GUI", true},
        {"utl_splitter_merge", "IDS_UTL_SPLITTER_MERGE_GUI", true},
        {"amp_01", "IDS_AMP_01_GUI", true},
        {"amp_03", "IDS_AMP_03_GUI", true},
        {"amp_04", "IDS_AMP_04_GUI", true},
        {"amp_05", "IDS_AMP_05_GUI", true},
        {"amp_06", "IDS_AMP_06_GUI", true},
        {"convolver", "IDS_CONVOLVER_GUI", true},
        {"speaker_01", "IDS_SPEAKER_01_GUI", true},
        {"reverb_3", "IDS_REVERB_3_GUI", true},
        {"compressor_simple", "IDS_COMPRESSOR_SIMPLE_GUI", true, "comp_simple_background.jpg"},
        {"limiter", "IDS_LIMITER_GUI", true},
        {"compressor2", "IDS_COMPRESSOR2_GUI", true},
        {"compressor_tube", "IDS_COMPRESSOR_TUBE_GUI", true},
    };
    return panels;
}

}  // namespace skintest
