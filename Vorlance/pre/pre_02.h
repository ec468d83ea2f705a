// pre_02: the input triode splits into a gain path (a pre-shape filter, two 12AT7
// stages, a post-shape low-pass) and a diode path (a pre-shape high-pass, an
// asymmetric and a symmetric clipper, two post-shape filters); the paths meet
// before the tweed tone stack.
#pragma once

#include "Vorlance/pre/PreampFamily.h"
#include "circuits/qwxcDiode.h"
#include "circuits/qwxcTube3.h"
#include "filters/qwxcGenfilter.h"

// Twelve bytes of knobs, a 148-byte tone stack, five 180-byte triodes, six 36-byte filters and 128
// reserved bytes make 1404.
struct PRESET_PRE_02 {
    float32le gain1;        // gain path, 0..10
    float32le gain2;        // diode path, 0..10
    float32le outputLevel;  // dB, -32..32
    TONESTACK_SET tonestack;
    TUBE_SET inputStage;
    TUBE_SET gainStage1;
    TUBE_SET gainStage2;
    TUBE_SET spareStage1;  // used by nothing
    // Takes up its 180 bytes all the same: removing it would pull preShapeA down from offset 1060.
    TUBE_SET spareStage2;
    GENFILTER_SET preShapeA;
    GENFILTER_SET preShapeB;
    GENFILTER_SET spareFilter;  // stored only
    GENFILTER_SET postShapeA;
    // Stored ahead of postShapeB1, although the signal passes B1 first and B2 second.
    GENFILTER_SET postShapeB2;
    GENFILTER_SET postShapeB1;
    int32le reserved[32];

    PRESET_PRE_02() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

// Together with the offsets below, turns an accidental change of the layout into a build error.
static_assert(sizeof(PRESET_PRE_02) == 1404, "PRESET_PRE_02 is 1404 bytes");
static_assert(offsetof(PRESET_PRE_02, tonestack) == 12 && offsetof(PRESET_PRE_02, inputStage) == 160 &&
                  offsetof(PRESET_PRE_02, gainStage1) == 340 && offsetof(PRESET_PRE_02, gainStage2) == 520 &&
                  offsetof(PRESET_PRE_02, spareStage1) == 700 && offsetof(PRESET_PRE_02, spareStage2) == 880 &&
                  offsetof(PRESET_PRE_02, preShapeA) == 1060 && offsetof(PRESET_PRE_02, preShapeB) == 1096 &&
                  offsetof(PRESET_PRE_02, spareFilter) == 1132 && offsetof(PRESET_PRE_02, postShapeA) == 1168 &&
                  offsetof(PRESET_PRE_02, postShapeB2) == 1204 && offsetof(PRESET_PRE_02, postShapeB1) == 1240 &&
                  offsetof(PRESET_PRE_02, reserved) == 1276,
              "PRESET_PRE_02 field offsets");

// The offsets are taken from the fields by name, so an entry follows its field; the order of
// entries is independent of the record's.
inline constexpr VLX_PARAM pre_02_params[] = {
    VLX_TONE_PARAMS(PRESET_PRE_02, tonestack),
    vlxFloatParam(VLX_PARAM_GAIN_1, offsetof(PRESET_PRE_02, gain1)),
    vlxFloatParam(VLX_PARAM_GAIN_2, offsetof(PRESET_PRE_02, gain2)),
    VLX_PREAMP_LEVEL_PARAMS(PRESET_PRE_02, outputLevel),
};

inline constexpr VLX_MODULE_IDENTITY pre_02_identity = vlxPreampIdentity("pre_02", pre_02_params);

template <typename T, int k>
class pre_02 : public VlxPreamp<pre_02<T, k>, PRESET_PRE_02, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = pre_02_identity;
    using Filter = qwxcGenfilter<T, k>;

    explicit pre_02(qwxcGenericNative<T, k>* engine);

    void writeDefaults();
    void applyParam(int id, float value);
    // K = 16, C = a sixth of the two gains together.
    float levelDb(float L) const {
        // With the default gains of 6 and 0.5 the last argument is 6.5 / 6, about 1.08; with both
        // at 10 it is about 3.33.
        return preamp::levelDb(L, 16, (float(this->preset.gain1) + float(this->preset.gain2)) / 6.0f);
    }
    void OnPrepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    int setupTweakableList(tweakModuleDialog* dialog) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;

    // Each filter is tuned from the record field of the same name without the Filter ending;
    // OnPrepare pairs them up.
    Filter preShapeAFilter, postShapeAFilter, postShapeB2Filter, preShapeBFilter, postShapeB1Filter;
    qwxcTube3<T, k> inputTube, gainTube1, gainTube2;
    // The signal meets firstDiode before secondDiode, whatever the order here.
    qwxcDiode<T, k> secondDiode, firstDiode;
    // Knob positions after the logarithmic taper, multiplied in for every sample. Until the gains
    // have been applied they are 0, and no input gets past the first triode into either path.
    T gain1Coeff = 0, gain2Coeff = 0;
};

void pre_02_register(qwxModuleCoreList& registry);

// The definitions live in the source file, so another pairing of T and k would compile against
// this header but not link.
extern template class pre_02<float, 0>;
extern template class pre_02<double, 1>;
