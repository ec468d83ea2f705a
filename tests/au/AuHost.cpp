/*
 * Plays the host's part for the tests. An effect or a view is opened as a component instance, and
 * the wrapper object behind it is reached through the instance's storage, so tests can drive the
 * public calls and look inside as well. Stream formats must be set while the unit is
 * uninitialised, and both holders close their instance on destruction.
 */
#include "AuHost.h"

#include "qwxAudioPlugin/Vw_miscNativeAccess.h"

namespace autest {

Unit::Unit() {
    unit = OpenComponentInstance(qwxAuWrapperEntry, qwxAuEffectDescription());
}

Unit::~Unit() {
    close();
}

// Clearing the handle makes a second call harmless, so a test may close early and the destructor
// still runs.
void Unit::close() {
    if (unit) CloseComponent(unit);
    unit = nullptr;
}

qwxAuWrapper* Unit::effect() const {
    return static_cast<qwxAuWrapper*>(GetComponentInstanceStorage(unit));
}

OSStatus Unit::setFormat(AudioUnitScope scope, UInt32 channels, double rate) {
    AudioStreamBasicDescription format;
    format.mSampleRate = rate;
    format.mChannelsPerFrame = channels;
    return AudioUnitSetProperty(unit, kAudioUnitProperty_StreamFormat, scope, 0, &format, sizeof format);
}

OSStatus Unit::initialize(UInt32 inputs, UInt32 outputs, double rate) {
    // An initialised unit refuses new formats, so this must come first. Format errors are dropped
    // here; an unsupported pair shows in the final result.
    AudioUnitUninitialize(unit);
    setFormat(kAudioUnitScope_Input, inputs, rate);
    setFormat(kAudioUnitScope_Output, outputs, rate);
    return AudioUnitInitialize(unit);
}

OSStatus Unit::saveState(AUPropertyValue& state) {
    return get(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state);
}

OSStatus Unit::restoreState(const AUPropertyValue& state) {
    return AudioUnitSetProperty(unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, sizeof state);
}

std::vector<unsigned char> Unit::chunk() const {
    char* data = nullptr;
    int size = 0;
    std::vector<unsigned char> bytes;
    if (engine()->getPreset(&data, &size) && data) bytes.assign(data, data + size);
    // The buffer from getPreset belongs to the caller; it is freed after the copy, and also when
    // nothing was copied.
    delete[] data;
    return bytes;
}

void Unit::addModule(const char* identifier) {
    // The lookup takes a writable char pointer, which a string literal cannot give.
    std::string id(identifier);
    engine()->insertModuleLast(engine()->findFirstFromStock(&id[0]));
}

View::View(AudioUnit edited, unsigned long window) {
    instance = OpenComponentInstance(qwxAuWrapperViewEntry, qwxAuViewDescription());
    if (edited) create(edited, window);
}

View::~View() {
    close();
}

OSStatus View::create(AudioUnit edited, unsigned long window) {
    ComponentParameters params;
    params.what = kAudioUnitCarbonViewCreateSelect;
    params.params[0] = reinterpret_cast<intptr_t>(edited);
    params.params[1] = intptr_t(window);
    params.params[2] = reinterpret_cast<intptr_t>(&pane);
    return CallComponent(instance, params);
}

void View::close() {
    if (instance) CloseComponent(instance);
    instance = nullptr;
}

qwxAuWrapperView* View::view() const {
    return static_cast<qwxAuWrapperView*>(GetComponentInstanceStorage(instance));
}

std::vector<float> ramp(size_t n, float scale, float offset) {
    std::vector<float> out(n);
    // Repeats every 97 samples: with scale 0.5 and offset -0.25, sample 0 is -0.25, sample 96
    // about 0.245, and sample 97 is -0.25 again.
    for (size_t i = 0; i < n; ++i) out[i] = offset + scale * float(i % 97) / 97.0f;
    return out;
}

}  // namespace autest
