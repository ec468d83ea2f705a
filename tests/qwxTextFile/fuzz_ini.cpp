// Fuzz target: arbitrary bytes as an INI file, read, queried, edited, saved and
// read again; what was read must come back unchanged from its own save.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/FuzzScratchFile.h"
#include "qwxTextFile/qwxTextFile.h"

namespace {

const std::string& scratchDir() {
    static const std::string path = vlxtest::fuzzScratchFolder("ini");
    return path;
}

bool sameLines(const qwxTextFile& a, const qwxTextFile& b) {
    if (a.GetLineCount() != b.GetLineCount()) return false;
    for (size_t i = 0; i < a.GetLineCount(); ++i)
        if (a.GetLine(i) != b.GetLine(i) || a.GetLineType(i) != b.GetLineType(i)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vlxtest::startQuietToolkit();

    const std::string in = scratchDir() + "/in.ini";
    if (!vlxtest::writeFuzzInput(in, data, size)) return 0;

    qwxTextFile file;
    if (!file.Open(in)) std::abort();  // content never makes reading fail

    wxString value;
    int number = 0;
    file.getFirstMatchingValue("a", wxString("none"));
    file.getFirstMatchingValue("a", number);
    file.readIniEntry("options", "a", value, true);
    file.readIniEntry("", "b", value, false);
    for (size_t i = 0; i < file.GetLineCount() && i < 8; ++i) {
        wxString k, v;
        file.extractValuePair(i, k, v);
    }
    file.getContent();

    // A plain save must read back to the same lines and encoding, except for a
    // UTF-16 little-endian file whose text starts with U+0000: its mark and that
    // character are the UTF-32 little-endian mark.
    const bool ambiguous = file.m_encoding == QWX_TEXT_UTF16LE && file.GetLineCount() > 0 &&
                           !file.GetLine(0).empty() && file.GetLine(0)[0] == 0;
    if (file.Write(wxTextFileType_None) != true) std::abort();
    qwxTextFile copy;
    if (!copy.Open(in)) std::abort();
    if (!ambiguous && (copy.m_encoding != file.m_encoding || !sameLines(file, copy)))
        std::abort();

    // Edits, each saving the file again.
    copy.writeIniEntry("options", "a", "1", false);
    copy.writeIniEntry("options", "b", "2", true);
    copy.writeIniEntry("", "c", "3", false);
    copy.updateLine("a", "4");
    copy.removeLine("c");
    return 0;
}
