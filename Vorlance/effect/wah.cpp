/*
 * Filters the sound with coefficients picked, sample by sample, from a table of sweep points, then
 * mixes in an optional distorted overtone band and the dry signal. The current mode moves a sweep
 * position for each channel, and indexOf turns that position into a table row. Writes that change
 * the filter go through designThenSend, which fills the spare tables outside the engine lock;
 * applyParam then swaps them with the active ones that processSamples reads. OnPrepare derives the
 * rate-dependent values and tables again for the current sample rate.
 */
#include "Vorlance/effect/wah.h"

#include <cmath>

#include "Vorlance/VlxEngineLock.h"
#include "Vorlance/effect/FilterFxPanels.h"
#include "effects/qwxEffectLimits.h"

namespace {

// An id added here also needs its own branch in designThenSend, where a float id that is not named
// falls through to toQ.
bool rebuildsTables(int id) {
    return id == VLX_PARAM_WAH_FROM_FREQ || id == VLX_PARAM_WAH_FROM_Q || id == VLX_PARAM_WAH_TYPE ||
           id == VLX_PARAM_WAH_TO_FREQ || id == VLX_PARAM_WAH_TO_Q;
}

}  // namespace

template <typename T, int k>
wah<T, k>::wah(qwxcGenericNative<T, k>* owner) : Base(owner) {
    this->OnSetPreset(nullptr, 0);
}

template <typename T, int k>
void wah<T, k>::writeDefaults() {
    PRESET_WAH& p = this->preset;
    p.fromFrequency = 200.0f;
    p.fromQ = 1.5f;
    p.toFrequency = 1500.0f;
    p.toQ = 1.6f;
    p.mode = 0;
    p.filterType = 0;
    p.amount[0] = 2.0f;
    p.amount[1] = 0.0f;
    p.amount[2] = 2.0f;
    p.amount[3] = 7.0f;
    p.overtones = 0.0f;
    p.mix = 100.0f;
}

template <typename T, int k>
int wah<T, k>::indexOf(T position) {
    // 0.5 gives row 500, while 1.0 would give 1000 and is held at 999. Auto mode can push the
    // position past 1, so the limit is needed, and it comes before the cast so that a large value
    // cannot overflow int.
    const T i = std::floor(position * T(STEPS));
    return int(qwxLimit(i, T(0), T(STEPS - 1)));
}

// Entry i is the filter at f0 + i df and q0 + i dq; the overtone band pass an octave up.
template <typename T, int k>
void wah<T, k>::calculateCF(Tables& t, const PRESET_WAH& p, T sr) {
    const float f0 = p.fromFrequency, f1 = p.toFrequency;
    // A stored Q of 1.5 becomes 0.9 * 1.5 + 1 = 2.35. For the band pass it is then quartered to
    // about 0.59, and the overtone filter takes over the quartered value too.
    float q0 = 0.9f * float(p.fromQ) + 1.0f, q1 = 0.9f * float(p.toQ) + 1.0f;
    int type = GENFILTER_OFF;
    float outputDb = -3.0f;
    switch (int32_t(p.filterType)) {
        case 0: type = GENFILTER_LP; break;
        case 1:
            type = GENFILTER_BP;
            q0 *= 0.25f;
            q1 *= 0.25f;
            outputDb = 0.0f;
            break;
        case 2: type = GENFILTER_HP; break;
        default: break;
    }
    GENFILTER_SET sweepSet, overtoneSet;
    sweepSet.freq = f0;
    sweepSet.Q = q0;
    sweepSet.gainDB = outputDb;
    sweepSet.type = type;
    overtoneSet.freq = 2.0f * f0;
    overtoneSet.Q = q0;
    overtoneSet.gainDB = -3.0f;
    overtoneSet.type = GENFILTER_BP;
    // From 200 to 1500 Hz the step is 1.3 Hz. Row 0 is exactly the start setting and row 999 lies
    // at 1498.7 Hz, one step short of the end.
    const float df = (f1 - f0) / float(STEPS), dq = (q1 - q0) / float(STEPS);
    qwxcGenfilter<T, k> sweepFilter, overtoneFilter;
    // The order must match the one the section lambda in processSamples reads.
    auto copy = [](const qwxcGenfilter<T, k>& f, T* c) {
        c[0] = f.nb0;
        c[1] = f.nb1;
        c[2] = f.nb2;
        c[3] = f.na1;
        c[4] = f.na2;
    };
    for (int i = 0; i < STEPS; ++i) {
        sweepFilter.samplerate = sr;
        overtoneFilter.samplerate = sr;
        sweepFilter.set(&sweepSet);
        overtoneFilter.set(&overtoneSet);
        copy(sweepFilter, t.sweep[i]);
        copy(overtoneFilter, t.overtone[i]);
        sweepSet.freq = float(sweepSet.freq) + df;
        sweepSet.Q = float(sweepSet.Q) + dq;
        // A doubled step keeps the overtone at twice the sweep frequency in all rows.
        overtoneSet.freq = float(overtoneSet.freq) + 2.0f * df;
        overtoneSet.Q = float(overtoneSet.Q) + dq;
    }
}

// Copies the record under the engine lock, designs from that copy without the lock, then takes the
// lock again to send the value. Holding the designing mutex throughout keeps a second design out
// of spare.
template <typename T, int k>
template <typename V>
int wah<T, k>::designThenSend(int id, V value) {
    // A caller that finds another design under way (it may hold the engine lock that
    // the other waits for) designs under the lock instead of waiting.
    std::unique_lock<std::mutex> one(designing, std::try_to_lock);
    if (!one.owns_lock())
        return id == VLX_PARAM_WAH_TYPE ? Base::paramToCore(id, int(value)) : Base::paramToCore(id, float(value));
    PRESET_WAH next;
    T sr;
    {
        VlxEngineLock section(this->engine);
        next = this->preset;
        sr = T(this->getSampleRate());
    }
    // The field as OnParamToCore will store it.
    if (id == VLX_PARAM_WAH_TYPE)
        next.filterType = int(value);
    else
        (id == VLX_PARAM_WAH_FROM_FREQ ? next.fromFrequency
         : id == VLX_PARAM_WAH_FROM_Q  ? next.fromQ
         : id == VLX_PARAM_WAH_TO_FREQ ? next.toFrequency
                                       : next.toQ) = float(value);
    calculateCF(*spare, next, sr);
    VlxEngineLock section(this->engine);
    spareRecord = next;
    // The rate may have changed during the design; the tables are then not offered and applyParam
    // designs anew. A record changed meanwhile, even only in its mix, is caught there by memcmp.
    spareReady = this->getSampleRate() == float(sr);
    const int answer = id == VLX_PARAM_WAH_TYPE ? Base::paramToCore(id, int(value)) : Base::paramToCore(id, float(value));
    // If the write did not reach applyParam, the offer must not survive for a later one.
    spareReady = false;
    return answer;
}

template <typename T, int k>
int wah<T, k>::paramToCore(int id, float value) {
    // The type is an integer, so its early design belongs to the int overload.
    if (rebuildsTables(id) && id != VLX_PARAM_WAH_TYPE) return designThenSend(id, value);
    return Base::paramToCore(id, value);
}

template <typename T, int k>
int wah<T, k>::paramToCore(int id, int value) {
    if (id == VLX_PARAM_WAH_TYPE) return designThenSend(id, value);
    return Base::paramToCore(id, value);
}

template <typename T, int k>
void wah<T, k>::applyParam(int id, float v) {
    if (rebuildsTables(id)) {
        // A design made outside the lock for exactly this record is swapped in;
        // anything else is designed here.
        if (spareReady && std::memcmp(&spareRecord, &this->preset, sizeof spareRecord) == 0)
            std::swap(active, spare);
        else
            calculateCF(*active, this->preset, T(this->getSampleRate()));
        // After a swap spare holds the previous tables, so they must not be offered again.
        spareReady = false;
        return;
    }
    switch (id) {
        case VLX_PARAM_TUBE_CHARACTER: setMode(int(v)); break;
        case VLX_PARAM_OVERTONES: overtoneLevel = T(0.1f * v); break;
        case VLX_PARAM_WAH_MIX:
        case VLX_PARAM_MOD_MIX:
            wetGain = T(v * 0.01f);
            dryGain = T(1) - wetGain;
            break;
        default: break;
    }
}

// The Amount ids belong to the current mode: each mode keeps its own.
template <typename T, int k>
int wah<T, k>::OnParamToCore(int id, float f, int i, bool b) {
    if (id != VLX_PARAM_WAH_AMOUNT && id != VLX_PARAM_AMOUNT) return Base::OnParamToCore(id, f, i, b);
    const int mode = this->preset.mode;
    // With a mode outside 0..3 no amount is current: nothing is stored, yet the answer is still 1.
    if (mode < 0 || mode > 3) return 1;
    this->preset.amount[mode] = f;
    setAmount(qwxfield::sanitizeSilently(f));
    return 1;
}

template <typename T, int k>
int wah<T, k>::OnParamFromCore(int id, float& f, int& i, bool& b) {
    if (id != VLX_PARAM_WAH_AMOUNT && id != VLX_PARAM_AMOUNT) return Base::OnParamFromCore(id, f, i, b);
    const int mode = this->preset.mode;
    if (mode >= 0 && mode <= 3) f = this->preset.amount[mode];
    return 1;
}

template <typename T, int k>
void wah<T, k>::setAmount(float v) {
    // Scales per-sample steps so that a sweep lasts equally long at any rate; at 88200 Hz it is
    // 0.5. The pedal target is a position and the Auto value a gain, so neither uses it.
    const float perSample = 44100.0f / this->getSampleRate();
    switch (int32_t(this->preset.mode)) {
        // An Amount of 2 moves 0.000021 per sample at 44100 Hz, about 1.08 s from end to end. The
        // added 0.1 keeps the sweep moving at Amount 0, where one pass takes about 23 s.
        case 0: sweepRate = T((v + 0.1f) * 0.00001f * perSample); break;
        case 1: pedalTarget = T(0.1f * v); break;
        case 2: smartRate = T(perSample * 0.0001f * v); break;
        case 3: autoSensitivity = T(4.0f * v); break;
        default: break;
    }
}

template <typename T, int k>
void wah<T, k>::setMode(int mode) {
    const PRESET_WAH& p = this->preset;
    switch (mode) {
        case 0:
        case 2:
            for (int c = 0; c < 2; ++c) {
                sweepDirection[c] = 1;
                sweepPosition[c] = 0;
            }
            break;
        case 1:
            // Starts right at the pedal's position, 0.7 for an Amount of 7, so that no glide is
            // heard on entering the mode.
            for (T& s : sweepPosition) s = T(0.1f * float(p.amount[1]));
            break;
        case 3:
            for (T& s : sweepPosition) s = 0;
            break;
        default: return;
    }
    // Each mode has its own Amount, so the new mode's rate has to be derived from it. setAmount
    // chooses by preset.mode, which must already hold the new mode.
    this->resend(VLX_PARAM_AMOUNT);
}

template <typename T, int k>
void wah<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(envelopeFilter);
    std::memset(sweepHistory, 0, sizeof sweepHistory);
    std::memset(overtoneHistory, 0, sizeof overtoneHistory);
    const float sr = this->getSampleRate();
    // The glides and the sink are per sample: in seconds they are the same at every rate.
    slew = T(0.0005f * 44100.0f / sr);
    // At 88200 Hz the exponent is 0.5, so two samples sink as far as one does at 44100 Hz.
    smartDecay = T(std::pow(0.99999, 44100.0 / double(sr)));
    this->resend(VLX_PARAM_OVERTONES);
    // Sending the mode again runs setMode, which restarts the sweep and renews the Amount's
    // per-sample rate.
    this->paramToCore(VLX_PARAM_TUBE_CHARACTER, int(this->preset.mode));
    this->resend(VLX_PARAM_WAH_MIX);
    envelopeFilter.setupLP(T(sr), T(10), T(0.5f));
    calculateCF(*active, this->preset, T(sr));
}

template <typename T, int k>
void wah<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    const int mode = this->preset.mode;
    if (mode < 0 || mode > 3) return;
    if (channelCount > 2) channelCount = 2;
    const Tables& t = *active;
    // Direct form I: the history holds past inputs and outputs rather than filter-internal sums,
    // so it stays meaningful when the next sample uses another row. Older values must be shifted
    // before the newer ones overwrite them.
    auto section = [](const T* c, T (&h)[4], T x) {
        T y = qwxFlush(c[0] * x + c[1] * h[0] + c[2] * h[1] - c[3] * h[2] - c[4] * h[3]);
        h[1] = h[0];
        h[0] = x;
        h[3] = h[2];
        h[2] = y;
        return y;
    };
    // Stops within one slew of the target instead of jittering around it. At 44100 Hz, going from
    // 0 to 0.7 takes about 1400 samples.
    auto glide = [this](T& p, T target) {
        if (target > p + slew)
            p += slew;
        else if (p - slew > target)
            p -= slew;
    };
    for (int c = 0; c < channelCount; ++c) {
        T* s = channels[c].data();
        T& p = sweepPosition[c];
        T& d = sweepDirection[c];
        for (int i = 0; i < count; ++i) {
            const T x = s[i];
            switch (mode) {
                case 0:
                case 2: {
                    T v;
                    if (mode == 0) {
                        v = p + sweepRate * d;
                    } else {
                        const T e = envelopeFilter.inline_process_1st_denorm(std::fabs(x), c);
                        v = p + smartRate * e * d;
                    }
                    // Both ends clamp the position and turn the direction, which makes the
                    // triangle.
                    if (v <= T(0)) {
                        v = 0;
                        d = 1;
                    }
                    if (v >= T(1)) {
                        v = 1;
                        d = -1;
                    }
                    // In Smart mode the position also shrinks a little per sample, so in silence,
                    // where the envelope adds nothing, it falls to about 0.64 of itself in a
                    // second.
                    p = mode == 0 ? v : smartDecay * v;
                    break;
                }
                case 1: glide(p, pedalTarget); break;
                default: {
                    const T a = std::fabs(x);
                    const T e = envelopeFilter.inline_process_2nd_denorm(a, c);
                    // The momentary level lifts the target at once and the envelope holds it up
                    // afterwards. With an Amount of 7 the gain is 28, so a level of 0.025 aims at
                    // 0.7.
                    glide(p, std::max(a, e) * autoSensitivity);
                    break;
                }
            }
            const int index = indexOf(p);
            const T y = section(t.sweep[index], sweepHistory[c], x);
            T h = 0;
            // The arc tangent bounds the driven overtone to about 1.57 either way before its level
            // is applied.
            if (overtoneLevel != T(0)) h = std::atan(T(15) * section(t.overtone[index], overtoneHistory[c], x));
            s[i] = x * dryGain + (y + h * overtoneLevel) * wetGain;
        }
    }
}

template <typename T, int k>
qwxModulePanel* wah<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) wah_gui(editor, this, this->engine, position);
}

void wah_register(qwxModuleCoreList& registry) { vlxRegisterModule<wah>(registry); }

// The member templates are defined in this source, and the header declares these two instances
// extern, so they have to be instantiated here for other sources to link.
template class wah<float, 0>;
template class wah<double, 1>;
