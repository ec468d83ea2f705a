/*
 * Keeps named, typed settings in a list of fixed-layout records and carries them between runs as a
 * header followed by the raw bytes of each record. The constructor loads the file first, so a
 * later register call finds the saved value and refreshes only texts and limits; the destructor
 * saves. Lookups go through findSlot, a scan by name and type, and new records come from
 * appendEntry. Both rely on the caller holding m_lock, which has to be recursive because a set of
 * a missing name calls the matching register method. m_damaged ties loading to saving: it decides
 * whether the old file is set aside before a new one is written.
 */
#include "qwxPref/qwxPref.h"

#include <atomic>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "qwxCrackers.h"
#include "qwxMessage/qwxLog.h"
#include "qwxMessage/qwxMessage.h"
#include "qwxStorage/qwxReplaceFile.h"
#include "qwxStorage/qwxRegularFile.h"

namespace {

// These sizes are in bytes, while the text fields hold 4-byte units, so the last unit of a name
// sits at index kNameBytes / 4 - 1.
constexpr int kNameBytes = sizeof(qwxPrefEntryInternal::name);
constexpr int kLabelBytes = sizeof(qwxPrefEntryInternal::label);
constexpr int kDescriptionBytes = sizeof(qwxPrefEntryInternal::description);
constexpr int kHintBytes = sizeof(qwxPrefEntryInternal::hint);
constexpr int kStringBytes = sizeof(qwxPrefEntryInternalString::text);
// The two bounds that recordFits puts on a size field. A new record type smaller than the bool
// record or larger than the string record would be refused on loading until these are changed.
constexpr int kSmallestRecord = sizeof(qwxPrefEntryInternalBool);
constexpr int kLargestRecord = sizeof(qwxPrefEntryInternalString);
// Far above any real set of preferences (a few hundred records); larger is no preferences file.
constexpr wxFileOffset kLargestFile = 16 * 1024 * 1024;

// Offsets inside a record image, for checking a record before it becomes an entry.
constexpr size_t kTypeOffset = 4 + kNameBytes + kLabelBytes + kDescriptionBytes + 4;
// Both offsets are added up by hand from a size field at byte 0, the three texts and one more
// 4-byte field. They have to follow a change of the record's field order, or loading reads the
// wrong bytes as type and mode.
constexpr size_t kModeOffset = kTypeOffset + 4;

// The lower limit is tested first, so it wins when the limits are crossed: with lo 10 and hi 0, 5
// gives 10, while 20 passes the first test and gives 0. A NaN fails both comparisons and comes
// back unchanged.
template <class T>
T clampInto(T v, T lo, T hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

// All three numbers pass through sanitizeFloat before they are compared, because clampInto by
// itself would let a NaN through.
float clampF32(float v, float lo, float hi) {
    return clampInto(sanitizeFloat(v), sanitizeFloat(lo), sanitizeFloat(hi));
}

// The one table of record lengths: it fills the size field, sets how many bytes are saved and
// frames records on loading. The 0 for an unknown type can't equal an accepted size, so recordFits
// refuses such a record. A new type needs a case here and in newRecord.
int recordSize(int type) {
    switch (type) {
        case QWX_PREF_INT: return sizeof(qwxPrefEntryInternalInt32);
        case QWX_PREF_I64: return sizeof(qwxPrefEntryInternalInt64);
        case QWX_PREF_BOOL: return sizeof(qwxPrefEntryInternalBool);
        case QWX_PREF_F32: return sizeof(qwxPrefEntryInternalF32);
        case QWX_PREF_F64: return sizeof(qwxPrefEntryInternalF64);
        case QWX_PREF_COLOR: return sizeof(qwxPrefEntryInternalColor);
        case QWX_PREF_STRING: return sizeof(qwxPrefEntryInternalString);
        case QWX_PREF_CALLBACK: return sizeof(qwxPrefEntryInternalCallback);
        default: return 0;
    }
}

// The smart pointer holds the base type, so the deleter casts back to the type that was allocated.
// That spares the records a virtual destructor, whose hidden pointer would shift the byte image
// written to the file.
template <class T>
void deleteRecord(qwxPrefEntryInternal* p) {
    delete static_cast<T*>(p);
}

using RecordPtr = std::unique_ptr<qwxPrefEntryInternal, void (*)(qwxPrefEntryInternal*)>;

// The memory is cleared after construction, padding included, so no leftover heap bytes reach the
// file and each text starts out empty. The deleter is bound here, where the real type is still
// known.
template <class T>
RecordPtr newRecordOf() {
    T* t = new T;
    std::memset(static_cast<void*>(t), 0, sizeof(T));
    return RecordPtr(t, &deleteRecord<T>);
}

// A zero-filled record of the type's size, or none for an unknown type.
RecordPtr newRecord(int type) {
    switch (type) {
        case QWX_PREF_INT: return newRecordOf<qwxPrefEntryInternalInt32>();
        case QWX_PREF_I64: return newRecordOf<qwxPrefEntryInternalInt64>();
        case QWX_PREF_BOOL: return newRecordOf<qwxPrefEntryInternalBool>();
        case QWX_PREF_F32: return newRecordOf<qwxPrefEntryInternalF32>();
        case QWX_PREF_F64: return newRecordOf<qwxPrefEntryInternalF64>();
        case QWX_PREF_COLOR: return newRecordOf<qwxPrefEntryInternalColor>();
        case QWX_PREF_STRING: return newRecordOf<qwxPrefEntryInternalString>();
        case QWX_PREF_CALLBACK: return newRecordOf<qwxPrefEntryInternalCallback>();
        // The null result needs a deleter of the right signature, but unique_ptr doesn't call it
        // for a null pointer. appendEntry tests for this case; loadFromFile can't meet it, since
        // recordFits has already refused unknown types.
        default: return RecordPtr(nullptr, &deleteRecord<qwxPrefEntryInternal>);
    }
}

// A record from a file may lack the zero unit that ends each text.
void terminateTexts(qwxPrefEntryInternal* e) {
    e->name[kNameBytes / 4 - 1] = 0;
    e->label[kLabelBytes / 4 - 1] = 0;
    e->description[kDescriptionBytes / 4 - 1] = 0;
    e->hint[kHintBytes / 4 - 1] = 0;
    // Only a string record has this field. The same write on another type would land outside its
    // allocation.
    if (e->type == QWX_PREF_STRING)
        static_cast<qwxPrefEntryInternalString*>(e)->text[kStringBytes / 4 - 1] = 0;
}

// Refreshes what the program supplies at each registration. Name, type, size and value are left
// alone, which lets a saved value outlive a changed label or description.
void setTexts(qwxPrefEntryInternal* e, const wxString& label, const wxString& description, int group, int mode,
              const wxString& hint) {
    string2storage(label, e->label, kLabelBytes);
    string2storage(description, e->description, kDescriptionBytes);
    e->group = group;
    e->mode = mode;
    string2storage(hint, e->hint, kHintBytes);
}

// The only places that touch the file system. The toolkit's own error reports
// are muted: the store logs its own message.
bool openForReading(wxFile& file, const wxString& path) {
    return qwxOpenRegular(file, path);
}

// One Read may deliver less than was asked for, so the loop goes on from where it stopped: with n
// 1000 and a first read of 600, the next asks for 400 at out + 600. End of file and a read error
// both count as failure; n of 0 succeeds without reading.
bool readExact(wxFile& file, unsigned char* out, size_t n) {
    wxLogNull quiet;
    size_t got = 0;
    while (got < n) {
        ssize_t r = file.Read(out + got, n - got);
        if (r <= 0) return false;
        got += size_t(r);
    }
    return true;
}

}  // namespace

// wxCRITSEC_DEFAULT makes the lock recursive, which the set methods depend on. The result of
// loading is not looked at: without a readable file the store simply starts empty and the
// registered defaults apply.
qwxPref::qwxPref(const wxString& file) : m_lock(wxCRITSEC_DEFAULT) {
    if (!file.empty()) {
        associateWithFile(file);
        loadFromFile();
    }
}

// The set methods change memory only, so values reach the disk here or through an explicit
// saveToFile. Entries that were loaded but not registered in this run are written back too.
qwxPref::~qwxPref() {
    if (!m_file.empty()) saveToFile();
}

// Changes the path and nothing else. The entries in memory stay and go to the new path at the next
// save; reading that file takes a separate loadFromFile.
void qwxPref::associateWithFile(const wxString& path) {
    wxCriticalSectionLocker lock(m_lock);
    m_file = path;
}

// Type 0 tells findSlot to accept whatever type the entry has, so asking about a name doesn't log
// a type error.
bool qwxPref::doesSettingExist(const wxString& name) {
    wxCriticalSectionLocker lock(m_lock);
    return findSlot(name, 0) != nullptr;
}

// The caller must hold m_lock. An entry with the right name but another type is logged and passed
// over, so one name can exist once per type: registering a float under the name of an int logs the
// error and then adds a second entry. With equal name and type the first one in the list is found.
qwxPref::Slot* qwxPref::findSlot(const wxString& name, int type) {
    for (Slot& slot : m_entries) {
        qwxPrefEntryInternal* e = slot.record.get();
        if (storage2string(e->name, kNameBytes) != name) continue;
        if (type == 0 || e->type == type) return &slot;
        TKLLOG(TKL_LOG_ERROR, "Requested preference had wrong type");
    }
    return nullptr;
}

// The type asked for is what justifies the caller's static_cast to the concrete record, so the two
// must be changed together.
qwxPrefEntryInternal* qwxPref::findEntry(const wxString& name, int type) {
    Slot* slot = findSlot(name, type);
    return slot ? slot->record.get() : nullptr;
}

// Does not look for duplicates, so the caller searches first, under the same lock. The value is
// still zero on return and is the caller's to fill in. The list owns the record; the returned
// pointer is only borrowed.
qwxPrefEntryInternal* qwxPref::appendEntry(int type, const wxString& name, const wxString& label,
                                           const wxString& description, int group, int mode,
                                           const wxString& hint) {
    RecordPtr rec = newRecord(type);
    if (!rec) return nullptr;
    rec->size = recordSize(type);
    rec->type = type;
    string2storage(name, rec->name, kNameBytes);
    setTexts(rec.get(), label, description, group, mode, hint);
    m_entries.push_back(Slot{std::move(rec), nullptr});
    return m_entries.back().record.get();
}

// ---- limits -----------------------------------------------------------------

int qwxPref::limitInt32(const qwxPrefEntryInternalInt32* e) {
    // Limits are applied on reading as well as on writing, because loadFromFile copies the value
    // and its limits just as they stand in the file.
    return clampInto<int>(e->value, e->minimum, e->maximum);
}

int64_t qwxPref::limitInt64(const qwxPrefEntryInternalInt64* e) {
    return clampInto<int64_t>(e->value, e->minimum, e->maximum);
}

float qwxPref::limitF32(const qwxPrefEntryInternalF32* e) {
    // The raw bits, so that a bad number from a file is reported, not hidden.
    return clampF32(e->value.raw(), e->minimum.raw(), e->maximum.raw());
}

double qwxPref::limitF64(const qwxPrefEntryInternalF64* e) {
    return clampInto<double>(e->value, e->minimum, e->maximum);
}

// ---- register -----------------------------------------------------------------

template <typename Entry, typename V>
int qwxPref::registerRanged(int type, const wxString& name, const wxString& label, const wxString& description,
                            V defaultValue, int group, V minimum, V maximum, int mode, const wxString& hint,
                            V (*limit)(const Entry*), V (*clamp)(V, V, V)) {
    // Returns 1 for a new entry and 0 for one already there, whose value is kept and the default
    // ignored. A saved 80 that is now registered with the range 0 to 50 becomes 50, whatever the
    // default is.
    wxCriticalSectionLocker lock(m_lock);
    auto* e = static_cast<Entry*>(findEntry(name, type));
    if (e) {
        setTexts(e, label, description, group, mode, hint);
        e->minimum = minimum;
        e->maximum = maximum;
        // The new limits must be in the entry by now, since limit reads them from there; called
        // earlier it would apply the old range.
        e->value = limit(e);
        return 0;
    }
    e = static_cast<Entry*>(appendEntry(type, name, label, description, group, mode, hint));
    e->minimum = minimum;
    e->maximum = maximum;
    e->value = clamp(defaultValue, minimum, maximum);
    return 1;
}

int qwxPref::registerInt(const wxString& name, const wxString& label, const wxString& description,
                         int defaultValue, int group, int minimum, int maximum, int mode, const wxString& hint) {
    return registerRanged<qwxPrefEntryInternalInt32, int>(QWX_PREF_INT, name, label, description, defaultValue,
                                                          group, minimum, maximum, mode, hint, &limitInt32,
                                                          &clampInto<int>);
}

int qwxPref::registerI64(const wxString& name, const wxString& label, const wxString& description,
                         int64_t defaultValue, int group, int64_t minimum, int64_t maximum, int mode,
                         const wxString& hint) {
    return registerRanged<qwxPrefEntryInternalInt64, int64_t>(QWX_PREF_I64, name, label, description,
                                                              defaultValue, group, minimum, maximum, mode, hint,
                                                              &limitInt64, &clampInto<int64_t>);
}

// The float variant passes clampF32 where the other ranged types pass clampInto, so a default gets
// the same treatment as a value read back through limitF32.
int qwxPref::registerF32(const wxString& name, const wxString& label, const wxString& description,
                         float defaultValue, int group, float minimum, float maximum, int mode,
                         const wxString& hint) {
    return registerRanged<qwxPrefEntryInternalF32, float>(QWX_PREF_F32, name, label, description, defaultValue,
                                                          group, minimum, maximum, mode, hint, &limitF32,
                                                          &clampF32);
}

int qwxPref::registerF64(const wxString& name, const wxString& label, const wxString& description,
                         double defaultValue, int group, double minimum, double maximum, int mode,
                         const wxString& hint) {
    return registerRanged<qwxPrefEntryInternalF64, double>(QWX_PREF_F64, name, label, description, defaultValue,
                                                           group, minimum, maximum, mode, hint, &limitF64,
                                                           &clampInto<double>);
}

// An existing entry keeps its stored value; only its texts, group and mode are renewed.
int qwxPref::registerBool(const wxString& name, const wxString& label, const wxString& description,
                          bool defaultValue, int group, int mode, const wxString& hint) {
    wxCriticalSectionLocker lock(m_lock);
    if (qwxPrefEntryInternal* e = findEntry(name, QWX_PREF_BOOL)) {
        setTexts(e, label, description, group, mode, hint);
        return 0;
    }
    auto* e = static_cast<qwxPrefEntryInternalBool*>(
        appendEntry(QWX_PREF_BOOL, name, label, description, group, mode, hint));
    e->value = defaultValue;
    return 1;
}

// Only red, green and blue are stored, so a colour with transparency comes back from getColor
// opaque.
int qwxPref::registerColor(const wxString& name, const wxString& label, const wxString& description,
                           const wxColour& defaultValue, int group, int mode, const wxString& hint) {
    wxCriticalSectionLocker lock(m_lock);
    if (qwxPrefEntryInternal* e = findEntry(name, QWX_PREF_COLOR)) {
        setTexts(e, label, description, group, mode, hint);
        return 0;
    }
    auto* e = static_cast<qwxPrefEntryInternalColor*>(
        appendEntry(QWX_PREF_COLOR, name, label, description, group, mode, hint));
    e->red = defaultValue.Red();
    e->green = defaultValue.Green();
    e->blue = defaultValue.Blue();
    return 1;
}

int qwxPref::registerString(const wxString& name, const wxString& label, const wxString& description,
                            const wxString& defaultValue, int group, int mode, const wxString& hint) {
    wxCriticalSectionLocker lock(m_lock);
    if (qwxPrefEntryInternal* e = findEntry(name, QWX_PREF_STRING)) {
        setTexts(e, label, description, group, mode, hint);
        return 0;
    }
    auto* e = static_cast<qwxPrefEntryInternalString*>(
        appendEntry(QWX_PREF_STRING, name, label, description, group, mode, hint));
    string2storage(defaultValue, e->text, kStringBytes);
    return 1;
}

int qwxPref::registerCallback(const wxString& name, const wxString& label, const wxString& description,
                              qwxPrefCallback defaultValue, int group, int mode, const wxString& hint) {
    wxCriticalSectionLocker lock(m_lock);
    // The function pointer lives in the slot beside the record, so this goes through findSlot.
    // Registering the name again renews the texts but keeps the first function.
    if (Slot* slot = findSlot(name, QWX_PREF_CALLBACK)) {
        setTexts(slot->record.get(), label, description, group, mode, hint);
        return 0;
    }
    appendEntry(QWX_PREF_CALLBACK, name, label, description, group, mode, hint);
    // appendEntry has just pushed this entry under the same lock, so the last slot is the right
    // one. The pointer isn't saved, so each run has to register it anew.
    m_entries.back().callback = defaultValue;
    return 1;
}

// ---- get ------------------------------------------------------------------------

template <typename Entry, typename V>
V qwxPref::getRanged(int type, const wxString& name, V defaultValue, V (*limit)(const Entry*)) {
    // A missing name yields the caller's default as given, without limiting it and without
    // creating an entry. For an existing one the limited value is returned but not written back.
    wxCriticalSectionLocker lock(m_lock);
    auto* e = static_cast<Entry*>(findEntry(name, type));
    return e ? limit(e) : defaultValue;
}

int qwxPref::getInt(const wxString& name, int defaultValue) {
    return getRanged<qwxPrefEntryInternalInt32, int>(QWX_PREF_INT, name, defaultValue, &limitInt32);
}

int64_t qwxPref::getI64(const wxString& name, int64_t defaultValue) {
    return getRanged<qwxPrefEntryInternalInt64, int64_t>(QWX_PREF_I64, name, defaultValue, &limitInt64);
}

float qwxPref::getF32(const wxString& name, float defaultValue) {
    return getRanged<qwxPrefEntryInternalF32, float>(QWX_PREF_F32, name, defaultValue, &limitF32);
}

double qwxPref::getF64(const wxString& name, double defaultValue) {
    return getRanged<qwxPrefEntryInternalF64, double>(QWX_PREF_F64, name, defaultValue, &limitF64);
}

bool qwxPref::getBool(const wxString& name, bool defaultValue) {
    wxCriticalSectionLocker lock(m_lock);
    auto* e = static_cast<qwxPrefEntryInternalBool*>(findEntry(name, QWX_PREF_BOOL));
    return e ? bool(e->value) : defaultValue;
}

wxString qwxPref::getString(const wxString& name, const wxString& defaultValue) {
    wxCriticalSectionLocker lock(m_lock);
    auto* e = static_cast<qwxPrefEntryInternalString*>(findEntry(name, QWX_PREF_STRING));
    return e ? storage2string(e->text, kStringBytes) : defaultValue;
}

wxColour qwxPref::getColor(const wxString& name) {
    wxCriticalSectionLocker lock(m_lock);
    auto* e = static_cast<qwxPrefEntryInternalColor*>(findEntry(name, QWX_PREF_COLOR));
    // There is no default parameter here, so a missing colour gives this fixed one.
    return e ? wxColour(e->red, e->green, e->blue) : wxColour(192, 30, 40);
}

// ---- set --------------------------------------------------------------------------
// A missing entry is registered under the lock already held, with the type's
// whole range as its limits.

int qwxPref::setInt(const wxString& name, int value) {
    // An existing entry's limits win over the request: with a range of 0 to 10, setting 15 stores
    // 10 and still returns 1.
    wxCriticalSectionLocker lock(m_lock);
    if (auto* e = static_cast<qwxPrefEntryInternalInt32*>(findEntry(name, QWX_PREF_INT))) {
        e->value = clampInto<int>(value, e->minimum, e->maximum);
        return 1;
    }
    // The full range is a placeholder until the setting is registered properly. Setting 500 first
    // and registering the range 0 to 100 later finds this entry and cuts its value to 100.
    registerInt(name, wxString(), wxString(), value, 0, INT_MIN, INT_MAX, QWX_PREF_MODE_SET, wxString());
    return 1;
}

int qwxPref::setI64(const wxString& name, int64_t value) {
    wxCriticalSectionLocker lock(m_lock);
    if (auto* e = static_cast<qwxPrefEntryInternalInt64*>(findEntry(name, QWX_PREF_I64))) {
        e->value = clampInto<int64_t>(value, e->minimum, e->maximum);
        return 1;
    }
    registerI64(name, wxString(), wxString(), value, 0, std::numeric_limits<int64_t>::min(),
                std::numeric_limits<int64_t>::max(), QWX_PREF_MODE_SET, wxString());
    return 1;
}

int qwxPref::setF32(const wxString& name, float value) {
    wxCriticalSectionLocker lock(m_lock);
    if (auto* e = static_cast<qwxPrefEntryInternalF32*>(findEntry(name, QWX_PREF_F32))) {
        e->value = clampF32(value, e->minimum.raw(), e->maximum.raw());
        return 1;
    }
    // The lower limit is -FLT_MAX because FLT_MIN is the smallest positive normal float, which
    // would shut out zero and negative values.
    registerF32(name, wxString(), wxString(), value, 0, -FLT_MAX, FLT_MAX, QWX_PREF_MODE_SET, wxString());
    return 1;
}

int qwxPref::setF64(const wxString& name, double value) {
    wxCriticalSectionLocker lock(m_lock);
    if (auto* e = static_cast<qwxPrefEntryInternalF64*>(findEntry(name, QWX_PREF_F64))) {
        e->value = clampInto<double>(value, e->minimum, e->maximum);
        return 1;
    }
    registerF64(name, wxString(), wxString(), value, 0, -DBL_MAX, DBL_MAX, QWX_PREF_MODE_SET, wxString());
    return 1;
}

int qwxPref::setBool(const wxString& name, bool value) {
    wxCriticalSectionLocker lock(m_lock);
    if (auto* e = static_cast<qwxPrefEntryInternalBool*>(findEntry(name, QWX_PREF_BOOL))) {
        e->value = value;
        return 1;
    }
    registerBool(name, wxString(), wxString(), value, 0, QWX_PREF_MODE_SET, wxString());
    return 1;
}

int qwxPref::setString(const wxString& name, const wxString& value) {
    wxCriticalSectionLocker lock(m_lock);
    if (auto* e = static_cast<qwxPrefEntryInternalString*>(findEntry(name, QWX_PREF_STRING))) {
        string2storage(value, e->text, kStringBytes);
        return 1;
    }
    registerString(name, wxString(), wxString(), value, 0, QWX_PREF_MODE_SET, wxString());
    return 1;
}

int qwxPref::setColor(const wxString& name, const wxColour& value) {
    wxCriticalSectionLocker lock(m_lock);
    if (auto* e = static_cast<qwxPrefEntryInternalColor*>(findEntry(name, QWX_PREF_COLOR))) {
        e->red = value.Red();
        e->green = value.Green();
        e->blue = value.Blue();
        return 1;
    }
    // Unlike the other set methods this gives the new entry a hint and its own mode. A later
    // registerColor replaces both and leaves the colour.
    registerColor(name, wxString(), wxString(), value, 0, QWX_PREF_MODE_SETCOLOR,
                  wxGetTranslation("*msg->Please press to change"));
    return 1;
}

// ---- file -------------------------------------------------------------------------

bool qwxPref::saveToFile() {
    TKL_SCOPE("saveToFile");
    wxCriticalSectionLocker lock(m_lock);
    if (m_file.empty()) return false;

    // The vector starts zero-filled, so header bytes outside the magic and the version are zero.
    // The whole file is built in memory first, so that it can be handed over in one replacement.
    std::vector<unsigned char> bytes(QWX_PREF_HEADER_SIZE);
    std::memcpy(bytes.data(), QWX_PREF_MAGIC, sizeof(QWX_PREF_MAGIC));
    qwxfield::storeLE<uint32_t>(bytes.data() + 8, uint32_t(QWX_PREF_VERSION));
    int written = 0;
    for (const Slot& slot : m_entries) {
        const qwxPrefEntryInternal* e = slot.record.get();
        // A function address means nothing to the next run.
        if (e->mode == QWX_PREF_MODE_MEMORY || e->type == QWX_PREF_CALLBACK) continue;
        // The struct's memory is the file format. A changed field or text size moves what existing
        // files hold and has to go with a new QWX_PREF_VERSION.
        const unsigned char* p = reinterpret_cast<const unsigned char*>(e);
        bytes.insert(bytes.end(), p, p + recordSize(e->type));
        ++written;
    }

    const std::string path(m_file.utf8_str());
    if (m_damaged) {
        // The file that could not be read whole is kept beside, never saved over.
        const std::string kept = path + ".damaged";
        // ENOENT means the damaged file has vanished since loading, so there is nothing left to
        // keep. After another failure m_damaged stays set and the next save tries the rename
        // again.
        if (std::rename(path.c_str(), kept.c_str()) != 0 && errno != ENOENT) {
            TKLLOG(TKL_LOG_ERROR, "Could not keep the damaged preferences file %s as %s; not saving over it",
                   path.c_str(), kept.c_str());
            return false;
        }
        TKLLOG(TKL_LOG_WARNING, "The damaged preferences file is kept as %s", kept.c_str());
        // Cleared after the rename, so that a second save doesn't move the newly written file to
        // the name of the damaged one.
        m_damaged = false;
    }
    const void* parts[] = {bytes.data()};
    const size_t sizes[] = {bytes.size()};
    if (!qwxReplaceFile(m_file, parts, sizes, 1)) {
        TKLLOG(TKL_LOG_ERROR, "Could not write preferences file %s", path.c_str());
        // The old file is kept whole; the user hears of it once per start.
        static std::atomic<bool> told{false};
        // exchange returns the previous value, so just one caller sees false and shows the
        // message. The flag is shared by all stores while m_lock belongs to one, hence the atomic.
        if (!told.exchange(true))
            qwxMessage(wxOK | wxICON_HAND, "The preferences could not be saved to\n%s", path.c_str());
        return false;
    }
    TKLLOG(TKL_LOG_VERBOSE, "Saved %d preferences to %s", written, path.c_str());
    return true;
}

namespace {

// A record image at the start of p (n bytes there) that can become an entry:
// its size field, its type and the bytes present agree.
bool recordFits(const unsigned char* p, size_t n) {
    // Makes sure the type field lies within the bytes present before it is read.
    if (n < size_t(kModeOffset + 4)) return false;
    const int32_t size = int32_t(qwxfield::loadLE<uint32_t>(p));
    const int type = int32_t(qwxfield::loadLE<uint32_t>(p + kTypeOffset));
    // The lower bound is tested before the cast to size_t, where a negative size would turn into a
    // huge number.
    return size >= kSmallestRecord && size <= kLargestRecord && recordSize(type) == size && size_t(size) <= n;
}

}  // namespace

bool qwxPref::loadFromFile() {
    TKL_SCOPE("loadFromFile");
    wxCriticalSectionLocker lock(m_lock);
    // A missing path or file leaves nothing to protect, so after those returns a save may create
    // the file freely.
    m_damaged = false;
    if (m_file.empty()) return false;
    const std::string path(m_file.utf8_str());

    if (!wxFileName::FileExists(m_file)) {
        TKLLOG(TKL_LOG_WARNING, "No preferences file %s. First run of program?", path.c_str());
        return false;
    }
    // From here on, a file that is not read whole is never saved over.
    m_damaged = true;
    wxFile file;
    if (!openForReading(file, m_file)) {
        TKLLOG(TKL_LOG_WARNING, "Could not open preferences file");
        return false;
    }
    const wxFileOffset length = file.Length();
    // Refused before the buffer is allocated, so a wrong file can't demand a huge block. A
    // negative length is the toolkit's error result.
    if (length < 0 || length > kLargestFile) {
        TKLLOG(TKL_LOG_WARNING, "Preferences file %s is not of a size a preferences file has", path.c_str());
        return false;
    }
    // The spare byte keeps data() non-null for an empty file; n below holds the true length.
    std::vector<unsigned char> bytes(size_t(length) + 1);
    if (!readExact(file, bytes.data(), size_t(length))) {
        TKLLOG(TKL_LOG_WARNING, "Could not read preferences file %s", path.c_str());
        return false;
    }
    const size_t n = size_t(length);
    // The length test comes first, so the magic and version are compared only when the bytes
    // exist. An empty file fails here and, with m_damaged set, is put aside at the next save.
    if (n < size_t(QWX_PREF_HEADER_SIZE) || std::memcmp(bytes.data(), QWX_PREF_MAGIC, sizeof(QWX_PREF_MAGIC)) != 0 ||
        int32_t(qwxfield::loadLE<uint32_t>(bytes.data() + 8)) != QWX_PREF_VERSION) {
        TKLLOG(TKL_LOG_WARNING, "Preferences file wrong version");
        return false;
    }

    // The list is emptied only once the header is accepted; an earlier failure leaves it as it
    // was. Entries registered before this point are dropped, callbacks included, so loading
    // belongs before registering.
    m_entries.clear();
    int skipped = 0;
    size_t at = QWX_PREF_HEADER_SIZE;
    while (at < n) {
        const unsigned char* p = bytes.data() + at;
        const size_t left = n - at;
        if (!recordFits(p, left)) {
            // Records are length-prefixed: a damaged one is passed over when its
            // size field or its type's size leads to the end of the file or to a
            // sound record; otherwise the rest cannot be framed.
            const int32_t size = left >= 4 ? int32_t(qwxfield::loadLE<uint32_t>(p)) : 0;
            // A step must at least cover the size field itself. Zero or a negative number would
            // keep the loop in place or send it backwards.
            const int bySize = size >= 4 ? size : 0;
            const int byType =
                left >= size_t(kModeOffset + 4) ? recordSize(int32_t(qwxfield::loadLE<uint32_t>(p + kTypeOffset))) : 0;
            size_t next = 0;
            // With, say, 5000 bytes left, a size field of 900 and a type whose records take 1200,
            // the record at 900 is checked first and the one at 1200 only if that isn't sound. If
            // neither is, next stays 0.
            for (const int step : {bySize, byType}) {
                if (step <= 0 || size_t(step) > left) continue;
                if (size_t(step) == left || recordFits(p + step, left - size_t(step))) {
                    next = size_t(step);
                    break;
                }
            }
            if (next == 0) {
                TKLLOG(TKL_LOG_WARNING,
                       "Preferences file %s is damaged at byte %lld: the %lld bytes from there are not read",
                       path.c_str(), (long long)at, (long long)left);
                // Records read before the damage stay in the list although the answer is false,
                // and m_damaged stays set, so the next save puts the original aside before writing
                // them.
                return false;
            }
            TKLLOG(TKL_LOG_WARNING, "Preferences record of %d bytes at byte %lld is damaged and skipped", int(size),
                   (long long)at);
            ++skipped;
            at += next;
            continue;
        }
        const int32_t size = int32_t(qwxfield::loadLE<uint32_t>(p));
        const int type = int32_t(qwxfield::loadLE<uint32_t>(p + kTypeOffset));
        const int mode = int32_t(qwxfield::loadLE<uint32_t>(p + kModeOffset));
        // Moves on before the two checks below, whose continue would otherwise meet the same
        // record again. Records dropped there don't count as damage.
        at += size_t(size);
        if (type == QWX_PREF_CALLBACK) {
            TKLLOG(TKL_LOG_WARNING, "Preferences record with a function address ignored");
            continue;
        }
        if (mode == QWX_PREF_MODE_MEMORY) continue;
        RecordPtr rec = newRecord(type);
        // recordFits has shown that size equals the length for this type, so the copy fills the
        // new record exactly. The texts are ended afterwards, because the copy overwrites the
        // zeroed units.
        std::memcpy(static_cast<void*>(rec.get()), p, size_t(size));
        terminateTexts(rec.get());
        m_entries.push_back(Slot{std::move(rec), nullptr});
    }
    // Skipped records still give a true result, but the flag makes the next save keep the original
    // file, which holds the bytes that were passed over.
    m_damaged = skipped > 0;
    TKLLOG(TKL_LOG_VERBOSE, "Loaded %d preferences from %s", int(m_entries.size()), path.c_str());
    return true;
}
