/*
 * Holds the table of module kinds and fills an engine's category list and module registry from it.
 * Each row names a module, its category and a register function; vlxLoadModuleRegistry walks the
 * rows and lets each function append its own entry to the registry. The engine's two Load methods
 * pass their inherited lists to these free functions, so the float and the double engine are
 * filled from the same table. Adding a module kind means including its header and adding a row
 * here.
 */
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
#include "Vorlance/amp/amp_ostrelDrovan.h"
#include "Vorlance/amp/amp_ostrelDrovanplus.h"
#include "Vorlance/amp/amp_ostrelEmberon.h"
#include "Vorlance/amp/amp_ostrelKarvex.h"
#include "Vorlance/amp/amp_ostrelLumen.h"
#include "Vorlance/amp/amp_ostrelZov.h"
#include "Vorlance/amp/pre_ostrelDrovan.h"
#include "Vorlance/amp/pre_ostrelEmberon.h"
#include "Vorlance/amp/pre_ostrelLumen.h"
#include "Vorlance/dynamics/compressor2.h"
#include "Vorlance/dynamics/compressor_simple.h"
#include "Vorlance/dynamics/compressor_tube.h"
#include "Vorlance/dynamics/limiter.h"
#include "Vorlance/effect/eq8.h"
#include "Vorlance/effect/fx_01.h"
#include "Vorlance/effect/fx_gr8.h"
#include "Vorlance/effect/fx_noisegate.h"
#include "Vorlance/effect/reverb_3.h"
#include "Vorlance/effect/vsthost.h"
#include "Vorlance/effect/chorus.h"
#include "Vorlance/effect/flanger.h"
#include "Vorlance/effect/fx_tremolo.h"
#include "Vorlance/effect/vibrato.h"
#include "Vorlance/effect/delay.h"
#include "Vorlance/effect/fx_02.h"
#include "Vorlance/effect/fx_03.h"
#include "Vorlance/effect/fx_auto_swell.h"
#include "Vorlance/effect/fx_octapus.h"
#include "Vorlance/effect/fx_volume.h"
#include "Vorlance/effect/reverb_2.h"
#include "Vorlance/effect/stereo_delay.h"
#include "Vorlance/effect/wah.h"
#include "Vorlance/pedal/ped_guvnor.h"
#include "Vorlance/pedal/ped_screamer.h"
#include "Vorlance/pedal/ped_tkl01.h"
#include "Vorlance/pedal/ped_tkl03.h"
#include "Vorlance/pedal/ped_tkl04.h"
#include "Vorlance/pedal/treblebooster.h"
#include "Vorlance/speaker/convolver.h"
#include "Vorlance/speaker/speaker_01.h"
#include "Vorlance/power/power_01.h"
#include "Vorlance/power/power_02.h"
#include "Vorlance/power/power_03.h"
#include "Vorlance/power/power_04.h"
#include "Vorlance/power/power_05.h"
#include "Vorlance/power/power_06.h"
#include "Vorlance/power/power_ostrelDrovan.h"
#include "Vorlance/power/power_ostrelEmberon.h"
#include "Vorlance/power/power_ostrelLumen.h"
#include "Vorlance/pre/pre_01.h"
#include "Vorlance/pre/pre_02.h"
#include "Vorlance/pre/pre_03.h"
#include "Vorlance/pre/pre_04.h"
#include "Vorlance/pre/pre_05.h"
#include "Vorlance/pre/pre_06.h"
#include "Vorlance/pre/pre_07.h"
#include "Vorlance/pre/pre_08.h"
#include "Vorlance_lib/VlxNative_regular.h"
#include "Vorlance/utility/utl_fanalyzer.h"
#include "Vorlance/utility/utl_levels.h"
#include "Vorlance/utility/utl_tonestack.h"
#include "Vorlance/utility/utl_tube.h"
#include "Vorlance/utility/utl_tuner.h"
#include "qwxAudioPlugin/qwxSplitters.h"
#include "qwxMessage/qwxLog.h"

namespace {

// Short names for the shared category ids. Table rows and vlxLoadModuleCategories both use them,
// so a splitter row's category is the same value as the id of the category entry it belongs to.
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
    // The id and category come from the module's own identity object, so they are not typed a
    // second time in the table. The order of the braces must follow the fields of VLX_MODULE_SLOT.
    return {module.moduleId, module.category, registerModule};
}

// The parallel section is part of the registry itself; the two path openers
// come only with the merge, so the chooser does not offer them.
void utl_splitter_a_register(qwxModuleCoreList& registry) {
    // A registry entry carries two allocators, the <float, 0> one first and the <double, 1> one
    // second, so one entry serves both engine kinds. The last value is false here, which keeps
    // this opener out of the chooser.
    registry.push_back({"utl_splitter_a", TOOLS, &utl_splitter_a<float, 0>::allocator_f0,
                        &utl_splitter_a<double, 1>::allocator_d1, false});
}
void utl_splitter_b_register(qwxModuleCoreList& registry) {
    // Same shape as the first opener, again with false at the end. The id text is repeated in the
    // table row below, so the two have to be changed together.
    registry.push_back({"utl_splitter_b", TOOLS, &utl_splitter_b<float, 0>::allocator_f0,
                        &utl_splitter_b<double, 1>::allocator_d1, false});
}
void utl_splitter_merge_register(qwxModuleCoreList& registry) {
    // The only splitter entry that ends in true: choosing the merge is how a user gets a parallel
    // section.
    registry.push_back({"utl_splitter_merge", TOOLS, &utl_splitter_merge<float, 0>::allocator_f0,
                        &utl_splitter_merge<double, 1>::allocator_d1, true});
}

}  // namespace

// Returns the one shared table by const reference, so callers can keep the reference for the life
// of the program but cannot alter the rows.
const std::vector<VLX_MODULE_SLOT>& vlxModuleSlots() {
    // Being local and static, the table is built on the first call and reused afterwards, and C++
    // guarantees that threads racing for that first call still build it once. The order of the
    // rows is the order in which the register functions run, and so the order in which their
    // entries are appended. The splitters have no identity object, so their rows are written out
    // by hand with the same three fields.
    static const std::vector<VLX_MODULE_SLOT> slots = {
        slot(vsthost_identity, &vsthost_register),
        slot(fx_volume_identity, &fx_volume_register),
        slot(fx_01_identity, &fx_01_register),
        slot(fx_gr8_identity, &fx_gr8_register),
        slot(eq8_identity, &eq8_register),
        slot(fx_02_identity, &fx_02_register),
        slot(reverb_2_identity, &reverb_2_register),
        slot(reverb_3_identity, &reverb_3_register),
        slot(compressor2_identity, &compressor2_register),
        slot(compressor_tube_identity, &compressor_tube_register),
        slot(stereo_delay_identity, &stereo_delay_register),
        slot(pre_ostrelDrovan_identity, &pre_ostrelDrovan_register),
        slot(pre_ostrelEmberon_identity, &pre_ostrelEmberon_register),
        slot(pre_ostrelLumen_identity, &pre_ostrelLumen_register),
        slot(pre_ostrelZov_identity, &pre_ostrelZov_register),
        slot(pre_01_identity, &pre_01_register),
        slot(pre_02_identity, &pre_02_register),
        slot(pre_03_identity, &pre_03_register),
        slot(pre_04_identity, &pre_04_register),
        slot(pre_05_identity, &pre_05_register),
        slot(pre_06_identity, &pre_06_register),
        slot(pre_07_identity, &pre_07_register),
        slot(pre_08_identity, &pre_08_register),
        slot(power_ostrelDrovan_identity, &power_ostrelDrovan_register),
        slot(power_ostrelEmberon_identity, &power_ostrelEmberon_register),
        slot(power_ostrelLumen_identity, &power_ostrelLumen_register),
        slot(power_01_identity, &power_01_register),
        slot(power_02_identity, &power_02_register),
        slot(power_03_identity, &power_03_register),
        slot(power_04_identity, &power_04_register),
        slot(power_05_identity, &power_05_register),
        slot(power_06_identity, &power_06_register),
        slot(convolver_identity, &convolver_register),
        slot(speaker_01_identity, &speaker_01_register),
        slot(ped_screamer_identity, &ped_screamer_register),
        slot(compressor_simple_identity, &compressor_simple_register),
        slot(chorus_identity, &chorus_register),
        slot(ped_guvnor_identity, &ped_guvnor_register),
        slot(treblebooster_identity, &treblebooster_register),
        slot(fx_noisegate_identity, &fx_noisegate_register),
        slot(ped_tkl01_identity, &ped_tkl01_register),
        slot(ped_tkl04_identity, &ped_tkl04_register),
        slot(ped_tkl03_identity, &ped_tkl03_register),
        slot(wah_identity, &wah_register),
        slot(fx_tremolo_identity, &fx_tremolo_register),
        slot(vibrato_identity, &vibrato_register),
        slot(flanger_identity, &flanger_register),
        slot(fx_03_identity, &fx_03_register),
        slot(delay_identity, &delay_register),
        slot(delay2_identity, &delay2_register),
        slot(limiter_identity, &limiter_register),
        slot(fx_auto_swell_identity, &fx_auto_swell_register),
        slot(fx_octapus_identity, &fx_octapus_register),
        slot(utl_tuner_identity, &utl_tuner_register),
        slot(utl_multi_tuner_identity, &utl_multi_tuner_register),
        slot(utl_levels_identity, &utl_levels_register),
        slot(utl_stereo_levels_identity, &utl_stereo_levels_register),
        slot(utl_fanalyzer_identity, &utl_fanalyzer_register),
        slot(utl_tube_identity, &utl_tube_register),
        slot(utl_tonestack_identity, &utl_tonestack_register),
        {"utl_splitter_a", TOOLS, &utl_splitter_a_register},
        {"utl_splitter_b", TOOLS, &utl_splitter_b_register},
        {"utl_splitter_merge", TOOLS, &utl_splitter_merge_register},
        slot(amp_ostrelDrovan_identity, &amp_ostrelDrovan_register),
        slot(amp_ostrelDrovanplus_identity, &amp_ostrelDrovanplus_register),
        slot(amp_ostrelLumen_identity, &amp_ostrelLumen_register),
        slot(amp_ostrelZov_identity, &amp_ostrelZov_register),
        slot(amp_ostrelKarvex_identity, &amp_ostrelKarvex_register),
        slot(amp_ostrelEmberon_identity, &amp_ostrelEmberon_register),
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

// Appends seven categories and does not clear the list first, so a second call on the same list
// would double them. Each id must be one of the VLX_CATEGORY values that module rows use, or the
// modules carrying it would have no matching category here.
void vlxLoadModuleCategories(qwxModuleCategoryList& categories) {
    categories.push_back({STOMPBOXES, "Stomp boxes", 11});
    categories.push_back({AMPS, "Amps", 14});
    categories.push_back({PREAMPS, "Preamps", 8});
    categories.push_back({POWERAMPS, "Poweramps", 9});
    categories.push_back({SPEAKERS, "Speakers", 10});
    categories.push_back({EFFECTS, "Effects", 12});
    categories.push_back({TOOLS, "Tools", 13});
}

// Appends to whatever the registry already holds, without clearing it or looking for duplicates;
// call it once for each registry.
void vlxLoadModuleRegistry(qwxModuleCoreList& registry) {
    for (const VLX_MODULE_SLOT& slot : vlxModuleSlots()) {
        // A row may have a null register function: it stays visible through vlxModuleSlots but
        // adds nothing to the registry. Inside this loop the name slot means the current row and
        // hides the helper function of that name.
        if (slot.registerModule) slot.registerModule(registry);
    }
}

// Fills the engine's inherited category list. The count logged is the size of the whole list after
// loading, which is seven when the list started empty.
template <typename T, int k>
void VlxNative_regular<T, k>::LoadModuleCoreCategories() {
    vlxLoadModuleCategories(this->moduleCategories);
    TKLLOG(TKL_LOG_VERBOSE, "Loaded categories: %d", int(this->moduleCategories.size()));
}

// Fills the engine's inherited registry. The count logged is the number of entries in the
// registry, not of table rows, so a row with a null register function makes it smaller than the
// table.
template <typename T, int k>
void VlxNative_regular<T, k>::LoadModuleCoreList() {
    vlxLoadModuleRegistry(this->moduleRegistry);
    TKLLOG(TKL_LOG_VERBOSE, "Loaded module cores: %d", int(this->moduleRegistry.size()));
}

// The class instantiation in VlxNative_regular.cpp cannot see these two bodies, so they are
// instantiated here for both engine kinds. Without these lines the linker would find no definition
// for the overrides. A further engine kind would need its own pair here as well as a class
// instantiation there.
template void VlxNative_regular<float, 0>::LoadModuleCoreCategories();
template void VlxNative_regular<double, 1>::LoadModuleCoreCategories();
template void VlxNative_regular<float, 0>::LoadModuleCoreList();
template void VlxNative_regular<double, 1>::LoadModuleCoreList();
