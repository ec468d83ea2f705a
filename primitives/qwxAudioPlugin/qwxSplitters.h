// The three modules of the parallel paths. utl_splitter_a opens path A,
// utl_splitter_b ends it and opens path B, utl_splitter_merge ends path B and
// mixes both back. The engine's chain walk routes the audio by their splitter
// code; only the merge touches samples.
#pragma once

#include "qwxAudioPlugin/qwxcModuleCore.h"
#include "qwxStorage/qwxRecordFields.h"

enum {
    QWX_PARAM_SPLIT_INVERT_B = 19,
    QWX_PARAM_SPLIT_MIX = 141,
    QWX_PARAM_SPLIT_PAN_A = 230,
    QWX_PARAM_SPLIT_PAN_B = 231
};

// One record for all three modules; only the merge changes it.
struct PRESET_UTL_SPLITTER {
    float32le mix;    // 0 path A only .. 100 path B only
    float32le panA;   // 0 .. 100, 50 centre
    float32le panB;   // 0 .. 100, 50 centre
    boolxe invertB;   // polarity of path B
    int32le reserved[16];
};
static_assert(sizeof(PRESET_UTL_SPLITTER) == 80, "splitter record is 80 bytes");
static_assert(std::is_trivially_copyable<PRESET_UTL_SPLITTER>::value, "splitter record is plain bytes");

template <typename T, int k>
class utl_splitter_a : public qwxcModuleCore<T, k> {
public:
    explicit utl_splitter_a(qwxcGenericNative<T, k>* engine);

    const char* getName() override;
    int getCategory() override;
    int isSplitterModule() override;
    ~utl_splitter_a() override;
    void OnPrepare() override;
    void OnUnprepare() override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    int OnSetPreset(char* data, int size) override;
    int OnGetPresetSize() override;
    char* OnGetPreset() override;

    static qwxcModuleCore<float, 0>* allocator_f0(qwxcGenericNative<float, 0>* engine);
    static qwxcModuleCore<double, 1>* allocator_d1(qwxcGenericNative<double, 1>* engine);

    PRESET_UTL_SPLITTER preset;

protected:
    void setDefaults();
};

template <typename T, int k>
class utl_splitter_b : public utl_splitter_a<T, k> {
public:
    explicit utl_splitter_b(qwxcGenericNative<T, k>* engine);

    const char* getName() override;
    int getCategory() override;
    int isSplitterModule() override;
    ~utl_splitter_b() override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;

    static qwxcModuleCore<float, 0>* allocator_f0(qwxcGenericNative<float, 0>* engine);
    static qwxcModuleCore<double, 1>* allocator_d1(qwxcGenericNative<double, 1>* engine);
};

template <typename T, int k>
class utl_splitter_merge : public utl_splitter_a<T, k> {
public:
    explicit utl_splitter_merge(qwxcGenericNative<T, k>* engine);

    const char* getName() override;
    int getCategory() override;
    int isSplitterModule() override;
    ~utl_splitter_merge() override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;
    void processSamplesFX(qwxSafeStorage<T>* pathA, qwxSafeStorage<T>* pathB, qwxSafeStorage<T>* out, int count,
                          int channelCount) override;
    int OnParamToCore(int id, float value, int intValue, bool boolValue) override;
    int OnParamFromCore(int id, float& value, int& intValue, bool& boolValue) override;
    using qwxcModuleCore<T, k>::OnParamToCore;
    using qwxcModuleCore<T, k>::OnParamFromCore;

    static qwxcModuleCore<float, 0>* allocator_f0(qwxcGenericNative<float, 0>* engine);
    static qwxcModuleCore<double, 1>* allocator_d1(qwxcGenericNative<double, 1>* engine);

    // Single precision in both engines.
    float gainALeft = 0, gainARight = 0, gainAMono = 0;
    float gainBLeft = 0, gainBRight = 0, gainBMono = 0;

private:
    void computeGains();
};
