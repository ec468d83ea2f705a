/*
 * Runs Audio Units inside the process: it tracks open component instances, packs each host call
 * into a selector with integer-sized arguments, and unpacks it again in the unit's base classes. A
 * call travels from an AudioUnit function through call() and CallComponent to the instance's entry
 * routine, and DispatchSelector turns it into virtual method calls. Stream formats can be set only
 * while the unit is uninitialized, and rendering is refused until initialization has succeeded.
 * Parameter listeners sit in a second process-wide set and hear of changes made through
 * AUParameterSet.
 */
#include "platform/AudioUnitBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

// ---- Property-list values.

AUPropertyValue AUPropertyValue::ofNumber(int64_t n) {
    AUPropertyValue v;
    v.kind = Number;
    v.number = n;
    return v;
}

AUPropertyValue AUPropertyValue::ofString(const std::string& s) {
    AUPropertyValue v;
    v.kind = String;
    v.text = s;
    return v;
}

AUPropertyValue AUPropertyValue::ofData(const void* data, size_t size) {
    AUPropertyValue v;
    v.kind = Data;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    // A null pointer or zero size gives a Data value with no bytes. SaveState relies on this for a
    // unit without parameters, where the vector's data() may be null.
    if (bytes && size) v.bytes.assign(bytes, bytes + size);
    return v;
}

// Searches linearly and returns a pointer into entries, or null for an absent key. The pointer is
// good only until entries changes, since adding a key can move the storage.
const AUPropertyValue* AUPropertyValue::find(const std::string& key) const {
    for (const auto& entry : entries)
        if (entry.first == key) return &entry.second;
    return nullptr;
}

// Keeps one entry per key: setting "name" twice leaves a single entry, in its first position, with
// the second value.
void AUPropertyValue::set(const std::string& key, const AUPropertyValue& value) {
    for (auto& entry : entries)
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    entries.emplace_back(key, value);
}

// ---- Component Manager: instances live in one process-wide set, so a call on a
// closed instance is answered instead of followed.

struct ComponentInstanceRecord {
    // Receives the selectors for this instance, with storage as its second argument.
    // OpenComponentInstance refuses a null routine, so CallComponent calls it unchecked.
    ComponentRoutine entry = nullptr;
    // Opaque to the functions here, which hand it back but don't free it; releasing it is up to
    // the entry routine when it gets the close selector.
    void* storage = nullptr;
    ComponentDescription description;
};

namespace {

// The function-local static is built on first use, so an instance can be opened even from another
// file's static initializer.
std::set<ComponentInstanceRecord*>& liveInstances() {
    static std::set<ComponentInstanceRecord*> instances;
    return instances;
}

// Compares the pointer value with the set before anything reads through it, so a handle that is no
// longer in the set yields null without being dereferenced.
ComponentInstanceRecord* live(ComponentInstance instance) {
    return instance && liveInstances().count(instance) ? instance : nullptr;
}

// The order of args is a contract with DispatchSelector and ComponentEntryDispatch, which read the
// same slots by index. For set-property, slot 3 is the data pointer and slot 4 the size; changing
// one side means changing the other.
OSStatus call(ComponentInstance unit, SInt16 what, std::initializer_list<intptr_t> args) {
    ComponentParameters params;
    params.what = what;
    size_t i = 0;
    for (intptr_t a : args) params.params[i++] = a;
    return CallComponent(unit, params);
}

// Pointers share the integer slots with plain numbers. The type is lost on the way, so the
// receiving case must cast back to exactly the type that was sent.
template <typename T>
intptr_t arg(T* p) {
    return reinterpret_cast<intptr_t>(p);
}

}  // namespace

// Returns a handle that the caller ends with CloseComponent, or null when there is no entry
// routine or the open selector fails.
ComponentInstance OpenComponentInstance(ComponentRoutine entry, const ComponentDescription& description) {
    if (!entry) return nullptr;
    ComponentInstanceRecord* instance = new ComponentInstanceRecord;
    instance->entry = entry;
    instance->description = description;
    // The record has to be live before the open selector runs; otherwise
    // SetComponentInstanceStorage would ignore the routine's attempt to store its object.
    liveInstances().insert(instance);
    ComponentParameters params;
    params.what = kComponentOpenSelect;
    params.params[0] = arg(instance);
    // Called directly with null storage, because nothing has been stored yet. On failure only the
    // record is freed, so the routine must release what it allocated itself.
    if (entry(&params, nullptr) != noErr) {
        liveInstances().erase(instance);
        delete instance;
        return nullptr;
    }
    return instance;
}

OSStatus CloseComponent(ComponentInstance instance) {
    if (!live(instance)) return badComponentInstance;
    // The instance is still live during this call, so a unit that is shutting down can still query
    // its component info. The record is removed afterwards even if the routine reports an error,
    // and that error is what the caller gets.
    const OSStatus result = call(instance, kComponentCloseSelect, {arg(instance)});
    liveInstances().erase(instance);
    delete instance;
    return result;
}

void SetComponentInstanceStorage(ComponentInstance instance, void* storage) {
    if (live(instance)) instance->storage = storage;
}

void* GetComponentInstanceStorage(ComponentInstance instance) {
    return live(instance) ? instance->storage : nullptr;
}

// A null out is allowed and turns the call into a plain check that the instance is live.
OSStatus GetComponentInfo(ComponentInstance instance, ComponentDescription* out) {
    if (!live(instance)) return badComponentInstance;
    if (out) *out = instance->description;
    return noErr;
}

OSStatus CallComponent(ComponentInstance instance, ComponentParameters& params) {
    if (!live(instance)) return badComponentInstance;
    // Storage is read at the time of the call, so whatever the open selector stored is what later
    // selectors receive.
    return instance->entry(&params, instance->storage);
}

// ---- Audio Unit calls.

OSStatus AudioUnitInitialize(AudioUnit unit) {
    return call(unit, kAudioUnitInitializeSelect, {});
}

OSStatus AudioUnitUninitialize(AudioUnit unit) {
    return call(unit, kAudioUnitUninitializeSelect, {});
}

OSStatus AudioUnitReset(AudioUnit unit, AudioUnitScope scope, AudioUnitElement element) {
    return call(unit, kAudioUnitResetSelect, {intptr_t(scope), intptr_t(element)});
}

OSStatus AudioUnitGetPropertyInfo(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                                  AudioUnitElement element, UInt32* size, bool* writable) {
    // Either output pointer may be null; DispatchSelector then leaves that result out.
    return call(unit, kAudioUnitGetPropertyInfoSelect,
                {intptr_t(id), intptr_t(scope), intptr_t(element), arg(size), arg(writable)});
}

OSStatus AudioUnitGetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                              void* data, UInt32* size) {
    // The size goes by address because it works both ways: the buffer's capacity on entry, the
    // bytes the property takes on success.
    return call(unit, kAudioUnitGetPropertySelect,
                {intptr_t(id), intptr_t(scope), intptr_t(element), arg(data), arg(size)});
}

OSStatus AudioUnitSetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                              const void* data, UInt32 size) {
    return call(unit, kAudioUnitSetPropertySelect,
                {intptr_t(id), intptr_t(scope), intptr_t(element), arg(data), intptr_t(size)});
}

OSStatus AudioUnitGetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope,
                               AudioUnitElement element, AudioUnitParameterValue* value) {
    return call(unit, kAudioUnitGetParameterSelect, {intptr_t(id), intptr_t(scope), intptr_t(element), arg(value)});
}

OSStatus AudioUnitSetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope,
                               AudioUnitElement element, AudioUnitParameterValue value, UInt32 offset) {
    // The value goes by address because converting a float to an integer slot would drop its
    // fraction, turning 0.5 into 0. The address is that of this function's own argument, so the
    // receiver must read it before returning.
    return call(unit, kAudioUnitSetParameterSelect,
                {intptr_t(id), intptr_t(scope), intptr_t(element), arg(&value), intptr_t(offset)});
}

OSStatus AudioUnitRender(AudioUnit unit, AudioUnitRenderActionFlags* flags, UInt32 frames,
                         const AudioBufferList* input, AudioBufferList* output) {
    return call(unit, kAudioUnitRenderSelect, {arg(flags), intptr_t(frames), arg(input), arg(output)});
}

OSStatus MusicDeviceMIDIEvent(AudioUnit unit, UInt32 status, UInt32 data1, UInt32 data2, UInt32 offset) {
    return call(unit, kMusicDeviceMIDIEventSelect, {intptr_t(status), intptr_t(data1), intptr_t(data2), intptr_t(offset)});
}

// ---- Parameter listeners.

struct AUListenerBase {
    AUParameterListenerProc proc = nullptr;
    void* userData = nullptr;
    // Pairs the object handed back to proc with the parameter watched. Duplicates are kept, so a
    // pair added twice means two calls per change.
    std::vector<std::pair<void*, AudioUnitParameter>> parameters;
};

namespace {

std::set<AUListenerBase*>& listeners() {
    static std::set<AUListenerBase*> all;
    return all;
}

// All four fields have to match, so a listener on element 0 hears nothing about the same parameter
// on element 1.
bool sameParameter(const AudioUnitParameter& a, const AudioUnitParameter& b) {
    return a.mAudioUnit == b.mAudioUnit && a.mParameterID == b.mParameterID && a.mScope == b.mScope &&
           a.mElement == b.mElement;
}

}  // namespace

// The caller owns the new listener and ends it with AUListenerDispose. It hears nothing until a
// parameter is added.
OSStatus AUListenerCreate(AUParameterListenerProc proc, void* userData, AUParameterListenerRef* out) {
    if (!proc || !out) return kAudio_ParamError;
    AUListenerBase* listener = new AUListenerBase;
    listener->proc = proc;
    listener->userData = userData;
    listeners().insert(listener);
    *out = listener;
    return noErr;
}

OSStatus AUListenerDispose(AUParameterListenerRef listener) {
    // Erasing comes first and doubles as the validity check: a second dispose of the same listener
    // finds nothing to erase and returns an error instead of deleting twice.
    if (!listeners().erase(listener)) return kAudio_ParamError;
    delete listener;
    return noErr;
}

OSStatus AUListenerAddParameter(AUParameterListenerRef listener, void* object, const AudioUnitParameter* parameter) {
    if (!listeners().count(listener) || !parameter) return kAudio_ParamError;
    // The parameter is copied, so the caller's struct may go away; object is stored as a bare
    // pointer and must stay usable for as long as proc relies on it.
    listener->parameters.emplace_back(object, *parameter);
    return noErr;
}

OSStatus AUParameterSet(AUParameterListenerRef sender, void* /*sendingObject*/, const AudioUnitParameter* parameter,
                        AudioUnitParameterValue value, UInt32 offset) {
    if (!parameter) return kAudio_ParamError;
    // The unit is set first, and if it refuses the value no listener is told. Listeners get the
    // value that was asked for, not one read back from the unit.
    const OSStatus result = AudioUnitSetParameter(parameter->mAudioUnit, parameter->mParameterID, parameter->mScope,
                                                  parameter->mElement, value, offset);
    if (result != noErr) return result;
    // A listener may go away while another is told.
    const std::vector<AUListenerBase*> all(listeners().begin(), listeners().end());
    for (AUListenerBase* listener : all) {
        // The sender is skipped so that it doesn't hear its own change; a null sender means nobody
        // is skipped. The lookup in the set passes over listeners disposed since the snapshot was
        // taken, and ones created since then aren't told.
        if (listener == sender || !listeners().count(listener)) continue;
        for (const auto& entry : listener->parameters)
            if (sameParameter(entry.second, *parameter)) listener->proc(listener->userData, entry.first, parameter, value);
    }
    return noErr;
}

// ---- AUBase.

AUBase::AUBase(ComponentInstance instance, UInt32 inputs, UInt32 outputs) : mComponentInstance(instance) {
    (void)inputs;
    (void)outputs;
    // Gives SaveState a name to write before any preset has been chosen.
    mPresentPreset.presetName = "Untitled";
    mPresentPreset.hasName = true;
}

AUBase::~AUBase() {}

bool AUBase::validScope(AudioUnitScope scope) const {
    return scope == kAudioUnitScope_Global || scope == kAudioUnitScope_Input || scope == kAudioUnitScope_Output;
}

// Slot 0 is input and slot 1 output. Any scope other than input, global included, gets the output
// format.
const AudioStreamBasicDescription& AUBase::GetStreamFormat(AudioUnitScope scope) const {
    return mFormats[scope == kAudioUnitScope_Input ? 0 : 1];
}

// Sizes the table and sets every value to 0, also on a repeated call, so defaults have to be
// written after this.
void AUBase::UseIndexedParameters(UInt32 count) {
    mGlobalParameters.assign(count, 0.0f);
}

// Zero means there is no channel table: the property is then reported as unsupported, and
// AUEffectBase::Initialize just requires equal input and output channel counts.
UInt32 AUBase::SupportedNumChannels(const AUChannelInfo** table) {
    if (table) *table = nullptr;
    return 0;
}

OSStatus AUBase::Reset(AudioUnitScope, AudioUnitElement) {
    return noErr;
}

// Calling it again once initialized does nothing. After a failure the flag stays false, so the
// host can change the formats and try again, and DoCleanup won't run Cleanup for the failed
// attempt.
OSStatus AUBase::DoInitialize() {
    if (mInitialized) return noErr;
    const OSStatus result = Initialize();
    if (result == noErr) mInitialized = true;
    return result;
}

// Cleanup runs only to match a successful Initialize, so uninitializing twice, or closing after
// uninitializing, is harmless.
void AUBase::DoCleanup() {
    if (mInitialized) Cleanup();
    mInitialized = false;
}

OSStatus AUBase::GetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement,
                              AudioUnitParameterValue& value) {
    if (!validScope(scope)) return kAudioUnitErr_InvalidScope;
    // Input and output are valid scopes but hold no parameters, so they give an invalid-parameter
    // error rather than an invalid-scope one. The element is ignored.
    if (scope != kAudioUnitScope_Global || id >= mGlobalParameters.size()) return kAudioUnitErr_InvalidParameter;
    value = mGlobalParameters[id];
    return noErr;
}

// The offset is ignored here, so the new value applies at once and not from a position within the
// next buffer.
OSStatus AUBase::SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement,
                              AudioUnitParameterValue value, UInt32) {
    if (!validScope(scope)) return kAudioUnitErr_InvalidScope;
    if (scope != kAudioUnitScope_Global || id >= mGlobalParameters.size()) return kAudioUnitErr_InvalidParameter;
    mGlobalParameters[id] = value;
    return noErr;
}

OSStatus AUBase::GetParameterInfo(AudioUnitScope, AudioUnitParameterID, AudioUnitParameterInfo&) {
    return kAudioUnitErr_InvalidParameter;
}

namespace {

// Writes the lowest byte first whatever the machine's byte order, so saved state can move between
// machines: 258 becomes 02 01 00 00.
void putLE32(std::vector<unsigned char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Each byte is widened before shifting, because a top byte of 0x80 or more shifted by 24 would
// overflow a signed int.
uint32_t getLE32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// A missing key or a value of another kind counts as a mismatch, so callers can pass the result of
// find directly.
bool numberIs(const AUPropertyValue* v, int64_t expected) {
    return v && v->kind == AUPropertyValue::Number && v->number == expected;
}

}  // namespace

OSStatus AUBase::SaveState(AUPropertyValue* state) {
    if (!state) return kAudio_ParamError;
    ComponentDescription d;
    GetComponentInfo(mComponentInstance, &d);
    AUPropertyValue dict;
    dict.set("version", AUPropertyValue::ofNumber(0));
    dict.set("type", AUPropertyValue::ofNumber(d.componentType));
    dict.set("subtype", AUPropertyValue::ofNumber(d.componentSubType));
    dict.set("manufacturer", AUPropertyValue::ofNumber(d.componentManufacturer));
    std::vector<unsigned char> values;
    for (UInt32 id = 0; id < mGlobalParameters.size(); ++id) {
        uint32_t bits;
        // Copies the float's bits, which keeps the value exact. Each parameter becomes eight
        // bytes, id then bits: parameter 1 at 0.5 is stored as 01 00 00 00 00 00 00 3F.
        std::memcpy(&bits, &mGlobalParameters[id], 4);
        putLE32(values, id);
        putLE32(values, bits);
    }
    dict.set("data", AUPropertyValue::ofData(values.data(), values.size()));
    // Only the preset's name is saved, not its number, which is why RestoreState has to supply a
    // number itself.
    dict.set("name", AUPropertyValue::ofString(mPresentPreset.presetName));
    *state = dict;
    return noErr;
}

// The checks on version and identity come before any write, so a rejected state leaves the unit as
// it was. Past them, "data" and "name" are both optional, and an absent one leaves the current
// values alone.
OSStatus AUBase::RestoreState(const AUPropertyValue& state) {
    if (state.kind != AUPropertyValue::Dictionary || state.find("part") || !numberIs(state.find("version"), 0))
        return kAudioUnitErr_InvalidPropertyValue;
    ComponentDescription d;
    GetComponentInfo(mComponentInstance, &d);
    // The type is saved but not compared, so a unit of another type with the same subtype and
    // manufacturer accepts the state.
    if (!numberIs(state.find("subtype"), d.componentSubType) ||
        !numberIs(state.find("manufacturer"), d.componentManufacturer))
        return kAudioUnitErr_InvalidPropertyValue;
    const AUPropertyValue* data = state.find("data");
    if (data && data->kind == AUPropertyValue::Data) {
        // Adding to the offset rather than subtracting from the size avoids unsigned wraparound on
        // short data. An incomplete last record is ignored: 20 bytes give records at 0 and 8, and
        // the last 4 are dropped.
        for (size_t at = 0; at + 8 <= data->bytes.size(); at += 8) {
            const uint32_t id = getLE32(&data->bytes[at]);
            const uint32_t bits = getLE32(&data->bytes[at + 4]);
            float value;
            std::memcpy(&value, &bits, 4);
            // Unknown ids, NaN and infinities are skipped, and parameters the state doesn't
            // mention keep their values. The write bypasses SetParameter, so a subclass that
            // reacts to changes there must also override RestoreState.
            if (id < mGlobalParameters.size() && std::isfinite(value)) mGlobalParameters[id] = value;
        }
    }
    const AUPropertyValue* name = state.find("name");
    if (name && name->kind == AUPropertyValue::String) {
        // A negative number marks a preset that isn't a factory one; SetProperty calls
        // NewFactoryPresetSet only for numbers from 0 up.
        mPresentPreset.presetNumber = -1;
        mPresentPreset.presetName = name->text;
        mPresentPreset.hasName = true;
    }
    return noErr;
}

// Decides which properties exist, their exact size and whether they can be set.
// DispatchGetProperty and SetProperty both rely on it, so a new property needs a case here as well
// as in the method that reads or writes it.
OSStatus AUBase::GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                 UInt32& size, bool& writable) {
    if (!validScope(scope)) return kAudioUnitErr_InvalidScope;
    writable = false;
    const bool global = scope == kAudioUnitScope_Global;
    switch (id) {
        case kAudioUnitProperty_ClassInfo:
            if (!global) return kAudioUnitErr_InvalidScope;
            // The data is a live C++ object, not serialized bytes, so the host must pass a
            // constructed AUPropertyValue for SaveState to assign to.
            size = sizeof(AUPropertyValue);
            writable = true;
            return noErr;
        case kAudioUnitProperty_ParameterList:
            // Other valid scopes succeed with size 0, matching GetProperty, which writes no ids
            // for them.
            size = UInt32((global ? mGlobalParameters.size() : 0) * sizeof(AudioUnitParameterID));
            return noErr;
        case kAudioUnitProperty_ParameterInfo:
            size = sizeof(AudioUnitParameterInfo);
            return noErr;
        case kAudioUnitProperty_StreamFormat:
            if (global) return kAudioUnitErr_InvalidScope;
            if (element != 0) return kAudioUnitErr_InvalidElement;
            size = sizeof(AudioStreamBasicDescription);
            writable = true;
            return noErr;
        case kAudioUnitProperty_SupportedNumChannels: {
            // A null table asks for the count alone, so overrides must accept null.
            const UInt32 n = SupportedNumChannels(nullptr);
            if (!global || n == 0) return kAudioUnitErr_InvalidProperty;
            size = n * UInt32(sizeof(AUChannelInfo));
            return noErr;
        }
        case kAudioUnitProperty_ParameterValueStrings: {
            // The element carries the parameter id here, as it does for ParameterInfo. The null
            // list only asks whether the parameter has value strings, so overrides must cope with
            // it.
            const OSStatus result = GetParameterValueStrings(scope, element, nullptr);
            if (result != noErr) return result;
            size = sizeof(std::vector<std::string>);
            return noErr;
        }
        case kAudioUnitProperty_GetUIComponentList: {
            const int n = GetNumCustomUIComponents();
            if (n <= 0) return kAudioUnitErr_InvalidProperty;
            size = UInt32(n) * UInt32(sizeof(ComponentDescription));
            return noErr;
        }
        case kAudioUnitProperty_BypassEffect:
            if (!global) return kAudioUnitErr_InvalidScope;
            size = sizeof(UInt32);
            writable = true;
            return noErr;
        case kAudioUnitProperty_FactoryPresets: {
            const OSStatus result = GetPresets(nullptr);
            if (result != noErr) return result;
            // The size is that of one pointer; the preset array itself is handed over through it.
            size = sizeof(AUPresetArray*);
            return noErr;
        }
        case kAudioUnitProperty_PresentPreset:
            if (!global) return kAudioUnitErr_InvalidScope;
            size = sizeof(AUPreset);
            writable = true;
            return noErr;
        default: return kAudioUnitErr_InvalidProperty;
    }
}

// Expects DispatchGetProperty to have checked scope, element and buffer size. It writes through
// data without looking at them again, apart from the scope of the parameter list.
OSStatus AUBase::GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data) {
    switch (id) {
        case kAudioUnitProperty_ClassInfo: return SaveState(static_cast<AUPropertyValue*>(data));
        case kAudioUnitProperty_ParameterList: {
            if (scope != kAudioUnitScope_Global) return noErr;
            AudioUnitParameterID* ids = static_cast<AudioUnitParameterID*>(data);
            for (UInt32 i = 0; i < mGlobalParameters.size(); ++i) ids[i] = i;
            return noErr;
        }
        case kAudioUnitProperty_ParameterInfo:
            return GetParameterInfo(scope, element, *static_cast<AudioUnitParameterInfo*>(data));
        case kAudioUnitProperty_StreamFormat:
            *static_cast<AudioStreamBasicDescription*>(data) = GetStreamFormat(scope);
            return noErr;
        case kAudioUnitProperty_SupportedNumChannels: {
            const AUChannelInfo* table = nullptr;
            const UInt32 n = SupportedNumChannels(&table);
            if (table && n) std::memcpy(data, table, n * sizeof(AUChannelInfo));
            return noErr;
        }
        case kAudioUnitProperty_ParameterValueStrings:
            return GetParameterValueStrings(scope, element, static_cast<std::vector<std::string>*>(data));
        case kAudioUnitProperty_GetUIComponentList:
            GetUIComponentDescs(static_cast<ComponentDescription*>(data));
            return noErr;
        case kAudioUnitProperty_BypassEffect:
            *static_cast<UInt32*>(data) = mBypass ? 1 : 0;
            return noErr;
        case kAudioUnitProperty_FactoryPresets: return GetPresets(static_cast<AUPresetArray**>(data));
        case kAudioUnitProperty_PresentPreset:
            *static_cast<AUPreset*>(data) = mPresentPreset;
            return noErr;
        default: return kAudioUnitErr_InvalidProperty;
    }
}

OSStatus AUBase::SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                             const void* data, UInt32 size) {
    UInt32 expected = 0;
    bool writable = false;
    // The qualified call skips overrides on purpose of the switch below: only properties known to
    // this class get through, so a subclass that adds a writable property must handle it in its
    // own SetProperty before calling this one.
    const OSStatus info = AUBase::GetPropertyInfo(id, scope, element, expected, writable);
    if (info != noErr) return info;
    if (!writable) return kAudioUnitErr_InvalidProperty;
    // Setting needs the exact size, whereas reading also accepts a larger buffer.
    if (!data || size != expected) return kAudioUnitErr_InvalidPropertyValue;
    switch (id) {
        case kAudioUnitProperty_ClassInfo: return RestoreState(*static_cast<const AUPropertyValue*>(data));
        case kAudioUnitProperty_StreamFormat: {
            // Initialize has checked the channel counts against the unit's table, so they must not
            // change until the unit is uninitialized.
            if (mInitialized) return kAudioUnitErr_Initialized;
            const AudioStreamBasicDescription& f = *static_cast<const AudioStreamBasicDescription*>(data);
            // The negated comparison also catches NaN, which fails every ordering test. One or two
            // channels matches the limit in fitsFormat.
            if (!(f.mSampleRate > 0.0) || !std::isfinite(f.mSampleRate) || f.mChannelsPerFrame < 1 ||
                f.mChannelsPerFrame > 2)
                return kAudioUnitErr_FormatNotSupported;
            mFormats[scope == kAudioUnitScope_Input ? 0 : 1] = f;
            return noErr;
        }
        case kAudioUnitProperty_BypassEffect: mBypass = *static_cast<const UInt32*>(data) != 0; return noErr;
        case kAudioUnitProperty_PresentPreset: {
            const AUPreset& preset = *static_cast<const AUPreset*>(data);
            // The unit loads a factory preset before it is recorded, so a refused one leaves the
            // present preset unchanged. A negative number loads nothing and only replaces the
            // stored preset.
            if (preset.presetNumber >= 0) {
                const OSStatus result = NewFactoryPresetSet(preset);
                if (result != noErr) return result;
            }
            mPresentPreset = preset;
            return noErr;
        }
        default: return kAudioUnitErr_InvalidProperty;
    }
}

OSStatus AUBase::DispatchGetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                     void* data, UInt32* size) {
    UInt32 needed = 0;
    bool writable = false;
    // This call is virtual, so properties added by a subclass are covered. An unknown property is
    // reported ahead of a bad pointer.
    const OSStatus info = GetPropertyInfo(id, scope, element, needed, writable);
    if (info != noErr) return info;
    if (!data || !size) return kAudio_ParamError;
    // For the four-byte bypass property, a capacity of 8 succeeds and comes back as 4, while 2
    // fails and stays 2.
    if (*size < needed) return kAudioUnitErr_InvalidPropertyValue;
    const OSStatus result = GetProperty(id, scope, element, data);
    if (result == noErr) *size = needed;
    return result;
}

OSStatus AUBase::Render(AudioUnitRenderActionFlags&, UInt32, const AudioBufferList&, AudioBufferList&) {
    return noErr;
}

// Casts the slots back to the types the AudioUnit functions packed. Open and close have no case
// here, so the entry routine must deal with them before forwarding.
OSStatus AUBase::DispatchSelector(ComponentParameters* params) {
    const intptr_t* p = params->params;
    switch (params->what) {
        case kComponentVersionSelect: return Version();
        case kAudioUnitInitializeSelect: return DoInitialize();
        case kAudioUnitUninitializeSelect: DoCleanup(); return noErr;
        case kAudioUnitResetSelect: return Reset(AudioUnitScope(p[0]), AudioUnitElement(p[1]));
        case kAudioUnitGetPropertyInfoSelect: {
            UInt32 size = 0;
            bool writable = false;
            const OSStatus result =
                GetPropertyInfo(AudioUnitPropertyID(p[0]), AudioUnitScope(p[1]), AudioUnitElement(p[2]), size, writable);
            if (result == noErr) {
                if (UInt32* out = reinterpret_cast<UInt32*>(p[3])) *out = size;
                if (bool* out = reinterpret_cast<bool*>(p[4])) *out = writable;
            }
            return result;
        }
        case kAudioUnitGetPropertySelect:
            return DispatchGetProperty(AudioUnitPropertyID(p[0]), AudioUnitScope(p[1]), AudioUnitElement(p[2]),
                                       reinterpret_cast<void*>(p[3]), reinterpret_cast<UInt32*>(p[4]));
        case kAudioUnitSetPropertySelect:
            return SetProperty(AudioUnitPropertyID(p[0]), AudioUnitScope(p[1]), AudioUnitElement(p[2]),
                               reinterpret_cast<const void*>(p[3]), UInt32(p[4]));
        case kAudioUnitGetParameterSelect: {
            AudioUnitParameterValue* value = reinterpret_cast<AudioUnitParameterValue*>(p[3]);
            if (!value) return kAudio_ParamError;
            return GetParameter(AudioUnitParameterID(p[0]), AudioUnitScope(p[1]), AudioUnitElement(p[2]), *value);
        }
        case kAudioUnitSetParameterSelect: {
            const AudioUnitParameterValue* value = reinterpret_cast<const AudioUnitParameterValue*>(p[3]);
            if (!value) return kAudio_ParamError;
            return SetParameter(AudioUnitParameterID(p[0]), AudioUnitScope(p[1]), AudioUnitElement(p[2]), *value,
                                UInt32(p[4]));
        }
        case kAudioUnitRenderSelect: {
            AudioUnitRenderActionFlags* flags = reinterpret_cast<AudioUnitRenderActionFlags*>(p[0]);
            const AudioBufferList* input = reinterpret_cast<const AudioBufferList*>(p[2]);
            AudioBufferList* output = reinterpret_cast<AudioBufferList*>(p[3]);
            // Checked before the pointers, so an uninitialized unit gives this error whatever the
            // arguments are.
            if (!mInitialized) return kAudioUnitErr_Uninitialized;
            if (!flags || !input || !output) return kAudio_ParamError;
            return Render(*flags, UInt32(p[1]), *input, *output);
        }
        default: return badComponentSelector;
    }
}

// ---- AUEffectBase.

AUEffectBase::AUEffectBase(ComponentInstance instance, bool processesInPlace)
    : AUBase(instance, 1, 1), mProcessesInPlace(processesInPlace) {}

OSStatus AUEffectBase::Initialize() {
    const SInt16 in = SInt16(GetStreamFormat(kAudioUnitScope_Input).mChannelsPerFrame);
    const SInt16 out = SInt16(GetStreamFormat(kAudioUnitScope_Output).mChannelsPerFrame);
    const AUChannelInfo* table = nullptr;
    const UInt32 n = SupportedNumChannels(&table);
    if (n == 0 || !table) return in == out ? noErr : kAudioUnitErr_FormatNotSupported;
    // The pair must match an entry exactly; negative counts have no wildcard meaning here. With
    // entries 1-1 and 2-2, a mono input with a stereo output is refused.
    for (UInt32 i = 0; i < n; ++i)
        if (table[i].inChannels == in && table[i].outChannels == out) return noErr;
    return kAudioUnitErr_FormatNotSupported;
}

OSStatus AUEffectBase::Reset(AudioUnitScope scope, AudioUnitElement element) {
    return AUBase::Reset(scope, element);
}

// Leaves the output alone. For an in-place unit that means the input passes through, since Render
// has already copied it.
OSStatus AUEffectBase::ProcessBufferLists(AudioUnitRenderActionFlags&, const AudioBufferList&, AudioBufferList&,
                                          UInt32) {
    return noErr;
}

namespace {

// One interleaved buffer of all channels, or one buffer per channel, each
// holding the frames asked for.
bool fitsFormat(const AudioBufferList& list, UInt32 channels, UInt32 frames) {
    if (list.mNumberBuffers != 1 && list.mNumberBuffers != channels) return false;
    if (list.mNumberBuffers < 1 || list.mNumberBuffers > 2) return false;
    for (UInt32 b = 0; b < list.mNumberBuffers; ++b) {
        const AudioBuffer& buffer = list.mBuffers[b];
        // For 512 stereo frames this means one two-channel buffer of at least 4096 bytes, or two
        // one-channel buffers of at least 2048 each.
        const UInt32 expected = list.mNumberBuffers == 1 ? channels : 1;
        if (buffer.mNumberChannels != expected || !buffer.mData) return false;
        // The 64-bit product can't wrap as a 32-bit one would: 0x40000000 mono frames need 2^32
        // bytes, which would otherwise come out as 0. Larger buffers are fine.
        if (uint64_t(buffer.mDataByteSize) < uint64_t(frames) * expected * sizeof(float)) return false;
    }
    return true;
}

}  // namespace

OSStatus AUEffectBase::Render(AudioUnitRenderActionFlags& flags, UInt32 frames, const AudioBufferList& input,
                              AudioBufferList& output) {
    const UInt32 channels = GetStreamFormat(kAudioUnitScope_Output).mChannelsPerFrame;
    // Both lists must have the same layout, because the copy below pairs the buffers by index.
    if (!fitsFormat(input, GetStreamFormat(kAudioUnitScope_Input).mChannelsPerFrame, frames) ||
        !fitsFormat(output, channels, frames) || input.mNumberBuffers != output.mNumberBuffers)
        return kAudio_ParamError;
    // Bypassed and in-place units both start from a copy of the input in the output. Buffers that
    // are already shared are skipped, as memcpy must not be given overlapping memory.
    if (IsBypassEffect() || mProcessesInPlace) {
        for (UInt32 b = 0; b < input.mNumberBuffers; ++b)
            if (output.mBuffers[b].mData != input.mBuffers[b].mData)
                std::memcpy(output.mBuffers[b].mData, input.mBuffers[b].mData,
                            size_t(frames) * input.mBuffers[b].mNumberChannels * sizeof(float));
        if (IsBypassEffect()) return noErr;
        // Input and output are the same list here, so an in-place unit must read each sample
        // before overwriting it.
        return ProcessBufferLists(flags, output, output, frames);
    }
    return ProcessBufferLists(flags, input, output, frames);
}

// ---- MIDI.

OSStatus AUMIDIBase::MIDIEvent(UInt32 status, UInt32 data1, UInt32 data2, UInt32 offset) {
    // Splits the status byte: 0x93 becomes status 0x90 on channel 3. System messages are split the
    // same way, so 0xF8 arrives as status 0xF0 with 8 as the channel.
    return HandleMidiEvent(UInt8(status & 0xF0), UInt8(status & 0x0F), UInt8(data1), UInt8(data2), offset);
}

OSStatus AUMIDIEffectBase::ComponentEntryDispatch(ComponentParameters* params, AUMIDIEffectBase* unit) {
    if (!params || !unit) return badComponentInstance;
    const intptr_t* p = params->params;
    switch (params->what) {
        case kMusicDeviceMIDIEventSelect: return unit->MIDIEvent(UInt32(p[0]), UInt32(p[1]), UInt32(p[2]), UInt32(p[3]));
        // System-exclusive data is accepted but not read or passed on.
        case kMusicDeviceSysExSelect: return noErr;
        case kComponentCloseSelect:
            // Cleanup must run before the delete: once ~AUBase is reached, a virtual call no
            // longer gets to the subclass's override.
            unit->DoCleanup();
            // Ends the unit's life, so it must have been created with new, and the caller can't
            // touch it after this returns.
            delete unit;
            return noErr;
        default: return unit->DispatchSelector(params);
    }
}
