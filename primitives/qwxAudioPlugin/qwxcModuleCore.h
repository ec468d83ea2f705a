// Base of every module of the chain: the engine link, on/off switch, prepared
// state, channel count, panel link, the two fade-ins, the rate-change states,
// the offline buffers and the guard words. Parameter calls reach the module's
// OnParamToCore / OnParamFromCore exactly once each, under the engine lock.
// Only <float, 0> (real-time engine) and <double, 1> (mix-down engine) exist.
#pragma once

#include <cstdint>
#include <type_traits>

#include <wx/gdicmn.h>
#include <wx/string.h>

#include "filters/but8pole025.h"
#include "filters/qwxcHalfBandFilter.h"
#include "qwxAudioPlugin/Vw_miscCoreAccess.h"
#include "qwxAudioPlugin/qwxEngineTypes.h"
#include "qwxStorage/qwxSafeStorage.h"

// The value every guard word holds while the memory around it is intact.
enum : uint32_t { QWX_GUARD_BYTES = 0xCCFDFEFAu };

template <typename T, int k>
class qwxcModuleCore : public Vw_miscCoreAccess {
public:
    explicit qwxcModuleCore(qwxcGenericNative<T, k>* engine);
    qwxcModuleCore(const qwxcModuleCore&) = delete;
    qwxcModuleCore& operator=(const qwxcModuleCore&) = delete;

    // ---- The module interface, in its order.
    const char* getName() override = 0;
    int getCategory() override = 0;
    int isSplitterModule() override;
    bool isEnabled() override;
    void enable(bool on) override;
    int paramToCore(int id, float value) override;
    int paramToCore(int id, int value) override;
    int paramToCore(int id, bool value) override;
    int paramToCore(int id, const wxString& text) override;
    int paramToCore(int id, const float* values, int count) override;
    int paramFromCore(int id, float& value) override;
    int paramFromCore(int id, int& value) override;
    int paramFromCore(int id, bool& value) override;
    int paramFromCore(int id, wxString& text) override;
    int paramFromCore(int id, float* values, int count) override;
    int getPresetSize(int version) override;
    char* getPreset(int version) override;
    int resetPreset() override;
    int setPreset(char* data, int size, int version) override;
    void prepare() override;
    void unprepare() override;
    bool isPrepared() override;
    void unSetPanel() override;
    int getCurrentProcessingChannels() override;
    void setCurrentProcessingChannels(int channels) override;
    int setupTweakableList(tweakModuleDialog* dialog) override;
    void setupTweakableItem(TweakModuleGenfilter* page, int index) override;
    void setupTweakableItem(TweakModuleCabinetBox* page, int index) override;
    void setupTweakableItem(TweakModuleSpeakers* page, int index) override;
    void setupTweakableItem(TweakModuleMiking* page, int index) override;
    void setupTweakableItem(TweakModuleTubeV2* page, int index) override;
    void setupTweakableItem(TweakModuleTonestack* page, int index) override;
    float getPowerSupplyLevel() override;
    float getSampleRate() override;
    void doSkipProcessing() override;
    void dontSkipProcessing() override;
    void enterGUISection() override;
    void leaveGUISection() override;
    void processSamples32bit(float** channels, int count, int channelCount) override;
    void processSamples64bit(double** channels, int count, int channelCount) override;
    wxString prefersDefaultCabinet() override;
    bool doesAcceptDefaultCabinets() override;
    void loadDefaultCabinet(const wxString& name) override;
    void refreshGUI() override;

    // ---- The base's own virtual operations, in their order.
    virtual void fadeInStreamIfNeeded(qwxSafeStorage<T>* channels, int count, int channelCount, bool input);
    virtual ~qwxcModuleCore();
    virtual void postCtor();
    virtual void OnPrepare();
    virtual void OnUnprepare();
    virtual qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) = 0;
    virtual void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount);
    virtual void processSamplesFX(qwxSafeStorage<T>* pathA, qwxSafeStorage<T>* pathB, qwxSafeStorage<T>* out,
                                  int count, int channelCount);
    virtual void OnProcessMidiMessage(unsigned char status, unsigned char data1, unsigned char data2);
    virtual int OnSetPreset(char* data, int size) = 0;
    virtual bool acceptsSmallerPresets();
    virtual int OnGetPresetSize() = 0;
    virtual bool OnAcceptsPresetWithSize(int payloadSize);
    virtual char* OnGetPreset() = 0;
    virtual int OnParamToCore(int id, float f, int i, bool b);
    virtual int OnParamToCore(int id, const wxString& text);
    virtual int OnParamFromCore(int id, float& f, int& i, bool& b);
    virtual int OnParamFromCore(int id, wxString& text);
    virtual int OnParamFromCore(int id, float* values, int count);
    virtual int OnDefaultProcessingChannels();

    // ---- Not virtual.

    // Closes the panel (deferred) and checks the guard words; the engine calls it
    // before it deletes the module.
    void destroyGUI();
    // Measures processSamples on a fixed test block with one and two channels and
    // writes "<id> mono" and "<id> stereo" (microseconds per frame) into the cost
    // file; returns the two-channel cost. Leaves the module processing two channels.
    double benchmark(qwxTextFile* file);
    // Whether a block of this size and version carries a payload the module takes.
    bool acceptsPresetWithSize(int size, int version);
    // Logs each corrupt guard word as BUG and shows one box per check naming the
    // step; repairs nothing.
    void checkGuardBytes(const char* context);

    // Decimates one channel by two in place as one stream across calls; returns the
    // number of samples written from index 0 on.
    int sampleDown2(T* data, int count, int channel);

    // Real-time instance: expands count samples of one channel in place to four
    // times as many (data holds 4 * count) through the first two upsampleFilters,
    // as the mix-down engine does; returns 4 * count.
    template <typename U = T, typename std::enable_if<std::is_same<U, float>::value, int>::type = 0>
    int upsampleInternalData(float* data, int count, int channel) {
        return qwxUpsample4(data, count, upsampleLast[channel], upsampleFilters, channel);
    }

    // Mix-down instance: values[i] *= factor; two doubles per step once aligned.
    template <typename U = T, typename std::enable_if<std::is_same<U, double>::value, int>::type = 0>
    void multiply(double* values, int count, double factor) {
        if (count < 1) return;
        int i = 0;
        if ((reinterpret_cast<uintptr_t>(values) & 15) != 0) {
            values[0] *= factor;
            i = 1;
        }
        for (; i + 8 <= count; i += 8) {
            for (int j = 0; j < 8; j += 2) {
                values[i + j] *= factor;
                values[i + j + 1] *= factor;
            }
        }
        for (; i < count; ++i) values[i] *= factor;
    }

    // ---- State. Public, so that the engine, the panels and tests reach it.
    qwxcGenericNative<T, k>* const engine;  // owner, never changed
    bool enabled = true;
    bool prepared = false;
    qwxModulePanel* panel = nullptr;  // owned by the editor's window tree
    int processingChannels = 2;
    uint32_t* pCheckGuardBytes00 = nullptr;
    uint32_t* pCheckGuardBytes01 = nullptr;
    uint32_t* pCheckGuardBytes02 = nullptr;
    uint32_t* pCheckGuardBytes03 = nullptr;
    bool inputFadeArmed = true;
    bool outputFadeArmed = true;
    // Set by the chain walk when a block of the module held a sample that is not
    // finite or beyond +-1e6: the module stays silent until it is prepared again.
    bool guardSilenced = false;
    T inputFadeGain = 0;
    T outputFadeGain = 0;
    qwxcHalfBandFilter<T, k> halfBandUp;
    qwxcHalfBandFilter<T, k> halfBandDown;
    T downPending[2] = {0, 0};
    bool downPendingValid[2] = {true, true};
    T upPending[2] = {0, 0};
    bool upPendingValid[2] = {false, false};
    but8pole025 upsampleFilters[4];
    T upsampleLast[2] = {0, 0};
    qwxSafeStorage<T> offlineBuffers[2];

private:
    void resetRateChangeState();
    template <typename S>
    void processOffline(S** channels, int count, int channelCount);
};
