// Two-path polyphase IIR half-band low pass for every 2x rate change: two cascades
// of second-order all-pass sections in z^-2, averaged with a one-sample offset.
#pragma once

#include <memory>
#include <vector>

#include "filters/qwxFlush.h"

// H(z) = (a + z^-2) / (1 + a z^-2), two channels.
template <typename T, int k>
class qwxcAllPassSection {
public:
    explicit qwxcAllPassSection(T a) : coefficient(a) {
        for (int c = 0; c < 2; ++c) x0[c] = x1[c] = x2[c] = y0[c] = y1[c] = y2[c] = 0;
    }

    inline T process(T x, int c) {
        const T out = qwxFlush<T>(coefficient * (x - y1[c]) + x1[c]);
        x2[c] = x1[c];
        x1[c] = x0[c];
        x0[c] = x;
        y2[c] = y1[c];
        y1[c] = y0[c];
        y0[c] = out;
        return out;
    }

    T coefficient;
    T x0[2], x1[2], x2[2];
    T y0[2], y1[2], y2[2];
};

template <typename T, int k>
class qwxcAllPassCascade {
public:
    qwxcAllPassCascade(const T* coefficients, int count) {
        if (count < 0) count = 0;
        sections.reserve(size_t(count));
        for (int i = 0; i < count; ++i) sections.emplace_back(coefficients[i]);
        sectionCount = count;
    }

    inline T process(T x, int c) {
        qwxcAllPassSection<T, k>* s = sections.data();
        for (int i = 0; i < sectionCount; ++i) x = s[i].process(x, c);
        return x;
    }

    std::vector<qwxcAllPassSection<T, k>> sections;
    int sectionCount = 0;
};

template <typename T, int k>
class qwxcHalfBandFilter {
public:
    qwxcHalfBandFilter() { lastB[0] = lastB[1] = 0; }

    // Builds both branches from the coefficient table; allocates, so never on the audio path.
    void reset(int order, bool steep);

    inline T process(T x, int c) {
        const T a = branchA->process(x, c);
        const T y = T(0.5) * (a + lastB[c]);
        lastB[c] = branchB->process(x, c);
        return y;
    }

    std::unique_ptr<qwxcAllPassCascade<T, k>> branchA;
    std::unique_ptr<qwxcAllPassCascade<T, k>> branchB;
    T lastB[2];
};
