/*
 * Finds the folder of the running image, the shared data folder, the resource folder and the
 * user's data folder, and caches each in a global. The builder functions only turn given strings
 * into paths; the set-up calls feed them the environment, the home directory and the loader's
 * data, each under a once flag, so arguments of later calls no longer affect the cached path. A
 * resource call needs its root first: qwxSetupSharedRoot before the shared variant,
 * qwxSetupBinaryRoot before the local one. Both variants share one flag, so whichever gets through
 * first fixes the folder for both.
 */
#include "qwxFolders/qwxFolders.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <atomic>
#include <clocale>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <string>

#include <wx/defs.h>
#include <wx/filefn.h>
#include <wx/utils.h>

#include "qwxMessage/qwxLog.h"
#include "qwxMessage/qwxMessage.h"

wxString g_binaryDirectory;
wxString g_binaryDirectorySame;
wxString g_sharedDirectory;
wxString g_resourceDirectory;
wxString g_userLocalData;

namespace {

std::once_flag g_localeOnce;
std::once_flag g_binaryOnce;
std::once_flag g_sharedOnce;
std::once_flag g_resourceOnce;
std::once_flag g_userLocalOnce;

// Published after the string is written, so a reader that sees the flag sees the whole value.
std::atomic<bool> g_binaryReady{false};
std::atomic<bool> g_sharedReady{false};

// Its address lies in our own image, whatever image that is.
void imageAnchor() {}

// Used for shaving and for sub-paths; withoutTrailingSlashes and joined look at '/' alone.
bool isSeparator(wxUniChar c) { return c == '/' || c == '\\'; }

// "/data//" becomes "/data", while a lone "/" is kept because the loop stops at length 1.
wxString withoutTrailingSlashes(wxString path) {
    while (path.length() > 1 && path.Last() == '/') path.RemoveLast();
    return path;
}

wxString joined(const wxString& base, const wxString& rel) {
    if (!base.empty() && base.Last() == '/') return base + rel;
    return base + "/" + rel;
}

// $XDG_DATA_HOME, or ~/.local/share when it is unset, empty or relative.
wxString dataHome(const wxString& envXdg, const wxString& home) {
    if (!envXdg.empty() && envXdg[0] == '/') return withoutTrailingSlashes(envXdg);
    return joined(home, ".local/share");
}

// An empty variable counts as unset, so callers test just for an empty string.
wxString envValue(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return wxString();
    return wxString(value, *wxConvFileName);
}

}  // namespace

void qwxSetupProcessLocale() {
    std::call_once(g_localeOnce, [] {
        // setlocale returns null when it cannot honour the request, and the previous locale then
        // stays in force.
        const char* locale = std::setlocale(LC_ALL, "");
        TKLLOG(TKL_LOG_TEXTDUMP, "Locale \"%s\"", locale ? locale : "(unchanged)");
    });
}

// "/opt/app/x.so" becomes "/opt/app", "/opt/" loses just its slash, and a name without a separator
// ends up empty.
void qwxShaveOffToSlash(wxString& path) {
    while (!path.empty()) {
        const wxUniChar c = path.Last();
        path.RemoveLast();
        if (isSeparator(c)) return;
    }
}

// An explicit shared folder is taken as it is, without maker and product. Otherwise home
// "/home/u", maker "M" and product "P" give "/home/u/.local/share/M/P".
wxString qwxBuildSharedRoot(const wxString& envShared, const wxString& envXdg, const wxString& home,
                            const wxString& product, const wxString& maker) {
    if (!envShared.empty()) return withoutTrailingSlashes(envShared);
    return joined(dataHome(envXdg, home), maker + "/" + product);
}

wxString qwxBuildSubFolder(const wxString& base, const wxString& subPath) {
    wxString path = base;
    if (!subPath.empty()) {
        if (isSeparator(subPath[0]))
            path += subPath;
        else
            path += "/" + subPath;
    }
    // Drops one separator at most: "/a" with "b/" gives "/a/b".
    if (!path.empty() && isSeparator(path.Last())) path.RemoveLast();
    return path;
}

wxString qwxBuildUserLocal(const wxString& envXdg, const wxString& home, const wxString& subPath) {
    wxString path = dataHome(envXdg, home);
    // The slash added here is removed again below when subPath is empty, which leaves the data
    // home itself.
    if (path.empty() || path.Last() != '/') path += "/";
    path += subPath;
    if (!path.empty() && path.Last() == '/') path.RemoveLast();
    return path;
}

// "/opt/app/bin/x.so" gives binary "/opt/app/bin" and same "/opt/app".
void qwxBinaryFoldersFromImage(const wxString& imagePath, wxString& binary, wxString& same) {
    binary = imagePath;
    qwxShaveOffToSlash(binary);
    same = binary;
    qwxShaveOffToSlash(same);
}

wxString qwxOwnImagePath() {
    Dl_info info;
    link_map* map = nullptr;
    if (!dladdr1(reinterpret_cast<void*>(&imageAnchor), &info, reinterpret_cast<void**>(&map),
                 RTLD_DL_LINKMAP))
        return wxString();

    std::string path;
    if (map && map->l_name && map->l_name[0]) {
        path = map->l_name;
    } else {
        // The executable itself: the loader keeps no name for it beyond argv[0].
        char buf[PATH_MAX];
        // readlink adds no terminator, so the returned length bounds the copy.
        const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n > 0) path.assign(buf, size_t(n));
    }
    if (path.empty()) return wxString();
    // A relative loader name is resolved against the current directory, so the result depends on
    // that directory being unchanged since loading. If realpath fails, the relative name is kept.
    if (path[0] != '/') {
        if (char* real = realpath(path.c_str(), nullptr)) {
            path = real;
            std::free(real);
        }
    }
    return wxString(path.c_str(), *wxConvFileName);
}

wxString qwxSetupBinaryRoot() {
    // Comes first because the image path is converted from narrow characters.
    qwxSetupProcessLocale();
    std::call_once(g_binaryOnce, [] {
        TKL_SCOPE("qwxSetupBinaryRoot");
        const wxString image = qwxOwnImagePath();
        wxString binary, same;
        if (image.empty())
            TKLLOG(TKL_LOG_WARNING, "Own image not found among the loaded images");
        else
            qwxBinaryFoldersFromImage(image, binary, same);
        g_binaryDirectory = binary;
        g_binaryDirectorySame = same;
        // Set even when the lookup failed; that is why qwxSetupResourceRootLocal tests for an
        // empty folder as well.
        g_binaryReady.store(true, std::memory_order_release);
        TKLLOG(TKL_LOG_TEXTDUMP, "Binary folder \"%s\"", (const char*)g_binaryDirectory.utf8_str());
    });
    return g_binaryDirectory;
}

wxString qwxSetupSharedRoot(const wxString& product, const wxString& maker) {
    TKL_SCOPE("qwxSetupSharedRoot");
    std::call_once(g_sharedOnce, [&] {
        g_sharedDirectory = qwxBuildSharedRoot(envValue("VORLANCE_SHARED_DIR"), envValue("XDG_DATA_HOME"),
                                               wxGetHomeDir(), product, maker);
        g_sharedReady.store(true, std::memory_order_release);
        TKLLOG(TKL_LOG_TEXTDUMP, "Shared folder \"%s\"", (const char*)g_sharedDirectory.utf8_str());
    });
    // Outside the once block, so the folder's existence is checked again on each call.
    const wxString& path = g_sharedDirectory;
    if (path.empty() || !wxDirExists(path))
        qwxMessage(wxOK | wxICON_HAND, "Could not find directory \"%s\"\n%s may not be installed properly.",
                   (const char*)path.utf8_str(), (const char*)product.utf8_str());
    return path;
}

wxString qwxSetupResourceRootShared(const wxString& subPath) {
    // Returning before call_once leaves the flag unspent, so a call made after the shared root is
    // set can still succeed.
    if (!g_sharedReady.load(std::memory_order_acquire) || g_sharedDirectory.empty()) return wxString();
    std::call_once(g_resourceOnce, [&] {
        g_resourceDirectory = qwxBuildSubFolder(g_sharedDirectory, subPath);
        TKLLOG(TKL_LOG_TEXTDUMP, "Resource folder \"%s\"", (const char*)g_resourceDirectory.utf8_str());
    });
    return g_resourceDirectory;
}

wxString qwxSetupResourceRootLocal(const wxString& subPath) {
    if (!g_binaryReady.load(std::memory_order_acquire) || g_binaryDirectory.empty()) return wxString();
    std::call_once(g_resourceOnce, [&] {
        // Binary folder "/opt/app/bin" with subPath "skins" gives
        // "/opt/app/bin/Contents/Resources/skins".
        g_resourceDirectory = qwxBuildSubFolder(g_binaryDirectory + "/Contents/Resources", subPath);
        TKLLOG(TKL_LOG_TEXTDUMP, "Resource folder \"%s\"", (const char*)g_resourceDirectory.utf8_str());
    });
    return g_resourceDirectory;
}

wxString qwxDirectoryUserLocal(const wxString& subPath) {
    std::call_once(g_userLocalOnce, [&] {
        g_userLocalData = qwxBuildUserLocal(envValue("XDG_DATA_HOME"), wxGetHomeDir(), subPath);
    });
    return g_userLocalData;
}
