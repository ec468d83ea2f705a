// Stands in for the Core Audio SDK's effect base classes (AUBase, AUEffectBase, AUMIDIBase, AUMIDIEffectBase).
// Here: our own minimal base: selector dispatch, the standard properties, indexed parameters, saved state, rendering.
#pragma once

#include <vector>

#include "platform/AudioUnitTypes.h"

class AUBase {
public:
    AUBase(ComponentInstance instance, UInt32 inputs, UInt32 outputs);
    virtual ~AUBase();
    AUBase(const AUBase&) = delete;
    AUBase& operator=(const AUBase&) = delete;

    virtual void PostConstructor() {}
    virtual void CreateElements() { mElementsCreated = true; }

    virtual OSStatus Version() { return 0; }
    virtual OSStatus Initialize() { return noErr; }
    virtual void Cleanup() {}
    virtual OSStatus Reset(AudioUnitScope scope, AudioUnitElement element);
    virtual OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                     UInt32& size, bool& writable);
    virtual OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data);
    virtual OSStatus SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                 const void* data, UInt32 size);
    virtual OSStatus GetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                  AudioUnitParameterValue& value);
    virtual OSStatus SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                  AudioUnitParameterValue value, UInt32 offset);
    virtual OSStatus GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id, AudioUnitParameterInfo& info);
    virtual OSStatus SaveState(AUPropertyValue* state);
    virtual OSStatus RestoreState(const AUPropertyValue& state);
    virtual OSStatus GetParameterValueStrings(AudioUnitScope, AudioUnitParameterID, std::vector<std::string>*) {
        return kAudioUnitErr_InvalidProperty;
    }
    // A null list asks whether presets exist; otherwise the caller owns what it receives.
    virtual OSStatus GetPresets(AUPresetArray** /*list*/) { return kAudioUnitErr_InvalidProperty; }
    virtual OSStatus NewFactoryPresetSet(const AUPreset& /*preset*/) { return kAudioUnitErr_InvalidProperty; }
    virtual int GetNumCustomUIComponents() { return 0; }
    virtual void GetUIComponentDescs(ComponentDescription* /*out*/) {}
    virtual bool SupportsTail() { return false; }
    virtual UInt32 SupportedNumChannels(const AUChannelInfo** table);

    ComponentInstance GetComponentInstance() const { return mComponentInstance; }
    bool IsInitialized() const { return mInitialized; }
    // The output stream's rate.
    double GetSampleRate() const { return mFormats[1].mSampleRate; }
    const AudioStreamBasicDescription& GetStreamFormat(AudioUnitScope scope) const;
    bool IsBypassEffect() const { return mBypass; }
    const AUPreset& GetPresentPreset() const { return mPresentPreset; }

    // Parameters 0..count-1 of the global element.
    void UseIndexedParameters(UInt32 count);
    UInt32 GetParameterCount() const { return UInt32(mGlobalParameters.size()); }

    // The selectors every unit answers.
    OSStatus DispatchSelector(ComponentParameters* params);

protected:
    virtual OSStatus Render(AudioUnitRenderActionFlags& flags, UInt32 frames, const AudioBufferList& input,
                            AudioBufferList& output);
    OSStatus DoInitialize();
    void DoCleanup();
    // The bytes a property takes, from GetPropertyInfo.
    OSStatus DispatchGetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data,
                                 UInt32* size);

    ComponentInstance mComponentInstance;
    bool mElementsCreated = false;

private:
    bool validScope(AudioUnitScope scope) const;

    bool mInitialized = false;
    bool mBypass = false;
    AudioStreamBasicDescription mFormats[2];  // input, output
    std::vector<AudioUnitParameterValue> mGlobalParameters;
    AUPreset mPresentPreset;
};

class AUEffectBase : public AUBase {
public:
    AUEffectBase(ComponentInstance instance, bool processesInPlace);

    // Fails with kAudioUnitErr_FormatNotSupported for a channel pair outside the table.
    OSStatus Initialize() override;
    void Cleanup() override {}
    OSStatus Reset(AudioUnitScope scope, AudioUnitElement element) override;
    virtual OSStatus ProcessBufferLists(AudioUnitRenderActionFlags& flags, const AudioBufferList& input,
                                        AudioBufferList& output, UInt32 frames);

protected:
    // Checks both lists against the stream formats; with bypass on copies input to output.
    OSStatus Render(AudioUnitRenderActionFlags& flags, UInt32 frames, const AudioBufferList& input,
                    AudioBufferList& output) override;

private:
    bool mProcessesInPlace;
};

class AUMIDIBase {
public:
    virtual ~AUMIDIBase() {}
    // One short message with the channel split off the status byte.
    virtual OSStatus HandleMidiEvent(UInt8 /*status*/, UInt8 /*channel*/, UInt8 /*data1*/, UInt8 /*data2*/,
                                     UInt32 /*offset*/) {
        return noErr;
    }
    OSStatus MIDIEvent(UInt32 status, UInt32 data1, UInt32 data2, UInt32 offset);
};

class AUMIDIEffectBase : public AUEffectBase, public AUMIDIBase {
public:
    AUMIDIEffectBase(ComponentInstance instance, bool processesInPlace) : AUEffectBase(instance, processesInPlace) {}

    // MIDI selectors to the MIDI base, everything else to AUBase.
    static OSStatus ComponentEntryDispatch(ComponentParameters* params, AUMIDIEffectBase* unit);
};
