// The plug-in manager's files and the scan (see vstpluginsgui.h).
#include "qwxVSThost/vstpluginsgui.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "qwxFolders/qwxFolders.h"
#include "qwxMessage/qwxLog.h"
#include "qwxMessage/qwxMessage.h"
#include "qwxTextFile/qwxTextFile.h"
#include "qwxVSThost/qwxVSTbusy.h"
#include "qwxVSThost/qwxVSThost.h"

namespace {

// Finds plug-in files below the search paths, keeps the known ones, has the new ones probed, and
// stores paths and list in two text files. scanForPlugins calls findDirs for each root and
// compares a checksum of the paths with the stored one; a match ends the scan early. Otherwise it
// builds a new list from old entries and fresh answers, swaps it in and saves it. The list and its
// checksum belong together: they are loaded, saved and cleared as a pair. The lookups at the end
// search the list in memory and never touch the disk.
typedef std::set<std::pair<dev_t, ino_t>> Visited;

bool endsWith(const std::string& s, const std::string& tail) {
    // Compares bytes, so case matters: with \".so\", \"a.so\" matches while \"a.SO\" and
    // \"a.so.1\" do not. The size test comes first because the subtraction would wrap for a
    // shorter string.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Folders reached twice (links, bind mounts) are walked once; the depth is capped.
void walk(const std::string& dir, const std::string& prefix, const std::string& ext, int depth, Visited& visited,
          wxArrayString& found) {
    if (depth > QWX_VST_FIND_DEPTH) return;
    struct stat st;
    // stat follows links, so a linked folder is judged by its target. That is also why device and
    // inode, not the path, identify a visited folder and stop link loops.
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    if (!visited.insert(std::make_pair(st.st_dev, st.st_ino)).second) return;
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    std::vector<std::string> names;
    // Names are collected and the folder closed before descending, so a deep tree does not hold
    // one open folder per level. The dot test also drops \".\" and \"..\".
    while (struct dirent* e = readdir(d))
        if (e->d_name[0] != '.') names.emplace_back(e->d_name);
    closedir(d);
    // The listing's own order means nothing on Linux; sorted, a rescan finds the same order.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string full = prefix + "/" + name;
        // Reuses st, which is fine because the folder's own device and inode are already in
        // visited. Entries that cannot be read, such as broken links, are skipped.
        if (stat(full.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            walk(full, full, ext, depth + 1, visited, found);
        } else if (S_ISREG(st.st_mode) && endsWith(name, ext)) {
            const wxString path = wxString::FromUTF8(full.data(), full.size());
            // A path the list file could not hold whole, or could not hold at all, is not kept.
            if (path.empty() || qwxVSTHasControlByte(path) || full.size() > QWX_VST_TEXT_MAX) {
                TKLLOG(TKL_LOG_WARNING, "Plug-in file skipped: its path cannot be kept in the list");
                continue;
            }
            found.Add(path);
        }
    }
}

wxString narrowKey(const char* format, int n) { return wxString::Format(format, n); }

// A name or path read from the list, as a scan would have stored it, so a file
// that was edited by hand reads back the same after the next save.
wxString kept(const wxString& value) {
    wxString v = qwxVSTCleanText(value);
    v.Trim(true).Trim(false);
    return v;
}

}  // namespace

int findDirs(const wxString& root, wxArrayString& found, const wxString& extension) {
    const std::string rootBytes(root.utf8_str().data());
    // A trailing separator is cut from the prefix only, so \"/usr/lib/vst/\" gives
    // \"/usr/lib/vst/a.so\" without a double slash. For the root \"/\" the prefix becomes empty
    // while the walk still opens \"/\".
    std::string prefix = rootBytes;
    if (endsWith(prefix, "\\"))
        prefix.pop_back();
    else if (endsWith(prefix, "/"))
        prefix.pop_back();
    Visited visited;
    walk(rootBytes, prefix, std::string(extension.utf8_str().data()), 0, visited, found);
    // Counts everything in found, including what earlier calls put there, since found is added to
    // and not cleared.
    return static_cast<int>(found.GetCount());
}

int qwxOurAtol(const wxString& text) {
    uint32_t value = 0;
    for (wxUniChar c : text) {
        // Stops at the first character that is not a digit: \"12ab\" gives 12, while \"-5\" and an
        // empty text give 0.
        if (c < '0' || c > '9') break;
        // Unsigned, so large values wrap instead of overflowing. An id of -1 is saved as
        // 4294967295 and comes back from here as -1.
        value = value * 10u + static_cast<uint32_t>(c.GetValue() - '0');
    }
    return static_cast<int>(value);
}

int32_t qwxVSTPathChecksum(const wxArrayString& paths) {
    uint32_t sum = 0;
    for (const wxString& p : paths) {
        const wxScopedCharBuffer bytes = p.utf8_str();
        const size_t n = bytes.length();
        // Each byte is weighted by its position in its own path, so \"/a\" gives 0*47 + 1*97 = 97.
        // Bytes from 0x80 up count as negative: 0xC3 adds -61 times its position. Stored lists
        // hold this sum, so a change in the arithmetic makes them all look outdated. Paths alone
        // enter it, not file contents.
        for (size_t j = 0; j < n; ++j)
            sum += static_cast<uint32_t>(j) * static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(bytes.data()[j])));
    }
    return static_cast<int32_t>(sum);
}

wxString VSTpluginsguiBase::pathsFileName() { return g_sharedDirectory + "/vst_paths.ini"; }
wxString VSTpluginsguiBase::pluginsFileName() { return g_sharedDirectory + "/vst_plugins.ini"; }

// ---- search paths --------------------------------------------------------------

void VSTpluginsguiBase::loadPaths() {
    searchPaths.Empty();
    const wxString name = pathsFileName();
    qwxTextFile file;
    if (!wxFileExists(name) || !file.Open(name)) return;
    for (int i = 0; i < QWX_VST_MAX_PATHS; ++i) {
        wxString value;
        // Stops at the first missing number, so the keys must run from 0 without a gap.
        if (!file.readIniEntry("Paths", narrowKey("%d", i), value, true)) break;
        searchPaths.Add(value);
    }
}

bool VSTpluginsguiBase::savePaths() {
    const wxString name = pathsFileName();
    const std::string shown(name.utf8_str());
    qwxTextFile file;
    if (wxFileExists(name)) {
        // Other sections of the file are kept.
        if (!file.Open(name)) {
            TKLLOG(TKL_LOG_ERROR, "Could not open %s; the search paths are not stored", shown.c_str());
            return false;
        }
    } else {
        TKLLOG(TKL_LOG_WARNING, "Could not open %s. Will try to create", shown.c_str());
        file.startReplacing(name);
    }
    // Every key in the lines first, then one save: the file holds the old paths or the new ones.
    file.holdSaves(true);
    // Covers all possible keys, not just those in use. With 2 paths, keys 0 and 1 get values, and
    // those from 2 on get an empty text with the last argument true, so that a longer earlier list
    // does not come back in loadPaths. Paths beyond the limit are not stored.
    for (int i = 0; i < QWX_VST_MAX_PATHS; ++i) {
        const wxString key = narrowKey("%d", i);
        if (static_cast<size_t>(i) < searchPaths.GetCount())
            file.writeIniEntry("Paths", key, searchPaths[static_cast<size_t>(i)], false);
        else
            file.writeIniEntry("Paths", key, wxString(), true);
    }
    if (file.Write(wxTextFileType_None)) return true;
    qwxMessage(wxOK | wxICON_HAND, "The plug-in search paths could not be saved to\n%s", shown.c_str());
    return false;
}

// ---- the list file ---------------------------------------------------------------

bool VSTpluginsguiBase::savePluginListToDisk() {
    const wxString name = pluginsFileName();
    // The old file stays until the new one is written whole.
    qwxTextFile file;
    file.startReplacing(name);
    int n = 0;
    // Entries are numbered from 0 without gaps, and loadPluginListFromDisk relies on that.
    // Cleaning the texts keeps each value on its own line.
    for (const VST_METAINFO& p : plugins) {
        file.AddLine(wxString::Format("%d_id = %u", n, static_cast<unsigned>(p.id)), wxTextFileType_Unix);
        file.AddLine(wxString::Format("%d_name = %s", n, qwxVSTCleanText(p.name)), wxTextFileType_Unix);
        file.AddLine(wxString::Format("%d_path = %s", n, qwxVSTCleanText(p.path)), wxTextFileType_Unix);
        file.AddLine(wxString::Format("%d_enabled = %s", n, p.enabled ? "yes" : "no"), wxTextFileType_Unix);
        ++n;
    }
    file.AddLine(wxString::Format("CRC = %d", static_cast<int>(storedChecksum)), wxTextFileType_Unix);
    file.AddLine(wxString::Format("Version = %d", static_cast<int>(QWX_VST_LIST_VERSION)), wxTextFileType_Unix);
    if (file.Write(wxTextFileType_Unix)) return true;
    qwxMessage(wxOK | wxICON_HAND, "The plug-in list could not be saved to\n%s",
               static_cast<const char*>(name.utf8_str()));
    return false;
}

void VSTpluginsguiBase::loadPluginListFromDisk() {
    plugins.clear();
    // Cleared before the file is tried, so a missing or unreadable file leaves an empty list with
    // checksum 0.
    storedChecksum = 0;
    const wxString name = pluginsFileName();
    qwxTextFile file;
    if (!wxFileExists(name) || !file.Open(name)) return;

    // First value of every key, in one pass, so a long hostile file costs no
    // pass per key.
    std::map<wxString, wxString> values;
    for (size_t i = 0; i < file.GetLineCount(); ++i) {
        wxString key, value;
        if (file.extractValuePair(i, key, value)) values.emplace(key, value);
    }
    auto valueOf = [&values](const wxString& key) {
        const auto it = values.find(key);
        return it == values.end() ? wxString() : it->second;
    };

    const wxString versionText = valueOf("Version");
    const int version = qwxOurAtol(versionText.empty() ? wxString("0") : versionText);
    // A missing version counts as 0. A mismatch only warns, and only when there is a parent
    // window; the entries are read either way.
    if (version != QWX_VST_LIST_VERSION && hasParentWindow())
        qwxMessage(0x804,
                   "The stored plug-in list is outdated and some plug-ins may be marked\nas \"disabled\". The "
                   "plug-ins can be used anyway but it is recommended you delete & refresh the list.");

    for (int n = 0; n >= 0; ++n) {
        const wxString id = valueOf(narrowKey("%d_id", n));
        // The first number without an id ends the list, even if later numbers exist.
        if (id.empty()) break;
        VST_METAINFO info;
        info.id = qwxOurAtol(id);
        info.name = kept(valueOf(narrowKey("%d_name", n)));
        info.path = kept(valueOf(narrowKey("%d_path", n)));
        // Anything but \"yes\", in any case, leaves the plug-in disabled, a missing line included.
        info.enabled = valueOf(narrowKey("%d_enabled", n)).IsSameAs("yes", false);
        plugins.push_back(info);
    }

    const wxString crc = valueOf("CRC");
    // The checksum is saved signed, but qwxOurAtol reads digits only. For \"-5\" it gets 5, and 0
    // - 5 in unsigned arithmetic gives 4294967291, which is -5 again as a signed value.
    if (!crc.empty() && crc[0] == '-')
        storedChecksum = static_cast<int32_t>(0u - static_cast<uint32_t>(qwxOurAtol(crc.Mid(1))));
    else
        storedChecksum = qwxOurAtol(crc);
}

void VSTpluginsguiBase::deletePluginList() {
    const wxString name = pluginsFileName();
    if (wxFileExists(name)) wxRemoveFile(name);
    plugins.clear();
    // With the checksum back at 0, the next scan sees a difference and probes the files afresh,
    // those marked as crashed included.
    storedChecksum = 0;
}

// ---- the scan --------------------------------------------------------------------

void VSTpluginsguiBase::scanForPlugins() {
    qwxVSTBusyScope busy;
    TKL_SCOPE("scanForPlugins");
    wxArrayString found;
    for (const wxString& root : searchPaths) {
        showProgress(wxString::Format("Counting... %d files found so far", int(found.GetCount())));
        findDirs(root, found, ".so");
    }
    const int32_t checksum = qwxVSTPathChecksum(found);
    // No probe, no change to the list and no save when the sums agree, which keeps a refresh on
    // opening cheap.
    if (checksum == storedChecksum) {
        setChangeLabel(wxString());
        return;
    }

    std::vector<VST_METAINFO> next(found.GetCount());
    std::vector<size_t> fresh;
    std::vector<wxString> freshPaths;
    for (size_t i = 0; i < found.GetCount(); ++i) {
        // A known path keeps its stored id, name and enabled state, and is not asked again even if
        // it crashed before. Files that are gone drop out, because next has room only for found
        // ones.
        if (getMetaInfoFromPath(found[i], next[i])) continue;
        fresh.push_back(i);
        freshPaths.push_back(found[i]);
    }
    // The helper matters only when there are new files; a scan that merely drops removed ones
    // works without it. Returning here leaves storedChecksum alone, so the next scan tries again.
    if (!fresh.empty() && !wxFileName::IsFileExecutable(qwxVSThost::scannerPath())) {
        TKLLOG(TKL_LOG_ERROR, "The plug-in scan helper %s is missing: the plug-in list is left as it was",
               static_cast<const char*>(qwxVSThost::scannerPath().utf8_str()));
        setChangeLabel(wxString());
        return;
    }
    setChangeLabel("(Changes were found!)");

    for (const wxString& p : freshPaths)
        TKLLOG(TKL_LOG_STATUS, "Quering plug-in with file name %s.", static_cast<const char*>(p.utf8_str()));
    showProgress(
        wxString::Format("Counting... asking %d new of %d files", int(freshPaths.size()), int(found.GetCount())));
    const std::vector<qwxVSThost::QueryResult> answers = qwxVSThost::queryFiles(freshPaths);
    for (size_t k = 0; k < fresh.size(); ++k) {
        // answers[k] belongs to freshPaths[k], and fresh[k] is its place in next. If files 1 and 4
        // are new, answer 1 goes to next[4].
        const qwxVSThost::QueryResult& a = answers[k];
        TKLLOG(TKL_LOG_STATUS, "Scanned %s", static_cast<const char*>(a.name.utf8_str()));
        VST_METAINFO& e = next[fresh[k]];
        e.name = a.name;
        e.path = freshPaths[k];
        e.id = static_cast<int32_t>(a.id);
        // Whatever did not answer as a usable plug-in is kept but disabled, so it is remembered
        // and not probed again.
        e.enabled = a.ok;
    }
    // Swapped in only after all answers are in, so plugins holds the complete old list while the
    // probes run.
    plugins.swap(next);
    // Must precede the save, which writes this value next to the list it describes.
    storedChecksum = checksum;
    savePluginListToDisk();
}

// ---- lookups ---------------------------------------------------------------------

namespace {

bool fill(const VST_METAINFO* hit, VST_METAINFO& info) {
    if (hit) {
        info = *hit;
        return true;
    }
    // A miss clears name, path and id but leaves enabled as the caller had it, so callers must go
    // by the return value.
    info.name.clear();
    info.path.clear();
    info.id = 0;
    return false;
}

}  // namespace

bool VSTpluginsguiBase::getMetaInfoFromPath(const wxString& path, VST_METAINFO& info) const {
    for (const VST_METAINFO& p : plugins)
        if (p.path.IsSameAs(path, false)) return fill(&p, info);
    return fill(nullptr, info);
}

bool VSTpluginsguiBase::getMetaInfoFromID(int id, VST_METAINFO& info) const {
    // The first match wins. Crashed files share one id, as do those without an entry point, so
    // looking up such an id finds only the first of them.
    for (const VST_METAINFO& p : plugins)
        if (p.id == id) return fill(&p, info);
    return fill(nullptr, info);
}

bool VSTpluginsguiBase::getMetaInfoFromListIndex(int index, VST_METAINFO& info) const {
    // The index counts entries in plugins, hidden ones included, and is not a row of the dialog's
    // list box.
    if (index >= 0 && static_cast<size_t>(index) < plugins.size()) return fill(&plugins[static_cast<size_t>(index)], info);
    return fill(nullptr, info);
}

wxString VSTpluginsguiBase::getPluginPathFromID(int id) const {
    VST_METAINFO info;
    // An unknown id gives an empty path.
    return getMetaInfoFromID(id, info) ? info.path : wxString();
}
