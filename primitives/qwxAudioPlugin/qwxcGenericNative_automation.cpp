// Host automation of the engine: the automatable parameter list, values from and
// to the host in both forms, and the edit gestures.
#include <algorithm>
#include <cmath>

#include "qwxAudioPlugin/qwxFormatWrapper.h"
#include "qwxAudioPlugin/qwxModulePanelHooks.h"
#include "qwxAudioPlugin/qwxcGenericNative.h"
#include "qwxAudioPlugin/qwxcModuleCore.h"
#include "qwxMessage/qwxLog.h"

namespace {

// Carries parameter values between the plug-in host and the module chain. Outgoing edits look up
// the catalogue entry by internal id and go to formatWrapper; the first float value after
// beginEditGesture opens a host gesture, and endEditGesture closes it. Incoming values arrive by
// host index, are checked, cached in the entry as a 0..1 position and offered to the modules under
// engineLock. Reads ask the modules first and fall back to that cache, so a parameter that no
// module answers for still has a value. resetParamTypeAutomatable has to list a parameter before
// either direction works for it.
const int kCatalogueSize = 512;

// True when automation is to be skipped, either by the engine's own switch or because the feature
// is unavailable. Callers treat this as a normal state: setters report success and getters return
// 0.
bool automationOff(bool enabled) { return !enabled || !isAutomationFeatureAvailable(); }

// Denormal -> 0, NaN and infinity -> 0.5, without a log line.
float quietSanitize(float v) {
    // Zero leaves here unchanged, before the classification.
    if (v == 0.0f) return v;
    switch (std::fpclassify(v)) {
        case FP_SUBNORMAL: return 0.0f;
        case FP_NAN:
        case FP_INFINITE: return 0.5f;
        default: return v;
    }
}

// With this argument order a NaN comes out as 0, because 0 < NaN is false and max keeps its first
// argument. Where a NaN should become 0.5 instead, quietSanitize has to run first, as it does for
// the cached positions.
float clampUnit(float v) { return std::min(1.0f, std::max(0.0f, v)); }

const char* typeName(int type) {
    switch (type) {
        case AUTO_PARAMETER_TYPE_FLOAT: return "bIsFloat";
        case AUTO_PARAMETER_TYPE_BOOL: return "bIsBool";
        case AUTO_PARAMETER_TYPE_INT: return "bIsInt";
        default: return "UNKNOWN TYPE";
    }
}

// Offers a value in the parameter's own range to the modules in chain order;
// the first that takes it gets its panel refresh posted.
template <typename T, int k>
bool offerToChain(std::vector<qwxcModuleCore<T, k>*>& modules, int id, int type, float v) {
    for (qwxcModuleCore<T, k>* module : modules) {
        // The calls go through the access base class, with the argument's type matching the
        // parameter's type.
        Vw_miscCoreAccess* access = module;
        int taken = 0;
        switch (type) {
            case AUTO_PARAMETER_TYPE_FLOAT: taken = access->paramToCore(id, v); break;
            // Exactly 0.5 counts as off.
            case AUTO_PARAMETER_TYPE_BOOL: taken = access->paramToCore(id, v > 0.5f); break;
            // The small offset absorbs float error from scaling before floor cuts the fraction:
            // 6.9999 becomes 7.0099 and gives 7, while 6.98 becomes 6.99 and gives 6. It does not
            // round to nearest, so 6.6 still gives 6.
            case AUTO_PARAMETER_TYPE_INT: taken = access->paramToCore(id, int(std::floor(double(v) + 0.01))); break;
            default: return false;
        }
        if (taken) {
            // An open panel has to be told, since the value changed without the user touching its
            // control. A module without a panel needs nothing more.
            if (module->panel) {
                if (qwxModulePanelHooks* hooks = qwxGetModulePanelHooks()) hooks->reflectPresetOnGUI(module->panel, false);
            }
            return true;
        }
    }
    // No module took the value. The callers have already cached it in the entry, so it is not
    // lost.
    return false;
}

// Asks the modules in chain order; the first that answers gives the value in
// the parameter's own range (booleans as 0 or 1).
template <typename T, int k>
bool askChain(std::vector<qwxcModuleCore<T, k>*>& modules, int id, int type, float& value, bool& boolValue) {
    // When this returns false, value and boolValue are as the caller set them. boolValue is
    // written for boolean parameters and no others.
    for (qwxcModuleCore<T, k>* module : modules) {
        Vw_miscCoreAccess* access = module;
        switch (type) {
            case AUTO_PARAMETER_TYPE_FLOAT: {
                float f = 0;
                if (access->paramFromCore(id, f)) {
                    value = f;
                    return true;
                }
                break;
            }
            case AUTO_PARAMETER_TYPE_BOOL: {
                bool b = false;
                if (access->paramFromCore(id, b)) {
                    boolValue = b;
                    // Both forms are filled in: the number serves as the result, and the bool lets
                    // getHostAutomationFloat_Now compare it with the cached position.
                    value = b ? 1.0f : 0.0f;
                    return true;
                }
                break;
            }
            case AUTO_PARAMETER_TYPE_INT: {
                int i = 0;
                if (access->paramFromCore(id, i)) {
                    value = float(i);
                    return true;
                }
                break;
            }
            default: return false;
        }
    }
    return false;
}

}  // namespace

// Appends the id to the host's list. Its place there becomes the host index, so the order of calls
// decides the numbering the host sees: the first id gets 0, the next 1. An id outside the
// catalogue is ignored. Call it once per id, since an id already in the list is not looked for.
template <typename T, int k>
void qwxcGenericNative<T, k>::resetParamTypeAutomatable(int id) {
    if (id < 0 || id >= kCatalogueSize) return;
    AUTO_PARAMETER_INFO& entry = paramTypeInfo[id];
    const int hostIndex = int(automatableParameters.size());
    TKLLOG(TKL_LOG_VERBOSE, "Making internal parameter %d (%s) automatable. Automatable parameter is %d", id,
           entry.shortName ? entry.shortName : "", hostIndex);
    // The cache holds a 0..1 position; the minimum is position 0.
    entry.value = 0.0f;
    // hostIndex leads from id to list place and automatableParameters from list place to id; the
    // two must agree, or values sent and values received would reach different parameters.
    entry.hostIndex = hostIndex;
    automatableParameters.push_back(id);
}

// ---- Reports to the host.

template <typename T, int k>
AUTO_PARAMETER_INFO* qwxcGenericNative<T, k>::automationEntry(int id, bool& result) {
    // A null return has two meanings, and result tells them apart: true means automation is off
    // and there is nothing to do, false means a real failure. The automationToHost forms pass
    // result straight on to their caller.
    result = true;
    if (automationOff(automationEnabled)) return nullptr;
    // A negative hostIndex means the parameter is not in the host's list.
    if (id < 0 || id >= kCatalogueSize || paramTypeInfo[id].hostIndex < 0) {
        TKLLOG(TKL_LOG_ERROR, "iStockParameterIndex %d not automatable. Please find cause of misunderstanding.", id);
        result = false;
        return nullptr;
    }
    if (!formatWrapper) {
        result = false;
        return nullptr;
    }
    return &paramTypeInfo[id];
}

// Sends a value in the parameter's own range together with its limits. This form also opens the
// gesture: for host index 5 the host gets Begin(5), then the values, and End(5) once
// endEditGesture runs.
template <typename T, int k>
bool qwxcGenericNative<T, k>::automationToHost(int id, float value) {
    bool result;
    AUTO_PARAMETER_INFO* entry = automationEntry(id, result);
    if (!entry) return result;
    const int hostIndex = entry->hostIndex;
    // Begin waits for the first value because beginEditGesture is not told which parameter will
    // move. Later values in the same gesture find the index set and skip it.
    if (m_iCurrentAutomatableParameter == -1) {
        m_iCurrentAutomatableParameter = hostIndex;
        formatWrapper->OnSendAutomationToHostBegin(hostIndex);
    }
    // The test keeps the name lookup and text conversion from running for each value while logging
    // is off.
    if (IsTklLoggingEnabled()) {
        TKLLOG(TKL_LOG_TEXTDUMP, "Sending automation. Parameter %d, name %s, value %f. (Min = %f, Max = %f)", hostIndex,
               (const char*)getAutoParameterName(hostIndex).utf8_str(), double(value), double(entry->minimum),
               double(entry->maximum));
    }
    formatWrapper->OnSendAutomationToHost(hostIndex, value, entry->minimum, entry->maximum);
    return true;
}

// Sends an on/off value without limits. It leaves m_iCurrentAutomatableParameter alone, so a
// gesture made up of such values alone sends neither Begin nor End.
template <typename T, int k>
bool qwxcGenericNative<T, k>::automationToHost(int id, bool value) {
    bool result;
    AUTO_PARAMETER_INFO* entry = automationEntry(id, result);
    if (!entry) return result;
    const int hostIndex = entry->hostIndex;
    if (IsTklLoggingEnabled()) {
        TKLLOG(TKL_LOG_TEXTDUMP, "Sending automation. Parameter %d, name %s, value %f. (Min = %f, Max = %f)", hostIndex,
               (const char*)getAutoParameterName(hostIndex).utf8_str(), value ? 1.0 : 0.0, 0.0, 1.0);
    }
    formatWrapper->OnSendAutomationToHost(hostIndex, value);
    return true;
}

// Like the bool form, this opens no gesture. The limits are cut to whole numbers on the way out,
// so a maximum of 10.9 would be sent as 10.
template <typename T, int k>
bool qwxcGenericNative<T, k>::automationToHost(int id, int value) {
    bool result;
    AUTO_PARAMETER_INFO* entry = automationEntry(id, result);
    if (!entry) return result;
    const int hostIndex = entry->hostIndex;
    if (IsTklLoggingEnabled()) {
        TKLLOG(TKL_LOG_TEXTDUMP, "Sending automation. Parameter %d, name %s, value %f. (Min = %f, Max = %f)", hostIndex,
               (const char*)getAutoParameterName(hostIndex).utf8_str(), double(value), 0.0, 1000000.0);
    }
    formatWrapper->OnSendAutomationToHost(hostIndex, value, int(entry->minimum), int(entry->maximum));
    return true;
}

// Marks the start of an edit by resetting the current parameter to -1, which makes the next float
// value send Begin. Nothing goes to the host here unless an earlier gesture is still open.
template <typename T, int k>
void qwxcGenericNative<T, k>::beginEditGesture() {
    if (!formatWrapper || automationOff(automationEnabled)) return;
    if (m_iCurrentAutomatableParameter != -1) {
        TKLLOG(TKL_LOG_BUG, "m_iCurrentAutomatableParameter != -1, Forcing... Probably double click.");
        // The host must not be left with a gesture that never ends.
        formatWrapper->OnSendAutomationToHostEnd(m_iCurrentAutomatableParameter);
    }
    m_iCurrentAutomatableParameter = -1;
}

// Closes the gesture on the parameter that opened it. If no float value was sent since
// beginEditGesture, the index is still -1 and no End goes out, which keeps Begin and End paired.
template <typename T, int k>
void qwxcGenericNative<T, k>::endEditGesture() {
    if (!formatWrapper || automationOff(automationEnabled)) return;
    if (m_iCurrentAutomatableParameter == -1) return;
    formatWrapper->OnSendAutomationToHostEnd(m_iCurrentAutomatableParameter);
    m_iCurrentAutomatableParameter = -1;
}

// ---- Values from the host.

// The catalogue entry behind a host index; null (logged) when the index is outside the list.
template <typename T, int k>
AUTO_PARAMETER_INFO* qwxcGenericNative<T, k>::hostEntry(int hostIndex, int& id) {
    // Callers hold engineLock, because the returned pointer leads into the shared catalogue. id is
    // set once the index has passed this test.
    if (hostIndex < 0 || hostIndex >= int(automatableParameters.size())) {
        TKLLOG(TKL_LOG_ERROR, "iAutoParameterIndex out of range");
        return nullptr;
    }
    id = automatableParameters[hostIndex];
    if (id < 0 || id >= kCatalogueSize) return nullptr;
    return &paramTypeInfo[id];
}

// Logs a value a host sends and refuses infinities and NaNs.
template <typename T, int k>
bool qwxcGenericNative<T, k>::incomingAutomationUsable(int hostIndex, float value) {
    if (IsTklLoggingEnabled()) {
        TKLLOG(TKL_LOG_TEXTDUMP, "Incoming automation. Parameter %d, name %s, value %f", hostIndex,
               (const char*)getAutoParameterName(hostIndex).utf8_str(), double(value));
    }
    // Refusing here comes before the cache is touched, so a bad number leaves the last good
    // position in place.
    if (!std::isfinite(value)) {
        TKLLOG(TKL_LOG_ERROR, "Tried to feed invalid number through automation. iAutoParameterIndex %d", hostIndex);
        return false;
    }
    return true;
}

template <typename T, int k>
bool qwxcGenericNative<T, k>::setPluginAutomationFloat_0_1(int hostIndex, float value) {
    if (automationOff(automationEnabled)) return true;
    if (!incomingAutomationUsable(hostIndex, value)) return false;
    // A position outside 0..1 would drive the parameter outside its range.
    const float x = clampUnit(quietSanitize(value));

    wxCriticalSectionLocker lock(engineLock);
    int id = -1;
    AUTO_PARAMETER_INFO* found = hostEntry(hostIndex, id);
    if (!found) return false;
    AUTO_PARAMETER_INFO& entry = *found;
    // Stored before the modules are asked, so the position is kept even when none of them takes
    // it.
    entry.value = x;
    const float v = entry.minimum + (entry.maximum - entry.minimum) * x;
    if (offerToChain(moduleList, id, entry.type, v)) return true;
    TKLLOG(TKL_LOG_WARNING, "Parameter currently not automatable. Caching instead... (%d, %f)", id, double(x));
    return false;
}

// Takes a value in the parameter's own range and derives the cached position from it. With limits
// 20 and 120, 70 is cached as 0.5, and 150 is first limited to 120 and cached as 1.
template <typename T, int k>
bool qwxcGenericNative<T, k>::setPluginAutomationFloat(int hostIndex, float value) {
    if (automationOff(automationEnabled)) return true;
    if (!incomingAutomationUsable(hostIndex, value)) return false;
    float v = quietSanitize(value);

    wxCriticalSectionLocker lock(engineLock);
    int id = -1;
    AUTO_PARAMETER_INFO* found = hostEntry(hostIndex, id);
    if (!found) return false;
    AUTO_PARAMETER_INFO& entry = *found;
    TKLLOG(TKL_LOG_VERBOSE, "%s", typeName(entry.type));
    const float span = entry.maximum - entry.minimum;
    // Equal limits would divide by zero below, and reversed limits have no usable range; both fall
    // back to the minimum at position 0.
    if (span > 0) {
        v = std::min(entry.maximum, std::max(entry.minimum, v));
        entry.value = clampUnit((v - entry.minimum) / span);
    } else {
        v = entry.minimum;
        entry.value = 0.0f;
    }
    if (offerToChain(moduleList, id, entry.type, v)) return true;
    TKLLOG(TKL_LOG_WARNING, "Parameter currently not automatable. Caching instead... (%d, %f)", hostIndex, double(v));
    return false;
}

// ---- Values to the host.

template <typename T, int k>
float qwxcGenericNative<T, k>::getHostAutomationFloat_0_1_Now(int hostIndex) {
    // Gives the host a 0..1 position. The modules' current value wins over the cache, since it may
    // have changed on the panel since the host last wrote.
    if (automationOff(automationEnabled)) return 0.0f;
    wxCriticalSectionLocker lock(engineLock);
    int id = -1;
    const AUTO_PARAMETER_INFO* found = hostEntry(hostIndex, id);
    if (!found) return 0.0f;
    const AUTO_PARAMETER_INFO& entry = *found;
    float value = 0;
    bool boolValue = false;
    if (askChain(moduleList, id, entry.type, value, boolValue)) {
        // askChain already gives booleans as 0 or 1, so they skip the scaling. Other types are
        // mapped back: 45 with limits 20 and 120 gives 25 / 100 = 0.25.
        float r = entry.type == AUTO_PARAMETER_TYPE_BOOL ? value
                                                         : (value - entry.minimum) / (entry.maximum - entry.minimum);
        r = quietSanitize(r);
        TKLLOG(TKL_LOG_VERBOSE, "getHostAutomationFloat_0_1_Now returning: (%d, %f)", hostIndex, double(r));
        return r;
    }
    const float r = clampUnit(quietSanitize(entry.value));
    TKLLOG(TKL_LOG_WARNING, "Parameter currently not automatable. Using caching value... (%d, %f, %f)", id,
           double(entry.value), double(r));
    return r;
}

// Gives the host a value in the parameter's own range, from the modules if one answers and
// otherwise from the cached position.
template <typename T, int k>
float qwxcGenericNative<T, k>::getHostAutomationFloat_Now(int hostIndex) {
    if (automationOff(automationEnabled)) return 0.0f;
    wxCriticalSectionLocker lock(engineLock);
    int id = -1;
    const AUTO_PARAMETER_INFO* found = hostEntry(hostIndex, id);
    if (!found) return 0.0f;
    const AUTO_PARAMETER_INFO& entry = *found;
    TKLLOG(TKL_LOG_VERBOSE, "%s", typeName(entry.type));
    // The cached position in the parameter's own range.
    const float cached = entry.minimum + (entry.maximum - entry.minimum) * clampUnit(quietSanitize(entry.value));
    float value = 0;
    bool boolValue = false;
    if (askChain(moduleList, id, entry.type, value, boolValue)) {
        float r = value;
        // A host may expect to read back the number it wrote. With limits 0 and 1, a written 0.7
        // switches the parameter on and stays cached, so the read gives 0.7 and not 1. If the
        // module has since been switched off, the two states differ and its real value, 0, is
        // returned.
        if (entry.type == AUTO_PARAMETER_TYPE_BOOL && boolValue == (entry.value > 0.5f)) {
            TKLLOG(TKL_LOG_WARNING,
                   "The actual boolean value of this parameter is the same as the one that is cached. We will "
                   "therefor take a chance at returning the cached floating point value. Apple Pro Tools suck.");
            TKLLOG(TKL_LOG_WARNING, "Returning %f instead of %f", double(cached), double(value));
            r = cached;
        }
        r = quietSanitize(r);
        TKLLOG(TKL_LOG_VERBOSE, "getHostAutomationFloat_Now returning: (%d, %f)", hostIndex, double(r));
        return r;
    }
    TKLLOG(TKL_LOG_WARNING, "Parameter currently not automatable. Using cache value... (%d, %f)", hostIndex,
           double(cached));
    return cached;
}

// The member templates are defined in this source file, so both engine instances are generated
// here for other files to link against. A new member defined above that is used elsewhere needs
// its own pair of lines, and a changed signature must be changed here too.
template void qwxcGenericNative<float, 0>::resetParamTypeAutomatable(int);
template void qwxcGenericNative<double, 1>::resetParamTypeAutomatable(int);
template AUTO_PARAMETER_INFO* qwxcGenericNative<float, 0>::automationEntry(int, bool&);
template AUTO_PARAMETER_INFO* qwxcGenericNative<double, 1>::automationEntry(int, bool&);
template bool qwxcGenericNative<float, 0>::automationToHost(int, float);
template bool qwxcGenericNative<double, 1>::automationToHost(int, float);
template bool qwxcGenericNative<float, 0>::automationToHost(int, bool);
template bool qwxcGenericNative<double, 1>::automationToHost(int, bool);
template bool qwxcGenericNative<float, 0>::automationToHost(int, int);
template bool qwxcGenericNative<double, 1>::automationToHost(int, int);
template void qwxcGenericNative<float, 0>::beginEditGesture();
template void qwxcGenericNative<double, 1>::beginEditGesture();
template void qwxcGenericNative<float, 0>::endEditGesture();
template void qwxcGenericNative<double, 1>::endEditGesture();
template bool qwxcGenericNative<float, 0>::setPluginAutomationFloat_0_1(int, float);
template bool qwxcGenericNative<double, 1>::setPluginAutomationFloat_0_1(int, float);
template bool qwxcGenericNative<float, 0>::setPluginAutomationFloat(int, float);
template bool qwxcGenericNative<double, 1>::setPluginAutomationFloat(int, float);
template float qwxcGenericNative<float, 0>::getHostAutomationFloat_0_1_Now(int);
template float qwxcGenericNative<double, 1>::getHostAutomationFloat_0_1_Now(int);
template float qwxcGenericNative<float, 0>::getHostAutomationFloat_Now(int);
template float qwxcGenericNative<double, 1>::getHostAutomationFloat_Now(int);
