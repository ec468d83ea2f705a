/*
 * Supplies the product's fixed strings to the engine base class and ties module clean-up to the
 * engine's lifetime. Members of the base are reached through this-> because it depends on the
 * template parameters.
 */
#include "Vorlance_lib/VlxNative_regular.h"

#include <cstring>

#include "qwxMessage/qwxLog.h"

template <typename T, int k>
VlxNative_regular<T, k>::VlxNative_regular(qwxFormatWrapper* wrapper) : VlxNative<T, k>(wrapper) {
    TKL_SCOPE("VlxNative_regular");
    this->resetParamTypeInfo();
}

template <typename T, int k>
VlxNative_regular<T, k>::~VlxNative_regular() {
    TKL_SCOPE("~VlxNative_regular");
    // Runs here because the inherited map and list still exist until the base destructor starts.
    this->deleteCurrentModules(this->autoParamMap, this->moduleList);
}

template <typename T, int k>
wxString VlxNative_regular<T, k>::OnGetProgramFileSuffix() {
    return "Vlxprogram";
}

template <typename T, int k>
const char* VlxNative_regular<T, k>::OnGetVendor() {
    return "Ostrel Electronics";
}

template <typename T, int k>
const char* VlxNative_regular<T, k>::OnGetEffectName() {
    return "Vorlance";
}

template <typename T, int k>
void VlxNative_regular<T, k>::OnPostCtor() {}

template <typename T, int k>
const char* VlxNative_regular<T, k>::getEditionFileformatTag() {
    return "VL2a";
}

template <typename T, int k>
bool VlxNative_regular<T, k>::isAcceptableEditionFileformatTag(char* tag) {
    // strncmp stops at a terminator, so a shorter tag is never read past.
    if (!tag) return false;
    // Only four characters count: "VL3a" and "VL2ab" pass, "VL2" fails.
    return std::strncmp(tag, "VL2a", 4) == 0 || std::strncmp(tag, "VL3a", 4) == 0;
}

// Instantiates the members defined above; the two registry loaders are instantiated beside their
// own definitions.
template class VlxNative_regular<float, 0>;
template class VlxNative_regular<double, 1>;
