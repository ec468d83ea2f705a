// Base of every deliverable's host glue. It owns the engines the factory builds,
// names one of them current and answers the whole engine interface on top of
// them: most operations go to the current engine, preparation, skipping, limiter,
// MIDI awareness, sample rate and channels go to every engine it holds, and the
// preset, bank, automation-value and option operations answer neutrally here.
//
// Shells: the neutral answers carry no engine state. For presets, banks,
// program names, automation, options and the editor call the engine itself,
// through currentEngine, never through this wrapper.
#pragma once

#include "qwxAudioPlugin/Vw_miscNativeAccess.h"
#include "qwxAudioPlugin/qwxEngineTypes.h"

// Whether host automation may be used at all in this process; true from start.
extern bool g_isAutomationFeatureAvailable;
// Both functions are free-standing, because the setting belongs to the process and not to one
// wrapper: a change made on behalf of one plug-in instance holds for the others loaded beside it.
void setAutomationFeatureAvailable(bool available);
bool isAutomationFeatureAvailable();

// Abstract through its six pure format hooks, so a deliverable derives from it and supplies them.
// During this class's constructor and destructor the derived part does not exist, so no hook may
// be called from there, directly or through another method.
class qwxFormatWrapper : public Vw_miscNativeAccess {
public:
    // Length of each of the two engine arrays, not of both together: valid indexes run from 0 to
    // 127 in either one.
    enum { ENGINE_SLOTS = 128 };

    qwxFormatWrapper();
    virtual ~qwxFormatWrapper();
    // A copy would hold the same raw engine pointers and the same current engine as its source,
    // leaving two wrappers with a claim on one set of engines.
    qwxFormatWrapper(const qwxFormatWrapper&) = delete;
    qwxFormatWrapper& operator=(const qwxFormatWrapper&) = delete;

    // Set-up and the editor.
    void postCtor(int bank, int program) override;
    wxSize getGUISize() override;
    wxWindow* getGUI() override;
    void unreferenceGUI() override;
    // The argument's type picks the overload. 1 goes to int, 1.0f to float and true to bool, but a
    // double such as 0.5 converts equally well to all three and does not compile, so write 0.5f.
    bool paramToCoreDefault(int id, float value) override;
    bool paramToCoreDefault(int id, int value) override;
    bool paramToCoreDefault(int id, bool value) override;
    // The result comes back through the reference, which binds only to a variable of exactly that
    // type; no conversion takes place between the three forms.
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
    // Chain modules and modules still to be created are named differently: an existing one by its
    // pointer (or by position in moveModule), a new one by its registry index. Both numbers are
    // plain int, so the compiler will not notice a chain position passed as a registry index.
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
    wxString getAboutCopyrights() override;
    wxString getAboutCredits() override;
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
    wxString getHelpFile() override;
    void OnOpenAbout(wxWindow* parent) override;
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
    wxString OnGetProgramFileSuffix() override;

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
    // Booleans have a name of their own. As an overload of setPref, a bool form would capture
    // string literals, since the built-in conversion from pointer to bool ranks above the one to
    // wxString.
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
    // Takes one buffer pointer per channel but no channel count, so the number of pointers has to
    // be agreed beforehand.
    void processReplacing32bit(float** inputs, float** outputs, int samples) override;
    // Takes one buffer with the channels side by side: sample s of channel c lies at s * channels
    // + c, so with two channels sample 3 of channel 1 is at index 7.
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
    AUTO_PARAMETER_INFO* getAutomatableParameterInfo(int hostIndex) override;
    // Parameters are numbered in two ways. These calls take the engine's id, while the
    // OnSendAutomationToHost hooks and the calls around them take a host index; the two are both
    // int and must not be exchanged.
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
    // A string literal cannot bind to char* and goes to the wxString overload; a writable char
    // array comes here.
    void setProgramName(char* name) override;
    // No buffer length is passed, so the caller must provide room for the longest name and its
    // terminator.
    void getProgramName(char* name) override;
    int getProgramsInBank() override;
    const char* getProgramNameIndexed(int index) override;
    int getCurrentProgram() override;
    // The bytes of one channel message as MIDI defines them: 0x90, 60, 100 is a note-on for key 60
    // at velocity 100 on the first channel.
    bool processMidiMessage(unsigned char status, unsigned char data1, unsigned char data2) override;
    void OnStartStream() override;
    void OnStopStream() override;
    void SayCPU(float load) override;
    bool isRunningQualityMode() override;
    // The parameter is not const, so a literal has to be copied into a writable buffer first.
    Vw_miscCoreAccess* findFirstModule(char* moduleId) override;
    int findFirstFromStock(char* moduleId) override;
    void filterFrameMenu(wxMenuBar* menus) override;
    void processCustomMenuCommand(int command) override;
    qwxPresetManager* getPresetManager() override;
    void scheduleFadeWholeChunk(bool fadeIn) override;
    void forcefullyRemoveModuleFromStock(const char* moduleId) override;

    // The format hooks each deliverable implements.
    virtual void OnSendAutomationToHost(int hostIndex, float value, float minimum, float maximum) = 0;
    // The range travels with the value, so an implementation can scale it for its host without
    // looking the parameter up. The bool form needs no range.
    virtual void OnSendAutomationToHost(int hostIndex, int value, int minimum, int maximum) = 0;
    virtual void OnSendAutomationToHost(int hostIndex, bool value) = 0;
    virtual const char* OnGetFormatType() = 0;
    // Carries a host index although beginEditGesture has none, so the parameter being edited must
    // be known before this hook is called.
    virtual void OnSendAutomationToHostBegin(int hostIndex) = 0;
    virtual void OnSendAutomationToHostEnd(int hostIndex) = 0;

    // kind 0 picks a real-time slot, kind 1 a mix-down slot, any other none.
    void selectEngine(int index, int kind);
    // Public, while beginSwitchToChannel is private: outside code can complete a switch, but
    // starting one is left to the class itself.
    void endSwitchToChannel();

    // The slots get no value here, unlike the fields after them, so their content is indeterminate
    // until the constructor has set them. The two arrays differ in element type, hence code that
    // must reach every engine has to walk both.
    qwxcGenericNative<float, 0>* engines32[ENGINE_SLOTS];
    qwxcGenericNative<double, 1>* engines64[ENGINE_SLOTS];
    // Refers to an engine held in one of the two arrays and is no extra engine. It is null until
    // one is selected, and it must be moved away or cleared before the engine it points to is
    // destroyed.
    Vw_miscNativeAccess* currentEngine = nullptr;
    // Index and kind of a switch not yet completed; they belong together and change as a pair. The
    // -1 in both lies outside the slot range and the two valid kinds, so it reads as nothing
    // pending.
    int pendingEngineIndex = -1;
    int pendingEngineKind = -1;

private:
    void beginSwitchToChannel();

    // A member because getAutoParamList returns a reference, which would dangle if the list were
    // local to that call.
    qwxAutoParamList m_emptyMap;  // handed out by getAutoParamList; never filled
};

// A wrapper with no host behind it (the standalone program, the tools that drive
// the engine): automation the engine reports is dropped.
class qwxHostlessFormatWrapper : public qwxFormatWrapper {
public:
    // Stores the pointer and not the text, so the string must outlive the wrapper. A literal does;
    // the buffer of a temporary string does not.
    explicit qwxHostlessFormatWrapper(const char* formatType) : m_formatType(formatType) {}
    // The empty bodies are needed as well as harmless: with one of the pure hooks left out, this
    // class could not be instantiated.
    void OnSendAutomationToHost(int, float, float, float) override {}
    void OnSendAutomationToHost(int, int, int, int) override {}
    void OnSendAutomationToHost(int, bool) override {}
    const char* OnGetFormatType() override { return m_formatType; }
    void OnSendAutomationToHostBegin(int) override {}
    void OnSendAutomationToHostEnd(int) override {}

private:
    const char* m_formatType;
};
