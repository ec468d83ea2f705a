// Where to cut a shared object so that dlopen faults on the copy: halfway
// through the bytes its loaded segments take from the file. A cut further on
// (into the debug information) leaves what dlopen maps whole.
#pragma once

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace vlxtest {

inline size_t cutInsideLoadedSegments(const std::vector<unsigned char>& object) {
    Elf64_Ehdr eh;
    if (object.size() < sizeof eh) return 0;
    std::memcpy(&eh, object.data(), sizeof eh);
    size_t loaded = 0;
    for (size_t i = 0; i < eh.e_phnum && eh.e_phoff + (i + 1) * sizeof(Elf64_Phdr) <= object.size(); ++i) {
        Elf64_Phdr ph;
        std::memcpy(&ph, object.data() + eh.e_phoff + i * sizeof ph, sizeof ph);
        if (ph.p_type == PT_LOAD) loaded = std::max<size_t>(loaded, ph.p_offset + ph.p_filesz);
    }
    return std::min(loaded, object.size()) / 2;
}

}  // namespace vlxtest
