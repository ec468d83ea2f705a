// Hostile records for the delays, reverbs, stereo, filter and pitch effects: every field of the
// record at once non-finite, denormal or out of range (types and switches get the
// same bits), or the times, lengths and feedbacks huge either way. Each prepares,
// runs finite, keeps its lines at their fixed sizes, and then takes the same values
// from its knobs without allocating.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <limits>

#include "Vorlance/effect/delay.h"
#include "Vorlance/effect/fx_02.h"
#include "Vorlance/effect/reverb_2.h"
#include "tests/Vorlance/effect/DelayTestSupport.h"
#include "tests/support/AllocGuard.h"

using namespace dlytest;

namespace {

// The times, lengths and feedback amounts of each record, and the ids that set them:
// these take any magnitude. (Gains and levels of 1e30 give a loud output, not a
// runaway one, and are left out.)
struct Module {
    const char* id;
    std::vector<int> timeOffsets;
    std::vector<int> timeIds;
};

const Module kModules[] = {
    {"delay", {20, 24, 388}, {142, 190, 144}},
    {"delay2", {20, 24, 388}, {142, 190, 144}},
    {"reverb_2", {0, 8, 120, 124}, {24, 140, 144, 168}},
    {"fx_02", {0, 8, 120, 128}, {24, 140, 70, 142}},
    {"fx_volume", {80, 84, 88}, {127, 128, 24}},
    {"stereo_delay", {8, 12}, {140, 232}},
    {"wah", {0, 4, 8, 12, 20, 24, 28, 32, 36}, {11, 13, 15, 17, 242, 186}},
    {"fx_03", {0, 4, 8, 12, 16, 20, 32}, {29, 30, 31, 142, 144, 145}},
    {"fx_auto_swell", {0, 4, 8}, {160, 112, 159}},
    {"fx_octapus", {8, 12}, {11, 13}},
};

// Written into every word of the record, types and switches included.
const float kEveryField[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), 1e-40f, -50.0f};
// Written into the times only.
const float kTimes[] = {1e30f, -1e30f, 2.0e9f, -2.0e9f};

template <typename T, int k>
void hostileRecords(const Module& mod) {
    const char* id = mod.id;
    vlxmod::Owner<T, k> owner(48000);
    auto m = vlxmod::create(owner, id);
    ASSERT_TRUE(m);
    const int size = m->OnGetPresetSize();
    const std::vector<double> in = vlxmod::guitar(owner.rate(), 0.25);
    std::vector<std::pair<float, bool>> cases;  // value, every field
    for (float v : kEveryField) cases.push_back({v, true});
    for (float v : kTimes) cases.push_back({v, false});
    for (auto [v, everywhere] : cases) {
        std::vector<char> bytes(static_cast<size_t>(size));
        std::unique_ptr<char[]> fresh(m->OnGetPreset());
        std::memcpy(bytes.data(), fresh.get(), bytes.size());
        if (everywhere) {
            for (int at = 0; at + 4 <= size; at += 4) std::memcpy(&bytes[size_t(at)], &v, 4);
        } else {
            for (int at : mod.timeOffsets) std::memcpy(&bytes[size_t(at)], &v, 4);
        }
        m->unprepare();
        ASSERT_EQ(m->OnSetPreset(bytes.data(), size), 1);
        m->prepare();
        for (int channels = 1; channels <= 2; ++channels) {
            const auto out = renderStereo(*m, in, channels);
            EXPECT_TRUE(vlxmod::allFinite(out[0]) && vlxmod::allFinite(out[1])) << id << " with " << v;
        }
        // The lines keep the sizes the preparation gives them, whatever the record holds.
        if (auto* r = dynamic_cast<reverb_2<T, k>*>(m.get())) {
            EXPECT_EQ(r->predelayLines[0].line.length, int(owner.rate() / 10)) << v;
        }
        if (auto* f = dynamic_cast<fx_02<T, k>*>(m.get())) {
            EXPECT_EQ(f->echoLines[1].line.length, int(owner.rate() * 2)) << v;
            EXPECT_LE(f->echoLines[1].delay, f->echoLines[1].line.length) << v;
        }
        if (auto* d = dynamic_cast<delay<T, k>*>(m.get())) {
            EXPECT_EQ(d->delayLines[7].length, int(owner.rate())) << v;
        }

        // Knobs turned to the same values while running: no allocation, still finite.
        vlxtest::AllocGuard guard;
        for (int id2 = 0; id2 < 512; ++id2) {
            float f;
            const bool time = std::find(mod.timeIds.begin(), mod.timeIds.end(), id2) != mod.timeIds.end();
            if (id2 != VLX_PARAM_ONOFF && id2 != VLX_PARAM_TAP_TEMPO && (everywhere || time) && m->paramFromCore(id2, f))
                m->paramToCore(id2, v);
        }
        EXPECT_EQ(guard.allocations(), 0) << id << " with " << v;
        const auto out = renderStereo(*m, in, 2);
        EXPECT_TRUE(vlxmod::allFinite(out[0]) && vlxmod::allFinite(out[1])) << id << " knobs at " << v;
    }
}

// A wah type and mode out of range (a type 99 is flat, a mode 99 passes the block) and
// a NaN colouring amount, whose made-safe value reaches the filter.
TEST(DelayHostile, OutOfRangeChoicesAndNanColouring) {
    vlxmod::Owner<float, 0> owner(48000);
    const std::vector<double> in = vlxmod::guitar(48000, 0.2);
    auto w = vlxmod::create(owner, "wah");
    w->prepare();
    for (int type : {99, -1, 2147483647}) {
        w->paramToCore(VLX_PARAM_WAH_TYPE, type);
        w->paramToCore(VLX_PARAM_TUBE_CHARACTER, type);
        EXPECT_TRUE(vlxmod::allFinite(vlxmod::render(*w, in))) << type;
        w->paramToCore(VLX_PARAM_TUBE_CHARACTER, 3);
        w->paramToCore(VLX_PARAM_WAH_AMOUNT, 1e30f);
        EXPECT_TRUE(vlxmod::allFinite(vlxmod::render(*w, in))) << type;
    }
    for (const char* id : {"fx_03", "fx_volume"}) {
        auto m = vlxmod::create(owner, id);
        m->prepare();
        m->paramToCore(VLX_PARAM_FILTER_AMOUNT, std::numeric_limits<float>::quiet_NaN());
        EXPECT_TRUE(vlxmod::allFinite(renderStereo(*m, in)[0])) << id;
        float v = 0;
        m->paramFromCore(VLX_PARAM_FILTER_AMOUNT, v);
        EXPECT_EQ(v, 0.5f) << id;
    }
}

TEST(DelayHostile, RecordsAndKnobs) {
    for (const Module& m : kModules) {
        hostileRecords<float, 0>(m);
        hostileRecords<double, 1>(m);
    }
}

}  // namespace
