// The engine interface: everything outside an engine (shells, editor, module
// panels, dialogs) reaches it through these operations, in this order.
// Implemented by the engine template and, by forwarding, by qwxFormatWrapper.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/thread.h>

#include "qwxAudioPlugin/qwxEngineTypes.h"

class wxWindow;
class wxMenuBar;

// The class holds no data and every operation is pure virtual, so adding one here leaves both the
// engine and qwxFormatWrapper abstract until each of them defines it.
class Vw_miscNativeAccess {
public:
    // Set-up and the editor.
    virtual void postCtor(int bank, int program) = 0;
    virtual wxSize getGUISize() = 0;
    virtual wxWindow* getGUI() = 0;
    virtual void unreferenceGUI() = 0;
    // The argument's type picks the overload, and an int, a float and a bool each match one
    // exactly. A double such as 0.5 is ambiguous between the three and does not compile, so write
    // 0.5f.
    virtual bool paramToCoreDefault(int id, float value) = 0;
    virtual bool paramToCoreDefault(int id, int value) = 0;
    virtual bool paramToCoreDefault(int id, bool value) = 0;
    // The result comes back through the reference, so the variable must have exactly the type of
    // one overload; nothing is converted on the way.
    virtual bool paramFromCoreDefault(int id, float& value) = 0;
    virtual bool paramFromCoreDefault(int id, int& value) = 0;
    virtual bool paramFromCoreDefault(int id, bool& value) = 0;
    virtual chainHeaderPanel* getChainHeaderGUI() = 0;
    virtual bool setNullPreset() = 0;
    virtual bool hasModuleTweakAbility() = 0;
    virtual bool openModuleTweak(qwxModulePanel* panel) = 0;
    // May be null, as it is from qwxFormatWrapper, so test it before reporting a grab or a
    // release.
    virtual qwxControlCallback* getControlCallbacks() = 0;

    // The chain of modules.
    virtual int indexOfModuleCore(Vw_miscCoreAccess* module) = 0;
    virtual bool moveModule(int from, int to) = 0;
    virtual void insertModuleLast(int registryIndex) = 0;
    virtual void deleteModule(Vw_miscCoreAccess* module) = 0;
    // The module already in the chain is named by pointer, the new one by number.
    virtual void replaceModule(Vw_miscCoreAccess* module, int registryIndex) = 0;
    virtual void insertModuleAfter(Vw_miscCoreAccess* module, int registryIndex) = 0;
    virtual void insertModuleBefore(Vw_miscCoreAccess* module, int registryIndex) = 0;
    virtual int getCurrentModuleNumber() = 0;
    virtual bool prepareProcessing() = 0;
    virtual bool unprepareProcessing() = 0;
    virtual void enableLimiter(bool on) = 0;
    virtual void setMidiAwareGlobally(bool on) = 0;
    virtual bool isMidiAwareGlobally() = 0;
    virtual void saveSnapshotOfModules() = 0;
    virtual wxString getAboutCopyrights() = 0;
    virtual wxString getAboutCredits() = 0;
    virtual void doSkipProcessing(bool fast, bool fromZero) = 0;
    virtual void dontSkipProcessing() = 0;
    // Hands out the list itself by reference, so a change made through it is seen by the next
    // caller.
    virtual qwxModuleCoreList& getAvailableCores() = 0;
    virtual qwxModuleCategoryList& getAvailableCategories() = 0;
    // Answers with the values of qwxSplitterCode. In a chain that answers 0, 1, 0, 2, 0, 3, the
    // module at position 2 runs on path A, the one at 4 on path B, and position 5 mixes the two.
    virtual int isSplitterModule(int position) = 0;
    virtual int getCategoryFromId(const wxString& moduleId) = 0;
    virtual wxCriticalSection* getCriticalSectionGUI() = 0;
    // The four numbers are those of an AUTO_PARAMETER_MAP entry: a negative module means the
    // engine's own parameters, and data is the first MIDI data byte.
    virtual void createNewMidiMap(int module, int id, int status, int data) = 0;
    virtual bool dialogMidiMap(wxWindow* parent, int module, int id) = 0;

    // Product identity, meters and the bank interface.
    virtual wxString getProductString() = 0;
    virtual float getCurrentDacLevelDb() = 0;
    virtual float getCurrentInputLevelDb() = 0;
    virtual float getCurrentOutputLevelDb() = 0;
    virtual float getCurrentLimiting() = 0;
    virtual bool OnEnableBankSelectionGUI() = 0;
    virtual wxString getHelpFile() = 0;
    virtual void OnOpenAbout(wxWindow* parent) = 0;
    virtual void applyAllOptions() = 0;
    virtual bool selectBank(int bank) = 0;
    virtual bool loadProgram(int program) = 0;
    virtual int savePresetToBank(const wxString& bankName, int bank, const wxString& programName, int program) = 0;
    virtual bool clearProgram(bool keep) = 0;
    virtual int getCurrentlySelectedBank() = 0;
    virtual int getCurrentlySelectedPreset() = 0;
    virtual bool exportBank() = 0;
    virtual bool importBank() = 0;
    virtual bool exportProgram(const wxString& path) = 0;
    virtual int importProgram(const wxString& path) = 0;
    virtual void deleteBank(int bank) = 0;
    virtual int newBank() = 0;
    virtual wxString OnGetProgramFileSuffix() = 0;

    // Levels, names and options.
    virtual void resetNormalizeInput() = 0;
    virtual void doNormalizeInput(bool on) = 0;
    virtual void resetNormalizeOutput() = 0;
    virtual void doNormalizeOutput(bool on) = 0;
    virtual bool isLimiterEnabled() = 0;
    virtual wxString getProgramName() = 0;
    virtual void setProgramName(const wxString& name) = 0;
    // The file handed out here is the one the calls below take, and closeOptionsFile ends its use.
    // It can be null.
    virtual qwxTextFile* openOptionsFile(bool forWriting) = 0;
    virtual void closeOptionsFile(qwxTextFile* file) = 0;
    // Booleans have a name of their own because a bool given to setPref would quietly take the
    // unsigned overload.
    virtual void setPrefBool(qwxTextFile* file, const wxString& key, bool value) = 0;
    virtual void setPrefBool(const wxString& key, bool value) = 0;
    virtual bool getPrefBool(qwxTextFile* file, const wxString& key, bool defaultValue) = 0;
    virtual bool getPrefBool(const wxString& key, bool defaultValue) = 0;
    virtual void setPref(qwxTextFile* file, const wxString& key, unsigned value) = 0;
    // The value is unsigned, so a default of -1 arrives as 4294967295 where unsigned has 32 bits;
    // compare with unsigned(-1), not with a test for less than zero.
    virtual unsigned getPref(qwxTextFile* file, const wxString& key, unsigned defaultValue) = 0;
    virtual void setPref(qwxTextFile* file, const wxString& key, const wxString& value) = 0;
    virtual wxString getPref(qwxTextFile* file, const wxString& key, const wxString& defaultValue) = 0;
    virtual wxWindow* createGUI(wxWindow* parent) = 0;
    virtual qwxModulePanel* getModuleGUI(int position, qwxGenericGUI* editor) = 0;
    virtual int getCurrentUnitHeight() = 0;
    virtual bool hasSubModules() = 0;

    // Host automation, audio and MIDI.
    virtual qwxAutoParamList& getAutoParamList() = 0;
    virtual wxString getAutoParameterName(qwxAutoParamPos position) = 0;
    virtual float getAutoParameterValue(int index) = 0;
    // An entry without a learned message holds -1 for status and data.
    virtual bool getAutoParamMidiMap(qwxAutoParamPos position, int& status, int& data) = 0;
    virtual wxString getAutoParamSubModuleName(qwxAutoParamPos position) = 0;
    virtual int getAutoParamSubModuleNumber(qwxAutoParamPos position) = 0;
    // One pointer per channel, with input and output apart.
    virtual void processReplacing32bit(float** inputs, float** outputs, int samples) = 0;
    // One buffer serves as input and output. Channel c of frame f lies at f * channels + c, so
    // with two channels frame 3 starts at index 6.
    virtual void processReplacing32bit(float* interleaved, int samples, int channels) = 0;
    virtual int OnGetMaximumChannels() = 0;
    virtual const char* OnGetVendor() = 0;
    virtual const char* OnGetEffectName() = 0;
    virtual int getAutomatableParameters() = 0;
    virtual float getExternalSampleRate() = 0;
    virtual float getInternalSampleRate() = 0;
    virtual void setExternalSampleRate(float rate) = 0;
    virtual void setChannels(int channels) = 0;
    // Takes the host's number for a parameter, while automationToHost takes the parameter id. The
    // catalogue entry links the two, and its hostIndex is -1 for a parameter that hosts do not
    // see.
    virtual AUTO_PARAMETER_INFO* getAutomatableParameterInfo(int hostIndex) = 0;
    virtual bool automationToHost(int id, float value) = 0;
    virtual bool automationToHost(int id, bool value) = 0;
    virtual bool automationToHost(int id, int value) = 0;
    virtual float getHostAutomationFloat_0_1_Now(int hostIndex) = 0;
    virtual float getHostAutomationFloat_Now(int hostIndex) = 0;
    virtual bool setPluginAutomationFloat_0_1(int hostIndex, float value) = 0;
    virtual bool setPluginAutomationFloat(int hostIndex, float value) = 0;
    virtual void beginEditGesture() = 0;
    virtual void endEditGesture() = 0;
    virtual bool setPreset(char* data, int size, bool fromBank) = 0;
    // Look at data and size only after a true result; a false one may leave both untouched.
    virtual bool getPreset(char** data, int* size) = 0;
    virtual bool setBank(char* data, int size) = 0;
    virtual bool getBank(char** data, int* size) = 0;
    virtual void startPresetTimer() = 0;
    virtual bool testPresetTimerTooClose(int milliseconds) = 0;
    // Chosen for a writable char buffer. A string literal is const and goes to the wxString
    // overload instead.
    virtual void setProgramName(char* name) = 0;
    // Writes into the caller's buffer. No length is passed, so the buffer must have room for the
    // longest name and its terminator.
    virtual void getProgramName(char* name) = 0;
    virtual int getProgramsInBank() = 0;
    virtual const char* getProgramNameIndexed(int index) = 0;
    virtual int getCurrentProgram() = 0;
    virtual bool processMidiMessage(unsigned char status, unsigned char data1, unsigned char data2) = 0;
    virtual void OnStartStream() = 0;
    virtual void OnStopStream() = 0;
    virtual void SayCPU(float load) = 0;
    virtual bool isRunningQualityMode() = 0;
    virtual Vw_miscCoreAccess* findFirstModule(char* moduleId) = 0;
    virtual int findFirstFromStock(char* moduleId) = 0;
    virtual void filterFrameMenu(wxMenuBar* menus) = 0;
    virtual void processCustomMenuCommand(int command) = 0;
    virtual qwxPresetManager* getPresetManager() = 0;
    // Asked for ahead of the block it applies to: false fades that block out, true fades it in.
    // qwxFormatWrapper uses the pair to change engines.
    virtual void scheduleFadeWholeChunk(bool fadeIn) = 0;
    virtual void forcefullyRemoveModuleFromStock(const char* moduleId) = 0;
    // The longest block the host will pass, in host samples: the next preparation
    // sizes the block buffers for it; a longer block is processed in parts.
    virtual void setMaximumBlockSize(int samples) = 0;

protected:
    // Protected and not virtual, so an engine cannot be deleted through this interface; its owner
    // destroys it by its concrete type.
    ~Vw_miscNativeAccess() {}
};
