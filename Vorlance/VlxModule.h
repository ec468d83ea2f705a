// The one base of every product module. A module class derives from
//   VlxModule<its class, its preset record, T, k>
// and holds only its record, its parameter table, its set-up and its signal chain.
// The base answers identity, the preset record, parameters by table, the
// allocators of both engines and the registry entry.
//
// What the module class provides:
//   static constexpr const VLX_MODULE_IDENTITY& identity   (id, category, channels, table)
//   void writeDefaults()               every default the module names, into `preset`
//   void applyParam(int id, float v)   derive settings from the sanitised value
//                                      (booleans arrive as 0 or 1)
//   void OnPrepare(), processSamples(...)  as for every module; OnPrepare
//                                      starts with rebuild(every signal object)
//   a constructor that calls OnSetPreset(nullptr, 0) once its members exist
// and beside the class `void <id>_register(qwxModuleCoreList&)`, whose body is
// vlxRegisterModule<class>(registry). Vorlance/amp/amp_01.* shows the whole shape.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

#include "Vorlance/VlxModuleIds.h"
#include "qwxAudioPlugin/qwxcGenericNative.h"
#include "qwxAudioPlugin/qwxcModuleCore.h"
#include "qwxCrackers.h"
#include "qwxMessage/qwxLog.h"
#include "qwxModeling/tweakModuleDialog.h"
#include "qwxStorage/qwxRecordFields.h"

enum VlxParamKind { VLX_KIND_FLOAT = 0, VLX_KIND_BOOL = 1, VLX_KIND_INT = 2 };

enum VlxParamFlags {
    // Sent by the module's panel only: the catalogue has no entry for it.
    VLX_PARAM_PANEL_ONLY = 1,
    // Applied, but answered 0, so the engine's automation walk goes on to later modules.
    VLX_PARAM_ANSWERS_ZERO = 2,
    // A meter the panel's timer reads: the read writes the value and answers 0;
    // writes are refused. The module answers it itself.
    VLX_PARAM_METER = 4,
    // One of a group of channel selectors: true selects its channel and clears the
    // others, false leaves no channel selected. Writing back a false that was read
    // therefore deselects the channel that was on.
    VLX_PARAM_SELECTOR = 8,
    // Read and written as usual, but the read answers 0: the engine offers for
    // mapping only what a read answers true for, and this is no control to map.
    VLX_PARAM_UNMAPPED = 16
};

// One parameter a module owns: its id, the kind and byte offset of its record
// field, and for integers and enums the range a stored value keeps. A float
// keeps its catalogue range, or the range given here (a panel's own id has none).
struct VLX_PARAM {
    int id;
    int kind;
    int offset;
    int minimum;
    int maximum;
    int flags;
};

constexpr VLX_PARAM vlxFloatParam(int id, size_t offset) { return {id, VLX_KIND_FLOAT, int(offset), 0, 0, 0}; }
constexpr VLX_PARAM vlxBoolParam(int id, size_t offset) { return {id, VLX_KIND_BOOL, int(offset), 0, 1, 0}; }
constexpr VLX_PARAM vlxIntParam(int id, size_t offset, int minimum, int maximum) {
    return {id, VLX_KIND_INT, int(offset), minimum, maximum, 0};
}
constexpr VLX_PARAM vlxWithRange(VLX_PARAM p, int minimum, int maximum) {
    p.minimum = minimum;
    p.maximum = maximum;
    return p;
}
// A panel's own float: the catalogue has no entry for it, so its row keeps the knob's range.
constexpr VLX_PARAM vlxPanelFloatParam(int id, size_t offset, int minimum, int maximum) {
    return {id, VLX_KIND_FLOAT, int(offset), minimum, maximum, VLX_PARAM_PANEL_ONLY};
}
constexpr VLX_PARAM vlxWithFlags(VLX_PARAM p, int flags) {
    p.flags |= flags;
    return p;
}

// What a module kind is, written once: its registry row reads the same object.
struct VLX_MODULE_IDENTITY {
    const char* moduleId;
    int category;
    int channels;  // processing channels of a new module, 1 or 2
    bool selectable;
    const VLX_PARAM* params;
    int paramCount;
    int reportedCategory;  // what getCategory answers; the registry files the kind under `category`
    bool quietSanitiser;   // floats are sanitised without the log lines
};

template <size_t N>
constexpr VLX_MODULE_IDENTITY vlxIdentity(const char* moduleId, int category, int channels,
                                          const VLX_PARAM (&params)[N]) {
    return {moduleId, category, channels, true, params, int(N), category, false};
}

// The same identity with floats sanitised silently and getCategory answering reportedCategory.
constexpr VLX_MODULE_IDENTITY vlxQuietIdentity(VLX_MODULE_IDENTITY m, int reportedCategory) {
    m.reportedCategory = reportedCategory;
    m.quietSanitiser = true;
    return m;
}

// A view of the shape that sweeps and tools reach without knowing the module.
class Vw_vlxModuleShape {
public:
    virtual const VLX_MODULE_IDENTITY& getIdentity() = 0;
    virtual const VLX_PARAM* findParam(int id) = 0;

protected:
    ~Vw_vlxModuleShape() = default;
};

template <typename Derived, typename Record, typename T, int k>
class VlxModule : public qwxcModuleCore<T, k>, public Vw_vlxModuleShape {
    static_assert(std::is_trivially_copyable<Record>::value, "a preset record is plain bytes");

public:
    using Core = qwxcModuleCore<T, k>;
    using Engine = qwxcGenericNative<T, k>;
    using Core::OnParamFromCore;
    using Core::OnParamToCore;

    // The record starts all zero; the module's constructor then calls
    // OnSetPreset(nullptr, 0) once its own members exist.
    explicit VlxModule(Engine* owner) : Core(owner) { std::memset(static_cast<void*>(&preset), 0, sizeof preset); }

    const char* getName() override { return Derived::identity.moduleId; }
    int getCategory() override { return Derived::identity.reportedCategory; }
    int OnDefaultProcessingChannels() override { return Derived::identity.channels; }

    // Panels come with their own module; until then a module shows none.
    qwxModulePanel* OnGetGUI(qwxGenericGUI*, wxPoint&) override { return nullptr; }

    int OnGetPresetSize() override { return int(sizeof(Record)); }

    // The record as it was given, apart from what changed since.
    char* OnGetPreset() override {
        char* copy = new (std::nothrow) char[sizeof(Record)];
        if (copy) storedImage(copy);
        return copy;
    }

    // With data: the bytes go over the start of the record, never past its end; a
    // shorter block leaves the rest as it was. Without: every named default.
    // The module works with its parameters' values bounded to their ranges; the
    // bytes given are kept to be handed back out.
    int OnSetPreset(char* data, int size) override {
        static_assert(Derived::identity.paramCount <= kMaxHeld, "every parameter field can be held");
        if (!data) {
            heldCount = 0;
            derived().writeDefaults();
            return 1;
        }
        if (size < 0) size = 0;
        if (size > int(sizeof(Record))) size = int(sizeof(Record));
        storedImage(reinterpret_cast<char*>(&preset));
        heldCount = 0;
        std::memcpy(static_cast<void*>(&preset), data, size_t(size));
        clampIntegerFields();
        clampFloatFields();
        return 1;
    }

    // The raw value goes into the record; the module works with the sanitised one.
    int OnParamToCore(int id, float f, int i, bool b) override {
        const VLX_PARAM* p = findParam(id);
        if (!p) return 0;
        release(at(*p));
        switch (p->kind) {
            case VLX_KIND_FLOAT:
                floatField(*p) = f;
                derived().applyParam(id, Derived::identity.quietSanitiser ? qwxfield::sanitizeSilently(f)
                                                                          : sanitizeFloat(f));
                break;
            case VLX_KIND_BOOL:
                boolField(*p) = b;
                derived().applyParam(id, b ? 1.0f : 0.0f);
                break;
            default:
                intField(*p) = clampInt(*p, i);
                derived().applyParam(id, float(int32_t(intField(*p))));
                break;
        }
        return (p->flags & VLX_PARAM_ANSWERS_ZERO) ? 0 : 1;
    }

    // Writes only the output of the parameter's kind.
    int OnParamFromCore(int id, float& f, int& i, bool& b) override {
        const VLX_PARAM* p = findParam(id);
        if (!p) return 0;
        switch (p->kind) {
            case VLX_KIND_FLOAT: f = floatField(*p); break;  // reading sanitises
            case VLX_KIND_BOOL: b = boolField(*p); break;
            default: i = intField(*p); break;
        }
        return (p->flags & VLX_PARAM_UNMAPPED) ? 0 : 1;
    }

    const VLX_MODULE_IDENTITY& getIdentity() override { return Derived::identity; }

    // Where a parameter's value lives in the record. A module whose knobs act on
    // the channel it has selected declares its own, which the base then uses.
    char* fieldAddress(const VLX_PARAM& p) { return reinterpret_cast<char*>(&preset) + p.offset; }

    const VLX_PARAM* findParam(int id) override {
        const VLX_MODULE_IDENTITY& m = Derived::identity;
        for (int n = 0; n < m.paramCount; ++n)
            if (m.params[n].id == id) return &m.params[n];
        return nullptr;
    }

    static Core* allocator_f0(Engine* engine) { return new (std::nothrow) Derived(engine); }
    static Core* allocator_d1(Engine* engine) { return new (std::nothrow) Derived(engine); }

    Record preset;

protected:
    // Sends a stored float parameter through the module's own public entry, as
    // a panel would (the engine lock is re-entrant).
    void resend(int id) {
        const VLX_PARAM* p = findParam(id);
        if (p) this->paramToCore(id, float(floatField(*p)));
    }

    // Puts signal-processing objects back into their constructed state, so each
    // preparation starts from what a new module has: a state that a hostile
    // record or a tweak drove to infinity or NaN does not outlive it.
    template <typename... O>
    static void rebuild(O&... objects) {
        (rebuildOne(objects), ...);
    }

private:
    template <typename O>
    static void rebuildOne(O& object) {
        object.~O();
        new (&object) O();
    }

    Derived& derived() { return static_cast<Derived&>(*this); }

    char* at(const VLX_PARAM& p) { return derived().fieldAddress(p); }
    float32le& floatField(const VLX_PARAM& p) { return *reinterpret_cast<float32le*>(at(p)); }
    boolxe& boolField(const VLX_PARAM& p) { return *reinterpret_cast<boolxe*>(at(p)); }
    int32le& intField(const VLX_PARAM& p) { return *reinterpret_cast<int32le*>(at(p)); }

    static int clampInt(const VLX_PARAM& p, int v) { return v < p.minimum ? p.minimum : v > p.maximum ? p.maximum : v; }

    // A field a load bounded: its given bytes, and the bounded ones the record holds
    // while nothing else has written it.
    struct HeldField {
        int offset;
        char given[4];
        char bounded[4];
    };
    static constexpr int kMaxHeld = 64;
    HeldField heldFields[kMaxHeld];
    int heldCount = 0;

    static_assert(sizeof(float32le) == 4 && sizeof(int32le) == 4, "parameter fields are words");

    // Writes a bounded value over a field, keeping the bytes it replaces.
    void hold(char* field, const void* bounded) {
        const int offset = int(field - reinterpret_cast<char*>(&preset));
        HeldField* h = nullptr;
        for (int n = 0; n < heldCount && !h; ++n)
            if (heldFields[n].offset == offset) h = &heldFields[n];
        if (!h && heldCount < kMaxHeld) {
            h = &heldFields[heldCount++];
            h->offset = offset;
            std::memcpy(h->given, field, 4);
        }
        if (h) std::memcpy(h->bounded, bounded, 4);
        std::memcpy(field, bounded, 4);
    }

    // A field written since the load hands out what it holds now.
    void release(char* field) {
        const int offset = int(field - reinterpret_cast<char*>(&preset));
        for (int n = 0; n < heldCount; ++n)
            if (heldFields[n].offset == offset) {
                heldFields[n] = heldFields[--heldCount];
                return;
            }
    }

    // out may be the record itself.
    void storedImage(char* out) {
        if (out != reinterpret_cast<char*>(&preset)) std::memcpy(out, &preset, sizeof(Record));
        const char* now = reinterpret_cast<const char*>(&preset);
        for (int n = 0; n < heldCount; ++n) {
            const HeldField& h = heldFields[n];
            if (std::memcmp(now + h.offset, h.bounded, 4) == 0) std::memcpy(out + h.offset, h.given, 4);
        }
    }

    // Integers and enums from a preset block are outside input.
    void clampIntegerFields() {
        const VLX_MODULE_IDENTITY& m = Derived::identity;
        for (int n = 0; n < m.paramCount; ++n) {
            const VLX_PARAM& p = m.params[n];
            if (p.kind != VLX_KIND_INT) continue;
            const int v = intField(p);
            const int c = clampInt(p, v);
            if (c != v) {
                TKLLOG(TKL_LOG_WARNING, "Module %s: stored value %d of parameter %d is out of range", m.moduleId, v,
                       p.id);
                int32le bounded;
                bounded = c;
                hold(at(p), &bounded);
            }
        }
    }

    // Floats from a preset block work within their parameter's range: a huge level or
    // frequency would otherwise reach the arithmetic as infinity. A field that
    // several ids share (in knob units and in dB, say) keeps to the union of theirs.
    void clampFloatFields() {
        const VLX_MODULE_IDENTITY& m = Derived::identity;
        for (int n = 0; n < m.paramCount; ++n) {
            const VLX_PARAM& p = m.params[n];
            if (!clampedHere(p)) continue;
            bool seen = false, ranged = true;
            for (int e = 0; e < n && !seen; ++e) seen = clampedHere(m.params[e]) && at(m.params[e]) == at(p);
            if (seen) continue;
            float low = 0, high = 0;
            for (int e = n; e < m.paramCount && ranged; ++e) {
                const VLX_PARAM& q = m.params[e];
                if (!clampedHere(q) || at(q) != at(p)) continue;
                float l, h;
                ranged = floatRange(q, l, h);
                low = e == n ? l : std::min(low, l);
                high = e == n ? h : std::max(high, h);
            }
            if (!ranged) continue;
            const float raw = floatField(p).raw();
            const float v = floatField(p);
            const float c = v < low ? low : v > high ? high : v;
            if (c != raw) {
                if (!m.quietSanitiser)
                    TKLLOG(TKL_LOG_WARNING, "Module %s: stored value %g of parameter %d is out of range", m.moduleId,
                           double(raw), p.id);
                float32le bounded;
                bounded = c;
                hold(at(p), &bounded);
            }
        }
    }

    static bool clampedHere(const VLX_PARAM& p) { return p.kind == VLX_KIND_FLOAT && !(p.flags & VLX_PARAM_METER); }

    // The row's own range, else the catalogue's; false when there is neither.
    bool floatRange(const VLX_PARAM& p, float& low, float& high) {
        low = float(p.minimum);
        high = float(p.maximum);
        if (low < high) return true;
        AUTO_PARAMETER_INFO* catalogue = this->engine ? this->engine->getParamTypeInfo() : nullptr;
        if (!catalogue || (p.flags & VLX_PARAM_PANEL_ONLY) || p.id < 0 || p.id >= VLX_PARAM_ID_COUNT) return false;
        const AUTO_PARAMETER_INFO& info = catalogue[p.id];
        if (info.type != AUTO_PARAMETER_TYPE_FLOAT || !(info.minimum < info.maximum)) return false;
        low = info.minimum;
        high = info.maximum;
        return true;
    }
};

// The registry entry of a module kind, from its identity: one body for every
// module's _register function.
template <template <typename, int> class M>
void vlxRegisterModule(qwxModuleCoreList& registry) {
    const VLX_MODULE_IDENTITY& m = M<float, 0>::identity;
    registry.push_back({m.moduleId, m.category, &M<float, 0>::allocator_f0, &M<double, 1>::allocator_d1,
                        m.selectable});
}
