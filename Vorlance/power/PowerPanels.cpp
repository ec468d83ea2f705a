/*
 * Describes six power amplifier faces as constant data: a background image, a text id, the
 * labelled controls with the parameter number each one sends, and a point.
 */
#include "Vorlance/power/PowerPanels.h"

// power_05 and power_06 send presence as 199, the others as 247; power_03, 04 and 05
// show their values again when they are switched on or off.
const VLX_FACE_DESCRIPTION power_01_gui::description = {
    "power_01_background.jpg", "IDS_POWER_01_GUI", {{"IDS_DRIVE", 23}, {"IDS_OUTPUT_ADJUST", 248}}, {},
    wxPoint(674, 5)};

const VLX_FACE_DESCRIPTION power_02_gui::description = {
    "power_02_background.jpg",
    "IDS_POWER_02_GUI",
    {{"IDS_DRIVE", 23}, {"IDS_OUTPUT_ADJUST", 248}, {"IDS_CLEAN", 121, VlxFaceSend::Button}},
    {},
    wxPoint(674, 5)};

const VLX_FACE_DESCRIPTION power_03_gui::description = {
    "power_03_background.jpg",
    "IDS_POWER_03_GUI",
    {{"IDS_OUTPUT_ADJUST", 248}, {"IDS_DRIVE", 23}, {"IDS_PRESENCE", 247}},
    {},
    wxPoint(614, 5),
    true};

const VLX_FACE_DESCRIPTION power_04_gui::description = {
    "power_04_background.jpg", "IDS_POWER_04_GUI", {{"IDS_OUTPUT_ADJUST", 248}, {"IDS_DRIVE", 23}}, {},
    wxPoint(674, 5), true};

// Parameter 23 is labelled as the master here, where the other panels call it drive. The second
// list repeats the three control numbers in another order; the other five panels leave it empty.
const VLX_FACE_DESCRIPTION power_05_gui::description = {
    "power_05_background.jpg",
    "IDS_POWER_05_GUI",
    {{"IDS_PRESENCE", 199}, {"IDS_MASTER", 23}, {"IDS_OUTPUT_ADJUST", 248}},
    {23, 248, 199},
    wxPoint(674, 5),
    true};

const VLX_FACE_DESCRIPTION power_06_gui::description = {
    "power_06_background.jpg",
    "IDS_POWER_06_GUI",
    {{"IDS_PRESENCE", 199}, {"IDS_OUTPUT_ADJUST", 248}, {"IDS_DRIVE", 23}},
    {},
    wxPoint(674, 5)};
