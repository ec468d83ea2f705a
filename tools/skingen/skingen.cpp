// The skin generator.
//   skingen skin <folder>      the shipped skin (skins/): every image, the chooser
//                              descriptions and the layouts (needs rsvg-convert)
//   skingen [fixtures] <folder> the small images the bitmap tests use
//                              (tests/fixtures/bitmap)
// Every picture is computed, so the files are reproducible from this program alone.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>

#include "qegWriter.h"
#include "skinMain.h"

namespace {

using PixelFn = std::function<void(int x, int y, unsigned char* rgba)>;

wxImage makeImage(int w, int h, bool alpha, const PixelFn& f) {
    wxImage img(w, h, false);
    if (alpha) img.InitAlpha();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char p[4] = {0, 0, 0, 255};
            f(x, y, p);
            img.SetRGB(x, y, p[0], p[1], p[2]);
            if (alpha) img.SetAlpha(x, y, p[3]);
        }
    return img;
}

unsigned char byteOf(double v) { return static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Coverage of a disc of radius r about (cx, cy) at pixel (x, y), 4 x 4 supersampled.
double discCover(int x, int y, double cx, double cy, double r) {
    int in = 0;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            const double px = x + (i + 0.5) / 4 - cx, py = y + (j + 0.5) / 4 - cy;
            if (px * px + py * py <= r * r) ++in;
        }
    return in / 16.0;
}

bool save(const wxImage& img, const wxString& dir, const wxString& name, wxBitmapType type) {
    const wxString path = dir + "/" + name;
    const bool ok = img.SaveFile(path, type);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", static_cast<const char*>(path.utf8_str()));
    return ok;
}

bool saveBytes(const std::vector<unsigned char>& bytes, const wxString& dir, const wxString& name) {
    const wxString path = dir + "/" + name;
    const bool ok = !bytes.empty() && writeFileBytes(path, bytes);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", static_cast<const char*>(path.utf8_str()));
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    wxInitializer init(argc, argv);
    const bool skin = argc == 3 && std::string(argv[1]) == "skin";
    const bool named = argc == 3 && std::string(argv[1]) == "fixtures";
    if (!init.IsOk() || (argc != 2 && !skin && !named)) {
        std::fprintf(stderr, "usage: skingen skin <folder> | skingen [fixtures] <folder>\n");
        return 2;
    }
    wxInitAllImageHandlers();
    if (skin) return skin::generateSkin(wxString::FromUTF8(argv[2]));
    const wxString dir = wxString::FromUTF8(argv[argc - 1]);
    wxFileName::Mkdir(dir + "/qeg_corpus", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    bool ok = true;

    // A smooth opaque gradient: PNG, JPEG and .qeg of one picture.
    const wxImage gradient = makeImage(32, 24, false, [](int x, int y, unsigned char* p) {
        p[0] = byteOf(40 + 6 * x);
        p[1] = byteOf(30 + 8 * y);
        p[2] = byteOf(200 - 3 * x - 2 * y);
    });
    wxImage jpeg = gradient;
    jpeg.SetOption(wxIMAGE_OPTION_QUALITY, 100);
    ok &= save(gradient, dir, "gradient.png", wxBITMAP_TYPE_PNG);
    ok &= save(jpeg, dir, "gradient.jpg", wxBITMAP_TYPE_JPEG);
    ok &= saveBytes(qegEncode(gradient), dir, "gradient.qeg");

    // A translucent picture with every alpha level along x.
    const wxImage translucent = makeImage(16, 16, true, [](int x, int y, unsigned char* p) {
        p[0] = byteOf(16 * x);
        p[1] = byteOf(255 - 16 * y);
        p[2] = byteOf(8 * (x + y));
        p[3] = byteOf(17 * x + y);
    });
    ok &= save(translucent, dir, "translucent.png", wxBITMAP_TYPE_PNG);
    ok &= saveBytes(qegEncode(translucent), dir, "translucent.qeg");

    // Knob parts for a 32 x 32 knob: face at twice the size, overlay, shadow, panel.
    const wxImage face = makeImage(64, 64, true, [](int x, int y, unsigned char* p) {
        const double cover = discCover(x, y, 32, 32, 26);
        const double dx = x + 0.5 - 32, dy = y + 0.5 - 32;
        const bool pointer = std::fabs(dx) < 2.5 && dy < -6 && dy > -24;
        const double shade = 150 - 1.2 * (dx + dy);
        p[0] = byteOf(pointer ? 240 : shade);
        p[1] = byteOf(pointer ? 240 : shade * 0.8);
        p[2] = byteOf(pointer ? 220 : shade * 0.6);
        p[3] = byteOf(255 * cover);
    });
    const wxImage overlay = makeImage(32, 32, true, [](int x, int y, unsigned char* p) {
        const double d = std::hypot(x + 0.5 - 12, y + 0.5 - 12);
        p[0] = p[1] = p[2] = 255;
        p[3] = byteOf(120 - 12 * d);
    });
    const wxImage shadow = makeImage(32, 32, true, [](int x, int y, unsigned char* p) {
        p[0] = p[1] = p[2] = 0;
        p[3] = byteOf(160 * discCover(x, y, 16, 16, 13));
    });
    const wxImage panel = makeImage(32, 32, false, [](int x, int y, unsigned char* p) {
        const int check = ((x / 4) + (y / 4)) % 2;
        p[0] = byteOf(90 + 20 * check);
        p[1] = byteOf(100 + 20 * check);
        p[2] = byteOf(110 + 20 * check);
    });
    ok &= save(face, dir, "knob_face.png", wxBITMAP_TYPE_PNG);
    ok &= save(overlay, dir, "knob_overlay.png", wxBITMAP_TYPE_PNG);
    ok &= save(shadow, dir, "knob_shadow.png", wxBITMAP_TYPE_PNG);
    ok &= save(panel, dir, "knob_panel.png", wxBITMAP_TYPE_PNG);
    ok &= saveBytes(qegEncode(face), dir, "knob_face.qeg");

    // Seed corpus of the .qeg reader: valid, other signature bytes, truncated, a
    // header claiming a huge picture, and a plain PNG under a .qeg name.
    const wxImage tiny = makeImage(4, 3, true, [](int x, int y, unsigned char* p) {
        p[0] = byteOf(60 * x);
        p[1] = byteOf(80 * y);
        p[2] = 128;
        p[3] = byteOf(50 + 60 * x);
    });
    const std::vector<unsigned char> tinyQeg = qegEncode(tiny);
    ok &= saveBytes(tinyQeg, dir, "qeg_corpus/tiny.qeg");
    ok &= saveBytes(qegEncode(tiny, 0, 0xFF, 0x7F), dir, "qeg_corpus/othersig.qeg");
    ok &= saveBytes(std::vector<unsigned char>(tinyQeg.begin(), tinyQeg.begin() + 40), dir,
                    "qeg_corpus/truncated.qeg");
    std::vector<unsigned char> huge = tinyQeg;
    if (huge.size() > 24) {
        // IHDR width and height: 0x00100000 x 0x00100000.
        const unsigned char big[8] = {0, 0x10, 0, 0, 0, 0x10, 0, 0};
        for (int i = 0; i < 8; ++i) huge[16 + i] = big[i];
    }
    ok &= saveBytes(huge, dir, "qeg_corpus/hugeheader.qeg");
    ok &= saveBytes(std::vector<unsigned char>(tinyQeg.begin(), tinyQeg.begin() + 8), dir,
                    "qeg_corpus/signature_only.qeg");
    return ok ? 0 : 1;
}
