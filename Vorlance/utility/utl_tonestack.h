// utl_tonestack: the amplifiers' passive tone stack on its own, bass, middle and
// treble on one of the tone-stack models, anywhere in the chain.
#pragma once

#include "Vorlance/VlxModule.h"
#include "circuits/qwxcTonestack.h"

// Stored settings: the whole tone-stack block followed by spare words. The cast to void* avoids
// compiler warnings about memset on a type with a constructor.
struct PRESET_UTL_TONESTACK {
    TONESTACK_SET tonestackSet;
    int32le reserved[16];
    PRESET_UTL_TONESTACK() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};
// 148 bytes of settings plus 16 words of 4 bytes: 148 + 64 = 212.
static_assert(sizeof(PRESET_UTL_TONESTACK) == 212, "PRESET_UTL_TONESTACK is 212 bytes");
// Catches a change in the size of TONESTACK_SET, which would shift everything after it in the
// record.
static_assert(offsetof(PRESET_UTL_TONESTACK, reserved) == 148, "PRESET_UTL_TONESTACK field offsets");

// The offsets reach into the nested block, so each parameter addresses the field the circuit is
// set up from. extra and model have no entry here.
inline constexpr VLX_PARAM utl_tonestack_params[] = {
    vlxFloatParam(VLX_PARAM_BASS, offsetof(PRESET_UTL_TONESTACK, tonestackSet.bass)),
    vlxFloatParam(VLX_PARAM_MID, offsetof(PRESET_UTL_TONESTACK, tonestackSet.mid)),
    vlxFloatParam(VLX_PARAM_TREBLE, offsetof(PRESET_UTL_TONESTACK, tonestackSet.treble)),
};

inline constexpr VLX_MODULE_IDENTITY utl_tonestack_identity =
    vlxIdentity("utl_tonestack", VLX_CATEGORY_TOOLS, 1, utl_tonestack_params);

template <typename T, int k>
class utl_tonestack : public VlxModule<utl_tonestack<T, k>, PRESET_UTL_TONESTACK, T, k> {
public:
    static constexpr const VLX_MODULE_IDENTITY& identity = utl_tonestack_identity;

    explicit utl_tonestack(qwxcGenericNative<T, k>* owner);

    void writeDefaults();
    void applyParam(int id, float value);
    void OnPrepare() override;
    void processSamples(qwxSafeStorage<T>* channels, int count, int channelCount) override;
    int setupTweakableList(tweakModuleDialog* dialog) override;
    void setupTweakableItem(TweakModuleTonestack* page, int index) override;
    qwxModulePanel* OnGetGUI(qwxGenericGUI* editor, wxPoint& position) override;

    // Holds the running filter, so it has to be set up by OnPrepare before samples are processed.
    qwxcTonestack<T, k> tonestack;
};

void utl_tonestack_register(qwxModuleCoreList& registry);

// The member bodies are in the source file, which instantiates just these two variants.
extern template class utl_tonestack<float, 0>;
extern template class utl_tonestack<double, 1>;
