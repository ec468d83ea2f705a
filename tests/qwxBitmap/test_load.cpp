// The bitmap object, loading of PNG, JPEG and .qeg files, hostile files, and the
// shared cache.
#include <cstdio>
#include <cstring>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include <wx/filename.h>
#include <wx/mstream.h>

#include "BitmapTestUtil.h"
#include "tests/support/TestSupport.h"
#include "qwxBitmap/qwxQegStream.h"
#include "tools/skingen/qegWriter.h"

using namespace bmptest;

namespace {

std::string fx(const std::string& name) { return vlxtest::fixture("bitmap/" + name); }

}  // namespace

// A default bitmap reports 0 x 0 and still counts as usable, unlike one whose creation failed,
// which is also 0 x 0. Callers must therefore ask usable() and not judge by the size.
TEST(BitmapObject, DefaultIsEmptyButUsable) {
    qwxBitmap b;
    EXPECT_EQ(b.width, 0);
    EXPECT_EQ(b.height, 0);
    EXPECT_TRUE(b.usable());
    EXPECT_EQ(b.GetDepth(), 32);
    b.set(*wxRED, true);
    qwxBitmap src(4, 4);
    EXPECT_TRUE(b.normal(&src, 0, 0, 1.0f));
    EXPECT_EQ(at(b, 0, 0), (Px{0, 0, 0, 0}));  // the one stored pixel is not touched
}

TEST(BitmapObject, SizeConstructorAndFailedCreate) {
    qwxBitmap b(3, 2);
    EXPECT_EQ(b.width, 3);
    EXPECT_EQ(b.height, 2);
    EXPECT_TRUE(b.usable());
    // Four bytes per pixel and no padding at the end of a row: 3 pixels give a stride of 12.
    EXPECT_EQ(b.rawInterface->stride, 12);
    for (unsigned char v : bytes(b)) EXPECT_EQ(v, 0);
    EXPECT_EQ(b.textColour, *wxBLACK);
    EXPECT_EQ(b.fontSize, 11);
    EXPECT_FALSE(b.fontBold);

    LogCapture log;
    // A zero side, a negative side and a size whose pixels would need 40,000,000,000 bytes, more
    // than 32 bits can count. All three must end as 0 x 0 and not usable.
    for (auto wh : {std::pair<int, int>{0, 5}, {-1, 4}, {100000, 100000}}) {
        qwxBitmap bad(wh.first, wh.second);
        EXPECT_EQ(bad.width, 0);
        EXPECT_EQ(bad.height, 0);
        EXPECT_FALSE(bad.usable());
        EXPECT_FALSE(bad.invert());
        bad.set(*wxRED, true);  // nothing to do, nothing touched
    }
    EXPECT_TRUE(log.has("Could not create bitmap with size 100000 x 100000"));
}

TEST(BitmapObject, CopiesNeedEqualSizes) {
    qwxBitmap a(10, 10), b(10, 11), c(10, 10);
    pattern(a, 1);
    pattern(b, 2);
    // One row of difference is enough for a refusal, and the refusal must come before the first
    // byte is written, so the target is compared with this snapshot.
    const auto before = bytes(b);
    EXPECT_FALSE(b.copyDirect(&a));
    EXPECT_EQ(bytes(b), before);
    EXPECT_FALSE(c.copyDirect(nullptr));
    EXPECT_TRUE(c.copyDirect(&a));
    EXPECT_EQ(bytes(c), bytes(a));

    // newCopy hands over a raw pointer that the caller owns, hence the smart pointers here and
    // below.
    std::unique_ptr<qwxBitmap> d(qwxBitmap::newCopy(&b));
    EXPECT_EQ(bytes(*d), bytes(b));
    qwxBitmap e(&a);
    EXPECT_EQ(bytes(e), bytes(a));
    boost::shared_ptr<qwxBitmap> shared(qwxBitmap::newCopy(&a));
    qwxBitmap f(shared);
    EXPECT_EQ(bytes(f), bytes(a));
}

TEST(BitmapObject, ImageRoundTripAndMask) {
    qwxBitmap a(7, 5);
    pattern(a, 3);
    wxImage image = a.cloneToImage();
    ASSERT_TRUE(image.HasAlpha());
    qwxBitmap back(image);
    // Equal bytes after the trip through the image mean that neither the alpha values nor the
    // channel order change in either direction.
    EXPECT_EQ(bytes(back), bytes(a));

    wxImage masked(3, 1, true);
    masked.SetRGB(0, 0, 10, 20, 30);
    masked.SetRGB(1, 0, 10, 20, 31);
    masked.SetRGB(2, 0, 10, 20, 30);
    // The middle pixel differs from the mask colour by one step of blue. It must stay opaque,
    // which shows that the mask needs an exact match; a masked pixel keeps its colour and only
    // gets alpha 0. Px holds alpha, red, green, blue in that order.
    masked.SetMaskColour(10, 20, 30);
    qwxBitmap m(masked);
    EXPECT_EQ(at(m, 0, 0), (Px{0, 10, 20, 30}));
    EXPECT_EQ(at(m, 1, 0), (Px{255, 10, 20, 31}));
    EXPECT_EQ(at(m, 2, 0)[0], 0);
}

TEST(BitmapObject, ZeroRawInterfaceMakesUnusable) {
    qwxBitmap a(4, 4);
    pattern(a);
    const auto before = bytes(a);
    // This takes away the access to the pixels, not the pixels. The set and invert calls made in
    // between must do nothing, or the final comparison with the earlier bytes would fail once
    // access is set up again.
    a.zeroRawInterface();
    EXPECT_FALSE(a.isInterfaceGood());
    EXPECT_FALSE(a.usable());
    a.set(*wxRED, true);
    EXPECT_FALSE(a.invert());
    a.setupRawInterfaceIfNeeded();
    EXPECT_EQ(bytes(a), before);
}

TEST(BitmapObject, ToolkitBitmapShowsTheStoreOpaque) {
    qwxBitmap a(6, 3);
    pattern(a, 5);
    const wxImage shown = a.toolkitBitmap().ConvertToImage();
    ASSERT_TRUE(shown.IsOk());
    EXPECT_FALSE(shown.HasAlpha());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) {
            // Only p[1] to p[3] are compared, because the toolkit picture carries no alpha. The
            // colours must arrive as stored and not scaled by the alpha in p[0].
            const Px p = at(a, x, y);
            EXPECT_EQ(shown.GetRed(x, y), p[1]);
            EXPECT_EQ(shown.GetGreen(x, y), p[2]);
            EXPECT_EQ(shown.GetBlue(x, y), p[3]);
        }
}

// ---- loading ----

TEST(BitmapLoad, PngJpegAndQegGiveTheSamePixels) {
    qwxBitmap png(fx("gradient.png"), wxBITMAP_TYPE_ANY);
    qwxBitmap jpg(fx("gradient.jpg"), wxBITMAP_TYPE_ANY);
    qwxBitmap qeg(fx("gradient.qeg"), wxBITMAP_TYPE_ANY);
    ASSERT_EQ(png.width, 32);
    ASSERT_EQ(png.height, 24);
    // PNG is lossless and the .qeg holds the same picture, so these two must agree byte for byte.
    // The JPEG is lossy and is only held to a largest difference of 6 per colour channel, with
    // alpha 255 throughout.
    EXPECT_EQ(bytes(qeg), bytes(png));
    ASSERT_EQ(jpg.width, 32);
    ASSERT_EQ(jpg.height, 24);
    int worst = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) {
            EXPECT_EQ(at(jpg, x, y)[0], 255);
            for (int c = 1; c < 4; ++c) worst = std::max(worst, std::abs(at(jpg, x, y)[c] - at(png, x, y)[c]));
        }
    EXPECT_LE(worst, 6);

    qwxBitmap tpng(fx("translucent.png"), wxBITMAP_TYPE_ANY);
    qwxBitmap tqeg(fx("translucent.qeg"), wxBITMAP_TYPE_ANY);
    ASSERT_EQ(tpng.width, 16);
    EXPECT_EQ(bytes(tqeg), bytes(tpng));
    // A fixed value catches a mistake that both loaders share, which comparing them with each
    // other cannot. Green 223 above alpha 53 also shows that colours are not multiplied by alpha.
    EXPECT_EQ(at(tpng, 3, 2), (Px{53, 48, 223, 40}));
}

TEST(BitmapLoad, QegSignatureBytesAndExtensionCase) {
    vlxtest::TempDir dir;
    wxImage source;
    ASSERT_TRUE(source.LoadFile(fx("translucent.png"), wxBITMAP_TYPE_PNG));
    qwxBitmap reference(fx("translucent.png"), wxBITMAP_TYPE_ANY);

    // Any values in signature bytes 1..3, and an upper-case extension.
    const std::vector<unsigned char> odd = qegEncode(source, 0x00, 0xFF, 0x13);
    ASSERT_TRUE(vlxtest::writeBytes(dir.file("odd.QEG"), odd));
    // The type argument says PNG, yet the pixels must come out unscrambled: the extension decides,
    // whatever its case.
    qwxBitmap a(dir.file("odd.QEG"), wxBITMAP_TYPE_PNG);
    EXPECT_EQ(bytes(a), bytes(reference));

    // A plain PNG named .qeg decodes, but its pixels come out unscrambled-from-plain.
    ASSERT_TRUE(vlxtest::writeBytes(dir.file("plain.qeg"), vlxtest::readBytes(fx("translucent.png"))));
    qwxBitmap b(dir.file("plain.qeg"), wxBITMAP_TYPE_ANY);
    ASSERT_EQ(b.width, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            Px p = at(reference, x, y);
            // qwxQegUnscramble works in place on one pixel of four bytes, alpha first. Applying it
            // to the plain pixel gives the expected value, since the loader runs the same step on
            // pixels that were never scrambled.
            unsigned char raw[4] = {(unsigned char)p[0], (unsigned char)p[1], (unsigned char)p[2],
                                    (unsigned char)p[3]};
            qwxQegUnscramble(raw);
            EXPECT_EQ(at(b, x, y), (Px{raw[0], raw[1], raw[2], raw[3]}));
        }
}

TEST(BitmapLoad, MissingFileAndCaseInsensitiveName) {
    vlxtest::TempDir dir;
    LogCapture log;
    const std::string missing = dir.file("none.png");
    qwxBitmap a(missing, wxBITMAP_TYPE_ANY);
    EXPECT_EQ(a.width, 0);
    EXPECT_EQ(a.height, 0);
    // The message has to carry the full path, so that a user can tell which picture is absent.
    EXPECT_TRUE(log.has("Image " + missing + ":  Failed loading."));

    // The file is stored with capitals and asked for in lower case, so on a case-sensitive file
    // system the loader has to search the folder for the name.
    ASSERT_TRUE(vlxtest::writeBytes(dir.file("Knob_Face.PNG"), vlxtest::readBytes(fx("knob_face.png"))));
    qwxBitmap b(dir.file("knob_face.png"), wxBITMAP_TYPE_ANY);
    EXPECT_EQ(b.width, 64);
    EXPECT_TRUE(log.has("pixels. Loaded ok."));
}

// A skin image name that leads to a FIFO (or a link to one) fails at once, as a
// missing file does; in a child that an alarm ends, so that a hang fails.
TEST(BitmapLoad, QegNameOfAFifoFailsAtOnce) {
    vlxtest::TempDir dir;
    const std::string fifo = dir.file("face.qeg"), link = dir.file("link.qeg");
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here. The
    // link checks that the test for a regular file looks at the target and not at the link.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(symlink(fifo.c_str(), link.c_str()), 0);
    for (const std::string& path : {fifo, link}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(0, vlxtest::inChildWithin(10, [&] {
            // The child's result tells which layer failed: 1 means the stream accepted the FIFO, 2
            // means the constructor or the cached load produced a picture, 0 means that all three
            // refused.
            qwxPngToQegStreamer stream(path);
            if (stream.IsOk()) return 1;
            qwxBitmap b(path, wxBITMAP_TYPE_ANY);
            return b.width == 0 && qwxLoadBitmap(path) == nullptr ? 0 : 2;
        }));
    }
}

namespace {

// Overwrites the size stored in a JPEG and leaves its picture data alone, so the header promises
// far more than follows. It works on its own copy, looks for the first FF C0 (the baseline frame
// header) after the two-byte start marker, and returns the data unchanged if there is none.
std::vector<unsigned char> patchedJpegSize(std::vector<unsigned char> jpg, unsigned w, unsigned h) {
    for (size_t i = 2; i + 9 < jpg.size(); ++i) {
        if (jpg[i] == 0xFF && jpg[i + 1] == 0xC0) {
            // After the marker come two length bytes and one precision byte, then height before
            // width, high byte first. A side of 60000 is 0xEA60 and is stored as EA 60.
            jpg[i + 5] = (unsigned char)(h >> 8);
            jpg[i + 6] = (unsigned char)h;
            jpg[i + 7] = (unsigned char)(w >> 8);
            jpg[i + 8] = (unsigned char)w;
            break;
        }
    }
    return jpg;
}

}  // namespace

TEST(BitmapLoad, HostileFilesGiveEmptyBitmaps) {
    vlxtest::TempDir dir;
    const std::vector<unsigned char> qeg = vlxtest::readBytes(fx("gradient.qeg"));
    const std::vector<unsigned char> png = vlxtest::readBytes(fx("gradient.png"));
    const std::vector<unsigned char> jpg = vlxtest::readBytes(fx("gradient.jpg"));
    // The slices below take up to 33 bytes from the front and drop 20 from the end, so a shorter
    // fixture would make them run outside the data.
    ASSERT_GT(qeg.size(), 40u);
    std::vector<unsigned char> hugePng = png;
    const unsigned char big[8] = {0, 0, 0x40, 0x01, 0, 0, 0x40, 0x01};  // 16385 x 16385
    // In a PNG the 8 signature bytes are followed by a 4-byte chunk length and the 4-byte chunk
    // type, which puts the width at offset 16 and the height at 20, high byte first.
    std::memcpy(&hugePng[16], big, 8);
    std::vector<unsigned char> zeroPng = png;
    std::memset(&zeroPng[16], 0, 8);

    // The short .qeg cases stop at format boundaries: 8 bytes are the bare signature, and 33 add
    // the complete header chunk of 4 length, 4 type, 13 data and 4 checksum bytes, with no picture
    // data after it.
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"empty.qeg", {}},
        {"sigonly.qeg", std::vector<unsigned char>(qeg.begin(), qeg.begin() + 8)},
        {"header.qeg", std::vector<unsigned char>(qeg.begin(), qeg.begin() + 33)},
        {"cut.qeg", std::vector<unsigned char>(qeg.begin(), qeg.end() - 20)},
        {"garbage.qeg", std::vector<unsigned char>(300, 0xA5)},
        {"huge.png", hugePng},
        {"zero.png", zeroPng},
        {"cut.png", std::vector<unsigned char>(png.begin(), png.begin() + png.size() / 2)},
        {"huge.jpg", patchedJpegSize(jpg, 60000, 60000)},
        {"cut.jpg", std::vector<unsigned char>(jpg.begin(), jpg.begin() + 20)},
        // A chunk claiming more than the file holds is refused before the decoder
        // allocates for it (2 GiB) or skips through it (seconds).
        {"text_claims_2g.qeg", vlxtest::readBytes(fx("qeg_corpus/text_claims_2g.qeg"))},
        {"unknown_chunk_huge.qeg", vlxtest::readBytes(fx("qeg_corpus/unknown_chunk_huge.qeg"))},
        {"bomb.qeg", vlxtest::readBytes(fx("qeg_corpus/bomb_16384.qeg"))},
        {"no_end.qeg", vlxtest::readBytes(fx("qeg_corpus/no_end.qeg"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(vlxtest::writeBytes(dir.file(c.name), c.bytes));
        qwxBitmap b(dir.file(c.name), wxBITMAP_TYPE_ANY);
        EXPECT_EQ(b.width, 0);
        EXPECT_EQ(b.height, 0);
        // The two ways of loading report failure differently: the constructor leaves an empty
        // object, while the cached load returns null and gives the caller nothing to unload.
        EXPECT_EQ(qwxLoadBitmap(dir.file(c.name)), nullptr);
    }
    // Real pictures one pixel past the cap and at it.
    for (int w : {int(qwxMaxImageSide) + 1, int(qwxMaxImageSide)}) {
        // A height of 1 keeps the picture tiny in memory, so only the limit on a side can refuse
        // it. The limit itself is still allowed.
        wxImage wide(w, 1, true);
        const std::string name = dir.file("wide" + std::to_string(w) + ".png");
        ASSERT_TRUE(wide.SaveFile(name, wxBITMAP_TYPE_PNG));
        qwxBitmap b(name, wxBITMAP_TYPE_ANY);
        EXPECT_EQ(b.width, w > qwxMaxImageSide ? 0 : w);
    }
}

namespace {

// Exposes the protected read of the stream to the test.
class PeekStream : public qwxPngToQegStreamer {
public:
    using qwxPngToQegStreamer::qwxPngToQegStreamer;
    // Seeks to an absolute position first, so a result does not depend on earlier reads. Returns
    // the count really delivered, which is below n near the end of the file.
    size_t readAt(wxFileOffset pos, unsigned char* buf, size_t n) {
        SeekI(pos);
        Read(buf, n);
        return LastRead();
    }
};

}  // namespace

TEST(BitmapLoad, StreamCorrectsSignatureOnlyAtOffsetZero) {
    const std::vector<unsigned char> file = vlxtest::readBytes(fx("gradient.qeg"));
    // The stored signature must differ from that of a PNG, or the comparison below would pass
    // without any correction.
    ASSERT_EQ(file[1], 'Q');
    PeekStream s(fx("gradient.qeg"));
    ASSERT_TRUE(s.IsOk());
    EXPECT_TRUE(s.IsSeekable());
    EXPECT_EQ(s.GetLength(), wxFileOffset(file.size()));
    unsigned char buf[16];
    // The second round goes back to the start. The correction must apply at each read from offset
    // 0 and not just once in the life of the stream, since a decoder may rewind after checking the
    // signature.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(s.readAt(0, buf, 16), 16u);
        EXPECT_EQ(std::memcmp(buf, "\x89PNG\r\n\x1a\n", 8), 0);
        EXPECT_EQ(std::memcmp(buf + 8, &file[8], 8), 0);
    }
    ASSERT_EQ(s.readAt(1, buf, 3), 3u);
    EXPECT_EQ(std::memcmp(buf, &file[1], 3), 0);  // not from the start: unchanged
    ASSERT_EQ(s.readAt(0, buf, 2), 2u);           // a short read is corrected as far as it goes
    EXPECT_EQ(buf[1], 'P');

    // At the end the stream says so, and keeps saying so until it is moved.
    ASSERT_EQ(s.readAt(wxFileOffset(file.size()) - 4, buf, 16), 4u);
    // No seek comes before this read, so it starts at the end and must deliver 0 bytes. The seek
    // in the next readAt has to clear the end state again.
    s.Read(buf, 16);
    EXPECT_EQ(s.LastRead(), 0u);
    EXPECT_TRUE(s.Eof());
    ASSERT_EQ(s.readAt(8, buf, 8), 8u);
    EXPECT_EQ(std::memcmp(buf, &file[8], 8), 0);

    PeekStream missing("/nonexistent/file.qeg");
    EXPECT_FALSE(missing.IsOk());
}

TEST(BitmapLoad, StreamConstructor) {
    const std::vector<unsigned char> png = vlxtest::readBytes(fx("translucent.png"));
    // The memory stream reads straight from the vector without copying, so png has to outlive it.
    wxMemoryInputStream in(png.data(), png.size());
    qwxBitmap a(in, wxBITMAP_TYPE_PNG);
    qwxBitmap ref(fx("translucent.png"), wxBITMAP_TYPE_ANY);
    EXPECT_EQ(bytes(a), bytes(ref));

    LogCapture log;
    // Three set bytes and seven zeros are no PNG signature. With no path to name, the log line
    // says "Image stream" instead.
    const unsigned char junk[10] = {1, 2, 3};
    wxMemoryInputStream bad(junk, sizeof junk);
    qwxBitmap b(bad, wxBITMAP_TYPE_PNG);
    EXPECT_EQ(b.width, 0);
    EXPECT_TRUE(log.has("Image stream:  Failed loading."));
}

// ---- shared cache ----

TEST(BitmapCache, SharesOneBitmapAndFreesAfterTheLastUser) {
    vlxtest::TempDir dir;
    const std::string path = dir.file("Panel.png");
    ASSERT_TRUE(vlxtest::writeBytes(path, vlxtest::readBytes(fx("knob_panel.png"))));
    LogCapture log;
    // The cache is global and may already hold entries from elsewhere, so sizes are compared with
    // this starting value.
    const size_t before = g_vectorSharedBitmaps.size();

    qwxBitmap* a = qwxLoadBitmap(path);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->width, 32);
    std::string upper = path;
    // Only the part after the last slash is changed to capitals; the folders keep their spelling.
    // The cache must recognise the same file and return the same pointer.
    for (size_t i = upper.rfind('/') + 1; i < upper.size(); ++i) upper[i] = char(toupper(upper[i]));
    qwxBitmap* b = qwxLoadBitmap(upper);
    EXPECT_EQ(a, b);
    ASSERT_EQ(g_vectorSharedBitmaps.size(), before + 1);
    EXPECT_EQ(g_vectorSharedBitmaps.back().referenceCount, 2);
    EXPECT_TRUE(log.has("Incremented shared bitmap"));

    // Each load needs its own unload. The first lowers the count from 2 to 1 and keeps the entry;
    // the second removes it and deletes the bitmap, after which a and b, being one pointer, both
    // dangle.
    qwxUnloadBitmap(a);
    EXPECT_EQ(g_vectorSharedBitmaps.size(), before + 1);
    qwxUnloadBitmap(b);
    EXPECT_EQ(g_vectorSharedBitmaps.size(), before);
    EXPECT_TRUE(log.has("Deleted shared bitmap"));
    EXPECT_FALSE(log.has("Unknown shared bitmap"));
    qwxUnloadBitmap(b);  // already gone: only a log line
    EXPECT_TRUE(log.has("Unknown shared bitmap"));
    qwxUnloadBitmap(nullptr);

    qwxBitmap own(2, 2);
    qwxUnloadBitmap(&own);  // not from the cache: not deleted
    EXPECT_TRUE(own.usable());
}

TEST(BitmapCache, FailedLoadIsRetriedAndOrderIsKept) {
    vlxtest::TempDir dir;
    const std::string late = dir.file("late.png");
    // A failure must not be remembered: the same path has to load as soon as the file exists.
    EXPECT_EQ(qwxLoadBitmap(late), nullptr);
    ASSERT_TRUE(vlxtest::writeBytes(late, vlxtest::readBytes(fx("knob_shadow.png"))));
    qwxBitmap* l = qwxLoadBitmap(late);
    ASSERT_NE(l, nullptr);
    qwxUnloadBitmap(l);

    const size_t base = g_vectorSharedBitmaps.size();
    qwxBitmap* k[3];
    const char* names[3] = {"knob_face.png", "knob_panel.png", "knob_overlay.png"};
    for (int i = 0; i < 3; ++i) {
        k[i] = qwxLoadBitmap(fx(names[i]));
        ASSERT_NE(k[i], nullptr);
    }
    // Removing the middle of three entries closes the gap: k[0] stays at base and k[2] moves from
    // base + 2 to base + 1.
    qwxUnloadBitmap(k[1]);
    ASSERT_EQ(g_vectorSharedBitmaps.size(), base + 2);
    EXPECT_EQ(g_vectorSharedBitmaps[base].bitmap, k[0]);
    EXPECT_EQ(g_vectorSharedBitmaps[base + 1].bitmap, k[2]);
    qwxUnloadBitmap(k[0]);
    qwxUnloadBitmap(k[2]);
    EXPECT_EQ(g_vectorSharedBitmaps.size(), base);
}
