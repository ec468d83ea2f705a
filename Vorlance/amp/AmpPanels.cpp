/*
 * Holds the tables behind five amplifier faces, with no code of their own. Each row ties a
 * control's resource name to the parameter id it sends. The list of bare ids below the rows
 * repeats the same ids in its own order, so adding or removing a control touches both.
 */
#include "Vorlance/amp/AmpPanels.h"

#include <algorithm>
#include <cmath>

#include <wx/xrc/xmlres.h>

#include "qwxControl/qwxControl.h"
#include "qwxEditor/qwxGenericGUI.h"

const AMP_PANEL_DESCRIPTION amp_01_gui::description = {
    "amp_01_background.jpg",
    "IDS_AMP_01_GUI",
    {{"IDS_EQ_BASS", 244}, {"IDS_EQ_MID", 245}, {"IDS_EQ_TREBLE", 246}, {"IDS_OUTPUT_ADJUST", 248},
     {"IDS_DRIVE", 23}, {"IDS_GAIN1", 106}, {"IDS_GAIN2", 107}, {"IDS_GAIN3", 108}, {"IDS_BLEND1", 122},
     {"IDS_BLEND2", 123}, {"IDS_BLEND3", 124}},
    {106, 107, 108, 244, 245, 246, 248, 23, 122, 123, 124},
    wxPoint(674, 5)};

// StepIsZero turns the lever's position into a truth value: position 0 sends id 4 as true, any
// other as false.
const AMP_PANEL_DESCRIPTION amp_03_gui::description = {
    "amp_03_background.jpg",
    "IDS_AMP_03_GUI",
    {{"IDS_EQ_BASS", 244}, {"IDS_EQ_MID", 245}, {"IDS_EQ_TREBLE", 246}, {"IDS_OUTPUT_ADJUST", 248},
     {"IDS_DRIVE", 23}, {"IDS_GAIN1", 106}, {"IDS_CLEANSWITCH", 4, VlxFaceSend::StepIsZero}, {"IDS_PRESENCE", 247}},
    {106, 244, 245, 246, 247, 248, 23, 4},
    wxPoint(674, 5)};

const AMP_PANEL_DESCRIPTION amp_04_gui::description = {
    "amp_04_background.jpg",
    "IDS_AMP_04_GUI",
    {{"IDS_EQ_BASS", 244}, {"IDS_EQ_MID", 245}, {"IDS_EQ_TREBLE", 246}, {"IDS_OUTPUT_ADJUST", 248},
     {"IDS_DRIVE", 23}, {"IDS_GAIN1", 106}, {"IDS_CLEANSWITCH", 4, VlxFaceSend::StepIsZero}},
    {106, 244, 245, 246, 248, 23, 4},
    wxPoint(674, 11)};

const AMP_PANEL_DESCRIPTION amp_05_gui::description = {
    "amp_05_background.jpg",
    "IDS_AMP_05_GUI",
    {{"IDS_EQ_BASS", 244}, {"IDS_EQ_MID", 245}, {"IDS_EQ_TREBLE", 246}, {"IDS_OUTPUT_ADJUST", 248},
     {"IDS_DRIVE", 23}, {"IDS_GAIN1", 106}},
    {106, 244, 245, 246, 248, 23},
    wxPoint(674, 5)};

// Depth is 166 and speed 167. amp_09 lists the two in the opposite order, so a row copied between
// tables must keep its name and id together.
const AMP_PANEL_DESCRIPTION amp_06_gui::description = {
    "amp_06_background.jpg",
    "IDS_AMP_06_GUI",
    {{"IDS_EQ_BASS", 244}, {"IDS_EQ_MID", 245}, {"IDS_EQ_TREBLE", 246}, {"IDS_OUTPUT_ADJUST", 248},
     {"IDS_DRIVE", 23}, {"IDS_GAIN1", 106}, {"IDS_GAIN2", 107}, {"IDS_TREMOLO_DEPTH", 166},
     {"IDS_TREMOLO_SPEED", 167}, {"IDS_PRESENCE", 247}},
    {106, 107, 244, 245, 246, 248, 23, 166, 167, 247},
    wxPoint(650, 60)};
