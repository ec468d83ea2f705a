// Typed preferences store: named settings with labels, limits and a save mode,
// kept in memory and written as one file of fixed-size little-endian records.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include <wx/colour.h>
#include <wx/string.h>
#include <wx/thread.h>

#include "qwxStorage/qwxRecordFields.h"

class wxPanel;
class wxWindow;

// Builds a settings panel inside the given parent window.
typedef wxPanel* (*qwxPrefCallback)(wxWindow* parent);

// Record types as stored in the type field.
enum {
    QWX_PREF_INT = 1,
    QWX_PREF_I64 = 2,
    QWX_PREF_BOOL = 3,
    QWX_PREF_F32 = 4,
    QWX_PREF_F64 = 5,
    QWX_PREF_COLOR = 6,
    QWX_PREF_STRING = 7,
    QWX_PREF_CALLBACK = 8
};

// Modes: entries made by a set operation get 1, colours made by setColor 5;
// mode 6 entries live in memory only.
enum {
    QWX_PREF_MODE_SET = 1,
    QWX_PREF_MODE_SETCOLOR = 5,
    QWX_PREF_MODE_MEMORY = 6
};

// File layout. Version 6 is the only layout written or read.
constexpr char QWX_PREF_MAGIC[8] = {'t', 'k', 'l', 'p', 'r', 'e', 'f', '\0'};
constexpr int QWX_PREF_VERSION = 6;
constexpr int QWX_PREF_HEADER_SIZE = 12;

static_assert(sizeof(unsigned int) == 4, "text fields are arrays of 32-bit units");

// The part every record shares; its bytes are the first 1680 bytes of the record in the file.
struct qwxPrefEntryInternal {
    int32le size;                   // bytes of the whole record, this field included
    unsigned int name[64];          // UTF-32BE, at most 63 characters
    unsigned int label[64];         // UTF-32BE, at most 63 characters
    unsigned int description[256];  // UTF-32BE, at most 255 characters
    int32le group;                  // kept for the caller
    int32le type;                   // QWX_PREF_*
    int32le mode;                   // QWX_PREF_MODE_*
    unsigned int hint[32];          // UTF-32BE, at most 31 characters
};

struct qwxPrefEntryInternalInt32 : qwxPrefEntryInternal {
    int32le value;
    int32le minimum;
    int32le maximum;
};

struct qwxPrefEntryInternalInt64 : qwxPrefEntryInternal {
    qwxIntLE<int64_t> value;
    qwxIntLE<int64_t> minimum;
    qwxIntLE<int64_t> maximum;
};

struct qwxPrefEntryInternalBool : qwxPrefEntryInternal {
    boolxe value;
};

// The float types keep the maximum before the minimum.
struct qwxPrefEntryInternalF32 : qwxPrefEntryInternal {
    float32le value;
    float32le maximum;
    float32le minimum;
};

struct qwxPrefEntryInternalF64 : qwxPrefEntryInternal {
    float64le value;
    float64le maximum;
    float64le minimum;
};

struct qwxPrefEntryInternalColor : qwxPrefEntryInternal {
    unsigned char red;
    unsigned char green;
    unsigned char blue;
    unsigned char zero;
};

struct qwxPrefEntryInternalString : qwxPrefEntryInternal {
    unsigned int text[512];  // UTF-32BE, at most 511 characters
};

// The function itself is held beside the record, never in it: an address means
// nothing to another process, so Callback records are not written or read.
struct qwxPrefEntryInternalCallback : qwxPrefEntryInternal {
    uint32le address;
};

static_assert(sizeof(qwxPrefEntryInternal) == 1680, "record head");
static_assert(sizeof(qwxPrefEntryInternalInt32) == 1692, "Int record");
static_assert(sizeof(qwxPrefEntryInternalInt64) == 1704, "I64 record");
static_assert(sizeof(qwxPrefEntryInternalBool) == 1684, "Bool record");
static_assert(sizeof(qwxPrefEntryInternalF32) == 1692, "F32 record");
static_assert(sizeof(qwxPrefEntryInternalF64) == 1704, "F64 record");
static_assert(sizeof(qwxPrefEntryInternalColor) == 1684, "Color record");
static_assert(sizeof(qwxPrefEntryInternalString) == 3728, "String record");
static_assert(sizeof(qwxPrefEntryInternalCallback) == 1684, "Callback record");
static_assert(std::is_trivially_copyable<qwxPrefEntryInternalInt64>::value &&
                  std::is_trivially_copyable<qwxPrefEntryInternalString>::value &&
                  std::is_trivially_copyable<qwxPrefEntryInternalF32>::value,
              "records are plain bytes");

class qwxPref {
public:
    explicit qwxPref(const wxString& file = wxString());
    virtual ~qwxPref();
    qwxPref(const qwxPref&) = delete;
    qwxPref& operator=(const qwxPref&) = delete;

    void associateWithFile(const wxString& path);
    bool loadFromFile();
    bool saveToFile();

    bool doesSettingExist(const wxString& name);
    // Caller holds the store's lock. Type 0 matches any type.
    qwxPrefEntryInternal* findEntry(const wxString& name, int type);

    int registerInt(const wxString& name, const wxString& label, const wxString& description, int defaultValue,
                    int group, int minimum, int maximum, int mode, const wxString& hint);
    int registerI64(const wxString& name, const wxString& label, const wxString& description,
                    int64_t defaultValue, int group, int64_t minimum, int64_t maximum, int mode,
                    const wxString& hint);
    int registerF32(const wxString& name, const wxString& label, const wxString& description,
                    float defaultValue, int group, float minimum, float maximum, int mode, const wxString& hint);
    int registerF64(const wxString& name, const wxString& label, const wxString& description,
                    double defaultValue, int group, double minimum, double maximum, int mode,
                    const wxString& hint);
    int registerBool(const wxString& name, const wxString& label, const wxString& description, bool defaultValue,
                     int group, int mode, const wxString& hint);
    int registerColor(const wxString& name, const wxString& label, const wxString& description,
                      const wxColour& defaultValue, int group, int mode, const wxString& hint);
    int registerString(const wxString& name, const wxString& label, const wxString& description,
                       const wxString& defaultValue, int group, int mode, const wxString& hint);
    int registerCallback(const wxString& name, const wxString& label, const wxString& description,
                         qwxPrefCallback defaultValue, int group, int mode, const wxString& hint);

    int getInt(const wxString& name, int defaultValue);
    int64_t getI64(const wxString& name, int64_t defaultValue);
    float getF32(const wxString& name, float defaultValue);
    double getF64(const wxString& name, double defaultValue);
    bool getBool(const wxString& name, bool defaultValue);
    wxString getString(const wxString& name, const wxString& defaultValue);
    wxColour getColor(const wxString& name);

    int setInt(const wxString& name, int value);
    int setI64(const wxString& name, int64_t value);
    int setF32(const wxString& name, float value);
    int setF64(const wxString& name, double value);
    int setBool(const wxString& name, bool value);
    int setString(const wxString& name, const wxString& value);
    int setColor(const wxString& name, const wxColour& value);

    // The entry's value clamped into its limits; the entry is not changed.
    static int limitInt32(const qwxPrefEntryInternalInt32* entry);
    static int64_t limitInt64(const qwxPrefEntryInternalInt64* entry);
    static float limitF32(const qwxPrefEntryInternalF32* entry);
    static double limitF64(const qwxPrefEntryInternalF64* entry);

private:
    struct Slot {
        std::unique_ptr<qwxPrefEntryInternal, void (*)(qwxPrefEntryInternal*)> record;
        qwxPrefCallback callback;
    };

    qwxPrefEntryInternal* appendEntry(int type, const wxString& name, const wxString& label,
                                      const wxString& description, int group, int mode, const wxString& hint);
    // The register operation of the four ranged types: limits, then the value held to them.
    template <typename Entry, typename V>
    int registerRanged(int type, const wxString& name, const wxString& label, const wxString& description,
                       V defaultValue, int group, V minimum, V maximum, int mode, const wxString& hint,
                       V (*limit)(const Entry*), V (*clamp)(V, V, V));
    // Their get operation: the value held to the limits, or the default without an entry.
    template <typename Entry, typename V>
    V getRanged(int type, const wxString& name, V defaultValue, V (*limit)(const Entry*));
    Slot* findSlot(const wxString& name, int type);

    wxString m_file;
    // The file was there but not read whole: the next save keeps it beside as
    // "<name>.damaged" instead of writing over it.
    bool m_damaged = false;
    std::vector<Slot> m_entries;
    wxCriticalSection m_lock;  // re-entrant: set operations register under it
};
