// The user guide as the set-up installs it: a PDF that readers open, with its
// pictures, its fonts and the text of its chapters.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "InstalledData.h"

namespace {

// A command's standard output; empty when it fails.
std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    return pclose(p) == 0 ? out : std::string();
}

}  // namespace

TEST(Guide, OpensAsAPdfWithPicturesAndItsChapters) {
    setuptest::InstalledFolders f;
    ASSERT_EQ(f.status, 0);
    const std::string pdf = setuptest::quoted(f.dir.file("userguide.pdf"));

    const std::string info = run("pdfinfo " + pdf + " 2>&1");
    ASSERT_NE(info, "") << "pdfinfo refuses the file";
    EXPECT_NE(info.find("Creator:         Vorlance tools/guidegen"), std::string::npos) << info;
    EXPECT_NE(info.find("Page size:       595 x 842 pts (A4)"), std::string::npos) << info;

    // The rack, the chain header and the chooser's logos, each a JPEG picture.
    const std::string images = run("pdfimages -list " + pdf);
    int jpeg = 0;
    for (size_t at = images.find(" jpeg "); at != std::string::npos; at = images.find(" jpeg ", at + 1)) ++jpeg;
    EXPECT_GE(jpeg, 3) << images;
    EXPECT_NE(images.find("750   640"), std::string::npos) << "the rack of four faces and the empty slot\n" << images;

    const std::string fonts = run("pdffonts " + pdf);
    for (const char* font : {"Helvetica ", "Helvetica-Bold", "Courier"})
        EXPECT_NE(fonts.find(font), std::string::npos) << font << "\n" << fonts;

    // The text reads back as written, including the face menu's entries.
    const std::string text = run("pdftotext -layout " + pdf + " -");
    for (const char* part :
         {"First start", "Building a chain", "Banks and programs", "Tweaking and measuring", "MIDI learn",
          "The VST plug-in", "Where files live", "Insert module before...", "jackd -d dummy -r 48000", "Page 3",
          // The plug-in page: the install command, the files it installs, the editors.
          "scripts/install-vst.sh", "\"Vorlance.so.core\"", "\"qwxVSTscan\"", "Linux VST2 Path",
          "show their own generic"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
}
