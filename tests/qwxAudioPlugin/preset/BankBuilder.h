// Hand-built bank and exported-program images, byte by byte, independent of the
// manager's own records.
#pragma once

#include <string>
#include <vector>

#include "PresetTestSupport.h"

namespace presettest {

// A 512-byte UTF-32BE name field.
inline void putName(std::vector<unsigned char>& v, const std::u32string& name) {
    // The loop runs 128 times whatever the name's length, so the field is always 512 bytes. Unit
    // 127 is zero even for a longer name, which is cut to 127 characters and stays terminated.
    for (size_t i = 0; i < 128; ++i) {
        const uint32_t u = i < name.size() && i < 127 ? uint32_t(name[i]) : 0;
        v.push_back((unsigned char)(u >> 24));
        v.push_back((unsigned char)(u >> 16));
        v.push_back((unsigned char)(u >> 8));
        v.push_back((unsigned char)u);
    }
}

struct Bank {
    int version = 2;
    int id = 0;
    std::u32string name = U"Bank";
    unsigned char reservedFill = 0;
    struct Program {
        int id;
        std::u32string name;
        std::vector<unsigned char> data;
        int sizeField;  // as stored; normally data.size()
    };
    std::vector<Program> programs;

    Bank& add(int pid, const std::u32string& pname, const std::vector<unsigned char>& data) {
        programs.push_back({pid, pname, data, int(data.size())});
        return *this;
    }
    std::vector<unsigned char> bytes() const {
        std::vector<unsigned char> v;
        putLe32(v, version);
        putLe32(v, id);
        putName(v, name);
        // Two 4-byte words, the 512-byte name and this fill put the first program record at offset
        // 1032, where recordIds() starts.
        v.insert(v.end(), 512, reservedFill);
        for (const Program& p : programs) {
            putLe32(v, p.id);
            putName(v, p.name);
            // The stored size comes from sizeField, not from the data, so a test can change it
            // after add() and claim another length than the bytes that follow.
            putLe32(v, p.sizeField);
            v.insert(v.end(), p.data.begin(), p.data.end());
        }
        return v;
    }
};

inline std::vector<unsigned char> chunkBytes(int n, unsigned char seed) {
    std::vector<unsigned char> v(static_cast<size_t>(n));
    // The cast wraps at 256, so seed 250 gives 250, 1, 8.
    for (int i = 0; i < n; ++i) v[size_t(i)] = (unsigned char)(seed + i * 7);
    return v;
}

// Program ids of a bank image in file order, walking the records.
inline std::vector<int> recordIds(const std::vector<unsigned char>& file) {
    std::vector<int> ids;
    size_t at = 1032;
    while (at + 520 <= file.size()) {
        ids.push_back(le32(&file[at]));
        // The data size sits 516 bytes into a record, behind the id and the name; a record with 4
        // data bytes moves the walk on by 524.
        at += 520 + size_t(le32(&file[at + 516]));
    }
    return ids;
}

}  // namespace presettest
