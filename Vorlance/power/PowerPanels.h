// The power amplifiers' panels: knobs for drive (or master), presence and output
// adjust, and power_02's Clean button.
#pragma once

#include "Vorlance/editor/VlxFacePanel.h"

VLX_FACE_PANEL(power_01_gui);
VLX_FACE_PANEL(power_02_gui);
VLX_FACE_PANEL(power_03_gui);
VLX_FACE_PANEL(power_04_gui);
VLX_FACE_PANEL(power_05_gui);
VLX_FACE_PANEL(power_06_gui);
