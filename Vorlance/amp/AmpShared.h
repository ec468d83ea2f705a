// What the amplifiers share: the tone-control ids and the tone stack's column on
// the board; the supply and transformer set-ups are the power section's.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "Vorlance/VlxModuleIds.h"
#include "Vorlance/VlxToneControls.h"
#include "Vorlance/power/VlxPowerSection.h"
#include "circuits/qwxcPowerSupply.h"
#include "circuits/qwxcTonestack.h"
#include "circuits/qwxcTransformer.h"
#include "circuits/qwxcTube3.h"
#include "filters/qwxFlush.h"
#include "filters/qwxcSectionCascade.h"
#include "filters/qwxcSignalIO.h"
#include "qwxModeling/tweakModuleDialog.h"
#include "qwxStorage/qwxTargetClones.h"

namespace ampshared {

using vlxtone::toneControl;

// The input stage and the triodes after it on the circuit board, a column each.
template <typename Tube>
void triodeColumns(tweakModuleDialog* d, TUBE_SET& input, Tube& inputTube,
                   std::initializer_list<std::pair<TUBE_SET*, Tube*>> triodes) {
    d->addTweak(&input, "Input stage", &inputTube, 0, 0);
    d->currentColumn++;
    for (const auto& [record, tube] : triodes) {
        d->addTweak(record, "Triode", tube, 0, 0);
        d->currentColumn++;
    }
}

// The tone stack's column on the circuit board, with an arrow before and after it.
template <typename TonestackSet>
void tonestackBetweenArrows(tweakModuleDialog* d, TonestackSet* tonestack) {
    d->addTweak("tweak_arrow_right.png", nullptr, -1, -1);
    d->currentColumn++;
    d->addTweak(tonestack, "Tonestack", 0, -1, -1);
    d->currentColumn++;
    d->addTweak("tweak_arrow_right.png", nullptr, -1, -1);
    d->currentColumn++;
}

// An amp's processChannels built for AVX2 too, with the stages' steps inlined so that
// they take its encoding. Static, so each amp's file keeps its own instance and clones.
template <typename M, typename T>
static VLX_CLONES __attribute__((flatten)) void processCloned(M& m, qwxSafeStorage<T>* channels, int count,
                                                              int channelCount) {
    m.processChannels(channels, count, channelCount);
}

// The tube stages' per-sample steps, each built once for AVX2 too and kept out of
// line, for a chain whose stages inlined would outgrow the instruction cache.
template <typename Tube, typename T>
static VLX_CLONES __attribute__((noinline, flatten)) T triodeStep(Tube& t, T x, T s, int c) {
    return t.process_triode(x, s, c);
}
// inlineEnds as the stages take it.
template <bool inlineEnds = false, typename Tube, typename T>
static VLX_CLONES __attribute__((noinline, flatten)) T triodePair(Tube& a, Tube& b, T x, T xb, T s, int c, T& yb) {
    return a.template process_triode_pair<inlineEnds>(b, x, xb, s, c, yb);
}
template <bool inlineEnds = false, typename Tube, typename T>
static VLX_CLONES __attribute__((noinline, flatten)) void ltpStep(Tube& t, T a, T b, T& p, T& n, T s, int c) {
    t.template process_ltp<inlineEnds>(a, b, p, n, s, c);
}
template <bool inlineEnds = false, typename Tube, typename T>
static VLX_CLONES __attribute__((noinline, flatten)) T pentodeStep(Tube& t, T a, T b, T s, int c) {
    return t.template process_pentode_os<inlineEnds>(a, b, s, c);
}

// A tube's grid filters in the lanes of one cascade, run over n samples of its grid
// input in place as the tube's per-sample step runs them one after the other.
template <typename T, int k>
struct GridFilters {
    using Cascade = qwxcSectionCascade<T, k>;
    const typename Cascade::Stage stages[3];
    Cascade cascade;
    explicit GridFilters(qwxcTube3<T, k>& tube)
        : stages{{&tube.characterIn, true}, {&tube.bypassShelf, false}, {&tube.millerFilter2, false}} {}
    void run(T* grid, int n, int c) {
        cascade.load(stages, c);
        cascade.process(grid, grid, n);
        cascade.store(stages, c);
    }
    // A chunk's input side: the input filters in place over s, then each sample
    // flushed and through the grid filters into grid.
    void fromInput(qwxcSignalIO<T, k>& io, T* s, T* grid, int n, int c) {
        io.process_input_block(s, n, c);
        for (int i = 0; i < n; ++i) grid[i] = qwxFlush(s[i]);
        run(grid, n, c);
    }
    // fromInput as runChunks takes an input side.
    auto input(qwxcSignalIO<T, k>& io) {
        return [this, &io](T* s, T* grid, int n, int c) __attribute__((always_inline)) {
            fromInput(io, s, grid, n, c);
        };
    }
};

// A chain whose stages on the supply's taps, which the output stage's current moves,
// run sample by sample, with what comes before and after them run over a chunk at a
// time: input(s, grid, n, c) fills grid from the chunk s, step(grid[i], c) gives a
// sample, output(s, n, c) finishes the chunk in place; each always_inline, since under
// processCloned's flatten GCC leaves a plain lambda's calls out of the AVX2 clone. Up to
// two channels. With aside, the steps' samples wait in a local array until the chunk is
// done, so that their stores cannot alias the stages' state.
template <bool aside = false, typename T, typename Input, typename Step, typename Output>
inline __attribute__((always_inline)) void runChunks(qwxSafeStorage<T>* channels, int count, int channelCount,
                                                     Input&& input, Step&& step, Output&& output) {
    if (channelCount > 2) channelCount = 2;
    constexpr int kChunk = 64;
    T grid[kChunk];
    T y[aside ? kChunk : 1];
    for (int c = 0; c < channelCount; ++c) {
        T* const samples = channels[c].data();
        for (int at = 0; at < count; at += kChunk) {
            const int n = count - at < kChunk ? count - at : kChunk;
            T* const s = samples + at;
            input(s, grid, n, c);
            T* const out = aside ? y : s;
            for (int i = 0; i < n; ++i) out[i] = step(grid[i], c);
            if (aside) std::copy(y, y + n, s);
            output(s, n, c);
        }
    }
}

// The output side most chains end with: the output filters over the chunk, then the
// level, flushed first where asked.
template <bool flush = false, typename T, int k>
inline void outputAtLevel(qwxcSignalIO<T, k>& io, T* s, int n, int c, T level) {
    io.process_output_block(s, n, c);
    for (int i = 0; i < n; ++i) s[i] = (flush ? qwxFlush(s[i]) : s[i]) * level;
}

}  // namespace ampshared
