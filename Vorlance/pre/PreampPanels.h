// The preamps' panels: a skinned face whose knobs each send one id; pre_04's
// deep and pre_05's bright switch send true on their first step.
#pragma once

#include "Vorlance/editor/VlxFacePanel.h"

VLX_FACE_PANEL(pre_01_gui);
VLX_FACE_PANEL(pre_02_gui);
VLX_FACE_PANEL(pre_07_gui);
VLX_FACE_PANEL(pre_08_gui);
// Enabling shows the module's values again.
VLX_REFLECTING_FACE_PANEL(pre_03_gui);
VLX_REFLECTING_FACE_PANEL(pre_04_gui);
VLX_REFLECTING_FACE_PANEL(pre_05_gui);
VLX_REFLECTING_FACE_PANEL(pre_06_gui);
