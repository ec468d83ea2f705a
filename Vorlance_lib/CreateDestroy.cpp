/*
 * Builds one engine for a wrapper and later deletes it. Creation sets the message title and the
 * folders, reads one preference, and then constructs either the double or the float engine, stores
 * it in slot 0 of the matching array, runs postCtor and selects it. The wrapper's slots are the
 * only record of the engine, so destruction works from them alone.
 */
#include "Vorlance_lib/CreateDestroy.h"

#include <wx/string.h>

#include "Vorlance_lib/VlxNative_regular.h"
#include "qwxAudioPlugin/qwxFormatWrapper.h"
#include "qwxAudioPlugin/qwxOptionsFile.h"
#include "qwxMessage/qwxLog.h"
#include "qwxMessage/qwxMessage.h"

// The installation folders.
wxString qwxSetupBinaryRoot();
wxString qwxSetupSharedRoot(const wxString& product, const wxString& maker);
wxString qwxSetupResourceRootShared(const wxString& subPath);

namespace {

// The factory reads before any engine exists, so it has readers of its own.
qwxTextFile* openOptionsFile() {
    return qwxOptions::openOptionsFile(false);
}

bool getPrefBool(qwxTextFile* file, const wxString& key, bool defaultValue) {
    return qwxOptions::getPrefBool(file, key, defaultValue);
}

void closeOptionsFile(qwxTextFile* file) {
    qwxOptions::closeOptionsFile(file);
}

}  // namespace

void createOurNativePlug(qwxFormatWrapper* wrapper) {
    if (!wrapper) return;
    g_qwxMessageTitle = "Vorlance";
    qwxSetupBinaryRoot();
    qwxSetupSharedRoot("Vorlance", "Ostrel Electronics");
    qwxSetupResourceRootShared("");

    qwxTextFile* file = openOptionsFile();
    const bool quality = getPrefBool(file, "qualitymode", false);
    // The setting is copied into a bool, so the file is closed before any engine is constructed.
    closeOptionsFile(file);

    TKL_SCOPE("createOurNativePlug");
    if (quality) {
        VlxNative_regular<double, 1>* engine = new VlxNative_regular<double, 1>(wrapper);
        wrapper->engines64[0] = engine;
        engine->postCtor(-1, -1);
        wrapper->selectEngine(0, 1);
    } else {
        VlxNative_regular<float, 0>* engine = new VlxNative_regular<float, 0>(wrapper);
        wrapper->engines32[0] = engine;
        engine->postCtor(-1, -1);
        wrapper->selectEngine(0, 0);
    }
}

void destroyOurNativePlug(qwxFormatWrapper* wrapper) {
    if (!wrapper) return;
    // Creation fills just one of the two slots; deleting the other is harmless as long as it is
    // null.
    delete wrapper->engines32[0];
    delete wrapper->engines64[0];
    wrapper->engines32[0] = nullptr;
    wrapper->engines64[0] = nullptr;
    // currentEngine may still point at the engine deleted above, so it is cleared along with the
    // slots.
    wrapper->currentEngine = nullptr;
}
