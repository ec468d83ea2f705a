// Whether a shared object may be handed to dlopen: a plain file whose ELF
// headers, segments and sections all lie inside its length. dlopen maps what the
// headers promise, so a cut copy faults (SIGBUS) on the pages past its end, and a
// FIFO blocks the open for good. The headers are read, never mapped. C library
// only: the VST loader, which must need nothing else, uses it too.
#pragma once

#include <elf.h>
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qwxwholeelf {

inline bool readAt(int fd, void* into, size_t size, uint64_t at) {
    char* p = static_cast<char*>(into);
    while (size > 0) {
        const ssize_t got = pread(fd, p, size, off_t(at));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        size -= size_t(got);
        at += uint64_t(got);
    }
    return true;
}

inline bool inside(uint64_t offset, uint64_t length, uint64_t size) {
    return offset <= size && length <= size - offset;
}

const char* const kCut = "truncated: its headers reach past its end";
const char* const kNotElf = "not a shared object for this machine";

// Entries of count records of type Entry at offset, in batches on the stack;
// answers the first problem of check(entry), or null.
template <class Entry, class Check>
const char* eachEntry(int fd, uint64_t offset, uint64_t count, Check check) {
    Entry batch[32];
    for (uint64_t done = 0; done < count;) {
        const uint64_t n = count - done < 32 ? count - done : 32;
        if (!readAt(fd, batch, size_t(n) * sizeof(Entry), offset + done * sizeof(Entry))) return kCut;
        for (uint64_t i = 0; i < n; ++i)
            if (const char* problem = check(batch[i])) return problem;
        done += n;
    }
    return nullptr;
}

template <class Ehdr, class Phdr, class Shdr>
const char* tablesProblem(int fd, uint64_t size) {
    Ehdr eh;
    if (size < sizeof eh || !readAt(fd, &eh, sizeof eh, 0)) return kCut;
    if (eh.e_phnum) {
        if (eh.e_phentsize != sizeof(Phdr)) return kNotElf;
        if (!inside(eh.e_phoff, uint64_t(eh.e_phnum) * sizeof(Phdr), size)) return kCut;
        const char* problem = eachEntry<Phdr>(fd, eh.e_phoff, eh.e_phnum, [size](const Phdr& ph) {
            return inside(ph.p_offset, ph.p_filesz, size) ? nullptr : kCut;
        });
        if (problem) return problem;
    }
    if (!eh.e_shoff) return eh.e_shnum ? kNotElf : nullptr;
    if (eh.e_shentsize != sizeof(Shdr)) return kNotElf;
    if (!inside(eh.e_shoff, sizeof(Shdr), size)) return kCut;
    uint64_t count = eh.e_shnum;
    if (!count) {
        // More sections than the field holds: the count is the first entry's size.
        Shdr first;
        if (!readAt(fd, &first, sizeof first, eh.e_shoff)) return kCut;
        count = first.sh_size;
    }
    if (count > (size - eh.e_shoff) / sizeof(Shdr)) return kCut;
    return eachEntry<Shdr>(fd, eh.e_shoff, count, [size](const Shdr& sh) {
        if (sh.sh_type == SHT_NULL || sh.sh_type == SHT_NOBITS) return static_cast<const char*>(nullptr);
        return inside(sh.sh_offset, sh.sh_size, size) ? nullptr : kCut;
    });
}

}  // namespace qwxwholeelf

// Null when path (links followed) is a plain file holding a whole ELF object of
// this machine's byte order; otherwise why not, for the log (the open's errno
// text for a name that cannot be opened, such as a missing one).
inline const char* qwxWholeElfProblem(const char* path) {
    // Non-blocking, so that a FIFO's open returns and fstat can refuse it.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return strerror(errno);
    const char* problem = nullptr;
    struct stat st;
    unsigned char ident[EI_NIDENT];
    const unsigned char order = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        problem = "not a plain file";
    else if (!qwxwholeelf::readAt(fd, ident, sizeof ident, 0) || memcmp(ident, ELFMAG, SELFMAG) != 0 ||
             ident[EI_DATA] != order)
        problem = qwxwholeelf::kNotElf;
    else if (ident[EI_CLASS] == ELFCLASS64)
        problem = qwxwholeelf::tablesProblem<Elf64_Ehdr, Elf64_Phdr, Elf64_Shdr>(fd, uint64_t(st.st_size));
    else if (ident[EI_CLASS] == ELFCLASS32)
        problem = qwxwholeelf::tablesProblem<Elf32_Ehdr, Elf32_Phdr, Elf32_Shdr>(fd, uint64_t(st.st_size));
    else
        problem = qwxwholeelf::kNotElf;
    close(fd);
    return problem;
}
