// The parameter catalogue of the product: every parameter id with its names,
// range and type, and the parameters offered to hosts in host order.
#include "Vorlance/VlxNative.h"

#include "qwxMessage/qwxLog.h"

namespace {

// The values are the AUTO_PARAMETER_TYPE_ constants themselves, so setEntry stores a row's type
// unconverted and VlxModule::floatRange can compare it with AUTO_PARAMETER_TYPE_FLOAT.
enum { I = AUTO_PARAMETER_TYPE_INT, F = AUTO_PARAMETER_TYPE_FLOAT, B = AUTO_PARAMETER_TYPE_BOOL };

// Rows are filled by position, so the field order here is the column order of kRows. Minimum and
// maximum share a type: swapping two numbers in a row still compiles.
struct CatalogueRow {
    int id;
    const char* longName;
    // Null where the table gives no short form, as for id 29; the null goes into the catalogue
    // unchanged, so code reading shortName has to allow for it.
    const char* shortName;
    // In the knob's units. VlxModule::floatRange falls back on this pair when a module's own row
    // has no range, and accepts it only if minimum < maximum; with equal or reversed limits the
    // stored value is left unbounded. Example: id 28 has -32 to 32, so a preset value of 40 in an
    // unscaled field is worked with as 32.
    float minimum;
    float maximum;
    int type;
};

// The id is the key, not the name or the row's place: "Output level" is both id 28 (-32 to 32) and
// id 113 (-16 to 16). An id entered twice raises no error, the later row simply overwrites the
// earlier. The gaps at 11-18, 61-67 and 73-105 are the equaliser ids, which come from kBands.
const CatalogueRow kRows[] = {
    {0, "Preamp Gain", "Pre Gain", 0, 10, F},
    {1, "Bass (tone control)", "Bass", 0, 10, F},
    {2, "Mid (tone control)", "Mid", 0, 10, F},
    {3, "Treble (tone control)", "Treble", 0, 10, F},
    {4, "Clean", "CleanDrt", 0, 1, B},
    {19, "Enable or disable feature 1", nullptr, 0, 1, B},
    {20, "Enable or disable feature 2", nullptr, 0, 1, B},
    {21, "Enable or disable feature 3", nullptr, 0, 1, B},
    {22, "Enable or disable feature 4", nullptr, 0, 1, B},
    {23, "Power amp drive", "Drive", 0, 10, F},
    {24, "Reverb length", "RevrbLen", 0, 3000, F},
    {28, "Output level", "Out Vol", -32, 32, F},
    {29, "From frequency", nullptr, 100, 500, F},
    {30, "To frequency", nullptr, 200, 2000, F},
    {31, "LFO rate", nullptr, 0, 10, F},
    {72, "Echo amount", nullptr, -24, 0, F},
    {106, "Gain type 1", "Pre 1", 0, 10, F},
    {107, "Gain type 2", "Pre 2", 0, 10, F},
    {108, "Gain type 3", "Pre 3", 0, 10, F},
    {110, "Compression", nullptr, 0, 10, F},
    {111, "Threshold", nullptr, -48, 0, F},
    {112, "Attack", nullptr, 0, 10, F},
    {113, "Output level", nullptr, -16, 16, F},
    {114, "Enable or disable module", nullptr, 0, 1, B},
    {122, "Blend type 1", nullptr, 0, 10, F},
    {123, "Blend type 2", nullptr, 0, 10, F},
    {124, "Blend type 3", nullptr, 0, 10, F},
    {127, "Enhancer frequency", nullptr, 1000, 3000, F},
    {128, "Enhancer delay", nullptr, 0, 20, F},
    {140, "Delay", nullptr, 0, 100, F},
    {141, "Dry/wet mix", nullptr, 0, 100, F},
    {142, "Feedback", nullptr, 0, 10, F},
    {143, "Speed", nullptr, 0, 10, F},
    {144, "Depth", nullptr, 0, 10, F},
    {145, "Stereo width", nullptr, 0, 10, F},
    {146, "Filter coloring", nullptr, 0, 10, F},
    {150, "Bass adjust", nullptr, -16, 16, F},
    {151, "Mid adjust", nullptr, -16, 16, F},
    {152, "Treble adjust", nullptr, -16, 16, F},
    {158, "Blend type", nullptr, 0, 100, F},
    {159, "Trigger delay", nullptr, -20, 20, F},
    {160, "Sensitivity", nullptr, 0, 10, F},
    {161, "Filter coloring", nullptr, -32, 32, F},
    {162, "Reverb amount", "RevrbMix", 0, 100, F},
    {163, "Filter amount", nullptr, -16, 16, F},
    {164, "Filter 2 amount", nullptr, -16, 16, F},
    {165, "Depth 2", nullptr, 0, 10, F},
    {166, "Tremolo depth", "TremDpt", 0, 10, F},
    {167, "Tremolo speed", "TremSpd", 0, 10, F},
    {168, "Threshold 1", nullptr, 0, 10, F},
    {169, "Threshold 2", nullptr, 0, 10, F},
    {170, "Threshold 3", nullptr, 0, 10, F},
    {171, "Threshold 4", nullptr, 0, 10, F},
    {172, "Custom gate frequency", nullptr, 10, 22000, F},
    {173, "Stress, Type A", nullptr, 0, 10, F},
    {174, "Stress, Type B", nullptr, 0, 10, F},
    {178, "Overtones", nullptr, 0, 10, F},
    {179, "Pedal control", nullptr, 0, 10, F},
    {180, "Type A", "Type A", 0, 1, B},
    {181, "Type B", "Type B", 0, 1, B},
    {182, "Type C", "Type C", 0, 1, B},
    {183, "Type D", "Type D", 0, 1, B},
    {184, "Phase", nullptr, 0, 10, F},
    {186, "Amount", nullptr, 0, 10, F},
    {187, "Speed up", nullptr, 0, 10, F},
    {188, "Speed down", nullptr, 0, 10, F},
    {189, "Delay", nullptr, 0, 10, F},
    {190, "Delay", nullptr, 1, 1000, F},
    {191, "Direct tap", nullptr, 0, 10, F},
    {192, "Tap 1", nullptr, 0, 10, F},
    {193, "Tap 2", nullptr, 0, 10, F},
    {194, "Tap 3", nullptr, 0, 10, F},
    {195, "Tap 4", nullptr, 0, 10, F},
    {196, "Mono / stereo", nullptr, 0, 1, B},
    {197, "Tap tempo", nullptr, 0, 1, B},
    {198, "Type E", "Type E", 0, 1, B},
    {199, "Presence", "Presence", 0, 10, F},
    {200, "Normalize input", nullptr, 0, 1, B},
    {201, "Normalize input", nullptr, 0, 1, B},
    {202, "Input level", nullptr, -32, 32, F},
    {203, "Dry/wet mix (No 2)", nullptr, 0, 100, F},
    {205, "Noise Control", nullptr, 0, 10, F},
    {206, "Attack", nullptr, 1, 100, F},
    {207, "Release", nullptr, 1, 1000, F},
    {208, "Saturation", nullptr, 0, 10, F},
    {229, "Output level 2", nullptr, -32, 32, F},
    {230, "Pan chain A", nullptr, 0, 100, F},
    {231, "Pan chain B", nullptr, 0, 100, F},
    {232, "Delay 2", nullptr, 0, 100, F},
    {233, "Feedback", nullptr, -1, 1, F},
    {234, "Distpedal Gain", "Ped Gain", 0, 10, F},
    {235, "Distpedal Gain2", "Ped Gai2", 0, 10, F},
    {236, "Distpedal Output volume", "Ped Out", -32, 32, F},
    {237, "Distpedal Bass", "Ped Bass", 0, 10, F},
    {238, "Distpedal Mid", "Ped Mid", 0, 10, F},
    {239, "Distpedal Treble", "Ped Treb", 0, 10, F},
    {240, "Distpedal Tone", "Ped Tone", 0, 10, F},
    {241, "Distpedal Mix", "Ped Mix", 0, 100, F},
    {242, "Wow-Wah Amount/Position", "Wah Pos", 0, 10, F},
    {243, "Wow-Wah Mix", "Wah Mix", 0, 100, F},
    {244, "Amp Bass (tone control)", "AmpBass", 0, 10, F},
    {245, "Amp Mid (tone control)", "AmpMid", 0, 10, F},
    {246, "Amp Treble (tone control)", "AmpTreb", 0, 10, F},
    {247, "Amp Presence", "AmpPres", 0, 10, F},
    {248, "Poweramp Output level", "Amp Out", -32, 32, F},
    {249, "Preamp Output level", "Pre Out", -32, 32, F},
    {250, "Power amp drive 2", "Drive", 0, 10, F},
    {261, "Amp Resonance", "AmpRes", 0, 10, F},
    {262, "Attack speed (ms)", "Attack", 1, 500, F},
};

// The eight equaliser bands: six ids each, named after the band's ordinal.
struct BandIds {
    // All six are plain ints, so ids given in the wrong order compile and put a range and name on
    // the wrong parameter.
    int frequency, db, q, type, enable, secondOrder;
};
// The ids follow no single stride, hence a table. Bands 4 to 8 each take six consecutive ids with
// enable first (band 4: 76 enable, 77-80, 81 second order), while the first three have their
// enable and second-order ids elsewhere (band 1: 11-14, then 61 and 73).
const BandIds kBands[8] = {
    {11, 12, 13, 14, 61, 73},   {15, 16, 17, 18, 62, 74},   {64, 65, 66, 67, 63, 75},
    {77, 78, 79, 80, 76, 81},   {83, 84, 85, 86, 82, 87},   {89, 90, 91, 92, 88, 93},
    {95, 96, 97, 98, 94, 99},   {101, 102, 103, 104, 100, 105},
};
// Static texts: the catalogue keeps pointers to them.
const char* const kBandNames[8][6] = {
    {"Frequency (1st)", "Db (1st)", "Q-value, sharpness (1st)", "Type (1st)", "Enable or disable filter (1st)",
     "Second order filter (1st)"},
    {"Frequency (2nd)", "Db (2nd)", "Q-value, sharpness (2nd)", "Type (2nd)", "Enable or disable filter (2nd)",
     "Second order filter (2nd)"},
    {"Frequency (3rd)", "Db (3rd)", "Q-value, sharpness (3rd)", "Type (3rd)", "Enable or disable filter (3rd)",
     "Second order filter (3rd)"},
    {"Frequency (4th)", "Db (4th)", "Q-value, sharpness (4th)", "Type (4th)", "Enable or disable filter (4th)",
     "Second order filter (4th)"},
    {"Frequency (5th)", "Db (5th)", "Q-value, sharpness (5th)", "Type (5th)", "Enable or disable filter (5th)",
     "Second order filter (5th)"},
    {"Frequency (6th)", "Db (6th)", "Q-value, sharpness (6th)", "Type (6th)", "Enable or disable filter (6th)",
     "Second order filter (6th)"},
    {"Frequency (7th)", "Db (7th)", "Q-value, sharpness (7th)", "Type (7th)", "Enable or disable filter (7th)",
     "Second order filter (7th)"},
    {"Frequency (8th)", "Db (8th)", "Q-value, sharpness (8th)", "Type (8th)", "Enable or disable filter (8th)",
     "Second order filter (8th)"},
};

// The parameters offered to hosts; a host's parameter number is the position here.
const int kHostOrder[] = {234, 235, 236, 237, 238, 239, 240, 241, 0,   106, 107, 108, 244, 245, 246, 247, 4,
                          23,  28,  166, 167, 180, 181, 182, 183, 198, 162, 24,  242, 243, 248, 249, 250};
// Catches an entry added or dropped by accident, but not two entries swapped. Since position is
// the host's number, removing id 0 at index 8 would move the 24 entries behind it down by one; new
// entries keep the old numbers only at the end.
static_assert(sizeof(kHostOrder) / sizeof(kHostOrder[0]) == 33, "33 parameters are offered to hosts");

// Overwrites all the fields named here, so a repeated reset leaves no old values in them. The name
// pointers are stored, not copied, and must outlive the catalogue; string literals do.
void setEntry(AUTO_PARAMETER_INFO* catalogue, int id, const char* longName, const char* shortName, float minimum,
              float maximum, int type) {
    // The id is used as the index with no range check, so each id in the tables must lie within
    // the catalogue array.
    AUTO_PARAMETER_INFO& entry = catalogue[id];
    entry.longName = longName;
    entry.shortName = shortName;
    entry.minimum = minimum;
    entry.maximum = maximum;
    entry.type = type;
    // Clears any index from an earlier reset; ids that kHostOrder leaves out get no other value
    // from this code.
    entry.hostIndex = -1;
}

}  // namespace

// Runs in two stages: both tables fill their entries, then the host list is walked. Ids in neither
// table, such as 5, are not touched by setEntry and keep what the array held.
template <typename T, int k>
void VlxNative<T, k>::resetParamTypeInfo() {
    AUTO_PARAMETER_INFO* catalogue = this->paramTypeInfo;
    for (const CatalogueRow& row : kRows)
        setEntry(catalogue, row.id, row.longName, row.shortName, row.minimum, row.maximum, row.type);
    // The count is written out here and must agree with the first dimension of both kBands and
    // kBandNames, which are paired by index alone.
    for (int b = 0; b < 8; ++b) {
        const BandIds& ids = kBands[b];
        // Columns 0 to 5 are frequency, db, q, type, enable and second order; the calls below rely
        // on that order.
        const char* const* names = kBandNames[b];
        setEntry(catalogue, ids.frequency, names[0], nullptr, 10, 22000, F);
        setEntry(catalogue, ids.db, names[1], nullptr, -24, 24, F);
        setEntry(catalogue, ids.q, names[2], nullptr, 0, 10, F);
        // An integer entry, which floatRange rejects: the 0 to 10 here does not bound a module's
        // stored value. That limit comes from the module's own VLX_PARAM row through clampInt.
        setEntry(catalogue, ids.type, names[3], nullptr, 0, 10, I);
        setEntry(catalogue, ids.enable, names[4], nullptr, 0, 1, B);
        setEntry(catalogue, ids.secondOrder, names[5], nullptr, 0, 1, B);
    }
    // Has to stay last: setEntry writes -1 into hostIndex, so filling entries after this loop
    // would wipe any index assigned by it. The order of the calls follows kHostOrder.
    for (int id : kHostOrder) this->resetParamTypeAutomatable(id);
}

// The body is defined in this source file, beside tables with internal linkage, so other source
// files can link only to the pairs instantiated here. They are the same two that vlxRegisterModule
// uses; a further pair needs its own line.
template void VlxNative<float, 0>::resetParamTypeInfo();
template void VlxNative<double, 1>::resetParamTypeInfo();
