// The VST effect's editor: answers the host's size query, shows the engine's
// editor in the window the host passes (an X11 window id) through one of the
// two plug-in windows, pumps the toolkit on the host's idle calls and closes
// the window again, never the host's.
#pragma once

#include "platform/VstEffectBase.h"

class Vw_miscNativeAccess;
class qwxMacTLW;
class qwxMacTlwHook;
class qwxVSTWrapper;
class wxWindow;

// The window style an opening uses, from the host, the options and the override text.
struct qwxVstWindowChoice {
    bool override = false;
    bool standard = true;
    bool stayOnTop = true;
    bool emulateMovement = false;
    float offsetX = 0, offsetY = 0;
};

class wxVstEditor : public AEffEditor {
public:
    wxVstEditor(qwxVSTWrapper* wrapper, Vw_miscNativeAccess* engine);
    ~wxVstEditor() override;

    AudioEffectX* getEffect() override;
    bool getRect(ERect** out) override;
    bool open(void* window) override;
    void close() override;
    void idle() override;

    void setParameter(long index, float value);
    void draw(ERect* area);
    void parameterChanged(long index);
    void processEvents() {}

    // The style decision of open, from its inputs; exposed for the tests.
    static qwxVstWindowChoice chooseWindow(const char* hostProduct, int hostVstVersion, int offsetX, int offsetY,
                                           Vw_miscNativeAccess* engine, const char* overrides);

private:
    // Starts the toolkit for this editor unless the host runs another GTK.
    bool startToolkit();

    Vw_miscNativeAccess* engine;
    AudioEffectX* effectX;
    qwxVSTWrapper* wrapper;
    ERect rect;
    qwxMacTLW* overlay = nullptr;
    qwxMacTlwHook* hook = nullptr;
    wxWindow* placeholder = nullptr;
    // The toolkit starts with the first size query or opening, never before.
    bool toolkitAcquired = false;
};
