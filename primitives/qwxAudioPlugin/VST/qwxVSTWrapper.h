// The VST 2 effect: one engine per instance, made by the engine factory, with
// audio, MIDI, parameters, programs and state forwarded to it and parameter
// changes from the editor reported to the host through the format hooks.
#pragma once

#include <string>

#include "platform/VstEffectBase.h"
#include "qwxAudioPlugin/qwxFormatWrapper.h"

class wxVstEditor;

// Vendor-specific commands of an adapter that wraps this plug-in.
enum {
    QWX_VST_VENDOR_INDEX = 0x19742009,
    QWX_VST_VENDOR_OFFSET_X = 0,
    QWX_VST_VENDOR_OFFSET_Y = 1,
    QWX_VST_VENDOR_REFRESH = 2,
    QWX_VST_VENDOR_LOG = 3,
    QWX_VST_VENDOR_GUI_OVERRIDES = 4,
    QWX_VST_VENDOR_RTAS = 5
};
// Longest text taken from a vendor command's pointer.
enum { QWX_VST_VENDOR_TEXT_MAX = 1024 };
// setProgram right after setChunk is dropped within this window.
enum { QWX_VST_PRESET_TIMER_MS = 1000 };

class qwxVSTWrapper : public AudioEffectX, public qwxFormatWrapper {
public:
    explicit qwxVSTWrapper(audioMasterCallback host);
    ~qwxVSTWrapper() override;

    void open() override;
    void close() override;
    void suspend() override;
    void resume() override;
    void setSampleRate(float rate) override;
    void setBlockSize(VstInt32 size) override;
    void processReplacing(float** inputs, float** outputs, VstInt32 frames) override;
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    VstInt32 getProgram() override;
    void setProgram(VstInt32 program) override;
    void setProgramName(char* text) override;
    void getProgramName(char* text) override;
    void getParameterName(VstInt32 index, char* text) override;
    VstInt32 getChunk(void** data, bool isPreset) override;
    VstInt32 setChunk(void* data, VstInt32 size, bool isPreset) override;
    VstInt32 getBlockSize() override;
    // The engine-side forms of these two names stay callable beside the host-side ones.
    using qwxFormatWrapper::getProgramNameIndexed;
    using qwxFormatWrapper::getProductString;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
    VstInt32 processEvents(VstEvents* events) override;
    bool getEffectName(char* text) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt) override;
    VstInt32 canDo(char* text) override;

    // Format hooks.
    void OnSendAutomationToHost(int hostIndex, float value, float minimum, float maximum) override;
    void OnSendAutomationToHost(int hostIndex, int value, int minimum, int maximum) override;
    void OnSendAutomationToHost(int hostIndex, bool value) override;
    const char* OnGetFormatType() override;
    void OnSendAutomationToHostBegin(int hostIndex) override;
    void OnSendAutomationToHostEnd(int hostIndex) override;

    // "product vendor" of the host, asked once.
    std::string getHostAndVendor();
    std::string getGUIoverrides() const { return guiOverrides; }
    wxVstEditor* getVstEditor() { return editor; }
    bool isHostAutomationOff() const { return hostAutomationOff; }

    wxVstEditor* editor = nullptr;
    char* chunkBuffer = nullptr;
    std::string hostProduct;
    std::string hostVendor;
    std::string guiOverrides;
    int guiOffsetX = 0;
    int guiOffsetY = 0;

private:
    void sendNormalised(int hostIndex, float normalised);

    // Set by the adapter's notice that it wraps us; only this instance stops
    // taking and giving host automation.
    bool hostAutomationOff = false;
};

// Unique id of the effect, the bytes '0' '7' 's' '1'.
VstInt32 getVSTId();
// True when the host answers the version query.
bool validateVSThost(audioMasterCallback host);
