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

// The most copies of one parameter's field a record keeps (one per channel).
constexpr int VLX_MAX_FIELD_COPIES = 4;

// The copies of a two-channel knob's row: the selected channel's field first, then
// the other's; a row that is no channel knob (null fields) has its own field alone.
template <typename Field>
int vlxTwoChannelCopies(Field* selected, Field* other, char* own, char* (&copies)[VLX_MAX_FIELD_COPIES]) {
    if (!selected) {
        copies[0] = own;
        return 1;
    }
    copies[0] = reinterpret_cast<char*>(selected);
    if (!other || other == selected) return 1;
    copies[1] = reinterpret_cast<char*>(other);
    return 2;
}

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
// A field kept in other units than the knob's holds storedScale x the knob's value
// (0 means the same units).
struct VLX_PARAM {
    int id;
    int kind;
    int offset;
    int minimum;
    int maximum;
    int flags;
    float storedScale;
};

constexpr VLX_PARAM vlxFloatParam(int id, size_t offset) { return {id, VLX_KIND_FLOAT, int(offset), 0, 0, 0, 0}; }
constexpr VLX_PARAM vlxBoolParam(int id, size_t offset) { return {id, VLX_KIND_BOOL, int(offset), 0, 1, 0, 0}; }
constexpr VLX_PARAM vlxIntParam(int id, size_t offset, int minimum, int maximum) {
    return {id, VLX_KIND_INT, int(offset), minimum, maximum, 0, 0};
}
constexpr VLX_PARAM vlxWithStoredScale(VLX_PARAM p, float scale) {
    p.storedScale = scale;
    return p;
}
constexpr VLX_PARAM vlxWithRange(VLX_PARAM p, int minimum, int maximum) {
    p.minimum = minimum;
    p.maximum = maximum;
    return p;
}
// A panel's own float: the catalogue has no entry for it, so its row keeps the knob's range.
constexpr VLX_PARAM vlxPanelFloatParam(int id, size_t offset, int minimum, int maximum) {
    return {id, VLX_KIND_FLOAT, int(offset), minimum, maximum, VLX_PARAM_PANEL_ONLY, 0};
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
    // Where the parameter's value lives now, as a byte offset into the record.
    virtual int currentOffset(const VLX_PARAM& p) = 0;
    // The range a float parameter's working value keeps, in the knob's units.
    virtual bool workingRange(const VLX_PARAM& p, float& low, float& high) = 0;
    // Every copy of the parameter's field (one per channel), as byte offsets.
    virtual int copyOffsets(const VLX_PARAM& p, int (&offsets)[VLX_MAX_FIELD_COPIES]) = 0;
    // The record as the module works with it.
    virtual const void* workingRecord() = 0;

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
        static_assert(Derived::identity.paramCount <= kMaxParams, "every parameter field can be held");
        if (!data) {
            heldCount = 0;
            derived().writeDefaults();
            return 1;
        }
        takeRecord(data, size);
        return 1;
    }

    // The value goes into the record; the module works with the sanitised one.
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

    // Every float write, whichever handler stores it, is what the record hands out
    // for the parameter's field. A re-send of a value that a load bounded gives the
    // handler the value bounded to the parameter's range, and the record hands out
    // the stored value as read.
    int paramToCore(int id, float value) override {
        WriteScope scope(*this);
        const VLX_PARAM* p = findParam(id);
        // A handler may re-send other values in turn: this write's own stored value first.
        const bool resent = resendId == id;
        const float32le stored = resendStored;
        resendId = -1;
        if (!p || p->kind != VLX_KIND_FLOAT || (p->flags & VLX_PARAM_METER)) return Core::paramToCore(id, value);
        // Only a value a load bounded is bounded again: a write from outside works as written.
        char* field = at(*p);
        const HeldField* held = findHeld(offsetOf(field));
        float low, high, bounded = value;
        if (resent && held && std::memcmp(field, held->bounded, 4) == 0 && floatRange(*p, low, high)) {
            bounded = Derived::identity.quietSanitiser ? qwxfield::sanitizeSilently(value) : sanitizeFloat(value);
            bounded = bounded < low ? low : bounded > high ? high : bounded;
        }
        float32le before, sent;
        std::memcpy(&before, field, 4);
        sent = bounded;
        const int result = Core::paramToCore(id, bounded);
        // A handler that answers 0 may still have stored the value.
        if (result || std::memcmp(field, &before, 4) != 0 || std::memcmp(field, &sent, 4) == 0) {
            release(field);
            char now[4];
            std::memcpy(now, field, 4);
            if (resent && std::memcmp(now, &stored, 4) != 0) hold(field, &stored, now);
            if (notedCount < kMaxNoted) noted[notedCount++] = offsetOf(field);
        }
        return result;
    }
    int paramToCore(int id, int value) override {
        WriteScope scope(*this);
        return Core::paramToCore(id, value);
    }
    int paramToCore(int id, bool value) override {
        WriteScope scope(*this);
        return Core::paramToCore(id, value);
    }
    int paramToCore(int id, const wxString& text) override {
        WriteScope scope(*this);
        return Core::paramToCore(id, text);
    }

    // What the preparation writes into the record is handed out as it wrote it.
    void prepare() override {
        WriteScope scope(*this);
        Core::prepare();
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
    int currentOffset(const VLX_PARAM& p) override { return offsetOf(at(p)); }
    bool workingRange(const VLX_PARAM& p, float& low, float& high) override { return floatRange(p, low, high); }
    int copyOffsets(const VLX_PARAM& p, int (&offsets)[VLX_MAX_FIELD_COPIES]) override {
        char* copies[VLX_MAX_FIELD_COPIES];
        const int n = derived().fieldCopies(p, copies);
        for (int c = 0; c < n; ++c) offsets[c] = offsetOf(copies[c]);
        return n;
    }
    const void* workingRecord() override { return &preset; }

    // Where a parameter's value lives in the record. A module whose knobs act on
    // the channel it has selected declares its own, which the base then uses.
    char* fieldAddress(const VLX_PARAM& p) { return reinterpret_cast<char*>(&preset) + p.offset; }

    // Every copy of a parameter's field, the one the knobs act on now first. A module
    // that keeps a copy per channel declares its own.
    int fieldCopies(const VLX_PARAM& p, char* (&copies)[VLX_MAX_FIELD_COPIES]) {
        copies[0] = derived().fieldAddress(p);
        return 1;
    }

    // The copy the knobs act on now: for a module whose fieldCopies names them all.
    char* firstCopy(const VLX_PARAM& p) {
        char* copies[VLX_MAX_FIELD_COPIES];
        derived().fieldCopies(p, copies);
        return copies[0];
    }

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
    // a panel would (the engine lock is re-entrant): the value the record hands
    // out, read as a field reads (NaN and infinity 0.5, a denormal 0).
    void resend(int id) {
        const VLX_PARAM* p = findParam(id);
        if (!p) return;
        const float stored = storedRead(*reinterpret_cast<const float32le*>(at(*p)));
        resendAs(id, p->storedScale != 0 ? stored * (1.0f / p->storedScale) : stored, stored);
    }

    // Re-sends the knob value of a field the module read through storedRead, where
    // the field holds another form of it: the handler works with the value bounded,
    // and the record hands out `stored` for the parameter's field.
    void resendAs(int id, float value, float stored) {
        resendId = id;
        resendStored = stored;
        this->paramToCore(id, value);
        resendId = -1;
    }

    // The bytes of a preset block over the start of the record, as handed out so
    // far; the module then works with them bounded.
    void takeRecord(const char* data, int size) {
        if (size < 0) size = 0;
        if (size > int(sizeof(Record))) size = int(sizeof(Record));
        storedImage(reinterpret_cast<char*>(&preset));
        heldCount = 0;
        std::memcpy(static_cast<void*>(&preset), data, size_t(size));
        boundFields();
    }

    // The record as it is handed out: what was given or written, never a bound.
    void handOut(char* out) { storedImage(out); }

    // A field of the record as the record hands it out, read as a field reads.
    float storedRead(const float32le& field) {
        float32le out;
        storedWord(reinterpret_cast<const char*>(&field), &out);
        return out;
    }
    bool storedRead(const boolxe& field) {
        boolxe out;
        storedWord(reinterpret_cast<const char*>(&field), &out);
        return out;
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

    // A field whose working value differs from what the record hands out: the bytes
    // handed out, and the working ones the record holds while nothing else writes it.
    struct HeldField {
        int offset;
        char given[4];
        char bounded[4];
    };
    static constexpr int kMaxParams = 64;
    static constexpr int kMaxHeld = kMaxParams * VLX_MAX_FIELD_COPIES;
    HeldField heldFields[kMaxHeld];
    int heldCount = 0;

    // Outside writes under way (a handler may write again), the record before the
    // first, and the fields already noted as written.
    int writeDepth = 0;
    int resendId = -1;
    float32le resendStored;
    Record beforeWrite;
    static constexpr int kMaxNoted = 16;
    int noted[kMaxNoted];
    int notedCount = 0;

    class WriteScope {
    public:
        explicit WriteScope(VlxModule& m) : module(m) {
            module.enterGUISection();
            if (module.writeDepth++ == 0) {
                std::memcpy(static_cast<void*>(&module.beforeWrite), &module.preset, sizeof(Record));
                module.notedCount = 0;
            }
        }
        ~WriteScope() {
            if (--module.writeDepth == 0) module.releaseChanged(reinterpret_cast<const char*>(&module.beforeWrite));
            module.leaveGUISection();
        }
        WriteScope(const WriteScope&) = delete;
        WriteScope& operator=(const WriteScope&) = delete;

    private:
        VlxModule& module;
    };

    static_assert(sizeof(float32le) == 4 && sizeof(int32le) == 4 && sizeof(boolxe) == 4, "parameter fields are words");

    int offsetOf(const char* field) const { return int(field - reinterpret_cast<const char*>(&preset)); }

    HeldField* findHeld(int offset) {
        for (int n = 0; n < heldCount; ++n)
            if (heldFields[n].offset == offset) return &heldFields[n];
        return nullptr;
    }

    // Writes a bounded value over a field, to hand out `given` in its place.
    void hold(char* field, const void* given, const void* bounded) {
        const int offset = offsetOf(field);
        HeldField* h = findHeld(offset);
        if (!h && heldCount < kMaxHeld) {
            h = &heldFields[heldCount++];
            h->offset = offset;
        }
        if (h) {
            std::memcpy(h->given, given, 4);
            std::memcpy(h->bounded, bounded, 4);
        }
        std::memcpy(field, bounded, 4);
    }

    // A field written since the load hands out what it holds now.
    void release(char* field) {
        if (HeldField* h = findHeld(offsetOf(field))) *h = heldFields[--heldCount];
    }

    // The word the record hands out for a field.
    void storedWord(const char* field, void* out) {
        const HeldField* h = findHeld(offsetOf(field));
        std::memcpy(out, h && std::memcmp(field, h->bounded, 4) == 0 ? h->given : field, 4);
    }

    bool wasNoted(int offset) const {
        for (int n = 0; n < notedCount; ++n)
            if (noted[n] == offset) return true;
        return false;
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

    // One bounded field: every copy of every parameter that lives there, each range
    // in the field's own units. Several ids on one field (in knob units and in dB,
    // say) keep it to the union of theirs.
    struct FieldBound {
        char* field;
        const VLX_PARAM* row;
        float low, high;
    };

    // Values from a preset block are outside input: integers and enums keep their
    // range, floats their parameter's (a huge level or frequency would otherwise
    // reach the arithmetic as infinity), on every channel's copy.
    void boundFields() {
        const VLX_MODULE_IDENTITY& m = Derived::identity;
        FieldBound bounds[kMaxHeld];
        int count = 0;
        for (int n = 0; n < m.paramCount; ++n) {
            const VLX_PARAM& p = m.params[n];
            if (p.kind == VLX_KIND_BOOL || (p.flags & VLX_PARAM_METER)) continue;
            float low = float(p.minimum), high = float(p.maximum);
            if (p.kind == VLX_KIND_FLOAT) {
                if (!floatRange(p, low, high)) continue;
                if (p.storedScale != 0) {
                    low *= p.storedScale;
                    high *= p.storedScale;
                    if (high < low) std::swap(low, high);
                }
            }
            char* copies[VLX_MAX_FIELD_COPIES];
            const int copyCount = derived().fieldCopies(p, copies);
            for (int c = 0; c < copyCount; ++c) {
                FieldBound* b = nullptr;
                for (int e = 0; e < count && !b; ++e)
                    if (bounds[e].field == copies[c]) b = &bounds[e];
                if (!b) {
                    if (count == kMaxHeld) continue;
                    b = &bounds[count++];
                    *b = {copies[c], &p, low, high};
                } else if (p.kind == VLX_KIND_FLOAT && b->row->kind == VLX_KIND_FLOAT) {
                    b->low = std::min(b->low, low);
                    b->high = std::max(b->high, high);
                }
            }
        }
        for (int e = 0; e < count; ++e) {
            if (bounds[e].row->kind == VLX_KIND_INT) boundInt(*bounds[e].row, bounds[e].field);
            else boundFloat(*bounds[e].row, bounds[e].field, bounds[e].low, bounds[e].high);
        }
    }

    // After writes: a field that changed besides the ones noted hands out what it holds.
    void releaseChanged(const char* before) {
        const char* now = reinterpret_cast<const char*>(&preset);
        for (int n = heldCount - 1; n >= 0; --n) {
            const int at = heldFields[n].offset;
            if (!wasNoted(at) && std::memcmp(now + at, before + at, 4) != 0) heldFields[n] = heldFields[--heldCount];
        }
    }

    void boundInt(const VLX_PARAM& p, char* field) {
        int32le& word = *reinterpret_cast<int32le*>(field);
        const int v = word;
        const int c = clampInt(p, v);
        if (c == v) return;
        TKLLOG(TKL_LOG_WARNING, "Module %s: stored value %d of parameter %d is out of range",
               Derived::identity.moduleId, v, p.id);
        int32le bounded;
        bounded = c;
        char given[4];
        std::memcpy(given, field, 4);
        hold(field, given, &bounded);
    }

    void boundFloat(const VLX_PARAM& p, char* field, float low, float high) {
        float32le& word = *reinterpret_cast<float32le*>(field);
        const float raw = word.raw();
        const float v = word;
        const float c = v < low ? low : v > high ? high : v;
        if (c == raw) return;
        if (!Derived::identity.quietSanitiser)
            TKLLOG(TKL_LOG_WARNING, "Module %s: stored value %g of parameter %d is out of range",
                   Derived::identity.moduleId, double(raw), p.id);
        float32le bounded;
        bounded = c;
        char given[4];
        std::memcpy(given, field, 4);
        hold(field, given, &bounded);
    }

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
