// Stands in for a plug-in: a shared object holding its own folder code.
#include <string>

#include "qwxFolders/qwxFolders.h"

extern "C" __attribute__((visibility("default"))) void vlxProbeSetup() {
    qwxSetupBinaryRoot();
    qwxSetupSharedRoot("Vorlance", "Ostrel Electronics");
    qwxSetupResourceRootShared("");
}

// 0 binary, 1 binary's parent, 2 shared, 3 resource; as UTF-8.
extern "C" __attribute__((visibility("default"))) const char* vlxProbeFolder(int which) {
    static std::string out[4];
    const wxString* folders[4] = {&g_binaryDirectory, &g_binaryDirectorySame, &g_sharedDirectory,
                                  &g_resourceDirectory};
    if (which < 0 || which > 3) return "";
    out[which] = folders[which]->utf8_string();
    return out[which].c_str();
}
