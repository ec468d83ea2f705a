// One channel of the algorithmic reverberation: a damping low-pass, a slow
// vibrato on the delay, eight parallel combs and four series all-passes (the
// classic lengths at 44100 Hz, scaled to the running rate).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "effects/qwxcFilterLanes.h"
#include "effects/qwxcSkewedLanes.h"
#include "effects/qwxcVibrato.h"
#include "filters/but8pole025.h"
#include "filters/qwxFlush.h"
#include "filters/qwxcGenfilter.h"

// A comb or all-pass element: past inputs in blocks[0], past outputs in blocks[1],
// both of `size` samples, read `delay` samples behind their write positions.
template <typename T, int k>
class qwxcReverbElement : public qwxcAllpass<T, k> {
public:
    // Room for the nominal length plus `extra` samples of retuning, and 10 more.
    qwxcReverbElement(T nominal, T extra) {
        size = int32_t(nominal + extra) + 10;
        if (size < 2) size = 2;
        this->blocks[0] = new T[size]();
        this->blocks[1] = new T[size]();
        inWrite = outWrite = 0;
        inRead = outRead = 10 % size;
    }

    // Delay trunc(samples), kept within 1..size.
    void retune(T samples, T g) {
        int d = 1;
        if (samples >= T(size))
            d = size;
        else if (samples >= T(1))
            d = int(samples);
        delay = d;
        inRead = inWrite - d;
        if (inRead < 0) inRead += size;
        outRead = outWrite - d;
        if (outRead < 0) outRead += size;
        gain = g;
        gain2 = g * g;
    }

    // out[n] = u[n - D] + g out[n - D]
    inline T comb(T u) {
        const T out = qwxFlush(this->blocks[0][inRead] + gain * this->blocks[1][outRead]);
        store(u, out);
        return out;
    }

    inline T allpass(T u) {
        const T out =
            qwxFlush(-gain * u + (T(1) - gain2) * (this->blocks[0][inRead] + gain * this->blocks[1][outRead]));
        store(u, out);
        return out;
    }

    // comb() over a block, each output added to sum[i]; positions kept in registers.
    // With a delay of at least a vector's width no sample reads what its own vector
    // writes, so the stretches between wraps run a vector of samples at a time (the
    // same operations on each).
    void addCombBlock(const T* u, T* sum, int n) {
        Positions p(*this);
        const T g = gain;
        int i = 0;
        if (delay >= qwxcFilterLanes<T>::N) {
            typedef qwxcFilterLanes<T> L;
            const typename L::V gv = L::splat(g);
            while (i < n) {
                const int run = p.run(n - i, size);
                int j = 0;
                for (; j + L::N <= run; j += L::N) {
                    const typename L::V o =
                        L::flush(L::loadFrom(p.in + p.inRead + j) + gv * L::loadFrom(p.out + p.outRead + j));
                    L::storeTo(p.in + p.inWrite + j, L::loadFrom(u + i + j));
                    L::storeTo(p.out + p.outWrite + j, o);
                    L::storeTo(sum + i + j, L::loadFrom(sum + i + j) + o);
                }
                for (; j < run; ++j) {
                    const T out = qwxFlush(p.in[p.inRead + j] + g * p.out[p.outRead + j]);
                    p.in[p.inWrite + j] = u[i + j];
                    p.out[p.outWrite + j] = out;
                    sum[i + j] += out;
                }
                p.advance(run, size);
                i += run;
            }
        }
        for (; i < n; ++i) {
            const T out = qwxFlush(p.in[p.inRead] + g * p.out[p.outRead]);
            p.store(u[i], out, size);
            sum[i] += out;
        }
        p.put(*this);
    }

    // Vectors of Bytes: loads, stores, a splat with no arithmetic (so -0 stays -0)
    // and qwxFlush lane by lane. (Results by reference: a 32-byte vector by value
    // would change the ABI without AVX.)
    template <int Bytes>
    struct Wide {
        enum { W = Bytes / sizeof(T) };
        typedef T V __attribute__((vector_size(Bytes)));
        typedef typename qwxcFilterLanes<T>::Bits Bits;
        typedef Bits M __attribute__((vector_size(Bytes)));
        __attribute__((always_inline)) static inline void load(V& v, const T* p) { std::memcpy(&v, p, sizeof v); }
        __attribute__((always_inline)) static inline void store(T* p, const V& v) { std::memcpy(p, &v, sizeof v); }
        __attribute__((always_inline)) static inline void splat(V& v, T t) {
            for (int l = 0; l < W; ++l) v[l] = t;
        }
        __attribute__((always_inline)) static inline void flush(V& v) {
            const V hi = V() + qwxFlushLimit<T>::value, lo = V() - qwxFlushLimit<T>::value;
            const M tiny = (v < hi) & (v > lo);
            v = (V)(~tiny & (M)v);
        }
    };

    // comb() over a block no longer than the delay, in two halves: the outputs first
    // (added to sum[i] and stored), then storeInputs() with the inputs. No output of
    // such a block reads an input or output of the same block, so the values are
    // comb()'s, and the outputs need not wait for the inputs. Vectors of Bytes.
    template <int Bytes = 16>
    __attribute__((always_inline)) inline void addCombOutputs(T* sum, int n) {
        typedef Wide<Bytes> L;
        typedef typename L::V V;
        const T* in = this->blocks[0];
        T* out = this->blocks[1];
        int ir = inRead, orr = outRead, ow = outWrite;
        const T g = gain;
        V gv;
        L::splat(gv, g);
        for (int i = 0; i < n;) {
            int run = n - i;
            if (size - ir < run) run = size - ir;
            if (size - orr < run) run = size - orr;
            if (size - ow < run) run = size - ow;
            const T* a = in + ir;
            const T* b = out + orr;
            T* o = out + ow;
            T* s = sum + i;
            int j = 0;
            for (; j + L::W <= run; j += L::W) {
                V va, vb, vs;
                L::load(va, a + j);
                L::load(vb, b + j);
                L::load(vs, s + j);
                V y = va + gv * vb;
                L::flush(y);
                L::store(o + j, y);
                L::store(s + j, vs + y);
            }
            for (; j < run; ++j) {
                const T y = qwxFlush(a[j] + g * b[j]);
                o[j] = y;
                s[j] += y;
            }
            ir += run;
            orr += run;
            ow += run;
            if (ir >= size) ir = 0;
            if (orr >= size) orr = 0;
            if (ow >= size) ow = 0;
            i += run;
        }
        inRead = ir;
        outRead = orr;
        outWrite = ow;
    }

    // The inputs of addCombOutputs' block, u[0..n).
    void storeInputs(const T* u, int n) {
        T* in = this->blocks[0];
        int w = inWrite;
        while (n > 0) {
            const int run = n < size - w ? n : size - w;
            std::memcpy(in + w, u, sizeof(T) * size_t(run));
            u += run;
            n -= run;
            w += run;
            if (w >= size) w = 0;
        }
        inWrite = w;
    }

    // allpass() over a block in place, a vector at a time as addCombBlock.
    void allpassBlock(T* x, int n) { allpassBlockAs<16>(x, n); }

    // allpassBlock with vectors of Bytes.
    template <int Bytes>
    __attribute__((always_inline)) inline void allpassBlockAs(T* x, int n) {
        typedef Wide<Bytes> L;
        typedef typename L::V V;
        Positions p(*this);
        const T g = gain, h = T(1) - gain2;
        int i = 0;
        if (delay >= L::W) {
            V gv, ngv, hv;
            L::splat(gv, g);
            L::splat(ngv, -g);
            L::splat(hv, h);
            while (i < n) {
                const int run = p.run(n - i, size);
                int j = 0;
                for (; j + L::W <= run; j += L::W) {
                    V xv, a, b;
                    L::load(xv, x + i + j);
                    L::load(a, p.in + p.inRead + j);
                    L::load(b, p.out + p.outRead + j);
                    V o = ngv * xv + hv * (a + gv * b);
                    L::flush(o);
                    L::store(p.in + p.inWrite + j, xv);
                    L::store(p.out + p.outWrite + j, o);
                    L::store(x + i + j, o);
                }
                for (; j < run; ++j) {
                    const T out = qwxFlush(-g * x[i + j] + h * (p.in[p.inRead + j] + g * p.out[p.outRead + j]));
                    p.in[p.inWrite + j] = x[i + j];
                    p.out[p.outWrite + j] = out;
                    x[i + j] = out;
                }
                p.advance(run, size);
                i += run;
            }
        }
        for (; i < n; ++i) {
            const T out = qwxFlush(-g * x[i] + h * (p.in[p.inRead] + g * p.out[p.outRead]));
            p.store(x[i], out, size);
            x[i] = out;
        }
        p.put(*this);
    }

    int32_t size = 0;
    int32_t inWrite = 0, inRead = 0;
    int32_t outWrite = 0, outRead = 0;
    int32_t delay = 0;
    T gain = T(0.5f);
    T gain2 = T(0.25f);

private:
    struct Positions {
        explicit Positions(const qwxcReverbElement& e)
            : in(e.blocks[0]), out(e.blocks[1]), inWrite(e.inWrite), inRead(e.inRead), outWrite(e.outWrite),
              outRead(e.outRead) {}
        inline void store(T u, T o, int length) {
            in[inWrite] = u;
            out[outWrite] = o;
            if (++inWrite >= length) inWrite = 0;
            if (++inRead >= length) inRead = 0;
            if (++outWrite >= length) outWrite = 0;
            if (++outRead >= length) outRead = 0;
        }
        // Samples, at most n, before the first position wraps.
        int run(int n, int length) const {
            int r = n;
            if (length - inWrite < r) r = length - inWrite;
            if (length - inRead < r) r = length - inRead;
            if (length - outWrite < r) r = length - outWrite;
            if (length - outRead < r) r = length - outRead;
            return r;
        }
        // Every position `r` samples on, r no more than run() gave.
        void advance(int r, int length) {
            inWrite += r;
            inRead += r;
            outWrite += r;
            outRead += r;
            if (inWrite >= length) inWrite = 0;
            if (inRead >= length) inRead = 0;
            if (outWrite >= length) outWrite = 0;
            if (outRead >= length) outRead = 0;
        }
        void put(qwxcReverbElement& e) const {
            e.inWrite = inWrite;
            e.inRead = inRead;
            e.outWrite = outWrite;
            e.outRead = outRead;
        }
        T* in;
        T* out;
        int32_t inWrite, inRead, outWrite, outRead;
    };

    inline void store(T u, T out) {
        Positions p(*this);
        p.store(u, out, size);
        p.put(*this);
    }
};

template <typename T, int k>
class qwxcReverbchannel {
public:
    enum { COMBS = 8, ALLPASSES = 4 };
    typedef qwxcReverbElement<T, k> Element;

    qwxcReverbchannel() {}
    virtual ~qwxcReverbchannel() { clear(); }
    qwxcReverbchannel(const qwxcReverbchannel&) = delete;
    qwxcReverbchannel& operator=(const qwxcReverbchannel&) = delete;

    void setup(T sampleRate, T length, T spread);
    void setLength(T length);
    void setModulationLin10(T amount);

    inline T inline_process_modulation(T x) {
        const T y = damping.inline_process_2nd_denorm(x, 0);
        const T v = vibrato.process_plain(y);
        T sum = 0;
        for (int i = 0; i < 6; ++i) sum += combs[i]->comb(v);
        for (int i = 0; i < 3; ++i) sum = allpasses[i]->allpass(sum);
        return sum;
    }

    qwxcVibrato<T, k> vibrato;
    T gain = T(0.5f);
    qwxcGenfilter<T, k> damping;
    T combLengths[COMBS] = {};
    Element* combs[COMBS] = {};
    T allpassLengths[ALLPASSES] = {};
    Element* allpasses[ALLPASSES] = {};
    T sampleRate = 44100;
    T spreadOffset = 0;

private:
    void clear();
};

// The fronts of two lines (the damping filter, then the vibrato's plain entry, as
// inline_process_modulation runs them) side by side in skewed lanes over a block of
// at most MOST samples, in place: the damping filters, the vibratos' input filters,
// their smoothing and their output filters, two lanes each. A sample's line write
// and read come at the step its smoothing takes it, so each read sees the line as
// the step form leaves it. step(t) at t = 0 .. n + LAG - 1 (edge steps where some
// lanes have no sample) takes sample t and gives sample t - LAG.
template <typename T, int k>
struct qwxcReverbFronts {
    enum { MOST = 256, LAG = qwxcSkewedLanes<T>::LAG };
    typedef typename qwxcSkewedLanes<T>::V V;

    // Both vibratos set up and out of tube mode.
    static bool fit(qwxcReverbchannel<T, k>* const* l) {
        return l[0]->vibrato.isSetUp && l[1]->vibrato.isSetUp && !l[0]->vibrato.tubeMode &&
               !l[1]->vibrato.tubeMode;
    }

    // The filters' lanes go into `lanes`, which the caller keeps where nothing else
    // reaches them (a store into a line could otherwise touch them), and are stepped there.
    void begin(qwxcReverbchannel<T, k>* const* l, T* const* samples, int count, qwxcSkewedLanes<T>& lanes) {
        for (int c = 0; c < 2; ++c) {
            qwxcVibrato<T, k>& v = l[c]->vibrato;
            filters[c] = &l[c]->damping;
            filters[2 + c] = &v.inputFilter;
            filters[4 + c] = &v.smoothing;
            filters[6 + c] = &v.outputFilter;
            line[c] = v.buffers[0].data();
            x[c] = samples[c];
        }
        n = count;
        lanes.load(filters, kChannels);
        qwxcVibrato<T, k>* const v[2] = {&l[0]->vibrato, &l[1]->vibrato};
        qwxcVibrato<T, k>::pairPositions(v, n, wps, js, j1s, gs);
    }

    template <bool Edge>
    __attribute__((always_inline)) inline void step(qwxcSkewedLanes<T>& lanes, int t) {
        T* const l0 = line[0];
        T* const l1 = line[1];
        const int count = n;
        // Sample t - 4 from the input filters (two steps ago) into the lines, then read back.
        const int s = t - 4, u = t - LAG;
        const bool in = !Edge || t < count, mid = !Edge || (s >= 0 && s < count),
                   out = !Edge || (u >= 0 && u < count);
        T r0 = 0, r1 = 0;
        if (mid) {
            l0[wps[s][0]] = lanes.y2[2];
            l1[wps[s][1]] = lanes.y2[3];
            const T q0 = gs[s][0], q1 = gs[s][1];
            r0 = l0[js[s][0]] * (T(1) - q0) + l0[j1s[s][0]] * q0;
            r1 = l1[js[s][1]] * (T(1) - q1) + l1[j1s[s][1]] * q1;
            read[0][s] = r0;
            read[1][s] = r1;
        }
        V a;
        lanes.chained(in ? x[0][t] : T(0), in ? x[1][t] : T(0), a);
        if (mid) {
            a[4] = r0;
            a[5] = r1;
        }
        // The output filters take the read mixed with the smoothing at a weight of one.
        if (out) {
            const T w = T(1);
            a[6] = read[0][u] * w + lanes.y2[4] * (T(1) - w);
            a[7] = read[1][u] * w + lanes.y2[5] * (T(1) - w);
        }
        V y;
        if (Edge)
            lanes.edgeStep(a, t, count, y);
        else
            lanes.step(a, y);
        if (out) {
            x[0][u] = y[6];
            x[1][u] = y[7];
        }
    }

    void end(const qwxcSkewedLanes<T>& lanes) { lanes.put(filters, kChannels); }

    static constexpr int kChannels[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    qwxcGenfilter<T, k>* filters[8] = {};
    T* line[2] = {};
    T* x[2] = {};
    int n = 0;
    alignas(16) int32_t wps[MOST][4], js[MOST][4], j1s[MOST][4];
    alignas(16) T gs[MOST][4];
    T read[2][MOST];
};

extern template class qwxcReverbElement<float, 0>;
extern template class qwxcReverbElement<double, 1>;
extern template class qwxcReverbchannel<float, 0>;
extern template class qwxcReverbchannel<double, 1>;
