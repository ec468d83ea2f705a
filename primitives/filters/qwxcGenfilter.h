// The typed filter section: one second-order and one first-order section computed
// together from one parameter set, run per sample on one of two channels.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include <wx/string.h>

#include "filters/qwxFlush.h"
#include "qwxStorage/qwxRecordFields.h"

// The filter types stored in GENFILTER_SET::type; the values are the stored numbers.
// The _M shelves split their first-order part symmetrically about the corner; the
// _M passes also mix the band gain into the output.
enum qwxGenfilterType : int {
    GENFILTER_OFF = 0,  // flat
    GENFILTER_EQ = 1,   // peaking band
    GENFILTER_LS = 2,   // low shelf
    GENFILTER_HS = 3,   // high shelf
    GENFILTER_LP = 4,   // low pass
    GENFILTER_HP = 5,   // high pass
    GENFILTER_NOTCH = 6,
    GENFILTER_BP = 7,   // band pass, 0 dB peak
    GENFILTER_LSM = 8,
    GENFILTER_HSM = 9,
    GENFILTER_LPM = 10,
    GENFILTER_HPM = 11,
    GENFILTER_TYPE_COUNT = 12
};

// Filter description stored in presets and other setup records.
struct GENFILTER_SET {
    float32le freq;    // Hz
    float32le dB;      // band gain
    float32le Q;
    float32le gainDB;  // output gain; -3.4028235e38 is silence
    int32le type;      // qwxGenfilterType
    int32le reserved[4];

    GENFILTER_SET() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }
};

// What the filter page offers for a record's fields; gains either way.
inline constexpr float QWX_FILTER_PAGE_LOWEST_HZ = 1.0f;
inline constexpr float QWX_FILTER_PAGE_HIGHEST_HZ = 20000.0f;
inline constexpr float QWX_FILTER_PAGE_LARGEST_DB = 32.0f;
inline constexpr float QWX_FILTER_PAGE_LOWEST_Q = 0.1f;
inline constexpr float QWX_FILTER_PAGE_HIGHEST_Q = 10.0f;

// Band record of the older speaker-model layout: the first five fields only.
struct GENFILTER_SET_V1 {
    float32le freq;
    float32le dB;
    float32le Q;
    float32le gainDB;
    int32le type;

    GENFILTER_SET_V1() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }
};

// Band record of the current speaker-model layout, byte for byte a GENFILTER_SET.
struct GENFILTER_SET_V1_padded {
    float32le freq;
    float32le dB;
    float32le Q;
    float32le gainDB;
    int32le type;
    int32le reserved[4];

    GENFILTER_SET_V1_padded() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }
};

static_assert(sizeof(GENFILTER_SET) == 36, "GENFILTER_SET is 36 bytes");
static_assert(sizeof(GENFILTER_SET_V1) == 20, "GENFILTER_SET_V1 is 20 bytes");
static_assert(sizeof(GENFILTER_SET_V1_padded) == 36, "GENFILTER_SET_V1_padded is 36 bytes");
static_assert(std::is_trivially_copyable<GENFILTER_SET>::value &&
                  std::is_trivially_copyable<GENFILTER_SET_V1>::value &&
                  std::is_trivially_copyable<GENFILTER_SET_V1_padded>::value,
              "filter records are plain bytes");

// The steps' sums from their products, for every form of a step (scalar or lanes),
// so that all forms of one filter round alike. Doubles add the fresh input's term
// last: in a chain of sections the input then waits on one add, not the whole sum.
// Floats keep the input-first order; their high-gain chains are tuned to its rounding.
// qwxStepSums<T, false> is that order in either precision.
template <typename T, bool InputLast = std::is_same<T, double>::value>
struct qwxStepSums {
    static constexpr bool inputLast = InputLast;
    // s = the sum of bx = b0 x, p1, p2 = b1 x1, b2 x2 and -q1, -q2 = -a1 y1, -a2 y2.
    // Lanes by reference: a wide vector by value would change the ABI without AVX.
    template <typename V>
    static __attribute__((always_inline)) inline void second(V& s, const V& bx, const V& p1, const V& p2,
                                                             const V& q1, const V& q2) {
        if constexpr (inputLast) s = ((p1 + p2 - q2) - q1) + bx;
        else s = bx + p1 + p2 - q1 - q2;
    }
    // s = the sum of bx = b0 x, p1 = b1 x1 and q1 = pole y1.
    template <typename V>
    static __attribute__((always_inline)) inline void first(V& s, const V& bx, const V& p1, const V& q1) {
        if constexpr (inputLast) s = (p1 + q1) + bx;
        else s = bx + p1 + q1;
    }
    // Scalars by value, the same expressions: through the reference forms the
    // sanitizer build kept every product in memory and grew the amps' objects.
    static __attribute__((always_inline)) inline T second(T bx, T p1, T p2, T q1, T q2) {
        if constexpr (inputLast) return ((p1 + p2 - q2) - q1) + bx;
        else return bx + p1 + p2 - q1 - q2;
    }
    static __attribute__((always_inline)) inline T first(T bx, T p1, T q1) {
        if constexpr (inputLast) return (p1 + q1) + bx;
        else return bx + p1 + q1;
    }
};

// inputLast picks the order of the steps' sums (qwxStepSums); a double stage that
// runs inside a single-precision engine takes false, the order that engine's
// results were tuned with.
template <typename T, int k, bool inputLast = std::is_same<T, double>::value>
class qwxcGenfilter {
public:
    explicit qwxcGenfilter(int type = GENFILTER_EQ, T samplerate = 44100);
    virtual ~qwxcGenfilter() {}

    void set(GENFILTER_SET* record);
    // set() with the record's frequency, gains and Q each kept to what the filter
    // page offers, the record keeping its bytes; the poles then stay inside the unit
    // circle at the page's lowest corners too (keepPolesInside).
    void setAsPageOffers(const GENFILTER_SET* record);

    void setupEQ(T samplerate, T freq, T dB, T Q);
    void setupLS(T samplerate, T freq, T dB, T Q);
    void setupHS(T samplerate, T freq, T dB, T Q);
    void setupLSm(T samplerate, T freq, T dB, T Q);
    void setupHSm(T samplerate, T freq, T dB, T Q);
    void setupLPm(T samplerate, T freq, T dB, T Q);
    void setupHPm(T samplerate, T freq, T dB, T Q);
    void setupLP(T samplerate, T freq, T Q);
    void setupHP(T samplerate, T freq, T Q);
    void setupBP(T samplerate, T freq, T Q);
    void setupAA(T samplerate);
    void setupNONE(bool mute);

    // Each setter returns at once when the value is unchanged, so owners may call
    // them on every preparation and parameter message.
    void setFreq(T v) {
        if (v == freq) return;
        freq = v;
        computeCoefficients();
    }
    void setDB(T v) {
        if (v == dB) return;
        dB = v;
        computeCoefficients();
    }
    void setQ(T v) {
        if (v == Q) return;
        Q = v;
        computeCoefficients();
    }
    void setType(int v) {
        if (v == type) return;
        type = v;
        computeCoefficients();
    }
    void setSamplerate(T v) {
        if (v == samplerate) return;
        samplerate = v;
        computeCoefficients();
    }
    void setGain(T v) {
        if (v == gain) return;
        gain = v;
        computeCoefficients();
    }
    void setGainDB(T v);
    void setGain_in_DB(T v) { setGainDB(v); }

    // The steps' order of sums; the templates below take another for owners whose
    // own forms of a filter's steps add in another order.
    typedef qwxStepSums<T, inputLast> Sums;

    // Direct form I on the channel's history.
    template <class S = Sums>
    inline T inline_process_2nd_denorm(T x, int channel) {
        const T y = directForm1<S>(nb0, nb1, nb2, na1, na2, x, x1[channel], x2[channel], y1[channel], y2[channel]);
        x2[channel] = x1[channel];
        x1[channel] = x;
        y2[channel] = y1[channel];
        y1[channel] = y;
        return y;
    }

    // One channel's second-order section copied into locals, so a loop over many
    // samples keeps coefficients and history in registers (the filter's members may
    // alias the samples). Rounds exactly as inline_process_2nd_denorm; put() writes
    // the history back.
    template <class S>
    struct SectionBy {
        T b0, b1, b2, a1, a2, x1, x2, y1, y2;
        inline T operator()(T x) {
            const T y = directForm1<S>(b0, b1, b2, a1, a2, x, x1, x2, y1, y2);
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            return y;
        }
    };
    typedef SectionBy<Sums> Section;
    template <class S = Sums>
    SectionBy<S> section(int channel) const {
        return {nb0, nb1, nb2, na1, na2, x1[channel], x2[channel], y1[channel], y2[channel]};
    }
    template <class S>
    void put(const SectionBy<S>& s, int channel) {
        x1[channel] = s.x1;
        x2[channel] = s.x2;
        y1[channel] = s.y1;
        y2[channel] = s.y2;
    }
    // The second-order step over a whole block in place.
    template <class S = Sums>
    void process_2nd_denorm_block(T* x, int n, int channel) {
        SectionBy<S> s = section<S>(channel);
        for (int i = 0; i < n; ++i) x[i] = s(x[i]);
        put(s, channel);
    }

    // The first-order step's locals, as Section is for the second-order one; it
    // shares x1 and y1 with it, so a filter runs one form or the other.
    template <class S>
    struct FirstSectionBy {
        typedef S Sums;
        T b0, b1, pole, x1, y1;
        inline T operator()(T x) {
            const T y = qwxFlush(S::first(b0 * x, b1 * x1, pole * y1));
            y1 = y;
            x1 = x;
            return y;
        }
    };
    typedef FirstSectionBy<Sums> FirstSection;
    template <class S = Sums>
    FirstSectionBy<S> firstSection(int channel) const {
        return {firstB0, firstB1, firstPole, x1[channel], y1[channel]};
    }
    template <class S>
    void put(const FirstSectionBy<S>& s, int channel) {
        x1[channel] = s.x1;
        y1[channel] = s.y1;
    }

    template <class S = Sums>
    inline T inline_process_1st_denorm(T x, int channel) {
        const T y = qwxFlush(S::first(firstB0 * x, firstB1 * x1[channel], firstPole * y1[channel]));
        y1[channel] = y;
        x1[channel] = x;
        return y;
    }

    // First-order step, then the input's share by mixGain; only the stored state is flushed.
    inline T inline_process_1stp(T x, int channel) {
        T y = inline_process_1st_denorm(x, channel);
        return y + (x - y) * mixGain;
    }

    void unDenormal() {
        for (int c = 0; c < 2; ++c) {
            x1[c] = qwxFlush(x1[c]);
            x2[c] = qwxFlush(x2[c]);
            y1[c] = qwxFlush(y1[c]);
            y2[c] = qwxFlush(y2[c]);
        }
    }

    template <class S = Sums>
    static inline T directForm1(T b0, T b1, T b2, T a1, T a2, T x, T xm1, T xm2, T ym1, T ym2) {
        return qwxFlush(S::second(b0 * x, b1 * xm1, b2 * xm2, a1 * ym1, a2 * ym2));
    }

    static wxString getType(int type, int order);
    static T getLogA(T x);
    static T getLogB(T x);

    // Limits the stored parameters and derives both sections from them.
    void computeCoefficients() { compute(false); }

    T samplerate;
    T freq;
    T Q;
    T dB;
    T gain;
    T mixGain;
    int32_t type;

    T nb0, nb1, nb2, na1, na2;
    T firstPole, firstB0, firstB1;

    T x1[2], x2[2], y1[2], y2[2];

    // Set from a record of the filter page: where T rounds the second-order poles
    // beyond the unit circle (or a real one onto it), that section alone runs at the
    // lowest corner above freq that holds them inside; freq and the first-order
    // section stay as asked.
    bool keepPolesInside = false;

private:
    // ctorMath: the real-time instance's constructor uses single-precision sin, cos and exp.
    void compute(bool ctorMath);
};

extern template class qwxcGenfilter<float, 0>;
extern template class qwxcGenfilter<double, 1>;
extern template class qwxcGenfilter<double, 1, false>;
