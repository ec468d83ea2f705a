// The engine lock for a scope (re-entrant): for module code that prepares work
// outside the lock and publishes it inside.
#pragma once

#include <wx/thread.h>

#include "qwxAudioPlugin/Vw_miscNativeAccess.h"

class VlxEngineLock {
public:
    explicit VlxEngineLock(Vw_miscNativeAccess* owner) : lock(owner ? owner->getCriticalSectionGUI() : nullptr) {
        if (lock) lock->Enter();
    }
    ~VlxEngineLock() {
        if (lock) lock->Leave();
    }
    VlxEngineLock(const VlxEngineLock&) = delete;
    VlxEngineLock& operator=(const VlxEngineLock&) = delete;

private:
    wxCriticalSection* lock;
};
