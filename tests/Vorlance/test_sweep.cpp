// Every registered module kind, in both engines, at 44.1, 48 and 96 kHz: a
// module joins by registering.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>

#include "Vorlance/amp/LumenFamily.h"
#include "circuits/qwxcTube3.h"
#include "qwxAudioPlugin/qwxModuleBlock.h"
#include "qwxCrackers.h"
#include "qwxModeling/tweakModuleDialog.h"
#include "tests/Vorlance/ModuleHarness.h"
#include "tests/Vorlance/WordSweep.h"
#include "tests/support/AllocGuard.h"

using namespace vlxmod;

namespace {

struct Case {
    std::string id;
    float rate;
};

std::vector<Case> cases() {
    std::vector<Case> list;
    for (const MODULE_CORE_INFO& e : registry())
        for (float rate : {44100.0f, 48000.0f, 96000.0f}) list.push_back({e.moduleId, rate});
    return list;
}

std::string caseName(const testing::TestParamInfo<Case>& info) {
    return info.param.id + "_" + std::to_string(int(info.param.rate));
}

class RegistrySweep : public testing::TestWithParam<Case> {};

// ---- Finite output, then silence once the input stops.

// Echoes fed back ring for longer than the rest: the seconds of silence each gets.
double ringOutSeconds(const std::string& id) {
    if (id == "delay") return 8.0;  // 30 % back every 1.2 s
    if (id == "delay2") return 4.5;
    if (id == "fx_02") return 6.0;  // 70 % back every 370 ms
    return 2.5;
}

template <typename T, int k>
void finiteThenSilent(const Case& c) {
    Owner<T, k> owner(c.rate);
    auto m = create(owner, c.id);
    ASSERT_TRUE(m);
    m->prepare();
    const double rate = owner.rate();
    std::vector<double> in = guitar(rate, 1.0);
    in.resize(in.size() + size_t(ringOutSeconds(c.id) * rate), 0.0);
    const std::vector<double> out = render(*m, in, 256, m->getCurrentProcessingChannels());
    ASSERT_TRUE(allFinite(out));
    // A bias tremolo moves its triode's operating point in silence too: what is left
    // is a ripple at the oscillator's few hertz, below hearing and about -60 dB.
    // The Drovanplus lead path sits behind six triodes on the supply's taps: in the
    // real-time engine the supply recovers in single-precision steps, each a small
    // step of every stage's operating point, which leaves a -62 dB ripple for about
    // three seconds before the level settles and the ripple dies. amp_09's ten
    // triodes follow its supply's recovery from the guitar's drain for some three
    // seconds, about -70 dB.
    const double floor = c.id == "fx_tremolo" || (c.id == "amp_ostrelDrovanplus" && k == 0) ? 1e-3
                         : c.id == "amp_09"                                                ? 5e-4
                                                                                           : 1e-4;
    EXPECT_LT(peak(out, out.size() - size_t(0.1 * rate)), floor) << "still ringing " << ringOutSeconds(c.id) << " s after the input stopped";
}

// Blocks of every size the engine may pass, in place, with no heap allocation.
template <typename T, int k>
void allocatesNothing(const Case& c) {
    Owner<T, k> owner(c.rate);
    auto m = create(owner, c.id);
    ASSERT_TRUE(m);
    m->prepare();
    const std::vector<double> in = guitar(owner.rate(), 0.05);
    qwxSafeStorage<T> buffers[2];
    buffers[0].enlarge(int(in.size()));
    buffers[1].enlarge(int(in.size()));
    for (int ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < in.size(); ++i) buffers[ch].data()[i] = T(in[i]);
    vlxtest::AllocGuard guard;
    for (int n : {1, 13, 64, 256, 1000}) m->processSamples(buffers, n, m->getCurrentProcessingChannels());
    EXPECT_EQ(guard.allocations(), 0);
}

TEST_P(RegistrySweep, ProcessingAllocatesNothing) {
    allocatesNothing<float, 0>(GetParam());
    allocatesNothing<double, 1>(GetParam());
}

// Host automation may arrive on the audio thread.
template <typename T, int k>
void turnEveryKnob(Owner<T, k>& owner, qwxcModuleCore<T, k>& m, double where);

template <typename T, int k>
void knobsAllocateNothing(const Case& c) {
    Owner<T, k> owner(c.rate);
    auto m = create(owner, c.id);
    ASSERT_TRUE(m);
    m->prepare();
    vlxtest::AllocGuard guard;
    turnEveryKnob(owner, *m, 0.4);
    EXPECT_EQ(guard.allocations(), 0);
}

TEST_P(RegistrySweep, ParameterChangesAllocateNothing) {
    knobsAllocateNothing<float, 0>(GetParam());
    knobsAllocateNothing<double, 1>(GetParam());
}

// ---- Prepared, a module fed silence is silent from its first sample: its stages
// start at their resting points and its supply charged. What is left of a resting
// level (a DC the circuit keeps) is taken out before the peak is measured.
// Some modules start from rest states of their own, measured with silence in after
// preparation: fx_tremolo rests in its oscillator's ripple through the biased triode
// (7e-4 at a few hertz, from the first sample on); the two diode pedals' offsets
// reach the next stage as an onset, on purpose (ped_guvnor 0.063, ped_tkl03 0.145).
bool startsFromItsOwnRestState(const std::string& id) {
    for (const char* other : {"fx_tremolo", "ped_guvnor", "ped_tkl03"})
        if (id == other) return true;
    return false;
}

template <typename T, int k>
void silentFromTheStart(const Case& c) {
    Owner<T, k> owner(c.rate);
    auto m = create(owner, c.id);
    ASSERT_TRUE(m);
    m->prepare();
    const double rate = owner.rate();
    const std::vector<double> out =
        render(*m, std::vector<double>(size_t(0.5 * rate), 0.0), 256, m->getCurrentProcessingChannels());
    ASSERT_TRUE(allFinite(out));
    double rest = 0;
    const size_t tail = size_t(0.1 * rate);
    for (size_t i = out.size() - tail; i < out.size(); ++i) rest += out[i] / double(tail);
    double worst = 0;
    for (double v : out) worst = std::max(worst, std::fabs(v - rest));
    EXPECT_LT(worst, 1e-4) << c.id << (k ? " mix-down" : " real-time") << ": a start-up transient of " << worst;
}

TEST_P(RegistrySweep, SilentFromTheFirstSampleAfterPreparation) {
    if (startsFromItsOwnRestState(GetParam().id)) GTEST_SKIP() << "starts from a rest state of its own";
    silentFromTheStart<float, 0>(GetParam());
    silentFromTheStart<double, 1>(GetParam());
}

TEST_P(RegistrySweep, FiniteOutputThenSilenceAfterRingOut) {
    finiteThenSilent<float, 0>(GetParam());
    finiteThenSilent<double, 1>(GetParam());
}

// ---- One block or many: the same output.

template <typename T, int k>
void blockSizeFree(const Case& c) {
    Owner<T, k> owner(c.rate);
    auto a = create(owner, c.id);
    auto b = create(owner, c.id);
    ASSERT_TRUE(a && b);
    a->prepare();
    b->prepare();
    const std::vector<double> in = guitar(owner.rate(), 0.1);
    const std::vector<double> whole = render(*a, in, int(in.size()), a->getCurrentProcessingChannels());
    // Uneven pieces: 1, 13, 64 and 256 samples in turn.
    qwxSafeStorage<T> buffers[2];
    buffers[0].enlarge(256);
    buffers[1].enlarge(256);
    std::vector<double> pieces;
    const int sizes[] = {1, 13, 64, 256};
    for (size_t at = 0, n = 0; at < in.size(); at += size_t(sizes[n % 4]), ++n) {
        const int count = int(std::min(in.size() - at, size_t(sizes[n % 4])));
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < count; ++i) buffers[ch].data()[i] = T(in[at + size_t(i)]);
        b->processSamples(buffers, count, b->getCurrentProcessingChannels());
        for (int i = 0; i < count; ++i) pieces.push_back(double(buffers[0].data()[i]));
    }
    EXPECT_EQ(whole, pieces);
}

TEST_P(RegistrySweep, BlockSizeDoesNotChangeTheOutput) {
    blockSizeFree<float, 0>(GetParam());
    blockSizeFree<double, 1>(GetParam());
}

// ---- The module block round-trips, and the record is the whole state.

// Every owned float moves to a value of its own inside the catalogue range,
// every boolean flips, every integer steps; each through the entry of its kind.
template <typename T, int k>
void turnEveryKnob(Owner<T, k>& owner, qwxcModuleCore<T, k>& m, double where) {
    AUTO_PARAMETER_INFO* catalogue = owner.engine.getParamTypeInfo();
    for (int id = 0; id < VLX_PARAM_ID_COUNT; ++id) {
        if (id == VLX_PARAM_ONOFF) continue;
        const AUTO_PARAMETER_INFO& info = catalogue[id];
        if (!info.longName) continue;  // a panel's own id: no host sends it
        float f;
        bool b;
        int i;
        if (info.type == AUTO_PARAMETER_TYPE_FLOAT && m.paramFromCore(id, f))
            m.paramToCore(id, float(info.minimum + (info.maximum - info.minimum) * (where + 0.01 * (id % 7))));
        if (info.type == AUTO_PARAMETER_TYPE_BOOL && m.paramFromCore(id, b)) m.paramToCore(id, !b);
        if (info.type == AUTO_PARAMETER_TYPE_INT && m.paramFromCore(id, i)) m.paramToCore(id, int(info.minimum) + 1);
    }
}

template <typename T, int k>
void roundTrip(const Case& c) {
    Owner<T, k> owner(c.rate);
    auto a = create(owner, c.id);
    auto b = create(owner, c.id);
    ASSERT_TRUE(a && b);
    turnEveryKnob(owner, *a, 0.3);
    a->setCurrentProcessingChannels(2);
    a->prepare();
    const int size = a->getPresetSize(QWX_MODULE_BLOCK_V10);
    std::unique_ptr<char[]> block(a->getPreset(QWX_MODULE_BLOCK_V10));
    ASSERT_TRUE(block);
    ASSERT_EQ(b->setPreset(block.get(), size, QWX_MODULE_BLOCK_V10), 1);
    EXPECT_EQ(recordBytes(*b), recordBytes(*a));
    EXPECT_EQ(b->getCurrentProcessingChannels(), 2);
    std::unique_ptr<char[]> again(b->getPreset(QWX_MODULE_BLOCK_V10));
    EXPECT_EQ(0, std::memcmp(block.get(), again.get(), size_t(size)));

    b->prepare();
    EXPECT_EQ(recordBytes(*b), recordBytes(*a));
    const std::vector<double> in = guitar(owner.rate(), 0.2);
    EXPECT_EQ(render(*a, in), render(*b, in)) << "state outside the record changes the sound";
}

TEST_P(RegistrySweep, PresetRoundTripsByteForByte) {
    roundTrip<float, 0>(GetParam());
    roundTrip<double, 1>(GetParam());
}

// ---- A reset after any changes gives back the fresh module's record.

template <typename T, int k>
void resetRestores(const Case& c) {
    Owner<T, k> owner(c.rate);
    auto m = create(owner, c.id);
    ASSERT_TRUE(m);
    const std::vector<unsigned char> fresh = recordBytes(*m);
    m->prepare();
    turnEveryKnob(owner, *m, 0.6);
    m->unprepare();
    m->prepare();
    m->resetPreset();
    EXPECT_EQ(recordBytes(*m), fresh);
    EXPECT_TRUE(m->enabled);
}

TEST_P(RegistrySweep, ResetRestoresEveryDefault) {
    resetRestores<float, 0>(GetParam());
    resetRestores<double, 1>(GetParam());
}

// ---- Exactly its own ids, each of a kind the catalogue gives it.

template <typename T, int k>
void ownIds(const Case& c) {
    Owner<T, k> owner(c.rate);
    auto m = create(owner, c.id);
    ASSERT_TRUE(m);
    AUTO_PARAMETER_INFO* catalogue = owner.engine.getParamTypeInfo();
    Vw_vlxModuleShape* shape = dynamic_cast<Vw_vlxModuleShape*>(m.get());
    m->prepare();  // the values that parameters derive into the record are in place
    const std::vector<unsigned char> before = recordBytes(*m);
    // The one switch that stored programs hold outside the catalogue is a boolean.
    auto typeOf = [&](int id) {
        return id == VLX_PARAM_CLEAN_UNLISTED ? int(AUTO_PARAMETER_TYPE_BOOL) : int(catalogue[id].type);
    };
    for (int id = 0; id < VLX_PARAM_ID_COUNT + 8; ++id) {
        if (id == VLX_PARAM_ONOFF) continue;
        float f = -123.0f;
        int i = -123;
        bool b = true;
        const bool readsFloat = m->paramFromCore(id, f) != 0;
        const bool readsInt = m->paramFromCore(id, i) != 0;
        const bool readsBool = m->paramFromCore(id, b) != 0;
        const VLX_PARAM* meterRow = shape ? shape->findParam(id) : nullptr;
        const bool meter = meterRow && (meterRow->flags & VLX_PARAM_METER);
        // A read that answers 0 keeps a panel's setting out of the mapping offer.
        const bool unmapped = meterRow && (meterRow->flags & VLX_PARAM_UNMAPPED);
        const bool owned = readsFloat || readsInt || readsBool || meter || unmapped;
        if (meter) {
            EXPECT_EQ(m->paramToCore(id, 1.0f), 0) << "meter " << id;
            EXPECT_EQ(m->paramToCore(id, true), 0) << "meter " << id;
            EXPECT_EQ(m->paramToCore(id, 1), 0) << "meter " << id;
        } else if (!owned) {
            EXPECT_EQ(f, -123.0f);
            EXPECT_EQ(i, -123);
            EXPECT_TRUE(b);
            EXPECT_EQ(m->paramToCore(id, 1.0f), 0) << id;
            EXPECT_EQ(m->paramToCore(id, true), 0) << id;
            EXPECT_EQ(m->paramToCore(id, 1), 0) << id;
        } else {
            ASSERT_LT(id, VLX_PARAM_ID_COUNT);
            const VLX_PARAM* row = shape ? shape->findParam(id) : nullptr;
            const int flags = row ? row->flags : 0;
            // A panel's own id has no catalogue entry; its row gives the kind.
            const int rowTypes[] = {AUTO_PARAMETER_TYPE_FLOAT, AUTO_PARAMETER_TYPE_BOOL, AUTO_PARAMETER_TYPE_INT};
            const int type = (flags & VLX_PARAM_PANEL_ONLY) ? rowTypes[row->kind] : typeOf(id);
            if (flags & VLX_PARAM_PANEL_ONLY)
                EXPECT_EQ(catalogue[id].longName, nullptr) << "panel id " << id << " is in the catalogue";
            else
                EXPECT_NE(type, 0) << "id " << id << " is not in the catalogue";
            // A false selector deselects the channel that is on: it is sent to a module of its own.
            const bool deselects = (flags & VLX_PARAM_SELECTOR) && type == AUTO_PARAMETER_TYPE_BOOL && !b;
            auto probe = deselects ? create(owner, c.id) : nullptr;
            auto& target = deselects ? *probe : *m;
            const int answered = type == AUTO_PARAMETER_TYPE_BOOL    ? target.paramToCore(id, b)
                                 : type == AUTO_PARAMETER_TYPE_FLOAT ? target.paramToCore(id, f)
                                                                     : target.paramToCore(id, i);
            EXPECT_EQ(answered, (flags & VLX_PARAM_ANSWERS_ZERO) ? 0 : 1) << id;
        }
        if (shape) {
            const VLX_PARAM* row = shape->findParam(id);
            EXPECT_EQ(owned, row != nullptr) << "id " << id;
            if (row && !(row->flags & VLX_PARAM_PANEL_ONLY)) {
                const int kinds[] = {AUTO_PARAMETER_TYPE_FLOAT, AUTO_PARAMETER_TYPE_BOOL, AUTO_PARAMETER_TYPE_INT};
                EXPECT_EQ(kinds[row->kind], typeOf(id)) << "id " << id << " has the catalogue's type";
            }
        }
    }
    EXPECT_EQ(recordBytes(*m), before) << "writing back what was read changed the record";
}

TEST_P(RegistrySweep, AnswersExactlyItsOwnIds) {
    ownIds<float, 0>(GetParam());
    ownIds<double, 1>(GetParam());
}

// ---- Hostile blocks: refused by size, or taken and survived; a reset heals.

template <typename T, int k>
void hostileBlocks(const Case& c) {
    Owner<T, k> owner(c.rate);
    auto m = create(owner, c.id);
    auto reference = create(owner, c.id);
    ASSERT_TRUE(m && reference);
    const std::vector<unsigned char> fresh = recordBytes(*m);
    const int size = m->getPresetSize(QWX_MODULE_BLOCK_V10);
    const double rate = owner.rate();
    const std::vector<double> in = guitar(rate, 0.05);
    std::mt19937 random(7);
    std::vector<char> bytes(size_t(size) + 256);

    const int head = size - m->OnGetPresetSize();
    for (int n : {0, 1, 7, 8, 9, size / 2, size - 1, size + 1, size + 256}) {
        // A module that takes slightly longer records of older versions takes them.
        if (n > size && m->OnAcceptsPresetWithSize(n - head)) continue;
        for (char& b : bytes) b = char(random());
        m->setPreset(bytes.data(), n, QWX_MODULE_BLOCK_V10);
        EXPECT_EQ(recordBytes(*m), fresh) << "a block of " << n << " bytes was taken";
    }
    m->setPreset(nullptr, size, QWX_MODULE_BLOCK_V10);
    EXPECT_EQ(recordBytes(*m), fresh);

    for (int round = 0; round < 12; ++round) {
        for (char& b : bytes) b = char(random());
        if (round == 0) std::memset(bytes.data(), 0xff, bytes.size());
        if (round == 1) std::memset(bytes.data(), 0, bytes.size());
        m->setPreset(bytes.data(), size, QWX_MODULE_BLOCK_V10);
        m->unprepare();
        m->prepare();
        render(*m, in, 64, m->getCurrentProcessingChannels());
        float f;
        m->paramFromCore(VLX_PARAM_AMP_OUTPUT_LEVEL, f);
    }
    m->resetPreset();
    m->setCurrentProcessingChannels(reference->getCurrentProcessingChannels());
    m->unprepare();
    m->prepare();
    reference->prepare();
    // The curve compressors' level detectors outlive a preparation, so a new chain
    // brings no jump in gain; silence takes them back to a new module's state.
    if (c.id == "compressor_simple" || c.id == "limiter") render(*m, std::vector<double>(size_t(15 * rate), 0.0), 4096);
    const std::vector<double> healed = render(*m, in);
    EXPECT_TRUE(allFinite(healed));
    EXPECT_EQ(healed, render(*reference, in));
}

TEST_P(RegistrySweep, HostilePresetBlocksLeaveItWorking) {
    hostileBlocks<float, 0>(GetParam());
    hostileBlocks<double, 1>(GetParam());
}

// ---- Any record from a chunk or a parameter file gives finite output and is
// handed back out as it came.

// Records made of words that break arithmetic: each fill puts one word in every
// slot; the mixes pick a word per slot, the last rounds are plain random bytes.
std::vector<std::vector<char>> hostileRecords(size_t size) {
    const float huge = 3e38f, big = 1e9f, tiny = 1e-30f;
    const float fills[] = {NAN, INFINITY, -INFINITY, huge, -huge, big, -big, 0.0f, -1.0f, tiny, -tiny};
    std::vector<uint32_t> words;
    for (float f : fills) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        words.push_back(u);
    }
    // Integers too: a stored true, a huge count, a negative index; and a fill pattern.
    for (uint32_t u : {2006u, 0x7fffffffu, 0xffffffffu, 0x80000000u, 0xa5a5a5a5u}) words.push_back(u);
    std::vector<std::vector<char>> records;
    auto fill = [&](auto word) {
        std::vector<char> r(size);
        for (size_t at = 0; at + 4 <= size; at += 4) {
            const uint32_t u = word();
            std::memcpy(&r[at], &u, 4);
        }
        return r;
    };
    for (uint32_t u : words) records.push_back(fill([u] { return u; }));
    std::mt19937 random(2006);
    for (int round = 0; round < 6; ++round)
        records.push_back(
            fill([&] { return random() % 4 == 0 ? uint32_t(random()) : words[random() % words.size()]; }));
    for (int round = 0; round < 2; ++round) {
        std::vector<char> r(size);
        for (char& b : r) b = char(random());
        records.push_back(r);
    }
    return records;
}

template <typename T, int k>
void hostileRecordsStayFinite(const Case& c) {
    Owner<T, k> owner(c.rate);
    auto m = create(owner, c.id);
    ASSERT_TRUE(m);
    const int size = m->getPresetSize(QWX_MODULE_BLOCK_V10);
    const int head = size - m->OnGetPresetSize();
    std::unique_ptr<char[]> block(m->getPreset(QWX_MODULE_BLOCK_V10));
    ASSERT_TRUE(block);
    // Long enough to come out of the longest of the short delays.
    const std::vector<double> in = guitar(owner.rate(), 0.3);
    int n = 0;
    for (const std::vector<char>& record : hostileRecords(size_t(size - head))) {
        const std::string which = "hostile record " + std::to_string(n++) + (k ? " (mix-down)" : " (real time)");
        std::memcpy(block.get() + head, record.data(), record.size());
        ASSERT_EQ(m->setPreset(block.get(), size, QWX_MODULE_BLOCK_V10), 1);
        // Kept as it was given: saved again, it comes back byte for byte.
        std::unique_ptr<char[]> again(m->getPreset(QWX_MODULE_BLOCK_V10));
        ASSERT_TRUE(again);
        EXPECT_EQ(0, std::memcmp(block.get(), again.get(), size_t(size))) << which << " was rewritten";
        m->unprepare();
        m->prepare();
        // Harmless where it works.
        const std::vector<double> out = render(*m, in, 256, m->getCurrentProcessingChannels());
        EXPECT_TRUE(allFinite(out)) << which;
        EXPECT_LT(peak(out), vlxsweep::kBound) << which;
    }
}

TEST_P(RegistrySweep, HostileRecordsGiveFiniteOutput) {
    hostileRecordsStayFinite<float, 0>(GetParam());
    hostileRecordsStayFinite<double, 1>(GetParam());
}

// ---- A tube page may switch a pentode stage to single ended: that stage draws its
// idle current at rest, and a preparation settles the supply and the transformer on
// it, so playing starts at its own level rather than behind a thump.

// Pentode stages that a module's record holds and its tweak list does not publish,
// by offset in the record: a record can switch them all the same. The Lumen
// preamplifier's record is the family's, output stage included.
struct RecordStage {
    const char* id;
    size_t offset;
};
const RecordStage unpublishedStages[] = {{"pre_ostrelLumen", offsetof(PRESET_PRE_OSTRELLUMEN, outputStage)}};

// Every pentode stage of the module's tweak list switched as the tube page's
// single-ended button switches it: a push-pull stage's impedance four times over;
// the module's unpublished pentode stages so switched in its record. False when
// it has none.
template <typename T, int k>
bool switchPentodesToSingleEnded(qwxcModuleCore<T, k>& m, bool& changed) {
    bool any = false;
    auto toSingleEnded = [&](TUBE_SET& set) {
        if (qwxcTube3<float, 0>::isTriode(set.tubeType.getNative())) return;
        changed = changed || set.mode != TUBE_MODE_SINGLE_ENDED;
        if (set.mode == TUBE_MODE_PUSH_PULL) set.plateLoad = sanitizeFloat(set.plateLoad.raw()) * 4.0f;
        set.mode = int32_t(TUBE_MODE_SINGLE_ENDED);
        any = true;
    };
    tweakModuleDialog d;
    m.setupTweakableList(&d);
    for (const TWEAK_PARAM& item : d.tweakList)
        if (item.type == TWEAK_TYPE_TUBE && item.record) toSingleEnded(*static_cast<TUBE_SET*>(item.record));
    for (const RecordStage& r : unpublishedStages) {
        if (r.id != std::string(m.getName())) continue;
        std::vector<unsigned char> record = recordBytes(m);
        TUBE_SET set;
        std::memcpy(static_cast<void*>(&set), record.data() + r.offset, sizeof set);
        toSingleEnded(set);
        std::memcpy(record.data() + r.offset, static_cast<const void*>(&set), sizeof set);
        EXPECT_EQ(m.OnSetPreset(reinterpret_cast<char*>(record.data()), int(record.size())), 1);
    }
    return any;
}

// A one-second guitar phrase at -80 dBFS, repeated, behind the engine's 0.1 s input
// fade-in. The settled level is the peak over seconds 4 to 5, where the supply and
// the transformer have long come to rest; the first three seconds' peak, the start
// included, against it in dB.
template <typename T, int k>
double singleEndedStartAboveSettled(const Case& c, bool& switched) {
    Owner<T, k> owner(c.rate);
    auto m = create(owner, c.id);
    if (!m) return 0;
    const std::vector<unsigned char> before = recordBytes(*m);
    bool changed = false;
    switched = switchPentodesToSingleEnded(*m, changed);
    if (!switched) return 0;
    if (changed) {
        EXPECT_NE(recordBytes(*m), before) << "the tweak list's stages are not the record's";
    }
    m->prepare();
    const double rate = owner.rate();
    const std::vector<double> phrase = guitar(rate, 1.0);
    const double scale = 1e-4 / peak(phrase);
    std::vector<double> in;
    for (int n = 0; n < 5; ++n) in.insert(in.end(), phrase.begin(), phrase.end());
    for (size_t i = 0; i < in.size(); ++i) in[i] *= scale * std::min(1.0, double(i) / (0.1 * rate));
    const std::vector<double> out = render(*m, in, 256, m->getCurrentProcessingChannels());
    EXPECT_TRUE(allFinite(out));
    const size_t second = phrase.size();
    const double settled = peak(std::vector<double>(out.begin() + long(4 * second), out.end()));
    const double start = peak(std::vector<double>(out.begin(), out.begin() + long(3 * second)));
    return 20 * std::log10(start / settled);
}

TEST_P(RegistrySweep, SingleEndedOutputStageStartsSettled) {
    bool switched = false;
    const double realTime = singleEndedStartAboveSettled<float, 0>(GetParam(), switched);
    if (!switched) GTEST_SKIP() << "no pentode stage";
    const double mixDown = singleEndedStartAboveSettled<double, 1>(GetParam(), switched);
    if (std::getenv("VLX_PRINT_MEASURES"))
        std::printf("%s %d: %.1f dB real-time, %.1f dB mix-down\n", GetParam().id.c_str(), int(GetParam().rate),
                    realTime, mixDown);
    EXPECT_LT(realTime, 6.0) << "real-time start above the settled level";
    EXPECT_LT(mixDown, 6.0) << "mix-down start above the settled level";
}

INSTANTIATE_TEST_SUITE_P(Registered, RegistrySweep, testing::ValuesIn(cases()), caseName);

// ---- The registry rows of the built kinds come from the modules themselves.

TEST(Registry, EachBuiltKindRegistersTheRowOfItsSlot) {
    const qwxModuleCoreList& r = registry();
    size_t at = 0;
    for (const VLX_MODULE_SLOT& slot : vlxModuleSlots()) {
        if (!slot.registerModule) continue;
        ASSERT_LT(at, r.size());
        EXPECT_STREQ(r[at].moduleId, slot.moduleId);
        EXPECT_EQ(r[at].category, slot.category);
        EXPECT_TRUE(r[at].factoryF0 && r[at].factoryD1) << slot.moduleId;
        Owner<float, 0> f(48000);
        Owner<double, 1> d(48000);
        auto a = create(f, slot.moduleId);
        auto b = create(d, slot.moduleId);
        ASSERT_TRUE(a && b);
        EXPECT_STREQ(a->getName(), slot.moduleId);
        EXPECT_STREQ(b->getName(), slot.moduleId);
        // A kind may answer another category than the one it is filed under.
        Vw_vlxModuleShape* shape = dynamic_cast<Vw_vlxModuleShape*>(a.get());
        EXPECT_EQ(a->getCategory(), shape ? shape->getIdentity().reportedCategory : slot.category);
        EXPECT_EQ(a->OnGetPresetSize(), b->OnGetPresetSize());
        EXPECT_EQ(recordBytes(*a), recordBytes(*b)) << "the two engines' records differ";
        ++at;
    }
    EXPECT_EQ(at, r.size());
}

}  // namespace
