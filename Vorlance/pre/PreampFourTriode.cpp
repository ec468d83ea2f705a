#include "Vorlance/pre/PreampFourTriode.h"

namespace preamp {

void fourTriodeDefaults(TUBE_SET* stages[4]) {
    for (int n = 0; n < 4; ++n) qwxcTube3<float, 0>::loadTemplate(1, *stages[n]);
    TUBE_SET& a = *stages[0];
    a.couplingFreq = 6.0f, a.vpp = 402.0f, a.trebleBoost = 1.1f, a.rk = 1.8f, a.ck = 1.0f, a.plateLoad = 220.0f;
    a.rg = 1.0f;
    TUBE_SET& b = *stages[1];
    b.couplingFreq = 45.0f, b.vpp = 406.0f, b.trebleBoost = 1.2f, b.rk = 1.8f, b.ck = 1.65f, b.plateLoad = 100.0f;
    b.rg = 555.0f;
    TUBE_SET& c = *stages[2];
    c.couplingFreq = 25.0f, c.vpp = 406.0f, c.dynBiasAmount = 3.0f, c.rk = 39.0f, c.plateLoad = 100.0f;
    c.rg = 320.0f, c.cathodeUnbypassed = true;
    TUBE_SET& d = *stages[3];
    d.couplingFreq = 10.0f, d.vpp = 422.0f, d.rk = 1.8f, d.ck = 1.0f, d.plateLoad = 220.0f, d.rg = 220.0f;
}

}  // namespace preamp
