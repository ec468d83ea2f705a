// Reading record byte images field by field, and the two amplifier kinds over
// both engines for typed tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Vorlance/amp/amp_01.h"
#include "Vorlance/amp/amp_03.h"
#include "tests/Vorlance/ModuleHarness.h"

namespace amptest {

inline float f32(const std::vector<unsigned char>& b, int at) {
    uint32_t u = uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

inline int32_t i32(const std::vector<unsigned char>& b, int at) {
    return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24);
}

// One field of a byte image: a float32 or an int32 at a byte offset.
struct Field {
    int offset;
    char kind;  // 'f' or 'i'
    double value;
};

inline void expectFields(const std::vector<unsigned char>& b, const std::vector<Field>& fields) {
    for (const Field& f : fields) {
        if (f.kind == 'f')
            EXPECT_FLOAT_EQ(f32(b, f.offset), float(f.value)) << "float at " << f.offset;
        else
            EXPECT_EQ(i32(b, f.offset), int32_t(f.value)) << "int at " << f.offset;
    }
}

inline void expectZero(const std::vector<unsigned char>& b, int from, int to) {
    for (int i = from; i < to; ++i) EXPECT_EQ(b[size_t(i)], 0) << "byte " << i;
}

// The offsets at which two images differ.
inline std::vector<int> differingWords(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    std::vector<int> at;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        if (std::memcmp(&a[i], &b[i], 4) != 0) at.push_back(int(i));
    return at;
}

template <typename T, int k>
struct Engine {
    using Sample = T;
    static constexpr int quality = k;
};
using Engines = testing::Types<Engine<float, 0>, Engine<double, 1>>;

}  // namespace amptest
