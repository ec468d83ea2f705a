// One speaker type in its cabinet, picked up by a microphone: eight band filters
// from the type's speaker-model file, a fixed low shelf and high cut, then the
// break-up stage, the cabinet box and the microphone stage.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include <wx/string.h>

#include "filters/qwxFlush.h"
#include "filters/qwxcGenfilter.h"
#include "qwxModeling/cabinetBox.h"
#include "qwxModeling/miking.h"
#include "qwxModeling/speaker_dist.h"
#include "qwxStorage/qwxRecordFields.h"

// Which speaker-model file a preset uses.
struct SPEAKER_MODEL_SET {
    int32le speakerModel;  // the number in "speakers/model_<n>.eq8"; 0 is the page's "None"
    int32le reserved[4];

    SPEAKER_MODEL_SET() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};
static_assert(sizeof(SPEAKER_MODEL_SET) == 20, "SPEAKER_MODEL_SET is 20 bytes");

// The speaker-model file in its current layout: the byte image of a stored eq8
// module block (its two head words, then the equaliser's record).
struct SPEAKER_MODEL_FILE {
    int32le head[2];  // written 2006, 2006; not examined
    boolxe bandOn[8];
    boolxe bandSecondOrder[8];
    GENFILTER_SET_V1_padded band[8];
    int32le reserved[6];

    SPEAKER_MODEL_FILE() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};
static_assert(sizeof(SPEAKER_MODEL_FILE) == 384, "SPEAKER_MODEL_FILE is 384 bytes");
static_assert(offsetof(SPEAKER_MODEL_FILE, bandOn) == 8 && offsetof(SPEAKER_MODEL_FILE, bandSecondOrder) == 40 &&
                  offsetof(SPEAKER_MODEL_FILE, band) == 72 && offsetof(SPEAKER_MODEL_FILE, reserved) == 360,
              "SPEAKER_MODEL_FILE field offsets");

// The older layout, read and converted, never written.
struct SPEAKER_MODEL_FILE_V1 {
    int32le head;
    int32le bandOn[8];
    int32le bandSecondOrder[8];
    GENFILTER_SET_V1 band[8];
};
static_assert(sizeof(SPEAKER_MODEL_FILE_V1) == 228, "SPEAKER_MODEL_FILE_V1 is 228 bytes");

// "<folder>/speakers/model_<n>.eq8"
wxString speakerModelPath(const wxString& folder, int model);
// The current layout of an older file's contents.
SPEAKER_MODEL_FILE speakerModelConverted(const SPEAKER_MODEL_FILE_V1& old);

template <typename T, int k>
class speaker_model {
public:
    speaker_model() {}
    virtual ~speaker_model() {}
    speaker_model(const speaker_model&) = delete;
    speaker_model& operator=(const speaker_model&) = delete;

    // Reads the file of that number from the resource folder and sets the bands
    // and the fixed filters for sampleRate. A file of the older layout is used and
    // rewritten in the current one (through a temporary file, so a failed rewrite
    // keeps it as it was). On failure every band is off; with `report` the user is
    // told in a box posted to the GUI thread. True when the bands came from the file.
    bool loadSpeakerModelFromDisk(float sampleRate, int model, bool report = true);

    inline float process(float sample, int c) {
        float s = sample;
        for (int i = 0; i < 8; ++i) {
            if (!bandOn[i]) continue;
            s = float(bandSecondOrder[i] ? band[i].inline_process_2nd_denorm(T(s), c)
                                         : band[i].inline_process_1st_denorm(T(s), c));
        }
        s = float(lowShelf.inline_process_2nd_denorm(T(s), c));
        s = float(highCut.inline_process_2nd_denorm(T(s), c));
        s = float(dist.process(T(s), c));
        s = float(box.process(T(s), c));
        return mic.process(s, c);
    }

    // One step of the block form, over count samples of channel c in place, each
    // as process() gives it. The three in turn give the whole model: 0 every band
    // and fixed filter over the whole block in turn, 1 the break-up stage over the
    // block, 2 the box and the microphone. The samples between the steps are
    // rounded to single precision, as process() hands them on. width: the bytes of
    // the vectors the bands, the box's resonances and the microphone's stages run
    // in, 16 or 32; 0 picks 32 where AVX2 runs. after: first-order sections
    // (FirstSection's step, nothing rounded) in series after the microphone, in its
    // lanes. The step is a template argument, so that each use holds only its own
    // step's code, and none is built where the class is instantiated: whoever runs
    // the steps builds them in functions of its own.
    template <int Part>
    __attribute__((always_inline)) inline void processPart(T* s, int count, int c, int width = 0,
                                                           qwxcGenfilter<T, k>* const* after = nullptr,
                                                           int afterCount = 0) {
        static_assert(Part >= 0 && Part < 3, "three steps");
        if (count <= 0) return;
        if (width == 0) width = vectorBytes();
        if constexpr (Part == 1) {
            auto same = [](T x) { return x; };
            auto rounded = [](T x) { return T(float(x)); };
            dist.processBlock(s, count, c, same, rounded);
        } else if constexpr (Part == 2) {
            if (width == 32)
                boxAndMic<32>(s, count, c, after, afterCount);
            else
                boxAndMic<16>(s, count, c, after, afterCount);
        } else {
            bands(s, count, c, width);
        }
    }

    // The width processPart() picks: vectors of 32 bytes where AVX2 runs them,
    // else of 16 (without AVX2 the wider compares fall apart into scalar ones).
    static int vectorBytes() {
#if defined(__x86_64__) || defined(__i386__)
        return __builtin_cpu_supports("avx2") ? 32 : 16;
#else
        return 16;
#endif
    }

    // processPart<2> in the vectors of W bytes with the count of the microphone's
    // stages made a template's, for one that boxStages() gives; built alone, for
    // whoever runs the step as many functions of a smaller body each.
    template <int Stages, int W>
    __attribute__((always_inline)) inline void boxPart(T* s, int count, int c, qwxcGenfilter<T, k>* const* after,
                                                       int afterCount) {
        if (count > 0) boxAndMicBlock<Stages, W>(s, count, c, after, afterCount);
    }
    // The count of the microphone's stages the box's step runs with (0 also when
    // the microphone is off), at most four.
    int boxStages() const {
        const int n = mic.micOff ? 0 : mic.stageCount;
        return n >= 0 && n < 4 ? n : 4;
    }

    miking<T, k> mic;
    cabinetBox<T, k> box;
    speaker_dist<T, k> dist;
    bool bandOn[8] = {};
    bool bandSecondOrder[8] = {};
    qwxcGenfilter<T, k> band[8];
    qwxcGenfilter<T, k> lowShelf;
    qwxcGenfilter<T, k> highCut;

private:
    // The bands and the fixed filters in the sections' lanes.
    __attribute__((always_inline)) inline void bands(T* s, int count, int c, int width) {
        qwxcGenfilter<T, k>* f[10];
        bool second[10];
        int sections = 0;
        for (int i = 0; i < 8; ++i) {
            if (!bandOn[i]) continue;
            f[sections] = &band[i];
            second[sections++] = bandSecondOrder[i];
        }
        f[sections] = &lowShelf;
        second[sections++] = true;
        f[sections] = &highCut;
        second[sections++] = true;
        bool each[10];
        for (int j = 0; j < sections; ++j) each[j] = true;
        if (width == 32)
            lanesFor<32, true>(f, second, each, sections, s, count, c);
        else
            lanesFor<16, true>(f, second, each, sections, s, count, c);
    }

    void setBands(float sampleRate, const SPEAKER_MODEL_FILE& file);

    enum { kRun = 256 };
    typedef qwxcDelayline<T, k> Line;

    // n samples through a line as inline_process gives them one by one: the first
    // lag() outputs from the buffer, the rest the inputs themselves, lag() samples
    // late; only the last length inputs are stored, where the steps would leave
    // them. Without a line the input passes.
    static inline void delayRun(Line& line, const T* x, T* y, int n) {
        if (line.length < 1) {
            std::memcpy(y, x, sizeof(T) * size_t(n));
            return;
        }
        const int d = peek(line, y, n);
        std::memcpy(y + d, x, sizeof(T) * size_t(n - d));
        delayPast(line, x, n);
    }

    // The first of n outputs that the line holds (at most lag()) into y, the line
    // left as it was; returns how many.
    static inline int peek(Line& line, T* y, int n) {
        const int d = std::min(line.lag(), n);
        const int r = line.readPosition;
        line.readBlock(y, d);
        line.readPosition = r;
        return d;
    }

    // The line's state after n inputs through it, as the steps leave it.
    static inline void delayPast(Line& line, const T* x, int n) {
        const int length = line.length;
        if (length < 1) return;
        line.readPosition = int32_t((line.readPosition + n) % length);
        const int skip = n > length ? n - length : 0;
        line.writePosition = int32_t((line.writePosition + skip) % length);
        line.writeBlock(x + skip, n - skip);
    }

    // y = v, with +0 where lo < v < hi: the recursions' flush, in float selects
    // only. The masks' & is an integer op, and on the vector units each crossing
    // between integer and float ops cost the recursion a cycle (two a step).
    // (References: vectors by value change the ABI of the plain build's.)
    template <typename X>
    __attribute__((always_inline)) static inline void flush(X& y, const X& v, const X& hi, const X& lo) {
#if defined(__has_builtin) && __has_builtin(__builtin_assoc_barrier)
        // Else GCC folds the two selects back into one on the masks' and.
        const X above = __builtin_assoc_barrier(v > lo ? X() : v);
#else
        const X above = v > lo ? X() : v;
#endif
        y = v < hi ? above : v;
    }

    // The box's high-pass (on the reflections' sum) and low-pass (on the input)
    // side by side in one vector, each stepping as FirstSection does, and their
    // mix. As two scalar sections in the lanes' loop GCC kept their state on the
    // stack, a store and a load in each step's recursion.
    struct BoxFilters {
        typedef T P __attribute__((vector_size(16)));
        P b0, b1, pole, x1, y1;
        BoxFilters(const qwxcGenfilter<T, k>& h, const qwxcGenfilter<T, k>& l, int c)
            : b0{h.firstB0, l.firstB0},
              b1{h.firstB1, l.firstB1},
              pole{h.firstPole, l.firstPole},
              x1{h.x1[c], l.x1[c]},
              y1{h.y1[c], l.y1[c]} {}
        // The high-pass takes r, the low-pass x.
        __attribute__((always_inline)) inline T operator()(T r, T x) {
            const P in = {r, x};
            // qwxStepSums' order written out: its arguments by reference kept the
            // products on the stack in the sanitizer build, a minute more to compile.
            P v;
            if constexpr (qwxStepSums<T>::inputLast) v = (b1 * x1 + pole * y1) + b0 * in;
            else v = b0 * in + b1 * x1 + pole * y1;
            const P hi = P() + qwxFlushLimit<T>::value;
            x1 = in;
            flush(y1, v, hi, -hi);
#if defined(__x86_64__) || defined(__i386__)
            // Held in registers: without this GCC still spills them in the lanes' loop.
            __asm__("" : "+x"(x1), "+x"(y1));
#endif
            return y1[1] + (y1[0] * T(0.2)) * T(0.25);
        }
        void put(qwxcGenfilter<T, k>& h, qwxcGenfilter<T, k>& l, int c) const {
            h.x1[c] = x1[0], h.y1[c] = y1[0];
            l.x1[c] = x1[1], l.y1[c] = y1[1];
        }
    };

    // The box and the microphone, the count of the microphone's stages made a
    // template's, in vectors of W bytes.
    template <int W>
    __attribute__((always_inline)) inline void boxAndMic(T* s, int count, int c, qwxcGenfilter<T, k>* const* after,
                                                         int afterCount) {
        switch (boxStages()) {
            case 0: boxAndMicBlock<0, W>(s, count, c, after, afterCount); break;
            case 1: boxAndMicBlock<1, W>(s, count, c, after, afterCount); break;
            case 2: boxAndMicBlock<2, W>(s, count, c, after, afterCount); break;
            case 3: boxAndMicBlock<3, W>(s, count, c, after, afterCount); break;
            default: boxAndMicBlock<4, W>(s, count, c, after, afterCount); break;
        }
    }

    // box.process() then mic.process() on each sample, as the block form rounds
    // between them, with the microphone's stages counted by Stages (0 also when it
    // is off), the sections in vectors of W bytes, then the first-order sections
    // after[0..afterCount-1] (at most two) in the last lanes. The delay lines go a
    // run of up to kRun samples at a time.
    template <int Stages, int W>
    __attribute__((always_inline)) inline void boxAndMicBlock(T* s, int count, int c,
                                                              qwxcGenfilter<T, k>* const* after, int afterCount) {
        Line* reflections = box.reflections[c];
        const int paths = mic.micOff ? 0 : mic.speakerCount;
        const int run = kRun;
        T gain[8];
        for (int j = 0; j < paths; ++j) gain[j] = T(mic.pathGain[j][c]);
        T delayed[5][kRun];
        // The box's two first-order filters and their mix for sample i of a run.
        // Their state goes back to the filters after each run: held across the
        // lines' copies (calls) GCC kept it on the stack for the whole loop.
        auto mixed = [&](BoxFilters& filters, const T* x, int i) __attribute__((always_inline)) {
            const T r = (((delayed[0][i] + delayed[1][i]) + delayed[2][i]) + delayed[3][i]) + delayed[4][i];
            return filters(r, x[i]);
        };
        qwxcGenfilter<T, k>* f[10] = {&box.widthResonance, &box.heightResonance, &box.depthResonance};
        bool order[10] = {true, true, true, true, true, true, true, true, true, true};
        // What a section hands on is rounded where process() rounds it; the
        // sections after the microphone round nothing.
        bool rounded[10] = {false, false, true};
        if (mic.micOff) {
            // The mix over the block, then the resonances in series in lanes,
            // rounded only at the end.
            for (int at = 0; at < count; at += run) {
                const int n = std::min(run, count - at);
                T* x = s + at;
                for (int p = 0; p < 5; ++p) delayRun(reflections[p], x, delayed[p], n);
                BoxFilters filters(box.highPass, box.lowPass, c);
                for (int i = 0; i < n; ++i) x[i] = mixed(filters, x, i);
                filters.put(box.highPass, box.lowPass, c);
            }
            for (int j = 0; j < afterCount; ++j) {
                f[3 + j] = after[j];
                order[3 + j] = false;
                rounded[3 + j] = false;
            }
            if (afterCount > 0)
                lanesFor<W, true>(f, order, rounded, 3 + afterCount, s, count, c);
            else
                lanesFor<W, false>(f, order, rounded, 3, s, count, c);
            return;
        }
        // The mix, the resonances, the paths' sum, the stages and the cone shelf
        // in one pass of lanes, a run at a time: the mix steps as the first lane
        // takes it, and the paths' sum joins the lanes where the last resonance
        // hands on, each output rounded as process() rounds it. A path's first
        // lag() outputs of a run are in its line, the rest are what the
        // resonances gave earlier in the run.
        for (int j = 0; j < Stages; ++j) {
            f[3 + j] = &mic.stages[j][c];
            rounded[3 + j] = true;
        }
        f[3 + Stages] = &mic.coneShelf;
        order[3 + Stages] = false;
        rounded[3 + Stages] = true;
        for (int j = 0; j < afterCount; ++j) {
            f[4 + Stages + j] = after[j];
            order[4 + Stages + j] = false;
            rounded[4 + Stages + j] = false;
        }
        // Path 0's head is followed in first by the run's resonances, so that its
        // sample m is first[m] whether the line or the run holds it.
        T first[2 * kRun], heads[8][kRun];
        T* pathHead[8] = {first};
        for (int j = 1; j < paths; ++j) pathHead[j] = heads[j];
        int lags[8];
        for (int at = 0; at < count; at += run) {
            const int n = std::min(run, count - at);
            T* x = s + at;
            for (int p = 0; p < 5; ++p) delayRun(reflections[p], x, delayed[p], n);
            for (int j = 0; j < paths; ++j) {
                lags[j] = mic.paths[j][c].lag();
                peek(mic.paths[j][c], pathHead[j], n);
            }
            T* const resonated = paths > 0 ? first + std::min(lags[0], n) : first;
            BoxFilters filters(box.highPass, box.lowPass, c);
            auto feed = [&](int i) __attribute__((always_inline)) { return mixed(filters, x, i); };
            auto join = [&](int m, T v) __attribute__((always_inline)) {
                resonated[m] = v;
                float total = 0.0f;
                if (__builtin_expect(paths == 1, 1)) {
                    // One speaker, the common case: no loop to keep registers for,
                    // and no branch between the line and the run.
                    return T(float(T(total) + first[m] * gain[0]));
                }
                for (int j = 0; j < paths; ++j) {
                    const T d = m < lags[j] ? pathHead[j][m] : resonated[m - lags[j]];
                    total = float(T(total) + d * gain[j]);
                }
                return T(total);
            };
            lanesFor<W, true, 3>(f, order, rounded, 4 + Stages + afterCount, x, n, c, feed, join);
            filters.put(box.highPass, box.lowPass, c);
            for (int j = 0; j < paths; ++j) delayPast(mic.paths[j][c], resonated, n);
        }
    }

    // GCC with the sanitizers follows the branches below for counts of sections
    // that never come (there are at most ten) and warns of reads past the flags.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
    // As many vectors of B bytes as the sections need (at most ten sections).
    template <int B, bool Round>
    __attribute__((always_inline)) static inline void lanesFor(qwxcGenfilter<T, k>* const* f, const bool* second,
                                                               const bool* rounded, int sections, T* s, int count,
                                                               int c) {
        lanesFor<B, Round, 0>(f, second, rounded, sections, s, count, c, Plain{s}, Pass{});
    }
    // With the first lane's input from feed(i) (called once for each i in turn),
    // and, for J > 0, lane J's from join(m, what lane J - 1 gave for sample m); J
    // is then below the count of sections.
    template <int B, bool Round, int J, typename Feed, typename Join>
    __attribute__((always_inline)) static inline void lanesFor(qwxcGenfilter<T, k>* const* f, const bool* second,
                                                               const bool* rounded, int sections, T* s, int count,
                                                               int c, Feed&& feed, Join&& join) {
        enum { L = int(B / sizeof(T)) };
        if (sections <= L)
            sectionLanes<B, 1, Round, J>(f, second, rounded, sections, s, count, c, feed, join);
        else if (sections <= 2 * L)
            sectionLanes<B, 2, Round, J>(f, second, rounded, sections, s, count, c, feed, join);
        else if (sections <= 3 * L)
            sectionLanes<B, 3, Round, J>(f, second, rounded, sections, s, count, c, feed, join);
        else
            sectionLanes<B, (10 + L - 1) / L, Round, J>(f, second, rounded, sections, s, count, c, feed, join);
    }
    struct Plain {
        const T* s;
        T operator()(int i) const { return s[i]; }
    };
    struct Pass {
        T operator()(int, T v) const { return v; }
    };

    // The sections f[0..sections-1] in series over the block, the output of each
    // section j with rounded[j] rounded to single precision (without Round only
    // the last one's may be, as the box rounds its resonances), in the lanes of Q vectors of
    // B bytes: section j takes sample i - 2j at step i, from what section j - 1
    // gave two steps before, so that a step waits only on each lane's own
    // recursion, not on the section before it. A second-order lane steps as
    // Section does; a first-order one (second[j] false) as FirstSection does,
    // through the same form with b2 = a2 = 0 and a1 = -pole and its older history
    // read as 0: a difference can only be the sign of a zero sum, which the flush
    // makes +0.
    template <int B, int Q, bool Round, int J, typename Feed, typename Join>
    __attribute__((always_inline)) static inline void sectionLanes(qwxcGenfilter<T, k>* const* f, const bool* second,
                                                                   const bool* rounded, int sections, T* s, int count,
                                                                   int c, Feed& feed, Join& join) {
        typedef typename std::conditional<sizeof(T) == 4, int32_t, int64_t>::type Bits;
        enum { L = int(B / sizeof(T)), N = Q * L };
        typedef T V __attribute__((vector_size(B)));
        typedef Bits M __attribute__((vector_size(B)));
        // Every lane written once, those past the sections' as zeros (see below
        // for the lanes' own input): zeroed whole first, the tables took a rep
        // stos each call.
        T t[9][N];
        Bits order[N], first[N], rounds[N];
#pragma GCC unroll 1
        for (int j = 0; j < N; ++j) {
            first[j] = Bits(2 * j);
            if (j >= sections) {
#pragma GCC unroll 9
                for (int q = 0; q < 9; ++q) t[q][j] = T(0);
                // With their own input the middle steps watch for small values
                // (the unflushed runs below): a1 = -1 and y1 = 1 hold this
                // unused lane at 1, so it never asks for the flushed run.
                if constexpr (J == 0) t[3][j] = T(-1), t[7][j] = T(1);
                order[j] = rounds[j] = Bits(0);
                continue;
            }
            const qwxcGenfilter<T, k>& g = *f[j];
            const bool two = second[j];
            const T lane[9] = {two ? g.nb0 : g.firstB0, two ? g.nb1 : g.firstB1, two ? g.nb2 : T(0),
                               two ? g.na1 : -g.firstPole, two ? g.na2 : T(0), g.x1[c],
                               two ? g.x2[c] : T(0), g.y1[c], two ? g.y2[c] : T(0)};
#pragma GCC unroll 9
            for (int q = 0; q < 9; ++q) t[q][j] = lane[q];
            order[j] = two ? Bits(-1) : Bits(0);
            rounds[j] = rounded[j] ? Bits(-1) : Bits(0);
        }
        // Loops over the vectors unrolled, so that every vector stays in a register.
        V b0[Q], b1[Q], b2[Q], a1[Q], a2[Q], x1[Q], x2[Q], y1[Q], y2[Q];
        M keep[Q], start[Q], rounding[Q];
#pragma GCC unroll 5
        for (int q = 0; q < Q; ++q) {
            V* const to[9] = {b0, b1, b2, a1, a2, x1, x2, y1, y2};
#pragma GCC unroll 9
            for (int r = 0; r < 9; ++r) std::memcpy(&to[r][q], t[r] + q * L, sizeof(V));
            std::memcpy(&keep[q], order + q * L, sizeof(M));
            std::memcpy(&rounding[q], rounds + q * L, sizeof(M));
            std::memcpy(&start[q], first + q * L, sizeof(M));
        }
        const V hi = V() + qwxFlushLimit<T>::value, lo = V() - qwxFlushLimit<T>::value;
        const int lag = 2 * (sections - 1), out = sections - 1;
        // Lane 0 takes the input, lane j >= 1 what lane j - 1 gave two steps ago,
        // rounded to single precision where rounded[j - 1]. A feed with steps of
        // its own (the box's mix and filters) is called two samples ahead of the
        // one lane 0 takes: taken in the same step, its chain and the lanes' made
        // one long wait that the steps in flight could not cover.
        enum { kAhead = 2 };
        T soon[kAhead];
        if constexpr (J > 0)
            for (int d = 0; d < kAhead; ++d) soon[d] = d < count ? feed(d) : T(0);
        // v in every lane: one broadcast, where a vector of zeros and v took two
        // inserts (only the one lane read matters). GCC still zeroes the others
        // with an insert unless an empty asm hands it v as a vector's low lane.
        auto spread = [](V& to, T v) __attribute__((always_inline)) {
#if defined(__GNUC__) && !defined(__clang__) && defined(__SSE2__)
            typedef T S __attribute__((vector_size(16)));
            S one;
            __asm__("" : "=x"(one) : "0"(v));
#else
            V one = V();
            one[0] = v;
#endif
            if constexpr (L == 8)
                to = __builtin_shufflevector(one, one, 0, 0, 0, 0, 0, 0, 0, 0);
            else if constexpr (L == 4)
                to = __builtin_shufflevector(one, one, 0, 0, 0, 0);
            else
                to = __builtin_shufflevector(one, one, 0, 0);
        };
        // Lane l of x takes lane l - 1 of older, lane 0 of each vector the last of
        // the one before (the first the input's).
        auto shift = [&](V* x, const V& in, const V* older) __attribute__((always_inline)) {
#pragma GCC unroll 5
            for (int q = 0; q < Q; ++q) {
                const V before = q == 0 ? in : older[q - 1];
                if constexpr (L == 8)
                    x[q] = __builtin_shufflevector(before, older[q], 7, 8, 9, 10, 11, 12, 13, 14);
                else if constexpr (L == 4)
                    x[q] = __builtin_shufflevector(before, older[q], 3, 4, 5, 6);
                else
                    x[q] = __builtin_shufflevector(before, older[q], 1, 2);
            }
        };
        // Lane J % L of a vector: the join's. Hidden from GCC, which otherwise
        // turns the select into an immediate blend (three cycles on the vector
        // units, against one).
        M joinLane = M();
        joinLane[J % L] = Bits(-1);
        __asm__("" : "+m"(joinLane));
        // Without fetch (the last steps, all past count - kAhead) no feed call is built.
        // With inside (the middle steps, lag <= i < count - 1) the join's sample is
        // known to be in the block: the join's lane J is one of the sections'.
        auto input = [&](int i, V* x, auto fetch, auto inside) __attribute__((always_inline)) {
            T next;
            if constexpr (J > 0) {
                next = soon[0];
                for (int d = 0; d + 1 < kAhead; ++d) soon[d] = soon[d + 1];
                if constexpr (decltype(fetch)::value)
                    soon[kAhead - 1] = i + kAhead < count ? feed(i + kAhead) : T(0);
            } else {
                next = i < count ? feed(i) : T(0);
            }
            V in;
            spread(in, next);
            V older[Q];
#pragma GCC unroll 5
            for (int q = 0; q < Q; ++q) {
                older[q] = y2[q];
                if constexpr (Round && sizeof(T) == 8) {
                    typedef float F __attribute__((vector_size(L * sizeof(float))));
                    const V r = __builtin_convertvector(__builtin_convertvector(older[q], F), V);
                    older[q] = rounding[q] ? r : older[q];
                }
            }
            if constexpr (J > 0 && J / L < Q) {
                const int m = i - 2 * J;
                if (decltype(inside)::value || (m >= 0 && m < count)) {
                    // Put in after the shift by a variable blend, a cycle; inserted
                    // into the vector before it the join added more than four to
                    // the path from one lane's output to the next one's input.
                    V joined;
                    spread(joined, join(m, older[(J - 1) / L][(J - 1) % L]));
                    shift(x, in, older);
                    x[J / L] = joinLane ? joined : x[J / L];
                    return;
                }
            }
            shift(x, in, older);
        };
        // Vector q's sum v on input x, with its histories moved on; the caller
        // puts the new y1. (v by reference: a wide vector returned by value
        // would change the ABI without AVX.)
        auto sectionSum = [&](int q, const V& x, V& v) __attribute__((always_inline)) {
            // qwxStepSums' order written out, as in BoxFilters.
            const V p2 = b2[q] * (V)((M)x2[q] & keep[q]), q2 = a2[q] * (V)((M)y2[q] & keep[q]);
            if constexpr (qwxStepSums<T>::inputLast)
                v = ((b1[q] * x1[q] + p2 - q2) - a1[q] * y1[q]) + b0[q] * x;
            else
                v = b0[q] * x + b1[q] * x1[q] + p2 - a1[q] * y1[q] - q2;
            x2[q] = x1[q];
            x1[q] = x;
            y2[q] = y1[q];
        };
        auto step = [&](const V* x) __attribute__((always_inline)) {
#pragma GCC unroll 5
            for (int q = 0; q < Q; ++q) {
                V v;
                sectionSum(q, x[q], v);
                flush(y1[q], v, hi, lo);
            }
        };
        const int outVector = out / L, outLane = out % L;
        const bool roundOut = rounded[out];
        auto emit = [&](int i) __attribute__((always_inline)) {
            if (i < lag) return;
            T y = 0;
#pragma GCC unroll 5
            for (int q = 0; q < Q; ++q)
                if (q == outVector) y = y1[q][outLane];
            s[i - lag] = roundOut ? T(float(y)) : y;
        };
        // The histories after the edge steps from count - 1 on, stored whole, by
        // edge step (the first ones, then the last ones): lane j's last sample
        // is at step count - 1 + 2j, always an edge step, and its history after
        // it is read back for put(). (Kept in the loop by selects, it cost the
        // edge steps a compare and four selects a vector.)
        enum { kEdges = 4 * 9 + 1 };
        alignas(B) T settled[kEdges][4][N];
        const int steps = count + lag;
        const int head = lag, middle = std::max(head, count - 1);
        auto edgeSlot = [&](int i) __attribute__((always_inline)) { return i < head ? i : head + i - middle; };
        // Where some lanes have no sample: a lane before its first keeps its
        // history. Those are all in the first edge steps (fetch's), before step
        // lag; in the last ones only lanes past the sections' have none, whose
        // values no lane reads.
        auto edge = [&](int i, auto fetch) __attribute__((always_inline)) {
            V x[Q];
            input(i, x, fetch, std::false_type());
            V ox1[Q], ox2[Q], oy1[Q], oy2[Q];
#pragma GCC unroll 5
            for (int q = 0; q < Q; ++q) {
                ox1[q] = x1[q];
                ox2[q] = x2[q];
                oy1[q] = y1[q];
                oy2[q] = y2[q];
            }
            step(x);
            if constexpr (decltype(fetch)::value) {
#pragma GCC unroll 5
                for (int q = 0; q < Q; ++q) {
                    const M early = start[q] > (M() + Bits(i));
                    x1[q] = (V)((early & (M)ox1[q]) | (~early & (M)x1[q]));
                    x2[q] = (V)((early & (M)ox2[q]) | (~early & (M)x2[q]));
                    y1[q] = (V)((early & (M)oy1[q]) | (~early & (M)y1[q]));
                    y2[q] = (V)((early & (M)oy2[q]) | (~early & (M)y2[q]));
                }
            }
            if (!decltype(fetch)::value || i >= count - 1) {
                T(&to)[4][N] = settled[edgeSlot(i)];
#pragma GCC unroll 5
                for (int q = 0; q < Q; ++q) {
                    std::memcpy(to[0] + q * L, &x1[q], sizeof(V));
                    std::memcpy(to[1] + q * L, &x2[q], sizeof(V));
                    std::memcpy(to[2] + q * L, &y1[q], sizeof(V));
                    std::memcpy(to[3] + q * L, &y2[q], sizeof(V));
                }
            }
            emit(i);
        };
        int i = 0;
        for (; i < head; ++i) edge(i, std::true_type());
        if constexpr (J == 0) {
            // With its own input, the middle steps go a run at a time without
            // the flush, which then waits on no recursion, keeping the least
            // magnitude each lane gave. Where that is small, the flush might
            // have changed a value: the run is taken again from its start, with
            // the flush, and so is the next one (the signal may have gone quiet).
            enum { kUnflushedRun = 64 };
            T kept[kUnflushedRun];
            bool fast = true;
            const M magnitude = M() + Bits(~(Bits(1) << (8 * sizeof(T) - 1)));
            // One vector of least magnitudes for all Q: one more register each
            // put them on the stack, a load and a store in each step.
            auto stepAndLeast = [&](const V* x, V& least, auto flushing) __attribute__((always_inline)) {
                V now[Q];
#pragma GCC unroll 5
                for (int q = 0; q < Q; ++q) {
                    V v;
                    sectionSum(q, x[q], v);
                    if constexpr (decltype(flushing)::value) flush(y1[q], v, hi, lo);
                    else y1[q] = v;
                    now[q] = (V)((M)v & magnitude);
                }
#pragma GCC unroll 5
                for (int q = 1; q < Q; ++q) now[0] = now[q] < now[0] ? now[q] : now[0];
                least = now[0] < least ? now[0] : least;
            };
            auto small = [&](const V& least) __attribute__((always_inline)) {
                const M any = least < hi;
                Bits lanes[L];
                std::memcpy(lanes, &any, sizeof lanes);
                Bits all = 0;
                for (int l = 0; l < L; ++l) all |= lanes[l];
                return all != 0;
            };
            while (i < middle) {
                const int end = std::min(middle, i + int(kUnflushedRun));
                V least = hi;
                if (fast) {
                    V sx1[Q], sx2[Q], sy1[Q], sy2[Q];
#pragma GCC unroll 5
                    for (int q = 0; q < Q; ++q) {
                        sx1[q] = x1[q], sx2[q] = x2[q], sy1[q] = y1[q], sy2[q] = y2[q];
                    }
                    // The run's inputs, which its outputs overwrite.
                    std::memcpy(kept, s + i, sizeof(T) * size_t(end - i));
                    for (int m = i; m < end; ++m) {
                        V x[Q];
                        input(m, x, std::true_type(), std::true_type());
                        stepAndLeast(x, least, std::false_type());
                        emit(m);
                    }
                    if (__builtin_expect(!small(least), 1)) {
                        i = end;
                        continue;
                    }
#pragma GCC unroll 5
                    for (int q = 0; q < Q; ++q) x1[q] = sx1[q], x2[q] = sx2[q], y1[q] = sy1[q], y2[q] = sy2[q];
                    std::memcpy(s + i, kept, sizeof(T) * size_t(end - i));
                }
                least = hi;
                for (int m = i; m < end; ++m) {
                    V x[Q];
                    input(m, x, std::true_type(), std::true_type());
                    stepAndLeast(x, least, std::true_type());
                    emit(m);
                }
                fast = !small(least);
                i = end;
            }
        } else {
            for (; i < middle; ++i) {
                V x[Q];
                input(i, x, std::true_type(), std::true_type());
                step(x);
                emit(i);
            }
        }
        for (; i < steps; ++i) edge(i, std::false_type());
        for (int j = 0; j < sections; ++j) {
            const T(&h)[4][N] = settled[edgeSlot(count - 1 + 2 * j)];
            qwxcGenfilter<T, k>& g = *f[j];
            g.x1[c] = h[0][j];
            g.y1[c] = h[2][j];
            if (!second[j]) continue;
            g.x2[c] = h[1][j];
            g.y2[c] = h[3][j];
        }
    }
#pragma GCC diagnostic pop
};

extern template class speaker_model<float, 0>;
extern template class speaker_model<double, 1>;
