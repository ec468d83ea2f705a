#include "Vorlance_lib/VlxRegistry.h"

#include "Vorlance/VlxModuleIds.h"
#include "Vorlance/amp/amp_01.h"
#include "Vorlance/amp/amp_03.h"
#include "Vorlance/amp/amp_04.h"
#include "Vorlance/amp/amp_05.h"
#include "Vorlance/amp/amp_06.h"
#include "Vorlance/amp/amp_07.h"
#include "Vorlance/amp/amp_08.h"
#include "Vorlance/amp/amp_09.h"
#include "Vorlance/amp/amp_10.h"
#include "Vorlance/effect/eq8.h"
#include "Vorlance/effect/fx_01.h"
#include "Vorlance/effect/fx_gr8.h"
#include "Vorlance/effect/fx_noisegate.h"
#include "Vorlance/effect/reverb_3.h"
#include "Vorlance/effect/chorus.h"
#include "Vorlance/effect/flanger.h"
#include "Vorlance/effect/fx_tremolo.h"
#include "Vorlance/effect/vibrato.h"
#include "Vorlance/speaker/convolver.h"
#include "Vorlance/power/power_01.h"
#include "Vorlance/power/power_02.h"
#include "Vorlance/power/power_03.h"
#include "Vorlance/power/power_04.h"
#include "Vorlance/power/power_05.h"
#include "Vorlance/power/power_06.h"
#include "Vorlance/pre/pre_01.h"
#include "Vorlance/pre/pre_02.h"
#include "Vorlance/pre/pre_03.h"
#include "Vorlance/pre/pre_04.h"
#include "Vorlance/pre/pre_05.h"
#include "Vorlance/pre/pre_06.h"
#include "Vorlance/pre/pre_07.h"
#include "Vorlance/pre/pre_08.h"
#include "Vorlance_lib/VlxNative_regular.h"
#include "qwxAudioPlugin/qwxSplitters.h"
#include "qwxMessage/qwxLog.h"

namespace {

enum {
    PREAMPS = VLX_CATEGORY_PREAMPS,
    EFFECTS = VLX_CATEGORY_EFFECTS,
    POWERAMPS = VLX_CATEGORY_POWERAMPS,
    SPEAKERS = VLX_CATEGORY_SPEAKERS,
    AMPS = VLX_CATEGORY_AMPS,
    STOMPBOXES = VLX_CATEGORY_STOMPBOXES,
    TOOLS = VLX_CATEGORY_TOOLS
};

// The row of a built module kind, read from its identity.
VLX_MODULE_SLOT slot(const VLX_MODULE_IDENTITY& module, qwxModuleRegisterFunction registerModule) {
    return {module.moduleId, module.category, registerModule};
}

// The parallel section is part of the registry itself; the two path openers
// come only with the merge, so the chooser does not offer them.
void utl_splitter_a_register(qwxModuleCoreList& registry) {
    registry.push_back({"utl_splitter_a", TOOLS, &utl_splitter_a<float, 0>::allocator_f0,
                        &utl_splitter_a<double, 1>::allocator_d1, false});
}
void utl_splitter_b_register(qwxModuleCoreList& registry) {
    registry.push_back({"utl_splitter_b", TOOLS, &utl_splitter_b<float, 0>::allocator_f0,
                        &utl_splitter_b<double, 1>::allocator_d1, false});
}
void utl_splitter_merge_register(qwxModuleCoreList& registry) {
    registry.push_back({"utl_splitter_merge", TOOLS, &utl_splitter_merge<float, 0>::allocator_f0,
                        &utl_splitter_merge<double, 1>::allocator_d1, true});
}

}  // namespace

const std::vector<VLX_MODULE_SLOT>& vlxModuleSlots() {
    static const std::vector<VLX_MODULE_SLOT> slots = {
        {"vsthost", EFFECTS, nullptr},
        {"fx_volume", EFFECTS, nullptr},
        slot(fx_01_identity, &fx_01_register),
        slot(fx_gr8_identity, &fx_gr8_register),
        slot(eq8_identity, &eq8_register),
        {"fx_02", EFFECTS, nullptr},
        {"reverb_2", EFFECTS, nullptr},
        slot(reverb_3_identity, &reverb_3_register),
        {"compressor2", EFFECTS, nullptr},
        {"compressor_tube", EFFECTS, nullptr},
        {"stereo_delay", EFFECTS, nullptr},
        {"pre_ostrelDrovan", PREAMPS, nullptr},
        {"pre_ostrelEmberon", PREAMPS, nullptr},
        {"pre_ostrelLumen", PREAMPS, nullptr},
        {"pre_ostrelZov", PREAMPS, nullptr},
        slot(pre_01_identity, &pre_01_register),
        slot(pre_02_identity, &pre_02_register),
        slot(pre_03_identity, &pre_03_register),
        slot(pre_04_identity, &pre_04_register),
        slot(pre_05_identity, &pre_05_register),
        slot(pre_06_identity, &pre_06_register),
        slot(pre_07_identity, &pre_07_register),
        slot(pre_08_identity, &pre_08_register),
        {"power_ostrelDrovan", POWERAMPS, nullptr},
        {"power_ostrelEmberon", POWERAMPS, nullptr},
        {"power_ostrelLumen", POWERAMPS, nullptr},
        slot(power_01_identity, &power_01_register),
        slot(power_02_identity, &power_02_register),
        slot(power_03_identity, &power_03_register),
        slot(power_04_identity, &power_04_register),
        slot(power_05_identity, &power_05_register),
        slot(power_06_identity, &power_06_register),
        slot(convolver_identity, &convolver_register),
        {"speaker_01", SPEAKERS, nullptr},
        {"ped_screamer", STOMPBOXES, nullptr},
        {"compressor_simple", STOMPBOXES, nullptr},
        slot(chorus_identity, &chorus_register),
        {"ped_guvnor", STOMPBOXES, nullptr},
        {"treblebooster", STOMPBOXES, nullptr},
        slot(fx_noisegate_identity, &fx_noisegate_register),
        {"ped_tkl01", STOMPBOXES, nullptr},
        {"ped_tkl04", STOMPBOXES, nullptr},
        {"ped_tkl03", STOMPBOXES, nullptr},
        {"wah", STOMPBOXES, nullptr},
        slot(fx_tremolo_identity, &fx_tremolo_register),
        slot(vibrato_identity, &vibrato_register),
        slot(flanger_identity, &flanger_register),
        {"fx_03", STOMPBOXES, nullptr},
        {"delay", STOMPBOXES, nullptr},
        {"delay2", STOMPBOXES, nullptr},
        {"limiter", STOMPBOXES, nullptr},
        {"fx_auto_swell", STOMPBOXES, nullptr},
        {"fx_octapus", STOMPBOXES, nullptr},
        {"utl_tuner", TOOLS, nullptr},
        {"utl_multi_tuner", TOOLS, nullptr},
        {"utl_levels", TOOLS, nullptr},
        {"utl_stereo_levels", TOOLS, nullptr},
        {"utl_fanalyzer", TOOLS, nullptr},
        {"utl_tube", TOOLS, nullptr},
        {"utl_tonestack", TOOLS, nullptr},
        {"utl_splitter_a", TOOLS, &utl_splitter_a_register},
        {"utl_splitter_b", TOOLS, &utl_splitter_b_register},
        {"utl_splitter_merge", TOOLS, &utl_splitter_merge_register},
        {"amp_ostrelDrovan", AMPS, nullptr},
        {"amp_ostrelDrovanplus", AMPS, nullptr},
        {"amp_ostrelLumen", AMPS, nullptr},
        {"amp_ostrelZov", AMPS, nullptr},
        {"amp_ostrelKarvex", AMPS, nullptr},
        {"amp_ostrelEmberon", AMPS, nullptr},
        slot(amp_06_identity, &amp_06_register),
        slot(amp_07_identity, &amp_07_register),
        slot(amp_09_identity, &amp_09_register),
        slot(amp_03_identity, &amp_03_register),
        slot(amp_04_identity, &amp_04_register),
        slot(amp_01_identity, &amp_01_register),
        slot(amp_05_identity, &amp_05_register),
        slot(amp_08_identity, &amp_08_register),
        slot(amp_10_identity, &amp_10_register),
    };
    return slots;
}

void vlxLoadModuleCategories(qwxModuleCategoryList& categories) {
    categories.push_back({STOMPBOXES, "Stomp boxes", 11});
    categories.push_back({AMPS, "Amps", 14});
    categories.push_back({PREAMPS, "Preamps", 8});
    categories.push_back({POWERAMPS, "Poweramps", 9});
    categories.push_back({SPEAKERS, "Speakers", 10});
    categories.push_back({EFFECTS, "Effects", 12});
    categories.push_back({TOOLS, "Tools", 13});
}

void vlxLoadModuleRegistry(qwxModuleCoreList& registry) {
    for (const VLX_MODULE_SLOT& slot : vlxModuleSlots()) {
        if (slot.registerModule) slot.registerModule(registry);
    }
}

template <typename T, int k>
void VlxNative_regular<T, k>::LoadModuleCoreCategories() {
    vlxLoadModuleCategories(this->moduleCategories);
    TKLLOG(TKL_LOG_VERBOSE, "Loaded categories: %d", int(this->moduleCategories.size()));
}

template <typename T, int k>
void VlxNative_regular<T, k>::LoadModuleCoreList() {
    vlxLoadModuleRegistry(this->moduleRegistry);
    TKLLOG(TKL_LOG_VERBOSE, "Loaded module cores: %d", int(this->moduleRegistry.size()));
}

template void VlxNative_regular<float, 0>::LoadModuleCoreCategories();
template void VlxNative_regular<double, 1>::LoadModuleCoreCategories();
template void VlxNative_regular<float, 0>::LoadModuleCoreList();
template void VlxNative_regular<double, 1>::LoadModuleCoreList();
