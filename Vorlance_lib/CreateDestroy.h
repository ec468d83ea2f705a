// The one factory every deliverable gets its engine from, and its counterpart,
// declared where the plug-in shells that call it can see it. This product's
// definitions set the message-box title and the folders, read "qualitymode" and
// build the real-time or the mix-down engine; destroying deletes the engines in
// slot 0 of both kinds.
#pragma once

#include "qwxAudioPlugin/VST/qwxPluginFactory.h"
