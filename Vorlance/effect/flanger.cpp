#include "Vorlance/effect/flanger.h"

#include <cstring>
#include <new>
#include <type_traits>

#include "Vorlance/effect/ModulationPanels.h"
#include "qwxStorage/qwxMath.h"
#include "qwxStorage/qwxTargetClones.h"

namespace {

typedef qwxcChorus<float, 0> FloatStage;
typedef FloatStage::ToneLanes FloatTone;

// 32 bytes: one AVX register, two SSE registers.
typedef float F8 __attribute__((vector_size(32)));
typedef int32_t I8 __attribute__((vector_size(32)));

// One piece's groups of four samples (see runPipelined), its two tone stacks side
// by side: lanes 0-3 the first stage's, lanes 4-7 the second's.
struct PieceGroups {
    FloatTone* tone1;
    FloatTone* tone2;
    const FloatStage::Line* line2;
    const FloatStage::Line::Plan* plan2;
    float* s;
    const float* y1;
    qwxcGenfilter<float, 0>::Section* lowPass;
    int groups;
    float w1, w2, fb2, gain;
    // A tone-lane stage whose filters (up to the count) are all active needs no select.
    bool select[2];
};

__attribute__((always_inline)) inline void join8(const FloatTone::V& a, const FloatTone::V& b, F8& out) {
    std::memcpy(&out, &a, sizeof a);
    std::memcpy(reinterpret_cast<char*>(&out) + sizeof a, &b, sizeof b);
}
__attribute__((always_inline)) inline void split8(const F8& v, FloatTone::V& a, FloatTone::V& b) {
    std::memcpy(&a, &v, sizeof a);
    std::memcpy(&b, reinterpret_cast<const char*>(&v) + sizeof a, sizeof b);
}

// A tone-lane stage on eight lanes: the same operations as ToneLanes::Stage. Without
// the select a lane past the count gives +0 instead of its input; no one reads it.
struct Stage8 {
    F8 b0, b1, pole, x1, y1;
    I8 on;
    template <bool select>
    __attribute__((always_inline)) inline void step(const F8& x, F8& out) {
        const I8 magnitudeMask = I8() + int32_t(0x7fffffff);
        F8 y = b0 * x + b1 * x1 + pole * y1;
        const I8 tiny = (F8)((I8)y & magnitudeMask) < (F8() + qwxFlushLimit<float>::value);
        y = (F8)(~tiny & (I8)y);
        x1 = x;
        y1 = y;
        out = select ? (F8)((on & (I8)y) | (~on & (I8)x)) : y;
    }
};

// Four samples' eight lanes summed sample by sample in pair order from zero, each
// half with its own count, as ToneLanes::sumLanes does on four: past a half's count
// that half adds +0, which leaves a sum that started from +0 unchanged (it is never -0).
__attribute__((always_inline)) inline void sum8(const F8* v, const I8* within, F8& out) {
    const F8 lo01 = __builtin_shufflevector(v[0], v[1], 0, 8, 1, 9, 4, 12, 5, 13);
    const F8 lo23 = __builtin_shufflevector(v[2], v[3], 0, 8, 1, 9, 4, 12, 5, 13);
    const F8 hi01 = __builtin_shufflevector(v[0], v[1], 2, 10, 3, 11, 6, 14, 7, 15);
    const F8 hi23 = __builtin_shufflevector(v[2], v[3], 2, 10, 3, 11, 6, 14, 7, 15);
    F8 c[4];
    c[0] = __builtin_shufflevector(lo01, lo23, 0, 1, 8, 9, 4, 5, 12, 13);
    c[1] = __builtin_shufflevector(lo01, lo23, 2, 3, 10, 11, 6, 7, 14, 15);
    c[2] = __builtin_shufflevector(hi01, hi23, 0, 1, 8, 9, 4, 5, 12, 13);
    c[3] = __builtin_shufflevector(hi01, hi23, 2, 3, 10, 11, 6, 7, 14, 15);
    F8 s = F8();
    for (int j = 0; j < 4; ++j) s = s + (F8)((I8)c[j] & within[j]);
    out = s;
}

template <bool select0, bool select1>
__attribute__((always_inline)) inline void groupsWith(const PieceGroups& a) {
    Stage8 st[2];
    for (int j = 0; j < 2; ++j) {
        const FloatTone::Stage& p = a.tone1->stage[j][0];
        const FloatTone::Stage& q = a.tone2->stage[j][0];
        join8(p.b0, q.b0, st[j].b0);
        join8(p.b1, q.b1, st[j].b1);
        join8(p.pole, q.pole, st[j].pole);
        join8(p.x1, q.x1, st[j].x1);
        join8(p.y1, q.y1, st[j].y1);
        std::memcpy(&st[j].on, &p.on, sizeof p.on);
        std::memcpy(reinterpret_cast<char*>(&st[j].on) + sizeof p.on, &q.on, sizeof q.on);
    }
    FloatStage::Line l2 = *a.line2;
    const FloatStage::Line::Plan& plan2 = *a.plan2;
    float* const s = a.s;
    const float* const y1 = a.y1;
    const int groups = a.groups, count1 = a.tone1->count, count2 = a.tone2->count;
    I8 within[4];
    for (int j = 0; j < 4; ++j)
        for (int q = 0; q < 8; ++q) within[j][q] = j < (q < 4 ? count1 : count2) ? -1 : 0;
    const F8 keep = {1.0f - a.w1, 1.0f - a.w1, 1.0f - a.w1, 1.0f - a.w1,
                     1.0f - a.w2, 1.0f - a.w2, 1.0f - a.w2, 1.0f - a.w2};
    const F8 wet = {a.w1, a.w1, a.w1, a.w1, a.w2, a.w2, a.w2, a.w2};
    const float fb2 = a.fb2, gain = a.gain;
    qwxcGenfilter<float, 0>::Section low = *a.lowPass;
    const I8 lower = {-1, -1, -1, -1, 0, 0, 0, 0};
    // Group g's first tone stack in the low lanes, group g-1's second line and tone
    // stack in the high ones; a half with no group keeps its state.
    auto turn = [&](auto firstTag, auto secondTag, int g) __attribute__((always_inline)) {
        constexpr bool first = decltype(firstTag)::value, second = decltype(secondTag)::value;
        const int i1 = 4 * g, i2 = 4 * (g - 1);
        F8 x1Kept[2], y1Kept[2];
        if (!(first && second))
            for (int j = 0; j < 2; ++j) {
                x1Kept[j] = st[j].x1;
                y1Kept[j] = st[j].y1;
            }
        float s1[4] = {};
        if (second) std::memcpy(s1, s + i2, sizeof s1);
        F8 v[4];
        for (int q = 0; q < 4; ++q) {
            const float in1 = first ? 10.0f * y1[i1 + q] : 0.0f;
            const float in2 = second ? 10.0f * l2.readWrite(plan2, i2 + q, s1[q], fb2) : 0.0f;
            const F8 x = {in1, in1, in1, in1, in2, in2, in2, in2};
            F8 t;
            st[0].template step<select0>(x, t);
            st[1].template step<select1>(t, v[q]);
        }
        if (!(first && second)) {
            const I8 moved = first ? lower : ~lower;
            for (int j = 0; j < 2; ++j) {
                st[j].x1 = (F8)((moved & (I8)st[j].x1) | (~moved & (I8)x1Kept[j]));
                st[j].y1 = (F8)((moved & (I8)st[j].y1) | (~moved & (I8)y1Kept[j]));
            }
        }
        F8 sum;
        sum8(v, within, sum);
        // The halves joined in registers: a whole load of two half stores waits.
        FloatTone::V dry1 = FloatTone::V(), dry2;
        if (first) std::memcpy(&dry1, s + i1, sizeof dry1);
        std::memcpy(&dry2, s1, sizeof dry2);
        const F8 dry = __builtin_shufflevector(dry1, dry2, 0, 1, 2, 3, 4, 5, 6, 7);
        const F8 mixed = dry * keep + sum * wet;
        if (first) std::memcpy(s + i1, &mixed, 4 * sizeof(float));
        if (second) std::memcpy(s + i2, reinterpret_cast<const float*>(&mixed) + 4, 4 * sizeof(float));
    };
    // Group g's low pass, after its second stage.
    auto lowGroup = [&](int g) __attribute__((always_inline)) {
        for (int q = 0; q < 4; ++q) s[4 * g + q] = low(s[4 * g + q]) * gain;
    };
    typedef std::true_type Y;
    typedef std::false_type N;
    turn(Y(), N(), 0);
    if (groups > 1) turn(Y(), Y(), 1);
    for (int g = 2; g < groups; ++g) {
        turn(Y(), Y(), g);
        lowGroup(g - 2);
    }
    turn(N(), Y(), groups);
    if (groups > 1) lowGroup(groups - 2);
    lowGroup(groups - 1);
    for (int j = 0; j < 2; ++j) {
        FloatTone::Stage& p = a.tone1->stage[j][0];
        FloatTone::Stage& q = a.tone2->stage[j][0];
        split8(st[j].x1, p.x1, q.x1);
        split8(st[j].y1, p.y1, q.y1);
    }
    *a.lowPass = low;
}

VLX_CLONES void runGroups(const PieceGroups& a) {
    if (a.select[0])
        a.select[1] ? groupsWith<true, true>(a) : groupsWith<true, false>(a);
    else
        a.select[1] ? groupsWith<false, true>(a) : groupsWith<false, false>(a);
}

}  // namespace

// The second stage follows the first at these ratios.
static const float kSpeed2 = 2.71f, kDepth2 = 0.67f, kDelay2 = 0.39f, kFeedback2 = -0.85f;

template <typename T, int k>
flanger<T, k>::flanger(qwxcGenericNative<T, k>* owner) : Base(owner) {
    this->OnSetPreset(nullptr, 0);
}

template <typename T, int k>
void flanger<T, k>::writeDefaults() {
    CHORUS_SET& a = this->preset.chorusSet;
    a.speed = 0.1f;
    a.depth = 6.0f;
    a.feedback = 6.0f;
    a.delayMs = 5.0f;
    a.lengthMs = 200.0f;
    a.width = 9.0f;
    a.mix = 100.0f;
    a.coloring = 5.0f;
    const struct {
        float freq, Q;
        int type;
    } filters[3] = {{278.0f, 0.5f, GENFILTER_LS}, {1678.0f, 0.5f, GENFILTER_HS}, {5678.0f, 0.7f, GENFILTER_HS}};
    for (int j = 0; j < 3; ++j) {
        a.filter[j].freq = filters[j].freq;
        a.filter[j].dB = 0.0f;
        a.filter[j].Q = filters[j].Q;
        a.filter[j].gainDB = 0.0f;
        a.filter[j].type = filters[j].type;
    }
    a.toneStack.bass = 7.0f;
    a.toneStack.mid = 4.0f;
    a.toneStack.treble = 8.0f;
    a.toneStack.extra = 5.0f;
    a.toneStack.model = 1;
    this->preset.outputLevel = 0.0f;

    CHORUS_SET& b = this->preset.chorusSet2;
    b = a;
    b.speed = kSpeed2 * float(a.speed);
    b.depth = kDepth2 * float(a.depth);
    b.delayMs = kDelay2 * float(a.delayMs);
    b.feedback = kFeedback2 * float(a.feedback);
    b.mix = 45.0f;
    b.toneStack.bass = 2.0f;
    b.toneStack.mid = 10.0f;
    b.toneStack.treble = 5.0f;
    b.toneStack.model = 0;
}

// Both sets' fields are written first; every stage then reads its own set.
template <typename T, int k>
void flanger<T, k>::applyParam(int id, float v) {
    PRESET_FLANGER& p = this->preset;
    switch (id) {
        case VLX_PARAM_EFFECT_OUTPUT_LEVEL: outputGain = T(qwxDbToGain(v - 3.0f)); return;
        case VLX_PARAM_MOD_DELAY: p.chorusSet2.delayMs = kDelay2 * v; break;
        case VLX_PARAM_MOD_DEPTH: p.chorusSet2.depth = kDepth2 * v; break;
        default: break;
    }
    for (int c = 0; c < 2; ++c) {
        qwxcChorus<T, k>& a = stage1[c];
        qwxcChorus<T, k>& b = stage2[c];
        switch (id) {
            case VLX_PARAM_MOD_DELAY:
                a.setDelayMs(T(float(p.chorusSet.delayMs)));
                b.setDelayMs(T(float(p.chorusSet2.delayMs)));
                break;
            case VLX_PARAM_MOD_MIX: a.setMixPercent(T(float(p.chorusSet.mix))); break;
            case VLX_PARAM_MOD_MIX_2: b.setMixPercent(T(float(p.chorusSet2.mix))); break;
            case VLX_PARAM_MOD_FEEDBACK:
                a.setFeedbackLin10(T(float(p.chorusSet.feedback)));
                b.setFeedbackLin10(T(float(p.chorusSet2.feedback)));
                break;
            case VLX_PARAM_MOD_SPEED:
                a.setSpeedLin10(T(float(p.chorusSet.speed)));
                b.setSpeedLin10(T(float(p.chorusSet2.speed)));
                break;
            case VLX_PARAM_MOD_DEPTH:
                a.setDepthLin10(T(float(p.chorusSet.depth)));
                b.setDepthLin10(T(float(p.chorusSet2.depth)));
                break;
            case VLX_PARAM_MOD_WIDTH: a.setWidthLin10(T(float(p.chorusSet.width))); break;
            case VLX_PARAM_MOD_COLORING: a.setColoringLin10(T(float(p.chorusSet.coloring))); break;
            default: break;
        }
    }
}

// 142 and 143 keep the first stage's scaled values; a value written reads back as written.
template <typename T, int k>
int flanger<T, k>::OnParamToCore(int id, float f, int i, bool b) {
    CHORUS_SET& a = this->preset.chorusSet;
    CHORUS_SET& s = this->preset.chorusSet2;
    if (id == VLX_PARAM_MOD_FEEDBACK) {
        a.feedback = 0.9f * f;
        s.feedback = kFeedback2 * float(a.feedback);
    } else if (id == VLX_PARAM_MOD_SPEED) {
        a.speed = 0.2f * f;
        s.speed = kSpeed2 * float(a.speed);
    } else {
        return Base::OnParamToCore(id, f, i, b);
    }
    applyParam(id, 0.0f);
    return 1;
}

template <typename T, int k>
int flanger<T, k>::OnParamFromCore(int id, float& f, int& i, bool& b) {
    if (id == VLX_PARAM_MOD_FEEDBACK)
        f = float(this->preset.chorusSet.feedback) / 0.9f;
    else if (id == VLX_PARAM_MOD_SPEED)
        f = float(this->preset.chorusSet.speed) * 5.0f;
    else
        return Base::OnParamFromCore(id, f, i, b);
    return 1;
}

template <typename T, int k>
void flanger<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(stage1[0], stage1[1], stage2[0], stage2[1], lowPass);
    this->resend(VLX_PARAM_EFFECT_OUTPUT_LEVEL);
    const T rate = T(this->getSampleRate());
    for (int c = 0; c < 2; ++c) {
        stage1[c].setup(rate, &this->preset.chorusSet, c);
        stage2[c].setup(rate, &this->preset.chorusSet2, c);
    }
    lowPass.setupLP(rate, T(5500), T(0.5f));
}

// Single precision, tone stacks in vector lanes: the first stage's line over a
// piece, the second's read positions, then one pass in which the first tone stack,
// the second line and tone stack and the low pass each run a group of four samples
// behind the one before, so their chains overlap, the two tone stacks in the two
// halves of one eight-lane vector. Every value is worked out as the stage-at-a-time
// form does and in its order, so the bits are the same.
template <typename T, int k>
bool flanger<T, k>::runPipelined(T* x, int n, int c) {
    if constexpr (!std::is_same<T, float>::value) {
        return false;
    } else {
        typedef qwxcChorus<T, k> Stage;
        typedef typename Stage::ToneLanes Tone;
        typedef typename Tone::L L;
        typedef typename Tone::V V;
        Stage& a = stage1[c];
        Stage& b = stage2[c];
        if (a.length <= 0 || b.length <= 0 || !Tone::usable(a.toneStack) || !Tone::usable(b.toneStack)) return false;
        Tone tone1(a.toneStack), tone2(b.toneStack);
        enum { PIECE = Stage::Line::PIECE };
        float y1[PIECE];
        typename Stage::Line::Plan plan1, plan2;
        const float fb1 = float(a.feedbackCoef);
        const float w1 = float(a.wetShare), w2 = float(b.wetShare), fb2 = float(b.feedbackCoef);
        const int count1 = tone1.count, count2 = tone2.count;
        bool select[2];
        for (int j = 0; j < 2; ++j) {
            select[j] = false;
            for (int p = 0; p < count1; ++p) select[j] = select[j] || !tone1.on[j][p];
            for (int p = 0; p < count2; ++p) select[j] = select[j] || !tone2.on[j][p];
        }
        auto low = lowPass.section(c);
        const T gain = outputGain;
        for (int at = 0; at < n; at += PIECE) {
            const int m = n - at < PIECE ? n - at : PIECE;
            T* s = x + at;
            typename Stage::Line l1 = a.line(), l2 = b.line();
            Stage::Line::planPair(l1, plan1, l2, plan2, m);
            for (int i = 0; i < m; ++i) y1[i] = l1.readWrite(plan1, i, float(s[i]), fb1);
            a.put(l1);
            b.put(l2);
            // Group g's first tone stack, group g-1's second line and tone stack and
            // group g-2's low pass in one turn: three chains that do not wait on each other.
            const int groups = m / 4;
            if (groups > 0) {
                const PieceGroups pg = {&tone1, &tone2, &l2, &plan2, s,   y1,   &low,
                                        groups, w1,     w2,     fb2, gain, {select[0], select[1]}};
                runGroups(pg);
            }
            for (int i = 4 * groups; i < m; ++i) {
                V v[4] = {tone1.firstLanes(L::splat(T(10) * T(y1[i])))};
                const float s1 = float(s[i]) * (1.0f - w1) + Tone::sumLanes(v, count1)[0] * w1;
                const float y2 = l2.readWrite(plan2, i, s1, fb2);
                v[0] = tone2.firstLanes(L::splat(T(10) * T(y2)));
                const float s2 = s1 * (1.0f - w2) + Tone::sumLanes(v, count2)[0] * w2;
                s[i] = low(s2) * gain;
            }
        }
        tone1.put(a.toneStack);
        tone2.put(b.toneStack);
        lowPass.put(low, c);
        return true;
    }
}

// A stage at a time over the block: each keeps its state close while it runs.
template <typename T, int k>
void flanger<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    if (channelCount > 2) channelCount = 2;
    for (int c = 0; c < channelCount; ++c) {
        T* s = channels[c].data();
        if (runPipelined(s, count, c)) continue;
        stage1[c].processBlock(s, count);
        stage2[c].processBlock(s, count);
        auto low = lowPass.section(c);
        const T gain = outputGain;
        for (int i = 0; i < count; ++i) s[i] = low(s[i]) * gain;
        lowPass.put(low, c);
    }
}

template <typename T, int k>
qwxModulePanel* flanger<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) flanger_gui(editor, this, this->engine, position);
}

void flanger_register(qwxModuleCoreList& registry) { vlxRegisterModule<flanger>(registry); }

template class flanger<float, 0>;
template class flanger<double, 1>;
