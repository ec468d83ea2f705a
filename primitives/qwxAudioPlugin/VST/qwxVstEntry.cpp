// The bundle's entry: the one exported function and its alias "main", which
// some Linux hosts look for.
#include "platform/VstPluginInterface.h"
#include "qwxAudioPlugin/VST/qwxVSTWrapper.h"

#define QWX_VST_EXPORT extern "C" __attribute__((visibility("default")))

QWX_VST_EXPORT AEffect* VSTPluginMain(audioMasterCallback host) {
    if (!validateVSThost(host)) return nullptr;
    qwxVSTWrapper* effect = new qwxVSTWrapper(host);
    return effect->getAeffect();
}

// A C function may not be called main in C++; the symbol gets the name.
QWX_VST_EXPORT AEffect* qwxVstMainAlias(audioMasterCallback host) __asm__("main");
AEffect* qwxVstMainAlias(audioMasterCallback host) {
    return VSTPluginMain(host);
}
