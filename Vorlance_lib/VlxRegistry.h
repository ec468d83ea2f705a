// The module kinds of the product in the module chooser's order, and the seven
// categories. A kind whose register function is still null is not built yet;
// it takes its place here once its module exists.
#pragma once

#include <vector>

#include "qwxAudioPlugin/qwxEngineTypes.h"

struct VLX_MODULE_SLOT {
    const char* moduleId;
    int category;
    qwxModuleRegisterFunction registerModule;  // null: the kind does not exist yet
};

// All module kinds, in registry order.
const std::vector<VLX_MODULE_SLOT>& vlxModuleSlots();
// Appends the seven categories in button order.
void vlxLoadModuleCategories(qwxModuleCategoryList& categories);
// Appends one entry for each kind that exists, in registry order.
void vlxLoadModuleRegistry(qwxModuleCoreList& registry);
