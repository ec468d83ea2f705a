#include "filters/but8pole025.h"

template class qwxcAllpass<float, 0>;
template class qwxcAllpass<double, 1>;
