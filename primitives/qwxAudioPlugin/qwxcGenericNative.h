// The generic engine: the chain, its parameters and program state, the block and
// fade state, the engine lock and the links to editor, preset store and format
// wrapper. A template over the sample type and the quality flag; the product
// layers derive from it and only <float, 0> and <double, 1> exist.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/longlong.h>
#include <wx/string.h>
#include <wx/thread.h>

#include "filters/but8pole025.h"
#include "qwxAudioPlugin/Vw_miscNativeAccess.h"
#include "qwxAudioPlugin/qwxEngineTypes.h"
#include "qwxStorage/qwxSafeStorage.h"

class qwxFormatWrapper;
struct R_RSA_PUBLIC_KEY;
struct R_RSA_PRIVATE_KEY;
class qwxMidiLearner;

// Cost of one module per sample frame, in microseconds; -1 means no figure.
struct BENCHMARK_STRUCT {
    wxString moduleId;
    double mono;
    double stereo;
};

// One signal path: the main chain (on the engine's channel buffers) or one of the
// two parallel paths (on buffers of its own).
template <typename T, int k>
struct INTERNAL_STREAM_INFO {
    int length = 0;  // main: the block length; paths: capacity of their buffers
    qwxSafeStorage<T> channel[2];  // a path's own buffers
    qwxSafeStorage<T>* buffers = nullptr;  // the two channels in use
    int channels = 0;  // valid channels of the signal (1 or 2)
};

// The bank and program the engine's program came from; -1 means none.
struct PROGRAM_BANK_STATE {
    int iCurrentBank;
    int iCurrentProgram;
};

// Frames host automation as one edit gesture per grab of a control.
template <typename T, int k>
class qwxcControlCallback_GN : public qwxControlCallback {
public:
    explicit qwxcControlCallback_GN(qwxcGenericNative<T, k>* engine) : m_engine(engine) {}
    virtual ~qwxcControlCallback_GN() {}
    void OncbOnMouseLeftClickDown() override;
    void OncbOnMouseLeftClickUp() override;
    void OncbOnMouseMove() override {}

private:
    qwxcGenericNative<T, k>* m_engine;  // not owned
};

// g_bOldStyleVSThostMouseProcessing, set from the options, is the window services'.
#include "platform/qwxWindowServices.h"

// Silences the blocks for an edit that prepares modules or holds the engine lock
// for long, from before the lock is taken until after it is left, so that no
// block waits for the edit (a block finding the lock busy with the skip counter
// raised goes out silent at once).
class qwxSilentEdit {
public:
    explicit qwxSilentEdit(Vw_miscNativeAccess* engine) : m_engine(engine) { m_engine->doSkipProcessing(false, false); }
    ~qwxSilentEdit() { m_engine->dontSkipProcessing(); }
    qwxSilentEdit(const qwxSilentEdit&) = delete;
    qwxSilentEdit& operator=(const qwxSilentEdit&) = delete;

private:
    Vw_miscNativeAccess* m_engine;
};

// The longest host block the buffers are sized for until the host names its own.
enum { QWX_DEFAULT_MAXIMUM_BLOCK = 8192 };

// Marks an audio thread not seen yet.
enum : unsigned long { QWX_NO_AUDIO_THREAD = 0xCDCDCDCDul };

template <typename T, int k>
class qwxcGenericNative : public Vw_miscNativeAccess {
public:
    using ModuleList = std::vector<qwxcModuleCore<T, k>*>;

    explicit qwxcGenericNative(qwxFormatWrapper* wrapper);
    qwxcGenericNative(const qwxcGenericNative&) = delete;
    qwxcGenericNative& operator=(const qwxcGenericNative&) = delete;

    // ---- The engine interface, in its order.

    // Set-up and the editor.
    void postCtor(int bank, int program) override;
    wxSize getGUISize() override = 0;
    wxWindow* getGUI() override;
    void unreferenceGUI() override;
    bool paramToCoreDefault(int id, float value) override;
    bool paramToCoreDefault(int id, int value) override;
    bool paramToCoreDefault(int id, bool value) override;
    bool paramFromCoreDefault(int id, float& value) override;
    bool paramFromCoreDefault(int id, int& value) override;
    bool paramFromCoreDefault(int id, bool& value) override;
    chainHeaderPanel* getChainHeaderGUI() override;
    bool setNullPreset() override;
    bool hasModuleTweakAbility() override;
    bool openModuleTweak(qwxModulePanel* panel) override;
    qwxControlCallback* getControlCallbacks() override;

    // The chain of modules.
    int indexOfModuleCore(Vw_miscCoreAccess* module) override;
    bool moveModule(int from, int to) override;
    void insertModuleLast(int registryIndex) override;
    void deleteModule(Vw_miscCoreAccess* module) override;
    void replaceModule(Vw_miscCoreAccess* module, int registryIndex) override;
    void insertModuleAfter(Vw_miscCoreAccess* module, int registryIndex) override;
    void insertModuleBefore(Vw_miscCoreAccess* module, int registryIndex) override;
    int getCurrentModuleNumber() override;
    bool prepareProcessing() override;
    bool unprepareProcessing() override;
    void enableLimiter(bool on) override;
    void setMidiAwareGlobally(bool on) override;
    bool isMidiAwareGlobally() override;
    void saveSnapshotOfModules() override;
    wxString getAboutCopyrights() override = 0;
    wxString getAboutCredits() override = 0;
    void doSkipProcessing(bool fast, bool fromZero) override;
    void dontSkipProcessing() override;
    qwxModuleCoreList& getAvailableCores() override;
    qwxModuleCategoryList& getAvailableCategories() override;
    int isSplitterModule(int position) override;
    int getCategoryFromId(const wxString& moduleId) override;
    wxCriticalSection* getCriticalSectionGUI() override;
    void createNewMidiMap(int module, int id, int status, int data) override;
    bool dialogMidiMap(wxWindow* parent, int module, int id) override;

    // Product identity, meters and the bank interface.
    wxString getProductString() override;
    float getCurrentDacLevelDb() override;
    float getCurrentInputLevelDb() override;
    float getCurrentOutputLevelDb() override;
    float getCurrentLimiting() override;
    bool OnEnableBankSelectionGUI() override;
    wxString getHelpFile() override = 0;
    void OnOpenAbout(wxWindow* parent) override = 0;
    void applyAllOptions() override;
    bool selectBank(int bank) override;
    bool loadProgram(int program) override;
    int savePresetToBank(const wxString& bankName, int bank, const wxString& programName, int program) override;
    bool clearProgram(bool keep) override;
    int getCurrentlySelectedBank() override;
    int getCurrentlySelectedPreset() override;
    bool exportBank() override;
    bool importBank() override;
    bool exportProgram(const wxString& path) override;
    int importProgram(const wxString& path) override;
    void deleteBank(int bank) override;
    int newBank() override;
    wxString OnGetProgramFileSuffix() override = 0;

    // Levels, names and options.
    void resetNormalizeInput() override;
    void doNormalizeInput(bool on) override;
    void resetNormalizeOutput() override;
    void doNormalizeOutput(bool on) override;
    bool isLimiterEnabled() override;
    wxString getProgramName() override;
    void setProgramName(const wxString& name) override;
    qwxTextFile* openOptionsFile(bool forWriting) override;
    void closeOptionsFile(qwxTextFile* file) override;
    void setPrefBool(qwxTextFile* file, const wxString& key, bool value) override;
    void setPrefBool(const wxString& key, bool value) override;
    bool getPrefBool(qwxTextFile* file, const wxString& key, bool defaultValue) override;
    bool getPrefBool(const wxString& key, bool defaultValue) override;
    void setPref(qwxTextFile* file, const wxString& key, unsigned value) override;
    unsigned getPref(qwxTextFile* file, const wxString& key, unsigned defaultValue) override;
    void setPref(qwxTextFile* file, const wxString& key, const wxString& value) override;
    wxString getPref(qwxTextFile* file, const wxString& key, const wxString& defaultValue) override;
    wxWindow* createGUI(wxWindow* parent) override;
    qwxModulePanel* getModuleGUI(int position, qwxGenericGUI* editor) override;
    int getCurrentUnitHeight() override;
    bool hasSubModules() override;

    // Host automation, audio and MIDI.
    qwxAutoParamList& getAutoParamList() override;
    wxString getAutoParameterName(qwxAutoParamPos position) override;
    float getAutoParameterValue(int index) override;
    bool getAutoParamMidiMap(qwxAutoParamPos position, int& status, int& data) override;
    wxString getAutoParamSubModuleName(qwxAutoParamPos position) override;
    int getAutoParamSubModuleNumber(qwxAutoParamPos position) override;
    void processReplacing32bit(float** inputs, float** outputs, int samples) override;
    void processReplacing32bit(float* interleaved, int samples, int channels) override;
    int OnGetMaximumChannels() override;
    const char* OnGetVendor() override;
    const char* OnGetEffectName() override;
    int getAutomatableParameters() override;
    float getExternalSampleRate() override;
    float getInternalSampleRate() override;
    void setExternalSampleRate(float rate) override;
    void setChannels(int channels) override;
    void setMaximumBlockSize(int samples) override;
    // Host samples a block may have before it is processed in parts.
    int getPreparedBlockSize() const { return preparedBlock.load(); }
    AUTO_PARAMETER_INFO* getAutomatableParameterInfo(int hostIndex) override;
    bool automationToHost(int id, float value) override;
    bool automationToHost(int id, bool value) override;
    bool automationToHost(int id, int value) override;
    float getHostAutomationFloat_0_1_Now(int hostIndex) override;
    float getHostAutomationFloat_Now(int hostIndex) override;
    bool setPluginAutomationFloat_0_1(int hostIndex, float value) override;
    bool setPluginAutomationFloat(int hostIndex, float value) override;
    void beginEditGesture() override;
    void endEditGesture() override;
    bool setPreset(char* data, int size, bool fromBank) override;
    bool getPreset(char** data, int* size) override;
    bool setBank(char* data, int size) override;
    bool getBank(char** data, int* size) override;
    void startPresetTimer() override;
    bool testPresetTimerTooClose(int milliseconds) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    int getProgramsInBank() override;
    const char* getProgramNameIndexed(int index) override;
    int getCurrentProgram() override;
    bool processMidiMessage(unsigned char status, unsigned char data1, unsigned char data2) override;
    void OnStartStream() override;
    void OnStopStream() override;
    void SayCPU(float load) override;
    bool isRunningQualityMode() override;
    Vw_miscCoreAccess* findFirstModule(char* moduleId) override;
    int findFirstFromStock(char* moduleId) override;
    void filterFrameMenu(wxMenuBar* menus) override;
    void processCustomMenuCommand(int command) override;
    qwxPresetManager* getPresetManager() override;
    void scheduleFadeWholeChunk(bool fadeIn) override;
    void forcefullyRemoveModuleFromStock(const char* moduleId) override;

    // ---- The engine's own virtual operations, in their order.
    virtual ~qwxcGenericNative();
    virtual void OnPostCtor();
    virtual wxWindow* OnCreateGUI(wxWindow* parent) = 0;
    virtual void OnDestroyGUI() = 0;
    virtual void OnRefreshGUI() = 0;
    // The chain's processing of one block; the caller holds the engine lock.
    virtual bool OnProcessInPlace(int samples);
    virtual bool OnSetPreset(char* data, int size, bool fromBank);
    virtual bool OnGetPreset(char** data, int* size, bool skip);
    virtual void OnLoadBank();
    virtual void OnLoadProgram();
    virtual wxString getAutoParameterName(int hostIndex);
    virtual bool OnHasSubModules();
    virtual bool OnPrepareProcessing();
    virtual bool OnUnprepareProcessing();
    virtual const char* getEditionFileformatTag() = 0;
    virtual bool isAcceptableEditionFileformatTag(char* tag) = 0;
    virtual bool OnProcessMidiMessage(unsigned char status, unsigned char data1, unsigned char data2);
    virtual float OnGetAutoParameterValue(int index);
    virtual void LoadModuleCoreCategories() = 0;
    virtual void LoadModuleCoreList() = 0;

    // ---- Further engine operations.
    bool startLogging();
    // What applyAllOptions sets, in two steps: reading the options file and the
    // screen touches no engine state and needs no lock; setting is brief.
    struct EngineOptions {
        bool automation;
        bool oldStyleMouse;
        int unitHeight;
    };
    EngineOptions readEngineOptions();
    void setEngineOptions(const EngineOptions& options);
    void LoadBenchmarkFile();
    void clearParamMap(qwxAutoParamList& map, ModuleList& modules, int module);
    void enumerateParamMap(qwxAutoParamList& map, ModuleList& modules, int module);
    void verifyParamMap(qwxAutoParamList& map, ModuleList& modules);
    void deleteCurrentModules(qwxAutoParamList& map, ModuleList& modules);
    void insertModuleParamMap(qwxAutoParamList& map, ModuleList& modules, int position);
    void moveParamMap(qwxAutoParamList& map, ModuleList& modules, int from, int to);
    qwxcModuleCore<T, k>* createNewModule(int registryIndex, bool mayLoadCabinet);
    qwxcModuleCore<T, k>* createNewModule(const char* moduleId);
    void injectModuleCoreInList(qwxcModuleCore<T, k>* module, ModuleList& modules, int position,
                                qwxAutoParamList& map);
    void rejectModuleCoreFromList(ModuleList& modules, int& position, qwxAutoParamList& map);
    void resetParamTypeAutomatable(int id);
    void setChainHeaderLevelDb(T dB, bool input, bool refresh);
    // Stores a chain-header level and its gain; the caller holds the engine lock.
    void storeChainHeaderLevel(T dB, bool input);
    T storedLevelDb(float dB, int id);
    T getChainHeaderLevelDb(bool input);
    int upsampleInternalData(int samples);
    int downsampleInternalData(int samples);
    // The downsampler's state of the first count channels is (or is put to) all
    // zeros, so that zeros through it stay zeros and leave it so.
    bool downsamplerAtRest(int count);
    void fillDenormalNoise(int count);
    // Reads the utility key pairs from the key file (option "utility key file", or
    // "utility_keys.txt" in the shared data folder).
    void loadUtilityKeys();
    wxString utilityKeyFilePath();
    // Without the key file (a plug-in copied, not installed) no program is signed
    // or checked: logged once, and told once while the editor is open.
    void reportMissingKeys();
    // The key of a pair number, or null when the engine holds no such pair.
    const R_RSA_PUBLIC_KEY* getUtilityRsaKeyPublic(int number);
    const R_RSA_PRIVATE_KEY* getUtilityRsaKeyPrivate(int number);
    void getCPUdescription(wxString& a, wxString& b, wxString& c);

    // Work the audio thread left for a control thread: writes its log records to
    // the session log and posts the chain-header refresh that normalising asked
    // for. The editor's meter timer calls it; stream stops and preparations too.
    void pollAudioThread();
    bool isChainHeaderRefreshPending() const { return chainHeaderRefreshPending.load(); }

    // Sizes the channel buffers, the parallel paths and the noise table for the
    // maximum block, on a control thread while no block runs.
    void sizeBlockBuffers();

    // Steps of one block, on the audio thread.
    void noteBlock(int samples);
    template <typename Io>
    void runBlock(int samples, int count, const Io& io);
    void fadeWholeBlock(int samples, int count, bool fadeIn, bool fadeOut);
    T normalizedLevel(T peakHold, T currentDb);
    void walkChain(int samples, int count);
    void limit(int samples, T peak, T* left, T* right);

    // Read-only views for the layers above and for tests.
    qwxFormatWrapper* getFormatWrapper() const { return formatWrapper; }
    int getConfiguredUnitHeight() const { return configuredUnitHeight; }
    bool isAutomationEnabled() const { return automationEnabled; }
    int getSkipProcessingCount() const { return skipProcessingCount.load(); }
    unsigned long getAudioThreadId() const { return audioThreadId.load(); }
    const qwxSafeStorage<T>& getDenormalNoise() const { return denormalNoise; }
    const std::vector<BENCHMARK_STRUCT>& getModuleCosts() const { return moduleCosts; }
    AUTO_PARAMETER_INFO* getParamTypeInfo() { return paramTypeInfo; }
    std::vector<int>& getAutomatableParameterList() { return automatableParameters; }
    ModuleList& getModuleList() { return moduleList; }

protected:
    // Fields in construction order; the destructor releases them in reverse.
    INTERNAL_STREAM_INFO<T, k> mainStream;
    INTERNAL_STREAM_INFO<T, k> pathAStream;
    INTERNAL_STREAM_INFO<T, k> pathBStream;
    wxString sharedDirectory;
    qwxSafeStorage<T> channelBuffers[2];
    but8pole025 upsampleFilters[2];    // cascade of the four-fold upsampler
    but8pole025 downsampleFilters[2];  // cascade of the four-fold downsampler
    ModuleList moduleList;
    std::vector<BENCHMARK_STRUCT> moduleCosts;
    qwxSafeStorage<T> denormalNoise;
    std::map<int, std::string> utilityKeysPublic;
    std::map<int, std::string> utilityKeysPrivate;
    // The last program the host handed over while no program could be written:
    // answered back unchanged, so the host never saves an empty state. Host
    // threads read and write it under the engine lock.
    std::vector<char> handedChunk;
    // Host threads report at once: each is told once.
    std::atomic<bool> missingKeysLogged{false};
    std::atomic<bool> missingKeysShown{false};
    AUTO_PARAMETER_INFO paramTypeInfo[512];
    std::vector<int> automatableParameters;
    wxCriticalSection engineLock;  // re-entrant (recursive mutex on GTK)
    wxString programName;
    qwxAutoParamList autoParamMap;
    qwxModuleCategoryList moduleCategories;
    qwxModuleCoreList moduleRegistry;

    // Links and ownership.
    qwxFormatWrapper* formatWrapper = nullptr;  // not owned
    wxWindow* m_pGUI = nullptr;
    qwxPresetManager* presetManager = nullptr;
    qwxcControlCallback_GN<T, k>* controlCallback = nullptr;
    qwxMidiLearner* midiMapDialog = nullptr;  // the learning MIDI map dialog, while it runs

    // Parameters and automation.
    int m_iCurrentAutomatableParameter = -1;
    bool automationEnabled = false;
    bool midiAwareGlobally = true;

    // Program state.
    PROGRAM_BANK_STATE m_programBank = {-1, -1};
    wxLongLong presetTimer = 0;
    bool monoFlag = false;

    // Stream and block state. What control threads set while blocks run is atomic.
    std::atomic<float> externalSampleRate{44100.0f};
    std::atomic<int> channelCount{-1};
    int lastChunkSize = 0;
    std::atomic<int> maximumBlockSize{QWX_DEFAULT_MAXIMUM_BLOCK};
    std::atomic<int> preparedBlock{0};
    std::atomic<unsigned long> audioThreadId{QWX_NO_AUDIO_THREAD};
    T upsampleHistory[2] = {0, 0};
    // Per channel buffer, how many leading samples may be other than 0: past them
    // the buffer is all zeros, so a skipped block clears no more than these.
    int32_t writtenSamples[2] = {0, 0};
    std::minstd_rand noiseGenerator;  // private, so the host's rand() is never reseeded
    std::atomic<int> skipProcessingCount{0};
    std::atomic<bool> fastRamp{false};
    std::atomic<bool> rampFromZero{false};
    std::atomic<T> inputFadeLevel{0};
    std::atomic<T> outputRampLevel{-1};
    std::atomic<unsigned> fadeRestarts{0};  // silent periods entered
    unsigned seenFadeRestarts = 0;  // audio thread only
    std::atomic<bool> fadeOutChunk{false};
    std::atomic<bool> fadeInChunk{false};
    bool inputOverloaded = false;  // the last block was muted for its input peak

    // Log records of the audio thread, one writer (the audio thread) and readers
    // that take drainLock; a full queue drops the record.
    enum AudioLogKind { AUDIO_LOG_THREAD, AUDIO_LOG_CHUNK, AUDIO_LOG_OVERLOAD, AUDIO_LOG_SILENCED };
    struct AudioLogRecord {
        int kind;
        double value;
        char module[32];  // a copy: the module may be gone before the record is written
    };
    enum { AUDIO_LOG_SIZE = 64 };
    AudioLogRecord audioLogRecords[AUDIO_LOG_SIZE] = {};
    std::atomic<unsigned> audioLogWritten{0};
    std::atomic<unsigned> audioLogRead{0};
    std::mutex drainLock;
    std::atomic<bool> chainHeaderRefreshPending{false};
    void audioLog(int kind, double value, const char* module = nullptr);
    // Silences a module whose block is out of bounds and queues its log record.
    void guardBlock(qwxcModuleCore<T, k>* module, qwxSafeStorage<T>* buffers, int samples, int channels,
                    int position);

    // Levels, limiter and normalising.
    T inputGainDb = 0;
    T inputGain = 1;
    T outputGainDb = 0;
    T outputGain = 1;
    T dacLevel = 0;
    T inputLevel = 0;
    T outputLevel = 0;
    std::atomic<bool> limiterEnabled{false};
    T limiterGain = 1;
    T limitingIndicator = 0;
    T releaseFactor = 0;
    int releaseBlockSize = 0;
    std::atomic<bool> normalizeInput{false};
    std::atomic<bool> normalizeOutput{false};
    std::atomic<T> inputPeakHold{0};
    std::atomic<T> outputPeakHold{0};
    T silenceThreshold = 0;

    // Editor and dialogs.
    int configuredUnitHeight = 0;
    int currentUnitHeight = 0;
    bool tweakDialogOpen = false;

    // Editor refreshes, posted to the GUI thread; nothing happens without an editor.
    void postModuleRefresh();
    void postChainHeaderRefresh();
    // The automatable catalogue entry of a parameter id reported to the host, or null.
    AUTO_PARAMETER_INFO* automationEntry(int id, bool& result);
    AUTO_PARAMETER_INFO* hostEntry(int hostIndex, int& id);
    bool incomingAutomationUsable(int hostIndex, float value);

    // The last name getProgramNameIndexed handed out; each call reuses it.
    char cProgramNameStatic[128] = {0};
};

// The unit height from the option value and the screen height in pixels
// (a screen height of 0 or less means unknown).
int qwxUnitHeightFromOption(unsigned configured, int screenHeight);
