// Stands in for the Core Audio SDK's view base (AUCarbonViewBase), its parameter description and the view selectors.
// Here: our own minimal base: the edited unit, the host's window (an X11 id), a pane record and the host's event listener.
#pragma once

#include "platform/AudioUnitTypes.h"

// The view component's type, 'auvw'.
enum : OSType { kAudioUnitCarbonViewComponentType = 0x61757677 };

enum : SInt16 { kAudioUnitCarbonViewCreateSelect = 0x0101, kAudioUnitCarbonViewSetEventListenerSelect = 0x0102 };

typedef UInt32 AudioUnitCarbonViewEventID;
enum : AudioUnitCarbonViewEventID {
    kAudioUnitCarbonViewEvent_MouseDownInControl = 0,
    kAudioUnitCarbonViewEvent_MouseUpInControl = 1
};

typedef void (*AudioUnitCarbonViewEventListener)(void* userData, ComponentInstance view,
                                                 const AudioUnitParameter* parameter, AudioUnitCarbonViewEventID event,
                                                 const void* eventData);

// The pane the view draws in, sized by the view.
struct AUCarbonPane {
    int width = 0;
    int height = 0;
};
inline void SizeControl(AUCarbonPane* pane, int width, int height) {
    if (pane) {
        pane->width = width;
        pane->height = height;
    }
}

// Names one parameter of a unit.
class CAAUParameter : public AudioUnitParameter {
public:
    CAAUParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element) {
        mAudioUnit = unit;
        mParameterID = id;
        mScope = scope;
        mElement = element;
    }
};

class AUCarbonViewBase {
public:
    AUCarbonViewBase(ComponentInstance instance, float notificationInterval);
    virtual ~AUCarbonViewBase() {}
    AUCarbonViewBase(const AUCarbonViewBase&) = delete;
    AUCarbonViewBase& operator=(const AUCarbonViewBase&) = delete;

    virtual void PostConstructor() {}
    virtual void PreDestructor() {}
    virtual OSStatus CreateUI(float /*xOffset*/, float /*yOffset*/) { return noErr; }
    // Takes the unit, the host's window and its pane, then builds the view.
    virtual OSStatus CreateCarbonView(AudioUnit editUnit, unsigned long window, AUCarbonPane* pane, float x, float y);

    AudioUnit GetEditAudioUnit() const { return mEditAudioUnit; }
    ComponentInstance GetComponentInstance() const { return mComponentInstance; }
    float GetNotificationInterval() const { return mNotificationInterval; }
    void SetEventListener(AudioUnitCarbonViewEventListener listener, void* userData);
    // Hands a view event on a parameter to the host's listener, if it set one.
    void TellListener(const CAAUParameter& parameter, AudioUnitCarbonViewEventID event, const void* eventData);

    // Close to PreDestructor and deletion, the view selectors to the calls above.
    static OSStatus ComponentEntryDispatch(ComponentParameters* params, AUCarbonViewBase* view);

protected:
    ComponentInstance mComponentInstance;
    AudioUnit mEditAudioUnit = nullptr;
    unsigned long mCarbonWindow = 0;
    AUCarbonPane* mCarbonPane = nullptr;

private:
    float mNotificationInterval;
    AudioUnitCarbonViewEventListener mEventListener = nullptr;
    void* mEventListenerUserData = nullptr;
};
