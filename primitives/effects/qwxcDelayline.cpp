/*
 * Compiles the integer-length delay once for each precision the header declares extern.
 */
#include "effects/qwxcDelayline.h"

template class qwxcDelayline<float, 0>;
template class qwxcDelayline<double, 1>;
