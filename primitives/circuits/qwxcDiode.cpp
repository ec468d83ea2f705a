#include "circuits/qwxcDiode.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "qwxMessage/qwxLog.h"

namespace {

struct DiodeTemplate {
    float knee;
    float hardness;
};

const DiodeTemplate kTemplates[11] = {{0.48f, 25.0f}, {0.07f, 25.0f}, {2.8f, 10.0f}, {0.1f, 2.5f},
                                      {0.8f, 0.1f},   {0.4f, 0.02f},  {0.8f, 0.4f},  {1.6f, 25.0f},
                                      {0.5f, 2.5f},   {0.5f, 10.0f},  {1.6f, 25.0f}};

}  // namespace

template <typename T, int k>
qwxcDiode<T, k>::qwxcDiode() : hardnessValue(0), inverseHardness(1), kneeValue(0) {}

template <typename T, int k>
void qwxcDiode<T, k>::loadTemplate(int type, DIODE_SET& r) {
    r.normalize = false;
    r.type = type;
    if (type >= 1 && type <= 11) {
        r.knee = kTemplates[type - 1].knee;
        r.hardness = kTemplates[type - 1].hardness;
    }
}

template <typename T, int k>
T qwxcDiode<T, k>::transferFunction(T x) {
    if (x <= T(kneeValue)) return x;
    return T(double(kneeValue) +
             double(inverseHardness) * std::log(1.0 + double(x - T(kneeValue)) * double(hardnessValue)));
}

template <typename T, int k>
void qwxcDiode<T, k>::takeValues() {
    hardnessValue = record.hardness;
    inverseHardness = hardnessValue == 0.0f ? 1.0f : 1.0f / hardnessValue;
    // The knee is a level of |x| on the table's 0..30: above 30 the table is the
    // identity either way, and a huge negative one would shift the whole curve
    // there, finite in the table and infinite once amplified.
    const float knee = record.knee;
    kneeValue = knee > -30.0f ? (knee < 30.0f ? knee : 30.0f) : -30.0f;
}

template <typename T, int k>
bool qwxcDiode<T, k>::buildTable(bool smooth) {
    const int N = TABLE_SIZE;
    table.setupLut(T(0), T(30), this, false, 0);
    T* p = table.rowPointers[0];
    if (!p) return true;  // no memory: logged by the table, nothing to check
    for (int i = 0; i < N; ++i)
        if (!std::isfinite(p[i])) return false;

    if (record.normalize) {
        // A curve ending at 0 has no scale that reaches 10; it stays as it is.
        const T factor = T(10) / p[N - 1];
        if (std::isfinite(factor) && factor != T(1)) {
            for (int i = 0; i < N; ++i) p[i] *= factor;
        }
    }

    if (smooth) {
        const std::vector<T> src(p, p + N);
        for (int i = 0; i <= N - 2; ++i) {
            const int w = std::min(i, 10);
            const int hi = std::min(i + w, N - 1);
            double sum = 0;
            for (int j = i - w; j <= hi; ++j) sum += double(src[size_t(j)]);
            p[i] = T(sum / double(hi - (i - w) + 1));
        }
        const T stepUp = p[N - 11] - p[N - 12];
        for (int i = N - 10; i < N; ++i) p[i] = p[i - 1] + stepUp;
    }
    table.scaleLUT(0, T(1));  // refreshes the end slopes
    return true;
}

template <typename T, int k>
void qwxcDiode<T, k>::setup(T, DIODE_SET* source, bool smooth) {
    TKL_SCOPE("qwxcDiode::setup");
    if (source != &record) std::memcpy(static_cast<void*>(&record), source, sizeof record);
    takeValues();
    if (!buildTable(smooth)) {
        // A negative hardness takes the logarithm below zero somewhere in the range.
        const int32_t type = record.type;
        TKLLOG(TKL_LOG_ERROR, "Diode record (type %d, knee %g, hardness %g) gives no finite curve; template used",
               int(type), double(record.knee.raw()), double(record.hardness.raw()));
        loadTemplate(type, record);
        if (type < 1 || type > 11) {
            record.knee = kTemplates[0].knee;
            record.hardness = kTemplates[0].hardness;
        }
        takeValues();
        buildTable(smooth);
    }
}

template class qwxcDiode<float, 0>;
template class qwxcDiode<double, 1>;
