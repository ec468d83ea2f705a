#include "Vorlance/speaker/convolver.h"

#include <cstring>
#include <type_traits>

#include <wx/filefn.h>

#include "Vorlance/speaker/ImpulsePanels.h"
#include "qwxConvolver/qwxcImpulseFile.h"
#include "qwxFolders/qwxFolders.h"
#include "qwxStorage/qwxTargetClones.h"
#include "qwxmmFileHandling/qwxFile.h"

namespace {

// Old microphone names in cabinet file names and what they are called now.
const char* const kMicrophoneRenames[][2] = {
    {"sm57", "sx57"},     {"SM57", "sx57"}, {"md441", "mdx441"}, {"m160", "mx160"},
    {"at4050", "atx4050"}, {"sm7", "sx7"},   {"c414", "cx414"},   {"u87", "ux87"},
    {"bm3", "bmx3"},       {"md421", "mdx421"}, {"NT2A", "nt2ax"}, {"nt2a", "nt2ax"},
};

float repairedFrequency(float32le& field, float fallback) {
    if (float(field) < 10.0f) field = fallback;
    return field;
}

}  // namespace

template <typename T, int k>
convolver<T, k>::convolver(qwxcGenericNative<T, k>* owner) : Base(owner) {
    this->OnSetPreset(nullptr, 0);
}

template <typename T, int k>
convolver<T, k>::~convolver() {
    delete impulse;
}

// ---- Record and parameters.

template <typename T, int k>
void convolver<T, k>::writeDefaults() {
    PRESET_CONVOLVER& p = this->preset;
    string2storage("Default 4x12.ewav", p.fileName, int(sizeof p.fileName));
    p.relative = true;
    p.forceDownsampling = false;
    p.highResolution = false;
    p.bass = 0.0f;
    p.treble = 0.0f;
    p.dist.stressA = 1.2f;
    p.dist.stressB = 2.4f;
    p.spare1 = 0;
    p.spare2 = 0;
    p.bassFrequency = 80.0f;
    p.trebleFrequency = 4150.0f;
    p.spareFrequency1 = 7000.0f;
    p.spareFrequency2 = 80.0f;
}

template <typename T, int k>
void convolver<T, k>::applyParam(int id, float v) {
    PRESET_CONVOLVER& p = this->preset;
    switch (id) {
        case VLX_PARAM_FORCE_DOWNSAMPLING:
            halfRate = p.forceDownsampling;
            loadFile();
            return;
        case VLX_PARAM_HIGH_RESOLUTION: loadFile(); return;
        case VLX_PARAM_BASS_ADJUST: bassShelf.setDB(T(v)); return;
        case VLX_PARAM_TREBLE_ADJUST: trebleShelf.setDB(T(v)); return;
        case VLX_PARAM_STRESS_A: dist.setupA(T(this->getSampleRate()), &p.dist); return;
        case VLX_PARAM_STRESS_B: dist.setupB(T(this->getSampleRate()), &p.dist); return;
        default: return;  // 118 only changes how the next load reads the name
    }
}

// The ids that load the file hold the engine lock for as long as the file takes:
// the blocks are skipped from before the lock is taken, so none waits for it.
template <typename T, int k>
int convolver<T, k>::paramToCore(int id, bool value) {
    if (id != VLX_PARAM_FORCE_DOWNSAMPLING && id != VLX_PARAM_HIGH_RESOLUTION) return Base::paramToCore(id, value);
    qwxSilentEdit silent(this->engine);
    return Base::paramToCore(id, value);
}

template <typename T, int k>
int convolver<T, k>::paramToCore(int id, const wxString& text) {
    if (id != VLX_PARAM_IMPULSE_FILE) return Base::paramToCore(id, text);
    qwxSilentEdit silent(this->engine);
    return Base::paramToCore(id, text);
}

template <typename T, int k>
int convolver<T, k>::OnParamToCore(int id, const wxString& text) {
    if (id != VLX_PARAM_IMPULSE_FILE) return 0;
    string2storage(text, this->preset.fileName, int(sizeof this->preset.fileName));
    loadFile();
    return 0;
}

template <typename T, int k>
int convolver<T, k>::OnParamFromCore(int id, wxString& text) {
    if (id == VLX_PARAM_IMPULSE_FILE) text = storage2string(this->preset.fileName, int(sizeof this->preset.fileName));
    return 0;
}

template <typename T, int k>
void convolver<T, k>::loadDefaultCabinet(const wxString& name) {
    TKL_SCOPE("loadDefaultCabinet");
    this->paramToCore(VLX_PARAM_IMPULSE_RELATIVE, true);
    this->paramToCore(VLX_PARAM_IMPULSE_FILE, name);
    this->refreshGUI();
}

// ---- Loading the impulse.

template <typename T, int k>
void convolver<T, k>::loadFile() {
    delete impulse;
    impulse = nullptr;
    PRESET_CONVOLVER& p = this->preset;
    const wxString name = storage2string(p.fileName, int(sizeof p.fileName));
    const wxString base = cleanUpPathSeparators(p.relative ? g_sharedDirectory + "/impulses/" + name : name);
    wxString path = base;
    if (!wxFileExists(path)) {
        TKLLOG(TKL_LOG_WARNING, "Speaker IR file does not exist: %s", (const char*)path.utf8_str());
        for (const auto& row : kMicrophoneRenames) {
            wxString candidate = base;
            if (!candidate.Replace(row[0], row[1], true) || !wxFileExists(candidate)) continue;
            TKLLOG(TKL_LOG_WARNING, "Found file: %s", (const char*)candidate.utf8_str());
            path = candidate;
            wxString renamed = name;
            renamed.Replace(row[0], row[1], true);
            string2storage(renamed, p.fileName, int(sizeof p.fileName));
            break;
        }
    }
    float rate = this->getSampleRate();
    if (halfRate) rate *= 0.5f;
    loadedPath = path;
    if (qwxImpulseIsSpecialFile(path)) {
        // No taps, as for a file that cannot be read; opening a pipe could block.
        qwxReportImpulseFault(path, QWX_IMPULSE_NOT_FILE, 0);
        return;
    }
    // The object reports a file it cannot read itself, posted to the GUI thread.
    impulse = new (std::nothrow) qwxcConvolver<T, k>(path, 0, rate, p.highResolution ? -48.0f : -32.0f, true);
}

// ---- Set-up.

template <typename T, int k>
void convolver<T, k>::setBassTrebleFilters() {
    PRESET_CONVOLVER& p = this->preset;
    const T rate = T(this->getSampleRate());
    bassShelf.setSamplerate(rate);
    bassShelf.setFreq(T(float(p.bassFrequency)));
    bassShelf.setType(2);
    bassShelf.setQ(T(0.25f));
    bassShelf.setDB(T(float(p.bass)));
    trebleShelf.setSamplerate(rate);
    trebleShelf.setFreq(T(float(p.trebleFrequency)));
    trebleShelf.setType(3);
    trebleShelf.setQ(T(0.25f));
    trebleShelf.setDB(T(float(p.treble)));
}

template <typename T, int k>
void convolver<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(bassShelf, trebleShelf, dist);
    PRESET_CONVOLVER& p = this->preset;
    halfRate = p.forceDownsampling;
    repairedFrequency(p.bassFrequency, 80.0f);
    repairedFrequency(p.trebleFrequency, 4150.0f);
    repairedFrequency(p.spareFrequency2, 80.0f);
    repairedFrequency(p.spareFrequency1, 7000.0f);
    loadFile();
    setBassTrebleFilters();
    this->resend(VLX_PARAM_STRESS_A);
    this->resend(VLX_PARAM_STRESS_B);
}

template <typename T, int k>
void convolver<T, k>::OnUnprepare() {
    delete impulse;
    impulse = nullptr;
}

// ---- Signal chain.

// Every half-rate sample twice in a row, across blocks, then the half-band smoother.
template <typename T, int k>
void convolver<T, k>::returnToFullRate(T* s, int m, int n, int c) {
    bool& up = this->upPendingValid[c];
    T& held = this->upPending[c];
    const T last = m > 0 ? s[m - 1] : held;
    if (!up) {
        for (int i = n - 1; i >= 0; --i) s[i] = s[i / 2];
    } else {
        for (int i = n - 1; i >= 1; --i) s[i] = s[(i - 1) / 2];
        s[0] = held;
    }
    if (n & 1) up = !up;
    held = last;
    qwxcHalfBandFilter<T, k>& hb = this->halfBandUp;
    for (int i = 0; i < n; ++i) s[i] = hb.process(s[i], c);
}

// At the full rate the impulse's output section joins the break-up stage and the
// shelves in one loop: their recursions then overlap instead of running in turn.
template <typename T, int k>
void convolver<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    if (channelCount > 2) channelCount = 2;
    if (count <= 0) return;
    const bool taps = impulse && impulse->length > 0;
    for (int c = 0; c < channelCount; ++c) {
        T* s = channels[c].data();
        if (halfRate) {
            const int m = this->sampleDown2(s, count, c);
            if (taps) impulse->processBlock(s, m, c);
            returnToFullRate(s, m, count, c);
            shapeBlock(s, count, c, nullptr);
        } else {
            if (taps) impulse->convolveTaps(s, count, c);
            shapeBlock(s, count, c, taps ? &impulse->outputFilter : nullptr);
        }
    }
}

namespace {

// The steps around the break-up stage, with their states, handed to it by value.
// The output section's recursion alone: its sums of the inputs go over the block
// in vector lanes first (feedForward), as Section adds them.
template <typename T, int k>
struct OutputSection {
    typename qwxcGenfilter<T, k>::Section o;
    // The flush only when asked: the break-up stage looks at the outputs after a
    // piece and takes it again flushing where one would have changed.
    enum { kInner = 0 };
    template <class Flushing>
    T operator()(Flushing, T sum, T*) {
        T y = (sum - o.a1 * o.y1) - o.a2 * o.y2;
        if constexpr (Flushing::value) y = qwxFlush(y);
        o.y2 = o.y1;
        o.y1 = y;
        return y;
    }
    // s[i] = (b0 s[i] + b1 s[i - 1]) + b2 s[i - 2] in place, the section's input
    // history before s[0]; the history then ends at the block's last inputs.
    __attribute__((always_inline)) inline void feedForward(T* s, int count) {
        typedef T V __attribute__((vector_size(32)));
        enum { L = int(32 / sizeof(T)) };
        T p1 = o.x1, p2 = o.x2;
        int i = 0;
        if (count >= L) {
            V before = V(), now;
            before[L - 1] = p1;
            before[L - 2] = p2;
            for (; i + L <= count; i += L) {
                std::memcpy(&now, s + i, sizeof now);
                V m1, m2;
                if constexpr (L == 8) {
                    m1 = __builtin_shufflevector(before, now, 7, 8, 9, 10, 11, 12, 13, 14);
                    m2 = __builtin_shufflevector(before, now, 6, 7, 8, 9, 10, 11, 12, 13);
                } else {
                    m1 = __builtin_shufflevector(before, now, 3, 4, 5, 6);
                    m2 = __builtin_shufflevector(before, now, 2, 3, 4, 5);
                }
                const V sum = (o.b0 * now + o.b1 * m1) + o.b2 * m2;
                std::memcpy(s + i, &sum, sizeof sum);
                before = now;
            }
            p1 = before[L - 1];
            p2 = before[L - 2];
        }
        for (; i < count; ++i) {
            const T x = s[i];
            s[i] = (o.b0 * x + o.b1 * p1) + o.b2 * p2;
            p2 = p1;
            p1 = x;
        }
        o.x1 = p1;
        o.x2 = p2;
    }
};
template <typename T>
struct Flushed {
    T operator()(T x) const { return qwxFlush(x); }
};
template <typename T, int k>
struct Shelves {
    typename qwxcGenfilter<T, k>::FirstSection bass, treble;
    // Likewise; the bass shelf's output is kept for the look. The treble shelf's
    // last input is the bass shelf's last output (the block starts so, see
    // shape()): one value fewer to carry; treble.x1 is set from it after.
    enum { kInner = 1 };
    template <class Flushing>
    T operator()(Flushing flushing, T x, T* inner) {
        const T last = bass.y1;
        const T b = speaker_dist<T, k>::firstOrder(flushing, bass, x);
        inner[0] = b;
        return speaker_dist<T, k>::firstOrder(flushing, treble, b, last);
    }
    // Both steps as they come, treble.x1 taken and set.
    T plain(T x) {
        const std::true_type flushing;
        return speaker_dist<T, k>::firstOrder(flushing, treble, speaker_dist<T, k>::firstOrder(flushing, bass, x));
    }
};

template <typename T>
bool sameBits(T a, T b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The treble shelf's last input is not the bass shelf's last output (the shelves
// were set apart): one sample the plain way makes it so. Out of line, so that the
// block loops' function stays as small as it was.
template <typename T, int k, class Before>
__attribute__((noinline, cold)) void plainSample(speaker_dist<T, k>& dist, T* s, int c, Before& before,
                                                 Shelves<T, k>& shelves) {
    T y;
    if constexpr (std::is_same<Before, OutputSection<T, k>>::value)
        y = before(std::true_type(), s[0], nullptr);
    else
        y = before(s[0]);
    s[0] = shelves.plain(dist.process(y, c));
}

// The break-up stage with its steps over a block, built for AVX2 as well (no
// fused multiply-adds, so the same bits) and picked at load time.
template <typename T, int k, class Before>
__attribute__((always_inline)) inline void shape(speaker_dist<T, k>& dist, T* s, int count, int c, Before& before,
                                                 Shelves<T, k>& shelves) {
    if constexpr (std::is_same<Before, OutputSection<T, k>>::value) before.feedForward(s, count);
    if (count > 0 && !sameBits(shelves.treble.x1, shelves.bass.y1)) {
        plainSample(dist, s, c, before, shelves);
        ++s;
        --count;
    }
    dist.processBlock(s, count, c, before, shelves);
    shelves.treble.x1 = shelves.bass.y1;
}
VLX_CLONES void shape(speaker_dist<float, 0>& d, float* s, int n, int c, OutputSection<float, 0>& b,
                      Shelves<float, 0>& a) {
    shape<float, 0>(d, s, n, c, b, a);
}
VLX_CLONES void shape(speaker_dist<float, 0>& d, float* s, int n, int c, Flushed<float>& b, Shelves<float, 0>& a) {
    shape<float, 0>(d, s, n, c, b, a);
}
VLX_CLONES void shape(speaker_dist<double, 1>& d, double* s, int n, int c, OutputSection<double, 1>& b,
                      Shelves<double, 1>& a) {
    shape<double, 1>(d, s, n, c, b, a);
}
VLX_CLONES void shape(speaker_dist<double, 1>& d, double* s, int n, int c, Flushed<double>& b, Shelves<double, 1>& a) {
    shape<double, 1>(d, s, n, c, b, a);
}

}  // namespace

template <typename T, int k>
void convolver<T, k>::shapeBlock(T* s, int count, int c, qwxcGenfilter<T, k>* output) {
    Shelves<T, k> shelves{bassShelf.firstSection(c), trebleShelf.firstSection(c)};
    if (output) {
        OutputSection<T, k> before{output->section(c)};
        shape(dist, s, count, c, before, shelves);
        output->put(before.o, c);
    } else {
        Flushed<T> before;
        shape(dist, s, count, c, before, shelves);
    }
    bassShelf.put(shelves.bass, c);
    trebleShelf.put(shelves.treble, c);
}

template <typename T, int k>
qwxModulePanel* convolver<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) convolver_gui(editor, this, this->engine, position);
}

void convolver_register(qwxModuleCoreList& registry) { vlxRegisterModule<convolver>(registry); }

template class convolver<float, 0>;
template class convolver<double, 1>;
