// Fuzz target: arbitrary bytes as the plug-in list file, read, saved and read
// again; what was read must come back unchanged from its own save.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <wx/init.h>
#include <wx/log.h>

#include "qwxFolders/qwxFolders.h"
#include "qwxVSThost/vstpluginsgui.h"
#include "tests/support/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Both statics are set up on the first input and kept for later ones. The initialiser comes
    // first, so the toolkit is up before the lambda turns its log off.
    static wxInitializer init;
    static const std::string dir = [] {
        wxLog::EnableLogging(false);
        return vlxtest::fuzzScratchFolder("vstlist");
    }();
    g_sharedDirectory = wxString::FromUTF8(dir.c_str());
    if (!vlxtest::writeFuzzInput(dir + "/vst_plugins.ini", data, size)) return 0;

    VSTpluginsguiBase list;
    list.loadPluginListFromDisk();
    VST_METAINFO info;
    // The look-ups run on an empty list as well. Their answers are ignored, because they just have
    // to return for index 0 and for an id of -1.
    list.getMetaInfoFromListIndex(0, info);
    list.getMetaInfoFromID(-1, info);
    list.getPluginPathFromID(0);
    list.savePluginListToDisk();

    VSTpluginsguiBase back;
    back.loadPluginListFromDisk();
    // The sizes are compared before the loop, which indexes both lists with one counter and would
    // run past a shorter second list.
    if (back.plugins.size() != list.plugins.size() || back.storedChecksum != list.storedChecksum) std::abort();
    for (size_t i = 0; i < list.plugins.size(); ++i) {
        const VST_METAINFO& a = list.plugins[i];
        const VST_METAINFO& b = back.plugins[i];
        if (a.name != b.name || a.path != b.path || a.id != b.id || a.enabled != b.enabled) std::abort();
    }
    return 0;
}
