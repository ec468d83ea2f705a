#include "Vorlance_lib/VlxNative_regular.h"

#include <cstring>

#include "qwxAudioPlugin/qwxSplitters.h"
#include "qwxMessage/qwxLog.h"

template <typename T, int k>
VlxNative_regular<T, k>::VlxNative_regular(qwxFormatWrapper* wrapper) : VlxNative<T, k>(wrapper) {
    TKL_SCOPE("VlxNative_regular");
    this->resetParamTypeInfo();
}

template <typename T, int k>
VlxNative_regular<T, k>::~VlxNative_regular() {
    TKL_SCOPE("~VlxNative_regular");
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
    return std::strncmp(tag, "VL2a", 4) == 0 || std::strncmp(tag, "VL3a", 4) == 0;
}

template <typename T, int k>
void VlxNative_regular<T, k>::LoadModuleCoreCategories() {}

template <typename T, int k>
void VlxNative_regular<T, k>::LoadModuleCoreList() {
    qwxModuleCoreList& list = this->moduleRegistry;
    list.push_back({"utl_splitter_a", 6, &utl_splitter_a<float, 0>::allocator_f0,
                    &utl_splitter_a<double, 1>::allocator_d1, false});
    list.push_back({"utl_splitter_b", 6, &utl_splitter_b<float, 0>::allocator_f0,
                    &utl_splitter_b<double, 1>::allocator_d1, false});
    list.push_back({"utl_splitter_merge", 6, &utl_splitter_merge<float, 0>::allocator_f0,
                    &utl_splitter_merge<double, 1>::allocator_d1, true});
}

template class VlxNative_regular<float, 0>;
template class VlxNative_regular<double, 1>;
