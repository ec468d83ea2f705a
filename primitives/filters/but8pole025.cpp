// Built with -ffp-contract=off (see CMakeLists.txt): a fused multiply-add would
// round differently from the step's separate products and sums.
#include "filters/but8pole025.h"

#include <type_traits>

namespace {

#if defined(__GNUC__)
typedef double Pair __attribute__((vector_size(16)));
#endif

// One channel of the block.
struct MonoLanes {
    using V = double;
    double* data;
    V load(int i) const { return data[i]; }
    void store(int i, V v) const { data[i] = v; }
    static V state(const double (&s)[2][9], int j, int c) { return s[c][j]; }
    static void setState(double (&s)[2][9], int j, int c, V v) { s[c][j] = v; }
};

#if defined(__GNUC__)
// Both channels, channel 0 in lane 0.
struct StereoLanes {
    using V = Pair;
    double* left;
    double* right;
    V load(int i) const {
        V v = {left[i], right[i]};
        return v;
    }
    void store(int i, V v) const {
        left[i] = v[0];
        right[i] = v[1];
    }
    static V state(const double (&s)[2][9], int j, int) {
        V v = {s[0][j], s[1][j]};
        return v;
    }
    static void setState(double (&s)[2][9], int j, int, V v) {
        s[0][j] = v[0];
        s[1][j] = v[1];
    }
};
#endif

// The section's step, sample after sample, with the nine inputs and nine outputs
// in locals; each shift is a renaming of registers.
template <typename L>
void runSection(L lanes, int count, double (&inputs)[2][9], double (&outputs)[2][9], int c) {
    using V = typename L::V;
    const double gain = but8pole025::gain;
    V x0 = L::state(inputs, 0, c), x1 = L::state(inputs, 1, c), x2 = L::state(inputs, 2, c);
    V x3 = L::state(inputs, 3, c), x4 = L::state(inputs, 4, c), x5 = L::state(inputs, 5, c);
    V x6 = L::state(inputs, 6, c), x7 = L::state(inputs, 7, c), x8 = L::state(inputs, 8, c);
    V y0 = L::state(outputs, 0, c), y1 = L::state(outputs, 1, c), y2 = L::state(outputs, 2, c);
    V y3 = L::state(outputs, 3, c), y4 = L::state(outputs, 4, c), y5 = L::state(outputs, 5, c);
    V y6 = L::state(outputs, 6, c), y7 = L::state(outputs, 7, c), y8 = L::state(outputs, 8, c);
    for (int i = 0; i < count; ++i) {
        x0 = x1;
        x1 = x2;
        x2 = x3;
        x3 = x4;
        x4 = x5;
        x5 = x6;
        x6 = x7;
        x7 = x8;
        x8 = lanes.load(i) / gain;
        y0 = y1;
        y1 = y2;
        y2 = y3;
        y3 = y4;
        y4 = y5;
        y5 = y6;
        y6 = y7;
        y7 = y8;
        y8 = (x0 + x8) + 8.0 * (x1 + x7) + 28.0 * (x2 + x6) + 56.0 * (x3 + x5) + 70.0 * x4 +
             (-0.0155076153 * y0) + (0.1863424777 * y1) + (-1.0016965796 * y2) + (3.1560252607 * y3) +
             (-6.4001540603 * y4) + (8.5998150648 * y5) + (-7.5362341101 * y6) + (3.9837842732 * y7);
        lanes.store(i, y8);
    }
    const V xs[9] = {x0, x1, x2, x3, x4, x5, x6, x7, x8};
    const V ys[9] = {y0, y1, y2, y3, y4, y5, y6, y7, y8};
    for (int j = 0; j < 9; ++j) {
        L::setState(inputs, j, c, xs[j]);
        L::setState(outputs, j, c, ys[j]);
    }
}

// Spreads and interpolates one channel in place (from the end, so that no input
// is overwritten before it is read); returns the block's last input.
template <typename T>
void interpolate4(T* data, int count, T& last) {
    const T before = last;
    last = data[count - 1];
    for (int j = count - 1; j >= 0; --j) {
        const T v = data[j];
        const T p = j > 0 ? data[j - 1] : before;
        const T d = (p + v) / 2;
        data[4 * j] = (p + d) / 2;
        data[4 * j + 1] = d;
        data[4 * j + 2] = (v + d) / 2;
        data[4 * j + 3] = v;
    }
}

// The two sections in cascade over n samples; right may be null. Samples of a
// narrower type pass the sections in double, as the step always computes.
template <typename T>
void cascade(T* left, T* right, int n, but8pole025* sections, int c) {
    if constexpr (std::is_same<T, double>::value) {
        for (int s = 0; s < 2; ++s) {
            if (right)
                sections[s].run(left, right, n);
            else
                sections[s].run(left, n, c);
        }
    } else {
        enum { kChunk = 256 };
        double a[kChunk], b[kChunk];
        for (int at = 0; at < n; at += kChunk) {
            const int m = n - at < kChunk ? n - at : int(kChunk);
            for (int i = 0; i < m; ++i) a[i] = double(left[at + i]);
            if (right)
                for (int i = 0; i < m; ++i) b[i] = double(right[at + i]);
            for (int s = 0; s < 2; ++s) {
                if (right)
                    sections[s].run(a, b, m);
                else
                    sections[s].run(a, m, c);
            }
            for (int i = 0; i < m; ++i) left[at + i] = T(a[i]);
            if (right)
                for (int i = 0; i < m; ++i) right[at + i] = T(b[i]);
        }
    }
}

}  // namespace

void but8pole025::run(double* data, int count, int c) {
    runSection(MonoLanes{data}, count, inputs, outputs, c);
}

void but8pole025::run(double* left, double* right, int count) {
#if defined(__GNUC__)
    runSection(StereoLanes{left, right}, count, inputs, outputs, 0);
#else
    run(left, count, 0);
    run(right, count, 1);
#endif
}

template <typename T>
int qwxUpsample4(T* data, int count, T& last, but8pole025* sections, int c) {
    if (count <= 0) return 0;
    interpolate4(data, count, last);
    cascade(data, static_cast<T*>(nullptr), 4 * count, sections, c);
    return 4 * count;
}

template <typename T>
int qwxUpsample4(T* left, T* right, int count, T* last, but8pole025* sections) {
    if (count <= 0) return 0;
    interpolate4(left, count, last[0]);
    interpolate4(right, count, last[1]);
    cascade(left, right, 4 * count, sections, 0);
    return 4 * count;
}

template int qwxUpsample4<float>(float*, int, float&, but8pole025*, int);
template int qwxUpsample4<double>(double*, int, double&, but8pole025*, int);
template int qwxUpsample4<float>(float*, float*, int, float*, but8pole025*);
template int qwxUpsample4<double>(double*, double*, int, double*, but8pole025*);

template class qwxcAllpass<float, 0>;
template class qwxcAllpass<double, 1>;
