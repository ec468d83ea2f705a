// wah: a second-order filter (low, band or high pass) swept between a start and an
// end setting by one of four modes: BPM (a free triangle), MIDI (the Amount knob as
// the pedal), Smart (a triangle whose speed follows the loudness) and Auto (the
// envelope). The filter is designed for 1000 points of the sweep ahead of time.
#pragma once

#include <climits>
#include <memory>
#include <mutex>

#include "Vorlance/VlxModule.h"
#include "filters/qwxcGenfilter.h"

struct PRESET_WAH {
    float32le fromFrequency;
    float32le fromQ;
    float32le toFrequency;
    float32le toQ;
    int32le mode;        // 0 BPM, 1 MIDI, 2 Smart, 3 Auto
    int32le filterType;  // 0 low pass, 1 band pass, 2 high pass
    float32le amount[4];  // Amount of each mode
    float32le overtones;
    float32le mix;
    int32le reserved[16];

    PRESET_WAH() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

static_assert(sizeof(PRESET_WAH) == 112, "PRESET_WAH is 112 bytes");
static_assert(offsetof(PRESET_WAH, mode) == 16 && offsetof(PRESET_WAH, filterType) == 20 &&
                  offsetof(PRESET_WAH, amount) == 24 && offsetof(PRESET_WAH, overtones) == 40 &&
                  offsetof(PRESET_WAH, mix) == 44 && offsetof(PRESET_WAH, reserved) == 48,
              "PRESET_WAH field offsets");

// Mode and type are stored as they come (a mode outside 0..3 passes the block). The
// Amount ids (242, 186) read and write the current mode's own field; the module
// answers them itself.
inline constexpr VLX_PARAM wah_params[] = {
    vlxFloatParam(VLX_PARAM_WAH_FROM_FREQ, offsetof(PRESET_WAH, fromFrequency)),
    vlxFloatParam(VLX_PARAM_WAH_FROM_Q, offsetof(PRESET_WAH, fromQ)),
    vlxFloatParam(VLX_PARAM_WAH_TO_FREQ, offsetof(PRESET_WAH, toFrequency)),
    vlxFloatParam(VLX_PARAM_WAH_TO_Q, offsetof(PRESET_WAH, toQ)),
    vlxIntParam(VLX_PARAM_WAH_TYPE, offsetof(PRESET_WAH, filterType), INT_MIN, INT_MAX),
    vlxWithFlags(vlxIntParam(VLX_PARAM_TUBE_CHARACTER, offsetof(PRESET_WAH, mode), INT_MIN, INT_MAX),
                 VLX_PARAM_PANEL_ONLY),
    vlxFloatParam(VLX_PARAM_WAH_AMOUNT, offsetof(PRESET_WAH, amount)),
    vlxFloatParam(VLX_PARAM_AMOUNT, offsetof(PRESET_WAH, amount)),
    vlxFloatParam(VLX_PARAM_OVERTONES, offsetof(PRESET_WAH, overtones)),
    vlxFloatParam(VLX_PARAM_WAH_MIX, offsetof(PRESET_WAH, mix)),
    vlxFloatParam(VLX_PARAM_MOD_MIX, offsetof(PRESET_WAH, mix)),
};

inline constexpr VLX_MODULE_IDENTITY wah_identity =
    vlxQuietIdentity(vlxIdentity("wah", VLX_CATEGORY_STOMPBOXES, 1, wah_params), VLX_CATEGORY_STOMPBOXES);

template <typename T, int k>
class wah : public VlxModule<wah<T, k>, PRESET_WAH, T, k> {
public:
    using Base = VlxModule<wah<T, k>, PRESET_WAH, T, k>;
    using Base::OnParamFromCore;
    using Base::OnParamToCore;
    static constexpr const VLX_MODULE_IDENTITY& identity = wah_identity;
    enum { STEPS = 1000 };

    // The coefficients b0, b1, b2, a1, a2 of each sweep point, for the sweep filter and
    // the overtone band pass.
    struct Tables {
        T sweep[STEPS][5];
        T overtone[STEPS][5];
    };

    explicit wah(qwxcGenericNative<T, k>* owner);

    void writeDefaults();
    void applyParam(int id, float v);

    // The Amount rows stand for each mode's own amount, the current mode's first.
    char* fieldAddress(const VLX_PARAM& row) { return this->firstCopy(row); }
    int fieldCopies(const VLX_PARAM& row, char* (&copies)[VLX_MAX_FIELD_COPIES]) {
        char* base = reinterpret_cast<char*>(&this->preset);
        if (row.id != VLX_PARAM_WAH_AMOUNT && row.id != VLX_PARAM_AMOUNT) {
            copies[0] = base + row.offset;
            return 1;
        }
        static_assert(sizeof(this->preset.amount) / sizeof(this->preset.amount[0]) == VLX_MAX_FIELD_COPIES,
                      "one amount per mode");
        const int mode = this->preset.mode;
        const int first = mode >= 0 && mode < VLX_MAX_FIELD_COPIES ? mode : 0;
        int n = 0;
        copies[n++] = reinterpret_cast<char*>(&this->preset.amount[first]);
        for (int m = 0; m < VLX_MAX_FIELD_COPIES; ++m)
            if (m != first) copies[n++] = reinterpret_cast<char*>(&this->preset.amount[m]);
        return n;
    }
    int OnParamToCore(int id, float f, int i, bool b) override;
    int OnParamFromCore(int id, float& f, int& i, bool& b) override;
    // The filter settings are designed before the engine lock is taken; under it the
    // finished tables are only swapped in.
    int paramToCore(int id, float value) override;
    int paramToCore(int id, int value) override;
    using Base::paramToCore;
    void OnPrepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;

    // Designs both tables from a record at a rate.
    static void calculateCF(Tables& t, const PRESET_WAH& p, T sampleRate);
    // The table index of a sweep position: 0..999, whatever the position.
    static int indexOf(T position);

    const Tables& tables() const { return *active; }

    qwxcGenfilter<T, k> envelopeFilter;
    T overtoneLevel = 0;
    T dryGain = 0;
    T wetGain = 1;
    T sweepPosition[2] = {0, 0};
    T sweepDirection[2] = {1, 1};
    T sweepRate = 0;
    T pedalTarget = 0;
    T smartRate = 0;
    T autoSensitivity = 0;
    T slew = T(0.0005f);        // MIDI and Auto glide per sample
    T smartDecay = T(0.99999f);  // Smart's sink per sample
    T sweepHistory[2][4] = {};    // x1, x2, y1, y2
    T overtoneHistory[2][4] = {};

private:
    void setMode(int mode);
    void setAmount(float v);
    template <typename V>
    int designThenSend(int id, V value);

    std::unique_ptr<Tables> active{new Tables()};
    std::unique_ptr<Tables> spare{new Tables()};
    std::mutex designing;
    bool spareReady = false;
    PRESET_WAH spareRecord;
};

void wah_register(qwxModuleCoreList& registry);

extern template class wah<float, 0>;
extern template class wah<double, 1>;
