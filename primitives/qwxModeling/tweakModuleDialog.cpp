#include "qwxModeling/tweakModuleDialog.h"

TWEAK_PARAM& tweakModuleDialog::add(int type, void* record, const char* label, const char* picture) {
    TWEAK_PARAM item;
    item.type = type;
    item.record = record;
    item.label = label;
    item.column = currentColumn;
    item.picture = picture;
    tweakList.push_back(item);
    return tweakList.back();
}

void tweakModuleDialog::addTopRow(int type, void* record, const char* label, const char* picture,
                                  bool keepColumn) {
    TWEAK_PARAM& item = add(type, record, label, picture);
    item.topRow = true;
    if (!keepColumn) item.column = -1;
}

void tweakModuleDialog::addTweakFrequencyAnalysis() {
    addTopRow(TWEAK_TYPE_FREQUENCY_ANALYSIS, nullptr, nullptr, "tweak_frequency_response.png", false);
}
void tweakModuleDialog::addTweakTHDanalysis() {
    addTopRow(TWEAK_TYPE_THD_ANALYSIS, nullptr, nullptr, "tweak_thd_analysis.png", false);
}
void tweakModuleDialog::addTweakOscilloscope() {
    addTopRow(TWEAK_TYPE_OSCILLOSCOPE, nullptr, nullptr, "tweak_oscilloscope.png", false);
}
void tweakModuleDialog::addTweakTransient() {
    addTopRow(TWEAK_TYPE_TRANSIENT, nullptr, nullptr, "tweak_transient.png", false);
}
void tweakModuleDialog::addTweakIR() { addTopRow(TWEAK_TYPE_IR, nullptr, nullptr, "tweak_ir.png", false); }

void tweakModuleDialog::addTweak(const wxString& file, const char* label, int x, int y) {
    TWEAK_PARAM& item = add(TWEAK_TYPE_PICTURE, nullptr, label, "");
    item.picture = file;
    item.x = x;
    item.y = y;
}

void tweakModuleDialog::addTweak(GENFILTER_SET* set, qwxcGenfilter<float, 0>* filter, int filterCount,
                                 const char* label, int controllerMask) {
    TWEAK_PARAM& item = add(TWEAK_TYPE_GENFILTER, set, label, "tweak_genfilter.png");
    item.dspObject = filter;
    item.count = filterCount;
    item.options = controllerMask;
}

void tweakModuleDialog::addTweak(GENFILTER_SET* set, qwxcGenfilter<double, 1>* filter, int filterCount,
                                 const char* label, int controllerMask) {
    TWEAK_PARAM& item = add(TWEAK_TYPE_GENFILTER_D, set, label, "tweak_genfilter.png");
    item.dspObject = filter;
    item.count = filterCount;
    item.options = controllerMask;
}

void tweakModuleDialog::addTweak(TUBE_SET* set, const char* label, Vw_qwxcTube* tube, int, int options) {
    const bool pentode = set && set->mode != 0;
    TWEAK_PARAM& item = add(TWEAK_TYPE_TUBE, set, label, pentode ? "tweak_pentode.png" : "tweak_tube_v2.png");
    item.dspObject = tube;
    item.count = 1;
    item.options = options;
}

void tweakModuleDialog::addTweak(TONESTACK_SET* set, const char* label, int options, int x, int y) {
    TWEAK_PARAM& item = add(TWEAK_TYPE_TONESTACK, set, label, "tweak_tonestack.png");
    item.options = options;
    item.x = x;
    item.y = y;
}

void tweakModuleDialog::addTweak(RECTIFIER_SET* set, Vw_qwxcPowerSupply* supply) {
    addTopRow(TWEAK_TYPE_POWER_SUPPLY, set, "Power supply", "tweak_rectifier.png", false);
    tweakList.back().dspObject = supply;
}

void tweakModuleDialog::addTweak(TRANSFORMER_SET* set) {
    addTopRow(TWEAK_TYPE_TRANSFORMER, set, "Output transformer", "tweak_transformer.png", false);
}

void tweakModuleDialog::addTweak(float32le* feedback) {
    addTopRow(TWEAK_TYPE_NFB, feedback, "Feedback loop (NFB)", "tweak_nfb.png", false);
}

void tweakModuleDialog::addTweak(float32le* level, float* gain, float* inverse, int count, const char* label) {
    TWEAK_PARAM& item = add(TWEAK_TYPE_DB, level, label, "tweak_db.png");
    item.dspObject = gain;
    item.record2 = inverse;
    item.count = count;
}

void tweakModuleDialog::addTweak(float32le* level, double* gain, double* inverse, int count, const char* label) {
    TWEAK_PARAM& item = add(TWEAK_TYPE_DB_D, level, label, "tweak_db.png");
    item.dspObject = gain;
    item.record2 = inverse;
    item.count = count;
}

void tweakModuleDialog::addTweak(SIGNALIO_SET* set, Vw_qwxcSignalIO* io) {
    addTopRow(TWEAK_TYPE_SIGNALIO, set, "Signal input / output", "tweak_signalio.png", true);
    tweakList.back().dspObject = io;
}
