/*
 * Keeps the installed editor hooks in one atomic pointer that any thread may read.
 */
#include "qwxAudioPlugin/qwxEditorHooks.h"

#include <atomic>

namespace {
std::atomic<qwxEditorHooks*> g_editorHooks{nullptr};
}

void qwxSetEditorHooks(qwxEditorHooks* hooks) { g_editorHooks.store(hooks); }

qwxEditorHooks* qwxGetEditorHooks() { return g_editorHooks.load(); }
