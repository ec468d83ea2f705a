/*
 * Implements the three modules that split a chain into two parallel paths and mix them back. They
 * share one record and its load, save and prepare code, which the second and third inherit from
 * the first. The first two leave audio untouched, while the merge turns the record into six gains
 * and applies them in processSamplesFX. Those gains are recomputed only by the merge's constructor
 * and OnParamToCore, so a record stored through OnSetPreset is not heard until its values arrive
 * there as parameters.
 */
#include "qwxAudioPlugin/qwxSplitters.h"

#include <cstring>
#include <new>

#include "qwxAudioPlugin/qwxModulePanelHooks.h"
#include "qwxAudioPlugin/qwxcGenericNative.h"
#include "qwxMessage/qwxLog.h"

namespace {

// M is named by the caller and E is deduced from the engine pointer. Failed memory allocation
// gives null instead of an exception, so callers of the allocators must check the result.
template <typename M, typename E>
M* allocate(E* engine) {
    return new (std::nothrow) M(engine);
}

// The kind tells the hooks which panel to build: 1, 2 and 3 for the modules in chain order.
// Without installed hooks the result is null and the module has no panel.
qwxModulePanel* splitterPanel(int kind, qwxGenericGUI* editor, Vw_miscCoreAccess* module,
                              Vw_miscNativeAccess* engine, const wxPoint& position) {
    qwxModulePanelHooks* hooks = qwxGetModulePanelHooks();
    return hooks ? hooks->createSplitterPanel(kind, editor, module, engine, position) : nullptr;
}

// A mix or pan as the merge works with it: read as a field reads, then kept to the
// panel's 0..100, so that a huge stored value cannot make a huge gain.
float percent(const float32le& field) {
    const float v = field;
    return v < 0.0f ? 0.0f : v > 100.0f ? 100.0f : v;
}

}  // namespace

// ---- utl_splitter_a

template <typename T, int k>
utl_splitter_a<T, k>::utl_splitter_a(qwxcGenericNative<T, k>* owner) : qwxcModuleCore<T, k>(owner) {
    // Must come before setDefaults, which writes four fields only. Clearing everything first keeps
    // indeterminate bytes in the reserved words out of the copies OnGetPreset hands out.
    std::memset(static_cast<void*>(&preset), 0, sizeof preset);
    setDefaults();
}

template <typename T, int k>
utl_splitter_a<T, k>::~utl_splitter_a() {}

template <typename T, int k>
void utl_splitter_a<T, k>::setDefaults() {
    // With these values the merge gives each path a gain of 0.5 per channel, so two identical
    // paths add up to the original level.
    preset.mix = 50.0f;
    preset.panA = 50.0f;
    preset.panB = 50.0f;
    preset.invertB = false;
}

template <typename T, int k>
const char* utl_splitter_a<T, k>::getName() {
    return "utl_splitter_a";
}

template <typename T, int k>
int utl_splitter_a<T, k>::getCategory() {
    return 6;
}

template <typename T, int k>
int utl_splitter_a<T, k>::isSplitterModule() {
    return QWX_SPLITTER_A;
}

template <typename T, int k>
void utl_splitter_a<T, k>::OnPrepare() {
    TKL_SCOPE("OnPrepare");
    // Reading a float32le sanitises it (denormal 0, inf and NaN 0.5).
    this->paramToCore(QWX_PARAM_SPLIT_PAN_A, float(preset.panA));
    this->paramToCore(QWX_PARAM_SPLIT_PAN_B, float(preset.panB));
    this->paramToCore(QWX_PARAM_SPLIT_MIX, float(preset.mix));
    this->paramToCore(QWX_PARAM_SPLIT_INVERT_B, bool(preset.invertB));
}

template <typename T, int k>
void utl_splitter_a<T, k>::OnUnprepare() {}

template <typename T, int k>
qwxModulePanel* utl_splitter_a<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return splitterPanel(1, editor, this, this->engine, position);
}

// Deliberately does nothing, for the merge too, whose audio work needs both paths and is done in
// processSamplesFX.
template <typename T, int k>
void utl_splitter_a<T, k>::processSamples(qwxSafeStorage<T>*, int, int) {}

// Null data restores the defaults and leaves the reserved words as they are. Values are stored
// without a range check, because the merge limits them when it reads them.
template <typename T, int k>
int utl_splitter_a<T, k>::OnSetPreset(char* data, int size) {
    if (!data) {
        setDefaults();
        return 1;
    }
    if (size < 0) size = 0;
    // A longer record is cut to the 80 bytes known here. A shorter one replaces only the leading
    // bytes and the rest keeps its current values, not the defaults: 8 bytes change mix and panA,
    // while panB and invertB stay.
    if (size > int(sizeof preset)) size = int(sizeof preset);
    std::memcpy(static_cast<void*>(&preset), data, size_t(size));
    return 1;
}

template <typename T, int k>
int utl_splitter_a<T, k>::OnGetPresetSize() {
    return int(sizeof(PRESET_UTL_SPLITTER));
}

// Returns a fresh array of OnGetPresetSize bytes, or null when memory runs out. The module keeps
// no pointer to it, so the receiver has to release it with delete[].
template <typename T, int k>
char* utl_splitter_a<T, k>::OnGetPreset() {
    char* copy = new (std::nothrow) char[sizeof preset];
    if (copy) std::memcpy(copy, &preset, sizeof preset);
    return copy;
}

// The result depends on the allocator chosen, not on the T and k of the class it is called
// through.
template <typename T, int k>
qwxcModuleCore<float, 0>* utl_splitter_a<T, k>::allocator_f0(qwxcGenericNative<float, 0>* engine) {
    return allocate<utl_splitter_a<float, 0>>(engine);
}

template <typename T, int k>
qwxcModuleCore<double, 1>* utl_splitter_a<T, k>::allocator_d1(qwxcGenericNative<double, 1>* engine) {
    return allocate<utl_splitter_a<double, 1>>(engine);
}

// ---- utl_splitter_b

template <typename T, int k>
utl_splitter_b<T, k>::utl_splitter_b(qwxcGenericNative<T, k>* owner) : utl_splitter_a<T, k>(owner) {}

template <typename T, int k>
utl_splitter_b<T, k>::~utl_splitter_b() {}

template <typename T, int k>
const char* utl_splitter_b<T, k>::getName() {
    return "utl_splitter_b";
}

template <typename T, int k>
int utl_splitter_b<T, k>::getCategory() {
    return 6;
}

template <typename T, int k>
int utl_splitter_b<T, k>::isSplitterModule() {
    return QWX_SPLITTER_B;
}

template <typename T, int k>
qwxModulePanel* utl_splitter_b<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return splitterPanel(2, editor, this, this->engine, position);
}

template <typename T, int k>
qwxcModuleCore<float, 0>* utl_splitter_b<T, k>::allocator_f0(qwxcGenericNative<float, 0>* engine) {
    return allocate<utl_splitter_b<float, 0>>(engine);
}

template <typename T, int k>
qwxcModuleCore<double, 1>* utl_splitter_b<T, k>::allocator_d1(qwxcGenericNative<double, 1>* engine) {
    return allocate<utl_splitter_b<double, 1>>(engine);
}

// ---- utl_splitter_merge

template <typename T, int k>
utl_splitter_merge<T, k>::utl_splitter_merge(qwxcGenericNative<T, k>* owner) : utl_splitter_a<T, k>(owner) {
    // The base constructor has already set the defaults. Without this call the gains would stay at
    // their initial zero and the merge would be silent until a first parameter arrived.
    computeGains();
}

template <typename T, int k>
utl_splitter_merge<T, k>::~utl_splitter_merge() {}

template <typename T, int k>
const char* utl_splitter_merge<T, k>::getName() {
    return "utl_splitter_merge";
}

template <typename T, int k>
int utl_splitter_merge<T, k>::getCategory() {
    return 6;
}

template <typename T, int k>
int utl_splitter_merge<T, k>::isSplitterModule() {
    return QWX_SPLITTER_MERGE;
}

template <typename T, int k>
qwxModulePanel* utl_splitter_merge<T, k>::OnGetGUI(qwxGenericGUI* editor, wxPoint& position) {
    return splitterPanel(3, editor, this, this->engine, position);
}

// A pan becomes a right factor of 0 to 2 and a left factor of 2 minus that, so centre is 1 on both
// sides and a hard pan doubles one side and mutes the other. Mix 25, panA 50, panB 75 with B
// inverted gives A 0.75 on both sides, B -0.125 left and -0.375 right. The mono gains ignore the
// pans.
template <typename T, int k>
void utl_splitter_merge<T, k>::computeGains() {
    const PRESET_UTL_SPLITTER& p = this->preset;
    const float m = percent(p.mix) * 0.01f;
    const float s = p.invertB ? -1.0f : 1.0f;
    const float a = percent(p.panA) / 50.0f;
    const float b = percent(p.panB) / 50.0f;
    gainAMono = 1.0f - m;
    gainBMono = s * m;
    gainALeft = (2.0f - a) * (1.0f - m);
    gainARight = a * (1.0f - m);
    gainBLeft = (2.0f - b) * s * m;
    gainBRight = b * s * m;
}

template <typename T, int k>
int utl_splitter_merge<T, k>::OnParamToCore(int id, float value, int, bool boolValue) {
    PRESET_UTL_SPLITTER& p = this->preset;
    switch (id) {
        case QWX_PARAM_SPLIT_MIX: p.mix = value; break;
        case QWX_PARAM_SPLIT_PAN_A: p.panA = value; break;
        case QWX_PARAM_SPLIT_PAN_B: p.panB = value; break;
        case QWX_PARAM_SPLIT_INVERT_B: p.invertB = boolValue; break;
        // An id that is not handled here leaves both the record and the gains alone.
        default: return 0;
    }
    computeGains();
    return 1;
}

// Reports the limited value the gains are built from, so a stored mix of 130 reads back as 100. An
// output that does not belong to the id is left unchanged.
template <typename T, int k>
int utl_splitter_merge<T, k>::OnParamFromCore(int id, float& value, int&, bool& boolValue) {
    const PRESET_UTL_SPLITTER& p = this->preset;
    switch (id) {
        case QWX_PARAM_SPLIT_MIX: value = percent(p.mix); return 1;
        case QWX_PARAM_SPLIT_PAN_A: value = percent(p.panA); return 1;
        case QWX_PARAM_SPLIT_PAN_B: value = percent(p.panB); return 1;
        case QWX_PARAM_SPLIT_INVERT_B: boolValue = p.invertB; return 1;
        default: return 0;
    }
}

// Channel counts other than 1 and 2 leave the output unwritten. An output channel may share its
// buffer with the same channel of either path, since both inputs at an index are read before that
// index is written.
template <typename T, int k>
void utl_splitter_merge<T, k>::processSamplesFX(qwxSafeStorage<T>* pathA, qwxSafeStorage<T>* pathB,
                                                qwxSafeStorage<T>* out, int count, int channelCount) {
    if (count < 1) return;
    if (channelCount == 1) {
        const T* a = pathA[0].data();
        const T* b = pathB[0].data();
        T* o = out[0].data();
        // Converted once, so the loop works in T and the whole block uses one set of gains.
        const T ga = T(gainAMono), gb = T(gainBMono);
        for (int i = 0; i < count; ++i) o[i] = a[i] * ga + b[i] * gb;
    } else if (channelCount == 2) {
        const T* aL = pathA[0].data();
        const T* aR = pathA[1].data();
        const T* bL = pathB[0].data();
        const T* bR = pathB[1].data();
        T* oL = out[0].data();
        T* oR = out[1].data();
        const T gaL = T(gainALeft), gaR = T(gainARight), gbL = T(gainBLeft), gbR = T(gainBRight);
        for (int i = 0; i < count; ++i) {
            oL[i] = aL[i] * gaL + bL[i] * gbL;
            oR[i] = aR[i] * gaR + bR[i] * gbR;
        }
    }
}

template <typename T, int k>
qwxcModuleCore<float, 0>* utl_splitter_merge<T, k>::allocator_f0(qwxcGenericNative<float, 0>* engine) {
    return allocate<utl_splitter_merge<float, 0>>(engine);
}

template <typename T, int k>
qwxcModuleCore<double, 1>* utl_splitter_merge<T, k>::allocator_d1(qwxcGenericNative<double, 1>* engine) {
    return allocate<utl_splitter_merge<double, 1>>(engine);
}

// The member definitions live in this source file, so other sources can link only against the
// combinations instantiated here. A further T and k pair needs its own three lines.
template class utl_splitter_a<float, 0>;
template class utl_splitter_a<double, 1>;
template class utl_splitter_b<float, 0>;
template class utl_splitter_b<double, 1>;
template class utl_splitter_merge<float, 0>;
template class utl_splitter_merge<double, 1>;
