// The Audio Unit effect: one engine per instance, made by the engine factory,
// with audio, MIDI, parameters, factory presets and saved state forwarded to
// it, and two custom properties through which the effect and its view find
// each other inside the host's process.
#pragma once

#include "platform/AUCarbonViewBase.h"
#include "platform/AudioUnitBase.h"
#include "qwxAudioPlugin/qwxFormatWrapper.h"

class qwxAuWrapperView;

// Custom properties; both carry one pointer (sizeof(void*) bytes). Reading the
// engine property passes the asking view's pointer in the same buffer.
enum : AudioUnitPropertyID { tklFilterObjectPropertyID = 0x1A45FFE9, tklViewObjectPropertyID = 0x1A45FFEA };

// Key of the engine's program chunk in the saved state.
#define QWX_AU_PRESET_KEY "qwxAuWrapperPreset"

extern "C" OSStatus qwxAuWrapperEntry(ComponentParameters* params, void* storage);

// How the bundle describes the effect to hosts.
ComponentDescription qwxAuEffectDescription();

class qwxAuWrapper : public AUMIDIEffectBase, public qwxFormatWrapper {
public:
    explicit qwxAuWrapper(ComponentInstance instance);
    ~qwxAuWrapper() override;

    void createPlugin();
    void destroyPlugin();

    OSStatus Version() override { return 0x00010000; }
    OSStatus Initialize() override;
    void Cleanup() override;
    OSStatus Reset(AudioUnitScope scope, AudioUnitElement element) override;
    OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, UInt32& size,
                             bool& writable) override;
    OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data) override;
    OSStatus SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, const void* data,
                         UInt32 size) override;
    OSStatus GetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                          AudioUnitParameterValue& value) override;
    OSStatus SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                          AudioUnitParameterValue value, UInt32 offset) override;
    OSStatus GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id, AudioUnitParameterInfo& info) override;
    OSStatus SaveState(AUPropertyValue* state) override;
    OSStatus RestoreState(const AUPropertyValue& state) override;
    OSStatus GetParameterValueStrings(AudioUnitScope scope, AudioUnitParameterID id,
                                      std::vector<std::string>* strings) override;
    OSStatus GetPresets(AUPresetArray** list) override;
    OSStatus NewFactoryPresetSet(const AUPreset& preset) override;
    int GetNumCustomUIComponents() override { return 1; }
    void GetUIComponentDescs(ComponentDescription* out) override;
    bool SupportsTail() override { return true; }
    UInt32 SupportedNumChannels(const AUChannelInfo** table) override;
    OSStatus ProcessBufferLists(AudioUnitRenderActionFlags& flags, const AudioBufferList& input,
                                AudioBufferList& output, UInt32 frames) override;
    OSStatus HandleMidiEvent(UInt8 status, UInt8 channel, UInt8 data1, UInt8 data2, UInt32 offset) override;

    // Format hooks.
    void OnSendAutomationToHost(int hostIndex, float value, float minimum, float maximum) override;
    void OnSendAutomationToHost(int hostIndex, int value, int minimum, int maximum) override;
    void OnSendAutomationToHost(int hostIndex, bool value) override;
    const char* OnGetFormatType() override { return "AU"; }
    void OnSendAutomationToHostBegin(int hostIndex) override;
    void OnSendAutomationToHostEnd(int hostIndex) override;

    qwxAuWrapperView* m_pAuView = nullptr;

private:
    void sendToHost(int hostIndex, float value);
    void tellView(int hostIndex, AudioUnitCarbonViewEventID event);
    // The announced view, when it is still alive and shows this unit.
    qwxAuWrapperView* liveView() const;

    bool toolkitAcquired = false;
};
