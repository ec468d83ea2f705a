// Block forms against their sample-at-a-time forms: long signals with loud, quiet
// and tiny stretches (so that rounding and flushing both show), and a comparison
// bit for bit; a float's bits and back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace vlxtest {

inline uint32_t bitsOf(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

inline float floatOf(uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

template <typename T>
std::vector<T> loudQuietTiny(size_t n, unsigned seed, double loud, double tiny) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<T> x(n);
    for (size_t i = 0; i < n; ++i) {
        const double scale = (i / 700) % 3 == 0 ? loud : ((i / 700) % 3 == 1 ? 1e-3 : tiny);
        x[i] = T(u(rng) * scale);
    }
    return x;
}

template <typename T>
void expectSameBits(const T* a, const T* b, size_t n, const char* what) {
    for (size_t i = 0; i < n; ++i)
        ASSERT_EQ(std::memcmp(&a[i], &b[i], sizeof(T)), 0) << what << " at " << i << ": " << a[i] << " vs " << b[i];
}

template <typename T>
void expectSameBits(const std::vector<T>& a, const std::vector<T>& b, const char* what) {
    ASSERT_EQ(a.size(), b.size());
    expectSameBits(a.data(), b.data(), a.size(), what);
}

}  // namespace vlxtest
