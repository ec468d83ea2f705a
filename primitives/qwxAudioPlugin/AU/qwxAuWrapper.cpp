/*
 * Runs one engine as an Audio Unit effect: calls from the host are passed to currentEngine, and
 * changes made in the editor travel back through sendToHost and tellView. The constructor creates
 * the engine, while Initialize and RestoreState try again if there is none, so most methods check
 * the pointer first. Initialize sets the sample rate and prepares processing, Reset repeats that
 * when the rate has changed, and Cleanup undoes it. The view registers itself through a custom
 * property; since it can vanish on its own, liveView checks the stored pointer before each use.
 */
#include "qwxAudioPlugin/AU/qwxAuWrapper.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "qwxAudioPlugin/AU/qwxAuComponentEntry.h"
#include "qwxAudioPlugin/AU/qwxAuWrapperView.h"
#include "qwxAudioPlugin/VST/qwxDllApp.h"
#include "qwxAudioPlugin/VST/qwxPluginFactory.h"
#include "qwxMessage/qwxLog.h"

namespace {

// Each row is an input and output channel count: mono to mono and stereo to stereo.
// SupportedNumChannels returns the number of rows as a literal, so both must change together.
const AUChannelInfo kChannelTable[2] = {{1, 1}, {2, 2}};

// Windows Latin-1 bytes as UTF-8 (the engine's names are 8-bit text).
std::string latin1ToUtf8(const char* text) {
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); p && *p; ++p) {
        if (*p < 0x80) {
            out += char(*p);
        } else {
            // Latin-1 codes equal the Unicode numbers, so two bytes are enough for the upper half:
            // 0xE9 becomes 0xC3 0xA9.
            out += char(0xC0 | (*p >> 6));
            out += char(0x80 | (*p & 0x3F));
        }
    }
    return out;
}

// At most limit bytes, never ending inside a character.
size_t utf8Prefix(const std::string& text, size_t limit) {
    if (text.size() <= limit) return text.size();
    // text[n] is the first byte left out. If it is a continuation byte, the cut would split a
    // character, so n moves back to that character's start: for the bytes 61 C3 A9 and a limit of
    // 2 the result is 1.
    size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return n;
}

// A null pointer counts as ASCII; GetPresets relies on this and lists such a program with an empty
// name.
bool isAscii(const char* text) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); p && *p; ++p)
        if (*p >= 0x80) return false;
    return true;
}

}  // namespace

// Hosts identify the effect by these three codes, and saved projects refer to it through them, so
// changing one makes it a different component. The type "aumf" is an effect that also receives
// MIDI.
ComponentDescription qwxAuEffectDescription() {
    ComponentDescription d;
    d.componentType = fourCC("aumf");
    d.componentSubType = fourCC("VL3e");
    d.componentManufacturer = fourCC("Tklx");
    return d;
}

extern "C" OSStatus qwxAuWrapperEntry(ComponentParameters* params, void* storage) {
    return qwxAuComponentEntry<qwxAuWrapper>(params, storage);
}

qwxAuWrapper::qwxAuWrapper(ComponentInstance instance) : AUMIDIEffectBase(instance, false) {
    TKL_SCOPE("qwxAuWrapper");
    CreateElements();
    m_pAuView = nullptr;
    createPlugin();
    // The parameter count is fixed here from the engine, with a negative count taken as 0.
    // GetParameterInfo later checks ids against it.
    UseIndexedParameters(currentEngine ? UInt32(std::max(0, currentEngine->getAutomatableParameters())) : 0);
}

// The order matters: processing stops first, then a remaining view lets go of the GUI while the
// engine still exists, then the engine is destroyed. The toolkit is released last, and only if it
// was acquired.
qwxAuWrapper::~qwxAuWrapper() {
    TKL_SCOPE("~qwxAuWrapper");
    if (currentEngine) currentEngine->unprepareProcessing();
    if (qwxAuWrapperView* view = liveView()) {
        TKLLOG(TKL_LOG_STATUS, "We appear to have a AU View remaining. Requesting it unhooks the main GUI.");
        view->unhookGUI();
    }
    m_pAuView = nullptr;
    destroyPlugin();
    if (toolkitAcquired) qwxReleaseToolkit();
}

// Can be called repeatedly: an existing engine is kept, and the flag prevents a second toolkit
// acquisition when an earlier attempt produced no engine. Callers must test currentEngine
// afterwards, because failure is not reported.
void qwxAuWrapper::createPlugin() {
    if (currentEngine) return;
    if (!toolkitAcquired) toolkitAcquired = qwxAcquireToolkit();
    createOurNativePlug(this);
}

void qwxAuWrapper::destroyPlugin() {
    if (currentEngine) destroyOurNativePlug(this);
}

// The stored pointer may be stale, so isLive has to come before the view is dereferenced. A view
// that is alive but edits another unit also gives null.
qwxAuWrapperView* qwxAuWrapper::liveView() const {
    if (!m_pAuView || !qwxAuWrapperView::isLive(m_pAuView)) return nullptr;
    return m_pAuView->GetEditAudioUnit() == GetComponentInstance() ? m_pAuView : nullptr;
}

// ---- Life cycle and rendering.

OSStatus qwxAuWrapper::Initialize() {
    const OSStatus result = AUEffectBase::Initialize();
    if (result != noErr) return result;
    // The constructor may have ended without an engine, so creation gets another try before the
    // call fails.
    createPlugin();
    if (!currentEngine) return kAudioUnitErr_Uninitialized;
    // The rate has to be set before prepareProcessing, which prepares the engine for it.
    currentEngine->setExternalSampleRate(float(GetSampleRate()));
    currentEngine->prepareProcessing();
    TKLLOG(TKL_LOG_STATUS, "Samplerate is now %fHz", double(currentEngine->getExternalSampleRate()));
    return noErr;
}

// The engine is only unprepared, not destroyed, so its parameters and program remain available
// until the next Initialize.
void qwxAuWrapper::Cleanup() {
    AUEffectBase::Cleanup();
    if (currentEngine) currentEngine->unprepareProcessing();
}

OSStatus qwxAuWrapper::Reset(AudioUnitScope scope, AudioUnitElement element) {
    if (currentEngine) {
        const float rate = float(GetSampleRate());
        // Preparing again is limited to real rate changes, such as 44100 to 48000; a difference of
        // up to 1 Hz is ignored. The engine is unprepared before the new rate is set. The base
        // reset runs in either case.
        if (std::fabs(rate - currentEngine->getExternalSampleRate()) > 1.0f) {
            TKLLOG(TKL_LOG_STATUS, "Samplerate differs, repreparing core.");
            currentEngine->unprepareProcessing();
            currentEngine->setExternalSampleRate(rate);
            currentEngine->prepareProcessing();
        }
    } else {
        TKLLOG(TKL_LOG_WARNING, "qwxAuWrapper::Reset called but we have no m_pPlugin yet! Was Initialize called?");
    }
    return AUEffectBase::Reset(scope, element);
}

UInt32 qwxAuWrapper::SupportedNumChannels(const AUChannelInfo** table) {
    if (!currentEngine) return 0;
    // The table pointer is optional, so a caller can ask for the number of rows alone.
    if (table) *table = kChannelTable;
    return 2;
}

// The base has checked both lists against the stream formats.
OSStatus qwxAuWrapper::ProcessBufferLists(AudioUnitRenderActionFlags&, const AudioBufferList& input,
                                          AudioBufferList& output, UInt32 frames) {
    // A single buffer holds mono or interleaved audio. It is copied to the output and processed
    // there in place; 512 frames of 2 channels are 4096 bytes. Otherwise there are two buffers
    // with one channel each, and the engine reads from the inputs and writes to the outputs.
    if (input.mNumberBuffers == 1) {
        const UInt32 channels = input.mBuffers[0].mNumberChannels;
        float* out = static_cast<float*>(output.mBuffers[0].mData);
        std::memcpy(out, input.mBuffers[0].mData, size_t(frames) * channels * sizeof(float));
        currentEngine->processReplacing32bit(out, int(frames), int(channels));
    } else {
        float* ins[2] = {static_cast<float*>(input.mBuffers[0].mData), static_cast<float*>(input.mBuffers[1].mData)};
        float* outs[2] = {static_cast<float*>(output.mBuffers[0].mData),
                          static_cast<float*>(output.mBuffers[1].mData)};
        currentEngine->processReplacing32bit(ins, outs, int(frames));
    }
    return noErr;
}

OSStatus qwxAuWrapper::HandleMidiEvent(UInt8 status, UInt8, UInt8 data1, UInt8 data2, UInt32) {
    // Channel and offset are not forwarded, so the engine gets no position inside the block.
    if (currentEngine) currentEngine->processMidiMessage(status, data1, data2);
    return noErr;
}

void qwxAuWrapper::GetUIComponentDescs(ComponentDescription* out) {
    // Fills exactly one description, matching the count of 1 from GetNumCustomUIComponents.
    if (out) *out = qwxAuViewDescription();
}

// ---- Parameters.

OSStatus qwxAuWrapper::GetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                    AudioUnitParameterValue& value) {
    // Global parameters live in the engine, and the host's id is used directly as the engine's
    // index. Other scopes, or a missing engine, fall back to the base's own storage.
    if (scope == kAudioUnitScope_Global && currentEngine) {
        value = currentEngine->getHostAutomationFloat_Now(int(id));
        return noErr;
    }
    return AUBase::GetParameter(id, scope, element, value);
}

OSStatus qwxAuWrapper::SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                    AudioUnitParameterValue value, UInt32 offset) {
    if (scope == kAudioUnitScope_Global && currentEngine) {
        // The value takes effect without its offset; only the base path below receives that.
        currentEngine->setPluginAutomationFloat(int(id), value);
        return noErr;
    }
    return AUBase::SetParameter(id, scope, element, value, offset);
}

OSStatus qwxAuWrapper::GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id, AudioUnitParameterInfo& info) {
    if (!currentEngine) return kAudioUnitErr_Uninitialized;
    info.flags = kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable;
    if (scope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidParameter;
    // Ids the engine's count does not reach name no parameter, whatever the catalogue holds.
    const AUTO_PARAMETER_INFO* entry = id < GetParameterCount() ? currentEngine->getAutomatableParameterInfo(int(id)) : nullptr;
    if (!entry) return kAudioUnitErr_InvalidParameter;
    // Clearing the whole field and copying at most one byte less than its size leaves a
    // terminating zero.
    std::memset(info.name, 0, sizeof info.name);
    info.cfNameString = latin1ToUtf8(entry->longName);
    // The release flag hands the full name string over to the caller. The fixed-size name is a
    // copy that may be shortened, cut between characters.
    info.flags |= kAudioUnitParameterFlag_CFNameRelease | kAudioUnitParameterFlag_HasCFNameString;
    std::memcpy(info.name, info.cfNameString.data(), utf8Prefix(info.cfNameString, sizeof info.name - 1));
    info.unit = kAudioUnitParameterUnit_Generic;
    info.minValue = entry->minimum;
    info.maxValue = entry->maximum;
    info.defaultValue = entry->minimum;
    return noErr;
}

OSStatus qwxAuWrapper::GetParameterValueStrings(AudioUnitScope, AudioUnitParameterID, std::vector<std::string>*) {
    // No parameter offers a list of value names, so hosts have only the number to show.
    return kAudioUnitErr_InvalidProperty;
}

// ---- Factory presets: the programs of the engine's current bank.

OSStatus qwxAuWrapper::GetPresets(AUPresetArray** list) {
    // A null list only asks whether presets are supported, which is answered even without an
    // engine.
    if (!list) return noErr;
    if (!currentEngine) return kAudioUnitErr_Uninitialized;
    const int count = currentEngine->getProgramsInBank();
    if (count <= 0) return noErr;
    // The array passes to the caller through *list and is not freed here. With no programs, *list
    // is left untouched.
    AUPresetArray* presets = new (std::nothrow) AUPresetArray;
    if (!presets) return kCFGeneralError;
    presets->reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        AUPreset preset;
        preset.presetNumber = i;
        const char* name = currentEngine->getProgramNameIndexed(i);
        // A program whose name is not ASCII is still listed, just without a name, so that preset
        // numbers keep matching program indexes.
        if (isAscii(name)) {
            preset.presetName = name ? name : "";
            preset.hasName = true;
        }
        presets->push_back(preset);
    }
    *list = presets;
    return noErr;
}

OSStatus qwxAuWrapper::NewFactoryPresetSet(const AUPreset& preset) {
    if (!currentEngine) return kAudioUnitErr_Uninitialized;
    // The number is the program index that GetPresets handed out.
    currentEngine->loadProgram(preset.presetNumber);
    return noErr;
}

// ---- Custom properties.

OSStatus qwxAuWrapper::GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                       UInt32& size, bool& writable) {
    if (scope == kAudioUnitScope_Global && (id == tklFilterObjectPropertyID || id == tklViewObjectPropertyID)) {
        size = sizeof(void*);
        // The view can be written but not read, and the engine the other way round; GetProperty
        // and SetProperty refuse the opposite direction.
        writable = id == tklViewObjectPropertyID;
        return noErr;
    }
    return AUMIDIEffectBase::GetPropertyInfo(id, scope, element, size, writable);
}

// The engine goes only to a live view of this unit, named in the buffer.
OSStatus qwxAuWrapper::GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                   void* data) {
    if (scope == kAudioUnitScope_Global && id == tklFilterObjectPropertyID) {
        // The buffer works both ways: on entry it holds the asking view's pointer, on return the
        // engine's.
        void* asking = nullptr;
        std::memcpy(&asking, data, sizeof asking);
        void* engine = nullptr;
        // The pointer comes from outside, so isLive must confirm it before the cast and the call.
        const bool allowed = qwxAuWrapperView::isLive(asking) &&
                             static_cast<qwxAuWrapperView*>(asking)->GetEditAudioUnit() == GetComponentInstance();
        if (allowed) engine = currentEngine;
        // The buffer is written even on refusal, so the caller finds null there instead of its own
        // pointer.
        std::memcpy(data, &engine, sizeof engine);
        TKLLOG(TKL_LOG_STATUS, "qwxAuWrapper::GetProperty, tklFilterObjectPropertyID, %p", engine);
        if (!allowed) return kAudioUnitErr_InvalidPropertyValue;
        return engine ? noErr : kAudioUnitErr_Uninitialized;
    }
    if (scope == kAudioUnitScope_Global && id == tklViewObjectPropertyID) return kAudioUnitErr_InvalidProperty;
    return AUMIDIEffectBase::GetProperty(id, scope, element, data);
}

OSStatus qwxAuWrapper::SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                   const void* data, UInt32 size) {
    if (scope == kAudioUnitScope_Global && id == tklViewObjectPropertyID) {
        TKLLOG(TKL_LOG_STATUS, "qwxAuWrapper::SetProperty, inData, %p", data);
        // data points to a buffer that contains the view pointer; it is not the view itself.
        if (!data || size != sizeof(void*)) return kAudioUnitErr_InvalidPropertyValue;
        void* view = nullptr;
        std::memcpy(&view, data, sizeof view);
        // A null view passes this test and clears the registration, which is how a view can sign
        // off.
        if (view && (!qwxAuWrapperView::isLive(view) ||
                     static_cast<qwxAuWrapperView*>(view)->GetEditAudioUnit() != GetComponentInstance())) {
            TKLLOG(TKL_LOG_WARNING, "Refused a view pointer that names no view of this unit");
            return kAudioUnitErr_InvalidPropertyValue;
        }
        m_pAuView = static_cast<qwxAuWrapperView*>(view);
        return noErr;
    }
    if (scope == kAudioUnitScope_Global && id == tklFilterObjectPropertyID) return kAudioUnitErr_InvalidProperty;
    return AUMIDIEffectBase::SetProperty(id, scope, element, data, size);
}

// ---- Saved state: the base's entries and the engine's program chunk.

OSStatus qwxAuWrapper::SaveState(AUPropertyValue* state) {
    TKL_SCOPE("SaveState");
    const OSStatus result = AUBase::SaveState(state);
    if (result != noErr) return result;
    if (currentEngine) {
        char* chunk = nullptr;
        int size = 0;
        const bool ok = currentEngine->getPreset(&chunk, &size);
        if (ok && chunk && size > 0) state->set(QWX_AU_PRESET_KEY, AUPropertyValue::ofData(chunk, size_t(size)));
        // The engine allocates the chunk and this method frees it, also when getPreset failed;
        // deleting null is harmless.
        delete[] chunk;
    }
    return noErr;
}

// The engine's chunk reader checks the bytes; a chunk it refuses keeps the chain.
OSStatus qwxAuWrapper::RestoreState(const AUPropertyValue& state) {
    TKL_SCOPE("RestoreState");
    const OSStatus result = AUBase::RestoreState(state);
    if (result != noErr) return result;
    // State can arrive before Initialize, so the engine may have to be created here.
    createPlugin();
    const AUPropertyValue* chunk = state.find(QWX_AU_PRESET_KEY);
    // The size limit exists because setPreset takes the length as an int. State without a usable
    // chunk is still a success, with the engine left as it is.
    if (currentEngine && chunk && chunk->kind == AUPropertyValue::Data && !chunk->bytes.empty() &&
        chunk->bytes.size() <= size_t(0x7FFFFFFF)) {
        // setPreset gets its own copy, so the host's state stays unchanged. A refusal is logged
        // but not returned as an error.
        std::vector<char> bytes(chunk->bytes.begin(), chunk->bytes.end());
        if (!currentEngine->setPreset(bytes.data(), int(bytes.size()), true))
            TKLLOG(TKL_LOG_WARNING, "The saved state's program was not accepted");
    }
    return noErr;
}

// ---- Format hooks: editor changes to the host's automation.

void qwxAuWrapper::sendToHost(int hostIndex, float value) {
    // All three value overloads end here. The engine's index serves as the parameter id, as in
    // GetParameter.
    const CAAUParameter parameter(GetComponentInstance(), AudioUnitParameterID(hostIndex), kAudioUnitScope_Global, 0);
    // No listener is named as the sender, so none is left out of the notification.
    AUParameterSet(nullptr, nullptr, &parameter, value, 0);
    TKLLOG(TKL_LOG_TEXTDUMP, "SetParameter: %d = %f", hostIndex, double(value));
}

void qwxAuWrapper::OnSendAutomationToHost(int hostIndex, float value, float, float) {
    sendToHost(hostIndex, value);
}

// 0.1 inside the step: the engine's conversion back takes the integer below.
void qwxAuWrapper::OnSendAutomationToHost(int hostIndex, int value, int, int) {
    // Without the addition, a 3 that comes back as 2.9999998 would be cut to 2.
    sendToHost(hostIndex, float(value) + 0.1f);
}

void qwxAuWrapper::OnSendAutomationToHost(int hostIndex, bool value) {
    sendToHost(hostIndex, value ? 1.0f : 0.0f);
}

// Gesture events go through the view's listener, so without a live view they are dropped, while
// values still reach the host through sendToHost.
void qwxAuWrapper::tellView(int hostIndex, AudioUnitCarbonViewEventID event) {
    qwxAuWrapperView* view = liveView();
    if (!view) return;
    const CAAUParameter parameter(GetComponentInstance(), AudioUnitParameterID(hostIndex), kAudioUnitScope_Global, 0);
    view->TellListener(parameter, event, nullptr);
}

// Begin and end enclose the value changes of one drag as mouse down and mouse up, which lets the
// host treat them as a single gesture.
void qwxAuWrapper::OnSendAutomationToHostBegin(int hostIndex) {
    tellView(hostIndex, kAudioUnitCarbonViewEvent_MouseDownInControl);
}

void qwxAuWrapper::OnSendAutomationToHostEnd(int hostIndex) {
    tellView(hostIndex, kAudioUnitCarbonViewEvent_MouseUpInControl);
}
