// The engine factory the plug-in shells call; the product that links a shell
// into its deliverable defines it (Vorlance_lib/CreateDestroy.cpp).
#pragma once

class qwxFormatWrapper;

// Builds the engine into slot 0 of the wrapper and selects it.
void createOurNativePlug(qwxFormatWrapper* wrapper);
// Deletes the engines of the wrapper and leaves no current engine.
void destroyOurNativePlug(qwxFormatWrapper* wrapper);
