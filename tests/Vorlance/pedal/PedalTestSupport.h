// The six drive pedals over both engines, prepared at a host rate, with the
// record helpers of the amplifier tests.
#pragma once

#include "Vorlance/pedal/ped_guvnor.h"
#include "Vorlance/pedal/ped_screamer.h"
#include "Vorlance/pedal/ped_tkl01.h"
#include "Vorlance/pedal/ped_tkl03.h"
#include "Vorlance/pedal/ped_tkl04.h"
#include "Vorlance/pedal/treblebooster.h"
#include "tests/Vorlance/amp/AmpTestSupport.h"

namespace pedaltest {

inline const char* const kPedals[] = {"ped_tkl01", "ped_tkl03", "ped_tkl04", "ped_guvnor", "ped_screamer",
                                      "treblebooster"};

// A module of a known class, made as the engine makes it.
template <template <typename, int> class M, typename T, int k>
std::unique_ptr<M<T, k>> make(vlxmod::Owner<T, k>& owner) {
    auto core = vlxmod::create(owner, M<T, k>::identity.moduleId);
    return std::unique_ptr<M<T, k>>(dynamic_cast<M<T, k>*>(core.release()));
}

// A sine of amplitude a at f Hz, n samples.
inline std::vector<double> sine(double f, double rate, double a, size_t n) {
    return vlxmod::sineSamples(rate, n, f, a);
}

}  // namespace pedaltest
