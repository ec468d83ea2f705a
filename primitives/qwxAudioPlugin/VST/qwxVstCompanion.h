// What the loader and the companion library agree on: the companion's file
// name beside the loader and its one entry, which answers like VSTPluginMain.
#pragma once

#define QWX_VST_COMPANION_FILE "Vorlance.so.core"
#define QWX_VST_COMPANION_ENTRY qwxVstCompanionMain
#define QWX_VST_COMPANION_ENTRY_NAME "qwxVstCompanionMain"
