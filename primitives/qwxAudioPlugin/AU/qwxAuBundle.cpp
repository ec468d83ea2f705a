// How the Audio Unit bundle names itself.
#include "qwxAudioPlugin/VST/qwxDllApp.h"

const char* getBundlePackageName() {
    return "Vorlance_AU.component";
}

const char* getBundleIdentifier() {
    return "com.ostrel-electronics.vorlance.au";
}
