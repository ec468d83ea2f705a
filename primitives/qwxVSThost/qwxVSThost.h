// The host of one external VST 2 plug-in: loading a plug-in file, the host
// callback, block processing with MIDI delivery, parameters and state, and the
// out-of-process probe the plug-in list scan uses.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/string.h>
#include <wx/thread.h>

class wxWindow;

#include "platform/VstPluginInterface.h"
#include "qwxStorage/qwxRecordFields.h"

class qwxVSTEditorProxy;

// One MIDI message as it waits for the next block.
struct midi_content {
    uint8_t status;
    uint8_t data1;
    uint8_t data2;
};

// The plug-in's answers to a probe: what the scan keeps of a plug-in file.
enum {
    QWX_VST_ID_CRASHED = -1,   // the probe died, hung or answered garbage
    QWX_VST_ID_NO_ENTRY = -2   // not loadable, or no entry point
};

// Limits of the out-of-process probe.
enum {
    QWX_VST_SCAN_TIMEOUT_MS = 10000,  // per plug-in file
    QWX_VST_SCAN_OUTPUT_MAX = 4096,   // bytes read from one helper
    QWX_VST_SCAN_PARALLEL = 4,        // helpers at once
    QWX_VST_MIDI_QUEUE = 1024,        // messages waiting for one block
    QWX_VST_TEXT_MAX = 255            // bytes kept of a name or path
};
// Largest program chunk taken from a plug-in.
constexpr int32_t QWX_VST_CHUNK_MAX = 16 * 1024 * 1024;

// Exit codes of the scan helper.
enum { QWX_VSTSCAN_FOUND = 0, QWX_VSTSCAN_USAGE = 1, QWX_VSTSCAN_NO_ENTRY = 2, QWX_VSTSCAN_NO_EFFECT = 3 };

// The one host callback every hosted plug-in receives.
VstIntPtr HostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

// A name or path as the list keeps it: CR, LF and other control bytes dropped,
// cut to 255 bytes without splitting a UTF-8 sequence.
wxString qwxVSTCleanText(const char* text);
wxString qwxVSTCleanText(const wxString& text);
// A plug-in file is one shared object: its fallback name is the file name without
// folder and extension.
wxString qwxVSTFileStem(const wxString& path);
// True when the text holds a control byte (such a found path is not kept).
bool qwxVSTHasControlByte(const wxString& text);
// Reads the helper's answer "id=%u\nname=%s\n"; false for anything else.
bool qwxVSTParseScanOutput(const char* data, size_t size, uint32_t& id, wxString& name);

// One probe, as the scan helper runs it in its own process: exit code and answers.
int qwxVSTProbeInProcess(const wxString& path, uint32_t& id, wxString& name);

class qwxVSThost {
public:
    typedef void* BundleRef;

    qwxVSThost();
    virtual ~qwxVSThost();
    qwxVSThost(const qwxVSThost&) = delete;
    qwxVSThost& operator=(const qwxVSThost&) = delete;

    bool loadPlugin(const wxString& path);
    void unloadPlugin();
    bool isPluginLoaded() const { return effect != nullptr; }
    int32_t getVSTIdOfLoadedPlugin() const { return effect ? effect->uniqueID : 0; }

    // quick: only the file name, nothing loaded. Otherwise the file is probed in
    // the scan helper, never in this process.
    static bool queryFile(const wxString& path, uint32_t& id, wxString& name, bool quick);
    // Probes every file, up to four helpers at once; results in the files' order.
    struct QueryResult {
        uint32_t id = 0;
        wxString name;
        bool ok = false;
    };
    static std::vector<QueryResult> queryFiles(const std::vector<wxString>& paths);
    // The scan helper beside the binary holding this code; tests may point it elsewhere
    // (an empty text restores the default).
    static wxString scannerPath();
    static void setScannerPath(const wxString& path);

    static BundleRef openModule(const wxString& path);
    static VstPluginMainProc getMainEntry(BundleRef bundle);
    static void closeModule(BundleRef bundle);

    // Processing and MIDI.
    int32_t processReplacing(float** channels, int32_t frames, int32_t channelCount, float rate);
    void suspend();
    void resume();
    void processMidiMessage(uint8_t status, uint8_t data1, uint8_t data2);
    void processMidiEventQueue();
    // Messages dropped because the queue was full, since loading.
    long midiDropped() const;

    // Parameters, programs and state. Returned arrays belong to the caller (delete[]).
    bool setParams(const float32le* values, int32_t count);
    float32le* getParams(int32_t& count);
    bool setChunk(void* data, int32_t size);
    unsigned char* getChunk(int32_t& size);
    bool loadPreset(int32_t program);
    wxString getProgramNameIndexed(int32_t index);

    // The plug-in's window (its own editor or a slider panel), on the GUI thread.
    // openGUI: a new window when a plug-in is loaded and none is open. closeGUI:
    // the window's editor closed at once, the window deleted at idle time.
    bool openGUI(wxWindow* parent);
    bool closeGUI();
    bool toggleGUI(wxWindow* parent);
    // Every loaded plug-in can be shown, with its own editor or with sliders.
    bool hasGUI() const { return effect != nullptr; }

    // Loads the plug-in with that unique id from the plug-in list; the name is for
    // messages. Without a parent (or off the GUI thread) no dialog is shown.
    bool loadPlugin(int32_t id, const wxString& name, wxWindow* parent);
    // The manager dialog, modal; answers the chosen file (empty: none) and loads it
    // when asked to.
    wxString managePlugins(wxWindow* parent, bool load);

    // The callback's view of the host.
    VstTimeInfo* fillTimeInfo();

    AEffect* getEffect() const { return effect; }
    const wxString& getPluginName() const { return pluginName; }
    bool getAcceptsMidi() const { return acceptsMidi; }

    BundleRef bundle = nullptr;
    VstPluginMainProc mainEntry = nullptr;
    AEffect* effect = nullptr;

private:
    void askName(const wxString& path);
    void resetRunState();
    void reconfigure(int32_t frames, int32_t channels, float rate);
    static bool queryFileTry(const wxString& path, uint32_t& id, wxString& name, bool quick);

public:
    wxCriticalSection midiLock;
    bool acceptsMidi = false;

private:
    // The queue: a fixed ring, so queueing allocates nothing.
    midi_content midiQueue[QWX_VST_MIDI_QUEUE];
    int midiHead = 0;
    int midiCount = 0;
    long midiDroppedCount = 0;
    // Delivery copies the queue here and talks to the plug-in without the lock.
    midi_content midiDeliver[QWX_VST_MIDI_QUEUE];

public:
    bool expandMono = false;
    // Second input of a mono block for a plug-in with more than one input.
    float* monoBuffer = nullptr;
    double samplePosition = 0.0;
    int32_t blockSize = 0;
    int32_t channelCount = 0;
    float sampleRate = 0.0f;
    wxString pluginName;
    qwxVSTEditorProxy* editorProxy = nullptr;
    bool mainsOn = false;
    VstTimeInfo timeInfo;
    bool* autoScanSetting = nullptr;

private:
    // Scratch the plug-in reads from and writes its surplus outputs to, sized for
    // max(numInputs, numOutputs) channels at each reconfiguration.
    std::vector<float> inScratch;
    std::vector<float> outScratch;
    std::vector<float*> inPtrs;
    std::vector<float*> outPtrs;
    int32_t numIn = 0;
    int32_t numOut = 0;
    bool noProcessLogged = false;
};
