// The tone-stack models offered to the user, in display order, with their ids.
#pragma once

#include <cstdint>

#include <wx/string.h>

struct TONESTACK_ID_NAME {
    int32_t id;
    wxString name;
};

// The table holds every id from 0 to 20 and 22; 21 is not a model.
extern const TONESTACK_ID_NAME g_tonestackModels[22];

int getTonestackNumber();
