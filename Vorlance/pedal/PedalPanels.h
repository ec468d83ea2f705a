// The drive pedals' panels: stomp-box faces whose knobs each send one parameter id
// (the screamer's Germanium button its pressed state). The preamps built to the
// same shape describe their faces the same way.
#pragma once

#include "Vorlance/editor/VlxFacePanel.h"

VLX_FACE_PANEL(ped_tkl01_gui);
VLX_FACE_PANEL(ped_tkl03_gui);
VLX_FACE_PANEL(ped_tkl04_gui);
VLX_FACE_PANEL(ped_guvnor_gui);
VLX_FACE_PANEL(ped_screamer_gui);
VLX_FACE_PANEL(treblebooster_gui);
