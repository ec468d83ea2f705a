// The module interface held by module panels, the editor and the tweak and
// analysis dialogs. Operations only, in declaration order; owners delete
// modules through qwxcModuleCore, whose destructor is virtual.
#pragma once

#include <wx/string.h>

#include "qwxAudioPlugin/qwxEngineTypes.h"

// Every operation is pure virtual, so a concrete module has to implement all of them before it can
// be created, and adding one here affects each implementer.
class Vw_miscCoreAccess {
public:
    virtual const char* getName() = 0;
    virtual int getCategory() = 0;
    virtual int isSplitterModule() = 0;
    virtual bool isEnabled() = 0;
    virtual void enable(bool on) = 0;
    // The argument's type picks the overload. A double such as 0.5 is ambiguous between float, int
    // and bool and does not compile; write 0.5f.
    virtual int paramToCore(int id, float value) = 0;
    virtual int paramToCore(int id, int value) = 0;
    virtual int paramToCore(int id, bool value) = 0;
    // Pass a real wxString: a bare string literal converts to bool in preference to wxString and
    // would silently select the bool overload.
    virtual int paramToCore(int id, const wxString& text) = 0;
    virtual int paramToCore(int id, const float* values, int count) = 0;
    // The results come back through non-const references, so the variable must have exactly the
    // overload's type; a double or a long does not bind.
    virtual int paramFromCore(int id, float& value) = 0;
    virtual int paramFromCore(int id, int& value) = 0;
    virtual int paramFromCore(int id, bool& value) = 0;
    virtual int paramFromCore(int id, wxString& text) = 0;
    virtual int paramFromCore(int id, float* values, int count) = 0;
    virtual int getPresetSize(int version) = 0;
    // The pointer carries no length; getPresetSize, which takes the same version argument, is the
    // call that reports a size.
    virtual char* getPreset(int version) = 0;
    virtual int resetPreset() = 0;
    virtual int setPreset(char* data, int size, int version) = 0;
    virtual void prepare() = 0;
    virtual void unprepare() = 0;
    virtual bool isPrepared() = 0;
    virtual void unSetPanel() = 0;
    virtual int getCurrentProcessingChannels() = 0;
    virtual void setCurrentProcessingChannels(int channels) = 0;
    virtual int setupTweakableList(tweakModuleDialog* dialog) = 0;
    // The overload is fixed at compile time by the pointer's declared type, so callers need the
    // concrete page class.
    virtual void setupTweakableItem(TweakModuleGenfilter* page, int index) = 0;
    virtual void setupTweakableItem(TweakModuleCabinetBox* page, int index) = 0;
    virtual void setupTweakableItem(TweakModuleSpeakers* page, int index) = 0;
    virtual void setupTweakableItem(TweakModuleMiking* page, int index) = 0;
    virtual void setupTweakableItem(TweakModuleTubeV2* page, int index) = 0;
    virtual void setupTweakableItem(TweakModuleTonestack* page, int index) = 0;
    virtual float getPowerSupplyLevel() = 0;
    virtual float getSampleRate() = 0;
    virtual void doSkipProcessing() = 0;
    virtual void dontSkipProcessing() = 0;
    virtual void enterGUISection() = 0;
    virtual void leaveGUISection() = 0;
    // Both counts are ints, so swapping count and channelCount compiles without complaint.
    virtual void processSamples32bit(float** channels, int count, int channelCount) = 0;
    virtual void processSamples64bit(double** channels, int count, int channelCount) = 0;
    virtual wxString prefersDefaultCabinet() = 0;
    virtual bool doesAcceptDefaultCabinets() = 0;
    virtual void loadDefaultCabinet(const wxString& name) = 0;
    virtual void refreshGUI() = 0;

protected:
    // Protected and not virtual: deleting through this interface is a compile error instead of
    // undefined behaviour.
    ~Vw_miscCoreAccess() {}
};
