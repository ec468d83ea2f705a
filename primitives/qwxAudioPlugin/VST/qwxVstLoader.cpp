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

#define QWX_VST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

typedef AEffect* (*CompanionEntry)(audioMasterCallback);

// The companion beside the file at path; false when the name does not fit.
bool besideOf(const char* path, char* out, size_t size) {
    const char* slash = strrchr(path, '/');
    const size_t dir = slash ? size_t(slash - path) + 1 : 0;
    const size_t name = sizeof QWX_VST_COMPANION_FILE;
    if (dir + name > size) return false;
    memcpy(out, path, dir);
    memcpy(out + dir, QWX_VST_COMPANION_FILE, name);
    return true;
}

void* openCompanion() {
    Dl_info self;
    if (!dladdr(reinterpret_cast<void*>(&openCompanion), &self) || !self.dli_fname) {
        fprintf(stderr, "Vorlance: cannot tell where the plug-in was loaded from\n");
        return nullptr;
    }
    char path[PATH_MAX];
    char firstError[PATH_MAX + 256] = "";
    // Beside the name the host opened, then beside the file a link points at.
    if (besideOf(self.dli_fname, path, sizeof path)) {
        if (void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) return handle;
        const char* error = dlerror();
        snprintf(firstError, sizeof firstError, "%s", error ? error : path);
    }
    char real[PATH_MAX];
    if (realpath(self.dli_fname, real) && strcmp(real, self.dli_fname) && besideOf(real, path, sizeof path)) {
        if (void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) return handle;
        const char* error = dlerror();
        fprintf(stderr, "Vorlance: %s\n", error ? error : path);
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
