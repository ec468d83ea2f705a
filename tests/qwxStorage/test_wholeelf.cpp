// The check before dlopen: a real object passes, and each way a file can break
// one of the promises dlopen maps by is refused: cut anywhere, a table, segment
// or section reaching past the end, no plain file, no ELF file.
#include <gtest/gtest.h>

#include <elf.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "qwxStorage/qwxWholeElf.h"
#include "tests/support/TestSupport.h"

namespace {

// Maps the null that stands for "no problem" to an empty string, so accepted and refused files can
// be compared in the same way.
std::string problem(const std::string& path) {
    const char* p = qwxWholeElfProblem(path.c_str());
    return p ? p : "";
}

// Gives a reference into the byte vector, so assigning through it patches the image. The offset
// isn't checked: the whole T must lie inside the vector, and the reference lasts only until the
// vector reallocates.
template <class T>
T& at(std::vector<unsigned char>& bytes, uint64_t offset) {
    return *reinterpret_cast<T*>(bytes.data() + offset);
}

}  // namespace

TEST(WholeElf, WholeObjectPassesAndEveryBrokenPromiseIsRefused) {
    vlxtest::TempDir dir(false);
    char self[PATH_MAX];
    ASSERT_NE(realpath("/proc/self/exe", self), nullptr);
    const std::vector<unsigned char> whole = vlxtest::readBytes(self);
    // The header is copied out below, so the file must be at least that long. The copy in eh stays
    // unpatched and supplies the table offsets for the later cases.
    ASSERT_GT(whole.size(), sizeof(Elf64_Ehdr));
    EXPECT_EQ(problem(self), "");
    Elf64_Ehdr eh;
    std::memcpy(&eh, whole.data(), sizeof eh);
    // The cases patch a program header and section headers, so the object must have both tables.
    ASSERT_GT(eh.e_phnum, 0);
    ASSERT_GT(eh.e_shnum, 0);

    // Copies that differ from the object in one way each.
    const auto cut = [&](uint64_t size) { return std::vector<unsigned char>(whole.begin(), whole.begin() + long(size)); };
    // Starts from a fresh copy of the object on each call, so changes of different cases do not
    // add up.
    const auto patched = [&](auto&& change) {
        std::vector<unsigned char> b = whole;
        change(b);
        return b;
    };
    // Returns the first section header of the given type inside b, so the caller can change it in
    // place. Without a match it falls back to header 0, since a reference has to refer to
    // something.
    const auto section = [&](std::vector<unsigned char>& b, unsigned type) -> Elf64_Shdr& {
        for (unsigned i = 0; i < eh.e_shnum; ++i) {
            Elf64_Shdr& sh = at<Elf64_Shdr>(b, eh.e_shoff + i * sizeof(Elf64_Shdr));
            if (sh.sh_type == type) return sh;
        }
        return at<Elf64_Shdr>(b, eh.e_shoff);
    };
    const std::string cutText = "truncated: its headers reach past its end", notElf = "not a shared object for this machine";
    // An empty problem text marks a case that must pass.
    const struct {
        const char* what;
        std::vector<unsigned char> bytes;
        std::string problem;
    } cases[] = {
        {"empty", {}, notElf},
        {"magic only", cut(4), notElf},
        {"header cut", cut(sizeof(Elf64_Ehdr) - 1), cutText},
        {"program headers cut", cut(eh.e_phoff + eh.e_phentsize * eh.e_phnum - 1), cutText},
        {"cut at a quarter", cut(whole.size() / 4), cutText},
        {"cut at three fifths", cut(whole.size() * 3 / 5), cutText},
        {"last byte gone", cut(whole.size() - 1), cutText},
        {"section table past the end",
         patched([&](std::vector<unsigned char>& b) { at<Elf64_Ehdr>(b, 0).e_shoff = whole.size(); }), cutText},
        {"segment past the end",
         patched([&](std::vector<unsigned char>& b) {
             // Only the size is changed. A segment that starts above offset 0 then ends beyond the
             // file by exactly its offset; one at offset 0 would still fit.
             at<Elf64_Phdr>(b, eh.e_phoff).p_filesz = whole.size();
         }),
         cutText},
        {"section past the end",
         patched([&](std::vector<unsigned char>& b) { section(b, SHT_PROGBITS).sh_size = ~0ull - 8; }), cutText},
        {"uninitialised section of any size",
         patched([&](std::vector<unsigned char>& b) { section(b, SHT_NOBITS).sh_size = ~0ull; }), ""},
        {"other entry size",
         patched([&](std::vector<unsigned char>& b) { at<Elf64_Ehdr>(b, 0).e_phentsize = 55; }), notElf},
        {"other byte order",
         patched([&](std::vector<unsigned char>& b) { b[EI_DATA] = ELFDATA2MSB; }), notElf},
        {"no class", patched([&](std::vector<unsigned char>& b) { b[EI_CLASS] = ELFCLASSNONE; }), notElf},
        {"text", std::vector<unsigned char>(300, 'a'), notElf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(vlxtest::writeBytes(dir.file("case.so"), c.bytes));
        EXPECT_EQ(problem(dir.file("case.so")), c.problem);
    }
    ASSERT_TRUE(vlxtest::writeBytes(dir.file("whole.so"), whole));
    EXPECT_EQ(problem(dir.file("whole.so")), "");

    // 32-bit objects are read by their own layout: a bare header passes, a
    // section table past the end does not.
    std::vector<unsigned char> small(sizeof(Elf32_Ehdr), 0);
    // Apart from the identification bytes the header stays zero, so its table counts are 0 and
    // there is no table that could reach past the end.
    std::memcpy(small.data(), ELFMAG, SELFMAG);
    small[EI_CLASS] = ELFCLASS32;
    // The byte order comes from the running binary, so the 32-bit class is what differs from it.
    small[EI_DATA] = whole[EI_DATA];
    ASSERT_TRUE(vlxtest::writeBytes(dir.file("small.so"), small));
    EXPECT_EQ(problem(dir.file("small.so")), "");
    // The file is just the 52-byte header, so a table at 4096 lies outside. Entry size and count
    // are set to valid values, so the table's position is what gets refused.
    at<Elf32_Ehdr>(small, 0).e_shoff = 4096;
    at<Elf32_Ehdr>(small, 0).e_shentsize = sizeof(Elf32_Shdr);
    at<Elf32_Ehdr>(small, 0).e_shnum = 1;
    ASSERT_TRUE(vlxtest::writeBytes(dir.file("small.so"), small));
    EXPECT_EQ(problem(dir.file("small.so")), cutText);

    // Names that lead to no plain file: refused at once, links followed.
    ASSERT_EQ(mkfifo(dir.file("fifo.so").c_str(), 0600), 0);
    ASSERT_EQ(symlink(dir.file("fifo.so").c_str(), dir.file("fifo-link.so").c_str()), 0);
    ASSERT_EQ(symlink(dir.file("whole.so").c_str(), dir.file("link.so").c_str()), 0);
    // Opening a FIFO for reading normally waits for a writer, so a check that simply opened the
    // name would hang here.
    for (const char* name : {"fifo.so", "fifo-link.so"}) EXPECT_EQ(problem(dir.file(name)), "not a plain file") << name;
    EXPECT_EQ(problem(dir.path()), "not a plain file");
    EXPECT_EQ(problem(dir.file("link.so")), "");
    // For a missing file the answer is the system's own text for the error, not one of the fixed
    // messages.
    EXPECT_EQ(problem(dir.file("missing.so")), std::strerror(ENOENT));
}
