// The effect's entry inside the companion library, called by the loader that
// hosts see (qwxVstLoader.cpp). Hosts never find it themselves: it is not
// exported under a VST entry name.
#include "platform/VstPluginInterface.h"
#include "qwxAudioPlugin/VST/qwxVSTWrapper.h"
#include "qwxAudioPlugin/VST/qwxVstCompanion.h"

extern "C" __attribute__((visibility("default"))) AEffect* QWX_VST_COMPANION_ENTRY(audioMasterCallback host) {
    if (!validateVSThost(host)) return nullptr;
    qwxVSTWrapper* effect = new qwxVSTWrapper(host);
    return effect->getAeffect();
}
