/*
 * Holds the installed panel hooks in one atomic pointer, so threads can swap and read it.
 */
#include "qwxAudioPlugin/qwxModulePanelHooks.h"

#include <atomic>

namespace {
std::atomic<qwxModulePanelHooks*> g_panelHooks{nullptr};
}

void qwxSetModulePanelHooks(qwxModulePanelHooks* hooks) { g_panelHooks.store(hooks); }

qwxModulePanelHooks* qwxGetModulePanelHooks() { return g_panelHooks.load(); }
