/*
 * Builds and tears down the engine and answers the non-processing half of its interface: options,
 * editor creation, chain queries, level switches and the parameter map. Options travel from the
 * options file through readEngineOptions into setEngineOptions. The parameter map ties a chain
 * position and parameter id to a MIDI assignment; it is filled by probing each module through
 * answersId, with the value type taken from paramTypeInfo. Edits that must not be heard raise
 * skipProcessingCount, and the chain, editor and level changes that need it take engineLock. That
 * lock is re-entrant, so methods holding it may call others that take it again.
 */
#include "qwxAudioPlugin/qwxcGenericNative.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <wx/app.h>
#include <wx/gdicmn.h>
#include <wx/log.h>
#include <wx/time.h>

#include "qwxAudioPlugin/qwxFormatWrapper.h"
#include "qwxAudioPlugin/qwxOptionsFile.h"
#include "qwxAudioPlugin/qwxPresetManager.h"
#include "qwxAudioPlugin/qwxcModuleCore.h"
#include "qwxMessage/qwxLog.h"
#include "qwxStorage/qwxLevel.h"
#include "qwxTextFile/qwxTextFile.h"


// Result always lies in 2 to 16. With option 0 the screen decides: 1080 pixels give (1080 - 200) /
// 64 = 13, 300 pixels give 1 and are raised to 2, and from 1224 pixels up the answer stays 16. A
// non-zero option ignores the screen: 1 becomes 2, 40 becomes 16.
int qwxUnitHeightFromOption(unsigned configured, int screenHeight) {
    // Capped while still unsigned: where long has 32 bits, a huge option value would turn negative
    // in the conversion and end up as the smallest height instead of the largest.
    long units = long(configured > 16u ? 16u : configured);
    if (configured == 0) {
        // Without a display the height is unknown: take the smallest editor.
        units = screenHeight > 0 ? long((screenHeight - 200) / 64) : 2;
    }
    return int(std::min(16L, std::max(2L, units)));
}

// The installation folders, set up once by the factory.
extern wxString g_sharedDirectory;
extern wxString g_resourceDirectory;

namespace {

// Must equal the length of paramTypeInfo in the header, since it is the bound for every index
// check on that array here.
const int kCatalogueSize = 512;
// Only ids below this are probed for the parameter map. Ids 300 to 511 have catalogue entries but
// get a map entry only through an explicit createNewMidiMap.
const int kMappableIds = 300;

// The screen height in pixels, 0 when no display is open.
int screenHeightPixels() {
    // wxTheApp casts to the GUI application class, which a console program's object is not.
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (!app || !app->IsGUI()) return 0;
    return wxGetDisplaySize().GetHeight();
}

// The conversion runs in float for both engines, so the double engine's meters carry float
// precision too.
template <typename T>
T levelToDb(T level) {
    return T(qwxGainToDb(float(level)));
}

}  // namespace

// Opens an edit gesture that stays open until the button is released, so the moves in between
// belong to one gesture.
template <typename T, int k>
void qwxcControlCallback_GN<T, k>::OncbOnMouseLeftClickDown() {
    m_engine->beginEditGesture();
}

template <typename T, int k>
void qwxcControlCallback_GN<T, k>::OncbOnMouseLeftClickUp() {
    m_engine->endEditGesture();
}

// ---- Construction and destruction.

template <typename T, int k>
qwxcGenericNative<T, k>::qwxcGenericNative(qwxFormatWrapper* wrapper) {
    TKL_SCOPE("qwxcGenericNative");
    // Comes first so that the rest of the construction can be logged. It reads options through
    // virtual methods, which during construction resolve to this class and not to a product
    // layer's override; the same holds for applyAllOptions below.
    startLogging();

    formatWrapper = wrapper;
    sharedDirectory = g_sharedDirectory;
    m_programBank.iCurrentBank = -1;
    m_programBank.iCurrentProgram = -1;

    // The process-wide preset store, shared by every engine.
    presetManager = createPresetManager(0);
    loadUtilityKeys();

    // Both heights are zeroed before applyAllOptions, which then stores the configured one; the
    // other order would wipe it.
    configuredUnitHeight = 0;
    currentUnitHeight = 0;
    applyAllOptions();

    outputRampLevel = -1;
    externalSampleRate = 44100.0f;
    audioThreadId = QWX_NO_AUDIO_THREAD;
    channelCount = -1;
    fastRamp = false;
    rampFromZero = false;
    skipProcessingCount = 0;
    fadeOutChunk = false;
    fadeInChunk = false;
    m_pGUI = nullptr;
    inputFadeLevel = 0;
    lastChunkSize = 0;
    tweakDialogOpen = false;

    // Seeded from this object, so instances differ, without touching rand().
    const uintptr_t address = reinterpret_cast<uintptr_t>(this);
    // Folds the upper half of a 64-bit address into the seed. The widening to uint64_t keeps the
    // shift by 32 defined where pointers have 32 bits; there it yields 0 and the address alone is
    // the seed.
    noiseGenerator.seed(static_cast<std::minstd_rand::result_type>(address ^ (uint64_t(address) >> 32)));

    midiAwareGlobally = true;
    // The threshold is -80 dB as a linear level: exp works in nepers, so the dB figure is divided
    // first. At about 8.686 dB per neper this is exp(-9.21), roughly 0.0001.
    silenceThreshold = T(std::exp(-80.0f / float(QWX_DB_PER_NEPER)));
    presetTimer = 0;

    // The output level goes to 0 dB here, the input level in the next call.
    setChainHeaderLevelDb(0, false, true);
    setChainHeaderLevelDb(0, true, true);

    limiterGain = 1;
    normalizeInput = false;
    normalizeOutput = false;
    monoFlag = false;
    limiterEnabled = false;
    releaseFactor = 0;
    releaseBlockSize = 0;
    dacLevel = 0;
    inputLevel = 0;
    outputLevel = 0;
    limitingIndicator = 0;
    upsampleHistory[0] = upsampleHistory[1] = 0;

    // Draws from noiseGenerator, so it has to follow the seeding above.
    fillDenormalNoise(1024);
    // So that no block allocates, not even before the first preparation.
    sizeBlockBuffers();
    midiMapDialog = nullptr;

    // The chain is still empty, so these three calls leave an empty map and never look into
    // paramTypeInfo, which gets its values only in the loop below. Modules must not be added
    // before that loop has run.
    clearParamMap(autoParamMap, moduleList, -1);
    enumerateParamMap(autoParamMap, moduleList, -1);
    verifyParamMap(autoParamMap, moduleList);

    // Gives each catalogue entry a neutral state. Because the default type is float, an id nobody
    // has described is still probed as a float parameter, and its null longName makes
    // getAutoParameterName return an empty string.
    for (int i = 0; i < kCatalogueSize; ++i) {
        AUTO_PARAMETER_INFO& entry = paramTypeInfo[i];
        entry.longName = nullptr;
        entry.shortName = nullptr;
        entry.minimum = -1;
        entry.maximum = -1;
        entry.type = AUTO_PARAMETER_TYPE_FLOAT;
        entry.hostIndex = -1;
        entry.value = -2000000.0f;
    }
    m_iCurrentAutomatableParameter = -1;
    controlCallback = new qwxcControlCallback_GN<T, k>(this);
}

template <typename T, int k>
qwxcGenericNative<T, k>::~qwxcGenericNative() {
    TKL_SCOPE("~qwxcGenericNative");
    deleteCurrentModules(autoParamMap, moduleList);
    releasePresetManager(presetManager);
    presetManager = nullptr;
    delete controlCallback;
    controlCallback = nullptr;
}

template <typename T, int k>
bool qwxcGenericNative<T, k>::startLogging() {
    if (isPBLogRunning()) return true;
    const bool always = getPrefBool("log", false);
    const bool once = getPrefBool("log once", false);
    // Cleared as soon as it is seen, so the next start is silent again. The file is opened for
    // writing only when there is something to clear.
    if (once) setPrefBool("log once", false);
    if (always || once) {
        wxLog::EnableLogging(true);
        qwxPBlog* log = new qwxPBlog("viDorezoz", g_resourceDirectory + "/Session.htm");
        // SetActiveTarget returns the previous target and leaves its ownership to the caller,
        // hence the delete.
        delete wxLog::SetActiveTarget(log);
        wxLog::AddTraceMask("messages");
        wxLog::AddTraceMask("focus");
        wxLog::AddTraceMask("activation");
        wxLog::AddTraceMask("qwxMacTLW");
        wxLog::AddTraceMask("qwxMacTlwHook");
        wxLog::SetVerbose(true);
        return true;
    }
    wxLog::EnableLogging(false);
    return false;
}

template <typename T, int k>
void qwxcGenericNative<T, k>::applyAllOptions() {
    setEngineOptions(readEngineOptions());
}

template <typename T, int k>
typename qwxcGenericNative<T, k>::EngineOptions qwxcGenericNative<T, k>::readEngineOptions() {
    EngineOptions options;
    options.automation = false;
    if (isAutomationFeatureAvailable()) {
        qwxTextFile* file = openOptionsFile(false);
        options.automation = getPref(file, "enable automation", 1u) == 1u;
        closeOptionsFile(file);
    }
    options.oldStyleMouse = getPrefBool("vst_host_old_style", false);

    qwxTextFile* file = openOptionsFile(false);
    const unsigned configured = getPref(file, "unit_height", 0u);
    closeOptionsFile(file);
    // The screen is measured only when the option is 0, since a configured height makes its size
    // irrelevant.
    options.unitHeight = qwxUnitHeightFromOption(configured, configured == 0 ? screenHeightPixels() : 0);
    return options;
}

template <typename T, int k>
void qwxcGenericNative<T, k>::setEngineOptions(const EngineOptions& options) {
    automationEnabled = options.automation;
    g_bOldStyleVSThostMouseProcessing = options.oldStyleMouse;
    configuredUnitHeight = options.unitHeight;
}

template <typename T, int k>
void qwxcGenericNative<T, k>::fillDenormalNoise(int count) {
    if (!denormalNoise.enlarge(count)) return;
    T* noise = denormalNoise.data();
    for (int i = 0; i < count; ++i) {
        const int r = int(noiseGenerator() % 1024u);
        noise[i] = T(r - 512) * T(1e-20f);
    }
}

template <typename T, int k>
void qwxcGenericNative<T, k>::OnPostCtor() {}

// ---- Set-up and the editor.

template <typename T, int k>
wxWindow* qwxcGenericNative<T, k>::getGUI() {
    return m_pGUI;
}

template <typename T, int k>
void qwxcGenericNative<T, k>::unreferenceGUI() {
    m_pGUI = nullptr;
}

template <typename T, int k>
bool qwxcGenericNative<T, k>::paramToCoreDefault(int id, float value) {
    wxCriticalSectionLocker lock(engineLock);
    if (id == QWX_PARAM_OUTPUT_LEVEL) {
        outputGainDb = T(value);
        outputGain = T(qwxDbToGain(value));
        return true;
    }
    if (id == QWX_PARAM_INPUT_LEVEL) {
        inputGainDb = T(value);
        inputGain = T(qwxDbToGain(value));
        return true;
    }
    return false;
}

template <typename T, int k>
bool qwxcGenericNative<T, k>::paramToCoreDefault(int id, int /*value*/) {
    if (id != QWX_PARAM_OUTPUT_LEVEL && id != QWX_PARAM_INPUT_LEVEL) return false;
    return paramToCoreDefault(id, 0.0f);
}

template <typename T, int k>
bool qwxcGenericNative<T, k>::paramToCoreDefault(int id, bool /*value*/) {
    if (id != QWX_PARAM_OUTPUT_LEVEL && id != QWX_PARAM_INPUT_LEVEL) return false;
    return paramToCoreDefault(id, 0.0f);
}

template <typename T, int k>
bool qwxcGenericNative<T, k>::paramFromCoreDefault(int id, float& value) {
    wxCriticalSectionLocker lock(engineLock);
    if (id == QWX_PARAM_OUTPUT_LEVEL) {
        value = float(outputGainDb);
        return true;
    }
    if (id == QWX_PARAM_INPUT_LEVEL) {
        value = float(inputGainDb);
        return true;
    }
    return false;
}

template <typename T, int k>
bool qwxcGenericNative<T, k>::paramFromCoreDefault(int id, int& /*value*/) {
    wxCriticalSectionLocker lock(engineLock);
    return id == QWX_PARAM_OUTPUT_LEVEL || id == QWX_PARAM_INPUT_LEVEL;
}

template <typename T, int k>
bool qwxcGenericNative<T, k>::paramFromCoreDefault(int id, bool& /*value*/) {
    wxCriticalSectionLocker lock(engineLock);
    return id == QWX_PARAM_OUTPUT_LEVEL || id == QWX_PARAM_INPUT_LEVEL;
}

template <typename T, int k>
chainHeaderPanel* qwxcGenericNative<T, k>::getChainHeaderGUI() {
    // The chain header belongs to the product editor, which answers it.
    return nullptr;
}

template <typename T, int k>
bool qwxcGenericNative<T, k>::hasModuleTweakAbility() {
    return false;
}

template <typename T, int k>
bool qwxcGenericNative<T, k>::openModuleTweak(qwxModulePanel* /*panel*/) {
    return false;
}

template <typename T, int k>
qwxControlCallback* qwxcGenericNative<T, k>::getControlCallbacks() {
    return controlCallback;
}

// ---- The chain of modules.

template <typename T, int k>
int qwxcGenericNative<T, k>::indexOfModuleCore(Vw_miscCoreAccess* module) {
    if (!module) return -2;
    wxCriticalSectionLocker lock(engineLock);
    for (size_t i = 0; i < moduleList.size(); ++i) {
        if (static_cast<Vw_miscCoreAccess*>(moduleList[i]) == module) return int(i);
    }
    return -1;
}

template <typename T, int k>
int qwxcGenericNative<T, k>::getCurrentModuleNumber() {
    return int(moduleList.size());
}

template <typename T, int k>
void qwxcGenericNative<T, k>::enableLimiter(bool on) {
    limiterEnabled = on;
}

template <typename T, int k>
void qwxcGenericNative<T, k>::setMidiAwareGlobally(bool on) {
    midiAwareGlobally = on;
}

template <typename T, int k>
bool qwxcGenericNative<T, k>::isMidiAwareGlobally() {
    return midiAwareGlobally;
}

template <typename T, int k>
void qwxcGenericNative<T, k>::doSkipProcessing(bool fast, bool fromZero) {
    // The two flags are only ever raised here, so a later call with false does not cancel an
    // earlier request for a fast ramp or a start from zero.
    if (fast) fastRamp = true;
    if (fromZero) rampFromZero = true;
    const int count = ++skipProcessingCount;
    // Lets the audio thread notice a silent period by comparing with seenFadeRestarts, even if the
    // counter has dropped back to 0 before its next block.
    ++fadeRestarts;
    inputFadeLevel = 0;
    // Follows the stored flag and not the argument, so an earlier request to start from zero still
    // holds.
    outputRampLevel = rampFromZero ? T(0) : T(-1);
    TKLLOG(TKL_LOG_VERBOSE, "doSkipProcessing = %d", count);
}

template <typename T, int k>
void qwxcGenericNative<T, k>::dontSkipProcessing() {
    const int count = --skipProcessingCount;
    TKLLOG(TKL_LOG_VERBOSE, "dontSkipProcessing = %d", count);
}

template <typename T, int k>
qwxModuleCoreList& qwxcGenericNative<T, k>::getAvailableCores() {
    return moduleRegistry;
}

template <typename T, int k>
qwxModuleCategoryList& qwxcGenericNative<T, k>::getAvailableCategories() {
    return moduleCategories;
}

template <typename T, int k>
int qwxcGenericNative<T, k>::isSplitterModule(int position) {
    if (position < 0 || position >= int(moduleList.size())) return 0;
    return static_cast<Vw_miscCoreAccess*>(moduleList[position])->isSplitterModule();
}

template <typename T, int k>
int qwxcGenericNative<T, k>::getCategoryFromId(const wxString& moduleId) {
    if (moduleId.empty()) return -1;
    for (const MODULE_CORE_INFO& info : moduleRegistry) {
        if (info.moduleId && moduleId == info.moduleId) return info.category;
    }
    return -1;
}

template <typename T, int k>
wxCriticalSection* qwxcGenericNative<T, k>::getCriticalSectionGUI() {
    return &engineLock;
}

// The map entry of one module's parameter, or null.
static AUTO_PARAMETER_MAP* findMapEntry(qwxAutoParamList& map, int module, int id) {
    for (AUTO_PARAMETER_MAP& entry : map)
        if (entry.module == module && entry.id == id) return &entry;
    return nullptr;
}

// Gives one module's parameter its MIDI assignment, adding its map entry when missing.
static void setMapEntry(qwxAutoParamList& map, int module, int id, int status, int data) {
    if (AUTO_PARAMETER_MAP* entry = findMapEntry(map, module, id)) {
        entry->midiStatus = status;
        entry->midiData = data;
        TKLLOG(TKL_LOG_VERBOSE, "Updating mappable parameter. Module %d, Param %d.", module, id);
    } else {
        map.push_back({module, id, status, data});
        TKLLOG(TKL_LOG_VERBOSE, "Making parameter mappable. Module %d, Param %d.", module, id);
    }
}

template <typename T, int k>
void qwxcGenericNative<T, k>::createNewMidiMap(int module, int id, int status, int data) {
    wxCriticalSectionLocker lock(engineLock);
    setMapEntry(autoParamMap, module, id, status, data);
}

// ---- Product identity, meters and the bank interface.

template <typename T, int k>
wxString qwxcGenericNative<T, k>::getProductString() {
    return wxString(OnGetVendor()) + " " + wxString(OnGetEffectName());
}

template <typename T, int k>
float qwxcGenericNative<T, k>::getCurrentDacLevelDb() {
    return float(levelToDb(dacLevel));
}

template <typename T, int k>
float qwxcGenericNative<T, k>::getCurrentInputLevelDb() {
    return float(levelToDb(inputLevel));
}

template <typename T, int k>
float qwxcGenericNative<T, k>::getCurrentOutputLevelDb() {
    outputLevel = std::min(T(1000), std::max(T(-1000), outputLevel));
    return float(levelToDb(outputLevel));
}

template <typename T, int k>
float qwxcGenericNative<T, k>::getCurrentLimiting() {
    // A remainder too small to show is stored back as an exact 0, so that it does not linger as an
    // ever smaller number.
    if (std::fabs(limitingIndicator) < T(1e-20f)) limitingIndicator = 0;
    return float(limitingIndicator);
}

template <typename T, int k>
bool qwxcGenericNative<T, k>::OnEnableBankSelectionGUI() {
    return true;
}

// ---- Levels, names and options.

template <typename T, int k>
void qwxcGenericNative<T, k>::resetNormalizeInput() {
    inputPeakHold = 0;
}

template <typename T, int k>
void qwxcGenericNative<T, k>::doNormalizeInput(bool on) {
    normalizeInput = on;
}

template <typename T, int k>
void qwxcGenericNative<T, k>::resetNormalizeOutput() {
    outputPeakHold = 0;
}

template <typename T, int k>
void qwxcGenericNative<T, k>::doNormalizeOutput(bool on) {
    normalizeOutput = on;
}

template <typename T, int k>
bool qwxcGenericNative<T, k>::isLimiterEnabled() {
    return limiterEnabled;
}

template <typename T, int k>
wxString qwxcGenericNative<T, k>::getProgramName() {
    return programName;
}

template <typename T, int k>
void qwxcGenericNative<T, k>::setProgramName(const wxString& name) {
    programName = name;
}

template <typename T, int k>
qwxTextFile* qwxcGenericNative<T, k>::openOptionsFile(bool forWriting) {
    return qwxOptions::openOptionsFile(forWriting);
}

template <typename T, int k>
void qwxcGenericNative<T, k>::closeOptionsFile(qwxTextFile* file) {
    qwxOptions::closeOptionsFile(file);
}

template <typename T, int k>
void qwxcGenericNative<T, k>::setPrefBool(qwxTextFile* file, const wxString& key, bool value) {
    qwxOptions::setPrefBool(file, key, value);
}

template <typename T, int k>
void qwxcGenericNative<T, k>::setPrefBool(const wxString& key, bool value) {
    qwxTextFile* file = openOptionsFile(true);
    setPrefBool(file, key, value);
    closeOptionsFile(file);
}

template <typename T, int k>
bool qwxcGenericNative<T, k>::getPrefBool(qwxTextFile* file, const wxString& key, bool defaultValue) {
    return qwxOptions::getPrefBool(file, key, defaultValue);
}

template <typename T, int k>
bool qwxcGenericNative<T, k>::getPrefBool(const wxString& key, bool defaultValue) {
    qwxTextFile* file = openOptionsFile(false);
    const bool value = getPrefBool(file, key, defaultValue);
    closeOptionsFile(file);
    return value;
}

template <typename T, int k>
void qwxcGenericNative<T, k>::setPref(qwxTextFile* file, const wxString& key, unsigned value) {
    qwxOptions::setPref(file, key, value);
}

template <typename T, int k>
unsigned qwxcGenericNative<T, k>::getPref(qwxTextFile* file, const wxString& key, unsigned defaultValue) {
    return qwxOptions::getPref(file, key, defaultValue);
}

template <typename T, int k>
void qwxcGenericNative<T, k>::setPref(qwxTextFile* file, const wxString& key, const wxString& value) {
    qwxOptions::setPref(file, key, value);
}

template <typename T, int k>
wxString qwxcGenericNative<T, k>::getPref(qwxTextFile* file, const wxString& key, const wxString& defaultValue) {
    return qwxOptions::getPref(file, key, defaultValue);
}

template <typename T, int k>
wxWindow* qwxcGenericNative<T, k>::createGUI(wxWindow* parent) {
    wxCriticalSectionLocker lock(engineLock);
    TKL_SCOPE("createGUI");
    if (m_pGUI) {
        TKLLOG(TKL_LOG_VERBOSE, "Returning existing m_pGUI");
        return m_pGUI;
    }
    TKLLOG(TKL_LOG_VERBOSE, "Creating new m_pGUI");
    wxWindow* editor = OnCreateGUI(parent);
    // A null result does not overwrite m_pGUI, so a link that OnCreateGUI has set itself survives.
    if (editor) m_pGUI = editor;
    if (m_pGUI) OnRefreshGUI();
    return m_pGUI;
}

template <typename T, int k>
qwxModulePanel* qwxcGenericNative<T, k>::getModuleGUI(int position, qwxGenericGUI* editor) {
    wxCriticalSectionLocker lock(engineLock);
    if (position < 0 || position >= int(moduleList.size())) return nullptr;
    TKL_SCOPE("getGUI");
    qwxcModuleCore<T, k>* module = moduleList[position];
    if (!module->panel) {
        wxPoint origin(0, 0);
        module->panel = module->OnGetGUI(editor, origin);
    }
    return module->panel;
}

template <typename T, int k>
int qwxcGenericNative<T, k>::getCurrentUnitHeight() {
    return currentUnitHeight;
}

template <typename T, int k>
bool qwxcGenericNative<T, k>::hasSubModules() {
    return OnHasSubModules();
}

// ---- Host automation, audio and MIDI.

template <typename T, int k>
qwxAutoParamList& qwxcGenericNative<T, k>::getAutoParamList() {
    return autoParamMap;
}

template <typename T, int k>
float qwxcGenericNative<T, k>::getAutoParameterValue(int /*index*/) {
    return 0.0f;
}

template <typename T, int k>
int qwxcGenericNative<T, k>::OnGetMaximumChannels() {
    return 2;
}

template <typename T, int k>
const char* qwxcGenericNative<T, k>::OnGetVendor() {
    return "Ostrel Electronics";
}

template <typename T, int k>
const char* qwxcGenericNative<T, k>::OnGetEffectName() {
    return "Sample plug-in";
}

template <typename T, int k>
int qwxcGenericNative<T, k>::getAutomatableParameters() {
    return int(automatableParameters.size());
}

template <typename T, int k>
float qwxcGenericNative<T, k>::getExternalSampleRate() {
    return externalSampleRate;
}

template <typename T, int k>
float qwxcGenericNative<T, k>::getInternalSampleRate() {
    const float rate = externalSampleRate;
    return isRunningQualityMode() ? rate * 4.0f : rate;
}

template <typename T, int k>
AUTO_PARAMETER_INFO* qwxcGenericNative<T, k>::getAutomatableParameterInfo(int hostIndex) {
    if (hostIndex < 0 || hostIndex >= int(automatableParameters.size())) return nullptr;
    const int id = automatableParameters[hostIndex];
    if (id < 0 || id >= kCatalogueSize) return nullptr;
    return &paramTypeInfo[id];
}

template <typename T, int k>
void qwxcGenericNative<T, k>::OnStopStream() {
    TKL_SCOPE("OnStopStream");
    // Collects what the audio thread has left before its id is forgotten; the next stream then
    // starts with an audio thread not seen yet.
    pollAudioThread();
    audioThreadId = QWX_NO_AUDIO_THREAD;
}

template <typename T, int k>
void qwxcGenericNative<T, k>::SayCPU(float /*load*/) {}

template <typename T, int k>
bool qwxcGenericNative<T, k>::isRunningQualityMode() {
    return k == 1;
}

template <typename T, int k>
Vw_miscCoreAccess* qwxcGenericNative<T, k>::findFirstModule(char* moduleId) {
    if (!moduleId) return nullptr;
    for (qwxcModuleCore<T, k>* module : moduleList) {
        Vw_miscCoreAccess* access = module;
        const char* name = access->getName();
        if (name && std::strcmp(name, moduleId) == 0) return access;
    }
    return nullptr;
}

template <typename T, int k>
int qwxcGenericNative<T, k>::findFirstFromStock(char* moduleId) {
    // An empty identifier would find a blanked entry.
    if (!moduleId || !moduleId[0]) return -1;
    for (size_t i = 0; i < moduleRegistry.size(); ++i) {
        const char* id = moduleRegistry[i].moduleId;
        if (id && std::strcmp(id, moduleId) == 0) return int(i);
    }
    return -1;
}

template <typename T, int k>
void qwxcGenericNative<T, k>::filterFrameMenu(wxMenuBar* /*menus*/) {}

template <typename T, int k>
void qwxcGenericNative<T, k>::processCustomMenuCommand(int /*command*/) {}

template <typename T, int k>
qwxPresetManager* qwxcGenericNative<T, k>::getPresetManager() {
    return presetManager;
}

template <typename T, int k>
void qwxcGenericNative<T, k>::scheduleFadeWholeChunk(bool fadeIn) {
    if (fadeIn) fadeInChunk = true;
    else fadeOutChunk = true;
}

template <typename T, int k>
void qwxcGenericNative<T, k>::forcefullyRemoveModuleFromStock(const char* moduleId) {
    if (!moduleId) return;
    for (MODULE_CORE_INFO& info : moduleRegistry) {
        if (info.moduleId && std::strcmp(info.moduleId, moduleId) == 0) {
            info.moduleId = "";
            info.category = 9999;
            info.factoryF0 = nullptr;
            info.factoryD1 = nullptr;
            info.userSelectable = false;
            TKLLOG(TKL_LOG_STATUS, "Deleted module %s from stock", moduleId);
            return;
        }
    }
}

// ---- The engine's own virtual operations.

template <typename T, int k>
void qwxcGenericNative<T, k>::OnLoadBank() {}

template <typename T, int k>
void qwxcGenericNative<T, k>::OnLoadProgram() {}

template <typename T, int k>
wxString qwxcGenericNative<T, k>::getAutoParameterName(int hostIndex) {
    if (hostIndex < 0 || hostIndex >= int(automatableParameters.size())) return wxString();
    const int id = automatableParameters[hostIndex];
    if (id < 0 || id >= kCatalogueSize || !paramTypeInfo[id].longName) return wxString();
    return wxString(paramTypeInfo[id].longName);
}

template <typename T, int k>
bool qwxcGenericNative<T, k>::OnHasSubModules() {
    return false;
}

template <typename T, int k>
float qwxcGenericNative<T, k>::OnGetAutoParameterValue(int /*index*/) {
    return 0.0f;
}

// ---- Parameter map and chain upkeep.

namespace {

// Whether a module (or, for null, the engine) answers a parameter id of a type.
template <typename Engine>
bool answersId(Engine* engine, Vw_miscCoreAccess* module, int id, int type) {
    float f = 0;
    int i = 0;
    bool b = false;
    switch (type) {
        case AUTO_PARAMETER_TYPE_INT: return module ? module->paramFromCore(id, i) != 0 : engine->paramFromCoreDefault(id, i);
        case AUTO_PARAMETER_TYPE_FLOAT:
            return module ? module->paramFromCore(id, f) != 0 : engine->paramFromCoreDefault(id, f);
        case AUTO_PARAMETER_TYPE_BOOL: return module ? module->paramFromCore(id, b) != 0 : engine->paramFromCoreDefault(id, b);
        default: return false;
    }
}

}  // namespace

template <typename T, int k>
void qwxcGenericNative<T, k>::clearParamMap(qwxAutoParamList& map, ModuleList& /*modules*/, int module) {
    TKL_SCOPE("clearParamMap");
    if (module == -1) {
        map.clear();
        return;
    }
    for (auto it = map.begin(); it != map.end();) {
        if (it->module == module) {
            // erase already returns the following entry, so only the other branch advances.
            it = map.erase(it);
        } else {
            if (it->module > module) --it->module;
            ++it;
        }
    }
}

template <typename T, int k>
void qwxcGenericNative<T, k>::enumerateParamMap(qwxAutoParamList& map, ModuleList& modules, int module) {
    if (modules.empty()) return;
    for (int m = 0; m < int(modules.size()); ++m) {
        if (module != -1 && m != module) continue;
        Vw_miscCoreAccess* access = modules[m];
        for (int id = 0; id < kMappableIds; ++id) {
            const int type = paramTypeInfo[id].type;
            if (!answersId(this, access, id, type)) continue;
            setMapEntry(map, m, id, -1, -1);
        }
    }
}

template <typename T, int k>
void qwxcGenericNative<T, k>::verifyParamMap(qwxAutoParamList& map, ModuleList& modules) {
    TKL_SCOPE("verifyParamMap");
    for (const AUTO_PARAMETER_MAP& entry : map) {
        Vw_miscCoreAccess* access = nullptr;
        if (entry.module >= 0 && entry.module < int(modules.size())) access = modules[entry.module];
        // An id outside the catalogue, as an old preset may hold, gets type 0 instead of an index
        // past the array.
        const int type = entry.id >= 0 && entry.id < kCatalogueSize ? paramTypeInfo[entry.id].type : 0;
        // A negative module number means the engine itself, for which a null access is right. A
        // number past the end of the chain is also null but must be caught here, or answersId
        // would put the question to the engine.
        const bool known = entry.module < 0 || access;
        if (!known || !answersId(this, access, entry.id, type)) {
            TKLLOG(TKL_LOG_WARNING, "Mapping %d in module %d is no longer mappable. Old preset?", entry.id, entry.module);
        }
    }
    if (modules.empty()) return;
    for (int m = 0; m < int(modules.size()); ++m) {
        Vw_miscCoreAccess* access = modules[m];
        for (int id = 0; id < kMappableIds; ++id) {
            if (!answersId(this, access, id, paramTypeInfo[id].type)) continue;
            if (!findMapEntry(map, m, id)) {
                map.push_back({m, id, -1, -1});
                TKLLOG(TKL_LOG_VERBOSE, "Making parameter mappable. Module %d, Param %d.", m, id);
            }
        }
    }
}

template <typename T, int k>
void qwxcGenericNative<T, k>::deleteCurrentModules(qwxAutoParamList& map, ModuleList& modules) {
    wxCriticalSectionLocker lock(engineLock);
    TKL_SCOPE("deleteCurrentModules");
    while (!modules.empty()) {
        qwxcModuleCore<T, k>* module = modules.front();
        module->destroyGUI();
        static_cast<Vw_miscCoreAccess*>(module)->unprepare();
        delete module;
        modules.erase(modules.begin());
    }
    // No positions are left for the entries to refer to, so the whole map is dropped, engine
    // entries and MIDI assignments included.
    clearParamMap(map, modules, -1);
    verifyParamMap(map, modules);
}

// The template bodies sit in a .cpp, so other files can link only to the combinations instantiated
// here; a further sample type needs its own lines. The flag 1 goes with double and makes
// isRunningQualityMode true.
template class qwxcControlCallback_GN<float, 0>;
template class qwxcControlCallback_GN<double, 1>;
template class qwxcGenericNative<float, 0>;
template class qwxcGenericNative<double, 1>;
