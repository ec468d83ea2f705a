#include "circuits/qwxcPowerSupply.h"

#include <algorithm>
#include <cmath>

#include "filters/qwxcSectionRest.h"
#include "qwxMessage/qwxLog.h"
#include "qwxStorage/qwxMath.h"

namespace {

struct SupplyTemplate {
    float drain;
    float charge;
};

// "Ideal power supply", "Tube sagging", "Tube stiff", "Diode sagging", "Diode stiff", "Transparent".
const SupplyTemplate kTemplates[6] = {{0.0f, 1.0f},      {0.025f, 0.0002f}, {0.01f, 0.0002f},
                                      {0.04f, 0.0008f},  {0.02f, 0.0008f},  {0.001f, 0.0008f}};

}  // namespace

template <typename T, int k>
qwxcPowerSupply<T, k>::qwxcPowerSupply() : drainFactor(0), chargeRate(1) {
    for (auto& tap : tapLevel) tap[0] = tap[1] = 1;
    for (auto& tap : tapDeficit) tap[0] = tap[1] = 0;
}

template <typename T, int k>
void qwxcPowerSupply<T, k>::loadTemplate(int type, RECTIFIER_SET& r) {
    r.reservedFlag = false;
    r.capacitor = 15.0f;
    r.enabled = true;
    r.influence = 0.1f;
    r.type = type;
    if (type >= 0 && type <= 5) {
        r.drainAmount = kTemplates[type].drain;
        r.chargeSpeed = kTemplates[type].charge;
    }
}

template <typename T, int k>
void qwxcPowerSupply<T, k>::setup(T sampleRate, RECTIFIER_SET* source) {
    TKL_SCOPE("qwxcPowerSupply::setup");
    if (source != &record) std::memcpy(static_cast<void*>(&record), source, sizeof record);

    float C = record.capacitor;
    if (C < 1.0f) {
        source->capacitor = 15.0f;
        record.capacitor = 15.0f;
        C = 15.0f;
    }

    auto rates = [this, sampleRate]() {
        if (record.type == 0) {
            chargeRate = 1;
            drainFactor = 0;
            return;
        }
        chargeRate = float(T(float(record.chargeSpeed)) * (T(44100) / sampleRate));
        drainFactor = float(T(chargeRate) * T(float(record.drainAmount)));
    };
    rates();
    // Huge drain or charge figures overflow the per-sample factors; judged in single
    // precision, so that both engines accept the same records.
    if (!std::isfinite(float(chargeRate)) || !std::isfinite(float(drainFactor))) {
        const int32_t type = record.type;
        TKLLOG(TKL_LOG_ERROR, "Power supply record (type %d, drain %g, charge %g) is not usable; template used",
               int(type), double(record.drainAmount.raw()), double(record.chargeSpeed.raw()));
        loadTemplate(type, record);
        if (type < 0 || type > 5) {
            record.drainAmount = kTemplates[0].drain;
            record.chargeSpeed = kTemplates[0].charge;
        }
        rates();
    }

    currentSmoother.setupLP(sampleRate, T(15), T(0.5f));
    currentFilter.setupLP(sampleRate, T(50), T(0.5f));
    const double fT = qwxRcCorner(2.0 * QWX_PI_15, 10000.0, std::max(1e-12, double(C) * 1e-6));
    for (auto& f : tapFilters) f.setupLP(sampleRate, T(fT), T(0.7f));

    // The supply starts charged and at rest, as silence would have left it: a store
    // filled from empty would lower every stage's supply for the first second.
    for (auto& tap : tapLevel) tap[0] = tap[1] = 1;
    for (auto& tap : tapDeficit) tap[0] = tap[1] = 0;
    for (auto* f : {&currentSmoother, &currentFilter, &tapFilters[0], &tapFilters[1], &tapFilters[2]})
        for (int c = 0; c < 2; ++c) f->x1[c] = f->x2[c] = f->y1[c] = f->y2[c] = 0;
}

template <typename T, int k>
void qwxcPowerSupply<T, k>::settleAtDrain(T current, bool fromBalance) {
    const T c = qwxFlush(std::fabs(current));
    for (int ch = 0; ch < 2; ++ch) {
        const bool fromState = !fromBalance;
        const T s = qwxSectionRest::second(currentFilter, qwxSectionRest::first(currentSmoother, c, ch, fromState), ch,
                                           fromState);
        // The balance of d + D (1 - d) s, then less its share C, in closed form; then
        // the per-sample steps themselves, whose rounding then holds it.
        const double a = double(drainFactor) * double(s), keep = 1.0 - double(chargeRate);
        const double balance = keep * a / (1.0 - keep * (1.0 - a));
        T& d = tapDeficit[0][ch];
        if (fromBalance) d = clampLevel(std::isfinite(balance) ? T(balance) : T(1));
        for (int i = 0; i < qwxSectionRest::kRefineSteps; ++i) {
            const T before = d;
            d = clampLevel(d + T(drainFactor) * (T(1) - d) * s);
            d = clampLevel(d - d * T(chargeRate));
            if (d == before) break;
        }
        tapLevel[0][ch] = T(1) - d;
        for (int tap = 1; tap < 4; ++tap) {
            tapDeficit[tap][ch] = qwxSectionRest::first(tapFilters[tap - 1], tapDeficit[tap - 1][ch], ch, fromState);
            tapLevel[tap][ch] = T(1) - tapDeficit[tap][ch];
        }
    }
}

template <typename T, int k>
float qwxcPowerSupply<T, k>::getStatus() {
    return float(tapLevel[0][0]);
}

template <typename T, int k>
float qwxcPowerSupply<T, k>::getDipVoltage() {
    if (record.type == 0) return 1.0f;
    if (!record.enabled) return 0.75f;
    return 1.0f - 0.5f * influenceAmount();
}

template <typename T, int k>
float qwxcPowerSupply<T, k>::getEffectivness() {
    if (record.type == 0) return 0.0f;
    if (!record.enabled) return 0.25f;
    return influenceAmount();
}

// 0..1: a stored amount beyond it would scale the transformer's drive past any bound.
template <typename T, int k>
float qwxcPowerSupply<T, k>::influenceAmount() const {
    const float v = record.influence;
    return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}

template class qwxcPowerSupply<float, 0>;
template class qwxcPowerSupply<double, 1>;
