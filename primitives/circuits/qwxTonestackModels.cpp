/*
 * Defines the constant table that turns a display position into a model's id and name.
 */
#include "circuits/qwxTonestackModels.h"

// Position and id differ: index 3 holds id 7. Look models up by the id field, never by using an id
// as index.
const TONESTACK_ID_NAME g_tonestackModels[22] = {
    {9, "No tonestack"},
    {0, "British"},
    {1, "Tweed guitar"},
    {7, "Tweed bass"},
    {8, "Fox"},
    {5, "Flathill \"Orange\""},
    {6, "Flathill \"Red\""},
    {4, "BluesMaker '62"},
    {2, "Sher'ff"},
    {3, "Driver"},
    {10, "ACM 900"},
    {11, "Ostrel Drovan"},
    {12, "Ostrel Lumen"},
    {13, "Ostrel Drovan+ (Lead)"},
    {14, "Ostrel Drovan+ (Rythm)"},
    {15, "Ostrel Zov (Ultra)"},
    {16, "Ostrel Zov (Crunch)"},
    {17, "Ostrel Zov (Clean)"},
    {18, "Ostrel Emberon (Clean)"},
    {19, "Ostrel Emberon (Lead)"},
    {20, "Ostrel Karvex (Crunch & Lead)"},
    {22, "Ostrel Karvex (Clean)"},
};

// Must equal the array bound.
int getTonestackNumber() { return 22; }
