// What a module's record hands out, field by field, for every registered kind in
// both engines: the bytes given on a load; after the preparation the field read as
// a field reads (or as given, where nothing re-sends it); after a write from
// outside what that write stored. The working values stay within range throughout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "qwxAudioPlugin/qwxModuleBlock.h"
#include "tests/Vorlance/ModuleHarness.h"
#include "tests/support/SameBits.h"

using namespace vlxmod;
using vlxtest::bitsOf;
using vlxtest::floatOf;

namespace {

class RecordImage : public testing::TestWithParam<std::string> {};

std::vector<std::string> moduleIds() {
    std::vector<std::string> ids;
    for (const MODULE_CORE_INFO& e : registry()) ids.push_back(e.moduleId);
    return ids;
}

// A field's bytes are little-endian on every machine this runs on.
uint32_t wordAt(const std::vector<unsigned char>& r, int offset) {
    uint32_t u = 0;
    for (int b = 0; b < 4; ++b) u |= uint32_t(r[size_t(offset + b)]) << (8 * b);
    return u;
}

// How a field reads: NaN and infinity as 0.5, a denormal as 0, the rest unchanged.
float fieldRead(float f) {
    if (std::isnan(f) || std::isinf(f)) return 0.5f;
    if (std::fpclassify(f) == FP_SUBNORMAL) return 0.0f;
    return f;
}

// The record loaded from a module block of the module's own size.
template <typename T, int k>
void load(qwxcModuleCore<T, k>& m, const std::vector<unsigned char>& record) {
    const int size = m.getPresetSize(QWX_MODULE_BLOCK_V10);
    std::unique_ptr<char[]> block(m.getPreset(QWX_MODULE_BLOCK_V10));
    ASSERT_TRUE(block);
    const int head = size - int(record.size());
    std::memcpy(block.get() + head, record.data(), record.size());
    ASSERT_EQ(m.setPreset(block.get(), size, QWX_MODULE_BLOCK_V10), 1);
}

template <typename T, int k>
bool finiteFor(qwxcModuleCore<T, k>& m, const std::vector<double>& in) {
    const std::vector<double> out = render(m, in, 256, m.getCurrentProcessingChannels());
    return allFinite(out) && peak(out) < 1e6;
}

template <typename T, int k>
void imageAfterEachStep(const std::string& id) {
    Owner<T, k> owner(48000);
    auto m = create(owner, id);
    ASSERT_TRUE(m);
    Vw_vlxModuleShape* shape = dynamic_cast<Vw_vlxModuleShape*>(m.get());
    if (!shape) GTEST_SKIP() << "not of the one module shape";
    const std::vector<unsigned char> defaults = recordBytes(*m);
    auto reference = create(owner, id);
    ASSERT_TRUE(reference);
    Vw_vlxModuleShape* referenceShape = dynamic_cast<Vw_vlxModuleShape*>(reference.get());
    const std::vector<double> in = guitar(owner.rate(), 0.05);
    const VLX_MODULE_IDENTITY& identity = shape->getIdentity();
    // A channel module's knobs act on the channel its last preparation selected.
    m->prepare();
    const char* engine = k ? " (mix-down)" : " (real time)";

    for (int n = 0; n < identity.paramCount; ++n) {
        const VLX_PARAM& p = identity.params[n];
        float low, high;
        if (p.kind != VLX_KIND_FLOAT || (p.flags & VLX_PARAM_METER) || !shape->workingRange(p, low, high)) continue;
        const float scale = p.storedScale != 0 ? p.storedScale : 1.0f;
        const float span = high - low;
        const float values[] = {floatOf(0xa5a5a5a5u), NAN,   INFINITY, -INFINITY, 1e30f, -1e30f, high + 0.2f * span,
                                low - 0.2f * span,    1e-40f};
        for (float v : values) {
            const std::string what = id + " id " + std::to_string(p.id) + " = " + std::to_string(v) + engine;
            m->resetPreset();
            m->unprepare();
            const int at = shape->currentOffset(p);
            std::vector<unsigned char> given = defaults;
            const uint32_t stored = bitsOf(scale * v);
            for (int b = 0; b < 4; ++b) given[size_t(at + b)] = (unsigned char)(stored >> (8 * b));

            // Loaded: as given.
            load(*m, given);
            EXPECT_EQ(recordBytes(*m), given) << what << ": rewritten on load";

            // Prepared: a re-sent field holds its read, any other stays as given.
            m->prepare();
            const uint32_t prepared = wordAt(recordBytes(*m), shape->currentOffset(p));
            const uint32_t read = bitsOf(fieldRead(floatOf(stored)));
            EXPECT_TRUE(prepared == stored || prepared == read)
                << what << ": prepared to " << floatOf(prepared) << ", neither as given nor as read";
            EXPECT_TRUE(finiteFor(*m, in)) << what;

            // Written from outside: what the write stored, the bound or another value,
            // as a module that never saw the hostile record stores it.
            const float bound = std::min(high, std::max(low, fieldRead(v)));
            const float inside = low + 0.375f * span;
            for (float w : {bound, inside}) {
                reference->resetPreset();
                reference->unprepare();
                reference->prepare();
                const uint32_t untouched = wordAt(recordBytes(*reference), referenceShape->currentOffset(p));
                reference->paramToCore(p.id, w);
                const uint32_t expected = wordAt(recordBytes(*reference), referenceShape->currentOffset(p));
                if (expected == untouched && expected != bitsOf(w)) continue;  // a field that can be read, not set
                m->paramToCore(p.id, w);
                EXPECT_EQ(wordAt(recordBytes(*m), shape->currentOffset(p)), expected)
                    << what << ": a write of " << w << " is not what the record hands out";
                float working = NAN, answer = NAN;
                m->paramFromCore(p.id, working);
                reference->paramFromCore(p.id, answer);
                EXPECT_EQ(bitsOf(working), bitsOf(answer)) << what << ": does not work as written";
                EXPECT_TRUE(finiteFor(*m, in)) << what << " after a write of " << w;
            }

            // Saved and loaded again, an in-range value comes back bit for bit and works as set.
            const std::vector<unsigned char> saved = recordBytes(*m);
            load(*m, saved);
            EXPECT_EQ(recordBytes(*m), saved) << what << ": an in-range value did not survive a reload";
        }
    }
}

TEST_P(RecordImage, EachFieldHandsOutWhatWasGivenReadOrWritten) {
    imageAfterEachStep<float, 0>(GetParam());
    imageAfterEachStep<double, 1>(GetParam());
}

// A hostile value in every channel's copy of a field, in the field's own units:
// each copy the module works with keeps the range of every parameter that names
// it, while the record still hands out what was given.
template <typename T, int k>
void everyCopyBounded(const std::string& id) {
    Owner<T, k> owner(48000);
    auto m = create(owner, id);
    ASSERT_TRUE(m);
    Vw_vlxModuleShape* shape = dynamic_cast<Vw_vlxModuleShape*>(m.get());
    if (!shape) GTEST_SKIP() << "not of the one module shape";
    m->prepare();
    const std::vector<unsigned char> defaults = recordBytes(*m);
    const VLX_MODULE_IDENTITY& identity = shape->getIdentity();
    const std::vector<double> in = guitar(owner.rate(), 0.05);
    const char* engine = k ? " (mix-down)" : " (real time)";

    // The range of a field in its own units: the union over the rows on it.
    auto rangeAt = [&](int offset, float& low, float& high) {
        bool any = false;
        for (int n = 0; n < identity.paramCount; ++n) {
            const VLX_PARAM& q = identity.params[n];
            float l = 0, h = 0;
            if (q.kind != VLX_KIND_FLOAT || (q.flags & VLX_PARAM_METER) || !shape->workingRange(q, l, h)) continue;
            int offsets[VLX_MAX_FIELD_COPIES];
            const int copies = shape->copyOffsets(q, offsets);
            if (std::find(offsets, offsets + copies, offset) == offsets + copies) continue;
            const float scale = q.storedScale != 0 ? q.storedScale : 1.0f;
            l *= scale;
            h *= scale;
            low = any ? std::min(low, l) : l;
            high = any ? std::max(high, h) : h;
            any = true;
        }
        return any;
    };

    for (int n = 0; n < identity.paramCount; ++n) {
        const VLX_PARAM& p = identity.params[n];
        float low, high;
        if (p.kind != VLX_KIND_FLOAT || (p.flags & VLX_PARAM_METER) || !shape->workingRange(p, low, high)) continue;
        int offsets[VLX_MAX_FIELD_COPIES];
        const int copies = shape->copyOffsets(p, offsets);
        for (float v : {3e38f, -1e9f, NAN, high + 0.2f * (high - low)}) {
            const std::string what = id + " id " + std::to_string(p.id) + " = " + std::to_string(v) + engine;
            std::vector<unsigned char> given = defaults;
            const uint32_t word = bitsOf((p.storedScale != 0 ? p.storedScale : 1.0f) * v);
            for (int c = 0; c < copies; ++c)
                for (int b = 0; b < 4; ++b) given[size_t(offsets[c] + b)] = (unsigned char)(word >> (8 * b));
            m->unprepare();
            load(*m, given);
            EXPECT_EQ(recordBytes(*m), given) << what << ": rewritten on load";
            const unsigned char* working = static_cast<const unsigned char*>(shape->workingRecord());
            for (int c = 0; c < copies; ++c) {
                float l = 0, h = 0;
                ASSERT_TRUE(rangeAt(offsets[c], l, h));
                uint32_t u;
                std::memcpy(&u, working + offsets[c], 4);
                const float x = floatOf(u);
                EXPECT_TRUE(x >= l && x <= h)
                    << what << ": copy at " << offsets[c] << " works with " << x << " outside " << l << ".." << h;
            }
            m->prepare();
            EXPECT_TRUE(finiteFor(*m, in)) << what;
        }
    }
}

TEST_P(RecordImage, EveryChannelsCopyWorksWithinRange) {
    everyCopyBounded<float, 0>(GetParam());
    everyCopyBounded<double, 1>(GetParam());
}

std::string moduleName(const testing::TestParamInfo<std::string>& p) { return p.param; }

INSTANTIATE_TEST_SUITE_P(Registered, RecordImage, testing::ValuesIn(moduleIds()), moduleName);

}  // namespace
