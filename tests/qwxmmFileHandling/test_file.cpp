/*
 * Checks the file layer from opening a path to the message shown when that fails. Known byte
 * patterns are written to a temporary directory, moved through qwxFile as a block or by way of a
 * qwxFifo, and compared with what was put in. Writers sit in inner blocks, so the file is closed
 * before its bytes are read back. The last test goes through the order in which the causes of a
 * failed open are tried.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "tests/support/TestSupport.h"
#include "qwxmmFileHandling/qwxFile.h"

namespace {

// Byte i is i * 7 + 3 modulo 256: 3, 10, 17, and at i = 37 the sum 262 wraps to 6. As 7 is odd,
// the sequence repeats only after 256 bytes, so shifted or swapped pieces do not compare equal.
std::vector<unsigned char> pattern(size_t n) {
    std::vector<unsigned char> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = (unsigned char)(i * 7 + 3);
    return v;
}

// Works on its own copy, because the caller still needs the path with forward slashes to create
// the file.
std::string backslashed(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

TEST(qwxFile, BackslashPathOpensTheSameFile) {
    vlxtest::TempDir dir;
    const std::string path = dir.file("a.bin");
    ASSERT_TRUE(vlxtest::writeBytes(path, pattern(300)));
    EXPECT_EQ(cleanUpPathSeparators("a\\b\\c/d"), "a/b/c/d");

    qwxFile file(backslashed(path).c_str(), qwxOpenRead);
    ASSERT_TRUE(file.IsOpened());
    // Starts at an impossible size, so a call that leaves it alone cannot pass.
    int64_t size = -1;
    unsigned char* block = file.getAsBlock(size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(block, block + size), pattern(300));
    // The block is an array that the caller owns.
    delete[] block;
    EXPECT_EQ(qwxGetFileSize(backslashed(path).c_str()), 300);
}

TEST(qwxFile, GetAsBlockEmptyAndClosed) {
    vlxtest::TempDir dir;
    const std::string path = dir.file("empty.bin");
    ASSERT_TRUE(vlxtest::writeBytes(path, {}));
    {
        qwxFile file(path.c_str(), qwxOpenRead);
        int64_t size = -1;
        unsigned char* block = file.getAsBlock(size);
        // The pointer alone tells an empty file from a failed read, since the size is 0 in both
        // cases. Even the empty block has to be released.
        EXPECT_NE(block, nullptr) << "an empty file is an empty block, not a failure";
        EXPECT_EQ(size, 0);
        delete[] block;
    }
    {
        qwxFile missing(dir.file("nothing-here").c_str(), qwxOpenRead);
        EXPECT_EQ(missing.fd(), -1);
        int64_t size = 99;
        EXPECT_EQ(missing.getAsBlock(size), nullptr);
        EXPECT_EQ(size, 0);
        // A file that is not there has size 0 as well, so this function cannot be used to test for
        // existence.
        EXPECT_EQ(qwxGetFileSize(dir.file("nothing-here").c_str()), 0);
    }
}

TEST(qwxFile, ReadFifoRestOfFileInSteps) {
    vlxtest::TempDir dir;
    for (size_t n : {size_t(0), size_t(1000), size_t(2048), size_t(5000)}) {
        const std::string path = dir.file("f" + std::to_string(n));
        ASSERT_TRUE(vlxtest::writeBytes(path, pattern(n)));
        qwxFile file(path.c_str(), qwxOpenRead);
        qwxFifo<unsigned char> fifo;
        // A count of -1 asks for everything up to the end of the file. With 5000 bytes, which is
        // no multiple of 2048, a last partial step has to arrive too.
        EXPECT_EQ(file.ReadFifo(fifo, -1, false), int(n));
        ASSERT_EQ(fifo.count(), int(n));
        EXPECT_EQ(std::vector<unsigned char>(fifo.data(), fifo.data() + n), pattern(n));
    }
}

TEST(qwxFile, ReadFifoShortReads) {
    vlxtest::TempDir dir;
    const std::string path = dir.file("b.bin");
    ASSERT_TRUE(vlxtest::writeBytes(path, pattern(160)));
    const std::vector<unsigned char> all = pattern(160);

    for (bool acceptShort : {false, true}) {
        qwxFile file(path.c_str(), qwxOpenRead);
        qwxFifo<unsigned char> fifo;
        EXPECT_EQ(file.ReadFifo(fifo, 0, acceptShort), 0);
        EXPECT_EQ(file.ReadFifo(fifo, 100, acceptShort), 100);
        // Both settings return the 60 bytes read, but they differ in what reaches the FIFO.
        // Without acceptShort the short piece is dropped and the count stays at 100; with it the
        // count becomes 160. A caller has to look at the FIFO, not just at the result.
        EXPECT_EQ(file.ReadFifo(fifo, 100, acceptShort), 60) << "60 left in the file";
        ASSERT_EQ(fifo.count(), acceptShort ? 160 : 100);
        EXPECT_EQ(std::vector<unsigned char>(fifo.data(), fifo.data() + fifo.count()),
                  std::vector<unsigned char>(all.begin(), all.begin() + fifo.count()));
        EXPECT_EQ(file.ReadFifo(fifo, 2000000000, acceptShort), 0) << "a huge count at the end reads nothing";
    }
}

TEST(qwxFile, WriteFifoWithAndWithoutLength) {
    vlxtest::TempDir dir;
    const std::string path = dir.file("w.bin");
    qwxFifo<unsigned char> fifo;
    const std::vector<unsigned char> ten = pattern(10);
    fifo.write(ten.data(), 10);
    {
        qwxFile file(path.c_str(), qwxOpenWrite);
        ASSERT_TRUE(file.IsOpened());
        // With the flag set, the count goes out first as four bytes, low byte first, so 10 bytes
        // of content give 4 + 10 = 14.
        EXPECT_EQ(file.WriteFifo(fifo, true), 14);
        EXPECT_EQ(file.WriteFifo(fifo, false), 10);
    }
    EXPECT_EQ(fifo.count(), 10) << "the FIFO is left as it is";
    std::vector<unsigned char> expected = {10, 0, 0, 0};
    expected.insert(expected.end(), ten.begin(), ten.end());
    expected.insert(expected.end(), ten.begin(), ten.end());
    EXPECT_EQ(vlxtest::readBytes(path), expected);
}

TEST(qwxFile, OpenModes) {
    EXPECT_EQ(qwxFile::getWxMode(0), wxFile::read);
    EXPECT_EQ(qwxFile::getWxMode(1), wxFile::write);
    EXPECT_EQ(qwxFile::getWxMode(2), wxFile::read_write);
    EXPECT_EQ(qwxFile::getWxMode(3), wxFile::write_append);
    EXPECT_EQ(qwxFile::getWxMode(4), wxFile::write_excl);
    EXPECT_EQ(qwxFile::getWxMode(5), wxFile::write);
    // Numbers outside 0 to 5 fall back to reading, the mode that cannot change a file.
    EXPECT_EQ(qwxFile::getWxMode(6), wxFile::read);
    EXPECT_EQ(qwxFile::getWxMode(-1), wxFile::read);

    vlxtest::TempDir dir;
    const std::string path = dir.file("m.bin");
    ASSERT_TRUE(vlxtest::writeBytes(path, pattern(50)));
    {
        qwxFile excl(path.c_str(), qwxOpenWriteExcl);
        EXPECT_FALSE(excl.IsOpened()) << "exclusive create fails on an existing file";
    }
    {
        qwxFile file(path.c_str(), qwxOpenWriteRead);
        ASSERT_TRUE(file.IsOpened());
        EXPECT_EQ(file.Length(), 0) << "mode 5 empties the file";
        EXPECT_EQ(file.Write("abcd", 4), 4u);
        // Reading and writing share one position, which stands at 4 after the write; without the
        // seek there would be nothing left to read.
        ASSERT_EQ(file.Seek(0), 0);
        char back[4] = {0};
        EXPECT_EQ(file.Read(back, 4), 4u) << "and leaves it readable";
        EXPECT_EQ(std::string(back, 4), "abcd");
    }
    {
        qwxFile append(path.c_str(), qwxOpenAppend);
        EXPECT_EQ(append.Write("ef", 2), 2u);
    }
    EXPECT_EQ(vlxtest::readText(path), "abcdef");
}

// Names that lead to no plain file are refused in every mode, at once: a FIFO
// without a writer (which would block the open) and a device.
TEST(qwxFile, OnlyPlainFilesOpen) {
    vlxtest::TempDir dir;
    const std::string fifo = dir.file("pipe.wav");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero")})
        for (int mode : {qwxOpenRead, qwxOpenReadWrite, qwxOpenAppend, qwxOpenWrite}) {
            qwxFile file(path.c_str(), qwxOpenMode(mode));
            EXPECT_FALSE(file.IsOpened()) << path << " mode " << mode;
        }
    wavetest::clearLog();
    // The FIFO does exist, but it gets the text for a file that does not: just plain files count
    // here.
    reportProblemWithFile(fifo.c_str());
    EXPECT_TRUE(wavetest::messaged("The file " + fifo + "\ndoes not seem to exist."));
    // A plain file behind a link still opens, and reads block as usual.
    ASSERT_TRUE(vlxtest::writeBytes(dir.file("a.bin"), pattern(10)));
    ASSERT_EQ(symlink(dir.file("a.bin").c_str(), dir.file("link.bin").c_str()), 0);
    qwxFile file(dir.file("link.bin").c_str(), qwxOpenRead);
    int64_t size = 0;
    std::unique_ptr<unsigned char[]> block(file.getAsBlock(size));
    EXPECT_EQ(size, 10);
}

TEST(qwxFile, NewFilesAreNotWritableByOthers) {
    vlxtest::TempDir dir;
    // With the usual mask of 022 even a request for 0666 would come out as 0644. A mask of 0 shows
    // the permissions that the open itself asks for.
    const mode_t old = umask(0);
    const std::string path = dir.file("new.bin");
    { qwxFile file(path.c_str(), qwxOpenWriteRead); }
    // The mask belongs to the whole process, so it is put back before an assertion can leave the
    // test.
    umask(old);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(qwxFile, ReadOfClosedFileIsZero) {
    qwxFile file("/nonexistent/dir/file", qwxOpenRead);
    char b[4];
    EXPECT_EQ(file.Read(b, 4), 0u);
    qwxFifo<unsigned char> fifo;
    EXPECT_EQ(file.ReadFifo(fifo, -1, true), 0);
    // Nothing is counted for the length prefix either: the result is 0, not 4.
    EXPECT_EQ(file.WriteFifo(fifo, true), 0);
}

TEST(reportProblemWithFile, FirstTestThatHoldsDecides) {
    vlxtest::TempDir dir;
    const std::string folder = dir.file("sub");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // Mode 0 makes the folder unreadable as well, so two causes apply and the directory text has
    // to win.
    ASSERT_EQ(chmod(folder.c_str(), 0), 0);
    const std::string readable = dir.file("ok.bin");
    ASSERT_TRUE(vlxtest::writeBytes(readable, pattern(4)));

    struct Case {
        std::string path;
        std::string text;
    } cases[] = {
        {folder, "Tried to open file " + folder + "\nbut it is really a directory."},
        {dir.file("missing.wav"), "The file " + dir.file("missing.wav") + "\ndoes not seem to exist."},
        {readable, "Unknown error opening file " + readable},
    };
    for (const Case& c : cases) {
        wavetest::clearLog();
        reportProblemWithFile(c.path.c_str());
        EXPECT_TRUE(wavetest::messaged(c.text)) << c.text;
        EXPECT_EQ(wavetest::messageCount(), 1);
    }
    // An ordinary user cannot list a directory of mode 0, which a recursive clean-up may need to
    // do.
    chmod(folder.c_str(), 0700);

    // Root reads files whatever their permission bits say, so this cause cannot be produced there.
    if (geteuid() != 0) {
        const std::string locked = dir.file("locked.bin");
        ASSERT_TRUE(vlxtest::writeBytes(locked, pattern(4)));
        ASSERT_EQ(chmod(locked.c_str(), 0200), 0);
        wavetest::clearLog();
        reportProblemWithFile(locked.c_str());
        EXPECT_TRUE(wavetest::messaged("You do not have read permission to the file\n" + locked));
    }
}

}  // namespace
