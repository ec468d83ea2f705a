// Power supply: templates, charging from empty, sag under a steady current against
// its balance point, the taps, the interface figures and unusable records.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "CircuitTestUtil.h"
#include "circuits/qwxcPowerSupply.h"

using namespace circuittest;

namespace {

constexpr double kFs = 44100.0;

RECTIFIER_SET templ(int type) {
    RECTIFIER_SET r;
    qwxcPowerSupply<float, 0>::loadTemplate(type, r);
    return r;
}

template <typename P>
class SupplyTest : public ::testing::Test {};
TYPED_TEST_SUITE(SupplyTest, BothPrecisions);

}  // namespace

TEST(PowerSupply, Templates) {
    struct Row {
        int type;
        float drain, charge;
    };
    const Row rows[] = {{0, 0.0f, 1.0f},     {1, 0.025f, 0.0002f}, {2, 0.01f, 0.0002f},
                        {3, 0.04f, 0.0008f}, {4, 0.02f, 0.0008f},  {5, 0.001f, 0.0008f}};
    for (const Row& row : rows) {
        RECTIFIER_SET r;
        r.reservedFlag = true;
        r.reserved[0] = 9;
        qwxcPowerSupply<float, 0>::loadTemplate(row.type, r);
        EXPECT_EQ(int32_t(r.type), row.type);
        EXPECT_EQ(r.reservedFlag.stored(), 0);
        EXPECT_EQ(float(r.drainAmount), row.drain);
        EXPECT_EQ(float(r.chargeSpeed), row.charge);
        EXPECT_EQ(float(r.capacitor), 15.0f);
        EXPECT_EQ(r.enabled.stored(), 2006);
        EXPECT_EQ(float(r.influence), 0.1f);
        EXPECT_EQ(int32_t(r.reserved[0]), 9);
    }
    RECTIFIER_SET r;
    r.drainAmount = 0.7f;
    r.chargeSpeed = 0.3f;
    qwxcPowerSupply<float, 0>::loadTemplate(9, r);
    EXPECT_EQ(int32_t(r.type), 9);
    EXPECT_EQ(float(r.drainAmount), 0.7f);
    EXPECT_EQ(float(r.chargeSpeed), 0.3f);
    EXPECT_EQ(float(r.capacitor), 15.0f);
}

// Set up, the supply stands charged at rest: silence leaves every tap at 1. From
// empty, L(n) = 1 - (1 - r)^n with r = chargeSpeed x 44100 / fs.
TYPED_TEST(SupplyTest, StartsChargedAndRechargesFromEmpty) {
    using T = typename TypeParam::Sample;
    for (double fs : {44100.0, 88200.0}) {
        qwxcPowerSupply<T, TypeParam::k> ps;
        RECTIFIER_SET r = templ(1);
        ps.setup(T(fs), &r);
        for (int n = 0; n < int(fs); ++n) {
            for (int tap = 0; tap < 4; ++tap) ASSERT_NEAR(double(ps.getTap(tap, 0)), 1.0, 1e-6) << tap << " at " << n;
            ps.drain(0, 0);
            ps.recharge(0);
        }
        const double rate = 0.0002 * 44100.0 / fs;
        EXPECT_NEAR(double(ps.chargeRate), rate, 1e-10);
        EXPECT_NEAR(double(ps.drainFactor), rate * 0.025, 1e-12);
        ps.empty();
        ps.recharge(0);
        EXPECT_NEAR(double(ps.getTap(0, 0)), rate, 1e-7);
        for (int n = 1; n < 5000; ++n) ps.recharge(0);
        EXPECT_NEAR(double(ps.getTap(0, 0)), 1.0 - std::pow(1.0 - rate, 5000.0), 2e-5);
        EXPECT_EQ(ps.getTap(0, 1), T(0));  // channels are separate
        ps.setup(T(fs), &r);
        EXPECT_EQ(ps.getTap(0, 0), T(1)) << "a new set-up charges it again";
    }
}

// Per sample: recharge, then drain with a steady current c. The store settles where
// L = (L + (1 - L) r)(1 - d c), d = r x drainAmount.
TYPED_TEST(SupplyTest, SagSettlesAtTheBalancePoint) {
    using T = typename TypeParam::Sample;
    for (int type : {1, 3}) {
        for (double c : {0.5, -0.5, 4.0}) {
            qwxcPowerSupply<T, TypeParam::k> ps;
            RECTIFIER_SET r = templ(type);
            ps.setup(T(kFs), &r);
            for (int n = 0; n < 20 * 44100; ++n) {
                ps.recharge(0);
                ps.drain(T(c), 0);
            }
            const double rate = double(ps.chargeRate), d = double(ps.drainFactor) * std::fabs(c);
            const double want = (1 - d) * rate / (1 - (1 - d) * (1 - rate));
            EXPECT_NEAR(double(ps.getStatus()), want, (std::is_same<T, float>::value ? 1e-3 : 1e-6)) << "type " << type << " current " << c;
            EXPECT_LT(want, 1.0);
        }
    }
}

// Type 0 fills at once whatever is drawn; tap n follows tap n - 1 through a low pass
// at 1 / (2 pi 10k C) (1.06 Hz for 15 uF): 1 - 1/e after about fs / (2 pi fT) samples.
TYPED_TEST(SupplyTest, IdealSupplyAndTaps) {
    using T = typename TypeParam::Sample;
    qwxcPowerSupply<T, TypeParam::k> ps;
    RECTIFIER_SET r = templ(0);
    ps.setup(T(kFs), &r);
    ps.empty();
    EXPECT_EQ(ps.getDipVoltage(), 1.0f);
    EXPECT_EQ(ps.getEffectivness(), 0.0f);
    const double fT = 1.0 / (2 * kPi * 10000 * 15e-6);
    const int tau = int(kFs / (6.283 * fT));
    double t1 = 0, t2 = 0, t3 = 0;
    for (int n = 0; n < tau; ++n) {
        ps.recharge(0);
        ps.drain(T(5), 0);
        ASSERT_EQ(ps.getTap(0, 0), T(1));
        t1 = double(ps.getTap(1, 0));
        t2 = double(ps.getTap(2, 0));
        t3 = double(ps.getTap(3, 0));
    }
    EXPECT_NEAR(t1, 1 - std::exp(-1.0), 0.01);
    EXPECT_GT(t1, t2);
    EXPECT_GT(t2, t3);
    EXPECT_GT(t3, 0.0);
    EXPECT_EQ(ps.getTap(4, 0), T(0));
    EXPECT_EQ(ps.getTap(-1, 0), T(0));
}

TEST(PowerSupply, InterfaceFigures) {
    qwxcPowerSupply<float, 0> ps;
    Vw_qwxcPowerSupply* view = &ps;
    RECTIFIER_SET r = templ(2);
    r.influence = 0.6f;
    ps.setup(48000.0f, &r);
    EXPECT_FLOAT_EQ(view->getDipVoltage(), 0.7f);
    EXPECT_FLOAT_EQ(view->getEffectivness(), 0.6f);
    for (int n = 0; n < 100; ++n) ps.recharge(0);
    EXPECT_EQ(view->getStatus(), ps.getTap(0, 0));
    r.enabled = false;
    ps.setup(48000.0f, &r);
    EXPECT_EQ(view->getDipVoltage(), 0.75f);
    EXPECT_EQ(view->getEffectivness(), 0.25f);
}

// A capacitor below 1 uF (also a NaN, which reads 0.5) is repaired in the caller's
// record; drain and charge figures that overflow fall back to the template.
TYPED_TEST(SupplyTest, RecordRepairs) {
    using T = typename TypeParam::Sample;
    for (float c : {0.0f, 0.9f, -3.0f, std::nanf("")}) {
        qwxcPowerSupply<T, TypeParam::k> ps;
        RECTIFIER_SET r = templ(1);
        r.capacitor = c;
        ps.setup(T(kFs), &r);
        EXPECT_EQ(float(r.capacitor), 15.0f);
        EXPECT_EQ(float(ps.record.capacitor), 15.0f);
    }
    struct Case {
        int type;
        float drain, charge;
        float wantDrain, wantCharge;
    };
    for (const Case& c : {Case{3, 1e38f, 1e30f, 0.04f, 0.0008f}, Case{2, 1e30f, 1e30f, 0.01f, 0.0002f},
                          Case{8, 1e38f, 1e38f, 0.0f, 1.0f}}) {
        qwxcPowerSupply<T, TypeParam::k> ps;
        RECTIFIER_SET r = templ(c.type);
        r.drainAmount = c.drain;
        r.chargeSpeed = c.charge;
        ps.setup(T(kFs), &r);
        EXPECT_EQ(float(ps.record.drainAmount), c.wantDrain) << c.type;
        EXPECT_EQ(float(ps.record.chargeSpeed), c.wantCharge) << c.type;
        for (int n = 0; n < 2000; ++n) {
            ps.recharge(n & 1);
            ps.drain(T(std::sin(0.01 * n)), n & 1);
            for (int tap = 0; tap < 4; ++tap) {
                const double v = double(ps.getTap(tap, n & 1));
                ASSERT_TRUE(v >= 0.0 && v <= 1.0) << v;
            }
        }
    }
}

TYPED_TEST(SupplyTest, PerSampleAllocatesNothing) {
    using T = typename TypeParam::Sample;
    qwxcPowerSupply<T, TypeParam::k> ps;
    RECTIFIER_SET r = templ(3);
    ps.setup(T(kFs), &r);
    NoAllocations guard;
    for (int n = 0; n < 1000; ++n) {
        ps.recharge(n & 1);
        ps.drain(T(0.3), n & 1);
        ps.getTap(1, n & 1);
    }
    EXPECT_EQ(guard.allocations(), 0);
}

// The charge and drain rates are single-precision figures in both engines; the store
// itself follows the sample type, so the first step from empty is the rate exactly.
TEST(PowerSupply, RatesAreSinglePrecisionInBothEngines) {
    for (double fs : {48000.0, 96000.0}) {
        for (int type : {1, 3, 5}) {
            qwxcPowerSupply<double, 1> ps;
            RECTIFIER_SET r = templ(type);
            ps.setup(fs, &r);
            EXPECT_TRUE(isSingle(double(ps.chargeRate))) << type << " at " << fs;
            EXPECT_TRUE(isSingle(double(ps.drainFactor))) << type << " at " << fs;
            ps.empty();
            ps.recharge(0);
            EXPECT_EQ(ps.getTap(0, 0), double(ps.chargeRate)) << type << " at " << fs;
        }
    }
}
