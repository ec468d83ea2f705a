// The publishing half of the circuit-board dialog: the item list that a module
// core fills from its setupTweakableList, one addTweak call per component. The
// board's window (pictures, layout, pages) builds on this list; nothing here
// loads an image or opens a window, so module cores and their tests need no display.
#pragma once

#include <vector>

#include <wx/string.h>

#include "circuits/Vw_qwxcPowerSupply.h"
#include "circuits/Vw_qwxcTube.h"
#include "circuits/qwxcPowerSupply.h"
#include "circuits/qwxcTonestack.h"
#include "circuits/qwxcTransformer.h"
#include "filters/qwxcGenfilter.h"
#include "filters/qwxcSignalIO.h"
#include "qwxStorage/qwxRecordFields.h"

enum {
    TWEAK_TYPE_GENFILTER = 1,
    TWEAK_TYPE_FREQUENCY_ANALYSIS = 3,
    TWEAK_TYPE_THD_ANALYSIS = 7,
    TWEAK_TYPE_OSCILLOSCOPE = 9,
    TWEAK_TYPE_PICTURE = 11,
    TWEAK_TYPE_POWER_SUPPLY = 14,
    TWEAK_TYPE_TUBE = 15,
    TWEAK_TYPE_TONESTACK = 16,
    TWEAK_TYPE_IR = 17,
    TWEAK_TYPE_TRANSFORMER = 18,
    TWEAK_TYPE_NFB = 19,
    TWEAK_TYPE_DB = 20,
    TWEAK_TYPE_GENFILTER_D = 22,
    TWEAK_TYPE_DB_D = 23,
    TWEAK_TYPE_SIGNALIO = 24,
    TWEAK_TYPE_TRANSIENT = 25
};

// One item of the board. `picture` is the file name inside the skins folder; the
// board loads it when it draws. x, y -1: placed by the automatic layout.
struct TWEAK_PARAM {
    int type = 0;
    void* record = nullptr;
    void* record2 = nullptr;
    const char* label = nullptr;  // not copied: module cores pass literals
    int x = -1;
    int y = -1;
    int column = -1;
    wxString picture;
    bool topRow = false;
    int options = 0;
    void* dspObject = nullptr;
    int count = 0;
};

class tweakModuleDialog {
public:
    virtual ~tweakModuleDialog() {}

    void addTweakFrequencyAnalysis();
    void addTweakTHDanalysis();
    void addTweakOscilloscope();
    void addTweakTransient();
    void addTweakIR();
    void addTweak(const wxString& file, const char* label, int x, int y);
    void addTweak(GENFILTER_SET* set, qwxcGenfilter<float, 0>* filter, int filterCount, const char* label,
                  int controllerMask);
    void addTweak(GENFILTER_SET* set, qwxcGenfilter<double, 1>* filter, int filterCount, const char* label,
                  int controllerMask);
    void addTweak(TUBE_SET* set, const char* label, Vw_qwxcTube* tube, int unused, int options);
    void addTweak(TONESTACK_SET* set, const char* label, int options, int x, int y);
    void addTweak(RECTIFIER_SET* set, Vw_qwxcPowerSupply* supply);
    void addTweak(TRANSFORMER_SET* set);
    void addTweak(float32le* feedback);
    void addTweak(float32le* level, float* gain, float* inverse, int count, const char* label);
    void addTweak(float32le* level, double* gain, double* inverse, int count, const char* label);
    void addTweak(SIGNALIO_SET* set, Vw_qwxcSignalIO* io);

    std::vector<TWEAK_PARAM> tweakList;
    int currentColumn = 0;

private:
    TWEAK_PARAM& add(int type, void* record, const char* label, const char* picture);
    void addTopRow(int type, void* record, const char* label, const char* picture, bool keepColumn);
};
