/*
 * Defines the fixed data behind six stomp-box panels. Each description gives a background picture,
 * a string id, controls that pair a label with a parameter id, a display order that may be empty,
 * and a point. The ids are the link to the sound: a control sends its id, and the module's
 * applyParam decides what that changes, so a wrong id moves the wrong setting without any error.
 */
#include "Vorlance/pedal/PedalPanels.h"

#include "Vorlance/VlxModuleIds.h"

// Controls in the order the layout is searched; the second list is the order the
// module's values are shown in.

const VLX_FACE_DESCRIPTION ped_tkl01_gui::description = {
    "ped_tkl01_background.jpg",
    "IDS_PED_TKL01_GUI",
    {{"IDS_GAIN", VLX_PARAM_PEDAL_GAIN}, {"IDS_BASS", VLX_PARAM_PEDAL_BASS}, {"IDS_MID", VLX_PARAM_PEDAL_MID},
     {"IDS_TREBLE", VLX_PARAM_PEDAL_TREBLE}, {"IDS_LEVEL", VLX_PARAM_PEDAL_VOLUME}, {"IDS_MIX", VLX_PARAM_PEDAL_MIX},
     {"IDS_MUFFLER", VLX_PARAM_MUFFLER}, {"IDS_COOL1", VLX_PARAM_COOL}},
    {VLX_PARAM_PEDAL_GAIN, VLX_PARAM_PEDAL_BASS, VLX_PARAM_PEDAL_MID, VLX_PARAM_PEDAL_TREBLE, VLX_PARAM_MUFFLER,
     VLX_PARAM_COOL, VLX_PARAM_PEDAL_VOLUME, VLX_PARAM_PEDAL_MIX},
    wxPoint(674, 5)};

// The labels do not always match the ids: Turbo sends VLX_PARAM_PEDAL_GAIN_2 and Sag sends
// VLX_PARAM_COOL. Both lists hold the same six ids, with VLX_PARAM_COOL fifth in the first and
// third in the second.
const VLX_FACE_DESCRIPTION ped_tkl03_gui::description = {
    "ped_tkl03_background.jpg",
    "IDS_PED_TKL03_GUI",
    {{"IDS_GAIN", VLX_PARAM_PEDAL_GAIN}, {"IDS_TURBO", VLX_PARAM_PEDAL_GAIN_2}, {"IDS_TONE", VLX_PARAM_PEDAL_TONE},
     {"IDS_LEVEL", VLX_PARAM_PEDAL_VOLUME}, {"IDS_SAG", VLX_PARAM_COOL}, {"IDS_MIX", VLX_PARAM_PEDAL_MIX}},
    {VLX_PARAM_PEDAL_GAIN, VLX_PARAM_PEDAL_GAIN_2, VLX_PARAM_COOL, VLX_PARAM_PEDAL_TONE, VLX_PARAM_PEDAL_VOLUME,
     VLX_PARAM_PEDAL_MIX},
    wxPoint(674, 5)};

const VLX_FACE_DESCRIPTION ped_tkl04_gui::description = {
    "ped_tkl04_background.jpg",
    "IDS_PED_TKL04_GUI",
    {{"IDS_PRE_GAIN", VLX_PARAM_PEDAL_GAIN}, {"IDS_POST_GAIN", VLX_PARAM_PEDAL_GAIN_2},
     {"IDS_LEVEL", VLX_PARAM_PEDAL_VOLUME}, {"IDS_MIX", VLX_PARAM_PEDAL_MIX},
     {"IDS_FEEDBACK", VLX_PARAM_PEDAL_FEEDBACK}},
    {},
    wxPoint(674, 5)};

const VLX_FACE_DESCRIPTION ped_guvnor_gui::description = {
    "ped_guvnor_background.jpg",
    "IDS_PED_GUVNOR_GUI",
    {{"IDS_GAIN", VLX_PARAM_PEDAL_GAIN}, {"IDS_BASS", VLX_PARAM_PEDAL_BASS}, {"IDS_MID", VLX_PARAM_PEDAL_MID},
     {"IDS_TREBLE", VLX_PARAM_PEDAL_TREBLE}, {"IDS_MIX", VLX_PARAM_PEDAL_MIX}, {"IDS_LEVEL", VLX_PARAM_PEDAL_VOLUME}},
    {VLX_PARAM_PEDAL_GAIN, VLX_PARAM_PEDAL_BASS, VLX_PARAM_PEDAL_MID, VLX_PARAM_PEDAL_TREBLE, VLX_PARAM_PEDAL_VOLUME,
     VLX_PARAM_PEDAL_MIX},
    wxPoint(674, 5)};

// Bass and Mid send knob positions, which ped_screamer::OnParamToCore turns into dB, so 5 is flat.
const VLX_FACE_DESCRIPTION ped_screamer_gui::description = {
    "ped_screamer_background.jpg",
    "IDS_PED_SCREAMER_GUI",
    {{"IDS_DRIVE", VLX_PARAM_PEDAL_GAIN}, {"IDS_TONE", VLX_PARAM_PEDAL_TONE}, {"IDS_VOLUME", VLX_PARAM_PEDAL_VOLUME},
     {"IDS_GERMANIUM", VLX_PARAM_GERMANIUM, VlxFaceSend::Button, false}, {"IDS_BASS", VLX_PARAM_PEDAL_BASS},
     {"IDS_MID", VLX_PARAM_PEDAL_MID}, {"IDS_MIX", VLX_PARAM_PEDAL_MIX}},
    {},
    wxPoint(674, 5)};

// Gain sends VLX_PARAM_STOMP_GAIN here, where the other five faces send VLX_PARAM_PEDAL_GAIN.
const VLX_FACE_DESCRIPTION treblebooster_gui::description = {
    "treblebooster_background.jpg",
    "IDS_TREBLEBOOSTER_GUI",
    {{"IDS_GAIN", VLX_PARAM_STOMP_GAIN}, {"IDS_COOL1", VLX_PARAM_COOL}, {"IDS_NOISE_CONTROL", VLX_PARAM_NOISE_CONTROL}},
    {},
    wxPoint(674, 5)};
