#include "Vorlance/speaker/speaker_01.h"

#include "Vorlance/speaker/speaker_01_gui.h"
#include "qwxModeling/cabinetPages.h"
#include "qwxStorage/qwxTargetClones.h"

template <typename T, int k>
speaker_01<T, k>::speaker_01(qwxcGenericNative<T, k>* owner) : Base(owner) {
    this->OnSetPreset(nullptr, 0);
}

// ---- Record and parameters.

template <typename T, int k>
void speaker_01<T, k>::writeDefaults() {
    PRESET_SPEAKER_01& p = this->preset;
    p.model.speakerModel = 4;
    p.cabinet.height = 0.55f;
    p.cabinet.width = 0.40f;
    p.cabinet.depth = 0.22f;
    p.cabinet.speakerCount = 1;
    p.miking.distance = 0.15f;
    p.miking.coneOffset = 0.05f;
    p.miking.angle = 0.0f;
    p.miking.micOn = 1;  // the microphone stage's own "on", not a stored boolean
    p.miking.micModel = 1;
    p.bass = 0.0f;
    p.treble = 0.0f;
    p.dist.stressA = 1.2f;
    p.dist.stressB = 2.4f;
}

template <typename T, int k>
void speaker_01<T, k>::applyParam(int id, float v) {
    PRESET_SPEAKER_01& p = this->preset;
    switch (id) {
        case VLX_PARAM_BASS_ADJUST: bassShelf.setDB(T(v)); return;
        case VLX_PARAM_TREBLE_ADJUST: trebleShelf.setDB(T(v)); return;
        case VLX_PARAM_STRESS_A: model.dist.setupA(T(this->getSampleRate()), &p.dist); return;
        case VLX_PARAM_STRESS_B: model.dist.setupB(T(this->getSampleRate()), &p.dist); return;
        default: return;
    }
}

// The panel's read-only ids change nothing.
template <typename T, int k>
int speaker_01<T, k>::OnParamToCore(int id, float f, int i, bool b) {
    if (id >= VLX_PARAM_SPEAKER_COUNT && id <= VLX_PARAM_CABINET_DEPTH_CM) return 0;
    return Base::OnParamToCore(id, f, i, b);
}

template <typename T, int k>
int speaker_01<T, k>::OnParamFromCore(int id, float& f, int& i, bool& b) {
    const PRESET_SPEAKER_01& p = this->preset;
    switch (id) {
        case VLX_PARAM_SPEAKER_COUNT: i = p.cabinet.speakerCount; return 0;
        case VLX_PARAM_MIC_MODEL: i = p.miking.micModel; return 0;
        case VLX_PARAM_MIC_ON: b = int(p.miking.micOn) == 1; return 0;
        case VLX_PARAM_CABINET_WIDTH_CM: f = float(p.cabinet.width) * 100.0f; return 0;
        case VLX_PARAM_CABINET_HEIGHT_CM: f = float(p.cabinet.height) * 100.0f; return 0;
        case VLX_PARAM_CABINET_DEPTH_CM: f = float(p.cabinet.depth) * 100.0f; return 0;
        default: return Base::OnParamFromCore(id, f, i, b);
    }
}

template <typename T, int k>
void speaker_01<T, k>::setupTweakableItem(TweakModuleCabinetBox* page, int) {
    if (!page) return;
    page->setLiveModule(this);
    page->setStruct(&this->preset.cabinet);
}

template <typename T, int k>
void speaker_01<T, k>::setupTweakableItem(TweakModuleSpeakers* page, int) {
    if (!page) return;
    page->setLiveModule(this);
    page->setStruct(&this->preset.cabinet, &this->preset.model);
}

template <typename T, int k>
void speaker_01<T, k>::setupTweakableItem(TweakModuleMiking* page, int) {
    if (!page) return;
    page->setLiveModule(this);
    page->setStruct(&this->preset.miking);
}

// ---- Set-up.

template <typename T, int k>
void speaker_01<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    this->rebuild(bassShelf, trebleShelf, model);
    PRESET_SPEAKER_01& p = this->preset;
    const float rate = this->getSampleRate();
    bassShelf.setSamplerate(T(rate));
    bassShelf.setFreq(T(80));
    bassShelf.setType(2);
    bassShelf.setQ(T(0.25f));
    bassShelf.setDB(T(float(p.bass)));
    trebleShelf.setSamplerate(T(rate));
    trebleShelf.setFreq(T(4150));
    trebleShelf.setType(3);
    trebleShelf.setQ(T(0.25f));
    trebleShelf.setDB(T(float(p.treble)));

    const int number = p.model.speakerModel;
    if (model.loadSpeakerModelFromDisk(rate, number, number != failedModel))
        failedModel = INT32_MIN;
    else
        failedModel = number;

    const int count = p.cabinet.speakerCount;
    if (count < 1 || count > 8)
        TKLLOG(TKL_LOG_WARNING, "Cabinet speaker count %d refused; one speaker is used", count);
    const int micModel = p.miking.micModel;
    if (int(p.miking.micOn) != 0 && (micModel < 0 || micModel >= MIKING_MODEL_COUNT))
        TKLLOG(TKL_LOG_WARNING, "Microphone model %d refused", micModel);
    model.box.setup(rate, &p.cabinet);
    model.mic.setup(rate, &p.miking, &p.cabinet);
    model.dist.setupA(T(rate), &p.dist);
    model.dist.setupB(T(rate), &p.dist);
}

// ---- Signal chain.

namespace {

// One step of the speaker model over a block, built for AVX2 as well (no fused
// multiply-adds, so the same bits) and picked at load time. Flattened: GCC
// otherwise leaves the sections' steps in this big body as calls, to copies built
// for plain x86-64. A function for each step keeps the registers of each one's
// loops its own; in one body GCC kept the lanes' state on the stack.
#define VLX_MODEL_PART(name, part, T, k)                                                                 \
    VLX_CLONES __attribute__((flatten)) void name(speaker_model<T, k>& m, T* s, int n, int c,           \
                                                  qwxcGenfilter<T, k>* const* shelves) {                \
        m.template processPart<part>(s, n, c, 0, shelves, 2);                                              \
    }
VLX_MODEL_PART(bandsPart, 0, float, 0)
VLX_MODEL_PART(bandsPart, 0, double, 1)
VLX_MODEL_PART(breakUpPart, 1, float, 0)
VLX_MODEL_PART(breakUpPart, 1, double, 1)
#undef VLX_MODEL_PART

// The box and microphone step, a function for each count of the microphone's
// stages and each width: in one body of all ten, GCC kept the box filters' state
// on the stack in the lanes' loop. Where the clones are built, the 32-byte width
// (picked only where AVX2 runs) is built for AVX2 alone and the 16-byte one
// plain alone: a clone of each for the other would never run.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__) && \
    !defined(__SANITIZE_THREAD__)
#define VLX_BOX_TARGET_16
#define VLX_BOX_TARGET_32 __attribute__((target("avx2")))
#else
#define VLX_BOX_TARGET_16 VLX_CLONES
#define VLX_BOX_TARGET_32 VLX_CLONES
#endif
#define VLX_BOX_PART(stages, W)                                                                            \
    VLX_BOX_TARGET_##W __attribute__((flatten)) void boxPart##stages##_##W(speaker_model<float, 0>& m, float* s, int n, \
                                                                   int c, qwxcGenfilter<float, 0>* const* after) { \
        m.template boxPart<stages, W>(s, n, c, after, 2);                                                  \
    }                                                                                                      \
    VLX_BOX_TARGET_##W __attribute__((flatten)) void boxPart##stages##_##W(speaker_model<double, 1>& m, double* s, \
                                                                   int n, int c,                           \
                                                                   qwxcGenfilter<double, 1>* const* after) {   \
        m.template boxPart<stages, W>(s, n, c, after, 2);                                                  \
    }
#define VLX_BOX_PARTS(stages) VLX_BOX_PART(stages, 16) VLX_BOX_PART(stages, 32)
VLX_BOX_PARTS(0)
VLX_BOX_PARTS(1)
VLX_BOX_PARTS(2)
VLX_BOX_PARTS(3)
VLX_BOX_PARTS(4)
#undef VLX_BOX_PARTS
#undef VLX_BOX_PART
#undef VLX_BOX_TARGET_16
#undef VLX_BOX_TARGET_32

template <typename T, int k>
void boxPart(speaker_model<T, k>& m, T* s, int n, int c, qwxcGenfilter<T, k>* const* shelves) {
    const bool wide = speaker_model<T, k>::vectorBytes() == 32;
    switch (m.boxStages()) {
        case 0: return wide ? boxPart0_32(m, s, n, c, shelves) : boxPart0_16(m, s, n, c, shelves);
        case 1: return wide ? boxPart1_32(m, s, n, c, shelves) : boxPart1_16(m, s, n, c, shelves);
        case 2: return wide ? boxPart2_32(m, s, n, c, shelves) : boxPart2_16(m, s, n, c, shelves);
        case 3: return wide ? boxPart3_32(m, s, n, c, shelves) : boxPart3_16(m, s, n, c, shelves);
        default: return wide ? boxPart4_32(m, s, n, c, shelves) : boxPart4_16(m, s, n, c, shelves);
    }
}

// The input's level, s[i] = float(0.1 * s[i]), in vectors of 32 bytes: as a plain
// loop it stayed scalar in the module's baseline code (the same products either way).
template <typename T>
__attribute__((always_inline)) inline void levelled(T* s, int n) {
    typedef T V __attribute__((vector_size(32)));
    typedef float F __attribute__((vector_size(32 / (sizeof(T) / sizeof(float)))));
    enum { L = int(sizeof(V) / sizeof(T)) };
    int i = 0;
    for (; i + L <= n; i += L) {
        V v;
        std::memcpy(&v, s + i, sizeof v);
        v = __builtin_convertvector(__builtin_convertvector(T(0.1) * v, F), V);
        std::memcpy(s + i, &v, sizeof v);
    }
    for (; i < n; ++i) s[i] = T(float(T(0.1) * s[i]));
}
VLX_CLONES void levelIn(float* s, int n) { levelled(s, n); }
VLX_CLONES void levelIn(double* s, int n) { levelled(s, n); }

template <typename T, int k>
void modelBlock(speaker_model<T, k>& m, T* s, int n, int c, qwxcGenfilter<T, k>* const* shelves) {
    bandsPart(m, s, n, c, shelves);
    breakUpPart(m, s, n, c, shelves);
    boxPart(m, s, n, c, shelves);
}

}  // namespace

template <typename T, int k>
void speaker_01<T, k>::processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) {
    if (channelCount > 2) channelCount = 2;
    if (count <= 0) return;
    for (int c = 0; c < channelCount; ++c) {
        T* s = channels[c].data();
        levelIn(s, count);
        // The shelves' first-order steps ride in the microphone's lanes.
        qwxcGenfilter<T, k>* const shelves[2] = {&bassShelf, &trebleShelf};
        modelBlock(model, s, count, c, shelves);
    }
}

template <typename T, int k>
qwxModulePanel* speaker_01<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return new (std::nothrow) speaker_01_gui(editor, this, this->engine, position);
}

void speaker_01_register(qwxModuleCoreList& registry) { vlxRegisterModule<speaker_01>(registry); }

template class speaker_01<float, 0>;
template class speaker_01<double, 1>;
