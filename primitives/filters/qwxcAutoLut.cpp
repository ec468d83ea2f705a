/*
 * Instantiates the header's curve and table templates in single and double precision.
 */
#include "filters/qwxcAutoLut.h"

template class qwxcLutTransferFunction<float, 0>;
template class qwxcLutTransferFunction<double, 1>;

// The table sizes in use.
template class qwxcAutoLut<128, 1, float, 0>;
template class qwxcAutoLut<128, 1, double, 1>;
template class qwxcAutoLut<1024, 1, float, 0>;
template class qwxcAutoLut<1024, 1, double, 1>;
template class qwxcAutoLut<2048, 1, float, 0>;
template class qwxcAutoLut<2048, 1, double, 1>;
// Set up row 0 before row 1, since filling row 0 points both rows at it.
template class qwxcAutoLut<4096, 2, float, 0>;
template class qwxcAutoLut<4096, 2, double, 1>;
template class qwxcAutoLut<8192, 1, float, 0>;
template class qwxcAutoLut<8192, 1, double, 1>;
