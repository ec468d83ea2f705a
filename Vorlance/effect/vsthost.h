// vsthost: one external VST 2 plug-in as a link of the chain, with level trims
// around it; its identity and state live in the module's record, so a program
// brings back the plug-in and its settings. The mix-down instance runs the
// plug-in at the host's rate.
#pragma once

#include <memory>

#include "Vorlance/VlxModule.h"
#include "qwxVSThost/qwxVSThost.h"

enum {
    VLX_VSTHOST_STATE_MAX = 10240,
    VLX_VSTHOST_NAME_MAX = 64,
    VLX_VSTHOST_PROGRAMS_LISTED = 128,
    VLX_VSTHOST_OLD_RECORD = 10722,
    // Inflating a stored chunk stops here; more is taken as a hostile record.
    VLX_VSTHOST_INFLATE_MAX = 16 * 1024 * 1024
};

// Parameter ids the module and its panel speak.
enum {
    VLX_PARAM_VST_PROGRAM = 139,     // integer: the plug-in's program
    VLX_PARAM_VST_LOAD = 147,        // boolean: the plug-in manager, then load
    VLX_PARAM_VST_LOADED = 251,      // read: a plug-in is loaded
    VLX_PARAM_VST_NAME = 252,        // read, text: the plug-in's name
    VLX_PARAM_VST_NAME_INDEX = 253,  // integer: program whose name 254 answers next
    VLX_PARAM_VST_PROGRAM_NAME = 254,
    VLX_PARAM_VST_EDITOR = 255       // boolean: shows or hides the plug-in's window
};

struct PRESET_VSTHOST {
    int32le storedPluginId;  // 0: no plug-in
    char storedPluginName[VLX_VSTHOST_NAME_MAX];
    int32le dataSize;    // bytes used in stateData
    int32le paramCount;  // parameter values in stateData; 0 for a chunk
    unsigned char stateData[VLX_VSTHOST_STATE_MAX];
    float32le inputDb;
    float32le outputDb;
    int32le compressed;  // 1: stateData is a zlib stream of the chunk
    int32le reserved[31];
    PRESET_VSTHOST() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};
static_assert(sizeof(PRESET_VSTHOST) == 10452, "PRESET_VSTHOST is 10452 bytes");
static_assert(offsetof(PRESET_VSTHOST, storedPluginName) == 4 && offsetof(PRESET_VSTHOST, dataSize) == 68 &&
                  offsetof(PRESET_VSTHOST, paramCount) == 72 && offsetof(PRESET_VSTHOST, stateData) == 76 &&
                  offsetof(PRESET_VSTHOST, inputDb) == 10316 && offsetof(PRESET_VSTHOST, outputDb) == 10320 &&
                  offsetof(PRESET_VSTHOST, compressed) == 10324 && offsetof(PRESET_VSTHOST, reserved) == 10328,
              "PRESET_VSTHOST field offsets");

// Every write answers 0; 251 is read like a meter (filled, answered 0) and
// answered by the module itself.
inline constexpr VLX_PARAM vsthost_params[] = {
    vlxWithFlags(vlxFloatParam(VLX_PARAM_INPUT_LEVEL, offsetof(PRESET_VSTHOST, inputDb)), VLX_PARAM_ANSWERS_ZERO),
    vlxWithFlags(vlxFloatParam(VLX_PARAM_OUTPUT_LEVEL, offsetof(PRESET_VSTHOST, outputDb)), VLX_PARAM_ANSWERS_ZERO),
    vlxWithFlags(vlxBoolParam(VLX_PARAM_VST_LOADED, 0), VLX_PARAM_PANEL_ONLY | VLX_PARAM_METER),
};

inline constexpr VLX_MODULE_IDENTITY vsthost_identity =
    vlxIdentity("vsthost", VLX_CATEGORY_EFFECTS, 2, vsthost_params);

// The plug-in chunk as the record stores it: deflated when that is smaller.
// Answers false when deflating fails or gains nothing (out is then untouched).
bool vlxDeflateChunk(const unsigned char* chunk, size_t size, std::vector<unsigned char>& out);
// Inflates a zlib or gzip stream whole; false (out emptied) when the stream is
// broken, ends early or would exceed the limit.
bool vlxInflateChunk(const unsigned char* data, size_t size, size_t limit, std::vector<unsigned char>& out);

template <typename T, int k>
class vsthost : public VlxModule<vsthost<T, k>, PRESET_VSTHOST, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = vsthost_identity;
    using Base = VlxModule<vsthost<T, k>, PRESET_VSTHOST, T, k>;
    using Base::OnParamFromCore;
    using Base::OnParamToCore;

    explicit vsthost(qwxcGenericNative<T, k>* owner);
    ~vsthost() override;

    void writeDefaults();
    void applyParam(int id, float value);
    void OnPrepare() override;
    void OnUnprepare() override {}
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    void OnProcessMidiMessage(unsigned char status, unsigned char data1, unsigned char data2) override;
    int OnSetPreset(char* data, int size) override;
    bool OnAcceptsPresetWithSize(int size) override;
    char* OnGetPreset() override;
    int OnParamToCore(int id, float f, int i, bool b) override;
    int OnParamToCore(int, const wxString&) override { return 0; }
    int OnParamFromCore(int id, float& f, int& i, bool& b) override;
    int OnParamFromCore(int id, wxString& text) override;
    virtual void OnBeforeGetPreset() {}

    // The record's name as a text: at most 63 bytes.
    wxString storedName() const;

    qwxSafeStorage<float> conversionBuffers[2];
    std::unique_ptr<unsigned char[]> pendingState;
    int32_t pendingStateSize = 0;
    int32_t programNameIndex = -1;
    bool autoScanVSTs = true;
    qwxVSThost m_VSThost;
    T inputGain = 1;
    T outputGain = 1;

private:
    void takePendingState();
    void applyLevels();
    void dropPendingState() {
        pendingState.reset();
        pendingStateSize = 0;
    }
    void processMixdown(qwxSafeStorage<T>* channels, int count, int channelCount);
    wxWindow* parentWindow();
};

void vsthost_register(qwxModuleCoreList& registry);

extern template class vsthost<float, 0>;
extern template class vsthost<double, 1>;
