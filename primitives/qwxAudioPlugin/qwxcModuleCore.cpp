/*
 * Gives audio modules the shared plumbing between engine, editor panel and stored presets. Typed
 * parameter calls take the engine lock and funnel into a few virtual hooks, while the on/off id is
 * answered here. Presets travel as a block of small header words followed by the module's own
 * record, and the load path settles size mismatches before the record reaches the module.
 * Preparing and unpreparing wrap the module's hooks in a skip request and the engine lock, then
 * flip the prepared flag that isEnabled combines with the switch. Float and double streams are
 * converted to T, processed in place and converted back.
 */
#include "qwxAudioPlugin/qwxcModuleCore.h"

#include <cstring>
#include <new>

#include <wx/defs.h>

#include "filters/qwxQuickDoubleHalf.h"
#include "qwxAudioPlugin/qwxModuleBlock.h"
#include "qwxAudioPlugin/qwxModulePanelHooks.h"
#include "qwxAudioPlugin/qwxcGenericNative.h"
#include "qwxMessage/qwxLog.h"
#include "qwxMessage/qwxMessage.h"
#include "qwxStorage/qwxRecordFields.h"

namespace {

// Holds the engine's re-entrant lock for one scope.
class EngineSection {
public:
    // The lock pointer is fetched once, so the destructor leaves exactly the section that was
    // entered. An engine that returns no lock makes the scope a no-op.
    explicit EngineSection(Vw_miscNativeAccess* engine) : m_lock(engine->getCriticalSectionGUI()) {
        if (m_lock) m_lock->Enter();
    }
    ~EngineSection() {
        if (m_lock) m_lock->Leave();
    }
    EngineSection(const EngineSection&) = delete;
    EngineSection& operator=(const EngineSection&) = delete;

private:
    wxCriticalSection* m_lock;
};

// Header words are written little-endian whatever the host order is; loadWord is the exact
// inverse, so a block can move between machines.
void storeWord(char* at, int32_t value) {
    qwxfield::storeLE(reinterpret_cast<unsigned char*>(at), uint32_t(value));
}

int32_t loadWord(const char* at) {
    return int32_t(qwxfield::loadLE<uint32_t>(reinterpret_cast<const unsigned char*>(at)));
}

}  // namespace

template <typename T, int k>
qwxcModuleCore<T, k>::qwxcModuleCore(qwxcGenericNative<T, k>* owner) : engine(owner) {
    halfBandUp.reset(4, false);
    halfBandDown.reset(4, false);
}

// Frees only audio resources. The panel link is not touched here, so destroyGUI has to run first
// if a panel is still open.
template <typename T, int k>
qwxcModuleCore<T, k>::~qwxcModuleCore() {
    offlineBuffers[0].release();
    offlineBuffers[1].release();
    halfBandUp.branchA.reset();
    halfBandUp.branchB.reset();
    halfBandDown.branchA.reset();
    halfBandDown.branchB.reset();
}

// ---- Switch, parameters.

template <typename T, int k>
int qwxcModuleCore<T, k>::isSplitterModule() {
    return QWX_SPLITTER_NONE;
}

// A module that is switched on but not yet prepared reports false. The raw switch is what
// paramFromCore returns for QWX_PARAM_ONOFF, so the two can differ.
template <typename T, int k>
bool qwxcModuleCore<T, k>::isEnabled() {
    return prepared && enabled;
}

// Sets the flag only: no lock and no fade restart. The bool overload of paramToCore does both for
// the same switch.
template <typename T, int k>
void qwxcModuleCore<T, k>::enable(bool on) {
    enabled = on;
}

template <typename T, int k>
int qwxcModuleCore<T, k>::paramToCore(int id, float value) {
    EngineSection section(engine);
    // The typed overloads share one hook with a slot per type. The unused slots get neutral
    // values, so the module must pick the slot by the id.
    return OnParamToCore(id, value, 0, false);
}

template <typename T, int k>
int qwxcModuleCore<T, k>::paramToCore(int id, int value) {
    EngineSection section(engine);
    return OnParamToCore(id, 0.0f, value, false);
}

template <typename T, int k>
int qwxcModuleCore<T, k>::paramToCore(int id, bool value) {
    EngineSection section(engine);
    // The switch is handled before the hook, so a module does not see this id as a bool. A float
    // or int call with the same id does go through to OnParamToCore.
    if (id == QWX_PARAM_ONOFF) {
        enabled = value;
        // Leaves the skip counter where it was, but restarts the engine's input
        // fade and its fast output ramp, so the switch does not click.
        engine->doSkipProcessing(true, false);
        engine->dontSkipProcessing();
        return 1;
    }
    return OnParamToCore(id, 0.0f, 0, value);
}

template <typename T, int k>
int qwxcModuleCore<T, k>::paramToCore(int id, const wxString& text) {
    EngineSection section(engine);
    return OnParamToCore(id, text);
}

template <typename T, int k>
int qwxcModuleCore<T, k>::paramToCore(int, const float*, int) {
    // Array writes are ignored by default and have no hook, unlike array reads, which reach
    // OnParamFromCore.
    return 0;
}

template <typename T, int k>
int qwxcModuleCore<T, k>::paramFromCore(int id, float& value) {
    EngineSection section(engine);
    // The hook fills three outputs by reference; the two the caller did not ask for land in
    // scratch variables and are dropped.
    int scratchInt = 0;
    bool scratchBool = false;
    return OnParamFromCore(id, value, scratchInt, scratchBool);
}

template <typename T, int k>
int qwxcModuleCore<T, k>::paramFromCore(int id, int& value) {
    EngineSection section(engine);
    float scratchFloat = 0.0f;
    bool scratchBool = false;
    return OnParamFromCore(id, scratchFloat, value, scratchBool);
}

template <typename T, int k>
int qwxcModuleCore<T, k>::paramFromCore(int id, bool& value) {
    EngineSection section(engine);
    if (id == QWX_PARAM_ONOFF) {
        value = enabled;
        return 1;
    }
    float scratchFloat = 0.0f;
    int scratchInt = 0;
    return OnParamFromCore(id, scratchFloat, scratchInt, value);
}

template <typename T, int k>
int qwxcModuleCore<T, k>::paramFromCore(int id, wxString& text) {
    EngineSection section(engine);
    return OnParamFromCore(id, text);
}

template <typename T, int k>
int qwxcModuleCore<T, k>::paramFromCore(int id, float* values, int count) {
    EngineSection section(engine);
    return OnParamFromCore(id, values, count);
}

// ---- Module block.

template <typename T, int k>
int qwxcModuleCore<T, k>::getPresetSize(int version) {
    // A negative head length marks a version with no known layout. It gives size 0 here, no block
    // in getPreset and a return of 0 in setPreset.
    const int head = qwxModuleBlockHeadLength(version);
    if (head < 0) return 0;
    return OnGetPresetSize() + head;
}

// Builds header plus record in a new array that the caller must free with delete[]. It returns
// null for an unknown version, a failed allocation or a module that yields no record.
template <typename T, int k>
char* qwxcModuleCore<T, k>::getPreset(int version) {
    const int head = qwxModuleBlockHeadLength(version);
    if (head < 0) return nullptr;
    const int recordSize = OnGetPresetSize();
    const int size = recordSize + head;
    char* block = new (std::nothrow) char[size_t(size)];
    if (!block) return nullptr;
    std::memset(block, 0, size_t(size));
    storeWord(block, enabled ? QWX_MODULE_BLOCK_TRUE : 0);
    // The second word is a mono flag, not a count. One channel stores QWX_MODULE_BLOCK_TRUE, any
    // other count stores 0, and setPreset reads that back as 2.
    storeWord(block + 4, getCurrentProcessingChannels() == 1 ? QWX_MODULE_BLOCK_TRUE : 0);
    // Version 11: the word at 8 and the reserved bytes stay zero.
    char* record = OnGetPreset();
    // A null record fails the whole call even when recordSize is 0, so a module without settings
    // must still return an array.
    if (!record) {
        delete[] block;
        return nullptr;
    }
    if (recordSize > 0) std::memcpy(block + head, record, size_t(recordSize));
    // OnGetPreset hands over ownership, so it must return memory from new char[] holding at least
    // OnGetPresetSize() bytes.
    delete[] record;
    return block;
}

// A null pointer with size 0 is the request for default values that OnSetPreset must understand.
// The switch goes back on, but the channel count stays as it was.
template <typename T, int k>
int qwxcModuleCore<T, k>::resetPreset() {
    enabled = true;
    const int result = OnSetPreset(nullptr, 0);
    checkGuardBytes("resetting preset");
    return result;
}

template <typename T, int k>
int qwxcModuleCore<T, k>::setPreset(char* data, int size, int version) {
    const int head = qwxModuleBlockHeadLength(version);
    if (head < 0) return 0;
    // A null block or negative size is treated as empty, so it takes the size mismatch path and
    // ends with default values.
    if (!data || size < 0) size = 0;

    // The two leading words are applied before the payload is judged. A block whose record is
    // refused therefore still sets the switch and channel count, while the module's own values
    // stay at their defaults.
    if (size >= QWX_MODULE_BLOCK_HEAD_V10) {
        enabled = loadWord(data) == QWX_MODULE_BLOCK_TRUE;
        setCurrentProcessingChannels(loadWord(data + 4) == QWX_MODULE_BLOCK_TRUE ? 1 : 2);
    }

    // With a 40-byte record, head + 40 loads directly. For head + 30 the defaults go in first,
    // then the 30 bytes if acceptsSmallerPresets agrees, so fields missing at the end keep
    // defaults. For head + 50 the module is asked about 50, which the default hook refuses because
    // 40 >= 50 is false.
    const int expected = getPresetSize(version);
    if (size != expected) {
        TKLLOG(TKL_LOG_STATUS,
               "Module preset size differs from current version, probably an old version. Applying default "
               "values first.");
        OnSetPreset(nullptr, 0);
        checkGuardBytes("resetting preset due to bad preset");
        // A block without a whole head carries no payload at all.
        if (size < head || (size < expected && !acceptsSmallerPresets())) {
            TKLLOG(TKL_LOG_STATUS, "Module does not accept older version presets");
            // A refused payload still returns 1, since the module is left in a defined state with
            // its defaults.
            return 1;
        }
        // The module copies what it is given: a longer payload only when it says
        // it knows that size.
        if (size > expected && !OnAcceptsPresetWithSize(size - head)) {
            TKLLOG(TKL_LOG_WARNING, "Module does not accept a preset of %d bytes, keeping default values", size);
            return 1;
        }
    }

    const int result = OnSetPreset(data + head, size - head);
    checkGuardBytes("loading preset");
    return result;
}

// Strips the header and asks the module about the payload alone; an unknown version is asked about
// as a payload of 0 bytes. For shorter payloads setPreset consults acceptsSmallerPresets instead.
template <typename T, int k>
bool qwxcModuleCore<T, k>::acceptsPresetWithSize(int size, int version) {
    const int head = qwxModuleBlockHeadLength(version);
    return OnAcceptsPresetWithSize(head < 0 ? 0 : size - head);
}

template <typename T, int k>
bool qwxcModuleCore<T, k>::acceptsSmallerPresets() {
    return false;
}

template <typename T, int k>
bool qwxcModuleCore<T, k>::OnAcceptsPresetWithSize(int payloadSize) {
    // Allows payloads up to the module's own record size. A module that can read longer records
    // must override this.
    return OnGetPresetSize() >= payloadSize;
}

// ---- Preparation, guard words, panel.

template <typename T, int k>
void qwxcModuleCore<T, k>::resetRateChangeState() {
    // Restores the start values given in the class definition, so a module prepared again begins
    // its rate changes like a new one, without samples from the previous run.
    for (int c = 0; c < 2; ++c) {
        downPending[c] = 0;
        downPendingValid[c] = true;
        upPending[c] = 0;
        upPendingValid[c] = false;
        upsampleLast[c] = 0;
    }
    for (but8pole025& f : upsampleFilters) f = but8pole025();
}

// Returns early when already prepared, before the skip request, so each doSkipProcessing here is
// matched by one dontSkipProcessing. The prepared flag is set last, which keeps isEnabled false
// while OnPrepare builds its state.
template <typename T, int k>
void qwxcModuleCore<T, k>::prepare() {
    TKL_SCOPE("prepare");
    if (prepared) {
        TKLLOG(TKL_LOG_STATUS, "Already prepared... Returning...");
        return;
    }
    resetRateChangeState();
    doSkipProcessing();
    EngineSection section(engine);
    OnPrepare();
    checkGuardBytes("preparing stream");
    dontSkipProcessing();
    // Both fades restart from silence, so the first tenth of a second after preparing ramps up at
    // the input and the output.
    inputFadeArmed = true;
    outputFadeArmed = true;
    inputFadeGain = 0;
    outputFadeGain = 0;
    guardSilenced = false;
    prepared = true;
    // The panel is refreshed after the flag is set, so a panel that asks isPrepared while
    // redrawing gets the final answer.
    if (panel) {
        if (qwxModulePanelHooks* hooks = qwxGetModulePanelHooks()) hooks->reflectPresetOnGUI(panel, false);
    }
}

// Mirrors prepare with the same pairing of skip and release. The fades and guardSilenced are left
// alone because the next prepare sets them again.
template <typename T, int k>
void qwxcModuleCore<T, k>::unprepare() {
    TKL_SCOPE("unprepare");
    if (!prepared) {
        TKLLOG(TKL_LOG_STATUS, "Already unprepared... Returning...");
        return;
    }
    doSkipProcessing();
    EngineSection section(engine);
    OnUnprepare();
    checkGuardBytes("unpreparing stream");
    dontSkipProcessing();
    prepared = false;
}

template <typename T, int k>
bool qwxcModuleCore<T, k>::isPrepared() {
    return prepared;
}

// The context text is placed after the word "When" in the message, so pass a phrase such as
// "loading preset". Null entries are guard words the module did not register, and they are
// skipped.
template <typename T, int k>
void qwxcModuleCore<T, k>::checkGuardBytes(const char* context) {
    uint32_t* const words[4] = {pCheckGuardBytes00, pCheckGuardBytes01, pCheckGuardBytes02, pCheckGuardBytes03};
    bool corrupt = false;
    for (int i = 0; i < 4; ++i) {
        if (!words[i] || *words[i] == QWX_GUARD_BYTES) continue;
        TKLLOG(TKL_LOG_BUG, "Module %s => pCheckGuardBytes%02d != QWX_GUARD_BYTES => 0x%08x", getName(), i,
               unsigned(*words[i]));
        corrupt = true;
    }
    if (corrupt) {
        qwxMessage(wxOK | wxICON_HAND,
                   "Error - Please contact Ostrel\nthat the following error has occured:\nWhen %s, \"%s\" has "
                   "corrupt guard bytes",
                   context, getName());
    }
}

template <typename T, int k>
void qwxcModuleCore<T, k>::destroyGUI() {
    EngineSection section(engine);
    TKL_SCOPE("destroyGUI");
    // The link is cleared even when no hooks are installed, so later refreshes cannot reach a
    // panel that is being closed.
    if (panel) {
        if (qwxModulePanelHooks* hooks = qwxGetModulePanelHooks()) hooks->destroyPanel(panel);
        panel = nullptr;
    }
    checkGuardBytes("closing GUI");
}

// Forgets the panel without closing it. After this call, prepare, refreshGUI and destroyGUI no
// longer touch it.
template <typename T, int k>
void qwxcModuleCore<T, k>::unSetPanel() {
    panel = nullptr;
}

template <typename T, int k>
void qwxcModuleCore<T, k>::refreshGUI() {
    if (!panel) return;
    if (qwxModulePanelHooks* hooks = qwxGetModulePanelHooks()) hooks->reflectPresetOnGUI(panel, false);
}

template <typename T, int k>
int qwxcModuleCore<T, k>::getCurrentProcessingChannels() {
    return processingChannels;
}

template <typename T, int k>
void qwxcModuleCore<T, k>::setCurrentProcessingChannels(int channels) {
    processingChannels = channels;
}

// ---- Tweak pages, cabinets, engine services.

template <typename T, int k>
int qwxcModuleCore<T, k>::setupTweakableList(tweakModuleDialog*) {
    return 0;
}

template <typename T, int k>
void qwxcModuleCore<T, k>::setupTweakableItem(TweakModuleGenfilter*, int) {}
template <typename T, int k>
void qwxcModuleCore<T, k>::setupTweakableItem(TweakModuleCabinetBox*, int) {}
template <typename T, int k>
void qwxcModuleCore<T, k>::setupTweakableItem(TweakModuleSpeakers*, int) {}
template <typename T, int k>
void qwxcModuleCore<T, k>::setupTweakableItem(TweakModuleMiking*, int) {}
template <typename T, int k>
void qwxcModuleCore<T, k>::setupTweakableItem(TweakModuleTubeV2*, int) {}
template <typename T, int k>
void qwxcModuleCore<T, k>::setupTweakableItem(TweakModuleTonestack*, int) {}

template <typename T, int k>
float qwxcModuleCore<T, k>::getPowerSupplyLevel() {
    return 0.0f;
}

template <typename T, int k>
float qwxcModuleCore<T, k>::getSampleRate() {
    return float(engine->getInternalSampleRate());
}

template <typename T, int k>
void qwxcModuleCore<T, k>::doSkipProcessing() {
    engine->doSkipProcessing(false, false);
}

template <typename T, int k>
void qwxcModuleCore<T, k>::dontSkipProcessing() {
    engine->dontSkipProcessing();
}

// Enters the same lock as EngineSection, which is re-entrant, so parameter calls between enter and
// leave on one thread do not block. Each call needs its leaveGUISection.
template <typename T, int k>
void qwxcModuleCore<T, k>::enterGUISection() {
    if (wxCriticalSection* lock = engine->getCriticalSectionGUI()) lock->Enter();
}

template <typename T, int k>
void qwxcModuleCore<T, k>::leaveGUISection() {
    if (wxCriticalSection* lock = engine->getCriticalSectionGUI()) lock->Leave();
}

template <typename T, int k>
wxString qwxcModuleCore<T, k>::prefersDefaultCabinet() {
    return wxString();
}

template <typename T, int k>
bool qwxcModuleCore<T, k>::doesAcceptDefaultCabinets() {
    return false;
}

template <typename T, int k>
void qwxcModuleCore<T, k>::loadDefaultCabinet(const wxString&) {}

// ---- Stream operations.

template <typename T, int k>
template <typename S>
void qwxcModuleCore<T, k>::processOffline(S** channels, int count, int channelCount) {
    // Invalid arguments leave the caller's samples untouched. More than two channels are refused
    // because there are only two offline buffers.
    if (count < 1 || channelCount < 1 || channelCount > 2 || !channels) return;
    // Both buffers are sized even for mono, since processSamples receives the pair. A failed
    // allocation returns before any sample has changed.
    if (!offlineBuffers[0].enlarge(count) || !offlineBuffers[1].enlarge(count)) return;
    for (int c = 0; c < channelCount; ++c) {
        T* to = offlineBuffers[c].data();
        const S* from = channels[c];
        for (int i = 0; i < count; ++i) to[i] = T(from[i]);
    }
    // The module works in place, so its result is read back from the same buffers. The default
    // processSamples does nothing and passes the input through.
    processSamples(offlineBuffers, count, channelCount);
    for (int c = 0; c < channelCount; ++c) {
        const T* from = offlineBuffers[c].data();
        S* to = channels[c];
        for (int i = 0; i < count; ++i) to[i] = S(from[i]);
    }
}

template <typename T, int k>
void qwxcModuleCore<T, k>::processSamples32bit(float** channels, int count, int channelCount) {
    processOffline(channels, count, channelCount);
}

template <typename T, int k>
void qwxcModuleCore<T, k>::processSamples64bit(double** channels, int count, int channelCount) {
    processOffline(channels, count, channelCount);
}

template <typename T, int k>
void qwxcModuleCore<T, k>::fadeInStreamIfNeeded(qwxSafeStorage<T>* channels, int count, int channelCount,
                                                bool input) {
    // References select the input or output fade, so the gain reached in one block is carried into
    // the next.
    bool& armed = input ? inputFadeArmed : outputFadeArmed;
    T& gain = input ? inputFadeGain : outputFadeGain;
    if (!armed) return;
    // From 0 to 1 in a tenth of a second of the module's rate.
    const T step = T(1000) / (T(getSampleRate()) * T(100));
    T* left = channels[0].data();
    T* right = channelCount == 2 ? channels[1].data() : nullptr;
    for (int i = 0; i < count; ++i) {
        gain += step;
        // At 44100 Hz the step is 1000 / 4410000, about 0.000227, so the gain reaches 1 after
        // about 4410 samples. The sample that gets there and the rest of the block stay unscaled,
        // and later calls return at once until prepare arms the fade again.
        if (gain >= T(1)) {
            armed = false;
            return;
        }
        if (channelCount == 1) {
            left[i] *= gain;
        } else if (right) {
            left[i] *= gain;
            right[i] *= gain;
        }
    }
}

// The carry-over state is kept per channel in arrays of two, so channel must be 0 or 1, and each
// channel must stay on its own index from call to call.
template <typename T, int k>
int qwxcModuleCore<T, k>::sampleDown2(T* data, int count, int channel) {
    return qwxSampleDown2(halfBandDown, data, count, channel, downPending[channel], downPendingValid[channel]);
}

// ---- Defaults of the module's own operations.

template <typename T, int k>
void qwxcModuleCore<T, k>::postCtor() {
    // Kept out of the constructor because a virtual call there would not reach the derived class.
    // It must run once the whole module is constructed; until then the count is 2.
    setCurrentProcessingChannels(OnDefaultProcessingChannels());
}

template <typename T, int k>
void qwxcModuleCore<T, k>::OnPrepare() {}

template <typename T, int k>
void qwxcModuleCore<T, k>::OnUnprepare() {}

template <typename T, int k>
void qwxcModuleCore<T, k>::processSamples(qwxSafeStorage<T>*, int, int) {}

template <typename T, int k>
void qwxcModuleCore<T, k>::processSamplesFX(qwxSafeStorage<T>*, qwxSafeStorage<T>*, qwxSafeStorage<T>*, int, int) {}

template <typename T, int k>
void qwxcModuleCore<T, k>::OnProcessMidiMessage(unsigned char, unsigned char, unsigned char) {}

// The default hooks return 0, in contrast to the 1 that the on/off switch returns, so unhandled
// ids fall through without effect.
template <typename T, int k>
int qwxcModuleCore<T, k>::OnParamToCore(int, float, int, bool) {
    return 0;
}

template <typename T, int k>
int qwxcModuleCore<T, k>::OnParamToCore(int, const wxString&) {
    return 0;
}

template <typename T, int k>
int qwxcModuleCore<T, k>::OnParamFromCore(int, float&, int&, bool&) {
    return 0;
}

template <typename T, int k>
int qwxcModuleCore<T, k>::OnParamFromCore(int, wxString&) {
    return 0;
}

template <typename T, int k>
int qwxcModuleCore<T, k>::OnParamFromCore(int, float*, int) {
    return 0;
}

template <typename T, int k>
int qwxcModuleCore<T, k>::OnDefaultProcessingChannels() {
    return 2;
}

// The bodies live in this source file, so only these two combinations can be linked. Another one
// needs its own line here.
template class qwxcModuleCore<float, 0>;
template class qwxcModuleCore<double, 1>;
