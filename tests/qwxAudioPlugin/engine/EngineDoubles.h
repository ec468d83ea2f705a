// Test doubles for the engine tests: an engine that records every interface call
// it receives (and then behaves as the product engine does), and a format
// wrapper that records the six format hooks.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "Vorlance_lib/VlxNative_regular.h"
#include "qwxAudioPlugin/qwxFormatWrapper.h"
#include "tests/support/EngineRig.h"

// Calls in the order they arrived, each "<tag>:<operation>".
std::vector<std::string>& engineCalls();

// Apart from prepareProcessing and unprepareProcessing, each override has the same shape: rec()
// logs the call, the Guard g lives through the Base call, and its destructor lowers the depth once
// the result has been made. A virtual call that Base makes back into this class therefore starts
// at depth 1 or more and stays out of the log. A virtual added to the interface needs a line here
// too. Without one, a call to it is not logged, and the overridden methods it calls start at depth
// 0 and look like calls from outside.
template <typename T, int k>
class RecordingEngine : public VlxNative_regular<T, k> {
    using Base = VlxNative_regular<T, k>;

public:
    // While the Base constructor or destructor runs, virtual calls resolve to Base and not to
    // these overrides, so neither adds entries to the log. That also keeps rec() from reading
    // m_tag and m_depth before they are set up. The wrapper pointer goes straight to Base; this
    // class keeps no copy of it.
    RecordingEngine(qwxFormatWrapper* wrapper, std::string tag) : Base(wrapper), m_tag(std::move(tag)) {}

    // The answer of both prepareProcessing and unprepareProcessing. It is read on each call, so a
    // test can set it to false to play an engine that refuses, and change it again between two
    // calls.
    bool prepareResult = true;

    // The Base:: prefix makes the call non-virtual. A plain postCtor(bank, program) would come
    // back to this override and recurse without end. Returning a void expression is legal in a
    // void function, which lets the void methods keep the same shape as those with a result.
    void postCtor(int bank, int program) override { const Guard g = rec("postCtor"); return Base::postCtor(bank, program); }
    wxSize getGUISize() override { const Guard g = rec("getGUISize"); return Base::getGUISize(); }
    wxWindow* getGUI() override { const Guard g = rec("getGUI"); return Base::getGUI(); }
    void unreferenceGUI() override { const Guard g = rec("unreferenceGUI"); return Base::unreferenceGUI(); }
    // The three overloads log the same text, so the log does not tell whether a float, an int or a
    // bool was set. Each one needs its own line: overriding a single overload would hide the
    // others from callers that use the RecordingEngine type.
    bool paramToCoreDefault(int id, float value) override { const Guard g = rec("paramToCoreDefault"); return Base::paramToCoreDefault(id, value); }
    bool paramToCoreDefault(int id, int value) override { const Guard g = rec("paramToCoreDefault"); return Base::paramToCoreDefault(id, value); }
    bool paramToCoreDefault(int id, bool value) override { const Guard g = rec("paramToCoreDefault"); return Base::paramToCoreDefault(id, value); }
    // The reference is handed on to Base, so a value that Base writes lands directly in the
    // caller's variable, and one it leaves alone keeps its old content. The log holds only the
    // name of the call, not the id, the value or the result.
    bool paramFromCoreDefault(int id, float& value) override { const Guard g = rec("paramFromCoreDefault"); return Base::paramFromCoreDefault(id, value); }
    bool paramFromCoreDefault(int id, int& value) override { const Guard g = rec("paramFromCoreDefault"); return Base::paramFromCoreDefault(id, value); }
    bool paramFromCoreDefault(int id, bool& value) override { const Guard g = rec("paramFromCoreDefault"); return Base::paramFromCoreDefault(id, value); }
    chainHeaderPanel* getChainHeaderGUI() override { const Guard g = rec("getChainHeaderGUI"); return Base::getChainHeaderGUI(); }
    bool setNullPreset() override { const Guard g = rec("setNullPreset"); return Base::setNullPreset(); }
    bool hasModuleTweakAbility() override { const Guard g = rec("hasModuleTweakAbility"); return Base::hasModuleTweakAbility(); }
    bool openModuleTweak(qwxModulePanel* panel) override { const Guard g = rec("openModuleTweak"); return Base::openModuleTweak(panel); }
    qwxControlCallback* getControlCallbacks() override { const Guard g = rec("getControlCallbacks"); return Base::getControlCallbacks(); }
    // The result is passed on unchanged, including the -2 that the engine gives for a null module.
    int indexOfModuleCore(Vw_miscCoreAccess* module) override { const Guard g = rec("indexOfModuleCore"); return Base::indexOfModuleCore(module); }
    bool moveModule(int from, int to) override { const Guard g = rec("moveModule"); return Base::moveModule(from, to); }
    void insertModuleLast(int registryIndex) override { const Guard g = rec("insertModuleLast"); return Base::insertModuleLast(registryIndex); }
    void deleteModule(Vw_miscCoreAccess* module) override { const Guard g = rec("deleteModule"); return Base::deleteModule(module); }
    void replaceModule(Vw_miscCoreAccess* module, int registryIndex) override { const Guard g = rec("replaceModule"); return Base::replaceModule(module, registryIndex); }
    void insertModuleAfter(Vw_miscCoreAccess* module, int registryIndex) override { const Guard g = rec("insertModuleAfter"); return Base::insertModuleAfter(module, registryIndex); }
    void insertModuleBefore(Vw_miscCoreAccess* module, int registryIndex) override { const Guard g = rec("insertModuleBefore"); return Base::insertModuleBefore(module, registryIndex); }
    int getCurrentModuleNumber() override { const Guard g = rec("getCurrentModuleNumber"); return Base::getCurrentModuleNumber(); }
    // Logged like the others, but Base is not called: none of the engine's own preparation runs
    // and the answer is prepareResult. A test can thus check where the call falls among the others
    // and how its caller takes a refusal.
    bool prepareProcessing() override { const Guard g = rec("prepareProcessing"); return prepareResult; }
    // Uses the same field as prepareProcessing, and also stays away from Base. To let preparing
    // succeed and unpreparing fail, a test has to change prepareResult between the two calls.
    bool unprepareProcessing() override { const Guard g = rec("unprepareProcessing"); return prepareResult; }
    void enableLimiter(bool on) override { const Guard g = rec("enableLimiter"); return Base::enableLimiter(on); }
    void setMidiAwareGlobally(bool on) override { const Guard g = rec("setMidiAwareGlobally"); return Base::setMidiAwareGlobally(on); }
    bool isMidiAwareGlobally() override { const Guard g = rec("isMidiAwareGlobally"); return Base::isMidiAwareGlobally(); }
    void saveSnapshotOfModules() override { const Guard g = rec("saveSnapshotOfModules"); return Base::saveSnapshotOfModules(); }
    wxString getAboutCopyrights() override { const Guard g = rec("getAboutCopyrights"); return Base::getAboutCopyrights(); }
    wxString getAboutCredits() override { const Guard g = rec("getAboutCredits"); return Base::getAboutCredits(); }
    void doSkipProcessing(bool fast, bool fromZero) override { const Guard g = rec("doSkipProcessing"); return Base::doSkipProcessing(fast, fromZero); }
    void dontSkipProcessing() override { const Guard g = rec("dontSkipProcessing"); return Base::dontSkipProcessing(); }
    // Returns a reference to the engine's list and not a copy. The Guard is gone as soon as the
    // method returns, so what the caller then does with the list is neither covered by the depth
    // count nor logged.
    qwxModuleCoreList& getAvailableCores() override { const Guard g = rec("getAvailableCores"); return Base::getAvailableCores(); }
    qwxModuleCategoryList& getAvailableCategories() override { const Guard g = rec("getAvailableCategories"); return Base::getAvailableCategories(); }
    int isSplitterModule(int position) override { const Guard g = rec("isSplitterModule"); return Base::isSplitterModule(position); }
    int getCategoryFromId(const wxString& moduleId) override { const Guard g = rec("getCategoryFromId"); return Base::getCategoryFromId(moduleId); }
    wxCriticalSection* getCriticalSectionGUI() override { const Guard g = rec("getCriticalSectionGUI"); return Base::getCriticalSectionGUI(); }
    void createNewMidiMap(int module, int id, int status, int data) override { const Guard g = rec("createNewMidiMap"); return Base::createNewMidiMap(module, id, status, data); }
    bool dialogMidiMap(wxWindow* parent, int module, int id) override { const Guard g = rec("dialogMidiMap"); return Base::dialogMidiMap(parent, module, id); }
    wxString getProductString() override { const Guard g = rec("getProductString"); return Base::getProductString(); }
    float getCurrentDacLevelDb() override { const Guard g = rec("getCurrentDacLevelDb"); return Base::getCurrentDacLevelDb(); }
    float getCurrentInputLevelDb() override { const Guard g = rec("getCurrentInputLevelDb"); return Base::getCurrentInputLevelDb(); }
    float getCurrentOutputLevelDb() override { const Guard g = rec("getCurrentOutputLevelDb"); return Base::getCurrentOutputLevelDb(); }
    float getCurrentLimiting() override { const Guard g = rec("getCurrentLimiting"); return Base::getCurrentLimiting(); }
    bool OnEnableBankSelectionGUI() override { const Guard g = rec("OnEnableBankSelectionGUI"); return Base::OnEnableBankSelectionGUI(); }
    wxString getHelpFile() override { const Guard g = rec("getHelpFile"); return Base::getHelpFile(); }
    void OnOpenAbout(wxWindow* parent) override { const Guard g = rec("OnOpenAbout"); return Base::OnOpenAbout(parent); }
    void applyAllOptions() override { const Guard g = rec("applyAllOptions"); return Base::applyAllOptions(); }
    bool selectBank(int bank) override { const Guard g = rec("selectBank"); return Base::selectBank(bank); }
    bool loadProgram(int program) override { const Guard g = rec("loadProgram"); return Base::loadProgram(program); }
    int savePresetToBank(const wxString& bankName, int bank, const wxString& name, int program) override { const Guard g = rec("savePresetToBank"); return Base::savePresetToBank(bankName, bank, name, program); }
    bool clearProgram(bool keep) override { const Guard g = rec("clearProgram"); return Base::clearProgram(keep); }
    int getCurrentlySelectedBank() override { const Guard g = rec("getCurrentlySelectedBank"); return Base::getCurrentlySelectedBank(); }
    int getCurrentlySelectedPreset() override { const Guard g = rec("getCurrentlySelectedPreset"); return Base::getCurrentlySelectedPreset(); }
    bool exportBank() override { const Guard g = rec("exportBank"); return Base::exportBank(); }
    bool importBank() override { const Guard g = rec("importBank"); return Base::importBank(); }
    bool exportProgram(const wxString& path) override { const Guard g = rec("exportProgram"); return Base::exportProgram(path); }
    int importProgram(const wxString& path) override { const Guard g = rec("importProgram"); return Base::importProgram(path); }
    void deleteBank(int bank) override { const Guard g = rec("deleteBank"); return Base::deleteBank(bank); }
    int newBank() override { const Guard g = rec("newBank"); return Base::newBank(); }
    wxString OnGetProgramFileSuffix() override { const Guard g = rec("OnGetProgramFileSuffix"); return Base::OnGetProgramFileSuffix(); }
    void resetNormalizeInput() override { const Guard g = rec("resetNormalizeInput"); return Base::resetNormalizeInput(); }
    void doNormalizeInput(bool on) override { const Guard g = rec("doNormalizeInput"); return Base::doNormalizeInput(on); }
    void resetNormalizeOutput() override { const Guard g = rec("resetNormalizeOutput"); return Base::resetNormalizeOutput(); }
    void doNormalizeOutput(bool on) override { const Guard g = rec("doNormalizeOutput"); return Base::doNormalizeOutput(on); }
    bool isLimiterEnabled() override { const Guard g = rec("isLimiterEnabled"); return Base::isLimiterEnabled(); }
    wxString getProgramName() override { const Guard g = rec("getProgramName"); return Base::getProgramName(); }
    void setProgramName(const wxString& name) override { const Guard g = rec("setProgramName"); return Base::setProgramName(name); }
    // If Base opens or closes the options file for its own use inside another logged call, that
    // stays out of the log. An openOptionsFile entry therefore means that the caller asked for the
    // file itself, and a test can look for the matching closeOptionsFile entry.
    qwxTextFile* openOptionsFile(bool forWriting) override { const Guard g = rec("openOptionsFile"); return Base::openOptionsFile(forWriting); }
    void closeOptionsFile(qwxTextFile* file) override { const Guard g = rec("closeOptionsFile"); return Base::closeOptionsFile(file); }
    void setPrefBool(qwxTextFile* file, const wxString& key, bool value) override { const Guard g = rec("setPrefBool"); return Base::setPrefBool(file, key, value); }
    void setPrefBool(const wxString& key, bool value) override { const Guard g = rec("setPrefBool"); return Base::setPrefBool(key, value); }
    bool getPrefBool(qwxTextFile* file, const wxString& key, bool defaultValue) override { const Guard g = rec("getPrefBool"); return Base::getPrefBool(file, key, defaultValue); }
    bool getPrefBool(const wxString& key, bool defaultValue) override { const Guard g = rec("getPrefBool"); return Base::getPrefBool(key, defaultValue); }
    void setPref(qwxTextFile* file, const wxString& key, unsigned value) override { const Guard g = rec("setPref"); return Base::setPref(file, key, value); }
    // The type of defaultValue picks the form and with it the return type: an unsigned default
    // reads a number, a wxString default reads text. Both forms log "getPref".
    unsigned getPref(qwxTextFile* file, const wxString& key, unsigned defaultValue) override { const Guard g = rec("getPref"); return Base::getPref(file, key, defaultValue); }
    void setPref(qwxTextFile* file, const wxString& key, const wxString& value) override { const Guard g = rec("setPref"); return Base::setPref(file, key, value); }
    wxString getPref(qwxTextFile* file, const wxString& key, const wxString& defaultValue) override { const Guard g = rec("getPref"); return Base::getPref(file, key, defaultValue); }
    wxWindow* createGUI(wxWindow* parent) override { const Guard g = rec("createGUI"); return Base::createGUI(parent); }
    qwxModulePanel* getModuleGUI(int position, qwxGenericGUI* editor) override { const Guard g = rec("getModuleGUI"); return Base::getModuleGUI(position, editor); }
    int getCurrentUnitHeight() override { const Guard g = rec("getCurrentUnitHeight"); return Base::getCurrentUnitHeight(); }
    bool hasSubModules() override { const Guard g = rec("hasSubModules"); return Base::hasSubModules(); }
    // Each call from outside adds an entry, also in a loop condition. Walking a list of two
    // elements with getAutoParamList().begin() and a fresh getAutoParamList().end() per test logs
    // it four times: once for begin and three times for end. Keep the reference in a variable when
    // the log is to be compared exactly.
    qwxAutoParamList& getAutoParamList() override { const Guard g = rec("getAutoParamList"); return Base::getAutoParamList(); }
    // The position is a place in the list that getAutoParamList returns, such as its begin(). It
    // has to come from the same engine's list and still be valid when it is passed in.
    wxString getAutoParameterName(qwxAutoParamPos position) override { const Guard g = rec("getAutoParameterName"); return Base::getAutoParameterName(position); }
    float getAutoParameterValue(int index) override { const Guard g = rec("getAutoParameterValue"); return Base::getAutoParameterValue(index); }
    bool getAutoParamMidiMap(qwxAutoParamPos position, int& status, int& data) override { const Guard g = rec("getAutoParamMidiMap"); return Base::getAutoParamMidiMap(position, status, data); }
    wxString getAutoParamSubModuleName(qwxAutoParamPos position) override { const Guard g = rec("getAutoParamSubModuleName"); return Base::getAutoParamSubModuleName(position); }
    int getAutoParamSubModuleNumber(qwxAutoParamPos position) override { const Guard g = rec("getAutoParamSubModuleNumber"); return Base::getAutoParamSubModuleNumber(position); }
    // Base works directly on the caller's buffers. Each block sent from outside adds one entry, so
    // 1000 blocks leave 1000 entries, and the form for interleaved samples below logs the same
    // name.
    void processReplacing32bit(float** inputs, float** outputs, int samples) override { const Guard g = rec("processReplacing32bit"); return Base::processReplacing32bit(inputs, outputs, samples); }
    void processReplacing32bit(float* interleaved, int samples, int channels) override { const Guard g = rec("processReplacing32bit"); return Base::processReplacing32bit(interleaved, samples, channels); }
    int OnGetMaximumChannels() override { const Guard g = rec("OnGetMaximumChannels"); return Base::OnGetMaximumChannels(); }
    const char* OnGetVendor() override { const Guard g = rec("OnGetVendor"); return Base::OnGetVendor(); }
    const char* OnGetEffectName() override { const Guard g = rec("OnGetEffectName"); return Base::OnGetEffectName(); }
    int getAutomatableParameters() override { const Guard g = rec("getAutomatableParameters"); return Base::getAutomatableParameters(); }
    float getExternalSampleRate() override { const Guard g = rec("getExternalSampleRate"); return Base::getExternalSampleRate(); }
    float getInternalSampleRate() override { const Guard g = rec("getInternalSampleRate"); return Base::getInternalSampleRate(); }
    void setExternalSampleRate(float rate) override { const Guard g = rec("setExternalSampleRate"); return Base::setExternalSampleRate(rate); }
    void setChannels(int channels) override { const Guard g = rec("setChannels"); return Base::setChannels(channels); }
    AUTO_PARAMETER_INFO* getAutomatableParameterInfo(int hostIndex) override { const Guard g = rec("getAutomatableParameterInfo"); return Base::getAutomatableParameterInfo(hostIndex); }
    // The type of the argument chooses the overload: 1.0f, true and 3 reach three different
    // methods. A double such as 1.0 does not compile, because float, bool and int are equally good
    // conversions for it.
    bool automationToHost(int id, float value) override { const Guard g = rec("automationToHost"); return Base::automationToHost(id, value); }
    bool automationToHost(int id, bool value) override { const Guard g = rec("automationToHost"); return Base::automationToHost(id, value); }
    bool automationToHost(int id, int value) override { const Guard g = rec("automationToHost"); return Base::automationToHost(id, value); }
    float getHostAutomationFloat_0_1_Now(int hostIndex) override { const Guard g = rec("getHostAutomationFloat_0_1_Now"); return Base::getHostAutomationFloat_0_1_Now(hostIndex); }
    float getHostAutomationFloat_Now(int hostIndex) override { const Guard g = rec("getHostAutomationFloat_Now"); return Base::getHostAutomationFloat_Now(hostIndex); }
    bool setPluginAutomationFloat_0_1(int hostIndex, float value) override { const Guard g = rec("setPluginAutomationFloat_0_1"); return Base::setPluginAutomationFloat_0_1(hostIndex, value); }
    bool setPluginAutomationFloat(int hostIndex, float value) override { const Guard g = rec("setPluginAutomationFloat"); return Base::setPluginAutomationFloat(hostIndex, value); }
    void beginEditGesture() override { const Guard g = rec("beginEditGesture"); return Base::beginEditGesture(); }
    void endEditGesture() override { const Guard g = rec("endEditGesture"); return Base::endEditGesture(); }
    bool setPreset(char* data, int size, bool fromBank) override { const Guard g = rec("setPreset"); return Base::setPreset(data, size, fromBank); }
    // Both pointers go on to Base, which fills them in. This class neither copies nor frees the
    // block, so the ownership rules are those of the engine.
    bool getPreset(char** data, int* size) override { const Guard g = rec("getPreset"); return Base::getPreset(data, size); }
    bool setBank(char* data, int size) override { const Guard g = rec("setBank"); return Base::setBank(data, size); }
    bool getBank(char** data, int* size) override { const Guard g = rec("getBank"); return Base::getBank(data, size); }
    void startPresetTimer() override { const Guard g = rec("startPresetTimer"); return Base::startPresetTimer(); }
    bool testPresetTimerTooClose(int milliseconds) override { const Guard g = rec("testPresetTimerTooClose"); return Base::testPresetTimerTooClose(milliseconds); }
    // A writable char array or a char* lands here, also when it is null. A string literal cannot
    // become a char* and goes to the wxString overload instead. The log shows "setProgramName" for
    // both.
    void setProgramName(char* name) override { const Guard g = rec("setProgramName"); return Base::setProgramName(name); }
    // No buffer size is passed, so the caller must provide room for the whole name and its
    // terminating zero.
    void getProgramName(char* name) override { const Guard g = rec("getProgramName"); return Base::getProgramName(name); }
    int getProgramsInBank() override { const Guard g = rec("getProgramsInBank"); return Base::getProgramsInBank(); }
    const char* getProgramNameIndexed(int index) override { const Guard g = rec("getProgramNameIndexed"); return Base::getProgramNameIndexed(index); }
    int getCurrentProgram() override { const Guard g = rec("getCurrentProgram"); return Base::getCurrentProgram(); }
    bool processMidiMessage(unsigned char status, unsigned char data1, unsigned char data2) override { const Guard g = rec("processMidiMessage"); return Base::processMidiMessage(status, data1, data2); }
    void OnStartStream() override { const Guard g = rec("OnStartStream"); return Base::OnStartStream(); }
    void OnStopStream() override { const Guard g = rec("OnStopStream"); return Base::OnStopStream(); }
    void SayCPU(float load) override { const Guard g = rec("SayCPU"); return Base::SayCPU(load); }
    bool isRunningQualityMode() override { const Guard g = rec("isRunningQualityMode"); return Base::isRunningQualityMode(); }
    // Takes a writable char*, unlike forcefullyRemoveModuleFromStock, so a caller with a string
    // literal has to copy it into a buffer first.
    Vw_miscCoreAccess* findFirstModule(char* moduleId) override { const Guard g = rec("findFirstModule"); return Base::findFirstModule(moduleId); }
    int findFirstFromStock(char* moduleId) override { const Guard g = rec("findFirstFromStock"); return Base::findFirstFromStock(moduleId); }
    void filterFrameMenu(wxMenuBar* menus) override { const Guard g = rec("filterFrameMenu"); return Base::filterFrameMenu(menus); }
    void processCustomMenuCommand(int command) override { const Guard g = rec("processCustomMenuCommand"); return Base::processCustomMenuCommand(command); }
    qwxPresetManager* getPresetManager() override { const Guard g = rec("getPresetManager"); return Base::getPresetManager(); }
    void scheduleFadeWholeChunk(bool fadeIn) override { const Guard g = rec("scheduleFadeWholeChunk"); return Base::scheduleFadeWholeChunk(fadeIn); }
    void forcefullyRemoveModuleFromStock(const char* moduleId) override { const Guard g = rec("forcefullyRemoveModuleFromStock"); return Base::forcefullyRemoveModuleFromStock(moduleId); }

private:
    // Only calls from outside count; the engine's calls to itself are its own business.
    struct Guard {
        // Refers to m_depth of the engine that made the Guard, so a Guard must not outlive its
        // engine. As a local variable of an override it ends with the call.
        int& depth;
        // Runs on every way out, also when Base throws. Without that, the depth would stay raised
        // after an exception and all later calls to this engine would be missing from the log.
        ~Guard() { --depth; }
    };
    // The name is typed by hand in each override and has to match the method, since tests compare
    // the text. The Guard is returned as an unnamed temporary that becomes the caller's g; with an
    // extra copy, two destructors would run and the depth would drop twice for one call.
    Guard rec(const char* name) {
        // The depth is raised on every call, logged or not, because each Guard lowers it again.
        // Example with the tag "a": loadProgram from outside finds 0, logs "a:loadProgram" and
        // raises the depth to 1. An overridden method called from inside finds 1, logs nothing and
        // raises it to 2; on the way back it falls to 1 and then 0. The counter is a plain int, so
        // one engine should be called from one thread at a time.
        if (m_depth++ == 0) engineCalls().push_back(m_tag + ":" + name);
        return Guard{m_depth};
    }
    // Engines share the one list behind engineCalls(), so only the tag tells whose call an entry
    // is. Two engines in the same test need different tags.
    std::string m_tag;
    // Counted per engine: when one recording engine is called during a call to another, its own
    // depth is still 0 and the call is logged.
    int m_depth = 0;
};

// Records the automation calls and each question for the format.
struct FakeWrapper : vlxtest::RecordingWrapper {
    // With this on, a question for the format adds "format" to the hooks list. Tests that compare
    // hooks exactly have to clear the list first or expect that entry.
    FakeWrapper() { logFormatQueries = true; }
};
