/*
 * Presents a set of engines as a single one. Each slot index can hold a float engine and a double
 * engine, and currentEngine points to the one in use. Calls about the editor, the chain and
 * programs go to that engine alone, set-up calls go to every filled slot, and the rest get a fixed
 * neutral answer. A change of engine is requested through pendingEngineIndex and pendingEngineKind
 * and carried out around one audio block. Forwarding does not test currentEngine, so a filled slot
 * must be selected before the first forwarded call.
 */
#include "qwxAudioPlugin/qwxFormatWrapper.h"

#include "qwxAudioPlugin/qwxcGenericNative.h"
#include "qwxMessage/qwxLog.h"

// One flag for the whole process, shared by all wrappers and on until someone turns it off.
bool g_isAutomationFeatureAvailable = true;

void setAutomationFeatureAvailable(bool available) {
    g_isAutomationFeatureAvailable = available;
}

bool isAutomationFeatureAvailable() {
    return g_isAutomationFeatureAvailable;
}

namespace {

// Every filled slot: for each index the real-time engine first, then the mix-down one.
template <typename F>
void visitSlots(qwxcGenericNative<float, 0>* const* engines32, qwxcGenericNative<double, 1>* const* engines64,
                F&& call) {
    // The order matters to prepareProcessing and unprepareProcessing, which stop calling engines
    // after the first failure.
    for (int i = 0; i < qwxFormatWrapper::ENGINE_SLOTS; ++i) {
        // The two engine types are unrelated template instances; the cast to their common
        // interface lets one callable serve both.
        if (engines32[i]) call(static_cast<Vw_miscNativeAccess*>(engines32[i]));
        if (engines64[i]) call(static_cast<Vw_miscNativeAccess*>(engines64[i]));
    }
}

}  // namespace


qwxFormatWrapper::qwxFormatWrapper() {
    // Null marks an empty slot. visitSlots, selectEngine and the pending lookup all depend on it,
    // so the arrays must be cleared before anything else runs.
    for (int i = 0; i < ENGINE_SLOTS; ++i) {
        engines32[i] = nullptr;
        engines64[i] = nullptr;
    }
}

// The engines belong to the factory's counterpart, destroyOurNativePlug.
qwxFormatWrapper::~qwxFormatWrapper() {}

// Changes engines at once and without a fade. Kind 0 takes the float engine and kind 1 the double
// one, so (1, 0) selects engines32[1] and (1, 1) selects engines64[1].
void qwxFormatWrapper::selectEngine(int index, int kind) {
    TKL_SCOPE("selectEngine");
    // Cleared first, so a bad index or an unknown kind leaves no engine selected instead of the
    // previous one. An empty slot ends the same way.
    currentEngine = nullptr;
    if (index < 0 || index >= ENGINE_SLOTS) return;
    if (kind == 0) currentEngine = engines32[index];
    else if (kind == 1) currentEngine = engines64[index];
}

// Finds the engine a pending switch leads to without selecting it, or null for an index out of
// range or an empty slot. The kind must be 0 or 1: any other non-zero value is read as 1 here, but
// selectEngine matches only those two.
static Vw_miscNativeAccess* pendingEngineOf(qwxFormatWrapper& wrapper) {
    if (wrapper.pendingEngineIndex < 0 || wrapper.pendingEngineIndex >= qwxFormatWrapper::ENGINE_SLOTS) return nullptr;
    if (wrapper.pendingEngineKind != 0) return wrapper.engines64[wrapper.pendingEngineIndex];
    return wrapper.engines32[wrapper.pendingEngineIndex];
}

// A pending switch fades the current engine out over this block and the next
// engine in over its next one.
// A switch to a slot without an engine is dropped: the next block would find none.
void qwxFormatWrapper::beginSwitchToChannel() {
    // A switch is pending only when both fields are set; -1 in either of them means there is
    // nothing to do.
    if (pendingEngineIndex == -1 || pendingEngineKind == -1) return;
    TKL_SCOPE("prepareSwitchToChannel");
    Vw_miscNativeAccess* next = pendingEngineOf(*this);
    if (!next) {
        TKLLOG(TKL_LOG_BUG, "No engine in slot %d of kind %d. Switch dropped.", pendingEngineIndex, pendingEngineKind);
        // With both fields reset, endSwitchToChannel returns early after this block and the
        // current engine stays selected.
        pendingEngineIndex = -1;
        pendingEngineKind = -1;
        return;
    }
    // Must be asked before the block is processed, because this block is the last one the outgoing
    // engine gets.
    currentEngine->scheduleFadeWholeChunk(false);
    // The next engine does not run in this block, so its fade waits for the first block it is
    // given.
    next->scheduleFadeWholeChunk(true);
}

// Runs after the block, so that the outgoing engine has played its fade. With (1, 0) pending at
// block 10, the old engine fades out in block 10 and engines32[1] fades in during block 11; the
// two never sound together.
void qwxFormatWrapper::endSwitchToChannel() {
    if (pendingEngineIndex == -1 || pendingEngineKind == -1) return;
    selectEngine(pendingEngineIndex, pendingEngineKind);
    // Reset only after selectEngine has read them. Left set, they would start the same switch
    // again with the next block.
    pendingEngineIndex = -1;
    pendingEngineKind = -1;
}

// Bank and program are ignored here and no engine is told of them.
void qwxFormatWrapper::postCtor(int /*bank*/, int /*program*/) {}

// From here on, a call that simply forwards acts on the current engine alone and hands back its
// answer unchanged.
wxSize qwxFormatWrapper::getGUISize() {
    return currentEngine->getGUISize();
}

wxWindow* qwxFormatWrapper::getGUI() {
    return currentEngine->getGUI();
}

void qwxFormatWrapper::unreferenceGUI() {
    currentEngine->unreferenceGUI();
}

// The other slots keep their own value, so a switch also changes which value is heard.
bool qwxFormatWrapper::paramToCoreDefault(int id, float value) {
    return currentEngine->paramToCoreDefault(id, value);
}

bool qwxFormatWrapper::paramToCoreDefault(int id, int value) {
    return currentEngine->paramToCoreDefault(id, value);
}

bool qwxFormatWrapper::paramToCoreDefault(int id, bool value) {
    return currentEngine->paramToCoreDefault(id, value);
}

// The reference is passed straight on, so the engine writes into the caller's variable.
bool qwxFormatWrapper::paramFromCoreDefault(int id, float& value) {
    return currentEngine->paramFromCoreDefault(id, value);
}

bool qwxFormatWrapper::paramFromCoreDefault(int id, int& value) {
    return currentEngine->paramFromCoreDefault(id, value);
}

bool qwxFormatWrapper::paramFromCoreDefault(int id, bool& value) {
    return currentEngine->paramFromCoreDefault(id, value);
}

chainHeaderPanel* qwxFormatWrapper::getChainHeaderGUI() {
    return currentEngine->getChainHeaderGUI();
}

bool qwxFormatWrapper::setNullPreset() {
    return currentEngine->setNullPreset();
}

bool qwxFormatWrapper::hasModuleTweakAbility() {
    return currentEngine->hasModuleTweakAbility();
}

bool qwxFormatWrapper::openModuleTweak(qwxModulePanel* panel) {
    return currentEngine->openModuleTweak(panel);
}

// Null even while an engine is selected: controls that reach the engines through the wrapper have
// nobody to report grabs to.
qwxControlCallback* qwxFormatWrapper::getControlCallbacks() {
    return nullptr;
}

int qwxFormatWrapper::indexOfModuleCore(Vw_miscCoreAccess* module) {
    return currentEngine->indexOfModuleCore(module);
}

// Edits of the chain touch the current engine only; the chains in the other slots stay as they
// are.
bool qwxFormatWrapper::moveModule(int from, int to) {
    return currentEngine->moveModule(from, to);
}

void qwxFormatWrapper::insertModuleLast(int registryIndex) {
    currentEngine->insertModuleLast(registryIndex);
}

void qwxFormatWrapper::deleteModule(Vw_miscCoreAccess* module) {
    currentEngine->deleteModule(module);
}

void qwxFormatWrapper::replaceModule(Vw_miscCoreAccess* module, int registryIndex) {
    currentEngine->replaceModule(module, registryIndex);
}

void qwxFormatWrapper::insertModuleAfter(Vw_miscCoreAccess* module, int registryIndex) {
    currentEngine->insertModuleAfter(module, registryIndex);
}

void qwxFormatWrapper::insertModuleBefore(Vw_miscCoreAccess* module, int registryIndex) {
    currentEngine->insertModuleBefore(module, registryIndex);
}

int qwxFormatWrapper::getCurrentModuleNumber() {
    return currentEngine->getCurrentModuleNumber();
}

// Prepares every filled slot, not just the current one, so that a later switch finds its engine
// ready. With no slot filled the answer is true.
bool qwxFormatWrapper::prepareProcessing() {
    bool result = true;
    visitSlots(engines32, engines64, [&](Vw_miscNativeAccess* engine) {
        // Once an engine fails, the rest are visited but not called, which also keeps the false
        // from being overwritten. If engines32[0] succeeds and engines64[0] fails, engines32[1] is
        // not prepared, and engines32[0] stays prepared.
        if (result) result = engine->prepareProcessing();
    });
    return result;
}

// Stops at the first failure just as prepareProcessing does, so after a false result the engines
// in later slots have not been called.
bool qwxFormatWrapper::unprepareProcessing() {
    bool result = true;
    visitSlots(engines32, engines64, [&](Vw_miscNativeAccess* engine) {
        if (result) result = engine->unprepareProcessing();
    });
    return result;
}

// Goes to all slots, so that the setting does not change with a switch.
void qwxFormatWrapper::enableLimiter(bool on) {
    visitSlots(engines32, engines64, [&](Vw_miscNativeAccess* engine) { engine->enableLimiter(on); });
}

void qwxFormatWrapper::setMidiAwareGlobally(bool on) {
    visitSlots(engines32, engines64, [&](Vw_miscNativeAccess* engine) { engine->setMidiAwareGlobally(on); });
}

// The setter reaches every slot, so asking the current engine is enough.
bool qwxFormatWrapper::isMidiAwareGlobally() {
    return currentEngine->isMidiAwareGlobally();
}

void qwxFormatWrapper::saveSnapshotOfModules() {
    currentEngine->saveSnapshotOfModules();
}

wxString qwxFormatWrapper::getAboutCopyrights() {
    return currentEngine->getAboutCopyrights();
}

wxString qwxFormatWrapper::getAboutCredits() {
    return currentEngine->getAboutCredits();
}

// Every engine is told, so one that is switched in meanwhile skips as well; dontSkipProcessing
// ends it for all of them.
void qwxFormatWrapper::doSkipProcessing(bool fast, bool fromZero) {
    visitSlots(engines32, engines64, [&](Vw_miscNativeAccess* engine) { engine->doSkipProcessing(fast, fromZero); });
}

void qwxFormatWrapper::dontSkipProcessing() {
    visitSlots(engines32, engines64, [&](Vw_miscNativeAccess* engine) { engine->dontSkipProcessing(); });
}

// The list is the current engine's own; fetch it again after a switch instead of keeping the
// reference.
qwxModuleCoreList& qwxFormatWrapper::getAvailableCores() {
    return currentEngine->getAvailableCores();
}

qwxModuleCategoryList& qwxFormatWrapper::getAvailableCategories() {
    return currentEngine->getAvailableCategories();
}

int qwxFormatWrapper::isSplitterModule(int position) {
    return currentEngine->isSplitterModule(position);
}

int qwxFormatWrapper::getCategoryFromId(const wxString& moduleId) {
    return currentEngine->getCategoryFromId(moduleId);
}

// The answer follows currentEngine, so a switch may change it. Keep the pointer that was entered
// and leave through that same one.
wxCriticalSection* qwxFormatWrapper::getCriticalSectionGUI() {
    return currentEngine->getCriticalSectionGUI();
}

void qwxFormatWrapper::createNewMidiMap(int module, int id, int status, int data) {
    currentEngine->createNewMidiMap(module, id, status, data);
}

bool qwxFormatWrapper::dialogMidiMap(wxWindow* parent, int module, int id) {
    return currentEngine->dialogMidiMap(parent, module, id);
}

wxString qwxFormatWrapper::getProductString() {
    return currentEngine->getProductString();
}

float qwxFormatWrapper::getCurrentDacLevelDb() {
    return currentEngine->getCurrentDacLevelDb();
}

float qwxFormatWrapper::getCurrentInputLevelDb() {
    return currentEngine->getCurrentInputLevelDb();
}

float qwxFormatWrapper::getCurrentOutputLevelDb() {
    return currentEngine->getCurrentOutputLevelDb();
}

float qwxFormatWrapper::getCurrentLimiting() {
    return currentEngine->getCurrentLimiting();
}

// Bank selection is not offered in the editor, although selectBank and loadProgram below still
// reach the current engine.
bool qwxFormatWrapper::OnEnableBankSelectionGUI() {
    return false;
}

wxString qwxFormatWrapper::getHelpFile() {
    return currentEngine->getHelpFile();
}

void qwxFormatWrapper::OnOpenAbout(wxWindow* parent) {
    currentEngine->OnOpenAbout(parent);
}

void qwxFormatWrapper::applyAllOptions() {}

bool qwxFormatWrapper::selectBank(int bank) {
    return currentEngine->selectBank(bank);
}

bool qwxFormatWrapper::loadProgram(int program) {
    return currentEngine->loadProgram(program);
}

// Nothing is stored. The calls down to newBank that manage banks and program files are likewise
// without effect and give fixed answers.
int qwxFormatWrapper::savePresetToBank(const wxString& /*bankName*/, int /*bank*/, const wxString& /*programName*/, int /*program*/) {
    return 0;
}

bool qwxFormatWrapper::clearProgram(bool /*keep*/) {
    return false;
}

// Reports no selection, whatever the engine has loaded; getCurrentProgram is the call that asks
// the engine.
int qwxFormatWrapper::getCurrentlySelectedBank() {
    return -1;
}

int qwxFormatWrapper::getCurrentlySelectedPreset() {
    return -1;
}

bool qwxFormatWrapper::exportBank() {
    return false;
}

bool qwxFormatWrapper::importBank() {
    return false;
}

bool qwxFormatWrapper::exportProgram(const wxString& /*path*/) {
    return false;
}

int qwxFormatWrapper::importProgram(const wxString& /*path*/) {
    return -1;
}

void qwxFormatWrapper::deleteBank(int /*bank*/) {}

int qwxFormatWrapper::newBank() {
    return -1;
}

wxString qwxFormatWrapper::OnGetProgramFileSuffix() {
    return wxString();
}

void qwxFormatWrapper::resetNormalizeInput() {}

void qwxFormatWrapper::doNormalizeInput(bool /*on*/) {}

void qwxFormatWrapper::resetNormalizeOutput() {}

void qwxFormatWrapper::doNormalizeOutput(bool /*on*/) {}

// A fixed answer, not a reading of what enableLimiter has set.
bool qwxFormatWrapper::isLimiterEnabled() {
    return false;
}

wxString qwxFormatWrapper::getProgramName() {
    return currentEngine->getProgramName();
}

void qwxFormatWrapper::setProgramName(const wxString& name) {
    currentEngine->setProgramName(name);
}

// There is no options file here. The preference calls below ignore their file argument, so the
// null can be passed through them and on to closeOptionsFile.
qwxTextFile* qwxFormatWrapper::openOptionsFile(bool /*forWriting*/) {
    return nullptr;
}

void qwxFormatWrapper::closeOptionsFile(qwxTextFile* /*file*/) {}

void qwxFormatWrapper::setPrefBool(qwxTextFile* /*file*/, const wxString& /*key*/, bool /*value*/) {}

void qwxFormatWrapper::setPrefBool(const wxString& /*key*/, bool /*value*/) {}

bool qwxFormatWrapper::getPrefBool(qwxTextFile* /*file*/, const wxString& /*key*/, bool /*defaultValue*/) {
    return false;
}

bool qwxFormatWrapper::getPrefBool(const wxString& /*key*/, bool /*defaultValue*/) {
    return false;
}

void qwxFormatWrapper::setPref(qwxTextFile* /*file*/, const wxString& /*key*/, unsigned /*value*/) {}

// Gives the largest unsigned value whatever default was passed; no preference is looked up.
unsigned qwxFormatWrapper::getPref(qwxTextFile* /*file*/, const wxString& /*key*/, unsigned /*defaultValue*/) {
    return unsigned(-1);
}

void qwxFormatWrapper::setPref(qwxTextFile* /*file*/, const wxString& /*key*/, const wxString& /*value*/) {}

wxString qwxFormatWrapper::getPref(qwxTextFile* /*file*/, const wxString& /*key*/, const wxString& /*defaultValue*/) {
    return wxString();
}

wxWindow* qwxFormatWrapper::createGUI(wxWindow* parent) {
    return currentEngine->createGUI(parent);
}

qwxModulePanel* qwxFormatWrapper::getModuleGUI(int position, qwxGenericGUI* editor) {
    return currentEngine->getModuleGUI(position, editor);
}

int qwxFormatWrapper::getCurrentUnitHeight() {
    return currentEngine->getCurrentUnitHeight();
}

bool qwxFormatWrapper::hasSubModules() {
    return false;
}

// The interface returns a reference, so an empty list has to live in the wrapper. It is cleared on
// each call: entries a caller added are dropped, and iterators to them become invalid.
qwxAutoParamList& qwxFormatWrapper::getAutoParamList() {
    m_emptyMap.clear();
    return m_emptyMap;
}

wxString qwxFormatWrapper::getAutoParameterName(qwxAutoParamPos /*position*/) {
    return wxString();
}

float qwxFormatWrapper::getAutoParameterValue(int /*index*/) {
    return 0.0f;
}

// Leaves status and data as they were, so the caller must check the result before reading them.
bool qwxFormatWrapper::getAutoParamMidiMap(qwxAutoParamPos /*position*/, int& /*status*/, int& /*data*/) {
    return false;
}

wxString qwxFormatWrapper::getAutoParamSubModuleName(qwxAutoParamPos /*position*/) {
    return wxString();
}

int qwxFormatWrapper::getAutoParamSubModuleNumber(qwxAutoParamPos /*position*/) {
    return -1;
}

// The current engine renders the whole block even when a switch is pending; only the next call
// goes to the new one.
void qwxFormatWrapper::processReplacing32bit(float** inputs, float** outputs, int samples) {
    beginSwitchToChannel();
    currentEngine->processReplacing32bit(inputs, outputs, samples);
    endSwitchToChannel();
}

void qwxFormatWrapper::processReplacing32bit(float* interleaved, int samples, int channels) {
    // Each call of either overload moves a pending switch forward. While no audio is processed,
    // the switch stays pending.
    beginSwitchToChannel();
    currentEngine->processReplacing32bit(interleaved, samples, channels);
    endSwitchToChannel();
}

int qwxFormatWrapper::OnGetMaximumChannels() {
    return currentEngine->OnGetMaximumChannels();
}

const char* qwxFormatWrapper::OnGetVendor() {
    return currentEngine->OnGetVendor();
}

const char* qwxFormatWrapper::OnGetEffectName() {
    return currentEngine->OnGetEffectName();
}

// The count comes from the engine, but getAutomatableParameterInfo gives null for every index, so
// a loop over the count has to test each entry.
int qwxFormatWrapper::getAutomatableParameters() {
    return currentEngine->getAutomatableParameters();
}

float qwxFormatWrapper::getExternalSampleRate() {
    return currentEngine->getExternalSampleRate();
}

float qwxFormatWrapper::getInternalSampleRate() {
    return currentEngine->getInternalSampleRate();
}

// Rate, channels and block size go to every slot because prepareProcessing prepares every slot.
void qwxFormatWrapper::setExternalSampleRate(float rate) {
    visitSlots(engines32, engines64, [&](Vw_miscNativeAccess* engine) { engine->setExternalSampleRate(rate); });
}

void qwxFormatWrapper::setChannels(int channels) {
    visitSlots(engines32, engines64, [&](Vw_miscNativeAccess* engine) { engine->setChannels(channels); });
}

// Call it before prepareProcessing; the engines size their block buffers for it at the next
// preparation.
void qwxFormatWrapper::setMaximumBlockSize(int samples) {
    visitSlots(engines32, engines64, [&](Vw_miscNativeAccess* engine) { engine->setMaximumBlockSize(samples); });
}

AUTO_PARAMETER_INFO* qwxFormatWrapper::getAutomatableParameterInfo(int /*hostIndex*/) {
    return nullptr;
}

// Nothing is passed to the host, and false says so.
bool qwxFormatWrapper::automationToHost(int /*id*/, float /*value*/) {
    return false;
}

bool qwxFormatWrapper::automationToHost(int /*id*/, bool /*value*/) {
    return false;
}

bool qwxFormatWrapper::automationToHost(int /*id*/, int /*value*/) {
    return false;
}

float qwxFormatWrapper::getHostAutomationFloat_0_1_Now(int /*hostIndex*/) {
    return 0.0f;
}

float qwxFormatWrapper::getHostAutomationFloat_Now(int /*hostIndex*/) {
    return 0.0f;
}

bool qwxFormatWrapper::setPluginAutomationFloat_0_1(int /*hostIndex*/, float /*value*/) {
    return false;
}

bool qwxFormatWrapper::setPluginAutomationFloat(int /*hostIndex*/, float /*value*/) {
    return false;
}

void qwxFormatWrapper::beginEditGesture() {}

void qwxFormatWrapper::endEditGesture() {}

// The chunk is not read and no engine changes; setBank refuses in the same way.
bool qwxFormatWrapper::setPreset(char* /*data*/, int /*size*/, bool /*fromBank*/) {
    return false;
}

// The pointer and the size are left untouched, as in getBank, so only the result may be relied on.
bool qwxFormatWrapper::getPreset(char** /*data*/, int* /*size*/) {
    return false;
}

bool qwxFormatWrapper::setBank(char* /*data*/, int /*size*/) {
    return false;
}

bool qwxFormatWrapper::getBank(char** /*data*/, int* /*size*/) {
    return false;
}

void qwxFormatWrapper::startPresetTimer() {}

// startPresetTimer records nothing, so no moment ever counts as too close.
bool qwxFormatWrapper::testPresetTimerTooClose(int /*milliseconds*/) {
    return false;
}

// The name is still a char pointer here, so the engine's char overload runs, not the wxString one.
void qwxFormatWrapper::setProgramName(char* name) {
    currentEngine->setProgramName(name);
}

void qwxFormatWrapper::getProgramName(char* name) {
    currentEngine->getProgramName(name);
}

int qwxFormatWrapper::getProgramsInBank() {
    return currentEngine->getProgramsInBank();
}

const char* qwxFormatWrapper::getProgramNameIndexed(int index) {
    return currentEngine->getProgramNameIndexed(index);
}

int qwxFormatWrapper::getCurrentProgram() {
    return currentEngine->getCurrentProgram();
}

// Only the current engine hears MIDI. While a switch is pending, that is the outgoing engine until
// its last block is done.
bool qwxFormatWrapper::processMidiMessage(unsigned char status, unsigned char data1, unsigned char data2) {
    return currentEngine->processMidiMessage(status, data1, data2);
}

void qwxFormatWrapper::OnStartStream() {}

void qwxFormatWrapper::OnStopStream() {}

void qwxFormatWrapper::SayCPU(float /*load*/) {}

bool qwxFormatWrapper::isRunningQualityMode() {
    return false;
}

// No search is made in any engine; null here and -1 from findFirstFromStock stand for not found.
Vw_miscCoreAccess* qwxFormatWrapper::findFirstModule(char* /*moduleId*/) {
    return nullptr;
}

int qwxFormatWrapper::findFirstFromStock(char* /*moduleId*/) {
    return -1;
}

void qwxFormatWrapper::filterFrameMenu(wxMenuBar* /*menus*/) {}

void qwxFormatWrapper::processCustomMenuCommand(int /*command*/) {}

qwxPresetManager* qwxFormatWrapper::getPresetManager() {
    return nullptr;
}

// The wrapper has no fade of its own: beginSwitchToChannel asks the engines directly.
void qwxFormatWrapper::scheduleFadeWholeChunk(bool /*fadeIn*/) {}

// Reaches slot 0 only, once for each engine type. Higher slots are not called, and an empty slot 0
// is skipped.
void qwxFormatWrapper::forcefullyRemoveModuleFromStock(const char* moduleId) {
    if (engines32[0]) engines32[0]->forcefullyRemoveModuleFromStock(moduleId);
    if (engines64[0]) engines64[0]->forcefullyRemoveModuleFromStock(moduleId);
}
