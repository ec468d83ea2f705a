// Set-ups the speaker model's tests share, and the check that its block form
// gives its per-sample form bit for bit; each precision's check is built in a
// source of its own, so that the sanitizer builds compile them side by side.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "qwxFolders/qwxFolders.h"
#include "qwxModeling/speaker_model.h"

namespace vlxspeaker {

inline CABINETBOX_SET cabinet(float height, float width, float depth, int count) {
    CABINETBOX_SET c;
    c.height = height;
    c.width = width;
    c.depth = depth;
    c.speakerCount = count;
    return c;
}

inline MIKING_SET placement(float distance, float offset, float angle, int model, int on = 1) {
    MIKING_SET m;
    m.distance = distance;
    m.coneOffset = offset;
    m.angle = angle;
    m.micModel = model;
    m.micOn = on;
    return m;
}

// The cabinet, microphone and break-up of the flush checks: one speaker, the
// microphone on, the break-up stage at its quiet setting.
struct FlushSets {
    FlushSets() {
        dist.stressA = 1.2f;
        dist.stressB = 2.4f;
    }
    CABINETBOX_SET cab = cabinet(0.55f, 0.40f, 0.22f, 1);
    MIKING_SET mic = placement(0.15f, 0.05f, 0.3f, 7);
    SPEAKER_DIST_SET dist;
};

// speaker_01's two first-order shelves after the microphone: bass up, treble down.
template <typename T, int k>
void setShelves(qwxcGenfilter<T, k> (&pair)[2]) {
    const struct {
        int type;
        float freq, dB;
    } set[2] = {{2, 80.0f, 6.0f}, {3, 4150.0f, -4.0f}};
    for (int j = 0; j < 2; ++j) {
        pair[j].setSamplerate(T(48000));
        pair[j].setFreq(T(set[j].freq));
        pair[j].setType(set[j].type);
        pair[j].setQ(T(0.25f));
        pair[j].setDB(T(set[j].dB));
    }
}

// While alive, the resource folder is the shipped data/ folder.
struct ShippedData {
    ShippedData() : old(g_resourceDirectory) { g_resourceDirectory = wxString::FromUTF8(VLX_SOURCE_DIR "/data"); }
    ~ShippedData() { g_resourceDirectory = old; }
    const wxString old;
};

// A model loaded from the shipped data and set up with this box, placement and stress.
template <typename T, int k>
bool setUp(speaker_model<T, k>& m, CABINETBOX_SET& cab, MIKING_SET& mic, SPEAKER_DIST_SET& dist) {
    if (!m.loadSpeakerModelFromDisk(48000.0f, 4)) return false;
    m.box.setup(48000.0f, &cab);
    m.mic.setup(48000.0f, &mic, &cab);
    m.dist.setupA(T(48000), &dist);
    m.dist.setupB(T(48000), &dist);
    return true;
}

// One step of the block form, in a function of its own as the module runs it,
// for each vector width: all inlined into the test's body, or with the width
// left to the run, took the sanitizer builds many minutes.
template <int Part, int W, typename T, int k>
__attribute__((noinline)) void blockStep(speaker_model<T, k>& m, T* s, int count, int c,
                                         qwxcGenfilter<T, k>* const* after, int afterCount) {
    m.template processPart<Part>(s, count, c, W, after, afterCount);
}

// The box and microphone step, by far the largest, is built in the speaker_steps_*
// sources, one for each precision and width, so the sanitizer builds compile them
// side by side; the other steps are built with each precision's test.
#define VLX_SPEAKER_STEP(X, T, k, Part, W) \
    X template void blockStep<Part, W, T, k>(speaker_model<T, k>&, T*, int, int, qwxcGenfilter<T, k>* const*, int);
VLX_SPEAKER_STEP(extern, float, 0, 2, 16)
VLX_SPEAKER_STEP(extern, float, 0, 2, 32)
VLX_SPEAKER_STEP(extern, double, 1, 2, 16)
VLX_SPEAKER_STEP(extern, double, 1, 2, 32)

template <int W, typename T, int k>
void blockForm(speaker_model<T, k>& m, T* s, int count, int c, qwxcGenfilter<T, k>* const* after, int afterCount) {
    blockStep<0, W>(m, s, count, c, after, afterCount);
    blockStep<1, W>(m, s, count, c, after, afterCount);
    blockStep<2, W>(m, s, count, c, after, afterCount);
}

// Blocks of any split give process() sample by sample bit for bit, both channels
// apart, at the defaults and loud with both stresses hard (past the tables' ends),
// with a silence and a tiny tail between; with one, two and four speakers, with
// microphones of one, two and three stages, and with the microphone off; with all
// eight bands, with some off and some of the first order, and with none (the
// sections in series run in one to five vectors of lanes of 16 or 32 bytes).
template <typename T, int k>
void blocksAsSamples() {
    const ShippedData shipped;
    const int splits[] = {256, 1, 13, 64, 255, 2, 7, 100, 31, 700};
    const int n = 12000;
    struct Row {
        int speakers, micModel, micOn;
        bool loud;
        unsigned bandsOff, firstOrder;  // bit i: band i
        bool shelves;                   // speaker_01's two first-order shelves after the microphone
    };
    const Row rows[] = {{2, 7, 1, false, 0, 0, true},        {4, 7, 1, true, 0, 0, false},
                        {2, 7, 0, false, 0, 0, true},        {2, 7, 0, false, 0, 0, false},
                        {1, 13, 1, false, 0, 0, false},      {1, 3, 1, true, 0x24, 0x42, true},
                        {2, 7, 1, false, 0x01, 0x90, false}, {1, 7, 1, true, 0xff, 0, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.speakers << " speakers, microphone " << row.micModel << " on "
                                        << row.micOn << ", bands off " << row.bandsOff << ", first order "
                                        << row.firstOrder << ", shelves " << row.shelves);
        speaker_model<T, k> one, blocks;
        qwxcGenfilter<T, k> shelf[2][2];  // [step, blocks][bass, treble]
        for (auto& pair : shelf) setShelves(pair);
        qwxcGenfilter<T, k>* const after[2] = {&shelf[1][0], &shelf[1][1]};
        CABINETBOX_SET cab = cabinet(0.55f, 0.40f, 0.22f, row.speakers);
        MIKING_SET mic = placement(0.15f, 0.05f, 0.3f, row.micModel, row.micOn);
        SPEAKER_DIST_SET dist;
        dist.stressA = row.loud ? 9.0f : 1.2f;
        dist.stressB = row.loud ? 10.0f : 2.4f;
        const double level = row.loud ? 40.0 : 0.5;
        for (speaker_model<T, k>* m : {&one, &blocks}) {
            ASSERT_TRUE(setUp(*m, cab, mic, dist));
            for (int b = 0; b < 8; ++b) {
                if (row.bandsOff >> b & 1) m->bandOn[b] = false;
                if (row.firstOrder >> b & 1) m->bandSecondOrder[b] = false;
            }
        }
        for (int c = 0; c < 2; ++c) {
            std::vector<T> want(n), got(n);
            for (int i = 0; i < n; ++i) {
                const double t = i / 48000.0;
                double x = level * std::exp(-6 * t) *
                           (std::sin(2 * M_PI * (110 + 55 * c) * t) + 0.4 * std::sin(2 * M_PI * 2300 * t));
                if (i >= n / 2) x = i < n / 2 + 64 ? 1e-30 * (i % 7) : 0.0;
                got[size_t(i)] = T(float(x));
                T y = T(one.process(float(x), c));
                if (row.shelves)
                    for (int j = 0; j < 2; ++j) y = shelf[0][j].inline_process_1st_denorm(y, c);
                want[size_t(i)] = y;
            }
            // The bands' lanes in vectors of 16 and of 32 bytes, in turn by block.
            for (int at = 0, j = 0; at < n; ++j) {
                const int len = std::min(splits[j % 10], n - at);
                if (j % 2) blockForm<16>(blocks, got.data() + at, len, c, after, row.shelves ? 2 : 0);
                else blockForm<32>(blocks, got.data() + at, len, c, after, row.shelves ? 2 : 0);
                at += len;
            }
            EXPECT_EQ(got, want) << "channel " << c;
            double peak = 0;
            for (T v : want) peak = std::max(peak, std::fabs(double(v)));
            EXPECT_GT(peak, 1e-3) << "a real signal, not silence";
        }
    }
}

// The box's high-pass and low-pass in the block form flush as process() does: with
// their histories just above the limit and silence in, both fall below it.
template <int W, typename T, int k>
void boxFlushesAsSamples() {
    const ShippedData shipped;
    FlushSets sets;
    auto& [cab, mic, dist] = sets;
    speaker_model<T, k> one, blocks;
    for (speaker_model<T, k>* m : {&one, &blocks}) {
        ASSERT_TRUE(setUp(*m, cab, mic, dist));
        m->box.highPass.y1[0] = m->box.lowPass.y1[0] = qwxFlushLimit<T>::value * T(1.0001);
    }
    std::vector<T> want(16), got(16, T(0));
    for (T& y : want) y = T(one.process(0.0f, 0));
    blockForm<W>(blocks, got.data(), 16, 0, static_cast<qwxcGenfilter<T, k>* const*>(nullptr), 0);
    EXPECT_EQ(got, want);
    EXPECT_EQ(blocks.box.highPass.y1[0], one.box.highPass.y1[0]);
    EXPECT_EQ(blocks.box.lowPass.y1[0], one.box.lowPass.y1[0]);
    EXPECT_EQ(one.box.highPass.y1[0], T(0)) << "the set-up reaches the flush";
}

// Every section in the lanes (the bands, the fixed filters, the box's
// resonances, the microphone's stages and cone shelf, first-order shelves after
// it) flushes as process() does: with both histories just above the limit and
// silence in, the histories fall below it within a few steps, and the block form
// leaves every section where the steps leave it.
template <int W, typename T, int k>
void lanesFlushAsSamples() {
    const ShippedData shipped;
    FlushSets sets;
    auto& [cab, mic, dist] = sets;
    const T above = qwxFlushLimit<T>::value * T(1.0001);
    speaker_model<T, k> one, blocks;
    qwxcGenfilter<T, k> shelves[2][2];  // [one, blocks]
    auto sections = [](speaker_model<T, k>& m, qwxcGenfilter<T, k>* shelf) {
        std::vector<qwxcGenfilter<T, k>*> all;
        for (auto& b : m.band) all.push_back(&b);
        for (auto* f : {&m.lowShelf, &m.highCut, &m.box.widthResonance, &m.box.heightResonance,
                        &m.box.depthResonance, &m.mic.coneShelf, shelf, shelf + 1})
            all.push_back(f);
        for (int j = 0; j < m.mic.stageCount; ++j) all.push_back(&m.mic.stages[j][0]);
        return all;
    };
    for (int n = 0; n < 2; ++n) {
        speaker_model<T, k>& m = n ? blocks : one;
        ASSERT_TRUE(setUp(m, cab, mic, dist));
        m.bandSecondOrder[2] = false;  // a first-order band in the lanes too
        setShelves(shelves[n]);
        for (qwxcGenfilter<T, k>* f : sections(m, shelves[n])) f->y1[0] = f->y2[0] = above;
    }
    ASSERT_GT(one.mic.stageCount, 0);
    const int n = 24;
    std::vector<T> want(n), got(n, T(0));
    for (T& y : want) {
        y = T(one.process(0.0f, 0));
        for (auto& shelf : shelves[0]) y = shelf.inline_process_1st_denorm(y, 0);
    }
    qwxcGenfilter<T, k>* const after[2] = {&shelves[1][0], &shelves[1][1]};
    blockForm<W>(blocks, got.data(), n, 0, after, 2);
    EXPECT_EQ(got, want);
    const auto a = sections(one, shelves[0]), b = sections(blocks, shelves[1]);
    int flushed = 0;
    for (size_t j = 0; j < a.size(); ++j) {
        SCOPED_TRACE(testing::Message() << "section " << j);
        EXPECT_EQ(b[j]->y1[0], a[j]->y1[0]);
        EXPECT_EQ(b[j]->y2[0], a[j]->y2[0]);
        flushed += a[j]->y1[0] == T(0);
    }
    EXPECT_GT(flushed, int(a.size()) / 2) << "the set-up reaches the flush";
}

}  // namespace vlxspeaker
