/*
 * Connects a host's component calls to a view object and carries the view's parameter events back
 * to the host. ComponentEntryDispatch reads the arguments by position, so their order is fixed by
 * the selector. Creating the view stores the unit, window and pane before the UI is built. Closing
 * deletes the view, so its pointer must not be used afterwards.
 */
#include "platform/AUCarbonViewBase.h"

AUCarbonViewBase::AUCarbonViewBase(ComponentInstance instance, float notificationInterval)
    : mComponentInstance(instance), mNotificationInterval(notificationInterval) {}

OSStatus AUCarbonViewBase::CreateCarbonView(AudioUnit editUnit, unsigned long window, AUCarbonPane* pane, float x,
                                            float y) {
    mEditAudioUnit = editUnit;
    mCarbonWindow = window;
    mCarbonPane = pane;
    // CreateUI is virtual and runs last, so an override already finds the unit, window and pane in
    // place.
    return CreateUI(x, y);
}

void AUCarbonViewBase::SetEventListener(AudioUnitCarbonViewEventListener listener, void* userData) {
    mEventListener = listener;
    mEventListenerUserData = userData;
}

void AUCarbonViewBase::TellListener(const CAAUParameter& parameter, AudioUnitCarbonViewEventID event,
                                    const void* eventData) {
    if (mEventListener) mEventListener(mEventListenerUserData, mComponentInstance, &parameter, event, eventData);
}

OSStatus AUCarbonViewBase::ComponentEntryDispatch(ComponentParameters* params, AUCarbonViewBase* view) {
    if (!params || !view) return badComponentInstance;
    const intptr_t* p = params->params;
    switch (params->what) {
        case kComponentCloseSelect:
            // Called while the object is still whole, so a subclass's override runs; from the base
            // destructor it would no longer be reached.
            view->PreDestructor();
            delete view;
            return noErr;
        case kComponentVersionSelect: return 0x00010000;
        case kAudioUnitCarbonViewCreateSelect: {
            // unit, window, pane, x, y: the offsets come as whole pixels.
            return view->CreateCarbonView(reinterpret_cast<AudioUnit>(p[0]), static_cast<unsigned long>(p[1]),
                                          reinterpret_cast<AUCarbonPane*>(p[2]), float(p[3]), float(p[4]));
        }
        case kAudioUnitCarbonViewSetEventListenerSelect:
            view->SetEventListener(reinterpret_cast<AudioUnitCarbonViewEventListener>(p[0]),
                                   reinterpret_cast<void*>(p[1]));
            return noErr;
        default: return badComponentSelector;
    }
}
