// The format wrapper answers each interface operation by forwarding it to the
// current engine, by calling every engine it holds, or neutrally by itself.
#include <gtest/gtest.h>

#include <functional>

#include "EngineDoubles.h"
#include "tests/support/TestSupport.h"

namespace {

// Arguments that stay valid across one call.
struct CallArgs {
    // The scalars f, i and b receive the results of the paramFromCoreDefault overloads, which take
    // references and so need real variables. The MIDI map query uses i for both of its outputs.
    float f = 0;
    int i = 0;
    bool b = false;
    // getPreset and getBank get the addresses of data and size to fill in. The pointer starts null
    // so that the delete[] after each row is valid even when nothing was handed out.
    char* data = nullptr;
    int size = 0;
    // Eight samples per channel, which is the longest block the tests pass with these buffers.
    float left[8] = {};
    float right[8] = {};
    // The pointers refer to the arrays of this very object. A copied CallArgs would still point at
    // the arrays of the original, so build a new one in place instead of copying.
    float* channels[2] = {left, right};
    // Room for one interleaved block of 8 times 2 samples, the sizes used in the fade test.
    float interleaved[16] = {};
    // A writable buffer, because several operations take a plain char* and getProgramName may
    // write into it. It starts as "x" followed by zeros.
    char text[64] = "x";
    // One entry is enough to make begin() a position that may be dereferenced. An empty list would
    // only offer its end.
    qwxAutoParamList map{{0, 1, -1, -1}};
};

// Forward means the current engine alone and All means each engine held, in whatever slot. Slot0
// means the engines of both kinds in slot 0, current or not. Neutral means no engine is called at
// all.
enum Group { Forward, All, Slot0, Neutral };

// One row pairs an operation with the group that predicts its engine calls and with a function
// that performs it. When an operation of the wrapper changes from neutral to forwarded, its row
// has to change group as well.
struct Row {
    // The part before the bracket must match the name the engine doubles record, letter for
    // letter. The parameter list after it only tells overloads apart in the failure output.
    const char* operation;
    Group group;
    // The target is the interface type, so the argument types pick the overload among those the
    // interface declares: int(0), 0.0f and false reach three different versions of
    // paramToCoreDefault as second argument.
    std::function<void(Vw_miscNativeAccess&, CallArgs&)> call;
};

// Every operation of the interface, in its order, with the way the wrapper answers it.
const Row kRows[] = {
    {"postCtor(int, int)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.postCtor(int(0), int(0)); }},
    {"getGUISize()", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getGUISize(); }},
    {"getGUI()", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getGUI(); }},
    {"unreferenceGUI()", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.unreferenceGUI(); }},
    {"paramToCoreDefault(int, float)", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.paramToCoreDefault(int(0), 0.0f); }},
    {"paramToCoreDefault(int, int)", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.paramToCoreDefault(int(0), int(0)); }},
    {"paramToCoreDefault(int, bool)", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.paramToCoreDefault(int(0), false); }},
    {"paramFromCoreDefault(int, float&)", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.paramFromCoreDefault(int(0), a.f); }},
    {"paramFromCoreDefault(int, int&)", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.paramFromCoreDefault(int(0), a.i); }},
    {"paramFromCoreDefault(int, bool&)", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.paramFromCoreDefault(int(0), a.b); }},
    {"getChainHeaderGUI()", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getChainHeaderGUI(); }},
    {"setNullPreset()", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.setNullPreset(); }},
    {"hasModuleTweakAbility()", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.hasModuleTweakAbility(); }},
    {"openModuleTweak(qwxModulePanel*)", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.openModuleTweak(nullptr); }},
    {"getControlCallbacks()", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getControlCallbacks(); }},
    {"indexOfModuleCore(Vw_miscCoreAccess*)", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.indexOfModuleCore(nullptr); }},
    {"moveModule(int, int)", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.moveModule(int(0), int(0)); }},
    {"insertModuleLast(int)", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.insertModuleLast(int(0)); }},
    {"deleteModule(Vw_miscCoreAccess*)", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.deleteModule(nullptr); }},
    {"replaceModule(Vw_miscCoreAccess*, int)", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.replaceModule(nullptr, int(0)); }},
    {"insertModuleAfter(Vw_miscCoreAccess*, int)", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.insertModuleAfter(nullptr, int(0)); }},
    {"insertModuleBefore(Vw_miscCoreAccess*, int)", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.insertModuleBefore(nullptr, int(0)); }},
    {"getCurrentModuleNumber()", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getCurrentModuleNumber(); }},
    {"prepareProcessing()", All, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.prepareProcessing(); }},
    {"unprepareProcessing()", All, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.unprepareProcessing(); }},
    {"enableLimiter(bool)", All, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.enableLimiter(false); }},
    {"setMidiAwareGlobally(bool)", All, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.setMidiAwareGlobally(false); }},
    {"isMidiAwareGlobally()", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.isMidiAwareGlobally(); }},
    {"saveSnapshotOfModules()", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.saveSnapshotOfModules(); }},
    {"getAboutCopyrights()", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getAboutCopyrights(); }},
    {"getAboutCredits()", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getAboutCredits(); }},
    {"doSkipProcessing(bool, bool)", All, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.doSkipProcessing(false, false); }},
    {"dontSkipProcessing()", All, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.dontSkipProcessing(); }},
    {"getAvailableCores()", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getAvailableCores(); }},
    {"getAvailableCategories()", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getAvailableCategories(); }},
    {"isSplitterModule(int)", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.isSplitterModule(int(0)); }},
    {"getCategoryFromId(const wxString&)", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getCategoryFromId(wxString("x")); }},
    {"getCriticalSectionGUI()", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getCriticalSectionGUI(); }},
    {"createNewMidiMap(int, int, int, int)", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.createNewMidiMap(int(0), int(0), int(0), int(0)); }},
    {"dialogMidiMap(wxWindow*, int, int)", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.dialogMidiMap(nullptr, int(0), int(0)); }},
    {"getProductString()", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getProductString(); }},
    {"getCurrentDacLevelDb()", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getCurrentDacLevelDb(); }},
    {"getCurrentInputLevelDb()", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getCurrentInputLevelDb(); }},
    {"getCurrentOutputLevelDb()", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getCurrentOutputLevelDb(); }},
    {"getCurrentLimiting()", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getCurrentLimiting(); }},
    {"OnEnableBankSelectionGUI()", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.OnEnableBankSelectionGUI(); }},
    {"getHelpFile()", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getHelpFile(); }},
    {"OnOpenAbout(wxWindow*)", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.OnOpenAbout(nullptr); }},
    {"applyAllOptions()", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.applyAllOptions(); }},
    {"selectBank(int)", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.selectBank(int(0)); }},
    {"loadProgram(int)", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.loadProgram(int(0)); }},
    {"savePresetToBank(const wxString&, int, const wxString&, int)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.savePresetToBank(wxString("x"), int(0), wxString("x"), int(0)); }},
    {"clearProgram(bool)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.clearProgram(false); }},
    {"getCurrentlySelectedBank()", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getCurrentlySelectedBank(); }},
    {"getCurrentlySelectedPreset()", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getCurrentlySelectedPreset(); }},
    {"exportBank()", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.exportBank(); }},
    {"importBank()", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.importBank(); }},
    {"exportProgram(const wxString&)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.exportProgram(wxString("x")); }},
    {"importProgram(const wxString&)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.importProgram(wxString("x")); }},
    {"deleteBank(int)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.deleteBank(int(0)); }},
    {"newBank()", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.newBank(); }},
    {"OnGetProgramFileSuffix()", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.OnGetProgramFileSuffix(); }},
    {"resetNormalizeInput()", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.resetNormalizeInput(); }},
    {"doNormalizeInput(bool)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.doNormalizeInput(false); }},
    {"resetNormalizeOutput()", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.resetNormalizeOutput(); }},
    {"doNormalizeOutput(bool)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.doNormalizeOutput(false); }},
    {"isLimiterEnabled()", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.isLimiterEnabled(); }},
    {"getProgramName()", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getProgramName(); }},
    {"setProgramName(const wxString&)", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.setProgramName(wxString("x")); }},
    {"openOptionsFile(bool)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.openOptionsFile(false); }},
    {"closeOptionsFile(qwxTextFile*)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.closeOptionsFile(nullptr); }},
    {"setPrefBool(qwxTextFile*, const wxString&, bool)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.setPrefBool(nullptr, wxString("x"), false); }},
    {"setPrefBool(const wxString&, bool)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.setPrefBool(wxString("x"), false); }},
    {"getPrefBool(qwxTextFile*, const wxString&, bool)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getPrefBool(nullptr, wxString("x"), false); }},
    {"getPrefBool(const wxString&, bool)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getPrefBool(wxString("x"), false); }},
    {"setPref(qwxTextFile*, const wxString&, unsigned)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.setPref(nullptr, wxString("x"), 0u); }},
    {"getPref(qwxTextFile*, const wxString&, unsigned)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getPref(nullptr, wxString("x"), 0u); }},
    {"setPref(qwxTextFile*, const wxString&, const wxString&)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.setPref(nullptr, wxString("x"), wxString("x")); }},
    {"getPref(qwxTextFile*, const wxString&, const wxString&)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getPref(nullptr, wxString("x"), wxString("x")); }},
    {"createGUI(wxWindow*)", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.createGUI(nullptr); }},
    {"getModuleGUI(int, qwxGenericGUI*)", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getModuleGUI(int(0), nullptr); }},
    {"getCurrentUnitHeight()", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getCurrentUnitHeight(); }},
    {"hasSubModules()", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.hasSubModules(); }},
    {"getAutoParamList()", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getAutoParamList(); }},
    {"getAutoParameterName(qwxAutoParamPos)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getAutoParameterName(a.map.begin()); }},
    {"getAutoParameterValue(int)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getAutoParameterValue(int(0)); }},
    {"getAutoParamMidiMap(qwxAutoParamPos, int&, int&)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getAutoParamMidiMap(a.map.begin(), a.i, a.i); }},
    {"getAutoParamSubModuleName(qwxAutoParamPos)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getAutoParamSubModuleName(a.map.begin()); }},
    {"getAutoParamSubModuleNumber(qwxAutoParamPos)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getAutoParamSubModuleNumber(a.map.begin()); }},
    {"processReplacing32bit(float**, float**, int)", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.processReplacing32bit(a.channels, a.channels, int(0)); }},
    {"processReplacing32bit(float*, int, int)", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.processReplacing32bit(a.interleaved, int(0), int(0)); }},
    {"OnGetMaximumChannels()", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.OnGetMaximumChannels(); }},
    {"OnGetVendor()", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.OnGetVendor(); }},
    {"OnGetEffectName()", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.OnGetEffectName(); }},
    {"getAutomatableParameters()", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getAutomatableParameters(); }},
    {"getExternalSampleRate()", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getExternalSampleRate(); }},
    {"getInternalSampleRate()", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getInternalSampleRate(); }},
    {"setExternalSampleRate(float)", All, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.setExternalSampleRate(0.0f); }},
    {"setChannels(int)", All, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.setChannels(int(0)); }},
    {"getAutomatableParameterInfo(int)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getAutomatableParameterInfo(int(0)); }},
    {"automationToHost(int, float)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.automationToHost(int(0), 0.0f); }},
    {"automationToHost(int, bool)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.automationToHost(int(0), false); }},
    {"automationToHost(int, int)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.automationToHost(int(0), int(0)); }},
    {"getHostAutomationFloat_0_1_Now(int)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getHostAutomationFloat_0_1_Now(int(0)); }},
    {"getHostAutomationFloat_Now(int)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getHostAutomationFloat_Now(int(0)); }},
    {"setPluginAutomationFloat_0_1(int, float)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.setPluginAutomationFloat_0_1(int(0), 0.0f); }},
    {"setPluginAutomationFloat(int, float)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.setPluginAutomationFloat(int(0), 0.0f); }},
    {"beginEditGesture()", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.beginEditGesture(); }},
    {"endEditGesture()", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.endEditGesture(); }},
    {"setPreset(char*, int, bool)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.setPreset(a.text, int(0), false); }},
    {"getPreset(char**, int*)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getPreset(&a.data, &a.size); }},
    {"setBank(char*, int)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.setBank(a.text, int(0)); }},
    {"getBank(char**, int*)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getBank(&a.data, &a.size); }},
    {"startPresetTimer()", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.startPresetTimer(); }},
    {"testPresetTimerTooClose(int)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.testPresetTimerTooClose(int(0)); }},
    {"setProgramName(char*)", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.setProgramName(a.text); }},
    {"getProgramName(char*)", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getProgramName(a.text); }},
    {"getProgramsInBank()", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getProgramsInBank(); }},
    {"getProgramNameIndexed(int)", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getProgramNameIndexed(int(0)); }},
    {"getCurrentProgram()", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getCurrentProgram(); }},
    {"processMidiMessage(unsigned char, unsigned char, unsigned char)", Forward, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.processMidiMessage((unsigned char)0, (unsigned char)0, (unsigned char)0); }},
    {"OnStartStream()", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.OnStartStream(); }},
    {"OnStopStream()", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.OnStopStream(); }},
    {"SayCPU(float)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.SayCPU(0.0f); }},
    {"isRunningQualityMode()", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.isRunningQualityMode(); }},
    {"findFirstModule(char*)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.findFirstModule(a.text); }},
    {"findFirstFromStock(char*)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.findFirstFromStock(a.text); }},
    {"filterFrameMenu(wxMenuBar*)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.filterFrameMenu(nullptr); }},
    {"processCustomMenuCommand(int)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.processCustomMenuCommand(int(0)); }},
    {"getPresetManager()", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.getPresetManager(); }},
    {"scheduleFadeWholeChunk(bool)", Neutral, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.scheduleFadeWholeChunk(false); }},
    {"forcefullyRemoveModuleFromStock(const char*)", Slot0, [](Vw_miscNativeAccess& e, CallArgs& a) { (void)a; e.forcefullyRemoveModuleFromStock(a.text); }},};

// Three recording engines stand in the wrapper: a float one and a double one in slot 0, and a
// float one in slot 1. That is the smallest set that separates the current engine, slot 0 and all
// engines from each other. Every engine writes to one shared call list, so the order of calls
// across engines can be compared too.
class WrapperTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The label becomes the prefix of each recorded call, as in "f0:getGUI". It consists of
        // the kind and the slot number.
        float0 = new RecordingEngine<float, 0>(&wrapper, "f0");
        double0 = new RecordingEngine<double, 1>(&wrapper, "d0");
        float1 = new RecordingEngine<float, 0>(&wrapper, "f1");
        wrapper.engines32[0] = float0;
        wrapper.engines64[0] = double0;
        wrapper.engines32[1] = float1;
        // The first argument is the slot and the second the kind, 0 for the float engines and 1
        // for the double ones, so float0 becomes current.
        wrapper.selectEngine(0, 0);
        // Cleared last, so nothing recorded during set-up or by an earlier test ends up in the
        // lists the tests compare.
        engineCalls().clear();
    }
    void TearDown() override {
        // The engines were made with new in SetUp and not by the factory, so they are deleted here
        // directly. Deleting a null pointer does nothing, so the empty slots need no check.
        for (int i = 0; i < qwxFormatWrapper::ENGINE_SLOTS; ++i) {
            delete wrapper.engines32[i];
            delete wrapper.engines64[i];
            // The wrapper is destroyed after this method, and its slots must not point at deleted
            // engines by then.
            wrapper.engines32[i] = nullptr;
            wrapper.engines64[i] = nullptr;
        }
    }

    // Declared before the wrapper, so the folders are set up first and go away last.
    vlxtest::SharedFolders folders;
    FakeWrapper wrapper;
    // These point at the same objects as the slots but keep the concrete type, which gives the
    // tests access to prepareResult. The slots are used for deleting, so these must not be deleted
    // as well.
    RecordingEngine<float, 0>* float0 = nullptr;
    RecordingEngine<double, 1>* double0 = nullptr;
    RecordingEngine<float, 0>* float1 = nullptr;
};

// Cuts the signature at its first bracket: "getPref(qwxTextFile*, const wxString&, unsigned)"
// becomes "getPref". Text without a bracket comes back whole, since find then returns npos.
std::string nameOf(const char* operation) {
    const std::string text(operation);
    return text.substr(0, text.find('('));
}

// Each round makes one call on the wrapper, derives the expected engine calls from the row's group
// and compares them with the recorded list.
TEST_F(WrapperTest, EveryOperationReachesTheEnginesItsRowNames) {
    // The fixed count guards the table against lost rows. Adding or removing an operation means
    // changing both the table and this number.
    ASSERT_EQ(sizeof(kRows) / sizeof(kRows[0]), 132u);
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.operation);
        engineCalls().clear();
        // New arguments for every row, so an output written by one call cannot leak into the next.
        CallArgs args;
        row.call(wrapper, args);
        const std::string name = nameOf(row.operation);
        std::vector<std::string> expected;
        // The expected list starts empty and the neutral case leaves it so, which means that even
        // a single engine call fails such a row.
        switch (row.group) {
            case Forward: expected = {"f0:" + name}; break;
            // The order is part of the check. The wrapper goes slot by slot and takes the float
            // engine before the double one; going kind by kind would give f0, f1, d0.
            case All: expected = {"f0:" + name, "d0:" + name, "f1:" + name}; break;
            // The engine f1 is missing here because it stands in slot 1.
            case Slot0: expected = {"f0:" + name, "d0:" + name}; break;
            case Neutral: break;
        }
        // Comparing whole lists also catches an engine called twice, in the wrong order or without
        // need.
        EXPECT_EQ(engineCalls(), expected);
        // A buffer handed out through data belongs to the caller. For all other rows the pointer
        // is still null and the delete does nothing.
        delete[] args.data;
    }
}

TEST_F(WrapperTest, NeutralAnswersIgnoreTheEngineState) {
    double0->prepareResult = true;
    // Makes the double engine current. It reports quality mode, so the false from the wrapper
    // below cannot be a forwarded answer.
    wrapper.selectEngine(0, 1);
    EXPECT_TRUE(double0->isRunningQualityMode());
    EXPECT_FALSE(wrapper.isRunningQualityMode());
    // The default passed in is true, so the false shows that the wrapper does not hand the default
    // back either.
    EXPECT_FALSE(wrapper.getPrefBool("log", true));
    // The neutral number is -1 converted to unsigned, 4294967295 with 32 bits. The default of 5 is
    // not used, so a caller must not take this result for a stored height.
    EXPECT_EQ(wrapper.getPref(nullptr, "unit_height", 5u), unsigned(-1));
    // The neutral text is an empty string and not the fallback given by the caller.
    EXPECT_EQ(wrapper.getPref(nullptr, "key", wxString("fallback")), wxString());
    EXPECT_EQ(wrapper.getCurrentlySelectedBank(), -1);
    EXPECT_EQ(wrapper.getCurrentlySelectedPreset(), -1);
    EXPECT_EQ(wrapper.newBank(), -1);
    EXPECT_EQ(wrapper.importProgram("p"), -1);
    // Saving answers 0, unlike the -1 of the bank and import calls above, so callers cannot test
    // all of these operations for the same value.
    EXPECT_EQ(wrapper.savePresetToBank("b", 1, "p", 2), 0);
    EXPECT_EQ(wrapper.OnGetProgramFileSuffix(), wxString());
    EXPECT_EQ(wrapper.getControlCallbacks(), nullptr);
    // The current engine does have callbacks, which proves that the null above is the wrapper's
    // own answer.
    EXPECT_NE(double0->getControlCallbacks(), nullptr);
    EXPECT_EQ(wrapper.getPresetManager(), nullptr);
    EXPECT_FALSE(wrapper.setPreset(nullptr, 0, true));
    // Gives the engine one mapping. Without it both lists would be empty and the next two checks
    // could not tell the wrapper's answer from the engine's.
    double0->createNewMidiMap(0, 1, 176, 7);
    EXPECT_TRUE(wrapper.getAutoParamList().empty());
    EXPECT_FALSE(double0->getAutoParamList().empty());
    EXPECT_FLOAT_EQ(wrapper.getHostAutomationFloat_Now(0), 0.0f);
}

TEST_F(WrapperTest, ForwardedAnswersAreTheCurrentEnginesOwn) {
    EXPECT_EQ(wrapper.getAboutCredits(), float0->getAboutCredits());
    EXPECT_EQ(wrapper.getAboutCopyrights(), float0->getAboutCopyrights());
    // Both texts must differ, otherwise the two comparisons above would still pass if the wrapper
    // had the two operations swapped.
    EXPECT_NE(wrapper.getAboutCredits(), wrapper.getAboutCopyrights());
    // The address is compared: callers must get the engine's own lock, because locking another
    // object would not keep them apart from code that uses the engine's.
    EXPECT_EQ(wrapper.getCriticalSectionGUI(), float0->getCriticalSectionGUI());
    EXPECT_EQ(wrapper.getProductString(), wxString("Ostrel Electronics Vorlance"));
    EXPECT_EQ(wrapper.getHelpFile(), wxString("userguide.pdf"));
    EXPECT_EQ(wrapper.OnGetMaximumChannels(), 2);
}

TEST_F(WrapperTest, PreparationStopsAtTheFirstEngineThatFails) {
    // All three engines succeed at first, so the failure further down can only come from the flag
    // changed in between.
    EXPECT_TRUE(wrapper.prepareProcessing());
    double0->prepareResult = false;
    engineCalls().clear();
    EXPECT_FALSE(wrapper.prepareProcessing());
    // The list ends at d0, so f1 is not asked once an engine has failed. It also holds no
    // unprepareProcessing entry: the wrapper does not undo the preparation of f0, and that is left
    // to the caller.
    EXPECT_EQ(engineCalls(), (std::vector<std::string>{"f0:prepareProcessing", "d0:prepareProcessing"}));

    // With no engine there is nothing that can fail, so both calls report success and not an
    // error.
    FakeWrapper empty;
    EXPECT_TRUE(empty.prepareProcessing());
    EXPECT_TRUE(empty.unprepareProcessing());
}

TEST_F(WrapperTest, SelectEngineTakesKindZeroOrOneOnly) {
    wrapper.selectEngine(0, 1);
    EXPECT_EQ(wrapper.currentEngine, static_cast<Vw_miscNativeAccess*>(double0));
    // Slot 1 with kind 0 is the second float engine, which shows that slot and kind are not mixed
    // up.
    wrapper.selectEngine(1, 0);
    EXPECT_EQ(wrapper.currentEngine, static_cast<Vw_miscNativeAccess*>(float1));
    // An unknown kind is neither clamped to a valid one nor ignored: the former engine is dropped
    // and currentEngine becomes null.
    wrapper.selectEngine(0, 2);
    EXPECT_EQ(wrapper.currentEngine, nullptr);
    // ENGINE_SLOTS is the first index past the end of the arrays, so the range has to be checked
    // before the slot is read.
    wrapper.selectEngine(qwxFormatWrapper::ENGINE_SLOTS, 0);
    EXPECT_EQ(wrapper.currentEngine, nullptr);
}

TEST_F(WrapperTest, PendingSwitchToAnEmptySlotIsDropped) {
    // Index and kind together form one request for a switch, which the next processing call picks
    // up. SetUp fills only slots 0 and 1, so slot 5 has no engine.
    wrapper.pendingEngineIndex = 5;
    wrapper.pendingEngineKind = 0;
    CallArgs args;
    wrapper.processReplacing32bit(args.channels, args.channels, 8);
    // No fade entry appears, so the target is looked up before any engine is told to fade. The
    // block itself is still processed by the current engine.
    EXPECT_EQ(engineCalls(), (std::vector<std::string>{"f0:processReplacing32bit"}));
    EXPECT_EQ(wrapper.currentEngine, static_cast<Vw_miscNativeAccess*>(float0));
    // The request is cleared although nothing was switched, so it is not tried again with every
    // following block. The value -1 in both fields means that no request is waiting.
    EXPECT_EQ(wrapper.pendingEngineIndex, -1);
    EXPECT_EQ(wrapper.pendingEngineKind, -1);
}

TEST_F(WrapperTest, PendingSwitchFadesAroundOneBlockThenSelects) {
    // Asks for slot 0, kind 1, which is double0, while float0 is still current.
    wrapper.pendingEngineIndex = 0;
    wrapper.pendingEngineKind = 1;
    CallArgs args;
    wrapper.processReplacing32bit(args.channels, args.channels, 8);
    // Both engines have their fade scheduled before any sample is processed, the old one first.
    // The old engine then renders this block alone, so the fade on it takes effect in the last
    // block it delivers.
    EXPECT_EQ(engineCalls(), (std::vector<std::string>{"f0:scheduleFadeWholeChunk", "d0:scheduleFadeWholeChunk",
                                                        "f0:processReplacing32bit"}));
    // The change of engine comes after the block, so no block is split between two engines. The
    // caller sees the new one from the next call on.
    EXPECT_EQ(wrapper.currentEngine, static_cast<Vw_miscNativeAccess*>(double0));
    EXPECT_EQ(wrapper.pendingEngineIndex, -1);
    EXPECT_EQ(wrapper.pendingEngineKind, -1);

    engineCalls().clear();
    // The other overload is used for the second block, so the switch is seen to hold for both.
    // Eight times two samples fill the interleaved buffer exactly.
    wrapper.processReplacing32bit(args.interleaved, 8, 2);
    // Only the new engine is called and no further fade is scheduled, because the request was used
    // up by the block before.
    EXPECT_EQ(engineCalls(), (std::vector<std::string>{"d0:processReplacing32bit"}));
}

TEST(AutomationFeature, ProcessWideFlagStartsTrue) {
    // This looks at the starting value, so it holds only as long as nothing earlier in the process
    // has changed the flag.
    EXPECT_TRUE(isAutomationFeatureAvailable());
    setAutomationFeatureAvailable(false);
    // Reads the global directly, to show that the setter and the getter work on this same
    // variable.
    EXPECT_FALSE(g_isAutomationFeatureAvailable);
    EXPECT_FALSE(isAutomationFeatureAvailable());
    // The flag outlives the test, so it is set back to true for whatever runs later in the
    // process.
    setAutomationFeatureAvailable(true);
    EXPECT_TRUE(isAutomationFeatureAvailable());
}

}  // namespace
