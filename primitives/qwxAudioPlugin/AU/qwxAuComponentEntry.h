// The component entry of the effect and of the view: the open selector builds
// the component on the host's instance, every other selector goes to the base
// class's dispatch. Exceptions end here: the host gets a status.
#pragma once

#include <new>

#include "platform/AudioUnitTypes.h"

template <class Component>
OSStatus qwxAuComponentEntry(ComponentParameters* params, void* storage) {
    try {
        if (params && params->what == kComponentOpenSelect) {
            ComponentInstance instance = reinterpret_cast<ComponentInstance>(params->params[0]);
            Component* component = new Component(instance);
            component->PostConstructor();
            SetComponentInstanceStorage(instance, component);
            return noErr;
        }
        return Component::ComponentEntryDispatch(params, static_cast<Component*>(storage));
    } catch (const std::bad_alloc&) {
        return memFullErr;
    } catch (OSStatus status) {
        return status;
    } catch (SInt16 status) {
        return status;
    } catch (...) {
        return -1;
    }
}
