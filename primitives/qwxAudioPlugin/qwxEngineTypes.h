// Records and forward declarations shared by the engine interface, the engines,
// the format wrapper and the modules.
#pragma once

#include <list>
#include <vector>

template <typename T, int k>
class qwxcGenericNative;
template <typename T, int k>
class qwxcModuleCore;
class Vw_miscCoreAccess;
class Vw_miscNativeAccess;
class qwxModulePanel;
class qwxGenericGUI;
class chainHeaderPanel;
class qwxTextFile;
class qwxPresetManager;
class qwxControlCallback;
class tweakModuleDialog;
class TweakModuleGenfilter;
class TweakModuleCabinetBox;
class TweakModuleSpeakers;
class TweakModuleMiking;
class TweakModuleTubeV2;
class TweakModuleTonestack;

// What isSplitterModule() answers: the chain walk routes the audio by it.
enum qwxSplitterCode : int {
    QWX_SPLITTER_NONE = 0,   // an ordinary module
    QWX_SPLITTER_A = 1,      // opens path A
    QWX_SPLITTER_B = 2,      // ends path A and opens path B
    QWX_SPLITTER_MERGE = 3   // ends path B and mixes both paths
};

// One module registry entry; a blanked entry has an empty id, category 9999 and no factories.
struct MODULE_CORE_INFO {
    const char* moduleId;
    int category;
    qwxcModuleCore<float, 0>* (*factoryF0)(qwxcGenericNative<float, 0>* engine);
    qwxcModuleCore<double, 1>* (*factoryD1)(qwxcGenericNative<double, 1>* engine);
    bool userSelectable;
};

// One module category: its id, its display name and the skin bitmap set of its
// chooser button.
struct MODULE_CORE_CATEGORIES {
    int category;
    const char* name;
    int buttonType;
};

// Appends one registry entry; every module kind brings one.
using qwxModuleRegisterFunction = void (*)(std::vector<MODULE_CORE_INFO>& registry);

// One parameter catalogue entry, indexed by parameter id; all zero when made.
struct AUTO_PARAMETER_INFO {
    const char* longName = nullptr;
    const char* shortName = nullptr;
    float minimum = 0;
    float maximum = 0;
    int type = 0;  // 1 integer, 2 float, 4 boolean
    int hostIndex = 0;  // -1 when not offered to hosts
    float value = 0;  // last position 0..1 a host set through automation
};

enum { AUTO_PARAMETER_TYPE_INT = 1, AUTO_PARAMETER_TYPE_FLOAT = 2, AUTO_PARAMETER_TYPE_BOOL = 4 };

// One parameter map entry: module index (negative: the engine's own parameters),
// parameter id, learned MIDI status and first data byte (-1 when unmapped).
struct AUTO_PARAMETER_MAP {
    int module;
    int id;
    int midiStatus;
    int midiData;
};
static_assert(sizeof(AUTO_PARAMETER_MAP) == 16, "map entries are stored as 16 bytes");

using qwxAutoParamList = std::list<AUTO_PARAMETER_MAP>;
using qwxAutoParamPos = qwxAutoParamList::iterator;
using qwxModuleCoreList = std::vector<MODULE_CORE_INFO>;
using qwxModuleCategoryList = std::vector<MODULE_CORE_CATEGORIES>;

// Controls report grabs and releases so host automation is framed as one gesture.
class qwxControlCallback {
public:
    virtual void OncbOnMouseLeftClickDown() = 0;
    virtual void OncbOnMouseLeftClickUp() = 0;
    virtual void OncbOnMouseMove() = 0;

protected:
    ~qwxControlCallback() {}
};

enum { QWX_PARAM_ONOFF = 114, QWX_PARAM_OUTPUT_LEVEL = 28, QWX_PARAM_INPUT_LEVEL = 202 };
