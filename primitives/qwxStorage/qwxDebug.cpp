/*
 * The shift query always answers false; values passed by reference stay unchanged.
 */
#include "qwxStorage/qwxDebug.h"

bool qwxIsShiftDown() { return false; }
void qwxBreakOnDenormal(float&, bool) {}
void qwxBreakOnDenormal(double&, bool) {}
