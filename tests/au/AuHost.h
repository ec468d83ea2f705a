// A host's side of the Audio Unit calls: opens the effect and its view through
// their entries, sets formats, reads properties and renders blocks.
#pragma once

#include <string>
#include <vector>

#include "platform/AUCarbonViewBase.h"
#include "qwxAudioPlugin/AU/qwxAuWrapper.h"
#include "qwxAudioPlugin/AU/qwxAuWrapperView.h"

namespace autest {

class Unit {
public:
    Unit();
    ~Unit();
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;

    void close();
    AudioUnit unit = nullptr;
    qwxAuWrapper* effect() const;
    Vw_miscNativeAccess* engine() const { return effect()->currentEngine; }

    OSStatus setFormat(AudioUnitScope scope, UInt32 channels, double rate = 44100.0);
    OSStatus initialize(UInt32 inputs, UInt32 outputs, double rate = 44100.0);
    // Property into a buffer of exactly sizeof(T).
    template <typename T>
    OSStatus get(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, T& out) {
        UInt32 size = sizeof(T);
        return AudioUnitGetProperty(unit, id, scope, element, &out, &size);
    }
    OSStatus saveState(AUPropertyValue& state);
    OSStatus restoreState(const AUPropertyValue& state);
    std::vector<unsigned char> chunk() const;
    // A chain of one merge module, so a state has something to carry.
    void addModule(const char* identifier = "utl_splitter_merge");
    int modules() const { return engine()->getCurrentModuleNumber(); }
};

class View {
public:
    explicit View(AudioUnit edited = nullptr, unsigned long window = 0);
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    OSStatus create(AudioUnit edited, unsigned long window = 0);
    void close();
    ComponentInstance instance = nullptr;
    AUCarbonPane pane;
    qwxAuWrapperView* view() const;
};

std::vector<float> ramp(size_t n, float scale, float offset = 0.0f);

}  // namespace autest
