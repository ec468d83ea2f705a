/*
 * Instantiates the compressor and its base templates for float and double here, matching the
 * extern declarations in the header.
 */
#include "effects/qwxCompressorRMS.h"

template class EnvelopeDetector<float, 0>;
template class EnvelopeDetector<double, 1>;
template class AttRelEnvelope<float, 0>;
template class AttRelEnvelope<double, 1>;
template class SimpleComp<float, 0>;
template class SimpleComp<double, 1>;
template class SimpleCompRms<float, 0>;
template class SimpleCompRms<double, 1>;
template class qwxCompressorRMS<float, 0>;
template class qwxCompressorRMS<double, 1>;
