// Stands in for the Audio Unit and Component Manager declarations (status codes, records, property ids, host calls).
// Here: our own small set of them, with plain C++ values in place of the Core Foundation objects, for tests on Linux.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

typedef int32_t OSStatus;
typedef uint32_t UInt32;
typedef int32_t SInt32;
typedef int16_t SInt16;
typedef uint8_t UInt8;
typedef uint32_t OSType;
typedef float AudioUnitParameterValue;
typedef UInt32 AudioUnitPropertyID;
typedef UInt32 AudioUnitParameterID;
typedef UInt32 AudioUnitScope;
typedef UInt32 AudioUnitElement;
typedef UInt32 AudioUnitRenderActionFlags;

// Status codes.
enum : OSStatus {
    noErr = 0,
    kAudio_ParamError = -50,
    memFullErr = -108,
    kCFGeneralError = -4960,
    kAudioUnitErr_InvalidProperty = -10879,
    kAudioUnitErr_InvalidParameter = -10878,
    kAudioUnitErr_InvalidElement = -10877,
    kAudioUnitErr_NoConnection = -10876,
    kAudioUnitErr_InvalidScope = -10866,
    kAudioUnitErr_FormatNotSupported = -10868,
    kAudioUnitErr_Uninitialized = -10867,
    kAudioUnitErr_InvalidPropertyValue = -10851,
    kAudioUnitErr_Initialized = -10849,
    badComponentInstance = int32_t(0x80008001u),
    badComponentSelector = int32_t(0x80008002u)
};

enum : AudioUnitScope { kAudioUnitScope_Global = 0, kAudioUnitScope_Input = 1, kAudioUnitScope_Output = 2 };

// The standard properties the base answers.
enum : AudioUnitPropertyID {
    kAudioUnitProperty_ClassInfo = 0,
    kAudioUnitProperty_ParameterList = 3,
    kAudioUnitProperty_ParameterInfo = 4,
    kAudioUnitProperty_StreamFormat = 8,
    kAudioUnitProperty_SupportedNumChannels = 13,
    kAudioUnitProperty_ParameterValueStrings = 16,
    kAudioUnitProperty_GetUIComponentList = 18,
    kAudioUnitProperty_BypassEffect = 21,
    kAudioUnitProperty_FactoryPresets = 24,
    kAudioUnitProperty_PresentPreset = 36
};

constexpr OSType fourCC(const char (&c)[5]) {
    return (OSType(UInt8(c[0])) << 24) | (OSType(UInt8(c[1])) << 16) | (OSType(UInt8(c[2])) << 8) | OSType(UInt8(c[3]));
}

// ---- Records.

struct ComponentDescription {
    OSType componentType = 0;
    OSType componentSubType = 0;
    OSType componentManufacturer = 0;
    UInt32 componentFlags = 0;
    UInt32 componentFlagsMask = 0;
};

struct AUChannelInfo {
    SInt16 inChannels;
    SInt16 outChannels;
};

enum : UInt32 {
    kAudioUnitParameterUnit_Generic = 0,
    kAudioUnitParameterFlag_HasCFNameString = 0x00000010,
    kAudioUnitParameterFlag_CFNameRelease = 0x08000000,
    kAudioUnitParameterFlag_IsWritable = 0x40000000,
    kAudioUnitParameterFlag_IsReadable = 0x80000000
};

// The name string is a UTF-8 value here; the release flag has nothing to free.
struct AudioUnitParameterInfo {
    char name[52] = {0};
    std::string cfNameString;
    UInt32 unit = 0;
    AudioUnitParameterValue minValue = 0;
    AudioUnitParameterValue maxValue = 0;
    AudioUnitParameterValue defaultValue = 0;
    UInt32 flags = 0;
};

struct AudioStreamBasicDescription {
    double mSampleRate = 44100.0;
    UInt32 mChannelsPerFrame = 2;
};

struct AudioBuffer {
    UInt32 mNumberChannels = 0;
    UInt32 mDataByteSize = 0;
    void* mData = nullptr;
};

struct AudioBufferList {
    UInt32 mNumberBuffers = 0;
    AudioBuffer mBuffers[2];
};

// A factory preset keeps its own copy of the name; hasName is false for a preset without one.
struct AUPreset {
    SInt32 presetNumber = -1;
    std::string presetName;
    bool hasName = false;
};
typedef std::vector<AUPreset> AUPresetArray;

// Saved state: a property-list value, a dictionary of them at the top.
struct AUPropertyValue {
    enum Kind { Number, String, Data, Dictionary } kind = Dictionary;
    int64_t number = 0;
    std::string text;
    std::vector<unsigned char> bytes;
    std::vector<std::pair<std::string, AUPropertyValue>> entries;

    static AUPropertyValue ofNumber(int64_t n);
    static AUPropertyValue ofString(const std::string& s);
    static AUPropertyValue ofData(const void* data, size_t size);
    const AUPropertyValue* find(const std::string& key) const;
    // Replaces an entry of the same key.
    void set(const std::string& key, const AUPropertyValue& value);
};

struct AudioUnitParameter {
    struct ComponentInstanceRecord* mAudioUnit = nullptr;
    AudioUnitParameterID mParameterID = 0;
    AudioUnitScope mScope = 0;
    AudioUnitElement mElement = 0;
};

// ---- Component Manager.

typedef struct ComponentInstanceRecord* ComponentInstance;
typedef ComponentInstance AudioUnit;

enum : SInt16 { kComponentOpenSelect = -1, kComponentCloseSelect = -2, kComponentVersionSelect = -4 };

// One call into a component: its selector and up to eight arguments in order.
struct ComponentParameters {
    SInt16 what = 0;
    intptr_t params[8] = {0};
};
typedef OSStatus (*ComponentRoutine)(ComponentParameters* params, void* storage);

// Instances open and close on the host's main thread; other threads may call
// into open instances, not while one is being opened or closed.
// Opens an instance of the component whose entry is given; null when its open selector fails.
ComponentInstance OpenComponentInstance(ComponentRoutine entry, const ComponentDescription& description);
OSStatus CloseComponent(ComponentInstance instance);
void SetComponentInstanceStorage(ComponentInstance instance, void* storage);
void* GetComponentInstanceStorage(ComponentInstance instance);
OSStatus GetComponentInfo(ComponentInstance instance, ComponentDescription* out);
// badComponentInstance for an instance that is closed or never was.
OSStatus CallComponent(ComponentInstance instance, ComponentParameters& params);

// ---- Audio Unit calls, each through the instance's entry.

enum : SInt16 {
    kAudioUnitInitializeSelect = 1,
    kAudioUnitUninitializeSelect = 2,
    kAudioUnitGetPropertyInfoSelect = 3,
    kAudioUnitGetPropertySelect = 4,
    kAudioUnitSetPropertySelect = 5,
    kAudioUnitGetParameterSelect = 6,
    kAudioUnitSetParameterSelect = 7,
    kAudioUnitResetSelect = 9,
    kAudioUnitRenderSelect = 14,
    kMusicDeviceMIDIEventSelect = 0x0101,
    kMusicDeviceSysExSelect = 0x0102
};

OSStatus AudioUnitInitialize(AudioUnit unit);
OSStatus AudioUnitUninitialize(AudioUnit unit);
OSStatus AudioUnitReset(AudioUnit unit, AudioUnitScope scope, AudioUnitElement element);
OSStatus AudioUnitGetPropertyInfo(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                                  AudioUnitElement element, UInt32* size, bool* writable);
// A buffer smaller than the property is refused; size receives the bytes written.
OSStatus AudioUnitGetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                              void* data, UInt32* size);
OSStatus AudioUnitSetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                              const void* data, UInt32 size);
OSStatus AudioUnitGetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope,
                               AudioUnitElement element, AudioUnitParameterValue* value);
OSStatus AudioUnitSetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope,
                               AudioUnitElement element, AudioUnitParameterValue value, UInt32 offset);
// The input is handed in rather than pulled from the host.
OSStatus AudioUnitRender(AudioUnit unit, AudioUnitRenderActionFlags* flags, UInt32 frames,
                         const AudioBufferList* input, AudioBufferList* output);
OSStatus MusicDeviceMIDIEvent(AudioUnit unit, UInt32 status, UInt32 data1, UInt32 data2, UInt32 offset);

// ---- Parameter listeners.

typedef struct AUListenerBase* AUParameterListenerRef;
typedef void (*AUParameterListenerProc)(void* userData, void* object, const AudioUnitParameter* parameter,
                                        AudioUnitParameterValue value);

OSStatus AUListenerCreate(AUParameterListenerProc proc, void* userData, AUParameterListenerRef* out);
OSStatus AUListenerDispose(AUParameterListenerRef listener);
OSStatus AUListenerAddParameter(AUParameterListenerRef listener, void* object, const AudioUnitParameter* parameter);
// Sets the value on the unit, then tells every listener of that parameter but the sender.
OSStatus AUParameterSet(AUParameterListenerRef sender, void* sendingObject, const AudioUnitParameter* parameter,
                        AudioUnitParameterValue value, UInt32 offset);
