// The one factory every deliverable gets its engine from, and its counterpart.
#pragma once

class qwxFormatWrapper;

// Sets the message-box title and the folders, reads "qualitymode" and builds the
// real-time or the mix-down engine into slot 0 of the wrapper, then selects it.
void createOurNativePlug(qwxFormatWrapper* wrapper);
// Deletes the engines in slot 0 of both kinds and leaves no current engine.
void destroyOurNativePlug(qwxFormatWrapper* wrapper);
