// utl_tuner: a chromatic tuner anywhere in the chain. It passes the signal (or
// mutes it) and analyses the first channel: every 16384 samples a windowed FFT
// gives a coarse pitch that retunes a band pass; the band-passed signal's zero
// crossings give the fine pitch, looked up in a 96-note table built from A.
// It analyses only while its panel exists.
#pragma once

#include <memory>

#include "Vorlance/VlxModule.h"
#include "filters/qwxcGenfilter.h"
#include "filters/qwxcWindowFunction.h"
#include "qwxConvolver/qwxcRealFFT.h"

// The silence, noise and reference ids also serve the parameter table of the six-string tuner, so
// changing one affects both modules.
enum {
    VLX_PARAM_TUNER_SILENCE = 19,
    VLX_PARAM_TUNER_NOISE = 20,
    VLX_PARAM_TUNER_CENTS = 175,
    VLX_PARAM_TUNER_NOTE = 176,
    VLX_PARAM_TUNER_REFERENCE = 177,
    VLX_PARAM_TUNER_STRENGTH = 204,
    VLX_PARAM_TUNER_SELECT = 251,
    VLX_PARAM_TUNER_NAME = 252
};

// A new preset is all zero, which vlxTunerReference would raise to 400 Hz; 440 only comes from
// writeDefaults.
struct PRESET_UTL_TUNER {
    float64le referenceA;  // Hz
    boolxe silence;
    int32le reserved[8];
    PRESET_UTL_TUNER() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};
// 8 + 4 + 32 bytes with no padding at the end; a struct aligned to 8 bytes would grow to 48 and
// stop the build here.
static_assert(sizeof(PRESET_UTL_TUNER) == 44, "PRESET_UTL_TUNER is 44 bytes");
static_assert(offsetof(PRESET_UTL_TUNER, silence) == 8 && offsetof(PRESET_UTL_TUNER, reserved) == 12,
              "PRESET_UTL_TUNER field offsets");

// The cents, note and strength entries have no place in the preset, so their offset of 0 means
// nothing; OnParamFromCore answers them from members. The name id is absent because it is read
// through the text overload.
inline constexpr VLX_PARAM utl_tuner_params[] = {
    vlxBoolParam(VLX_PARAM_TUNER_SILENCE, offsetof(PRESET_UTL_TUNER, silence)),
    vlxBoolParam(VLX_PARAM_TUNER_NOISE, 0),  // answered by the module itself
    vlxWithFlags(vlxFloatParam(VLX_PARAM_TUNER_REFERENCE, 0), VLX_PARAM_PANEL_ONLY | VLX_PARAM_UNMAPPED),
    vlxWithFlags(vlxFloatParam(VLX_PARAM_TUNER_CENTS, 0), VLX_PARAM_PANEL_ONLY | VLX_PARAM_METER),
    vlxWithFlags(vlxIntParam(VLX_PARAM_TUNER_NOTE, 0, 0, 95), VLX_PARAM_PANEL_ONLY | VLX_PARAM_METER),
    vlxWithFlags(vlxFloatParam(VLX_PARAM_TUNER_STRENGTH, 0), VLX_PARAM_PANEL_ONLY | VLX_PARAM_METER),
    vlxWithFlags(vlxIntParam(VLX_PARAM_TUNER_SELECT, 0, 0, 95), VLX_PARAM_PANEL_ONLY | VLX_PARAM_METER),
};

inline constexpr VLX_MODULE_IDENTITY utl_tuner_identity =
    vlxIdentity("utl_tuner", VLX_CATEGORY_TOOLS, 1, utl_tuner_params);

// The 96 notes from A four octaves below the reference; octaves count from A.
struct VLX_TUNER_NOTE {
    double frequency;
    // The longest names, such as "A# 7", take four characters and the terminator.
    char name[8];
};
// The note count is eight octaves of twelve; the FFT length is also the number of samples gathered
// for one coarse estimate.
enum { VLX_TUNER_NOTES = 96, VLX_TUNER_FFT = 16384 };
constexpr double VLX_TUNER_A_MIN = 400.0, VLX_TUNER_A_MAX = 480.0, VLX_TUNER_A_DEFAULT = 440.0;
// The reference as the tuner uses it: NaN and infinities give 440, the rest is held in 400..480.
double vlxTunerReference(double hz);
// The caller provides room for all 96 entries. They come out in rising frequency, which the search
// in vlxTunerNearest relies on.
void vlxTunerTable(double referenceA, VLX_TUNER_NOTE* table);  // the 96 notes
// The nearest note in hertz (a tie goes to the lower one) and the deviation in cents.
int vlxTunerNearest(const VLX_TUNER_NOTE* table, double hz, double& cents);

// The coarse stage runs once per full capture, the fine stage on every sample of the first
// channel. The FFT only steers the band pass and sets strength; note and cents come from the
// crossings alone. The readings keep their last values when no new crossing is accepted.
template <typename T, int k>
class utl_tuner : public VlxModule<utl_tuner<T, k>, PRESET_UTL_TUNER, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = utl_tuner_identity;
    using Base = VlxModule<utl_tuner<T, k>, PRESET_UTL_TUNER, T, k>;
    using Base::OnParamFromCore;
    using Base::OnParamToCore;

    explicit utl_tuner(qwxcGenericNative<T, k>* owner);

    void writeDefaults();
    void applyParam(int id, float value);
    void OnPrepare() override;
    void OnUnprepare() override {}
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    // Takes up to 48 bytes, four more than the struct, and shorter blocks as well.
    bool OnAcceptsPresetWithSize(int size) override { return size <= int(sizeof(PRESET_UTL_TUNER)) + 4; }
    int OnParamToCore(int id, float f, int i, bool b) override;
    int OnParamFromCore(int id, float& f, int& i, bool& b) override;
    // Second half of a two-step query: the select parameter picks a table note, then this call
    // returns its name and clears the pick.
    int OnParamFromCore(int id, wxString& text) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;

    // Needs a full capture. It windows the samples in place, so their old values are gone
    // afterwards, and restarts the filling.
    void estimateFrequency();

    // Rebuilt whenever the reference is set, so index and name stay fixed while the frequencies
    // move.
    VLX_TUNER_NOTE notes[VLX_TUNER_NOTES];
    // Index of the note whose name is asked for, or -1 for none.
    int selectedNote = -1;
    // First-channel samples after low and high pass, before the band pass.
    qwxSafeStorage<T> capture;
    qwxSafeStorage<T> spectrum;
    // Next free place in capture; it stays below VLX_TUNER_FFT between samples.
    int captureIndex = 0;
    qwxcWindowFunction<float, 0> window;  // float coefficients in both engines
    // processSamples does nothing unless this exists and reports ok.
    std::unique_ptr<qwxcRealFFT<T>> fft;
    // Run in series in this order; each channel passes its own index, so the filter states stay
    // apart.
    qwxcGenfilter<T, k> lowPass, highPass, bandPass;
    // Runs on across blocks, so a period may begin in one block and end in the next.
    double sampleCounter = 0;
    // Crossing time in samples, with a fraction; negative means there is none to measure from yet.
    double lastCrossing = -1;
    T previousBand = 1;
    // Fine pitch in Hz. Only candidates from 35 to 800 are stored, so it never leaves that range.
    T smoothed = 80;
    // Pitch of the last FFT in Hz, or 0 when no peak was found.
    T coarse = 10;
    int noteIndex = 0;
    T cents = 0;
    // Natural logarithm of 1 plus the ratio of the peak's magnitude to that at half its bin; 0 if
    // either is zero.
    T strength = 0;
    bool silent = false;
    bool noiseRequested = false;

private:
    // Must be called once for each sample in order, since it advances the sample clock itself.
    void track(T y);
};

void utl_tuner_register(qwxModuleCoreList& registry);

// The two instances are built in one source file; other users link to them instead of building
// their own.
extern template class utl_tuner<float, 0>;
extern template class utl_tuner<double, 1>;

// ---- the six-string tuner ----------------------------------------------------------

enum {
    VLX_PARAM_STRING_NOTE_1 = 212,   // 212, 214, ... 222: target notes (int)
    VLX_PARAM_STRING_CENTS_1 = 211,  // 211, 213, ... 221: deviations (read)
    VLX_PARAM_STRING_LEVEL_1 = 223,  // 223 .. 228: peak prominence (read)
    VLX_MULTI_FFT = 8192,
    // Half the FFT length less one, which leaves out the two end bins.
    VLX_MULTI_BINS = 4095,
    // One past the last real note, 95; noteTable has an extra entry so that this index stays
    // inside it.
    VLX_MULTI_EMPTY_NOTE = 96
};

// All zero after construction, so each string then names note 0, the lowest, and not the empty
// note.
struct PRESET_UTL_MULTI_TUNER {
    float64le referenceA;
    boolxe silence;
    int32le stringNote[6];
    int32le reserved[8];
    PRESET_UTL_MULTI_TUNER() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};
// 8 + 4 + 24 + 32 bytes, again without padding at the end.
static_assert(sizeof(PRESET_UTL_MULTI_TUNER) == 68, "PRESET_UTL_MULTI_TUNER is 68 bytes");
static_assert(offsetof(PRESET_UTL_MULTI_TUNER, stringNote) == 12 && offsetof(PRESET_UTL_MULTI_TUNER, reserved) == 36,
              "PRESET_UTL_MULTI_TUNER field offsets");

// Gives three table entries for string n, counted from 0. String 5 gets note id 222 at preset
// offset 32, cents id 221 and level id 228.
#define VLX_STRING_ROWS(n)                                                                                          \
    vlxWithFlags(vlxIntParam(VLX_PARAM_STRING_NOTE_1 + 2 * (n), offsetof(PRESET_UTL_MULTI_TUNER, stringNote) + 4 * (n), \
                             0, VLX_MULTI_EMPTY_NOTE),                                                               \
                 VLX_PARAM_PANEL_ONLY | VLX_PARAM_ANSWERS_ZERO | VLX_PARAM_UNMAPPED),                                \
        vlxWithFlags(vlxFloatParam(VLX_PARAM_STRING_CENTS_1 + 2 * (n), 0), VLX_PARAM_PANEL_ONLY | VLX_PARAM_METER),  \
        vlxWithFlags(vlxFloatParam(VLX_PARAM_STRING_LEVEL_1 + (n), 0), VLX_PARAM_PANEL_ONLY | VLX_PARAM_METER)

inline constexpr VLX_PARAM utl_multi_tuner_params[] = {
    vlxBoolParam(VLX_PARAM_TUNER_SILENCE, offsetof(PRESET_UTL_MULTI_TUNER, silence)),
    vlxWithFlags(vlxBoolParam(VLX_PARAM_TUNER_NOISE, 0), VLX_PARAM_ANSWERS_ZERO),
    vlxWithFlags(vlxFloatParam(VLX_PARAM_TUNER_REFERENCE, 0), VLX_PARAM_PANEL_ONLY | VLX_PARAM_UNMAPPED),
    VLX_STRING_ROWS(0), VLX_STRING_ROWS(1), VLX_STRING_ROWS(2), VLX_STRING_ROWS(3), VLX_STRING_ROWS(4), VLX_STRING_ROWS(5),
};
#undef VLX_STRING_ROWS

inline constexpr VLX_MODULE_IDENTITY utl_multi_tuner_identity =
    vlxIdentity("utl_multi_tuner", VLX_CATEGORY_TOOLS, 1, utl_multi_tuner_params);

template <typename T, int k>
class utl_multi_tuner : public VlxModule<utl_multi_tuner<T, k>, PRESET_UTL_MULTI_TUNER, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = utl_multi_tuner_identity;
    using Base = VlxModule<utl_multi_tuner<T, k>, PRESET_UTL_MULTI_TUNER, T, k>;
    using Base::OnParamFromCore;
    using Base::OnParamToCore;

    explicit utl_multi_tuner(qwxcGenericNative<T, k>* owner);

    void writeDefaults();
    void applyParam(int id, float value);
    void OnPrepare() override;
    void OnUnprepare() override {}
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    // Takes up to 72 bytes, by the same rule as the single tuner.
    bool OnAcceptsPresetWithSize(int size) override { return size <= int(sizeof(PRESET_UTL_MULTI_TUNER)) + 4; }
    int OnParamToCore(int id, float f, int i, bool b) override;
    int OnParamFromCore(int id, float& f, int& i, bool& b) override;
    int OnParamFromCore(int id, wxString& text) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;

    void analyse();

    VLX_TUNER_NOTE noteTable[VLX_TUNER_NOTES + 1];
    bool silenceOn = false;
    T centsReading[6] = {0, 0, 0, 0, 0, 0};
    T levelReading[6] = {0, 0, 0, 0, 0, 0};
    int decimation = 1;
    qwxcGenfilter<T, k> decimationLowPass;
    int decimationCountdown = 1;
    int hop = 1;
    qwxSafeStorage<T> history, windowedBlock, spectrum;
    std::unique_ptr<qwxcRealFFT<T>> fft;
    int historyCount = 0;
    qwxcWindowFunction<float, 0> analysisWindow;
    qwxcGenfilter<T, k> inputLowPass, inputHighPass;

private:
    void buildTable();
};

void utl_multi_tuner_register(qwxModuleCoreList& registry);

extern template class utl_multi_tuner<float, 0>;
extern template class utl_multi_tuner<double, 1>;
