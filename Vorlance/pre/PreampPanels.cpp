#include "Vorlance/pre/PreampPanels.h"

namespace {
const wxPoint kButtons(674, 5);
}

const VLX_FACE_DESCRIPTION pre_01_gui::description = {
    "pre_01_background.jpg",
    "IDS_PRE_01_GUI",
    {{"IDS_EQ_BASS", 244}, {"IDS_EQ_MID", 245}, {"IDS_EQ_TREBLE", 246}, {"IDS_GAIN", 0}, {"IDS_OUTPUT_ADJUST", 249}},
    {0, 244, 245, 246, 249},
    kButtons};

// The small buttons sit 40 pixels left of the usual place, clear of the speed knob.
const VLX_FACE_DESCRIPTION pre_03_gui::description = {
    "pre_03_background.jpg",
    "IDS_PRE_03_GUI",
    {{"IDS_EQ_BASS", 244}, {"IDS_EQ_MID", 245}, {"IDS_EQ_TREBLE", 246}, {"IDS_OUTPUT_ADJUST", 249},
     {"IDS_GAIN1", 106}, {"IDS_GAIN2", 107}, {"IDS_TREMOLO_DEPTH", 166}, {"IDS_TREMOLO_SPEED", 167}},
    {106, 107, 244, 245, 246, 249, 166, 167},
    wxPoint(634, 5)};

const VLX_FACE_DESCRIPTION pre_04_gui::description = {
    "pre_04_background.jpg",
    "IDS_PRE_04_GUI",
    {{"IDS_EQ_BASS", 244}, {"IDS_EQ_TREBLE", 246}, {"IDS_OUTPUT_ADJUST", 249}, {"IDS_GAIN1", 106},
     {"IDS_DEEPSWITCH", 19, VlxFaceSend::StepIsZero}},
    {106, 244, 246, 249, 19},
    kButtons};

const VLX_FACE_DESCRIPTION pre_05_gui::description = {
    "pre_05_background.jpg",
    "IDS_PRE_05_GUI",
    {{"IDS_EQ_BASS", 244}, {"IDS_EQ_MID", 245}, {"IDS_EQ_TREBLE", 246}, {"IDS_OUTPUT_ADJUST", 249},
     {"IDS_GAIN1", 106}, {"IDS_BRIGHTSWITCH", 20, VlxFaceSend::StepIsZero}},
    {106, 244, 245, 246, 249, 20},
    kButtons};

const VLX_FACE_DESCRIPTION pre_02_gui::description = {
    "pre_02_background.jpg",
    "IDS_PRE_02_GUI",
    {{"IDS_EQ_BASS", 244}, {"IDS_EQ_MID", 245}, {"IDS_EQ_TREBLE", 246}, {"IDS_GAIN1", 106}, {"IDS_GAIN2", 107},
     {"IDS_VOLUME", 249}},
    {106, 107, 244, 245, 246, 249},
    kButtons};

const VLX_FACE_DESCRIPTION pre_06_gui::description = {
    "pre_06_background.jpg",
    "IDS_PRE_06_GUI",
    {{"IDS_BASS", 244}, {"IDS_MID", 245}, {"IDS_TREBLE", 246}, {"IDS_GAIN1", 106}, {"IDS_GAIN2", 107},
     {"IDS_OUTPUT_ADJUST", 249}},
    {106, 107, 249, 244, 246, 245},
    kButtons};

const VLX_FACE_DESCRIPTION pre_07_gui::description = {
    "pre_07_background.jpg",
    "IDS_PRE_07_GUI",
    {{"IDS_EQ_BASS", 244}, {"IDS_EQ_MID", 245}, {"IDS_EQ_TREBLE", 246}, {"IDS_OUTPUT_ADJUST", 249},
     {"IDS_GAIN1", 106}},
    {106, 244, 245, 246, 249},
    kButtons};

const VLX_FACE_DESCRIPTION pre_08_gui::description = {
    "pre_08_background.jpg",
    "IDS_PRE_08_GUI",
    {{"IDS_EQ_BASS", 244}, {"IDS_EQ_MID", 245}, {"IDS_EQ_TREBLE", 246}, {"IDS_OUTPUT_ADJUST", 249},
     {"IDS_GAIN1", 106}, {"IDS_PRESENCE", 247}},
    {106, 244, 245, 246, 249, 247},
    kButtons};
