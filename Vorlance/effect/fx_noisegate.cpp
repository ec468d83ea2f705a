/*
 * Gates noise by looking filters up instead of computing them: design fills a table of 1000
 * coefficient sets per stage, and processSamples picks a row for each sample from the ratio of a
 * stage's envelope to its threshold. applyParam turns a changed setting into a new threshold or
 * into a calculateCF call for the stages concerned. paramToCore prepares a design in spareTable
 * ahead of the engine lock, and calculateCF takes it through takePrepared if record, rate and
 * stage still match, or else designs in place. The band constants must be written before
 * thresholds and tables, which are built from them.
 */
#include "Vorlance/effect/fx_noisegate.h"

#include "Vorlance/VlxEngineLock.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <new>

#include "Vorlance/effect/EqPanels.h"

namespace {

// The smoothing bases are for 44100 Hz; preparation rescales them to the rate.
const float kSmoothingBase[4] = {0.999f, 0.999f, 0.9998f, 0.999f};

// A table index from a level ratio: NaN and below 0 give full depth.
inline int stepOf(double ratio) {
    const double v = ratio * 999.0;
    // Written as a negated comparison because NaN fails every comparison and so ends up here too.
    if (!(v > 0.0)) return 0;
    // The top is tested before the cast, since converting a double beyond the int range is
    // undefined. A ratio of 0.5 gives 499.
    return v >= 999.0 ? 999 : int(v);
}

}  // namespace

template <typename T, int k>
fx_noisegate<T, k>::fx_noisegate(qwxcGenericNative<T, k>* owner) : Base(owner) {
    // Must come before OnSetPreset: setThreshold, design and retuneBand4 all read these arrays.
    writeBandConstants();
    // A level of 1 means fully open, so the meters show an open gate until the first block has
    // run.
    for (auto& row : bandLevel)
        for (T& v : row) v = 1;
    this->OnSetPreset(nullptr, 0);
}

template <typename T, int k>
void fx_noisegate<T, k>::writeDefaults() {
    PRESET_FX_NOISEGATE& p = this->preset;
    const float settings[4] = {10.0f, 1.0f, 1.0f, 3500.0f};
    const float depths[4] = {-16.0f, -16.0f, -16.0f, 0.0f};
    for (int n = 0; n < 4; ++n) {
        p.bandSetting[n] = settings[n];
        // With setThreshold's scale, 2 is 1000^0.2 or about 3.98 times the floor: roughly 0.0012
        // for a floor of 0.0003.
        p.threshold[n] = 2.0f;
        p.bandDb[n] = depths[n];
    }
}

template <typename T, int k>
void fx_noisegate<T, k>::writeBandConstants() {
    // The entry for stage 4 is only a starting value for its analysis filter; its working
    // frequency comes from bandSetting[3].
    const float freq[4] = {10000, 750, 200, 1000};
    const int analysis[4] = {GENFILTER_LP, GENFILTER_BP, GENFILTER_LP, GENFILTER_BP};
    const int gain[4] = {GENFILTER_LP, GENFILTER_EQ, GENFILTER_LS, GENFILTER_EQ};
    const float floors[4] = {0.0001f, 0.0003f, 0.0003f, 0.0003f};
    for (int n = 0; n < 4; ++n) {
        bandFrequency[n] = freq[n];
        bandQ[n] = 0.5f;
        analysisFilterType[n] = analysis[n];
        gainFilterType[n] = gain[n];
        thresholdFloor[n] = floors[n];
    }
}

// floor x 1000^(x / 10), in single precision like the record.
template <typename T, int k>
void fx_noisegate<T, k>::setThreshold(int stage, float x) {
    // A value of 0 gives the floor itself and 10 gives 1000 times the floor.
    const float linear = thresholdFloor[stage] * std::exp((x / 10.0f) * std::log(1000.0f));
    thresholdLinear[stage] = T(linear);
    // The inverse spares the audio loop a division per stage and sample. A zero threshold gets 1,
    // which avoids dividing by zero; the level is then 1 for any envelope above 0 and 0 for
    // silence.
    thresholdInverse[stage] = linear > 0.0f ? T(1.0f / linear) : T(1);
}

// The audition length is formed in floating point and clamped before the cast.
template <typename T, int k>
void fx_noisegate<T, k>::startAudition() {
    // Two seconds in samples: 88200 at 44100 Hz. A rate of zero gives 0, which processSamples
    // treats as no audition.
    const double n = 2.0 * double(this->getSampleRate());
    auditionCounter = !(n > 0.0) ? 0 : n >= double(INT32_MAX) ? INT32_MAX : int32_t(n);
}

template <typename T, int k>
void fx_noisegate<T, k>::applyParam(int id, float v) {
    if (id >= VLX_GATE_THRESHOLD_1 && id < VLX_GATE_THRESHOLD_1 + 4) {
        // Thresholds are not part of the tables, so this path needs no redesign.
        setThreshold(id - VLX_GATE_THRESHOLD_1, v);
    } else if (id == VLX_GATE_RANGE) {
        calculateCF(0);
    } else if (id == VLX_GATE_FREQUENCY) {
        startAudition();
        calculateCF(3);
    } else {
        calculateCF(-1);  // a depth
    }
}

template <typename T, int k>
int fx_noisegate<T, k>::OnParamToCore(int id, float f, int i, bool b) {
    switch (id) {
        case VLX_GATE_NOTHING: return 1;
        case VLX_GATE_LEARN:
            // Only a true value triggers it. OnParamFromCore reports false for this id, so the
            // control acts as a button and not as a switch.
            if (b) learn();
            return 1;
        case VLX_GATE_LEVEL_1:
        case VLX_GATE_LEVEL_1 + 1:
        case VLX_GATE_LEVEL_1 + 2:
        case VLX_GATE_LEVEL_1 + 3:
        case VLX_GATE_AUDITION: return 0;
        default: return Base::OnParamToCore(id, f, i, b);
    }
}

// The meters write their value and answer 0, so the engine's walk goes on.
template <typename T, int k>
int fx_noisegate<T, k>::OnParamFromCore(int id, float& f, int& i, bool& b) {
    switch (id) {
        case VLX_GATE_NOTHING: return 1;
        case VLX_GATE_LEARN: b = false; return 1;
        case VLX_GATE_LEVEL_1:
        case VLX_GATE_LEVEL_1 + 1:
        case VLX_GATE_LEVEL_1 + 2:
        // The meters show channel 0 only; channel 1 has its own levels, which are not reported.
        case VLX_GATE_LEVEL_1 + 3: f = float(bandLevel[0][id - VLX_GATE_LEVEL_1]); return 0;
        case VLX_GATE_AUDITION: b = auditionCounter > 0; return 0;
        default: return Base::OnParamFromCore(id, f, i, b);
    }
}

// Stage 4 at 25 times its present level; stages 1 to 3 halfway (in the value's
// scale) between that and their floor; Range to its deepest.
template <typename T, int k>
void fx_noisegate<T, k>::learn() {
    PRESET_FX_NOISEGATE& p = this->preset;
    for (int n = 0; n < 4; ++n) {
        // Takes the louder channel, as both channels share one set of thresholds.
        T e = bandEnvelope[0][n];
        if (bandEnvelope[1][n] > e) e = bandEnvelope[1][n];
        const T g = T(25) * e;
        thresholdLinear[n] = g;
        thresholdInverse[n] = g > T(0) ? T(1) / g : T(1);
        const float level = g < T(FLT_MAX) ? float(g) : FLT_MAX;  // a narrowing cast in range
        p.threshold[n] = 10.0f * std::log(level / thresholdFloor[n]) / std::log(1000.0f);
        // Halving the value takes the square root of the ratio to the floor. With a floor of
        // 0.0003 and an envelope of 0.0012, the level is 0.03, a ratio of 100 and a value of 6.67;
        // half of it, 3.33, stands for a ratio of 10, or 0.003.
        if (n < 3) p.threshold[n] = float(p.threshold[n]) * 0.5f;
    }
    for (int n = 0; n < 4; ++n) this->resend(VLX_GATE_THRESHOLD_1 + n);
    p.bandSetting[0] = 10.0f;
    // Range was written straight into the record, so the tables have to be rebuilt here by hand.
    calculateCF(-1);
}

// Writes only to the table it is given and works on a local filter, which is what lets paramToCore
// run it without the engine lock. The member arrays it reads are constants that writeBandConstants
// sets to the same values each time.
template <typename T, int k>
void fx_noisegate<T, k>::design(Table& table, const PRESET_FX_NOISEGATE& p, T sr, int stage) const {
    Filter w;
    w.setSamplerate(sr);
    auto copy = [&](int i, int n) {
        T* c = table[i][n];
        c[0] = w.nb0;
        c[1] = w.nb1;
        c[2] = w.nb2;
        c[3] = w.na1;
        c[4] = w.na2;
    };
    if (stage == 0 || stage == -1) {
        const T range = T(float(p.bandSetting[0]));
        // An exponential curve from Range to the lowest cutoff, as a fraction of half the rate.
        // Range 0 gives 1, so the low pass stays at the top; Range 10 gives 0, which the 1000 Hz
        // limit below catches. Range 5 gives about 0.095, or 2100 Hz at 44100 Hz.
        T L = (std::exp((T(10) - range) * T(0.1) * T(4.5)) - T(1)) / (std::exp(T(4.5)) - T(1));
        L = L < T(0) ? T(0) : L > T(1) ? T(1) : L;  // infinity clamps too
        T fLow = L * sr * T(0.5);
        if (fLow < T(1000)) fLow = T(1000);
        // Row 0 is the lowest cutoff, for a closed gate. Row 999 ends one step short of half the
        // rate.
        const T step = (sr * T(0.5) - fLow) / T(kSteps);
        w.setType(gainFilterType[0]);
        w.setQ(T(bandQ[0]));
        T f = fLow;
        for (int i = 0; i < kSteps; ++i) {
            w.setFreq(f);
            copy(i, 0);
            f += step;
        }
    }
    for (int n = 1; n < 4; ++n) {
        if (stage != n && stage != -1) continue;
        w.setType(gainFilterType[n]);
        w.setQ(T(bandQ[n]));
        w.setFreq(T(n == 3 ? float(p.bandSetting[3]) : bandFrequency[n]));
        const T d = T(float(p.bandDb[n]));
        for (int i = 0; i < kSteps; ++i) {
            // Row 0 holds 0.999 of the depth and row 999 exactly 0 dB, so an open stage has no
            // gain change. A depth of -16 dB gives -12 dB in row 249.
            w.setDB(d * T(999 - i) * T(0.001));
            copy(i, n);
        }
    }
}

template <typename T, int k>
void fx_noisegate<T, k>::retuneBand4(const PRESET_FX_NOISEGATE& p, T sr) {
    for (auto& channel : analysisFilter) {
        Filter& a = channel[3];
        a.setSamplerate(sr);
        a.setFreq(T(float(p.bandSetting[3])));
        a.setType(analysisFilterType[3]);
        a.setQ(T(bandQ[3]));
    }
}

// The prepared design serves when the record and rate are those it was made for.
template <typename T, int k>
bool fx_noisegate<T, k>::takePrepared(int stage, T sr) {
    const bool ready = prepared.valid && prepared.stage == stage && prepared.sr == sr;
    // Cleared before any test, so a prepared design is used once at most, even when it turns out
    // not to match.
    prepared.valid = false;
    if (!ready) return false;
    const PRESET_FX_NOISEGATE& a = prepared.record;
    const PRESET_FX_NOISEGATE& b = this->preset;
    // Compares only the settings that design reads; a changed threshold does not spoil the design.
    // Comparing bytes also lets a NaN match itself.
    if (std::memcmp(&a.bandSetting, &b.bandSetting, sizeof a.bandSetting) != 0 ||
        std::memcmp(&a.bandDb, &b.bandDb, sizeof a.bandDb) != 0)
        return false;
    for (int n = 0; n < 4; ++n) {
        if (stage != n && stage != -1) continue;
        // Stages are interleaved within each row, so one stage is copied row by row. The other
        // columns of spareTable may be left from an earlier design and must not be taken.
        for (int i = 0; i < kSteps; ++i) std::memcpy(coefficientTable[i][n], spareTable[i][n], sizeof(T) * 5);
    }
    return true;
}

template <typename T, int k>
void fx_noisegate<T, k>::calculateCF(int stage) {
    const T sr = T(this->getSampleRate());
    if (!takePrepared(stage, sr)) design(coefficientTable, this->preset, sr, stage);
    // The tables cover only the gain sections. Stage 4's detector must follow the same frequency,
    // whichever way the table was obtained.
    if (stage == 3 || stage == -1) retuneBand4(this->preset, sr);
}

// Range, frequency and depth writes design their tables before taking the engine
// lock; under it the module only copies them in.
template <typename T, int k>
int fx_noisegate<T, k>::paramToCore(int id, float value) {
    float32le* field = nullptr;
    // Must equal the stage applyParam will pass to calculateCF, or takePrepared rejects the
    // design. Depth changes use -1 there, so they keep -1 here.
    int stage = -1;
    PRESET_FX_NOISEGATE& p = this->preset;
    switch (id) {
        case VLX_GATE_RANGE: field = &p.bandSetting[0]; stage = 0; break;
        case VLX_GATE_FREQUENCY: field = &p.bandSetting[3]; stage = 3; break;
        case 16: field = &p.bandDb[1]; break;
        case 65: field = &p.bandDb[2]; break;
        case 78: field = &p.bandDb[3]; break;
        default: return Base::paramToCore(id, value);
    }
    // Nobody waits for the design slot, so that a writer holding the engine lock
    // never waits for one that waits for that lock: while another writer designs,
    // this one designs under the lock.
    std::unique_lock<std::mutex> one(designing, std::try_to_lock);
    if (!one.owns_lock()) return Base::paramToCore(id, value);
    PRESET_FX_NOISEGATE next;
    T sr;
    {
        VlxEngineLock section(this->engine);
        // Works on a copy taken under the lock, so the design sees one consistent record. The new
        // value is then placed in the copy at the same byte offset as in the real record.
        next = p;
        sr = T(this->getSampleRate());
        // Withdraws any earlier design before spareTable is overwritten outside the lock.
        prepared.valid = false;
    }
    *reinterpret_cast<float32le*>(reinterpret_cast<char*>(&next) + (reinterpret_cast<char*>(field) -
                                                                      reinterpret_cast<char*>(&p))) = value;
    design(spareTable, next, sr, stage);
    // Published and taken inside one section, so no other writer sees it.
    VlxEngineLock section(this->engine);
    prepared.record = next;
    prepared.sr = sr;
    prepared.stage = stage;
    prepared.valid = true;
    // If another setting changed while the lock was free, the records differ and calculateCF
    // designs again in place.
    const int answer = Base::paramToCore(id, value);
    // Withdraws the design even if the call did not use it, so a later change cannot pick it up.
    prepared.valid = false;
    return answer;
}

template <typename T, int k>
void fx_noisegate<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 4; ++n) this->rebuild(analysisFilter[c][n], gainFilter[c][n]);
    writeBandConstants();
    // Ends an audition that is still running.
    auditionCounter = -1;
    for (int n = 0; n < 4; ++n) this->resend(VLX_GATE_THRESHOLD_1 + n);
    const T sr = T(this->getSampleRate());
    for (int c = 0; c < 2; ++c) {
        for (int n = 0; n < 4; ++n) {
            gainFilter[c][n].setSamplerate(sr);
            bandLevel[c][n] = 1;
            bandEnvelope[c][n] = 0;
            Filter& a = analysisFilter[c][n];
            a.setSamplerate(sr);
            // For stage 4 this is provisional: calculateCF(-1) at the end retunes it to the
            // record's frequency.
            a.setFreq(T(bandFrequency[n]));
            a.setType(analysisFilterType[n]);
            a.setQ(T(bandQ[n]));
        }
    }
    // The exponent keeps the decay time the same at any rate: 0.999 becomes about 0.9995 at 88200
    // Hz. Stage 3, with 0.9998, reacts about five times more slowly than the others.
    for (int n = 0; n < 4; ++n) smoothingCoefficient[n] = std::pow(T(kSmoothingBase[n]), T(44100) / sr);
    calculateCF(-1);
}

template <typename T, int k>
void fx_noisegate<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    if (channelCount > 2) channelCount = 2;
    for (int c = 0; c < channelCount; ++c) {
        T* s = channels[c].data();
        // Tested per block, so an audition runs on to the end of the block in which its count
        // expires. Envelopes and gain histories stand still meanwhile.
        if (auditionCounter > 0) {
            Filter& band = analysisFilter[c][3];
            for (int i = 0; i < count; ++i) s[i] = band.inline_process_2nd_denorm(s[i], 0);
            continue;
        }
        for (int i = 0; i < count; ++i) {
            T u = s[i];
            for (int n = 0; n < 4; ++n) {
                const T side = analysisFilter[c][n].inline_process_2nd_denorm(u, 0);
                const T a = smoothingCoefficient[n];
                T& env = bandEnvelope[c][n];
                // The envelope follows what the analysis filter removes. As u is the previous
                // stage's output, later stages measure a signal already gated by earlier ones.
                env = env * a + std::fabs(u - side) * (T(1) - a);
                T& level = bandLevel[c][n];
                level = env > thresholdLinear[n] ? T(1) : env * thresholdInverse[n];
                // An envelope at a quarter of the threshold selects row 249, about three quarters
                // of the stage's depth.
                const T* q = coefficientTable[stepOf(double(level))][n];
                Filter& g = gainFilter[c][n];
                T y = q[0] * u + q[1] * g.x1[0] + q[2] * g.x2[0] - q[3] * g.y1[0] - q[4] * g.y2[0];
                y = qwxFlush(y);
                g.x2[0] = g.x1[0];
                g.x1[0] = u;
                g.y2[0] = g.y1[0];
                g.y1[0] = y;
                u = y;
            }
            s[i] = u;
        }
    }
    // Counted once per block after all channels, so that both hear the same audition. The result
    // stops at -1 and cannot run further down.
    const int64_t left = int64_t(auditionCounter) - int64_t(count);
    auditionCounter = left < 0 ? -1 : int32_t(left);
}

template <typename T, int k>
qwxModulePanel* fx_noisegate<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    // A failed allocation gives a null pointer here, not an exception.
    return new (std::nothrow) fx_noisegate_gui(editor, this, this->engine, position);
}

void fx_noisegate_register(qwxModuleCoreList& registry) { vlxRegisterModule<fx_noisegate>(registry); }

// The header declares these two as extern templates, so their code has to be generated here, where
// the member bodies are visible.
template class fx_noisegate<float, 0>;
template class fx_noisegate<double, 1>;
