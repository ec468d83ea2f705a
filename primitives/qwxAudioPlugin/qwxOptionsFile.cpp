#include "qwxAudioPlugin/qwxOptionsFile.h"

#include <atomic>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "qwxMessage/qwxLog.h"
#include "qwxMessage/qwxMessage.h"
#include "qwxTextFile/qwxTextFile.h"

// The resource folder, set up once by the factory.
extern wxString g_resourceDirectory;

namespace qwxOptions {

namespace {

const char* const kSection = "options";
const char* const kAbsent = "nan";

// Reads the file again; an empty file keeps the encoding chosen for it.
bool reread(qwxTextFile* file, const wxString& path) {
    const int encoding = file->m_encoding;
    const bool empty = wxFileName::GetSize(path) == 0;
    const bool ok = file->Open(path);
    if (!ok || empty) file->m_encoding = encoding;
    return ok;
}

}  // namespace

wxString optionsFilePath() {
    return wxString::Format("%s/options.ini", g_resourceDirectory);
}

qwxTextFile* openOptionsFile(bool forWriting) {
    qwxTextFile* file = new qwxTextFile();
    const wxString path = optionsFilePath();
    if (forWriting) {
        file->m_encoding = QWX_TEXT_UTF16LE;
        if (!wxFileExists(path) || !file->Open(path)) {
            TKLLOG(TKL_LOG_WARNING, "Could not open %s. Will try to create", (const char*)path.utf8_str());
            // Creating leaves the buffer closed; reading the new empty file opens it.
            if (!file->Create(path) || !reread(file, path))
                TKLLOG(TKL_LOG_ERROR, "Could not create %s", (const char*)path.utf8_str());
        }
    } else if (wxFileExists(path)) {
        file->Open(path);
    }
    return file;
}

void closeOptionsFile(qwxTextFile* file) {
    delete file;
}

wxString getPref(qwxTextFile* file, const wxString& key, const wxString& defaultValue) {
    if (!file) return defaultValue;
    const wxString value = file->getFirstMatchingValue(key, kAbsent);
    if (value == kAbsent) return defaultValue;
    return value;
}

unsigned getPref(qwxTextFile* file, const wxString& key, unsigned defaultValue) {
    if (!file) return defaultValue;
    const wxString value = file->getFirstMatchingValue(key, kAbsent);
    if (value == kAbsent) return defaultValue;
    unsigned result = 0;
    for (wxString::const_iterator it = value.begin(); it != value.end(); ++it) {
        const wxUniChar c = *it;
        if (c < '0' || c > '9') break;
        result = result * 10u + unsigned(c.GetValue() - '0');
    }
    return result;
}

bool getPrefBool(qwxTextFile* file, const wxString& key, bool defaultValue) {
    if (!file) return defaultValue;
    const wxString value = file->getFirstMatchingValue(key, kAbsent);
    if (value == kAbsent) return defaultValue;
    return value.IsSameAs("true", false) || value.IsSameAs("yes", false) || value.IsSameAs("on", false);
}

void setPref(qwxTextFile* file, const wxString& key, const wxString& value) {
    if (!file) return;
    if (!file->IsOpened()) {
        TKLLOG(TKL_LOG_ERROR, "Options file is not open; %s not saved", (const char*)key.utf8_str());
        return;
    }
    // Take in what other instances saved since this object was read, so their
    // keys are not written back over with old values.
    const wxString path = file->GetName();
    if (wxFileExists(path) && !reread(file, path))
        TKLLOG(TKL_LOG_WARNING, "Could not re-read %s", (const char*)path.utf8_str());
    if (!file->IsOpened()) {
        TKLLOG(TKL_LOG_ERROR, "Options file is not open; %s not saved", (const char*)key.utf8_str());
        return;
    }
    if (file->writeIniEntry(kSection, key, value, false)) return;
    // The old file is kept whole; the user hears of it once, not at every key.
    static std::atomic<bool> told{false};
    if (!told.exchange(true))
        qwxMessage(wxOK | wxICON_HAND, "The options could not be saved to\n%s", (const char*)path.utf8_str());
}

void setPref(qwxTextFile* file, const wxString& key, unsigned value) {
    setPref(file, key, wxString::Format("%u", value));
}

void setPrefBool(qwxTextFile* file, const wxString& key, bool value) {
    setPref(file, key, wxString(value ? "true" : "false"));
}

}  // namespace qwxOptions
