/*
 * Turns SVG text into pixels by way of a child rsvg-convert process, and writes images whose bytes
 * carry the generator's name. Rendering passes through numbered files in one scratch folder, kept
 * in a file-wide variable until cleanUp removes it. The two save functions share another path:
 * encode in memory, splice a metadata block into the bytes, then write the result.
 */
#include "skinWriter.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <wx/dir.h>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/mstream.h>

#include "qegWriter.h"

extern char** environ;

namespace skin {

const char* const kGenerator = "Vorlance tools/skingen (skingen skin)";

namespace {

wxString g_scratch;

// Stays empty when mkdtemp fails, so renderSvg gives up and the next call tries again.
const wxString& scratch() {
    if (g_scratch.empty()) {
        // A writable array, because mkdtemp replaces the X's in place.
        char tmpl[] = "/tmp/vlx-skingen-XXXXXX";
        if (mkdtemp(tmpl)) g_scratch = tmpl;
    }
    return g_scratch;
}

// Runs a program with an argument list (no shell) and answers its exit status.
int run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // posix_spawnp finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    // A child killed by a signal has no exit status and counts as -1, like a failed start.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An empty result means failure; the size checks in savePng and saveJpeg catch it.
std::vector<unsigned char> encode(const wxImage& image, wxBitmapType type) {
    wxMemoryOutputStream mem;
    std::vector<unsigned char> out;
    if (!image.SaveFile(mem, type)) return out;
    out.resize(mem.GetSize());
    mem.CopyTo(out.data(), out.size());
    return out;
}

// Big-endian, as PNG wants; v must already hold at + 4 bytes.
void put32(std::vector<unsigned char>& v, size_t at, unsigned long n) {
    v[at] = (n >> 24) & 0xFF;
    v[at + 1] = (n >> 16) & 0xFF;
    v[at + 2] = (n >> 8) & 0xFF;
    v[at + 3] = n & 0xFF;
}

}  // namespace

wxImage renderSvg(const std::string& svg, int w, int h) {
    static int counter = 0;
    const wxString dir = scratch();
    if (dir.empty()) return wxImage();
    const wxString base = wxString::Format("%s/r%05d", dir, counter++);
    {
        // The inner scope closes the file before rsvg-convert reads it.
        wxFile f;
        if (!f.Create(base + ".svg", true) || !f.Write(svg.data(), svg.size())) return wxImage();
    }
    const std::string in = (base + ".svg").ToStdString(), out = (base + ".png").ToStdString();
    if (run({"rsvg-convert", "-w", std::to_string(w), "-h", std::to_string(h), "-f", "png", "-o", out,
             in}) != 0) {
        std::fprintf(stderr, "rsvg-convert failed on %s\n", in.c_str());
        return wxImage();
    }
    wxImage img;
    if (!img.LoadFile(out, wxBITMAP_TYPE_PNG)) return wxImage();
    if (!img.HasAlpha()) img.InitAlpha();
    wxRemoveFile(base + ".svg");
    wxRemoveFile(out);
    return img;
}

bool savePng(const wxImage& image, const wxString& path) {
    std::vector<unsigned char> png = encode(image, wxBITMAP_TYPE_PNG);
    // The first chunk after the 8-byte signature is IHDR (25 bytes with its frame).
    if (png.size() < 33) return false;
    const std::string key = "Software";
    // 12 bytes of framing (length, type, CRC), then keyword, zero separator and text: 8 + 1 + 37
    // gives len 46 and a 58-byte chunk.
    std::vector<unsigned char> chunk(12 + key.size() + 1 + std::string(kGenerator).size());
    const unsigned long len = chunk.size() - 12;
    put32(chunk, 0, len);
    std::string body = "tEXt" + key + std::string(1, '\0') + kGenerator;
    std::copy(body.begin(), body.end(), chunk.begin() + 4);
    // The CRC covers type and data but not the length field; here it lands at offset 54.
    put32(chunk, 8 + len, crc32(0L, chunk.data() + 4, len + 4));
    png.insert(png.begin() + 33, chunk.begin(), chunk.end());
    return writeFileBytes(path, png);
}

bool saveJpeg(const wxImage& image, const wxString& path) {
    wxImage flat = image.Copy();
    if (flat.HasAlpha()) flat.ClearAlpha();
    flat.SetOption(wxIMAGE_OPTION_QUALITY, 92);
    std::vector<unsigned char> jpg = encode(flat, wxBITMAP_TYPE_JPEG);
    if (jpg.size() < 2) return false;
    const std::string text = kGenerator;
    // The segment length counts its own two bytes but not the marker: 37 + 2 = 39.
    const size_t segLen = text.size() + 2;
    std::vector<unsigned char> com = {0xFF, 0xFE, static_cast<unsigned char>(segLen >> 8),
                                      static_cast<unsigned char>(segLen & 0xFF)};
    com.insert(com.end(), text.begin(), text.end());
    // Goes right after the two-byte start-of-image marker, which must stay first.
    jpg.insert(jpg.begin() + 2, com.begin(), com.end());
    return writeFileBytes(path, jpg);
}

void cleanUp() {
    if (!g_scratch.empty()) wxFileName::Rmdir(g_scratch, wxPATH_RMDIR_RECURSIVE);
    // With the name cleared, a later renderSvg makes a fresh folder.
    g_scratch.clear();
}

}  // namespace skin
