// Vorlance.so as hosts load it: the two VST entry names and nothing else. The
// effect, the engine and the toolkit (wxWidgets on GTK 3) live in the companion
// library beside this file, loaded at the first instantiation, so that loading
// or scanning the plug-in brings no toolkit into the host. Only libc here.
#include <dlfcn.h>
#include <limits.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/VstPluginInterface.h"
#include "qwxAudioPlugin/VST/qwxVstCompanion.h"
#include "qwxStorage/qwxWholeElf.h"

#define QWX_VST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

typedef AEffect* (*CompanionEntry)(audioMasterCallback);

// The companion beside the name the host opened and beside the file that name
// links to, both absolute: fixed when the host loads the bundle, since a host
// that loaded it by a relative name may change folder before the first effect.
char s_besideName[PATH_MAX];
char s_besideTarget[PATH_MAX];

// The companion in folder; false when the name does not fit.
bool companionIn(const char* folder, char* out, size_t size) {
    const size_t dir = strlen(folder);
    const bool slash = dir > 0 && folder[dir - 1] == '/';
    const size_t name = sizeof QWX_VST_COMPANION_FILE;
    if (dir + 1 + name > size) return false;
    memcpy(out, folder, dir);
    if (!slash) out[dir] = '/';
    memcpy(out + dir + (slash ? 0 : 1), QWX_VST_COMPANION_FILE, name);
    return true;
}

// The real folder holding the file at path; false when it cannot be resolved.
bool realFolderOf(const char* path, char* out) {
    char folder[PATH_MAX];
    const char* slash = strrchr(path, '/');
    if (!slash) {
        strcpy(folder, ".");
    } else {
        const size_t dir = slash == path ? 1 : size_t(slash - path);
        if (dir >= sizeof folder) return false;
        memcpy(folder, path, dir);
        folder[dir] = 0;
    }
    return realpath(folder, out) != nullptr;
}

__attribute__((constructor)) void placeCompanion() {
    Dl_info self;
    if (!dladdr(reinterpret_cast<void*>(&placeCompanion), &self) || !self.dli_fname) return;
    char real[PATH_MAX], folder[PATH_MAX];
    if (realFolderOf(self.dli_fname, folder)) companionIn(folder, s_besideName, sizeof s_besideName);
    if (realpath(self.dli_fname, real) && realFolderOf(real, folder))
        companionIn(folder, s_besideTarget, sizeof s_besideTarget);
}

// Only a whole plain library file reaches dlopen; otherwise error says why.
void* openWhole(const char* path, char* error, size_t size) {
    if (const char* problem = qwxWholeElfProblem(path)) {
        snprintf(error, size, "%s: %s", path, problem);
        return nullptr;
    }
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char* why = dlerror();
        snprintf(error, size, "%s", why ? why : path);
    }
    return handle;
}

void* openCompanion() {
    if (!s_besideName[0] && !s_besideTarget[0]) {
        fprintf(stderr, "Vorlance: cannot tell where the plug-in was loaded from\n");
        return nullptr;
    }
    char firstError[PATH_MAX + 256] = "";
    char error[PATH_MAX + 256] = "";
    // Beside the name the host opened, then beside the file a link points at.
    if (s_besideName[0])
        if (void* handle = openWhole(s_besideName, firstError, sizeof firstError)) return handle;
    if (s_besideTarget[0] && strcmp(s_besideTarget, s_besideName)) {
        if (void* handle = openWhole(s_besideTarget, error, sizeof error)) return handle;
        fprintf(stderr, "Vorlance: %s\n", error);
    }
    if (firstError[0]) fprintf(stderr, "Vorlance: %s\n", firstError);
    fprintf(stderr, "Vorlance: install " QWX_VST_COMPANION_FILE " beside Vorlance.so\n");
    return nullptr;
}

pthread_once_t s_once = PTHREAD_ONCE_INIT;
CompanionEntry s_entry = nullptr;

void findEntry() {
    void* handle = openCompanion();
    if (!handle) return;
    s_entry = reinterpret_cast<CompanionEntry>(dlsym(handle, QWX_VST_COMPANION_ENTRY_NAME));
    if (!s_entry) fprintf(stderr, "Vorlance: " QWX_VST_COMPANION_FILE " has no entry\n");
}

// Looked up once; the companion stays loaded for the life of the process.
CompanionEntry companionEntry() {
    pthread_once(&s_once, findEntry);
    return s_entry;
}

}  // namespace

QWX_VST_EXPORT AEffect* VSTPluginMain(audioMasterCallback host) {
    const CompanionEntry entry = companionEntry();
    return entry ? entry(host) : nullptr;
}

// A C function may not be called main in C++; the symbol gets the name.
QWX_VST_EXPORT AEffect* qwxVstMainAlias(audioMasterCallback host) __asm__("main");
AEffect* qwxVstMainAlias(audioMasterCallback host) {
    return VSTPluginMain(host);
}
