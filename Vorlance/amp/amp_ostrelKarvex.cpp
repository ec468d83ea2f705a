#include "Vorlance/amp/amp_ostrelKarvex.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <type_traits>

#include "Vorlance/amp/ZovKarvexPanels.h"
#include "qwxMessage/qwxLog.h"
#include "qwxStorage/qwxTargetClones.h"

using namespace zovkarvex;

template <typename T, int k>
amp_ostrelKarvex<T, k>::amp_ostrelKarvex(qwxcGenericNative<T, k>* owner) : Base(owner) {
    this->OnSetPreset(nullptr, 0);
}

// ---- Record.

namespace {

// V1A, V1B, V2A, V2B, V3A, V3B.
const TubeValues preampTubes[6] = {
    {340, 100, 1.5f, 1.25f, 1, 17, KEEP}, {340, 150, 1.5f, 22, 1, 15, KEEP},     {340, 100, 1.5f, 22, 500, 78, KEEP},
    {340, 150, 1.5f, 22, 1, 10, KEEP},    {340, 100, 1.5f, 0.022f, 1, 30, KEEP}, {340, 100, 1.5f, 22, 1, 5, KEEP},
};

}  // namespace

template <typename T, int k>
void amp_ostrelKarvex<T, k>::writeDefaults() {
    PRESET_AMP_OSTRELKARVEX& p = this->preset;
    io.loadTemplate(&p.signalIO);
    p.signalIO.level = 0.3f;
    p.presetFlag = true;
    p.master = 5.0f;
    p.gainClean = 10.0f;
    p.gainCrunch = 5.0f;
    p.gainUltra = 10.0f;
    p.volumeCrunch = 9.0f;
    p.volumeUltra = 7.0f;
    p.channelCrunch = true;
    p.channelClean = false;
    p.channelUltra = false;
    p.outputAdjust = 0.0f;

    using Tube = qwxcTube3<T, k>;
    writePreampTubes<Tube>(p, preampTubes);
    p.tubeV1A.trebleBoost = 1.4f;
    Tube::loadTemplate(1, p.tubeLtpPositive);
    setTube(p.tubeLtpPositive, {380, 82, 1.0f, KEEP, 27, 19.5f, -6});
    p.tubeLtpPositive.dynBiasAmount = 0.0f;
    p.tubeLtpPositive.cathodeUnbypassed = true;
    Tube::loadTemplate(1, p.tubeLtpNegative);
    setTube(p.tubeLtpNegative, {380, 100, 1.0f, KEEP, 27, 10.5f, -6});
    p.tubeLtpNegative.cathodeUnbypassed = true;
    Tube::loadTemplate(15, p.tubeOutput);
    setTube(p.tubeOutput, {480, 1.0f, 0.0f, 0.01f, KEEP, KEEP, KEEP});
    p.tubeOutput.classAB = 0.99f;
    p.tubeOutput.mode = 2;

    writeToneStacks(p, {{5, 5, 5}, {5, 5, 5}, {5.5f, 4, 7}}, {22, 20, 20});

    p.spare1 = 5.0f;
    p.spare2 = 5.0f;
    qwxcPowerSupply<T, k>::loadTemplate(4, p.powerSupply);
    p.powerSupply.capacitor = 5.0f;
    p.negativeFeedback = 1.0f;
    qwxcTransformer<T, k>::loadTemplate(5, p.outputTransformer);
    qwxcDiodeGate<T, k>::loadTemplate(&p.diodeGate, -1);
    p.diodeGate.potPosition = 3.0f;
}

// ---- Parameters.

template <typename T, int k>
int amp_ostrelKarvex<T, k>::OnParamToCore(int id, float v, int, bool b) {
    PRESET_AMP_OSTRELKARVEX& p = this->preset;
    const float s = qwxfield::sanitizeSilently(v);
    if (isToneId(id)) {
        storeForChannel(p, toneFields(p, id), v);
    } else if (isChannelId(id)) {
        selectChannel(p, run, id, b);
    } else if (id == VLX_PARAM_GAIN_1) {
        storeForChannel(p, {&p.gainClean, &p.gainCrunch, &p.gainUltra}, v);
    } else if (id == VLX_PARAM_GAIN_2) {
        storeForChannel(p, {nullptr, &p.volumeCrunch, &p.volumeUltra}, v);
    } else if (id == VLX_PARAM_DRIVE) {
        // Not limited: a host may drive the master past 10.
        p.master = v;
        masterGain = T(s / 10.0f);
        return 1;
    } else if (id == VLX_PARAM_OUTPUT_LEVEL || id == VLX_PARAM_AMP_OUTPUT_LEVEL) {
        p.outputAdjust = v;
        outputGain = T(outputLevelGain(s, 32.0f));
        return 1;
    } else {
        return 0;
    }
    applyParams();
    return 1;
}

template <typename T, int k>
int amp_ostrelKarvex<T, k>::OnParamFromCore(int id, float& v, int&, bool& b) {
    PRESET_AMP_OSTRELKARVEX& p = this->preset;
    if (isToneId(id)) readForChannel(p, toneFields(p, id), v);
    else if (isChannelId(id)) b = channelFlag(p, id);
    else if (id == VLX_PARAM_GAIN_1) readForChannel(p, {&p.gainClean, &p.gainCrunch, &p.gainUltra}, v);
    else if (id == VLX_PARAM_GAIN_2) readForChannel(p, {nullptr, &p.volumeCrunch, &p.volumeUltra}, v);
    else if (id == VLX_PARAM_DRIVE) v = p.master;
    else if (id == VLX_PARAM_OUTPUT_LEVEL || id == VLX_PARAM_AMP_OUTPUT_LEVEL) v = p.outputAdjust;
    else return 0;
    return 1;
}

template <typename T, int k>
void amp_ostrelKarvex<T, k>::applyParams() {
    PRESET_AMP_OSTRELKARVEX& p = this->preset;
    const T q = T(0.5);
    Filter* V = channelVoicing;
    if (run.cleanOn) {
        copyPots(toneClean, p.toneStackClean);
        cleanVolumeSplit.setCoeff(T(potTaper(0.2, p.gainClean)));
        return;
    }
    if (p.channelUltra) {
        driveGain = T(potTaper(0.3, p.gainUltra));
        V[0].setupLS(rate, T(500), T(-3.0f), q);
        V[0].setGainDB(T(-2.7f));
        V[1].setupLS(rate, T(150), T(-2.0f), q);
        V[2].setupHP(rate, T(25), q);
        copyPots(toneUltra, p.toneStackUltra);
        volumeGain = T(potTaper(0.3, p.volumeUltra));
    } else {
        driveGain = T(potTaper(0.15, p.gainCrunch));
        V[0].setupHP(rate, T(380), q);
        V[0].setGainDB(T(-0.75f));
        V[1].setupHS(rate, T(1000), T(-1.4f), q);
        V[2].setupHS(rate, T(370), T(-0.7f), q);
        copyPots(toneCrunch, p.toneStackCrunch);
        volumeGain = T(potTaper(0.15, p.volumeCrunch));
    }
}

// ---- Set-up.

namespace {

enum Form { LP, HP, LS, HS };

struct Voicing {
    Form form;
    float freq, dB, gainDB;
};

// In the order of the filter enum.
const Voicing fixedVoicing[] = {
    {LP, 70000, 0, -0.4f},  {HS, 8000, -1.0f, -6.5f}, {LS, 80, -2.0f, 0},       {LP, 1700, 0, -7.0f},
    {LS, 350, -4.0f, 0.5f}, {LS, 60, 6.0f, 0},        {LS, 1150, -2.2f, -2.8f}, {LS, 250, 0.6f, 0},
    {HP, 18, 0, 0},         {HS, 14000, 4.0f, 0},     {HS, 6000, -4.0f, 0.8f},  {LS, 2500, -4.4f, -4.3f},
    {HS, 11000, -7.0f, 0},  {HS, 220, -5.4f, 0},      {HS, 2500, 2.0f, -7.0f},  {LS, 560, 1.0f, 0},
    {LS, 80, -1.5f, 0},     {LS, 2500, -2.5f, 0},     {LS, 530, 1.5f, 0}};

template <typename Filter, typename T>
void setVoicing(Filter& f, const Voicing& v, T rate) {
    const T q = T(0.5);
    switch (v.form) {
        case LP: f.setupLP(rate, T(v.freq), q); break;
        case HP: f.setupHP(rate, T(v.freq), q); break;
        case LS: f.setupLS(rate, T(v.freq), T(v.dB), q); break;
        case HS: f.setupHS(rate, T(v.freq), T(v.dB), q); break;
    }
    if (v.gainDB != 0) f.setGainDB(T(v.gainDB));
}

}  // namespace

template <typename T, int k>
void amp_ostrelKarvex<T, k>::OnPrepare() {
    static_assert(sizeof(fixedVoicing) / sizeof(fixedVoicing[0]) == FIXED_FILTERS, "one set-up per fixed filter");
    TKL_SCOPE("OnPrepare");
    this->rebuild(io, diodeGate, supply, v1b, v1a, v2a, v2b, v3a, v3b, ltpPositive, ltpNegative, outputTube, toneClean,
                  toneCrunch, toneUltra, cleanVolumeSplit, transformer);
    for (Filter& f : fixed) this->rebuild(f);
    for (Filter& f : channelVoicing) this->rebuild(f);
    PRESET_AMP_OSTRELKARVEX& p = this->preset;
    const float sr = this->getSampleRate();
    setupStages(*this, p, sr);
    diodeGate.setup(sr, &p.diodeGate);
    for (int n = 0; n < FIXED_FILTERS; ++n) setVoicing(fixed[n], fixedVoicing[n], rate);
    setupLoop(*this, p, rate, 4.5f);
    // Only the output stage reads the supply; its quarter drains it.
    vlxSettleSingleEndedAtIdle(supply, outputTube, T(0.25f), transformer, {});
    cleanVolumeSplit.setup(rate, T(1470000), T(1.8e-10), T(1), T(-1), false, Split::brightVolume);

    replayChannel(*this, p, run);
    this->resend(VLX_PARAM_AMP_OUTPUT_LEVEL);
    this->resend(VLX_PARAM_DRIVE);
    applyParams();
}

// ---- Signal chain.

namespace {
template <typename M, typename T>
VLX_CLONES __attribute__((flatten)) void karvexChunk(M& m, T* s, T* x, int n, int c) {
    if (m.run.cleanOn) m.cleanChain(s, x, n, c);
    else m.leadChain(s, x, n, c);
}
}  // namespace

template <typename T, int k>
void amp_ostrelKarvex<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    channelCount = std::min(channelCount, 2);
    // The preamp's triodes see a fixed supply, so no stage waits on a later one in
    // the same sample: the tubes run as a pipeline over a chunk, each a sample
    // behind the one before it, and their serial chains overlap. Only the power
    // section hangs on the supply and the feedback loop.
    // A block of up to 512 is one chunk: the pipeline's fill and drain steps run
    // outside the lanes, so each chunk edge costs a dozen slower steps.
    T x[kChunk];
    for (int c = 0; c < channelCount; ++c) {
        T* const samples = channels[c].data();
        for (int at = 0; at < count; at += kChunk) {
            const int n = std::min(count - at, kChunk);
            T* const s = samples + at;
            for (int i = 0; i < n; ++i) s[i] = finiteOrZero(s[i]);
            io.process_input_block(s, n, c);
            karvexChunk(*this, s, x, n, c);
            io.process_output_block(s, n, c);
            for (int i = 0; i < n; ++i) s[i] = s[i] * outputGain;
        }
    }
}

namespace {
// First-order sections of up to four chains as the columns of the lanes: column
// j steps each chain's j-th section, one vector step for all. Each lane rounds as
// its section's own step (the same terms, the same flush). A chain shorter than
// the columns, or a lane without one, has zero coefficients from there on, and
// its lane's values are not read.
template <int Columns, int Chains = 3>
struct FilterColumns : qwxcStageLanes {
    using Section = qwxcGenfilter<float, 0>::FirstSection;
    First col[Columns];
    explicit FilterColumns(Section* const (&chains)[Chains][Columns]) {
        for (int j = 0; j < Columns; ++j) {
            col[j] = First{};
            for (int l = 0; l < Chains; ++l)
                if (const Section* f = chains[l][j]) {
                    col[j].b0[l] = f->b0, col[j].b1[l] = f->b1, col[j].pole[l] = f->pole;
                    col[j].x1[l] = f->x1, col[j].y1[l] = f->y1;
                }
        }
    }
    void store(Section* const (&chains)[Chains][Columns]) const {
        for (int j = 0; j < Columns; ++j)
            for (int l = 0; l < Chains; ++l)
                if (Section* f = chains[l][j]) f->x1 = col[j].x1[l], f->y1 = col[j].y1[l];
    }
    static __attribute__((always_inline)) inline V column(First& f, V x) {
        const V y = flush(f.b0 * x + f.b1 * f.x1 + f.pole * f.y1);
        f.y1 = y;
        f.x1 = x;
        return y;
    }
    __attribute__((always_inline)) inline V run(V v, int from, int to) {
        for (int j = from; j < to; ++j) v = column(col[j], v);
        return v;
    }
    // Chains of 4, 3, 2 and 3 sections on a, b, e and p (Columns 4, Chains 4).
    __attribute__((always_inline)) inline void front(float a, float b, float e, float p, float& ya, float& yb,
                                                     float& ye, float& yp) {
        V v = run(V{a, b, e, p}, 0, 2);
        ye = v[2];
        v = column(col[2], v);
        yb = v[1], yp = v[3];
        ya = column(col[3], v)[0];
    }
    // Lane l's state, kept over a step whose lane l is not to count.
    void hold(int l, float (&keep)[2][Columns]) const {
        for (int j = 0; j < Columns; ++j) keep[0][j] = col[j].x1[l], keep[1][j] = col[j].y1[l];
    }
    void restore(int l, const float (&keep)[2][Columns]) {
        for (int j = 0; j < Columns; ++j) col[j].x1[l] = keep[0][j], col[j].y1[l] = keep[1][j];
    }
    // Three chains of two (Columns 2).
    __attribute__((always_inline)) inline void pairs(float a, float b, float e, float& ya, float& yb, float& ye) {
        const V v = run(V{a, b, e, 0.0f}, 0, 2);
        ya = v[0], yb = v[1], ye = v[2];
    }
};
}  // namespace

// The stages every channel runs: V1B with the input filter, V1A with its
// shelves, V3A between the merge filters, and the power section.
template <typename T, int k>
struct amp_ostrelKarvex<T, k>::Stages {
    using Self = amp_ostrelKarvex<T, k>;
    using First = typename Filter::FirstSection;
    Self& m;
    T* s;
    T* x;
    const int c;
    First i1, s1, s2, m1, m2, m3, m4;
    static constexpr bool inputLast = InputTube::Filter::Sums::inputLast;
    TriodeGrid<double, 1, inputLast> g1b, g1a;
    TriodeGrid<T, k> g3a;
    std::optional<TriodePairLanes<inputLast>> pair;

    // V1B's grid, from the input filter and its grid filters: a pass of its own.
    double* gridB;

    Stages(Self& model, T* samples, T* work, double* grid, int n, int channel)
        : m(model),
          s(samples),
          x(work),
          c(channel),
          i1(m.fixed[I1].firstSection(c)),
          s1(m.fixed[S1].firstSection(c)),
          s2(m.fixed[S2].firstSection(c)),
          m1(m.fixed[M1].firstSection(c)),
          m2(m.fixed[M2].firstSection(c)),
          m3(m.fixed[M3].firstSection(c)),
          m4(m.fixed[M4].firstSection(c)),
          g1b(m.v1b, c),
          g1a(m.v1a, c),
          g3a(m.v3a, c),
          gridB(grid) {
        for (int i = 0; i < n; ++i) gridB[i] = g1b(double(i1(s[i])));
    }
    ~Stages() {
        Filter* F = m.fixed;
        F[I1].put(i1, c), F[S1].put(s1, c), F[S2].put(s2, c);
        F[M1].put(m1, c), F[M2].put(m2, c), F[M3].put(m3, c), F[M4].put(m4, c);
        g1b.put(m.v1b, c), g1a.put(m.v1a, c), g3a.put(m.v3a, c);
    }
    // V1B on sample `step` and V1A on sample step - 1, each then through `afterInput`
    // or `afterSecond`: from the second step on, while both have a sample, side by
    // side in the lanes of one vector.
    template <typename A, typename B>
    inline void front(int step, int n, A&& afterInput, B&& afterSecond) {
        if (step == 1 && n > 1 && TriodePairLanes<inputLast>::ready(m.v1a, m.v1b)) pair.emplace(m.v1a, m.v1b, c, 1.0);
        if (step == n && pair) {
            pair->store();
            pair.reset();
        }
        if (pair) {
            const int i = step - 1;
            double ya, yb;
            const double ga = g1a(double(x[i]));
            pair->step(ga, gridB[step], ya, yb);
            x[step] = T(yb);
            afterInput(step);
            x[i] = s2(s1(T(ya)));
            afterSecond(i);
            return;
        }
        if (step >= 0 && step < n) {
            x[step] = T(m.v1b.template triodeFromGrid<true>(gridB[step], 1.0, c));
            afterInput(step);
        }
        if (step >= 1 && step <= n) {
            const int i = step - 1;
            x[i] = s2(s1(T(m.v1a.template triodeFromGrid<true>(g1a(double(x[i])), 1.0, c))));
            afterSecond(i);
        }
    }
    inline void merge(int i) { mergeFrom(i, m2(m1(T(double(x[i]) * 0.035075)))); }
    // merge from the output d of its first two filters.
    inline void mergeFrom(int i, T d) {
        x[i] = m4(m3(m.v3a.template triodeFromGrid<true>(g3a(d), T(1), c) * m.masterGain));
    }
    inline void power(int i) {
        const T t = m.supply.getTap(0, c);
        T pos, neg;
        m.ltpPositive.template process_ltp<true>(x[i], m.feedback[c], pos, neg, T(1), c);
        afterInverter(i, t, pos, neg);
    }
    // The same sample with the inverter's two halves side by side in vector lanes:
    // half the instructions on the power section's serial chain, so that more of
    // the preamp's independent work fits beside it.
    inline void power(int i, OsTriodeLanes& inverter) {
        const T t = m.supply.getTap(0, c);
        const T a = x[i], b = m.feedback[c];
        const T u1 = qwxFlush((a - b - b) * T(0.157f));
        const T u2 = qwxFlush(b - a);
        float y[3] = {float(u1), float(u2), float(u2)};
        inverter.step(y);
        afterInverter(i, t, y[0] * T(6.35f), y[1]);
    }
    // One step of the clean pipeline, with V1A and V1B in their lanes and the
    // inverter in its own: power on sample step - 3, V3A on step - 2, V1A and V1B
    // on step - 1 and step. The power section's serial chain runs from each
    // sample's feedback to the next; the preamp's steps sit between its parts in
    // program order, close enough to run in its shadow (V3A between the output
    // stage and the transformer). Each stage sees the same
    // values in the same order as in front(), merge() and power().
    template <typename Columns, typename Tone>
    __attribute__((always_inline)) inline void interleaved(int step, OsTriodeLanes& inverter, Columns& columns,
                                                           Tone&& tone) {
        const int ip = step - 3, i = step - 1;
        const T t = m.supply.getTap(0, c);
        const T a = x[ip], b = m.feedback[c];
        const float u[3] = {float(qwxFlush((a - b - b) * T(0.157f))), float(qwxFlush(b - a)), 0};
        const float in[3] = {u[0], u[1], u[1]};
        typename OsTriodeLanes::Step part;
        inverter.enter(part, in);
        const double ga = g1a(double(x[i]));
        const auto plates = pair->plate(ga, gridB[step]);
        inverter.plateFirst(part);
        double ya, yb;
        pair->leave(plates, ya, yb);
        T v, d;
        columns.pairs(T(yb), T(ya), T(double(x[step - 2]) * 0.035075), v, x[i], d);
        tone(step, v);
        inverter.plateSecond(part);
        float y[3];
        inverter.leave(part, y);
        const T o = m.outputTube.template process_pentode_os<true>(y[0] * T(6.35f), y[1], t, c) * T(0.25f);
        mergeFrom(step - 2, d);
        s[ip] = drainAndTransform(m, o, c, t);
    }
    inline void afterInverter(int i, T t, T pos, T neg) {
        const T o = m.outputTube.template process_pentode_os<true>(pos, neg, t, c) * T(0.25f);
        s[i] = drainAndTransform(m, o, c, t);
    }
    // The inverter's halves as lanes 0 and 1 (lane 2 repeats the second half), when
    // they are joined and the lanes can take them.
    bool inverterInLanes() const {
        if constexpr (std::is_same<T, float>::value) {
            qwxcTube3<T, k>* const halves[3] = {&m.ltpPositive, &m.ltpNegative, &m.ltpNegative};
            return m.ltpPositive.ltpPartner == &m.ltpNegative && OsTriodeLanes::ready(halves);
        }
        return false;
    }
};

template <typename T, int k>
void amp_ostrelKarvex<T, k>::cleanChain(T* s, T* x, int n, int c) {
    double grid[kChunk];
    Stages st(*this, s, x, grid, n, c);
    using First = typename Filter::FirstSection;
    First c1 = fixed[C1].firstSection(c), c2 = fixed[C2].firstSection(c);
    // The tone stack and the volume split on v, into x[i]; tone() after c1 and c2.
    const auto stack = [&](int i, T v) {
        x[i] = cleanVolumeSplit.inline_process_treblegain(toneClean.inline_process(v, c), c);
    };
    const auto tone = [&](int i) { stack(i, c2(c1(x[i]))); };
    // A pipeline as pipeline() runs one.
    const auto steps = [&](int from, int to, auto&& power) {
        for (int step = from; step < to; ++step) {
            st.front(step, n, tone, [](int) {});
            if (step >= 2 && step - 2 < n) st.merge(step - 2);
            if (step >= 3) power(step - 3);
        }
    };
    bool inLanes = false;
    if constexpr (std::is_same<T, float>::value) {
        if (st.inverterInLanes()) {
            inLanes = true;
            qwxcTube3<T, k>* const halves[3] = {&ltpPositive, &ltpNegative, &ltpNegative};
            OsTriodeLanes inverter(halves, c, 1.0f);
            const auto power = [&](int i) { st.power(i, inverter); };
            steps(0, 3, power);
            // Steps 3 to n - 1 have every stage on a sample and V1A, V1B in their lanes.
            int step = 3;
            if (st.pair) {
                // c1 and c2 after V1B, s1 and s2 after V1A, m1 and m2 before V3A's
                // grid: three chains of two as the columns of one vector.
                First* const chains[3][2] = {{&c1, &c2}, {&st.s1, &st.s2}, {&st.m1, &st.m2}};
                FilterColumns<2> columns(chains);
                for (; step < n; ++step) st.interleaved(step, inverter, columns, stack);
                columns.store(chains);
            }
            steps(step, n + 3, power);
            inverter.store();
        }
    }
    if (!inLanes) steps(0, n + 3, [&](int i) { st.power(i); });
    fixed[C1].put(c1, c), fixed[C2].put(c2, c);
}

template <typename T, int k>
void amp_ostrelKarvex<T, k>::leadChain(T* s, T* x, int n, int c) {
    double grid[kChunk];
    Stages st(*this, s, x, grid, n, c);
    Filter* F = fixed;
    Filter* V = channelVoicing;
    using First = typename Filter::FirstSection;
    First l1 = F[L1].firstSection(c), v0 = V[0].firstSection(c), v1 = V[1].firstSection(c),
          v2 = V[2].firstSection(c);
    First l2 = F[L2].firstSection(c), l3 = F[L3].firstSection(c), l4 = F[L4].firstSection(c),
          l5 = F[L5].firstSection(c), l6 = F[L6].firstSection(c);
    First l7 = F[L7].firstSection(c), l8 = F[L8].firstSection(c), l9 = F[L9].firstSection(c),
          l10 = F[L10].firstSection(c);
    qwxcTonestack<T, k>& tone = run.crunchOn ? toneCrunch : toneUltra;
    qwxcTube3<T, k>* const trio[3] = {&v2b, &v2a, &v3b};
    const auto afterV2b = [&](int i, T v) { x[i] = l6(diodeGate.process(v, v, c)); };
    const auto afterV2a = [&](int i, T v) { x[i] = l9(l8(l7(v))) * volumeGain * T(0.08f); };
    const auto afterV3b = [&](int i, T v) { x[i] = l10(tone.inline_process(v, c)); };
    // A pipeline as pipeline() runs one, the three oversampled triodes on samples
    // i - 2 (V2B), i - 3 (V2A) and i - 4 (V3B) of step i; `triodes` runs them.
    const auto valid = [n](int i) { return i >= 0 && i < n; };
    const auto steps = [&](int from, int to, auto&& triodes) {
        for (int step = from; step < to; ++step) {
            st.front(
                step, n, [&](int i) { x[i] = v2(v1(v0(l1(x[i])))) * driveGain; },
                [&](int i) { x[i] = l5(l4(l3(l2(x[i])))); });
            triodes(step - 2, step - 3, step - 4);
            if (valid(step - 5)) st.merge(step - 5);
            if (valid(step - 6)) st.power(step - 6);
        }
    };
    const auto alone = [&](int ib, int ia, int i3) {
        if (valid(ib)) afterV2b(ib, v2b.template process_triode_os<true>(x[ib], T(1), c));
        if (valid(ia)) afterV2a(ia, v2a.template process_triode_os<true>(x[ia], T(1), c));
        if (valid(i3)) afterV3b(i3, v3b.template process_triode_os<true>(x[i3], T(1), c));
    };
    // All three have a sample from step 4 to step n + 1.
    const int full = std::max(4, n + 2);
    steps(0, std::min(4, n + 6), alone);
    bool inLanes = false;
    if constexpr (std::is_same<T, float>::value) {
        if (full > 4 && OsTriodeLanes::ready(trio)) {
            inLanes = true;
            OsTriodeLanes lanes(trio, c, 1.0f);
            const auto inLanes3 = [&](int ib, int ia, int i3) {
                float y[3] = {x[ib], x[ia], x[i3]};
                lanes.step(y);
                afterV2b(ib, y[0]);
                afterV2a(ia, y[1]);
                afterV3b(i3, y[2]);
            };
            // Steps 6 to n - 1 have every stage on a sample and V1A, V1B in their
            // lanes: the inverter in its own lanes, the preamp's steps between its
            // parts and the power section's, as in the clean chain.
            const bool together = n > 6 && st.pair && st.inverterInLanes();
            const int from = together ? 6 : full, to = together ? n : full;
            steps(4, from, inLanes3);
            if (together) {
                qwxcTube3<T, k>* const halves[3] = {&ltpPositive, &ltpNegative, &ltpNegative};
                OsTriodeLanes inverter(halves, c, 1.0f);
                // The first-order filters after V1B (lane 0), after V1A (lane 1) and
                // before V3A's grid (lane 2) as the columns of one vector: their
                // samples are there together, and one vector step does three. V1A's
                // last three (lane 3) take its sample a step later, before V2B
                // reads it, so that four columns hold the six.
                First* const chains[4][4] = {{&l1, &v0, &v1, &v2},
                                             {&st.s1, &st.s2, &l2, nullptr},
                                             {&st.m1, &st.m2, nullptr, nullptr},
                                             {&l3, &l4, &l5, nullptr}};
                FilterColumns<4, 4> columns(chains);
                // The first step's earlier sample had all six in its own step: lane
                // 3's state is put back after it.
                float kept[2][4];
                columns.hold(3, kept);
                for (int step = from; step < to; ++step) {
                    const int ip = step - 6, i = step - 1, ib = step - 2, ia = step - 3, i3 = step - 4;
                    const T t = supply.getTap(0, c);
                    const T a = x[ip], b = feedback[c];
                    const T u1 = qwxFlush((a - b - b) * T(0.157f)), u2 = qwxFlush(b - a);
                    const float u[3] = {u1, u2, u2};
                    typename OsTriodeLanes::Step part, three;
                    inverter.enter(part, u);
                    const double ga = st.g1a(double(x[i]));
                    const auto plates = st.pair->plate(ga, st.gridB[step]);
                    inverter.plateFirst(part);
                    double ya, yb;
                    st.pair->leave(plates, ya, yb);
                    T d, later;
                    columns.front(T(yb), T(ya), T(double(x[step - 5]) * 0.035075), x[ib], x[step], x[i], d, later);
                    x[step] = x[step] * driveGain;
                    if (__builtin_expect(step == from, 0)) columns.restore(3, kept);
                    else x[ib] = later;
                    inverter.plateSecond(part);
                    const float y3[3] = {x[ib], x[ia], x[i3]};
                    lanes.enter(three, y3);
                    float y[3];
                    inverter.leave(part, y);
                    lanes.plateFirst(three);
                    const T o = outputTube.template process_pentode_os<true>(y[0] * T(6.35f), y[1], t, c) * T(0.25f);
                    lanes.plateSecond(three);
                    s[ip] = drainAndTransform(*this, o, c, t);
                    lanes.leave(three, y);
                    afterV2b(ib, y[0]);
                    afterV2a(ia, y[1]);
                    afterV3b(i3, y[2]);
                    st.mergeFrom(step - 5, d);
                }
                columns.store(chains);
                // The last step's V1A sample still lacks its last three.
                x[to - 2] = l5(l4(l3(x[to - 2])));
                inverter.store();
            }
            steps(to, full, inLanes3);
            lanes.store();
        }
    }
    if (!inLanes) steps(4, full, alone);
    steps(full, n + 6, alone);
    F[L1].put(l1, c), V[0].put(v0, c), V[1].put(v1, c), V[2].put(v2, c);
    F[L2].put(l2, c), F[L3].put(l3, c), F[L4].put(l4, c), F[L5].put(l5, c), F[L6].put(l6, c);
    F[L7].put(l7, c), F[L8].put(l8, c), F[L9].put(l9, c), F[L10].put(l10, c);
}

// ---- Components for the tweak dialog.

template <typename T, int k>
int amp_ostrelKarvex<T, k>::setupTweakableList(tweakModuleDialog* d) {
    PRESET_AMP_OSTRELKARVEX& p = this->preset;
    TweakColumn col{d};
    d->addTweak(&p.tubeV1B, "Triode (V1B)", &v1b, 0, 0);
    col.next();
    d->addTweak(&p.toneStackClean, "Tonestack Clean", 0, -1, -1);
    col.arrow();
    col.next();
    col.picture("tweak_gain.png", "Clean Gain");
    col.picture("tweak_gain.png", "Crunch & Lead Gain");
    col.next();
    d->addTweak(&p.tubeV1A, "Triode (V1A)", &v1a, 0, 0);
    col.next();
    col.arrow();
    d->addTweak(&p.tubeV2B, "Triode (V2B)", &v2b, 0, 0);
    col.next();
    col.arrow();
    col.arrow();
    col.next();
    col.arrow();
    d->addTweak(&p.tubeV2A, "Triode (V2A)", &v2a, 0, 0);
    col.next();
    col.arrow();
    d->addTweak(&p.toneStackUltra, "Tonestack Lead", 0, -1, -1);
    col.next();
    col.arrow();
    d->addTweak(&p.toneStackCrunch, "Tonestack Crunch", 0, -1, -1);
    col.next();
    col.arrow();
    col.picture("tweak_gain.png", "Lead & Crunch Volume");
    col.next();
    col.arrow();
    d->addTweak(&p.tubeV3B, "Triode (V3B)", &v3b, 0, 0);
    col.next();
    col.picture("tweak_add_2.png", "Channel merge");
    col.next();
    col.arrow();
    d->addTweak(&p.tubeV3A, "Triode (V3A)", &v3a, 0, 0);
    col.next();
    tweakPowerSection(col, *this, p);
    return 1;
}

template <typename T, int k>
qwxModulePanel* amp_ostrelKarvex<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) amp_ostrelKarvex_gui(editor, this, this->engine, position);
}

void amp_ostrelKarvex_register(qwxModuleCoreList& registry) { vlxRegisterModule<amp_ostrelKarvex>(registry); }

template class amp_ostrelKarvex<float, 0>;
template class amp_ostrelKarvex<double, 1>;
