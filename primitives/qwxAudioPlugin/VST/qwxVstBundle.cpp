// How the VST bundle names itself.
#include "qwxAudioPlugin/VST/qwxDllApp.h"

const char* getBundlePackageName() {
    return "Vorlance.vst";
}

const char* getBundleIdentifier() {
    return "com.ostrel-electronics.vorlance.vst";
}
