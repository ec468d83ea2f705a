// Debugging hooks of the signal code: the modifier query that switches on probe
// output and the breakpoint on denormal values. Both are inert in this build.
#pragma once

bool qwxIsShiftDown();
void qwxBreakOnDenormal(float& value, bool flag);
void qwxBreakOnDenormal(double& value, bool flag);
