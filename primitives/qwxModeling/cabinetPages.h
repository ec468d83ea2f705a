// The cabinet, speaker and microphone pages of the speaker-model module: modal
// pages bound to the records of the module's preset, which they edit in place.
// Here is what the module hands them (setupTweakableItem); the pages' controls
// and their Done buttons come with the pages themselves. A page writes the
// records inside the module's GUI section (tweakPage::LiveSection on the module
// given with setLiveModule), so a host reading the preset never sees a torn record.
#pragma once

#include "qwxModeling/cabinetBox.h"
#include "qwxModeling/miking.h"
#include "qwxModeling/speaker_model.h"
#include "qwxModeling/tweakPages.h"

class TweakModuleCabinetBox : public tweakPage {
public:
    // Height, width and depth are shown and edited; nothing else of the record.
    void setStruct(CABINETBOX_SET* set) { cabinet = set; }
    CABINETBOX_SET* cabinet = nullptr;
};

class TweakModuleSpeakers : public tweakPage {
public:
    // The speaker count (1, 2 or 4) and the speaker-model number (0 "None", 1 to 8).
    void setStruct(CABINETBOX_SET* set, SPEAKER_MODEL_SET* speaker) {
        cabinet = set;
        model = speaker;
    }
    CABINETBOX_SET* cabinet = nullptr;
    SPEAKER_MODEL_SET* model = nullptr;
};

class TweakModuleMiking : public tweakPage {
public:
    // Model (or "None"), distance, cone offset and angle.
    void setStruct(MIKING_SET* set) { mic = set; }
    MIKING_SET* mic = nullptr;
};
