// The amplifiers' panels: a skinned face whose knobs each send one parameter id,
// and for some a clean switch that sends id 4.
#pragma once

#include <vector>

#include "Vorlance/editor/VlxFacePanel.h"

// The amplifiers' faces; the clean lever sends id 4, true on its first step.
using AmpPanel = VlxFacePanel;
using AMP_PANEL_CONTROL = VLX_FACE_CONTROL;
using AMP_PANEL_DESCRIPTION = VLX_FACE_DESCRIPTION;
#define VLX_AMP_PANEL VLX_FACE_PANEL

VLX_AMP_PANEL(amp_01_gui);
VLX_AMP_PANEL(amp_03_gui);
VLX_AMP_PANEL(amp_04_gui);
VLX_AMP_PANEL(amp_05_gui);

// Enabling shows the module's values again.
VLX_REFLECTING_FACE_PANEL(amp_06_gui);
