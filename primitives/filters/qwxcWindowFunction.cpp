/*
 * Builds a table of n window coefficients once in the constructor and multiplies a block of
 * samples by it in place in apply. Each coefficient starts at the given scale and is then shaped
 * by the type; reciprocals and an amplitude correction are derived from the finished table.
 * Detrend needs no table, so apply handles it separately.
 */
#include "filters/qwxcWindowFunction.h"

#include <cmath>

#include "qwxStorage/qwxMath.h"

template <typename T, int k>
qwxcWindowFunction<T, k>::qwxcWindowFunction(int n, int type_, float scale) {
    if (n < 0) n = 0;
    coefficients.enlarge(n);
    reciprocals.enlarge(n);
    // If either buffer stayed smaller than asked, the window becomes empty: size ends at 0 and
    // apply returns at once.
    if (coefficients.capacity() < n || reciprocals.capacity() < n) n = 0;
    float* c = coefficients.data();
    correction = 1.0f;
    for (int i = 0; i < n; ++i) c[i] = scale;

    switch (type_) {
        case Hamming:
        case Hann: {
            const double a = type_ == Hamming ? 0.54 : 0.5;
            const double b = type_ == Hamming ? 0.46 : 0.5;
            const float base = float(a);
            // Dividing by n - 1 makes both ends alike: Hann with n = 5 gives 0, 0.5, 1, 0.5, 0.
            const double span = double(float(n - 1));
            for (int i = 0; i < n; ++i) {
                const double angle = QWX_TWO_PI * i / span;
                c[i] *= base - float(b * std::cos(angle));
            }
            break;
        }
        case 2:
        case 3:
            // No shape of their own: left as a rectangle.
            break;
        case SkewedBell: {
            const float fall = float(-std::log(double(0.01f)) / double(float(n * n)));
            for (int i = 0; i < n; ++i) {
                const float e = std::exp(-float(i * i) * fall);
                // Filled from the end, so the last sample gets 0. The factor peaks close to 1 at i
                // of about 0.33 n, counted back from the end.
                c[n - 1 - i] *= float(double(e) * 5.0 * i / n);
            }
            break;
        }
        case Detrend:
            break;
        case Triangle: {
            float d = 0.0f;
            // With n = 4 the step is 0.5 and the factors are 0, 0.5, 1, 0.5.
            const float step = 1.0f / (float(n) * 0.5f);
            for (int i = 0; i < n; ++i) {
                c[i] *= d;
                if (i < n / 2)
                    d += step;
                else
                    d -= step;
            }
            break;
        }
        default:
            break;
    }

    float* r = reciprocals.data();
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
        // A zero coefficient gets the reciprocal 1, which avoids an infinite factor.
        r[i] = c[i] == 0.0f ? 1.0f : 1.0f / c[i];
        sum += c[i];
    }
    size = n;
    type = type_;
    // Unshaped types give 1; the five-point Hann above sums to 2 at scale 1 and gives 2.5.
    correction = float(n) * scale / sum;
}

template <typename T, int k>
void qwxcWindowFunction<T, k>::apply(float* data) {
    const int n = size;
    if (n <= 0 || !data) return;
    if (type == Detrend) {
        // Divided by n, not n - 1: the last sample keeps (data[n-1] - data[0]) / n.
        const float slope = (data[n - 1] - data[0]) / float(n);
        // The slope is taken before the loop overwrites the ends: 1, 2, 3, 4 becomes 0, 0.25, 0.5,
        // 0.75.
        float offset = -data[0];
        for (int i = 0; i < n; ++i) {
            data[i] += offset;
            offset -= slope;
        }
        return;
    }
    const float* c = coefficients.data();
    for (int i = 0; i < n; ++i) data[i] *= c[i];
}

template class qwxcWindowFunction<float, 0>;
