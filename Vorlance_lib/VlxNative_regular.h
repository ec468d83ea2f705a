// The concrete engine: module registry and categories, vendor and product
// names, the exported-program suffix and the program chunk's format tag.
// Only <float, 0> (real-time) and <double, 1> (mix-down) are ever built.
#pragma once

#include "Vorlance/VlxNative.h"

template <typename T, int k>
class VlxNative_regular : public VlxNative<T, k> {
public:
    explicit VlxNative_regular(qwxFormatWrapper* wrapper);

    wxString OnGetProgramFileSuffix() override;
    const char* OnGetVendor() override;
    const char* OnGetEffectName() override;
    ~VlxNative_regular() override;
    void OnPostCtor() override;
    const char* getEditionFileformatTag() override;
    bool isAcceptableEditionFileformatTag(char* tag) override;
    void LoadModuleCoreCategories() override;
    void LoadModuleCoreList() override;
};
